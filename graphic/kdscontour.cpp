// Contour lines of manikins through the GLU tessellator: the projected skin
// triangles of one or more manikins enter one polygon, each as a contour of
// the same orientation, and the boundary of their nonzero-winding union
// comes back as closed contours.
#include "graphic/kdscontour.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <deque>
#include <new>
#include <vector>

#include "base/memory.h"
#include "graphic/kdsattr.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsworkst.h"

#ifndef CALLBACK
#define CALLBACK
#endif

namespace {

// Points are added to a contour in steps of this many.
constexpr int32_t kPointStep = 100;

// The state of one tessellation: the collected contours and the vertex
// storage the tessellator points into until the polygon ends.
struct Tessellation {
  // The entries stay owned here until finish hands the array out; on a failure path the destructor
  // frees whatever was collected so far.
  KDS_ContourLine** contours = nullptr;  // tracked, count pointers
  int32_t count = 0;
  // The contour being filled: set by onBegin, null between contours. It is also null after an
  // onBegin that ran out of memory, which makes append drop the points that follow.
  KDS_ContourLine* current = nullptr;
  // The GLU callbacks have no return value, so they leave a KDS_ code here and finish reads it
  // after the polygon has ended.
  int32_t error = 0;
  GLUtesselator* tess = nullptr;
  KDS_ContourPlane plane{};
  std::vector<std::vector<GLdouble>> buffers;  // nine projected coordinates per triangle
  // Points that onCombine creates where edges cross. A deque keeps earlier elements in place on
  // push_back; the tessellator holds pointers to them, which a growing vector would invalidate.
  std::deque<std::array<GLdouble, 3>> combined;

  // Covers the paths that leave before finish, possibly with the polygon still open. After a
  // successful finish both tess and contours are null, so nothing that was handed out is freed
  // here.
  ~Tessellation() {
    if (tess) gluDeleteTess(tess);
    KDS_Manikin_FreeContourLines(count, &contours);
  }
};

int32_t g_flag = 0;
KDS_ContourSkinFn g_source = nullptr;
KDS_ContourPlotFn g_plot = nullptr;
// The index is the handle that callers hold; a null entry is a free slot.
std::array<Tessellation*, KDS_CONTOUR_CONTEXTS> g_slots{};

bool ready() { return KDS_IntUtil_PruefeInit(1, g_flag) == 0; }

// GLU calls this at the start of each boundary loop. The line is entered in the array only after
// the array has grown, so contours and count agree even when memory runs out.
void CALLBACK onBegin(GLenum, void* data) {
  auto* t = static_cast<Tessellation*>(data);
  auto* line =
      static_cast<KDS_ContourLine*>(MemAlloc0F2(sizeof(KDS_ContourLine), __FILE__, __LINE__));
  // Growth works on a copy of the pointer: t->contours is written only once the new array exists.
  void* old = t->contours;
  void* grown =
      line ? MemReAllocF2(&old, sizeof(KDS_ContourLine*) * (t->count + 1), __FILE__, __LINE__)
           : nullptr;
  if (!grown) {
    MemFreeF2(&line, __FILE__, __LINE__);
    t->error = KDS_ERR_MEMORY_ALLOC;
    t->current = nullptr;
    return;
  }
  t->contours = static_cast<KDS_ContourLine**>(grown);
  t->contours[t->count++] = line;
  t->current = line;
}

// Appends a point, growing the array by `step` points when it is full.
bool append(Tessellation* t, const GLdouble* p, int32_t step) {
  KDS_ContourLine* c = t->current;
  if (!c) return false;
  // The point count also tells the capacity, so none is stored: with a step of 100 the array grows
  // at 0, 100, 200 points and so on. At 0 points is still null and the first block is made.
  if (c->count % step == 0) {
    void* old = c->points;
    void* grown = MemReAllocF2(&old, sizeof(double[3]) * (c->count + step), __FILE__, __LINE__);
    if (!grown) {
      t->error = KDS_ERR_MEMORY_ALLOC;
      return false;
    }
    c->points = static_cast<double(*)[3]>(grown);
  }
  for (int i = 0; i < 3; ++i) c->points[c->count][i] = p[i];
  ++c->count;
  return true;
}

// The pointer is the one given to gluTessVertex or returned by onCombine. The coordinates are
// copied, so the contour does not depend on that storage. A failed append needs no handling here,
// since it has set t->error.
void CALLBACK onVertex(void* vertex, void* data) {
  append(static_cast<Tessellation*>(data), static_cast<const GLdouble*>(vertex), kPointStep);
}

// A boundary loop arrives as a line loop whose last edge is implied, so its first point is
// repeated at the end. With 4 points collected the fifth goes into the existing block of 100; with
// exactly 100 the block is full and grows to 101.
void CALLBACK onEnd(void* data) {
  auto* t = static_cast<Tessellation*>(data);
  KDS_ContourLine* c = t->current;
  if (c && c->count > 0) {
    // Copied out first, because append may reallocate the array that the first point lives in.
    const GLdouble first[3] = {c->points[0][0], c->points[0][1], c->points[0][2]};
    // The closing point fills the array's spare place or adds one place.
    if (c->count % kPointStep == 0) {
      append(t, first, 1);
    } else {
      append(t, first, kPointStep);
    }
  }
  t->current = nullptr;
}

void CALLBACK onError(GLenum, void* data) {
  static_cast<Tessellation*>(data)->error = KDS_ERR_GRAPHIC_EVALUATE;
}

// Called where projected edges cross or vertices coincide. The new vertex must stay valid until
// the polygon ends, so it is stored in the Tessellation. The blend weights are ignored because a
// vertex carries nothing but its position.
void CALLBACK onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
  auto* t = static_cast<Tessellation*>(data);
  try {
    t->combined.push_back({coords[0], coords[1], coords[2]});
    *out = t->combined.back().data();
  } catch (const std::bad_alloc&) {
    t->error = KDS_ERR_MEMORY_ALLOC;
    *out = nullptr;
  }
}

// A tessellator set up for the plane with the polygon begun; 7 when none
// can be made.
int32_t setUp(Tessellation& t, const KDS_ContourPlane& plane) {
  t.plane = plane;
  t.tess = gluNewTess();
  if (!t.tess) return KDS_ERR_MEMORY_ALLOC;
  using Fn = void(CALLBACK*)();
  gluTessCallback(t.tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Fn>(onBegin));
  gluTessCallback(t.tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Fn>(onVertex));
  gluTessCallback(t.tess, GLU_TESS_END_DATA, reinterpret_cast<Fn>(onEnd));
  gluTessCallback(t.tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Fn>(onError));
  gluTessCallback(t.tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Fn>(onCombine));
  // Asks for outline loops instead of filled triangles; each onBegin to onEnd sequence is then one
  // closed contour.
  gluTessProperty(t.tess, GLU_TESS_BOUNDARY_ONLY, GL_TRUE);
  // Overlapping triangles of equal orientation add up to windings such as 2 or 3, which still
  // count as inside. An odd rule would cut holes wherever two triangles overlap.
  gluTessProperty(t.tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessProperty(t.tess, GLU_TESS_TOLERANCE, 0.01);
  // Fixes the projection direction, so GLU does not have to derive a normal from the vertices.
  gluTessNormal(t.tess, plane.normal[0], plane.normal[1], plane.normal[2]);
  // The address of t becomes the data argument of the callbacks, so the Tessellation must not move
  // until finish has run.
  gluTessBeginPolygon(t.tess, &t);
  return KDS_OK;
}

// Projects every triangle of the list onto the plane into a new buffer and
// adds it to the polygon, all with one orientation; 7 when memory fails.
int32_t addTriangles(Tessellation& t, const tTriangleList& list) {
  const double n[3] = {t.plane.normal[0], t.plane.normal[1], t.plane.normal[2]};
  const double d = t.plane.distance;
  std::vector<GLdouble>* buffer = nullptr;
  try {
    // Sized once and never resized, because GLU keeps pointers into it until the polygon ends.
    // When the outer vector grows, the inner ones are moved and their storage stays where it is.
    t.buffers.emplace_back(static_cast<std::size_t>(list.numOfTriangles) * 9);
    buffer = &t.buffers.back();
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  for (long i = 0; i < list.numOfTriangles; ++i) {
    GLdouble* v = buffer->data() + 9 * i;
    for (int k = 0; k < 3; ++k) {
      const tShadingPointWithNormale* p = list.triangles[i].vertices[k];
      const double q[3] = {p->x, p->y, p->z};
      // Signed distance from the plane, for a unit normal. With n = (0,0,1) and d = 2 the point
      // (1,1,5) has off = 3 and lands on (1,1,2).
      const double off = n[0] * q[0] + n[1] * q[1] + n[2] * q[2] - d;
      for (int j = 0; j < 3; ++j) v[3 * k + j] = q[j] - off * n[j];
    }
    double e1[3], e2[3];
    for (int j = 0; j < 3; ++j) {
      e1[j] = v[3 + j] - v[j];
      e2[j] = v[6 + j] - v[j];
    }
    const double N[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    // Compares the triangle's own normal with the plane's. For n = (0,0,1) the triangle (0,0,0),
    // (1,0,0), (0,1,0) gives N = (0,0,1) and a product of 1, so it is entered as 2, 1, 0. With
    // mixed orientations, overlapping front and back triangles would cancel to winding 0 and leave
    // holes.
    const bool forward = N[0] * n[0] + N[1] * n[1] + N[2] * n[2] < 0;
    gluTessBeginContour(t.tess);
    for (int k = 0; k < 3; ++k) {
      GLdouble* p = v + 3 * (forward ? k : 2 - k);
      gluTessVertex(t.tess, p, p);
    }
    gluTessEndContour(t.tess);
  }
  return KDS_OK;
}

// Ends the polygon and hands out the contours (or the collected error).
int32_t finish(Tessellation& t, int32_t* count, KDS_ContourLine*** contours) {
  // The tessellation happens in this call: the begin, vertex, end and combine callbacks run from
  // here. The buffers and combined points may therefore be cleared only afterwards.
  gluTessEndPolygon(t.tess);
  gluDeleteTess(t.tess);
  t.tess = nullptr;
  t.buffers.clear();
  t.combined.clear();
  // The out arguments stay untouched on an error, and the partial contours remain in t for its
  // destructor.
  if (t.error != 0) return t.error;
  *count = t.count;
  *contours = t.contours;
  // Ownership has passed to the caller; without this reset the destructor would free the contours
  // just handed out.
  t.count = 0;
  t.contours = nullptr;
  return KDS_OK;
}

// Sets *list to null before any check, so callers can tell a missing list from a found one. With
// no source registered, every manikin is reported as an invalid id.
int32_t skinOf(void* manikin, int32_t rebuild, const tTriangleList** list) {
  *list = nullptr;
  if (!g_source || !manikin) return KDS_ERR_INVALID_ID;
  return g_source(manikin, rebuild, list);
}

// Adapts the untyped call of the workstation module: a is the manikin, b the count and c the
// contour array. The plane is marked enabled, since GetContourLine refuses it otherwise.
int32_t workstContourLine(const float* normal, float distance, void* a, void* b, void* c) {
  const KDS_ContourPlane plane{1, {normal[0], normal[1], normal[2]}, distance};
  return KDS_IntUtil_Manikin_GetContourLine(&plane, a, nullptr, static_cast<int32_t*>(b),
                                            static_cast<KDS_ContourLine***>(c));
}

int32_t plotOf(void* manikin, int32_t rebuild, KDS_ContourPlotInfo* info) {
  *info = KDS_ContourPlotInfo{};
  if (!g_plot || !manikin) return KDS_ERR_INVALID_ID;
  const int32_t r = g_plot(manikin, rebuild, info);
  // The callers search contourIn without a further check, so a record without that list is treated
  // as unknown.
  if (r == KDS_OK && !info->contourIn) return KDS_ERR_INVALID_ID;
  return r;
}

// The render loop's entry for contour groups: the plot in the
// workstation's plane.
int32_t drawContourGroup(KDS_Workst workst, const KDS_Group* group, int32_t) {
  KDS_ContourPlane plane{1, {0, 0, 0}, 0};
  // A workstation that yields no contour plane is not an error for the render loop; the group is
  // just not drawn.
  if (KDS_Workst_Get_ContourPlane(workst, plane.normal, &plane.distance) != KDS_OK) return KDS_OK;
  return KDS_IntUtil_Manikin_DrawContour(&plane, group->object, workst);
}

bool validSlot(int32_t handle) {
  return handle >= 0 && handle < KDS_CONTOUR_CONTEXTS && g_slots[handle] != nullptr;
}

}  // namespace

extern "C" {

void KDS_IntUtil_Contour_SetSkinSource(KDS_ContourSkinFn source) { g_source = source; }
void KDS_IntUtil_Contour_SetPlotSource(KDS_ContourPlotFn source) { g_plot = source; }

// The state behind slot->extra is 1 while the group is visible and 0 otherwise. Showing creates
// the workstation's entry when needed, hiding does not, and a call that asks for the present state
// changes nothing.
int32_t KDS_Manikin_SetContourVisibility(void* manikin, KDS_Workst workst, int32_t hide) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  KDS_ContourPlotInfo info;
  int32_t r = plotOf(manikin, 0, &info);
  if (r != KDS_OK) return r;
  if (hide == 0) {
    int32_t already = 0;
    r = KDS_IntUtil_Workst_ListAdd(info.contourIn, workst, sizeof(int32_t), &already);
    if (r != KDS_OK) return r;
    if (!already) {
      KDS_WorkstSlot* fresh = KDS_IntUtil_Workst_ListSearch(info.contourIn, workst);
      // A new entry starts as not shown, so the comparison below sees a change and makes the group
      // visible.
      if (fresh && fresh->extra) *static_cast<int32_t*>(fresh->extra) = 0;
    }
  }
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(info.contourIn, workst);
  if (!slot) return KDS_ERR_INVALID_ID;
  if (!slot->extra) return KDS_NULL_POINTER_ASSIGNED;
  int32_t& state = *static_cast<int32_t*>(slot->extra);
  const int32_t want = hide == 0 ? 1 : 0;
  if (state == want) return KDS_OK;
  const KDS_Group group{KDS_GROUP_CONTOUR, manikin, -1};
  r = want ? KDS_IntUtil_Workst_VisGroup(workst, &group)
           : KDS_IntUtil_Workst_InvisGroup(workst, &group);
  // The state is written only after the workstation accepted the change, so a failed call can be
  // repeated.
  if (r != KDS_OK) return r;
  state = want;
  return KDS_OK;
}

int32_t KDS_Manikin_GetContourVisibility(void* manikin, KDS_Workst workst, int32_t* hidden) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  KDS_ContourPlotInfo info;
  const int32_t r = plotOf(manikin, 0, &info);
  if (r != KDS_OK) return r;
  if (!KDS_Workst_Exist(workst)) return KDS_ERR_INVALID_ID;
  if (!hidden) return KDS_NULL_POINTER_ASSIGNED;
  const KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(info.contourIn, workst);
  *hidden = slot && slot->extra && *static_cast<const int32_t*>(slot->extra) == 1 ? 0 : 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Manikin_DrawContour(const KDS_ContourPlane* plane, void* manikin,
                                        KDS_Workst workst) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  KDS_ContourPlotInfo info;
  int32_t r = plotOf(manikin, 0, &info);
  if (r != KDS_OK) return r;
  const KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(info.contourIn, workst);
  if (!slot) return KDS_ERR_INVALID_ID;
  if (!slot->extra || !plane) return KDS_NULL_POINTER_ASSIGNED;
  // Tested before the second plotOf, so a hidden plot or a disabled plane does not cost a skin
  // rebuild.
  if (*static_cast<const int32_t*>(slot->extra) == 0 || !plane->enabled) return KDS_OK;
  // Projection onto the plane, column by column.
  const double a = plane->normal[0], b = plane->normal[1], c = plane->normal[2];
  const double d = plane->distance;
  // The last column carries d along the normal. For n = (0,0,1) and d = 2 it maps (1,1,5) to
  // (1,1,2), the same projection as in addTriangles.
  const GLdouble m[16] = {1 - a * a, -a * b, -a * c,    0, -a * b, 1 - b * b, -b * c, 0,
                          -a * c,    -b * c, 1 - c * c, 0, d * a,  d * b,     d * c,  1};
  // Fills info again, so the list ids and colour used below are those after the rebuild.
  r = plotOf(manikin, 1, &info);  // a stale skin is rebuilt
  if (r != KDS_OK) return r;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixd(m);
  glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_LIGHTING_BIT);
  glFrontFace(GL_CW);
  glDisable(GL_LIGHTING);
  // Flattened triangles face either way, so culling would remove part of the silhouette.
  glDisable(GL_CULL_FACE);
  KDS_IntUtil_Attr_SetFillAreaCol(info.colour);
  if (info.skinList && glIsList(info.skinList)) glCallList(info.skinList);
  if (info.attachedList && glIsList(info.attachedList)) glCallList(info.attachedList);
  glPopAttrib();
  glPopMatrix();
  return KDS_OK;
}

// Does not build a skin: the source is asked with rebuild 0, and a record without a triangle list
// ends in KDS_NULL_POINTER_ASSIGNED. The Tessellation is local, so each early return cleans up
// through its destructor.
int32_t KDS_IntUtil_Manikin_GetContourLine(const KDS_ContourPlane* plane, void* manikin, void*,
                                           int32_t* count, KDS_ContourLine*** contours) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  const tTriangleList* list = nullptr;
  const int32_t found = skinOf(manikin, 0, &list);
  if (found != KDS_OK) return found;
  if (!plane || !count || !contours) return KDS_NULL_POINTER_ASSIGNED;
  if (!plane->enabled) return KDS_ERR_NOT_INITIALIZED;
  if (!list) return KDS_NULL_POINTER_ASSIGNED;
  try {
    Tessellation t;
    int32_t r = setUp(t, *plane);
    if (r == KDS_OK) r = addTriangles(t, *list);
    return r == KDS_OK ? finish(t, count, contours) : r;
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  }
}

// All skins enter one polygon, which merges overlapping manikins into a common outline. The first
// failing manikin ends the call. With n = 0 the polygon is empty and the result is a count of 0
// and a null array.
int32_t KDS_Manikins_GetContourLine(const KDS_ContourPlane* plane, void* const* manikins, int32_t n,
                                    int32_t* count, KDS_ContourLine*** contours) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!plane || !count || !contours || (n > 0 && !manikins)) return KDS_NULL_POINTER_ASSIGNED;
  if (!plane->enabled) return KDS_ERR_NOT_INITIALIZED;
  try {
    Tessellation t;
    int32_t r = setUp(t, *plane);
    for (int32_t i = 0; i < n && r == KDS_OK; ++i) {
      const tTriangleList* list = nullptr;
      r = skinOf(manikins[i], 1, &list);
      if (r == KDS_OK && list) r = addTriangles(t, *list);
    }
    return r == KDS_OK ? finish(t, count, contours) : r;
  } catch (const std::bad_alloc&) {
    return KDS_ERR_MEMORY_ALLOC;
  }
}

int32_t KDS_Manikin_ContourLineBegin(const KDS_ContourPlane* plane, int32_t* handle) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!plane || !handle) return KDS_NULL_POINTER_ASSIGNED;
  int32_t slot = 0;
  while (slot < KDS_CONTOUR_CONTEXTS && g_slots[slot]) ++slot;
  if (slot == KDS_CONTOUR_CONTEXTS) return KDS_ERR_MEMORY_ALLOC;
  // On the heap because the open polygon keeps its address across the Add calls up to End.
  auto* t = new (std::nothrow) Tessellation;
  if (!t) return KDS_ERR_MEMORY_ALLOC;
  if (setUp(*t, *plane) != KDS_OK) {
    delete t;
    return KDS_ERR_MEMORY_ALLOC;
  }
  g_slots[slot] = t;
  *handle = slot;
  return KDS_OK;
}

int32_t KDS_Manikin_ContourLineAdd(int32_t handle, void* manikin) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!validSlot(handle)) return KDS_ERR_INVALID_DATA;
  const tTriangleList* list = nullptr;
  const int32_t r = skinOf(manikin, 1, &list);
  if (r != KDS_OK) return r;
  // A manikin without a triangle list adds nothing and is no error. After a failure the context
  // stays open, and the caller still has to end it.
  return list ? addTriangles(*g_slots[handle], *list) : KDS_OK;
}

int32_t KDS_Manikin_ContourLineEnd(int32_t handle, int32_t* count, KDS_ContourLine*** contours) {
  if (!validSlot(handle)) return KDS_ERR_INVALID_DATA;
  // Checked before the slot is emptied, so the context survives a null argument and End can be
  // called again.
  if (!count || !contours) return KDS_NULL_POINTER_ASSIGNED;
  Tessellation* t = g_slots[handle];
  // Emptied before finish, so the handle is free again whether or not the tessellation succeeds.
  g_slots[handle] = nullptr;
  const int32_t r = finish(*t, count, contours);
  delete t;
  return r;
}

// Also used by the Tessellation destructor. A null array is accepted, and null entries are
// skipped. The points go before the line that holds their pointer.
void KDS_Manikin_FreeContourLines(int32_t count, KDS_ContourLine*** contours) {
  if (!contours || !*contours) return;
  for (int32_t i = 0; i < count; ++i) {
    if (!(*contours)[i]) continue;
    MemFreeF2(&(*contours)[i]->points, __FILE__, __LINE__);
    MemFreeF2(&(*contours)[i], __FILE__, __LINE__);
  }
  MemFreeF2(contours, __FILE__, __LINE__);
}

// Discards contexts still open from an earlier start, which makes a second call without an End in
// between possible. The flag is set last, after the workstation hooks are in place.
int32_t KDS_IntUtil_Contour_Init(void) {
  for (Tessellation*& t : g_slots) {
    delete t;
    t = nullptr;
  }
  KDS_IntUtil_Workst_SetContourLineFn(workstContourLine);
  const KDS_KindEntry kind{drawContourGroup, nullptr};
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_CONTOUR, &kind);
  g_flag = 1;
  return KDS_OK;
}

// Open contexts are deleted with their tessellators and contours; handles to them are invalid from
// then on.
int32_t KDS_IntUtil_Contour_End(void) {
  for (Tessellation*& t : g_slots) {
    delete t;
    t = nullptr;
  }
  g_flag = 0;
  return KDS_OK;
}

}  // extern "C"
