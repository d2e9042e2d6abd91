// The default lights and the start scene of the workspaces, and the rubber
// band.
#include "app/core/zoomlights.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/core/appcntxt.h"
#include "app/core/clipplane.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "graphic/kdsarc.h"
#include "graphic/kdserror.h"
#include "graphic/kdslight.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "graphic/kdsworkstmap.h"
#include "platform/gl/kgl.h"

namespace {

constexpr int kNoWorldCoorSys = 28;
constexpr int kNotAdministered = 29;
constexpr int kLightRefused = 75;
// The owner key under which the world coordinate system is administered:
// no manikin (a manikin's identifier would hide the axes with that manikin,
// and the first manikin's is 1).
constexpr int kWorldOwner = 0;

struct Rgba {
  float r, g, b, a;
};
struct Xyz {
  float x, y, z;
};

KDS_LightDef Light(int32_t type, int32_t frame, Rgba ambient, Rgba diffuse, Rgba specular,
                   Xyz position) {
  KDS_LightDef d{};
  const Rgba* colours[3] = {&ambient, &diffuse, &specular};
  float* fields[3] = {d.ambient, d.diffuse, d.specular};
  for (int k = 0; k < 3; ++k) {
    fields[k][0] = colours[k]->r;
    fields[k][1] = colours[k]->g;
    fields[k][2] = colours[k]->b;
    fields[k][3] = colours[k]->a;
  }
  d.type = type;
  d.frame = frame;
  d.position[0] = position.x;
  d.position[1] = position.y;
  d.position[2] = position.z;
  if (type == KDS_LIGHT_POSITIONAL) {
    // No cone and no attenuation.
    d.spotCutoff = 180;
    d.constantAttenuation = 1;
  }
  return d;
}

// Directional lights move with the viewer (frame 0); the positional ones are
// fixed in the scene (frame 1).
KDS_LightDef Directional(Rgba ambient, Rgba diffuse, Rgba specular, Xyz direction) {
  return Light(KDS_LIGHT_DIRECTIONAL, 0, ambient, diffuse, specular, direction);
}
KDS_LightDef Positional(Rgba colour, Xyz position) {
  return Light(KDS_LIGHT_POSITIONAL, 1, {0, 0, 0, 1}, colour, colour, position);
}

struct DefaultLight {
  uint32_t mask;
  KDS_LightDef definition;
  bool on;
};

constexpr Rgba kDim{0.003125f, 0.003125f, 0.003125f, 1};
constexpr Xyz kLeft{-500, 1000, 1000}, kRight{1500, 2500, 300}, kFront{0, 50, 500};

const DefaultLight kDefaultLights[] = {
    {1,
     Directional({0.15f, 0.15f, 0.15f, 0.15f}, {0.75f, 0.75f, 0.75f, 0.75f},
                 {0.8f, 0.8f, 0.8f, 0.8f}, kLeft),
     false},
    {2, Directional({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.6f, 0.6f, 0.6f, 1}, kRight),
     false},
    {4, Directional({0.4f, 0.4f, 0.4f, 1}, {0.7f, 0.7f, 0.7f, 1}, {0.9f, 0.9f, 0.9f, 0.9f}, kFront),
     false},
    {8, Positional({1, 0.1f, 0.1f, 1}, {0, -50, 0}), true},
    {16, Positional({0.1f, 1, 0.1f, 1}, {0, 50, 0}), true},
    {32, Directional(kDim, kDim, kDim, kLeft), true},
    {64, Directional(kDim, kDim, kDim, kRight), true},
    {128, Directional(kDim, kDim, kDim, kFront), true},
};

const KDS_LightModel kLightModel{{0, 0, 0, 1}, 0, 0};

// Posture, geometry, manikins and translations move the eyes.
constexpr int kEyeLightsMask = 305;

// The start scene: what is set up so far.
struct StartScene {
  KDS_KorSys world = nullptr;
  bool administered = false;
  bool done = false;
};
StartScene g_scene;

int Fail(int number, long code) {
  KV_Message(nullptr, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_LONG, code, MSG_PAR_END);
  return number;
}

// The window of a workspace whose picture is complete in the front buffer,
// or null when the band cannot be drawn.
KglWindow* BandWindow(tWspContext* workspace) {
  if (!workspace || !workspace->nativeWindow) return nullptr;
  if (workspace->workstation && KDS_SyncDoubleBuffer(workspace->workstation) != KDS_OK)
    return nullptr;
  return static_cast<KglWindow*>(workspace->nativeWindow);
}

// x + d as the window layer takes it (an int; a sum beyond the range of an
// int lies outside every window either way).
int Offset(int x, int d) {
  const long long sum = static_cast<long long>(x) + d;
  return static_cast<int>(sum < INT_MIN ? INT_MIN : sum > INT_MAX ? INT_MAX : sum);
}

}  // namespace

extern "C" {

int KV_SetDefaultLights() {
  if (KDS_Light_DefineModel(&kLightModel) != KDS_OK) return kLightRefused;
  for (const DefaultLight& light : kDefaultLights) {
    if (KDS_Light_Define(light.mask, &light.definition) != KDS_OK ||
        KDS_Light_Set_OnOff(light.mask, light.on ? 0 : 1) != KDS_OK)
      return kLightRefused;
  }
  // The eye lights follow the active manikin (one registration, however
  // often the lights are set up).
  if (tUpdateFunc lights = KV_GetViewOps()->updateManikinLights) {
    KV_RemUpdateFunction("", kEyeLightsMask, lights);
    KV_AddUpdateFunction("", kEyeLightsMask, lights);
  }
  return 0;
}

int KV_InitStartSceneOnce() {
  if (g_scene.done) return 0;
  if (!g_scene.world) {
    KDS_KorSys world = nullptr;
    if (const int32_t rc = KDS_KorSys_Create_WorldKS(&world)) return Fail(kNoWorldCoorSys, rc);
    g_scene.world = world;
  }
  if (!g_scene.administered) {
    const tGACoorSys record{kWorldOwner, KV_WORLD_COORSYS_GRAPHID};
    if (const int rc = KV_GraphAdminInsertCoorSys(&record)) return Fail(kNotAdministered, rc);
    g_scene.administered = true;
  }
  if (KV_SetDefaultLights() != 0) return Fail(kLightRefused, 0);
  g_scene.done = true;
  return 0;
}

KDS_KorSys KV_GetWorldCoorSys() { return g_scene.world; }

int KV_DrawFrame(tWspContext* workspace, int x, int y, int width, int height) {
  KglWindow* window = BandWindow(workspace);
  if (!window) return 1;
  const int left = width < 0 ? Offset(x, width) : x;
  const int top = height < 0 ? Offset(y, height) : y;
  const int right = width < 0 ? x : Offset(x, width);
  const int bottom = height < 0 ? y : Offset(y, height);
  return kglInvertFrontFrame(window, left, top, right, bottom) == KGL_OK ? 0 : 1;
}

int KV_DrawLine(tWspContext* workspace, int x1, int y1, int x2, int y2) {
  KglWindow* window = BandWindow(workspace);
  if (!window) return 1;
  return kglInvertFrontLine(window, x1, y1, x2, y2) == KGL_OK ? 0 : 1;
}

int KV_FrameCreateXorGraphicContext(tWspContext* workspace) {
  if (!workspace) return 3;
  workspace->xorContext = nullptr;
  return 0;
}

int KV_EndStartScene() {
  if (g_scene.administered) KV_GraphAdminDeleteCoorSys(KV_WORLD_COORSYS_GRAPHID);
  if (KDS_KorSys_Exist(g_scene.world)) KDS_KorSys_Delete(&g_scene.world);
  g_scene = StartScene{};
  return 0;
}

}  // extern "C"

// ---------------------------------------------------------------- zoom

namespace {

constexpr float kZoomStep = 1.2f;
constexpr int kMinFrame = 6;
constexpr double kMargin = 1.05;

// The drag of a zoom rectangle: the application context's mode data while
// the zoom mode runs.
struct tZoomDrag {
  tWspContext* workspace;
  int startX, startY, endX, endY;
  double ratio;  // height / width of the drawing area, 0 when the width is 0
  bool pressed;
};

tWspContext* ZoomContextOf(DM_ID area) {
  if (!area) return nullptr;
  DM_Value v{};
  v.type = DT_pointer;
  if (!DM_GetValue(area, DMA_userdata, 0, &v, 0) || !v.value.pointer) return nullptr;
  auto* w = static_cast<tWspContext*>(v.value.pointer);
  // Only a context of the workspace list: a stale pointer is no workspace.
  tWspContext* head = KV_GetAllExistingWspCntxts();
  for (tWspContext* c = head; c; c = c->next == head ? nullptr : c->next)
    if (c == w) return w;
  return nullptr;
}

bool Usable(const tWspContext* w) {
  return w && w->view && w->workstation && w->clientWidth > 0 && w->clientHeight > 0;
}

// Whether two views read by ReadView are the same but for the zoom window's
// width, which the display adapts to the drawing area's proportions.
bool SameView(const float* a, const float* b) {
  for (int k = 0; k < 13; ++k)
    if (k != 3 && k != 4 && a[k] != b[k]) return false;
  return true;
}

// The view's centre, zoom window, direction and up vector.
bool ReadView(const tWspContext* w, float* out) {
  return w && w->view && KDS_View_InqCenter(w->view, out) == 0 &&
         KDS_View_InqZoom(w->view, out + 3) == 0 && KDS_View_InqDirection(w->view, out + 7) == 0;
}

int ZoomEnd(tAppCntxt* c);

tZoomDrag* DragOf(tAppCntxt* c) {
  return c && c->exitMode == ZoomEnd ? static_cast<tZoomDrag*>(c->modeData) : nullptr;
}

void ClampTo(const tWspContext* w, int* x, int* y) {
  *x = std::clamp(w->input.event.x, 0, std::max(0, w->clientWidth - 1));
  *y = std::clamp(w->input.event.y, 0, std::max(0, w->clientHeight - 1));
}

void DrawDragFrame(const tZoomDrag* d) {
  KV_DrawFrame(d->workspace, d->startX, d->startY, d->endX - d->startX, d->endY - d->startY);
}

int ZoomPress(tAppCntxt* c) {
  tZoomDrag* d = DragOf(c);
  if (!d || !c->workspace || KV_WspOfInput(c->workspace) != d->workspace) return 0;
  tWspContext* w = d->workspace;
  ClampTo(w, &d->startX, &d->startY);
  d->endX = d->startX;
  d->endY = d->startY;
  d->ratio = w->clientWidth == 0 ? 0.0 : static_cast<double>(w->clientHeight) / w->clientWidth;
  d->pressed = true;
  DrawDragFrame(d);
  return 0;
}

int ZoomMotion(tAppCntxt* c) {
  tZoomDrag* d = DragOf(c);
  if (!d || !d->pressed || !c->workspace || KV_WspOfInput(c->workspace) != d->workspace) return 0;
  DrawDragFrame(d);
  int x = 0, y = 0;
  ClampTo(d->workspace, &x, &y);
  const int dx = x - d->startX, dy = y - d->startY;
  if (d->ratio > 0) {
    // The frame keeps the drawing area's proportions, its start corner and
    // the direction of the drag.
    if (std::abs(dy) <= std::abs(dx) * d->ratio) {
      const int step = static_cast<int>(std::abs(dy) / d->ratio + 0.5);
      x = d->startX + (dx < 0 ? -step : step);
    } else {
      const int step = static_cast<int>(std::abs(dx) * d->ratio + 0.5);
      y = d->startY + (dy < 0 ? -step : step);
    }
  }
  d->endX = x;
  d->endY = y;
  DrawDragFrame(d);
  return 0;
}

// The rectangle zoom of the frame from (x0, y0) to (x1, y1), ordered.
int ZoomToFrame(tWspContext* w, int x0, int y0, int x1, int y1) {
  auto* undo = static_cast<tZoomUndoData*>(MemAlloc0F2(sizeof(tZoomUndoData), "zoom", __LINE__));
  if (!undo) return 8;
  KDS_View view = w->view;
  int32_t projType = 0;
  if (KDS_View_InqZoom(view, undo->window) != 0 || KDS_View_InqCenter(view, undo->centre) != 0 ||
      KDS_View_InqDirection(view, undo->direction) != 0 ||
      KDS_View_InqProjCenter(view, &projType, undo->projCentre) != 0) {
    void* p = undo;
    KV_ZoomFreeUndoData(&p);
    return 1;
  }
  undo->projType = projType;
  float a[3] = {}, b[3] = {};
  if (KV_CallHook(KV_GetViewOps()->worldCoordinatesOnViewPlane, w, x0, y0, a) != 0 ||
      KV_CallHook(KV_GetViewOps()->worldCoordinatesOnViewPlane, w, x1, y1, b) != 0) {
    void* p = undo;
    KV_ZoomFreeUndoData(&p);
    return 1;
  }
  float part[7];
  const float scale = static_cast<float>(x1 - x0) / static_cast<float>(w->clientWidth);
  for (int k = 0; k < 4; ++k) part[k] = undo->window[k] * scale;
  for (int k = 0; k < 3; ++k) part[4 + k] = (a[k] + b[k]) / 2;
  if (projType == KDS_PROJ_PERSPECTIVE) {
    // The eye stays where it is and looks at the new centre.
    float eye[3] = {};
    if (KDS_Workst_Map_View_to_World(w->workstation, undo->projCentre[0], undo->projCentre[1],
                                     undo->projCentre[2], eye) == 0) {
      double to[3], length = 0;
      for (int k = 0; k < 3; ++k) {
        to[k] = static_cast<double>(eye[k]) - part[4 + k];
        length += to[k] * to[k];
      }
      length = std::sqrt(length);
      if (length > 1e-6) {
        float direction[6];
        for (int k = 0; k < 3; ++k) {
          direction[k] = static_cast<float>(to[k] / length);
          direction[3 + k] = undo->direction[3 + k];
        }
        const float projCentre[3] = {0, 0, static_cast<float>(length)};
        KDS_View_NewProjCenter(view, projCentre);
        KDS_View_NewDirection(view, direction);
      }
    }
  }
  KV_ZStackPush(&w->zoomStack, undo);
  KDS_View_DisplayPart(view, part);
  return 0;
}

int ZoomRelease(tAppCntxt* c) {
  tZoomDrag* d = DragOf(c);
  if (!d || !d->pressed) return 0;
  tWspContext* w = d->workspace;
  const int x0 = std::min(d->startX, d->endX), x1 = std::max(d->startX, d->endX);
  const int y0 = std::min(d->startY, d->endY), y1 = std::max(d->startY, d->endY);
  DrawDragFrame(d);
  int rc = 0;
  const bool zooms = x1 - x0 >= kMinFrame && y1 - y0 >= kMinFrame && Usable(w);
  if (zooms) rc = ZoomToFrame(w, x0, y0, x1, y1);
  ZoomEnd(c);
  if (zooms && rc == 0) UpdateWorkspace(w, KV_UPD_VIEW);
  // Back to the selection, the workspaces' default mode.
  KV_CallHook(KV_GetSelectionOps()->init);
  return rc;
}

int ZoomEnd(tAppCntxt* c) {
  tZoomDrag* d = DragOf(c);
  if (!d) return 0;
  tWspContext* w = d->workspace;
  c->pressLeft = c->releaseLeft = nullptr;
  c->motion = nullptr;
  c->exitMode = nullptr;
  c->modeData = nullptr;
  void* p = d;
  MemFreeF2(&p, "zoom", __LINE__);
  KV_SetWspCursorState(w, 1);
  KV_WspSetMaskState(w, 1);
  return 0;
}

// Scales the zoom window by `factor`.
int ScaleWindow(tWspContext* w, float factor) {
  if (!w) return 3;
  if (!Usable(w)) return 0;
  float window[4];
  if (KDS_View_InqZoom(w->view, window) != 0) return 0;
  for (float& v : window) v *= factor;
  KDS_View_Zoom(w->view, window);
  UpdateWorkspace(w, KV_UPD_VIEW);
  return 0;
}

void Unite(KDS_MinMaxBox* all, bool* any, const KDS_MinMaxBox& box) {
  if (!*any) {
    *all = box;
    *any = true;
    return;
  }
  all->xmin = std::min(all->xmin, box.xmin);
  all->xmax = std::max(all->xmax, box.xmax);
  all->ymin = std::min(all->ymin, box.ymin);
  all->ymax = std::max(all->ymax, box.ymax);
  all->zmin = std::min(all->zmin, box.zmin);
  all->zmax = std::max(all->zmax, box.zmax);
}

// The box of the contents the workstation shows; false without one.
bool ContentsBox(const tWspContext* w, int contents, KDS_MinMaxBox* all) {
  const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
  const int type = w->input.type;
  bool any = false;
  if ((contents & 1) && type != KV_WSP_PREVIEW_GEOMETRY && hooks->manikinBox)
    for (const void* r = KV_GraphAdminFirst(KV_GA_MANIKIN); r; r = KV_GraphAdminNext(r)) {
      KDS_MinMaxBox box{};
      if (hooks->manikinBox(w->workstation, static_cast<const tGAManikin*>(r)->graphID, &box) == 0)
        Unite(all, &any, box);
    }
  if (type != KV_WSP_PREVIEW_POSTURE) {
    int graph = 0;
    if ((contents & 2) && hooks->environmentBox &&
        KV_GraphAdminGetEnvironmentGraphID(type == KV_WSP_3D_ENV3 ? 3 : 1, &graph) == 0) {
      KDS_MinMaxBox box{};
      if (hooks->environmentBox(w->workstation, graph, &box) == 0) Unite(all, &any, box);
    }
    if ((contents & 1) && type != KV_WSP_PREVIEW_GEOMETRY) {
      KDS_MinMaxBox box{};
      int32_t empty = 1;
      if (KDS_AnimArc_GetMinMaxBox(w->workstation, &empty, &box) == 0 && !empty)
        Unite(all, &any, box);
    }
  }
  return any;
}

// The depth clipping for the needed depth: the new front and back planes
// and the message that tells it (0 when nothing changes).
struct tClipChange {
  double front, back;
  int message;
};
tClipChange ClipFor(double depth, double P, double Fmin, double F, double B, double Bmax) {
  const double needed = depth / 2 < P - Fmin ? (P - Fmin) + depth / 2 : depth;
  if (needed <= B - F) return {F, B, 0};
  if (F != Fmin && needed <= B - Fmin)
    return {std::max(std::floor(B - needed - 0.5), Fmin), B, 250};
  if (needed <= Bmax - Fmin)
    return {Fmin, std::min(std::ceil(needed + Fmin + 0.5), Bmax), F != Fmin ? 252 : 251};
  if (F == Fmin && B == Bmax) return {F, B, 0};
  return {Fmin, Bmax, 253};
}

void AdjustPlanes(const tClipChange& change, double F, double B) {
  switch (change.message) {
    case 250:
      KV_ClipPlaneSetWsp3DFrontPlane(change.front);
      KV_Message("W_KV_Main", KV_SEV_INFO, KV_MB_OK, 250, nullptr, MSG_PAR_DOUBLE, F,
                 MSG_PAR_DOUBLE, B, MSG_PAR_DOUBLE, change.front, MSG_PAR_END);
      break;
    case 251:
      KV_ClipPlaneSetWsp3DBackPlane(change.back);
      KV_Message("W_KV_Main", KV_SEV_INFO, KV_MB_OK, 251, nullptr, MSG_PAR_DOUBLE, F,
                 MSG_PAR_DOUBLE, B, MSG_PAR_DOUBLE, change.back, MSG_PAR_END);
      break;
    case 252:
    case 253:
      KV_ClipPlaneSetWsp3DPlanes(change.front, change.back);
      KV_Message("W_KV_Main", KV_SEV_INFO, KV_MB_OK, change.message, nullptr, MSG_PAR_DOUBLE, F,
                 MSG_PAR_DOUBLE, B, MSG_PAR_DOUBLE, change.front, MSG_PAR_DOUBLE, change.back,
                 MSG_PAR_END);
      break;
    default:
      break;
  }
}

int ZoomUpKey(tWspCntxt* w, int) { return KV_ZoomUpFixWsp(w ? KV_WspOfInput(w) : nullptr); }
int ZoomDownKey(tWspCntxt* w, int) { return KV_ZoomDownFixWsp(w ? KV_WspOfInput(w) : nullptr); }
int FitSceneKey(tWspCntxt* w, int) {
  return KV_ZoomFillWspContext(w ? KV_WspOfInput(w) : nullptr, 1, 1, 1);
}
int FitWideKey(tWspCntxt* w, int) {
  return KV_ZoomFillWspContext(w ? KV_WspOfInput(w) : nullptr, 3, 1, 1);
}

}  // namespace

extern "C" {

int KV_ZoomFreeUndoData(void** data) {
  if (!data) return 1;
  if (!*data) return 0;
  return MemFreeF2(data, "zoom", __LINE__) == 0 ? 0 : 1;
}

int KV_ZoomModeActive(const tWspContext* workspace) {
  tAppCntxt* c = nullptr;
  if (!workspace || KV_AppCntxtGet(&c) != 0) return 0;
  const tZoomDrag* d = DragOf(c);
  return d && d->workspace == workspace ? 1 : 0;
}

int KV_ZoomInit(DM_ID area) {
  tWspContext* w = ZoomContextOf(area);
  if (!w) return 3;
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0) return 3;
  if (tAppCntxtFunc leave = c->exitMode) leave(c);
  auto* d = static_cast<tZoomDrag*>(MemAlloc0F2(sizeof(tZoomDrag), "zoom", __LINE__));
  if (!d) return 8;
  d->workspace = w;
  c->pressLeft = ZoomPress;
  c->releaseLeft = ZoomRelease;
  c->motion = ZoomMotion;
  c->exitMode = ZoomEnd;
  c->pressRight = c->releaseRight = nullptr;
  c->pressMiddle = c->releaseMiddle = nullptr;
  c->modeData = d;
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(5, &cursor) == 0) KV_SetWspCursor(w, cursor);
  KV_SetWspCursorState(w, 0);
  KV_WspSetMaskState(w, 0);
  return 0;
}

int KV_ZoomUpFixWsp(tWspContext* w) { return ScaleWindow(w, 1 / kZoomStep); }

int KV_ZoomAtPointWsp(tWspContext* w, int x, int y, int steps) {
  if (!w) return 3;
  if (steps == 0 || !Usable(w)) return 0;
  const float factor = std::pow(kZoomStep, static_cast<float>(-steps));
  float window[4], centre[3], at[3] = {};
  if (KDS_View_InqZoom(w->view, window) != 0 || KDS_View_InqCenter(w->view, centre) != 0 ||
      KV_CallHook(KV_GetViewOps()->worldCoordinatesOnViewPlane, w, x, y, at) != 0)
    return 0;
  // The window shrinks or grows about the point under the cursor: the centre
  // moves towards it (or away) by the same factor.
  float part[7];
  for (int k = 0; k < 4; ++k) part[k] = window[k] * factor;
  for (int k = 0; k < 3; ++k) part[4 + k] = at[k] + (centre[k] - at[k]) * factor;
  KDS_View_DisplayPart(w->view, part);
  UpdateWorkspace(w, KV_UPD_VIEW);
  return 0;
}

int KV_ZoomDownFixWsp(tWspContext* w) {
  if (!w) return 3;
  if (KV_ZStackEmpty(&w->zoomStack)) return ScaleWindow(w, kZoomStep);
  void* p = nullptr;
  if (KV_ZStackPop(&w->zoomStack, &p) != 0 || !p) return 0;
  const auto* undo = static_cast<const tZoomUndoData*>(p);
  if (w->view) {
    float part[7];
    std::copy_n(undo->window, 4, part);
    std::copy_n(undo->centre, 3, part + 4);
    KDS_View_DisplayPart(w->view, part);
    if (undo->projType == KDS_PROJ_PERSPECTIVE) {
      KDS_View_NewProjCenter(w->view, undo->projCentre);
      KDS_View_NewDirection(w->view, undo->direction);
    }
    UpdateWorkspace(w, KV_UPD_VIEW);
  }
  KV_ZoomFreeUndoData(&p);
  return 0;
}

int KV_ZoomUpFix(DM_ID area) {
  tWspContext* w = ZoomContextOf(area);
  return w ? KV_ZoomUpFixWsp(w) : 3;
}

int KV_ZoomDownFix(DM_ID area) {
  tWspContext* w = ZoomContextOf(area);
  return w ? KV_ZoomDownFixWsp(w) : 3;
}

int KV_ZoomFillWspContext(tWspContext* w, int contents, int resetRule, int adjustPlanes) {
  if (!w) return 3;
  if (!Usable(w)) return 0;
  KDS_MinMaxBox box{};
  if (!ContentsBox(w, contents, &box)) return 0;
  if (!(box.xmax > box.xmin && box.ymax > box.ymin && box.zmax > box.zmin)) return 0;

  // The box in view coordinates: its centre and the extremes of its corners.
  const float centre[3] = {(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2,
                           (box.zmin + box.zmax) / 2};
  float cu = 0, cv = 0, cd = 0;
  if (KDS_Workst_Map_World_to_View(w->workstation, centre, &cu, &cv, &cd) != 0) return 0;
  float umin = 0, vmin = 0, dmin = 0, dmax = 0;
  for (int k = 0; k < 8; ++k) {
    const float corner[3] = {(k & 1) ? box.xmax : box.xmin, (k & 2) ? box.ymax : box.ymin,
                             (k & 4) ? box.zmax : box.zmin};
    float u = 0, v = 0, d = 0;
    if (KDS_Workst_Map_World_to_View(w->workstation, corner, &u, &v, &d) != 0) return 0;
    if (k == 0 || u < umin) umin = u;
    if (k == 0 || v < vmin) vmin = v;
    if (k == 0 || d < dmin) dmin = d;
    if (k == 0 || d > dmax) dmax = d;
  }
  const double hu = (static_cast<double>(cu) - umin) * kMargin;
  const double hv = (static_cast<double>(cv) - vmin) * kMargin;
  const double a = static_cast<double>(w->clientHeight) / w->clientWidth;
  float part[7];
  if (hv <= hu * a) {
    part[0] = static_cast<float>(-hu);
    part[1] = static_cast<float>(hu);
    part[2] = static_cast<float>(-hu * a);
    part[3] = static_cast<float>(hu * a);
  } else {
    part[0] = static_cast<float>(-hv / a);
    part[1] = static_cast<float>(hv / a);
    part[2] = static_cast<float>(-hv);
    part[3] = static_cast<float>(hv);
  }
  for (int k = 0; k < 3; ++k) part[4 + k] = centre[k];
  KDS_View_DisplayPart(w->view, part);

  // Depth clipping with the 3D workspaces' planes.
  double P = 0, Fmin = 0, F = 0, B = 0, Bmax = 0;
  KV_ClipPlaneGetWsp3DDefaultProjectDistance(&P);
  KV_ClipPlaneGetMinFrontPlane(1, &Fmin);
  KV_ClipPlaneGetFrontPlane(1, &F);
  KV_ClipPlaneGetBackPlane(1, &B);
  KV_ClipPlaneGetMaxBackPlane(1, &Bmax);
  const tClipChange change = ClipFor(static_cast<double>(dmax) - dmin, P, Fmin, F, B, Bmax);
  if (adjustPlanes == 1 && change.message) {
    AdjustPlanes(change, F, B);
    KV_ClipPlaneGetFrontPlane(1, &F);
    KV_ClipPlaneGetBackPlane(1, &B);
  } else {
    F = change.front;
    B = change.back;
  }

  // The projection distance: the eye far enough in front of the contents.
  float planes[3] = {}, projCentre[3] = {};  // view plane, back, front
  int32_t projType = 0;
  if (KDS_View_InqPlanes(w->view, planes) == 0 &&
      KDS_View_InqProjCenter(w->view, &projType, projCentre) == 0) {
    const double reach = static_cast<double>(cd) - dmin;
    const double E = reach + F;
    const double p = std::sqrt(static_cast<double>(projCentre[0]) * projCentre[0] +
                               static_cast<double>(projCentre[1]) * projCentre[1] +
                               static_cast<double>(projCentre[2]) * projCentre[2]);
    auto distanceTo = [&](double target) {
      for (float& c : projCentre) c = p > 0 ? static_cast<float>(c * target / p) : 0.0f;
      if (p <= 0) projCentre[2] = static_cast<float>(target);
    };
    bool changed = true;
    if (E != p && E > P) {
      distanceTo(E);
      planes[1] = static_cast<float>(planes[1] + (E - p));
      planes[2] = static_cast<float>(reach);
      planes[0] = std::max(planes[0], planes[1]);
      KV_ClipPlaneSetWsp3DProjectDistance(E);
    } else if (p != P && E < P) {
      distanceTo(P);
      planes[1] = static_cast<float>(planes[1] + (P - p));
      planes[2] = static_cast<float>(P - Fmin);
      planes[0] = planes[1] > 0 ? planes[1] : 0.0f;
      KV_ClipPlaneSetWsp3DProjectDistance(P);
    } else if (p == P && planes[2] != static_cast<float>(P - Fmin)) {
      planes[2] = static_cast<float>(P - Fmin);
    } else {
      changed = false;
    }
    if (changed) {
      KDS_View_NewProjCenter(w->view, projCentre);
      KDS_View_NewPlanes(w->view, planes);
    }
  }

  if (resetRule == 1 && w->window) {
    DM_Value arg{};
    arg.type = DT_object;
    arg.value.object = w->window;
    DM_CallRule(KV_GetDialogID(), "ResetWspClipping", 1, &arg, nullptr);
  }
  UpdateWorkspace(w, KV_UPD_VIEW);
  KV_ZStackClear(&w->zoomStack);
  return 0;
}

void KV_ZoomNoteProgramView(tWspContext* w) {
  if (!w) return;
  w->programViewSet = ReadView(w, w->programView) ? 1 : 0;
}

void KV_FitWorkspacesToContents() {
  tWspContext* first = KV_GetAllExistingWspCntxts();
  for (tWspContext* w = first; w;) {
    float now[13];
    if (w->input.type == KV_WSP_3D && Usable(w) && w->programViewSet && ReadView(w, now) &&
        SameView(now, w->programView)) {
      KV_ZoomFillWspContext(w, 3, 0, 0);
      KV_ZoomNoteProgramView(w);
    }
    w = w->next == first ? nullptr : w->next;
  }
}

int KV_ZoomFitAll() {
  int result = 0;
  tWspContext* first = KV_GetAllExistingWspCntxts();
  for (tWspContext* w = first; w;) {
    if (w->input.type == KV_WSP_3D) {
      const int rc = KV_ZoomFillWspContext(w, 3, 1, 1);
      if (rc != 0 && result == 0) result = rc;
    }
    w = w->next == first ? nullptr : w->next;
  }
  return result;
}

int KV_ZoomFillWsp(DM_ID area, int contents, int resetRule, int adjustPlanes) {
  tWspContext* w = ZoomContextOf(area);
  return w ? KV_ZoomFillWspContext(w, contents, resetRule, adjustPlanes) : 3;
}

void KV_ZoomInstallKeyActions() {
  KV_AppCntxtSetKeyAction(KV_KEYACTION_ZOOMIN, ZoomUpKey);
  KV_AppCntxtSetKeyAction(KV_KEYACTION_ZOOMOUT, ZoomDownKey);
  KV_AppCntxtSetKeyAction(KV_KEYACTION_FITSCENE, FitSceneKey);
  KV_AppCntxtSetKeyAction(KV_KEYACTION_FITWIDE, FitWideKey);
  KV_AppCntxtSetKeyAction(KV_KEYACTION_CENTRE, KV_GetViewOps()->trackViewCentreKey);
}

}  // extern "C"

namespace {
// Constant-initialised: empty before any library's initialisers run.
KV_ViewOps g_upwardCalls{};
}  // namespace

extern "C" {

const KV_ViewOps* KV_GetViewOps(void) { return &g_upwardCalls; }

void KV_SetViewOps(const KV_ViewOps* ops) {
  if (!ops) return;
  if (ops->worldCoordinatesOnViewPlane)
    g_upwardCalls.worldCoordinatesOnViewPlane = ops->worldCoordinatesOnViewPlane;
  if (ops->trackViewCentreKey) g_upwardCalls.trackViewCentreKey = ops->trackViewCentreKey;
  if (ops->updateManikinLights) g_upwardCalls.updateManikinLights = ops->updateManikinLights;
}

}  // extern "C"
