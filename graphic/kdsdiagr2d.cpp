// 2D diagrams.
#include "graphic/kdsdiagr2d.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "graphic/kdsattr.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmarker.h"
#include "graphic/kdsmath.h"
#include "graphic/kdsmemlist.h"
#include "platform/gl/kgl.h"

namespace {

constexpr int32_t kMaxPoints = 2000;
// Tolerance in diagram units, applied to x and y separately by same().
constexpr float kSame = 0.001f;
constexpr double kTwoPi = 6.28318530717958647692;

// Base of the diagram parts. The key is the caller's number for the element, looked up by scan
// within one slot vector, so a line and a marker may share a key. The colour is the element's own
// copy and is destroyed with it.
struct Element {
  int32_t key = 0;
  ColorMaterial* colour = nullptr;
  virtual ~Element() {
    if (colour != nullptr) CM_Destroy(&colour);
  }
};

struct Line : Element {
  int32_t lineType = 0;
  float lineWidth = 0;
  // Flat x, y pairs: point k is at 2k and 2k + 1.
  std::vector<float> points;
};

struct Marker : Element {
  int32_t markerType = 0;
  float markerSize = 0;
  float x = 0, y = 0;
};

// An Axis must not be copied or moved, because def.label points into its own string. The slots
// hold pointers, so a growing slot vector leaves the element in place.
struct Axis : Element {
  KDS_Diagr2DAxisDef def{};  // the colour and label fields point at the element's own
  std::string label;
};

struct Area : Element {
  std::vector<float> points;
  // Display list id, fetched at the first definition and reused when the area is redefined; 0
  // until then.
  uint32_t list = 0;
  bool pending = false;  // compiled at the next draw of its diagram
  ~Area() override { KDS_IntUtil_GetBack_ObjectIds(1, &list); }
};

struct Arrow : Element {
  int32_t direction = 0;
  float x = 0, y = 0, size = 0;
  // Three x, y pairs, tip first, computed by arrowVertices when the arrow is defined.
  float vertices[6] = {};
};

// A removed element leaves a null entry. The index doubles as the pick name, so entries are not
// shifted and every loop over the slots has to skip nulls.
template <typename T>
using Slots = std::vector<T*>;

}  // namespace

struct KDS_Diagr2D {
  Slots<Axis> axes;
  Slots<Line> lines;
  Slots<Marker> markers;
  Slots<Area> areas;
  Slots<Arrow> arrows;
  // 0 asks the next Draw to compile the axes list again. It starts at 1 because a new diagram has
  // no axes to compile.
  int32_t axesValid = 1;
  uint32_t axesList = 0;
  // The view window (x from, x to, y from, y to) and, below, the pixel size that the axes list was
  // last made for. Draw compares them with the current view.
  double window[4] = {0, 0, 0, 0};
  int32_t width = 0, height = 0;
  uint32_t names[6] = {};  // diagram, lines, markers, axes, areas, arrows
  KDS_WorkstList workst{0, nullptr};
  // The axes list still to be compiled, with the pixel sizes it is for.
  bool axesPending = false;
  // Diagram units per pixel in x and y, derived in Draw.
  float sx = 1, sy = 1;
  int32_t axesBuilds = 0;
};

namespace {

// Indexes into KDS_Diagr2D::names; the order must match that array.
enum Name { kDiagram, kLines, kMarkers, kAxes, kAreas, kArrows };

struct Kind {
  int32_t flag = 0;
};
Kind g_kind;
KDS_MemList g_ident;

bool ready() { return KDS_IntUtil_PruefeInit(1, g_kind.flag) == 0; }

// Looks the pointer up in the registry of live diagrams, so the entry points can refuse a deleted
// or foreign handle before they read its fields.
bool valid(const KDS_Diagr2D* d) {
  return d != nullptr && KDS_IntUtil_MemList_ElemExist(&g_ident, d) == 1;
}

bool contextCurrent() { return kglGetCurrentContext() != nullptr; }

template <typename T>
void freeSlots(Slots<T>& slots) {
  for (T*& e : slots) {
    delete e;
    e = nullptr;
  }
}

// Also undoes a Create that failed halfway. The members go first, while the object is intact. The
// object was built by placement new, so its destructor is called by hand, and only then does the
// registry take the block back.
void destroy(KDS_Diagr2D* d) {
  KDS_IntUtil_Workst_ListEnd(&d->workst);
  KDS_IntUtil_GetBack_ObjectIds(1, &d->axesList);
  KDS_IntUtil_GetBack_NameIds(6, d->names);
  freeSlots(d->axes);
  freeSlots(d->lines);
  freeSlots(d->markers);
  freeSlots(d->areas);
  freeSlots(d->arrows);
  d->~KDS_Diagr2D();
  void* block = d;
  KDS_IntUtil_MemList_Free(&g_ident, &block);
}

// ---- Compilation and drawing ----

void compileAxes(KDS_Diagr2D* d) {
  // Replaces the former content under the same id. When the last axis has been removed, this
  // compiles a list that draws nothing.
  glNewList(d->axesList, GL_COMPILE);
  // The name goes into the list itself, which is why drawParts calls the list without pushing
  // kAxes. The slot index passed on below is the third name that InterpPick expects.
  glPushName(d->names[kAxes]);
  for (std::size_t i = 0; i < d->axes.size(); ++i) {
    if (d->axes[i] != nullptr) {
      KDS_IntUtil_Diagr2D_DrawOneAxis(&d->axes[i]->def, static_cast<uint32_t>(i), d->sx, d->sy);
    }
  }
  glPopName();
  glEndList();
  d->axesPending = false;
  ++d->axesBuilds;
}

// The error callback is registered without user data, so it reports through this flag; compileArea
// clears it before each tessellation.
int g_tessError = 0;
void GLAPIENTRY tessBegin(GLenum type) { glBegin(type); }
void GLAPIENTRY tessVertex(void* v) { glVertex2dv(static_cast<const GLdouble*>(v)); }
void GLAPIENTRY tessEnd() { glEnd(); }
void GLAPIENTRY tessError(GLenum) { g_tessError = 1; }

// Builds the display list of one area, with its slot index as pick name. Three points are drawn
// directly; more go through the tessellator, because the outline may be concave. No combine
// callback is set, so an outline that crosses itself ends in KDS_ERR_GRAPHIC_EVALUATE.
int32_t compileArea(Area* a, uint32_t slot) {
  // Cleared before the work, so an area that fails to compile is not tried again at every draw.
  a->pending = false;
  const std::size_t n = a->points.size() / 2;
  glNewList(a->list, GL_COMPILE);
  glPushName(slot);
  KDS_IntUtil_Attr_SetFillAreaCol(a->colour);
  int32_t result = KDS_OK;
  if (n == 3) {
    glBegin(GL_TRIANGLES);
    for (std::size_t i = 0; i < 3; ++i) glVertex2f(a->points[2 * i], a->points[2 * i + 1]);
    glEnd();
  } else {
    // Sized once: GLU keeps the pointers passed to gluTessVertex until gluTessEndPolygon, and the
    // vector must neither grow nor go away before that.
    std::vector<std::array<GLdouble, 3>> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = {a->points[2 * i], a->points[2 * i + 1], 0.0};
    GLUtesselator* t = gluNewTess();
    if (t == nullptr) {
      result = KDS_ERR_MEMORY_ALLOC;
    } else {
      g_tessError = 0;
      using Callback = void(GLAPIENTRY*)();
      gluTessCallback(t, GLU_TESS_BEGIN, reinterpret_cast<Callback>(tessBegin));
      gluTessCallback(t, GLU_TESS_VERTEX, reinterpret_cast<Callback>(tessVertex));
      gluTessCallback(t, GLU_TESS_END, reinterpret_cast<Callback>(tessEnd));
      gluTessCallback(t, GLU_TESS_ERROR, reinterpret_cast<Callback>(tessError));
      gluTessBeginPolygon(t, nullptr);
      gluTessBeginContour(t);
      for (auto& p : v) gluTessVertex(t, p.data(), p.data());
      gluTessEndContour(t);
      // The callbacks run inside this call, while the display list is open, so their glBegin,
      // glVertex and glEnd are recorded into it.
      gluTessEndPolygon(t);
      gluDeleteTess(t);
      if (g_tessError) result = KDS_ERR_GRAPHIC_EVALUATE;
    }
  }
  glPopName();
  glEndList();
  return result;
}

// Catches up on lists that were requested while no GL context was current. Results of compileArea
// are not passed on, so one bad area does not stop the drawing.
void compilePending(KDS_Diagr2D* d) {
  if (d->axesPending) compileAxes(d);
  for (std::size_t i = 0; i < d->areas.size(); ++i) {
    if (d->areas[i] != nullptr && d->areas[i]->pending) {
      compileArea(d->areas[i], static_cast<uint32_t>(i));
    }
  }
}

// Issues the chosen parts and builds the name stack for picking: diagram name, part name, slot
// index. InterpPick reads exactly this sequence, so both must change together. Areas come first
// and arrows last, which decides what covers what when the depth test is off.
void drawParts(KDS_Diagr2D* d, int32_t flags) {
  compilePending(d);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Replaces the top of the name stack, so in selection mode the caller must have pushed at least
  // one name before.
  glLoadName(d->names[kDiagram]);
  if (flags & KDS_PICK_DIAGR2D_AREAS) {
    glPushName(d->names[kAreas]);
    for (const Area* a : d->areas) {
      if (a != nullptr && glIsList(a->list)) glCallList(a->list);
    }
    glPopName();
  }
  if ((flags & KDS_PICK_DIAGR2D_AXES) && glIsList(d->axesList)) glCallList(d->axesList);
  if (flags & KDS_PICK_DIAGR2D_LINES) {
    glPushName(d->names[kLines]);
    for (std::size_t i = 0; i < d->lines.size(); ++i) {
      const Line* l = d->lines[i];
      if (l == nullptr) continue;
      // Names cannot change between glBegin and glEnd, so each element gets a primitive of its
      // own.
      glPushName(static_cast<GLuint>(i));
      const KDS_PolylineAttr attr{l->colour, l->lineType, l->lineWidth};
      KDS_IntUtil_Attr_SetPolyline(&attr);
      glBegin(GL_LINE_STRIP);
      for (std::size_t k = 0; k + 1 < l->points.size(); k += 2) {
        glVertex2f(l->points[k], l->points[k + 1]);
      }
      glEnd();
      glPopName();
    }
    glPopName();
  }
  if (flags & KDS_PICK_DIAGR2D_MARKERS) {
    glPushName(d->names[kMarkers]);
    for (std::size_t i = 0; i < d->markers.size(); ++i) {
      const Marker* m = d->markers[i];
      if (m == nullptr) continue;
      glPushName(static_cast<GLuint>(i));
      const KDS_PolymarkerAttr attr{m->colour, m->markerType, m->markerSize};
      KDS_IntUtil_Attr_SetPolymarker(&attr);
      const float at[3] = {m->x, m->y, 0};
      KDS_IntUtil_Marker_Draw(at, m->markerType, m->markerSize);
      glPopName();
    }
    glPopName();
  }
  if (flags & KDS_PICK_DIAGR2D_ARROWS) {
    glPushName(d->names[kArrows]);
    for (std::size_t i = 0; i < d->arrows.size(); ++i) {
      const Arrow* a = d->arrows[i];
      if (a == nullptr) continue;
      glPushName(static_cast<GLuint>(i));
      KDS_IntUtil_Attr_SetFillAreaCol(a->colour);
      glBegin(GL_TRIANGLES);
      for (int k = 0; k < 3; ++k) glVertex2f(a->vertices[2 * k], a->vertices[2 * k + 1]);
      glEnd();
      glPopName();
    }
    glPopName();
  }
}

constexpr int32_t kAllParts = KDS_PICK_DIAGR2D_LINES | KDS_PICK_DIAGR2D_AXES |
                              KDS_PICK_DIAGR2D_AREAS | KDS_PICK_DIAGR2D_MARKERS |
                              KDS_PICK_DIAGR2D_ARROWS;

// The render loop's entry {4, diagram, -1}.
int32_t drawEntry(KDS_Workst ws, const KDS_Group* g, int32_t /*pass*/) {
  KDS_View view = nullptr;
  int32_t w = 0, h = 0;
  int32_t r = KDS_IntUtil_Workst_Inq_ViewID(ws, &view);
  if (r == KDS_OK) r = KDS_IntUtil_Workst_Inq_Window_Size(ws, &w, &h);
  if (r != KDS_OK) return r;
  return KDS_IntUtil_Diagr2D_Draw(static_cast<KDS_Diagr2DHandle>(g->object), view, w, h);
}

// ---- Element operations ----

// The slot of the key (or -1) and the first empty slot (or -1).
template <typename T>
void scan(const Slots<T>& slots, int32_t key, int32_t* found, int32_t* empty) {
  *found = *empty = -1;
  // An empty slot does not end the search, since the key may sit behind it. For the keys 5,
  // (empty), 7 and a search for 7 this gives found = 2 and empty = 1; the loop stops early only
  // when both are known.
  for (std::size_t i = 0; i < slots.size() && (*found < 0 || *empty < 0); ++i) {
    if (slots[i] == nullptr) {
      if (*empty < 0) *empty = static_cast<int32_t>(i);
    } else if (*found < 0 && slots[i]->key == key) {
      *found = static_cast<int32_t>(i);
    }
  }
}

template <typename T>
int32_t removeElement(Slots<T>& slots, int32_t found) {
  // Reached when a null definition asks to remove a key that does not exist.
  if (found < 0) return KDS_NULL_POINTER_ASSIGNED;
  T* e = slots[static_cast<std::size_t>(found)];
  // Destroyed here and not left to the destructor, which could not report a failure. The element
  // is removed either way.
  const int32_t destroyed = CM_Destroy(&e->colour);
  delete e;
  slots[static_cast<std::size_t>(found)] = nullptr;
  return destroyed != 0 ? KDS_ERR_COLORMATERIAL : KDS_OK;
}

// The element of the key, made when there is none (with a copy of the
// colour); its slot index in *slot.  55 or 7 on failure.
template <typename T>
int32_t elementFor(Slots<T>& slots, int32_t key, int32_t found, int32_t empty, int32_t growth,
                   const ColorMaterial* colour, T** out, int32_t* slot) {
  // A known key keeps its element and slot, so redefining does not change its pick name; the new
  // colour is copied into the existing one.
  if (found >= 0) {
    T* e = slots[static_cast<std::size_t>(found)];
    if (CM_Copy(colour, e->colour) != 0) return KDS_ERR_COLORMATERIAL;
    *out = e;
    *slot = found;
    return KDS_OK;
  }
  try {
    if (empty < 0) {
      // All slots are taken: the new element gets the first added one and the rest stay free. With
      // 4 full slots and a growth of 4, empty becomes 4 and the size 8.
      empty = static_cast<int32_t>(slots.size());
      slots.resize(slots.size() + static_cast<std::size_t>(growth), nullptr);
    }
    T* e = new T;
    e->key = key;
    if (CM_CreateFromCM(colour, &e->colour) != 0 || e->colour == nullptr) {
      // Keeps the Element destructor from destroying a colour that was not made.
      e->colour = nullptr;
      delete e;
      return KDS_ERR_COLORMATERIAL;
    }
    // Stored only when complete with key and colour; a failure before this leaves at most some
    // extra empty slots.
    slots[static_cast<std::size_t>(empty)] = e;
    *out = e;
    *slot = empty;
    return KDS_OK;
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  }
}

bool same(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) < kSame && std::fabs(a[1] - b[1]) < kSame;
}

// The points of an area that are kept: a point equal to one of the last two
// kept points is dropped, and the last one when it equals the first.
std::vector<float> filterArea(int32_t count, const float* p) {
  std::vector<int32_t> kept;
  for (int32_t i = 0; i < count; ++i) {
    const float* q = p + 2 * i;
    const std::size_t k = kept.size();
    // Drops repeated points, which would give edges of no length.
    if (k >= 1 && same(q, p + 2 * kept[k - 1])) continue;
    // Drops the way back of a spike: for A, B, A the second A equals the last kept point but one
    // and goes.
    if (k >= 2 && same(q, p + 2 * kept[k - 2])) continue;
    // The outline is closed implicitly. The square (0,0), (1,0), (1,1), (0,1), (0,0) therefore
    // keeps four points.
    if (i == count - 1 && i > 0 && same(q, p)) continue;
    kept.push_back(i);
  }
  std::vector<float> out;
  for (int32_t i : kept) {
    out.push_back(p[2 * i]);
    out.push_back(p[2 * i + 1]);
  }
  return out;
}

// Computes the tip at (x, y) and two base corners offset by s. The tip points to -y for direction
// 0, +y for 1, +x for 2 and -x for 3. Direction 2 at (10,5) with s = 2 gives (10,5), (8,3), (8,7).
// A direction out of range leaves v untouched.
int32_t arrowVertices(int32_t direction, float x, float y, float s, float* v) {
  static const float kOffsets[4][4] = {
      {-1, 1, 1, 1}, {-1, -1, 1, -1}, {-1, -1, -1, 1}, {1, -1, 1, 1}};
  if (direction < 0 || direction > 3) return KDS_ERR_INVALID_ENUM;
  const float* o = kOffsets[direction];
  const float out[6] = {x, y, x + o[0] * s, y + o[1] * s, x + o[2] * s, y + o[3] * s};
  std::memcpy(v, out, sizeof out);
  return KDS_OK;
}

// The box order is x min, x max, y min, y max.
void widen(float* box, float x, float y) {
  if (x < box[0]) box[0] = x;
  if (x > box[1]) box[1] = x;
  if (y < box[2]) box[2] = y;
  if (y > box[3]) box[3] = y;
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Diagr2D_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_ident, 0, 1, 4, 4) != 0) return KDS_ERR_MEMORY_ALLOC;
  const KDS_KindEntry kind{drawEntry, nullptr};
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_DIAGR2D, &kind);
  g_kind.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Diagr2D_End(void) {
  // Collected first, because destroy takes diagrams out of the registry that NextElem is walking
  // through.
  std::vector<KDS_Diagr2D*> all;
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    all.push_back(static_cast<KDS_Diagr2D*>(*slot));
  }
  for (KDS_Diagr2D* d : all) {
    const KDS_Group g{KDS_GROUP_DIAGR2D, d, -1};
    // The workstations let go of the diagram while it still exists; destroy then frees it.
    KDS_IntUtil_Workst_InvisTotal(&g);
    destroy(d);
  }
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_DIAGR2D, nullptr);
  KDS_IntUtil_MemList_End(&g_ident, 1, "KDS_DIAGR2D_IDENT");
  g_kind.flag = 0;
  return KDS_OK;
}

int32_t KDS_Diagr2D_Create(KDS_Diagr2DHandle* out) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (out == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *out = nullptr;
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_ident, 1, sizeof(KDS_Diagr2D), &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  // The registry hands out raw memory, so the object has to be constructed in it before any member
  // is used.
  auto* d = new (block) KDS_Diagr2D;
  int32_t r = KDS_IntUtil_Get_ObjectId(&d->axesList);
  for (uint32_t& n : d->names) {
    // After the first failure no further names are requested, and destroy cleans up the unfinished
    // diagram.
    if (r == KDS_OK) r = KDS_IntUtil_Get_NameId(&n);
  }
  if (r != KDS_OK) {
    destroy(d);
    return r;
  }
  *out = d;
  return KDS_OK;
}

int32_t KDS_Diagr2D_Delete(KDS_Diagr2DHandle* diagram) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (diagram == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (!valid(*diagram)) return KDS_ERR_INVALID_ID;
  destroy(*diagram);
  *diagram = nullptr;
  return KDS_OK;
}

int32_t KDS_Diagr2D_Display(KDS_Diagr2DHandle d, KDS_Workst ws) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d) || KDS_Workst_Exist(ws) == 0) return KDS_ERR_INVALID_ID;
  int32_t already = 0;
  const int32_t r = KDS_IntUtil_Workst_ListAdd(&d->workst, ws, 0, &already);
  // A diagram already shown in this workstation returns KDS_OK here, so its group is not made
  // visible twice.
  if (r != KDS_OK || already) return r;
  const KDS_Group g{KDS_GROUP_DIAGR2D, d, -1};
  return KDS_IntUtil_Workst_VisGroup(ws, &g);
}

int32_t KDS_Diagr2D_UnDisplay(KDS_Diagr2DHandle d, KDS_Workst ws) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d) || KDS_Workst_Exist(ws) == 0) return KDS_ERR_INVALID_ID;
  int32_t absent = 0;
  const int32_t r = KDS_IntUtil_Workst_ListDel(&d->workst, ws, &absent);
  // Taking away a diagram that is not shown there counts as success.
  if (r != KDS_OK || absent) return r;
  const KDS_Group g{KDS_GROUP_DIAGR2D, d, -1};
  return KDS_IntUtil_Workst_InvisGroup(ws, &g);
}

int32_t KDS_Diagr2D_Exist(KDS_Diagr2DHandle d) { return ready() && valid(d) ? 1 : 0; }

int32_t KDS_Diagr2D_IsDisplayed(KDS_Diagr2DHandle d, KDS_Workst ws) {
  if (!ready() || !valid(d)) return 0;
  return KDS_IntUtil_Workst_ListSearch(&d->workst, ws) != nullptr ? 1 : 0;
}

// Covers lines, areas, markers and arrows; axes do not count, and a marker counts as its point
// without its size. A line from (0,0) to (4,2) and a marker at (5,-1) give 0, 5, -1, 2.
int32_t KDS_Diagr2D_GetMinMaxBox(KDS_Diagr2DHandle d, float* box) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  if (box == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // Starts inside out, so the first point sets all four limits. With no elements the box stays
  // like this and KDS_ERR_INVALID_CASE tells the caller not to use it.
  box[0] = box[2] = 1.0e20f;
  box[1] = box[3] = -1.0e20f;
  bool any = false;
  for (const Line* l : d->lines) {
    if (l == nullptr) continue;
    for (std::size_t k = 0; k + 1 < l->points.size(); k += 2) {
      widen(box, l->points[k], l->points[k + 1]);
    }
    any = true;
  }
  for (const Area* a : d->areas) {
    if (a == nullptr) continue;
    for (std::size_t k = 0; k + 1 < a->points.size(); k += 2) {
      widen(box, a->points[k], a->points[k + 1]);
    }
    any = true;
  }
  for (const Marker* m : d->markers) {
    if (m == nullptr) continue;
    widen(box, m->x, m->y);
    any = true;
  }
  for (const Arrow* a : d->arrows) {
    if (a == nullptr) continue;
    for (int k = 0; k < 3; ++k) widen(box, a->vertices[2 * k], a->vertices[2 * k + 1]);
    any = true;
  }
  return any ? KDS_OK : KDS_ERR_INVALID_CASE;
}

// Like the other Draw functions for elements, this one only stores: a null definition removes the
// key, a known key is overwritten in place and a new key takes a free slot. The output follows in
// drawParts. A single point is accepted, though a line strip shows nothing for it.
int32_t KDS_Diagr2D_DrawLine(KDS_Diagr2DHandle d, int32_t key, const KDS_Diagr2DLineDef* def) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  int32_t found, empty;
  scan(d->lines, key, &found, &empty);
  if (def == nullptr) return removeElement(d->lines, found);
  if (def->count < 1 || def->count > kMaxPoints || def->points == nullptr) {
    return KDS_ERR_INVALID_DATA;
  }
  Line* l = nullptr;
  int32_t slot = -1;
  const int32_t r = elementFor(d->lines, key, found, empty, 4, def->colour, &l, &slot);
  if (r != KDS_OK) return r;
  l->lineType = def->lineType;
  l->lineWidth = def->lineWidth;
  try {
    // count is a number of points, so twice as many floats are copied.
    l->points.assign(def->points, def->points + 2 * def->count);
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  return KDS_OK;
}

int32_t KDS_Diagr2D_DrawMarker(KDS_Diagr2DHandle d, int32_t key, const KDS_Diagr2DMarkerDef* def) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  int32_t found, empty;
  scan(d->markers, key, &found, &empty);
  if (def == nullptr) return removeElement(d->markers, found);
  Marker* m = nullptr;
  int32_t slot = -1;
  const int32_t r = elementFor(d->markers, key, found, empty, 16, def->colour, &m, &slot);
  if (r != KDS_OK) return r;
  m->markerType = def->markerType;
  m->markerSize = def->markerSize;
  m->x = def->x;
  m->y = def->y;
  return KDS_OK;
}

int32_t KDS_Diagr2D_DrawAxis(KDS_Diagr2DHandle d, int32_t key, const KDS_Diagr2DAxisDef* def) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  // Cleared before the key is looked up, so removing an axis also leads to a new list. It is not
  // compiled here, because it depends on the pixel size of the view, which only Draw knows.
  d->axesValid = 0;
  int32_t found, empty;
  scan(d->axes, key, &found, &empty);
  if (def == nullptr) return removeElement(d->axes, found);
  Axis* a = nullptr;
  int32_t slot = -1;
  const int32_t r = elementFor(d->axes, key, found, empty, 2, def->colour, &a, &slot);
  if (r != KDS_OK) return r;
  try {
    a->label = def->label != nullptr ? def->label : "";
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  // Takes over the caller's pointers too, so colour and label are aimed at the element's own
  // copies right after. The label must already be assigned by then, as c_str is valid only until
  // the string changes.
  a->def = *def;
  a->def.colour = a->colour;
  a->def.label = a->label.empty() ? nullptr : a->label.c_str();
  return KDS_OK;
}

int32_t KDS_Diagr2D_DrawArea(KDS_Diagr2DHandle d, int32_t key, const KDS_Diagr2DAreaDef* def) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  int32_t found, empty;
  scan(d->areas, key, &found, &empty);
  if (def == nullptr) return removeElement(d->areas, found);
  if (def->count < 1 || def->count > kMaxPoints || def->points == nullptr) {
    return KDS_ERR_INVALID_DATA;
  }
  std::vector<float> kept;
  try {
    kept = filterArea(def->count, def->points);
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  // Refused before anything changes: an area never holds fewer than three
  // distinct points.
  if (kept.size() < 6) return KDS_ERR_INVALID_DATA;
  Area* a = nullptr;
  int32_t slot = -1;
  int32_t r = elementFor(d->areas, key, found, empty, 4, def->colour, &a, &slot);
  if (r != KDS_OK) return r;
  // The element takes the filtered points; kept goes away with the former ones.
  a->points.swap(kept);
  if (a->list == 0) {
    r = KDS_IntUtil_Get_ObjectId(&a->list);
    if (r != KDS_OK) return r;
  }
  // Without a current GL context a list cannot be compiled, so compilePending does it at the next
  // draw. In that case a tessellation error does not reach this caller.
  if (!contextCurrent()) {
    a->pending = true;
    return KDS_OK;
  }
  return compileArea(a, static_cast<uint32_t>(slot));
}

// Turns a shape into an outline and passes it to DrawArea, which copies the points and applies the
// same filter and limits. A very small shape is therefore refused: a diamond of size 0.0008 around
// (0,0) shrinks to one point and gives KDS_ERR_INVALID_DATA.
int32_t KDS_Diagr2D_DrawSpecArea(KDS_Diagr2DHandle d, int32_t key,
                                 const KDS_Diagr2DSpecAreaDef* def) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  if (def == nullptr) return KDS_Diagr2D_DrawArea(d, key, nullptr);
  const float cx = def->cx, cy = def->cy;
  std::vector<float> p;
  switch (def->shape) {
    case 0: {
      KDS_CircleDef c{};
      // size is the diameter.
      c.radius = def->size / 2.0;
      c.end = kTwoPi;
      c.centre[0] = cx;
      c.centre[1] = cy;
      c.axis1[0] = 1;
      c.axis2[1] = 1;
      KDS_Float3 pts[61];
      const int32_t r = KDS_IntUtil_CirclePoints(&c, 61, pts);
      if (r != KDS_OK) return r;
      for (const KDS_Float3& q : pts) {
        p.push_back(q.x);
        p.push_back(q.y);
      }
      break;
    }
    case 1: {
      // A square standing on its corner, with corners h away from the centre. The repeated first
      // point is dropped by filterArea.
      const float h = def->size * 0.5f;
      p = {cx, cy - h, cx + h, cy, cx, cy + h, cx - h, cy, cx, cy - h};
      break;
    }
    case 2:
      // The four distances are measured from (cx, cy) and may differ. The centre (10,5) with left
      // 1, right 2, bottom 1 and top 3 gives x from 9 to 12 and y from 4 to 8.
      p = {cx - def->left, cy - def->bottom, cx + def->right, cy - def->bottom, cx + def->right,
           cy + def->top,  cx - def->left,   cy + def->top,   cx - def->left,   cy - def->bottom};
      break;
    default:
      return KDS_ERR_INVALID_CASE;
  }
  const KDS_Diagr2DAreaDef area{def->colour, static_cast<int32_t>(p.size() / 2), p.data()};
  return KDS_Diagr2D_DrawArea(d, key, &area);
}

int32_t KDS_Diagr2D_DrawArrow(KDS_Diagr2DHandle d, int32_t key, const KDS_Diagr2DArrowDef* def) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  int32_t found, empty;
  scan(d->arrows, key, &found, &empty);
  if (def == nullptr) return removeElement(d->arrows, found);
  float v[6];
  // Checked first, so that no arrow is left without its vertices.
  if (arrowVertices(def->direction, def->x, def->y, def->size, v) != KDS_OK) {
    return KDS_ERR_INVALID_ENUM;
  }
  Arrow* a = nullptr;
  int32_t slot = -1;
  const int32_t r = elementFor(d->arrows, key, found, empty, 4, def->colour, &a, &slot);
  if (r != KDS_OK) return r;
  a->direction = def->direction;
  a->x = def->x;
  a->y = def->y;
  a->size = def->size;
  // Drawing, picking and the box use these stored corners, so they have to be renewed whenever
  // position, size or direction change.
  std::memcpy(a->vertices, v, sizeof v);
  return KDS_OK;
}

// Brings the axes list up to date with the view, then draws all parts. A diagram has one axes
// list, so when it is shown in two workstations with different windows or sizes, the list is
// rebuilt each time they take turns.
int32_t KDS_IntUtil_Diagr2D_Draw(KDS_Diagr2DHandle d, KDS_View view, int32_t width,
                                 int32_t height) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  bool anyAxis = false;
  for (const Axis* a : d->axes) anyAxis = anyAxis || a != nullptr;
  // The view is asked only when there are axes, or when the last one was removed and the list
  // still has to be emptied.
  if (anyAxis || !d->axesValid) {
    double w[4];
    const int32_t r = KDS_IntUtil_View_Abfrage_2D(view, width, height, w);
    if (r != KDS_OK) return r;
    // An exact comparison is enough: any change of window or size alters the units per pixel or
    // the visible range.
    if (!d->axesValid || width != d->width || height != d->height || w[0] != d->window[0] ||
        w[1] != d->window[1] || w[2] != d->window[2] || w[3] != d->window[3]) {
      // A window from 0 to 200 on 400 pixels gives 0.5 units per pixel.
      d->sx = static_cast<float>((w[1] - w[0]) / width);
      d->sy = static_cast<float>((w[3] - w[2]) / height);
      std::memcpy(d->window, w, sizeof w);
      d->width = width;
      d->height = height;
      d->axesValid = 1;
      if (contextCurrent()) {
        compileAxes(d);
      } else {
        d->axesPending = true;
      }
    }
  }
  drawParts(d, kAllParts);
  return KDS_OK;
}

// Draws selected parts, for instance in a selection pass. It does not look at the view, so the
// axes appear as the last Draw set them up.
int32_t KDS_IntUtil_Diagr2D_DrawInput(KDS_Diagr2DHandle d, int32_t flags) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  if ((flags & kAllParts) != 0) drawParts(d, flags & kAllParts);
  return KDS_OK;
}

// Finds the diagram element behind a GL name stack of m entries. It looks for a diagram name
// followed by a part name and a slot index, as drawParts pushes them, and takes the first match.
// The result is 1 for a hit, 0 for none or for a null argument, and KDS_ERR_INVALID_ID when a
// candidate is no live diagram.
int32_t KDS_IntUtil_Diagr2D_InterpPick(int32_t count, void* const* candidates, const int32_t* flags,
                                       int32_t m, const uint32_t* names,
                                       KDS_Diagr2DSelection* result) {
  if (candidates == nullptr || flags == nullptr || names == nullptr || result == nullptr) return 0;
  struct Part {
    int32_t flag;
    Name name;
    int32_t elemClass;
  };
  static const Part kOrder[5] = {
      {KDS_PICK_DIAGR2D_LINES, kLines, KDS_DIAGR2D_LINE},
      {KDS_PICK_DIAGR2D_MARKERS, kMarkers, KDS_DIAGR2D_MARKER},
      {KDS_PICK_DIAGR2D_AXES, kAxes, KDS_DIAGR2D_AXIS},
      {KDS_PICK_DIAGR2D_AREAS, kAreas, KDS_DIAGR2D_AREA},
      {KDS_PICK_DIAGR2D_ARROWS, kArrows, KDS_DIAGR2D_ARROW},
  };
  for (int32_t i = 0; i < count; ++i) {
    auto* d = static_cast<KDS_Diagr2D*>(candidates[i]);
    if (!ready() || !valid(d)) return KDS_ERR_INVALID_ID;
    // The bound leaves room for the two names that follow; a shorter stack never matches.
    for (int32_t j = 0; j + 2 < m; ++j) {
      if (names[j] != d->names[kDiagram]) continue;
      for (const Part& p : kOrder) {
        // A part counts only if the candidate's flags ask for it, even when its name is on the
        // stack.
        if ((flags[i] & p.flag) == 0 || names[j + 1] != d->names[p.name]) continue;
        const uint32_t slot = names[j + 2];
        const Element* e = nullptr;
        switch (p.name) {
          case kLines:
            if (slot < d->lines.size()) e = d->lines[slot];
            break;
          case kMarkers:
            if (slot < d->markers.size()) e = d->markers[slot];
            break;
          case kAxes:
            if (slot < d->axes.size()) e = d->axes[slot];
            break;
          case kAreas:
            if (slot < d->areas.size()) e = d->areas[slot];
            break;
          default:
            if (slot < d->arrows.size()) e = d->arrows[slot];
            break;
        }
        result->diagram = d;
        // The slot may be out of range or empty by now. This is still a hit on the diagram, but
        // with no class and key -1.
        result->elemClass = e != nullptr ? p.elemClass : KDS_DIAGR2D_NONE;
        result->elemKey = e != nullptr ? e->key : -1;
        return 1;
      }
    }
  }
  return 0;
}

// Returns the number of stored points, which are those left by filterArea, or -1 for an unknown
// diagram or key. points may be null to ask for the number first. capacity counts points, so the
// array needs two floats for each; a result above capacity means the copy was cut short.
int32_t KDS_IntUtil_Diagr2D_AreaPoints(KDS_Diagr2DHandle d, int32_t key, float* points,
                                       int32_t capacity, int32_t* pending) {
  if (!ready() || !valid(d)) return -1;
  int32_t found, empty;
  scan(d->areas, key, &found, &empty);
  if (found < 0) return -1;
  const Area* a = d->areas[static_cast<std::size_t>(found)];
  const int32_t n = static_cast<int32_t>(a->points.size() / 2);
  if (points != nullptr) {
    for (int32_t i = 0; i < n && i < capacity; ++i) {
      points[2 * i] = a->points[2 * i];
      points[2 * i + 1] = a->points[2 * i + 1];
    }
  }
  if (pending != nullptr) *pending = a->pending ? 1 : 0;
  return n;
}

// Counts the compilations of the axes list, which shows whether a draw reused it.
int32_t KDS_IntUtil_Diagr2D_AxesBuildCount(KDS_Diagr2DHandle d) {
  return ready() && valid(d) ? d->axesBuilds : 0;
}

int32_t KDS_IntUtil_Diagr2D_SelectNames(KDS_Diagr2DHandle d, uint32_t* names) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(d)) return KDS_ERR_INVALID_ID;
  if (names == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // The caller's array must have room for six names, in the order of the Name enum.
  std::memcpy(names, d->names, sizeof d->names);
  return KDS_OK;
}

// Gives the number of points, not floats, or -1 when the diagram or the key is unknown.
int32_t KDS_IntUtil_Diagr2D_LinePoints(KDS_Diagr2DHandle d, int32_t key) {
  if (!ready() || !valid(d)) return -1;
  int32_t found, empty;
  scan(d->lines, key, &found, &empty);
  if (found < 0) return -1;
  return static_cast<int32_t>(d->lines[static_cast<std::size_t>(found)]->points.size() / 2);
}

}  // extern "C"
