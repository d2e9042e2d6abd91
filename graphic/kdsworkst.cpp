// Workstations: open and close, draw lists, the render loop and the redraw.
#include "graphic/kdsworkst.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "graphic/kdsattr.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdslayer.h"
#include "graphic/kdslight.h"
#include "graphic/kdsmarker.h"
#include "graphic/kdsmemlist.h"
#include "graphic/kdstext.h"
#include "graphic/kdsworkst_detail.h"
#include "graphic/trackball.h"

namespace {

// The environment display's shadow volumes, the default hooks.
int32_t environGenerate(KDS_Workst w, void* e, int32_t light) {
  // The object of an environment group arrives untyped through KDS_EnvironShadowFn; these three
  // hooks cast it back, so an entry of type KDS_GROUP_ENVIRON must carry a KDS_EnvironRec in its
  // object field while they are installed.
  return KDS_IntUtil_Environ_Generate_Shadow_Volumes(static_cast<KDS_EnvironRec*>(e), w, light);
}
int32_t environDrawVolumes(KDS_Workst w, void* e, int32_t light) {
  return KDS_IntUtil_Environ_Draw_Shadow_Volumes(static_cast<KDS_EnvironRec*>(e), w, light);
}
int32_t environReset(KDS_Workst, void* e, int32_t) {
  return KDS_IntUtil_Environ_Reset_Valid_Flag_Shadow_Volumes(static_cast<KDS_EnvironRec*>(e));
}

// State of the module, with flag as the started mark that ready() tests. The kinds, the three
// shadow functions and contourLine are set from outside and survive KDS_IntUtil_Workst_Init; the
// other fields go back to the values given here.
struct WorkstModule {
  int32_t flag = 0;
  // Background used when Open gets none, indexed by the workstation kind (0 or 1).
  ColorMaterial* defaults[2] = {nullptr, nullptr};
  // Shared by all workstations: one single-buffered pixel format met in Open clears it, and it
  // stays 0 until the next Init.
  int32_t doubleBuffer = 1;
  int32_t renderTimeRead = 0;
  int32_t renderTime = 0;
  KDS_KindEntry kinds[KDS_GROUP_COUNT] = {};
  KDS_EnvironShadowFn generate = environGenerate;
  KDS_EnvironShadowFn drawVolumes = environDrawVolumes;
  KDS_EnvironShadowFn reset = environReset;
  KDS_ContourLineFn contourLine = nullptr;
};

WorkstModule g_ws;
// g_ident holds the workstation records themselves, so membership in it is what makes a handle
// valid. g_alloc holds the plain blocks: layer switches, handle arrays, list slots and their
// extras. A block has to be freed through the list it came from.
KDS_MemList g_ident;
KDS_MemList g_alloc;

bool ready() { return KDS_IntUtil_PruefeInit(1, g_ws.flag) == 0; }

bool registered(KDS_Workst w) {
  return w != nullptr && KDS_IntUtil_MemList_ElemExist(&g_ident, w) == 1;
}

// Decides whether two entries stand for the same thing in a draw list. Manikins need both object
// and list equal, environments, diagrams and contours go by the object alone, and the rest by the
// display list alone: two coordinate systems with list 7 are the same entry even if their objects
// differ.
bool matches(const KDS_Group& a, const KDS_Group& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case KDS_GROUP_MANIKIN:
      return a.object == b.object && a.list == b.list;
    case KDS_GROUP_ENVIRON:
    case KDS_GROUP_DIAGR2D:
    case KDS_GROUP_DIAGR3D:
    case KDS_GROUP_CONTOUR:
      return a.object == b.object;
    default:
      return a.list == b.list;
  }
}

// Calls f for the records in state 1, walking g_ident directly. A callback must not close a
// workstation, because detach frees the record out of the list being walked; callers that do more
// than look or edit a draw list gather the handles first.
template <class F>
void forEachOpen(F f) {
  // -20 is the start value for a new walk; NextElem moves the cursor on from there.
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    auto* w = static_cast<KDS_Workst>(*slot);
    if (w->state == 1) f(w);
  }
}

// Closes what Open attached (Close steps 2 to 5) and frees the record.
int32_t detach(KDS_Workst w) {
  if (w->layers != nullptr) {
    void* block = w->layers;
    KDS_IntUtil_MemList_Free(&g_alloc, &block);
    w->layers = nullptr;
  }
  // The workstation's own context is made current before its entries go.
  if (w->drawList != nullptr && !w->drawList->empty() && w->context != nullptr) {
    kglMakeCurrent(w->window, w->context);
    w->drawList->clear();
  }
  delete w->drawList;
  w->drawList = nullptr;
  if (w->shadow != nullptr) KDS_IntUtil_Shadows_Workst_Close(&w->shadow);
  // From here on check() rejects the handle and forEachOpen passes it by.
  w->state = 0;
  KDS_Workst other = nullptr;
  forEachOpen([&](KDS_Workst o) {
    if (other == nullptr && o != w) other = o;
  });
  int32_t result = KDS_OK;
  if (w->context != nullptr) {
    // Another open workstation's context is made current before this one is deleted, so that GL
    // calls made afterwards still have a context. With no other one open, the context is released
    // first if it is the current one.
    if (other != nullptr) {
      if (kglMakeCurrent(other->window, other->context) != KGL_OK) result = KDS_ERR_WINDOW_CONNECT;
    } else if (kglGetCurrentContext() == w->context) {
      glFlush();
      if (kglMakeCurrent(nullptr, nullptr) != KGL_OK) result = KDS_ERR_WINDOW_CONNECT;
    }
    // The lists live in the share group as long as any context does.
    kglDeleteContext(w->context);
    w->context = nullptr;
  }
  if (w->background != nullptr) CM_Destroy(&w->background);
  // The record is freed whatever happened above, so the handle is dead even when an error is
  // returned.
  void* block = w;
  KDS_IntUtil_MemList_Free(&g_ident, &block);
  return result;
}

// Leaves a fresh matrix on top of both stacks above an identity at the bottom. First call: depth
// 1, load identity, push, depth 2. Later calls: depth 2, pop back to the identity, push again,
// still depth 2. This works as long as other code balances its pushes and leaves the bottom matrix
// alone.
void loadMatrices() {
  GLint maxDepth = 0, depth = 0;
  glMatrixMode(GL_PROJECTION);
  glGetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &maxDepth);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
  // With room for just two projection matrices the push is left out, so that one level stays free
  // for code that pushes for itself.
  if (maxDepth == 2) {
    glLoadIdentity();
  } else {
    if (depth == 1) {
      glLoadIdentity();
    } else {
      glPopMatrix();
    }
    glPushMatrix();
  }
  glMatrixMode(GL_MODELVIEW);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  if (depth == 1) {
    glLoadIdentity();
  } else {
    glPopMatrix();
  }
  glPushMatrix();
}

// Puts the compiled view on fresh matrices. It needs a current context and a list made by
// compileView; with no view or no list it leaves the matrices as they are and still reports
// success.
int32_t loadView(KDS_Workst w) {
  if (w->view == nullptr || !glIsList(w->viewList)) return KDS_OK;
  loadMatrices();
  if (w->kind == KDS_WORKST_3D) {
    // OpenGL transforms a light position by the model-view matrix current when it is set. The call
    // with 0 therefore runs under the identity and the call with 1 under the camera that the view
    // list has just loaded; swapping them would change which lights move with the viewer.
    KDS_IntUtil_Light_CallObject(0);
    glCallList(w->viewList);
    KDS_IntUtil_Light_CallObject(1);
  } else {
    KDS_IntUtil_Light_AllLightsOff();
    glCallList(w->viewList);
  }
  return KDS_OK;
}

// The condition for the shadow path of redraw: a 3D workstation, a shadow record marked available
// and a mode other than off. If one of these is missing, the plain two-pass drawing is used.
bool shadowsActive(KDS_Workst w) {
  return w->kind == KDS_WORKST_3D && w->shadow != nullptr && w->shadow->availableFlag == 1 &&
         w->shadow->mode != KDS_SHADOW_OFF;
}

// Switches the lights for the redraw by the shadow mode.
void switchLights(KDS_Workst w) {
  if (w->kind != KDS_WORKST_3D) return;
  const int32_t mode = w->shadow != nullptr ? w->shadow->mode : KDS_SHADOW_OFF;
  // With no shadow record mode is KDS_SHADOW_OFF, which must lie outside 0..8, since the range
  // test is what keeps w->shadow from being read here. The two masks of each branch cover all
  // eight bits (0xE0 and 0x1F, 0x07 and 0xF8), so no light keeps its setting from an earlier pass.
  if (mode >= 0 && mode <= 8 && w->shadow->availableFlag == 1) {
    KDS_Light_Set_OnOff(0xE0, 0);
    KDS_Light_Set_OnOff(0x1F, 1);
  } else {
    KDS_Light_Set_OnOff(0x07, 0);
    KDS_Light_Set_OnOff(0xF8, 1);
  }
}

// Draws one entry. A draw function registered with SetKind takes precedence; without one, the
// simple kinds fall back to calling their display list. A list of -1 or one that has been deleted
// is skipped without an error.
int32_t drawEntry(KDS_Workst w, const KDS_Group& g, int32_t pass) {
  if (g.type >= 0 && g.type < KDS_GROUP_COUNT && g_ws.kinds[g.type].draw != nullptr) {
    return g_ws.kinds[g.type].draw(w, &g, pass);
  }
  switch (g.type) {
    case KDS_GROUP_KORSYS:
    case KDS_GROUP_TARGETLINE:
    case KDS_GROUP_ANIMARC:
    case KDS_GROUP_VECT3D:
    case KDS_GROUP_DISTANCELINE:
    case KDS_GROUP_JOINTARC:
      if (g.list != -1 && glIsList(static_cast<GLuint>(g.list))) {
        glCallList(static_cast<GLuint>(g.list));
      }
      return KDS_OK;
    default:
      return KDS_OK;  // the kind's display is not present
  }
}

// Draws the entries in the order they were added and stops at the first error. The transparent
// pass takes manikins, environments and 3D diagrams alone; the other kinds have already been drawn
// in the opaque pass.
int32_t renderLoop(KDS_Workst w, int32_t pass) {
  // The environment variable is read once and remembered until the next Init, so setting it later
  // has no effect on a running session.
  if (!g_ws.renderTimeRead) {
    g_ws.renderTime = std::getenv("KORVEL_KDSGL_RENDER_PRINT_TIME") != nullptr;
    g_ws.renderTimeRead = 1;
  }
  // std::clock counts processor time of the program, so the printed figure leaves out time spent
  // waiting for the graphics hardware.
  const std::clock_t start = std::clock();
  // A kind may change the draw list while it draws: walk a copy.
  const std::vector<KDS_Group> entries = *w->drawList;
  for (const KDS_Group& g : entries) {
    if (pass == KDS_PASS_TRANSPARENT && g.type != KDS_GROUP_MANIKIN &&
        g.type != KDS_GROUP_ENVIRON && g.type != KDS_GROUP_DIAGR3D) {
      continue;
    }
    if (g.type == KDS_GROUP_CONTOUR && !w->contourSet) continue;
    const int32_t r = drawEntry(w, g, pass);
    if (r != KDS_OK) return r;
  }
  if (g_ws.renderTime) {
    std::printf("kdsgl_workst_render_loop():%7.2f sec.\n",
                static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    std::fflush(stdout);
  }
  return KDS_OK;
}

// Draws the content twice, opaque parts first, so that the transparent parts blend over a finished
// picture.
void twoPasses(KDS_Workst w, int32_t* result) {
  glEnable(GL_BLEND);
  // ONE, ZERO replaces the pixel by the source, so blending is enabled here but has no effect yet.
  glBlendFunc(GL_ONE, GL_ZERO);
  *result = renderLoop(w, KDS_PASS_OPAQUE);
  if (*result != KDS_OK) return;
  // Transparent surfaces are still tested against the opaque depth but do not write their own, so
  // one does not hide another behind it. A source alpha of 0.25 gives 0.25 of the new colour plus
  // 0.75 of what is there.
  glDepthMask(GL_FALSE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  *result = renderLoop(w, KDS_PASS_TRANSPARENT);
  // Done before the caller sees the result of the pass, because glClear obeys the depth mask: with
  // writes left off, the next redraw could not clear the depth buffer.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Marker size and the view's frame for the kinds (redraw step 2).
void prepareView(KDS_Workst w, double markerScale) {
  if (w->view == nullptr) return;
  float korsys[12];
  if (KDS_IntUtil_View_InqKoordSys(w->view, korsys) != KDS_OK) return;
  double extent = 0;
  if (w->kind == KDS_WORKST_3D) {
    KDS_ProjRecord r{};
    if (KDS_IntUtil_View_Abfrage_3D(w->view, w->width, w->height, &r) != KDS_OK) return;
    extent = std::fabs(r.window[1] - r.window[0]);
  } else {
    double win[4];
    if (KDS_IntUtil_View_Abfrage_2D(w->view, w->width, w->height, win) != KDS_OK) return;
    extent = std::fabs(win[1] - win[0]);
  }
  float sx = 1, sy = 1, sz = 1;
  KDS_IntUtil_View_InqScale(w->view, &sx, &sy, &sz);
  // Seven pixels expressed in units of the view window: with 700 pixels across a window 20 wide
  // this is 7 / 700 * 20 = 0.2, times markerScale. A width of 0 does not reach the division, since
  // the view inquiry above refuses sizes outside 1..2000.
  const double size = 7.0 / w->width * extent * markerScale;
  // korsys holds the rows u, v, n and then t, so offsets 0 and 3 are the view's right and up axes,
  // in which the markers are laid out.
  KDS_IntUtil_Marker_Compute(&korsys[0], &korsys[3], static_cast<float>(size), sx, sy, sz);
  for (const KDS_KindEntry& k : g_ws.kinds) {
    if (k.view != nullptr) k.view(korsys);
  }
}

void clearColour(KDS_Workst w, int32_t white) {
  float r = 1, g = 1, b = 1;
  // White is used on request and also when the background colour cannot be read.
  if (!white && CM_GetRGB(w->background, &r, &g, &b) != 0) r = g = b = 1;
  glClearColor(r, g, b, 0);
}

}  // namespace

namespace kds_workst {

// The gate of nearly every entry point. The handle is looked up in g_ident before w->state is
// read, so a null or unregistered pointer is turned away without being dereferenced.
int32_t check(KDS_Workst w) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!registered(w) || w->state != 1) return KDS_ERR_INVALID_ID;
  return KDS_OK;
}

int32_t doubleBuffer() { return g_ws.doubleBuffer; }

// Brings the context into the state the flags ask for. Without kMakeCurrent it does not switch,
// but insists that some context is current. The viewport uses the recorded size, so resize has to
// run first if the window may have changed.
int32_t activate(KDS_Workst w, int flags) {
  if (flags & kMakeCurrent) {
    // The window is compared as well as the context, because a context can be current on a
    // different window. Skipping the switch when both agree avoids a needless flush.
    if (kglGetCurrentContext() != w->context || kglGetCurrentWindow() != w->window) {
      if (kglGetCurrentContext() != nullptr) glFlush();
      if (kglMakeCurrent(w->window, w->context) != KGL_OK) return KDS_ERR_WINDOW_CONNECT;
    }
  } else if (kglGetCurrentContext() == nullptr) {
    return KDS_ERR_WINDOW_CONNECT;
  }
  if (flags & kViewport) glViewport(0, 0, w->width, w->height);
  if (flags & kLoadView) return loadView(w);
  return KDS_OK;
}

// Records the projection and camera into w->viewList; loadView replays it. It has to run again
// after a change of the view or of the pixel size, and it needs a current context.
int32_t compileView(KDS_Workst w, const void* tile) {
  if (w->view == nullptr) return KDS_OK;
  if (w->kind == KDS_WORKST_3D) {
    return KDS_IntUtil_View_GenObject(w->view, 1, w->width, w->height, w->viewList,
                                      static_cast<const KDS_ProjRecord*>(tile));
  }
  // A 2D tile is a window of four doubles: pass it in a record's window.
  KDS_ProjRecord r{};
  if (tile != nullptr) {
    for (int i = 0; i < 4; ++i) r.window[i] = static_cast<const double*>(tile)[i];
  }
  // A null record makes the view use its own window.
  return KDS_IntUtil_View_GenObject(w->view, 0, w->width, w->height, w->viewList,
                                    tile != nullptr ? &r : nullptr);
}

// Takes over the window's size and recompiles the view for it. It returns early when the size is
// unchanged, in which case the context is not made current.
int32_t resize(KDS_Workst w) {
  int32_t width = 0, height = 0;
  if (kglGetClientSize(w->window, &width, &height) != KGL_OK) return KDS_ERR_WINDOW_CONNECT;
  // A difference of one pixel is ignored, but measured from the recorded size, so slow growth is
  // not lost: from 800, 801 is ignored and 802 is taken.
  if (std::abs(width - w->width) < 2 && std::abs(height - w->height) < 2) return KDS_OK;
  w->width = width;
  w->height = height;
  const int32_t r = activate(w, kMakeCurrent);
  if (r != KDS_OK) return r;
  return compileView(w, nullptr);
}

// Draws one picture with the recorded size: clear, lights, view, content, and then the swap. With
// a tile the trackball and the swap are left out, so the picture stays in the drawing buffer for
// the caller. An empty draw list gives a plain cleared window.
int32_t redraw(KDS_Workst w, const void* tile, int32_t white, double markerScale) {
  int32_t r = activate(w, kMakeCurrent);
  if (r != KDS_OK) return r;
  const bool shadows = shadowsActive(w);
  const bool content = !w->drawList->empty();
  if (content) {
    glViewport(0, 0, w->width, w->height);
    // While shadows are drawn, the caller's markerScale is replaced by 1.
    prepareView(w, shadows ? 1.0 : markerScale);
  }
  clearColour(w, white);
  if (w->kind == KDS_WORKST_3D) {
    glEnable(GL_DEPTH_TEST);
    glDepthRange(0, 1);
    glDepthFunc(GL_LESS);
    glClearDepth(1);
    if (shadows) {
      r = KDS_IntUtil_Shadows_Update_Shadow_Lights(w);
      if (r != KDS_OK) return r;
      glClearStencil(0);
      // glClear obeys the stencil mask, so all bits are opened first; otherwise counts left by an
      // earlier shadow pass could survive the clear.
      glStencilMask(~0u);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  } else {
    glDisable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (content) {
    // The lights are switched before loadView, which then issues the light objects around the
    // camera.
    switchLights(w);
    loadView(w);
    if (shadows) {
      // Enables and polygon state changed by the shadow passes are put back by the pop below,
      // which runs before r is tested so that the attribute stack stays balanced on an error.
      glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
      const int32_t mode = w->shadow->mode;
      if (mode == KDS_SHADOW_SPOTS) {
        r = KDS_IntUtil_Shadows_Update_Spots(w);
      } else if (mode >= 0 && mode <= 8) {
        r = KDS_IntUtil_Shadows_Update_Shadows(w);
      }
      glPopAttrib();
    } else {
      twoPasses(w, &r);
    }
    // Leaving before the swap keeps the last complete picture in the front buffer when double
    // buffering is on.
    if (r != KDS_OK) return r;
  }
  if (tile == nullptr && trackballIsActive()) trackballDraw();
  glFlush();
  if (tile == nullptr && g_ws.doubleBuffer) {
    if (kglSwapBuffers(w->window) != KGL_OK) return KDS_ERR_WINDOW_CONNECT;
    // Counts swaps modulo 2 for KDS_SyncDoubleBuffer; single-buffered drawing leaves it at 1.
    w->parity = !w->parity;
  }
  glFinish();
  return KDS_OK;
}

}  // namespace kds_workst

using kds_workst::check;

extern "C" {

// Starts the module. flag is set last, so the entry points that test it refuse work until both
// lists and both default colours exist.
int32_t KDS_IntUtil_Workst_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_ident, 0, 1, 4, 4) != 0 ||
      KDS_IntUtil_MemList_Init(&g_alloc, 2, 1, 0, 0) != 0) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  // The kinds' entries stay as their modules set them.
  WorkstModule fresh;
  for (int i = 0; i < KDS_GROUP_COUNT; ++i) fresh.kinds[i] = g_ws.kinds[i];
  fresh.generate = g_ws.generate;
  fresh.drawVolumes = g_ws.drawVolumes;
  fresh.reset = g_ws.reset;
  fresh.contourLine = g_ws.contourLine;
  g_ws = fresh;
  if (CM_CreateFromRGB(1, 1, 1, &g_ws.defaults[0]) != 0 ||
      CM_CreateFromRGB(0, 0, 0.2f, &g_ws.defaults[1]) != 0) {
    return KDS_ERR_COLORMATERIAL;
  }
  g_ws.flag = 1;
  return KDS_OK;
}

// Closes what is still registered and ends the module. Errors from closing single workstations are
// dropped; the result tells of the default colours alone.
int32_t KDS_IntUtil_Workst_End(void) {
  int32_t result = KDS_OK;
  for (ColorMaterial*& d : g_ws.defaults) {
    if (d != nullptr && CM_Destroy(&d) != 0) result = KDS_ERR_COLORMATERIAL;
  }
  // Collected before detaching because detach frees records from g_ident. The state is not tested
  // here, unlike in forEachOpen, so records that are not open are released too.
  std::vector<KDS_Workst> open;
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    open.push_back(static_cast<KDS_Workst>(*slot));
  }
  for (KDS_Workst w : open) detach(w);
  KDS_IntUtil_MemList_End(&g_ident, 1, "KDS_WORKST_IDENT");
  KDS_IntUtil_MemList_End(&g_alloc, 1, "KDS_WORKST_ALLOC");
  g_ws.flag = 0;
  return result;
}

// Registers the functions by which a kind takes part in drawing; null clears them and brings back
// the fallback in drawEntry. It does not need the module to be started, so a kind may register
// before Init.
int32_t KDS_IntUtil_Workst_SetKind(int32_t groupType, const KDS_KindEntry* entry) {
  if (groupType < 0 || groupType >= KDS_GROUP_COUNT) return KDS_ERR_INVALID_CASE;
  g_ws.kinds[groupType] = entry != nullptr ? *entry : KDS_KindEntry{};
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_SetEnvironShadowFns(KDS_EnvironShadowFn generate,
                                               KDS_EnvironShadowFn draw,
                                               KDS_EnvironShadowFn reset) {
  g_ws.generate = generate;
  g_ws.drawVolumes = draw;
  g_ws.reset = reset;
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_SetContourLineFn(KDS_ContourLineFn fn) {
  g_ws.contourLine = fn;
  return KDS_OK;
}

// Builds the record step by step, with r carrying the first error so that the later steps are
// skipped. Any failure ends in detach, which copes with a half-built record because it tests each
// pointer. Afterwards the new context is current.
int32_t KDS_Workst_Open(KglWindow* window, const KDS_WorkstOpenAttr* attr, KDS_Workst* out) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (out == nullptr || attr == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *out = nullptr;
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_ident, 1, sizeof(KDS_WorkstRec), &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  auto* w = static_cast<KDS_Workst>(block);
  *w = KDS_WorkstRec{};
  w->window = window;
  // Anything that is not 3D becomes 2D, which also keeps the index into g_ws.defaults within its
  // two elements.
  w->kind = attr->kind == KDS_WORKST_3D ? KDS_WORKST_3D : KDS_WORKST_2D;
  w->parity = 1;
  w->drawList = new (std::nothrow) std::vector<KDS_Group>;
  int32_t r = w->drawList != nullptr ? KDS_OK : KDS_ERR_MEMORY_ALLOC;
  if (r == KDS_OK) {
    const ColorMaterial* bg =
        attr->background != nullptr ? attr->background : g_ws.defaults[w->kind];
    if (CMU_ColorCM(bg, &w->background) != 0 || w->background == nullptr) {
      r = KDS_ERR_COLORMATERIAL;
    }
  }
  if (r == KDS_OK && (window == nullptr || !kglWindowExists(window))) r = KDS_ERR_WINDOW_CONNECT;
  KglPixelFormat format{};
  if (r == KDS_OK && kglDescribePixelFormat(&format) != KGL_OK) r = KDS_ERR_NO_VISUALS_FOUND;
  if (r == KDS_OK && format.doubleBuffer == 0) g_ws.doubleBuffer = 0;
  if (r == KDS_OK) {
    // Contexts of the layer share their lists with every other.
    w->context = kglCreateContext();
    if (w->context == nullptr) r = KDS_ERR_CONTEXT_CREATE;
  }
  // The steps from here on issue GL calls or create lists, so they need the new context to be
  // current.
  if (r == KDS_OK && kglMakeCurrent(window, w->context) != KGL_OK) r = KDS_ERR_WINDOW_CONNECT;
  if (r == KDS_OK && kglGetClientSize(window, &w->width, &w->height) != KGL_OK) {
    r = KDS_ERR_WINDOW_CONNECT;
  }
  if (r == KDS_OK) r = KDS_IntUtil_Text_InitFont(window);
  if (r == KDS_OK) {
    glClearAccum(0, 0, 0, 0);
    r = KDS_IntUtil_Get_ObjectId(&w->viewList);
  }
  if (r == KDS_OK) {
    w->state = 1;
    w->parity = 1;
    r = KDS_IntUtil_Shadows_Workst_Open(&w->shadow);
  }
  if (r == KDS_OK) {
    int32_t layers = 0;
    r = KDS_Environ_GetNumOfLayers(&layers);
    // One switch per environment layer known now; KDS_IntUtil_Workst_GetLayerVisState enlarges the
    // array when layers are added later.
    if (r == KDS_OK && layers > 0) {
      void* sw = nullptr;
      if (KDS_IntUtil_MemList_Alloc(&g_alloc, layers, sizeof(int32_t), &sw) != 0 || sw == nullptr) {
        r = KDS_ERR_MEMORY_ALLOC;
      } else {
        w->layers = static_cast<int32_t*>(sw);
        w->layerCount = layers;
        KDS_IntUtil_Layer_InitVisibility(layers, w->layers);
      }
    }
  }
  if (r != KDS_OK) {
    w->state = 1;  // so that detach finds it among the open ones to skip
    detach(w);
    return r;
  }
  *out = w;
  return KDS_OK;
}

int32_t KDS_Workst_Open_X(KglWindow* window, const KDS_WorkstOpenAttr* attr, KDS_Workst* out) {
  return KDS_Workst_Open(window, attr, out);
}

int32_t KDS_Workst_Close(KDS_Workst* workst) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (workst == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t c = check(*workst);
  if (c != KDS_OK) return c;
  const int32_t r = detach(*workst);
  *workst = nullptr;
  return r;
}

int32_t KDS_Workst_Exist(KDS_Workst workst) { return check(workst) == KDS_OK ? 1 : 0; }

// Attaches a view, or takes it away when view is null, and compiles it. Nothing is drawn until the
// next update.
int32_t KDS_Workst_View(KDS_Workst w, KDS_View view) {
  int32_t r = check(w);
  if (r != KDS_OK) return r;
  r = kds_workst::resize(w);
  if (r != KDS_OK) return r;
  // resize leaves the context alone when the size has not changed, so it has to be made current
  // here before a list is compiled.
  r = kds_workst::activate(w, kds_workst::kMakeCurrent);
  if (r != KDS_OK) return r;
  w->view = view;
  return kds_workst::compileView(w, nullptr);
}

int32_t KDS_Workst_Update(KDS_Workst w) {
  int32_t r = check(w);
  if (r != KDS_OK) return r;
  r = kds_workst::resize(w);
  if (r != KDS_OK) return r;
  return kds_workst::redraw(w, nullptr, 0, 1.0);
}

// Redraws the open workstations. One whose size cannot be read is skipped without a report; a
// failed redraw does not stop the rest, and the first such error is returned.
int32_t KDS_Workst_UpdateAll(void) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  std::vector<KDS_Workst> open;
  forEachOpen([&](KDS_Workst w) { open.push_back(w); });
  int32_t first = KDS_OK;
  for (KDS_Workst w : open) {
    if (kds_workst::resize(w) != KDS_OK) continue;
    const int32_t r = kds_workst::redraw(w, nullptr, 0, 1.0);
    if (r != KDS_OK && first == KDS_OK) first = r;
  }
  return first;
}

// Brings both buffers to the same picture by redrawing when the number of swaps is odd. Parity is
// 1 after Open, 0 after one update, and the extra redraw here makes it 1 again, so a second call
// does nothing.
int32_t KDS_SyncDoubleBuffer(KDS_Workst w) {
  if (!registered(w) || w->state != 1) return KDS_ERR_INVALID_ID;
  if (w->parity != 0) return KDS_OK;
  const int32_t r = kds_workst::redraw(w, nullptr, 0, 1.0);
  glFinish();
  return r;
}

// Reads the window afresh, which may recompile the view and make the context current.
// KDS_IntUtil_Workst_Inq_Window_Size returns the recorded size without these effects.
int32_t KDS_Workst_Get_DisplaySize(KDS_Workst w, int32_t* width, int32_t* height) {
  int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (width == nullptr || height == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  r = kds_workst::resize(w);
  if (r != KDS_OK) return r;
  *width = w->width;
  *height = w->height;
  return KDS_OK;
}

int32_t KDS_Workst_BackgroundColour(KDS_Workst w, const ColorMaterial* colour) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  return CM_Copy(colour, w->background) == 0 ? KDS_OK : KDS_ERR_COLORMATERIAL;
}

// Returns the workstation's own material rather than a copy; the pointer ends with the workstation
// and shows later colour changes.
int32_t KDS_Workst_Get_BackgroundColour(KDS_Workst w, const ColorMaterial** colour) {
  if (colour == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *colour = nullptr;
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  *colour = w->background;
  return KDS_OK;
}

int32_t KDS_Workst_DefaultBackground(int32_t kind, const ColorMaterial* colour) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (kind != 0 && kind != 1) return KDS_ERR_INVALID_ENUM;
  return CM_Copy(colour, g_ws.defaults[kind]) == 0 ? KDS_OK : KDS_ERR_COLORMATERIAL;
}

int32_t KDS_Workst_Get_DefaultBackgr(int32_t kind, const ColorMaterial** colour) {
  if (colour == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *colour = nullptr;
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (kind != 0 && kind != 1) return KDS_ERR_INVALID_ENUM;
  *colour = g_ws.defaults[kind];
  return KDS_OK;
}

// Returns an array from g_alloc that the caller gives back through KDS_Workst_Free_AllWorkstIds.
// With nothing open the count is 0 and the array null, which counts as success and which the free
// function accepts.
int32_t KDS_Workst_Get_AllWorkstIds(int32_t* count, KDS_Workst** workst) {
  if (count == nullptr || workst == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *count = 0;
  *workst = nullptr;
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  std::vector<KDS_Workst> open;
  forEachOpen([&](KDS_Workst w) { open.push_back(w); });
  if (open.empty()) return KDS_OK;
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_alloc, static_cast<int32_t>(open.size()), sizeof(KDS_Workst),
                                &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  auto* ids = static_cast<KDS_Workst*>(block);
  for (std::size_t i = 0; i < open.size(); ++i) ids[i] = open[i];
  *count = static_cast<int32_t>(open.size());
  *workst = ids;
  return KDS_OK;
}

int32_t KDS_Workst_Free_AllWorkstIds(KDS_Workst** workst) {
  if (workst == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (*workst != nullptr) {
    void* block = *workst;
    KDS_IntUtil_MemList_Free(&g_alloc, &block);
  }
  *workst = nullptr;
  return KDS_OK;
}

int32_t KDS_Workst_Get_AllVisualIds(KDS_Workst /*w*/, int32_t* count, int32_t** ids) {
  if (count != nullptr) *count = 0;
  if (ids != nullptr) *ids = nullptr;
  return KDS_OK;
}

int32_t KDS_Workst_Check_VisualId(KDS_Workst /*w*/, int32_t /*id*/, int32_t* valid) {
  if (valid != nullptr) *valid = 1;
  return KDS_OK;
}

int32_t KDS_Workst_Free_AllVisualIds(int32_t** ids) {
  if (ids != nullptr) *ids = nullptr;
  return KDS_OK;
}

int32_t KDS_NoHardwareDithering(void) { return 1; }

// Stores the plane as given, without scaling the normal to unit length. A normal of (0, 0, 0)
// switches the plane off: contour entries are then skipped in drawing and the inquiries answer
// KDS_ERR_NOT_AVAILABLE.
int32_t KDS_Workst_Set_ContourPlane(KDS_Workst w, const float* normal, float distance) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (normal == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  for (int i = 0; i < 3; ++i) w->contour[i] = normal[i];
  w->contour[3] = distance;
  w->contourSet = normal[0] != 0 || normal[1] != 0 || normal[2] != 0;
  return KDS_OK;
}

int32_t KDS_Workst_Get_ContourPlane(KDS_Workst w, float* normal, float* distance) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (normal == nullptr || distance == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (!w->contourSet) return KDS_ERR_NOT_AVAILABLE;
  for (int i = 0; i < 3; ++i) normal[i] = w->contour[i];
  *distance = w->contour[3];
  return KDS_OK;
}

int32_t KDS_Workst_Get_ContourLine(KDS_Workst w, void* a, void* b, void* c) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (!w->contourSet || g_ws.contourLine == nullptr) return KDS_ERR_NOT_AVAILABLE;
  return g_ws.contourLine(w->contour, w->contour[3], a, b, c);
}

// Changes the mode and decides whether the shadow data must be computed anew. 2D workstations are
// forced to off. Asking for the present mode returns early and leaves updateFlag as it was.
int32_t KDS_Workst_Set_Shadow_Mode(KDS_Workst w, int32_t mode) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  KDS_ShadowRec* s = w->shadow;
  if (w->kind != KDS_WORKST_3D) return KDS_IntUtil_Shadows_Set_Shadow_Mode(s, KDS_SHADOW_OFF);
  // Read through the shadow module: at the display's end its records are
  // gone before the environments switch their workstations' shadows off.
  int32_t now = KDS_SHADOW_OFF;
  const int32_t g = KDS_IntUtil_Shadows_Get_Shadow_Mode(s, &now);
  if (g != KDS_OK) return g;
  if (s == nullptr) return KDS_IntUtil_Shadows_Set_Shadow_Mode(s, mode);
  if (now == mode) return KDS_OK;
  // Modes 0 and 2 to 7 form one group here: a change within it does not ask for an update.
  auto volume = [](int32_t m) { return m == 0 || (m >= 2 && m <= 7); };
  // Examples: 2 to 5 stays in the group and writes 0; 2 to 8 or 2 to 1 writes 1; -1 to 3 writes 1;
  // 1 to -1 writes 0. The step from -1 to 8 is left out and keeps the flag unchanged, as do modes
  // outside -1..8.
  if (now >= -1 && now <= 8 && mode >= -1 && mode <= 8 && !(now == -1 && mode == 8)) {
    bool set = false;
    if (now == -1) set = mode >= 0 && mode <= 7;
    if (now == 8) set = true;
    if (now == 1) set = mode != -1;
    if (volume(now)) set = mode == 1 || mode == 8;
    s->updateFlag = set ? 1 : 0;
  }
  return KDS_IntUtil_Shadows_Set_Shadow_Mode(s, mode);
}

int32_t KDS_Workst_Get_Shadow_Mode(KDS_Workst w, int32_t* mode) {
  if (mode == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(w);
  return r != KDS_OK ? r : KDS_IntUtil_Shadows_Get_Shadow_Mode(w->shadow, mode);
}

int32_t KDS_Workst_Set_Shadow_CutOff_Angle(KDS_Workst w, float angle) {
  // Written as a negated range so that NaN fails too. It comes before the handle check, so a bad
  // angle is reported even for a bad handle.
  if (!(angle >= 0 && angle <= 90)) return KDS_ERR_INVALID_DATA;
  const int32_t r = check(w);
  return r != KDS_OK ? r : KDS_IntUtil_Shadows_Set_Shadow_CutOff_Angle(w->shadow, angle);
}

int32_t KDS_Workst_Get_Shadow_CutOff_Angle(KDS_Workst w, float* angle) {
  if (angle == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(w);
  return r != KDS_OK ? r : KDS_IntUtil_Shadows_Get_Shadow_CutOff_Angle(w->shadow, angle);
}

int32_t KDS_Workst_Set_Shadow_Update_Flag(KDS_Workst w, int32_t flag) {
  const int32_t r = check(w);
  return r != KDS_OK ? r : KDS_IntUtil_Shadows_Set_Shadow_Update_Flag(w->shadow, flag);
}

int32_t KDS_Workst_Get_Shadow_Update_Flag(KDS_Workst w, int32_t* flag) {
  if (flag == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(w);
  return r != KDS_OK ? r : KDS_IntUtil_Shadows_Get_Shadow_Update_Flag(w->shadow, flag);
}

int32_t KDS_Workst_Get_Shadow_Available_Flag(KDS_Workst w, int32_t* flag) {
  if (flag == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(w);
  return r != KDS_OK ? r : KDS_IntUtil_Shadows_Get_Shadow_Available_Flag(w->shadow, flag);
}

int32_t KDS_IntUtil_Workst_Inq_ViewID(KDS_Workst w, KDS_View* view) {
  if (view == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  *view = w->view;
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_Inq_ShadowID(KDS_Workst w, void** shadow) {
  if (shadow == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  *shadow = w->shadow;
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_Inq_Window_Size(KDS_Workst w, int32_t* width, int32_t* height) {
  if (width == nullptr || height == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  *width = w->width;
  *height = w->height;
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_Inq_ViewDirection(KDS_Workst w, float* direction) {
  if (direction == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(w);
  // With no view attached the null handle goes to the view module, which answers with its code for
  // a handle that is not a view.
  return r != KDS_OK ? r : KDS_View_InqDirection(w->view, direction);
}

int32_t KDS_IntUtil_Workst_IsMirrored(KDS_Workst w) {
  if (check(w) != KDS_OK || w->view == nullptr) return 0;
  return KDS_IntUtil_View_IsMirror(w->view);
}

// Multiplies the matrix that is current at the moment, so the caller chooses the context, the
// matrix mode and the starting matrix beforehand.
int32_t KDS_IntUtil_Workst_SetViewProj(KDS_Workst w) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  return KDS_IntUtil_View_SetProj(w->view, w->kind == KDS_WORKST_3D, nullptr);
}

int32_t KDS_IntUtil_Workst_Activeate(KDS_Workst w) {
  const int32_t r = check(w);
  return r != KDS_OK ? r
                     : kds_workst::activate(w, kds_workst::kMakeCurrent | kds_workst::kViewport);
}

// Loads lights and view into whatever context is current; KDS_IntUtil_Workst_Activeate has to come
// first if that may be another workstation's.
int32_t KDS_IntUtil_Workst_CallView(KDS_Workst w) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  switchLights(w);
  return loadView(w);
}

int32_t KDS_IntUtil_Workst_Exist_3D(void) {
  int32_t found = 0;
  if (ready()) forEachOpen([&](KDS_Workst w) { found |= w->kind == KDS_WORKST_3D; });
  return found;
}

int32_t KDS_IntUtil_Workst_Exist_2D(void) {
  int32_t found = 0;
  if (ready()) forEachOpen([&](KDS_Workst w) { found |= w->kind == KDS_WORKST_2D; });
  return found;
}

// Hands out the live switch array, first enlarging it if layers were added. Growing from 4 to 6
// keeps switches 0 to 3 and gives 4 and 5 their initial values. The array never shrinks, and
// growth frees the old block, so callers must not keep the pointer across calls.
int32_t KDS_IntUtil_Workst_GetLayerVisState(KDS_Workst w, int32_t* count,
                                            const int32_t** switches) {
  if (count == nullptr || switches == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  int32_t layers = 0;
  KDS_Environ_GetNumOfLayers(&layers);
  if (layers > w->layerCount) {
    void* block = nullptr;
    if (KDS_IntUtil_MemList_Alloc(&g_alloc, layers, sizeof(int32_t), &block) != 0 ||
        block == nullptr) {
      return KDS_ERR_MEMORY_ALLOC;
    }
    auto* grown = static_cast<int32_t*>(block);
    KDS_IntUtil_Layer_InitVisibility(layers, grown);
    for (int32_t i = 0; i < w->layerCount; ++i) grown[i] = w->layers[i];
    if (w->layers != nullptr) {
      void* old = w->layers;
      KDS_IntUtil_MemList_Free(&g_alloc, &old);
    }
    w->layers = grown;
    w->layerCount = layers;
  }
  *count = w->layerCount;
  *switches = w->layers;
  return KDS_OK;
}

// Bad handles and layers outside 0..layerCount-1 are ignored and still answered with success.
int32_t KDS_IntUtil_Workst_SetLayerVisibility(KDS_Workst w, int32_t layer, int32_t value) {
  if (check(w) == KDS_OK && layer >= 0 && layer < w->layerCount) w->layers[layer] = value;
  return KDS_OK;
}

// Appends an entry to the draw list, whose order is the drawing order. An entry that matches one
// already there is accepted without being added, so entries stay unique. A list of -1 means the
// entry has no display list; any other number must name an existing one.
int32_t KDS_IntUtil_Workst_VisGroup(KDS_Workst w, const KDS_Group* group) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (group == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  for (const KDS_Group& g : *w->drawList) {
    if (matches(g, *group)) return KDS_OK;
  }
  if (group->list != -1 && !glIsList(static_cast<GLuint>(group->list))) return KDS_ERR_INVALID_ID;
  w->drawList->push_back(*group);
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_InvisGroup(KDS_Workst w, const KDS_Group* group) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (group == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // One removal is enough because VisGroup keeps entries unique, and the loop has to stop there
  // since erase makes the iterator invalid. A missing entry is no error.
  for (auto it = w->drawList->begin(); it != w->drawList->end(); ++it) {
    if (matches(*it, *group)) {
      w->drawList->erase(it);
      break;
    }
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_InvisTotal(const KDS_Group* group) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  forEachOpen([&](KDS_Workst w) { KDS_IntUtil_Workst_InvisGroup(w, group); });
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_NumGroups(KDS_Workst w) {
  return check(w) == KDS_OK ? static_cast<int32_t>(w->drawList->size()) : 0;
}

// A KDS_WorkstList lets another module keep data per workstation. Slots are reused, not moved,
// when an entry goes, and the list owns the slot array and the extra blocks; ListEnd frees both.
int32_t KDS_IntUtil_Workst_ListInit(KDS_WorkstList* list) {
  if (list == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  list->count = 0;
  list->slots = nullptr;
  return KDS_OK;
}

KDS_WorkstSlot* KDS_IntUtil_Workst_ListSearch(KDS_WorkstList* list, KDS_Workst w) {
  if (list == nullptr) return nullptr;
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->slots[i].used && list->slots[i].workst == w) return &list->slots[i];
  }
  return nullptr;
}

// Finds or makes the slot of a workstation. The first free slot is reused and the array grows by
// one if there is none: with 2 slots and slot 1 free, the count stays 2. Growth moves the slots,
// so pointers from ListSearch or ListNext become stale, while the extra blocks keep their
// addresses. For a workstation already listed, extraSize is ignored.
int32_t KDS_IntUtil_Workst_ListAdd(KDS_WorkstList* list, KDS_Workst w, int32_t extraSize,
                                   int32_t* already) {
  if (list == nullptr || already == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *already = 0;
  if (KDS_IntUtil_Workst_ListSearch(list, w) != nullptr) {
    *already = 1;
    return KDS_OK;
  }
  KDS_WorkstSlot* slot = nullptr;
  for (int32_t i = 0; i < list->count && slot == nullptr; ++i) {
    if (!list->slots[i].used) slot = &list->slots[i];
  }
  if (slot == nullptr) {
    void* block = nullptr;
    if (KDS_IntUtil_MemList_Alloc(&g_alloc, list->count + 1, sizeof(KDS_WorkstSlot), &block) != 0 ||
        block == nullptr) {
      return KDS_ERR_MEMORY_ALLOC;
    }
    auto* grown = static_cast<KDS_WorkstSlot*>(block);
    for (int32_t i = 0; i < list->count; ++i) grown[i] = list->slots[i];
    if (list->slots != nullptr) {
      void* old = list->slots;
      KDS_IntUtil_MemList_Free(&g_alloc, &old);
    }
    list->slots = grown;
    slot = &grown[list->count++];
  }
  *slot = KDS_WorkstSlot{1, w, nullptr};
  if (extraSize >= 1) {
    void* extra = nullptr;
    if (KDS_IntUtil_MemList_Alloc(&g_alloc, 1, extraSize, &extra) != 0 || extra == nullptr) {
      // The slot stays in the array as a free one, so a later call can reuse it.
      slot->used = 0;
      return KDS_ERR_MEMORY_ALLOC;
    }
    slot->extra = extra;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_ListDel(KDS_WorkstList* list, KDS_Workst w, int32_t* absent) {
  if (list == nullptr || absent == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(list, w);
  *absent = slot == nullptr;
  if (slot != nullptr) {
    if (slot->extra != nullptr) KDS_IntUtil_MemList_Free(&g_alloc, &slot->extra);
    *slot = KDS_WorkstSlot{0, nullptr, nullptr};
  }
  return KDS_OK;
}

// Drops entries whose workstation is no longer open. ListDel just clears the slot, so count and
// positions stay valid and the loop can go on.
int32_t KDS_IntUtil_Workst_ListCheckEx(KDS_WorkstList* list) {
  if (list == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  for (int32_t i = 0; i < list->count; ++i) {
    KDS_WorkstSlot& s = list->slots[i];
    if (s.used && KDS_Workst_Exist(s.workst) == 0) {
      int32_t absent = 0;
      KDS_IntUtil_Workst_ListDel(list, s.workst, &absent);
    }
  }
  return KDS_OK;
}

// Walks the used slots. A negative cursor starts the walk; with slots used, free, used it goes -1,
// 0, 2 and ends at 3, the count, where further calls keep answering null. The current entry may be
// deleted during the walk because slots do not shift.
KDS_WorkstSlot* KDS_IntUtil_Workst_ListNext(KDS_WorkstList* list, int32_t* cursor) {
  if (list == nullptr || cursor == nullptr) return nullptr;
  for (int32_t i = *cursor < 0 ? 0 : *cursor + 1; i < list->count; ++i) {
    if (list->slots[i].used) {
      *cursor = i;
      return &list->slots[i];
    }
  }
  *cursor = list->count;
  return nullptr;
}

int32_t KDS_IntUtil_Workst_ListEnd(KDS_WorkstList* list) {
  if (list == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  for (int32_t i = 0; i < list->count; ++i) {
    if (list->slots[i].extra != nullptr) KDS_IntUtil_MemList_Free(&g_alloc, &list->slots[i].extra);
  }
  if (list->slots != nullptr) {
    void* block = list->slots;
    KDS_IntUtil_MemList_Free(&g_alloc, &block);
  }
  list->slots = nullptr;
  list->count = 0;
  return KDS_OK;
}

// Chooses the lights for one step of shadow drawing and reloads the view so that they take effect.
// Set 0 leaves bit 4 alone and set 1 leaves bit 3 alone: in set 0, bit 3 is in the first mask for
// 0xE8 and moves to the second for 0x0F when shadowPass is set; set 1 does the same with bit 4.
int32_t KDS_IntUtil_Workst_Switch_Shadow_Lights(KDS_Workst w, int32_t lightSet,
                                                int32_t shadowPass) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  uint32_t on = 0, off = 0;
  if (lightSet == 0) {
    on = shadowPass ? 0xE0 : 0xE8;
    off = shadowPass ? 0x0F : 0x07;
  } else if (lightSet == 1) {
    on = shadowPass ? 0xE0 : 0xF0;
    off = shadowPass ? 0x17 : 0x07;
  } else {
    return KDS_ERR_INVALID_DATA;
  }
  KDS_Light_Set_OnOff(on, 0);
  KDS_Light_Set_OnOff(off, 1);
  return loadView(w);
}

// Runs one shadow function over the environments in the draw list, up to the first error. It
// refuses when shadows are off, and treats a null function as nothing to do. The walk uses a copy,
// as in renderLoop, in case the function changes the list.
static int32_t forEnvirons(KDS_Workst w, KDS_EnvironShadowFn fn, int32_t light) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (w->shadow == nullptr || w->shadow->mode == KDS_SHADOW_OFF) return KDS_ERR_NOT_INITIALIZED;
  if (fn == nullptr) return KDS_OK;
  const std::vector<KDS_Group> entries = *w->drawList;
  for (const KDS_Group& g : entries) {
    if (g.type != KDS_GROUP_ENVIRON) continue;
    const int32_t e = fn(w, g.object, light);
    if (e != KDS_OK) return e;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Workst_Generate_Shadow_Volumes(KDS_Workst w, int32_t light) {
  return forEnvirons(w, g_ws.generate, light);
}

int32_t KDS_IntUtil_Workst_Draw_Shadow_Volumes(KDS_Workst w, int32_t light) {
  return forEnvirons(w, g_ws.drawVolumes, light);
}

int32_t KDS_IntUtil_Workst_Reset_Valid_Flag_Shadow_Volumes(KDS_Workst w) {
  return forEnvirons(w, g_ws.reset, 0);
}

int32_t KDS_IntUtil_Workst_Shadow_Volumes_Missing(KDS_Workst w, int32_t light) {
  // The query goes straight to the environment module, so it is asked only while that module's own
  // generator is installed; with a replaced generator the answer is 0.
  if (check(w) != KDS_OK || g_ws.generate != environGenerate) return 0;
  for (const KDS_Group& g : *w->drawList) {
    if (g.type == KDS_GROUP_ENVIRON && KDS_IntUtil_Environ_Shadow_Volumes_Missing(
                                           static_cast<KDS_EnvironRec*>(g.object), w, light) == 1) {
      return 1;
    }
  }
  return 0;
}

// Draws part of the scene for a shadow step: selection 0 takes manikins and contours, 1
// environments, 2 all three. Contours also need a plane and are left out of pass 1. Other kinds
// are not drawn here.
int32_t KDS_IntUtil_Workst_Shadow_Render_Loop(KDS_Workst w, int32_t pass, int32_t selection) {
  const int32_t r = check(w);
  if (r != KDS_OK) return r;
  const std::vector<KDS_Group> entries = *w->drawList;
  for (const KDS_Group& g : entries) {
    bool draw = false;
    if (g.type == KDS_GROUP_MANIKIN) draw = selection == 0 || selection == 2;
    if (g.type == KDS_GROUP_ENVIRON) draw = selection == 1 || selection == 2;
    if (g.type == KDS_GROUP_CONTOUR) {
      draw = (selection == 0 || selection == 2) && pass != 1 && w->contourSet;
    }
    if (!draw) continue;
    // Enable and polygon state is restored around manikins and contours, but changes made by an
    // environment last into the next entry. The pop comes before the error test to keep the stack
    // balanced.
    const bool save = g.type != KDS_GROUP_ENVIRON;
    if (save) glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    const int32_t e = drawEntry(w, g, pass);
    if (save) glPopAttrib();
    if (e != KDS_OK) return e;
  }
  return KDS_OK;
}

// Draws the whole list without clearing or swapping, which is left to the caller. twoPass 1
// separates opaque and transparent parts; other values draw everything in one pass with depth
// writes on. The trackball is drawn on top even when the list is empty.
int32_t KDS_IntUtil_Workst_Shadow_Render_All_Loop(KDS_Workst w, int32_t twoPass) {
  int32_t r = check(w);
  if (r != KDS_OK) return r;
  if (!w->drawList->empty()) {
    if (twoPass == 1) {
      twoPasses(w, &r);
    } else {
      glDepthMask(GL_TRUE);
      r = renderLoop(w, KDS_PASS_SINGLE);
    }
    if (r != KDS_OK) return r;
  }
  if (trackballIsActive()) trackballDraw();
  return KDS_OK;
}

}  // extern "C"
