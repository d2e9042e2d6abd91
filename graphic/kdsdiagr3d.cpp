// 3D diagrams.
#include "graphic/kdsdiagr3d.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "graphic/kdsattr.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmemlist.h"
#include "graphic/kdstext.h"
#include "platform/gl/kgl.h"

namespace {

// Keeps 3D diagrams, each a background quad plus texts and filled areas addressed by integer keys,
// and draws them into workstations. Definitions are copied into slot arrays; an area is compiled
// into its display list at once when a GL context is current, otherwise at the next draw.
// Displaying a diagram registers it as a group, and the registered kind entry leads the
// workstation's drawing back to the draw function here. Init must come before other use, and End
// deletes the diagrams that are left. The memory lists, the vertex buffer and the tessellation
// error flag are shared by all diagrams without locking.
struct Text {
  int32_t key;
  ColorMaterial* colour;
  float position[3];
  float dir1[3];
  float dir2[3];
  float dir3[3];
  float scale[3];
  int32_t font;
  char* text;
};

// Owns its colour copy, point array and list id. The count may be below the capacity, because a
// smaller redefinition reuses the array.
struct Area {
  int32_t key;
  ColorMaterial* colour;
  int32_t count;
  float* points;
  int32_t capacity;  // points the array holds
  uint32_t list;
  int32_t pending;  // defined without a drawing context: compile at the next draw
};

}  // namespace

// The slot arrays may hold null holes. An element's slot index is also its selection name, so
// elements must never be moved to another index. Both arrays start as null with zero slots.
struct KDS_Diagr3D {
  int32_t backgroundSet;
  ColorMaterial* background;
  float corners[4][3];
  int32_t textSlots;
  int32_t areaSlots;
  Text** texts;
  Area** areas;
  uint32_t names[3];  // diagram, texts, areas
  KDS_WorkstList workst;
};

namespace {

constexpr int32_t kSlotGrowth = 4;
constexpr int32_t kMaxPoints = 2000;
// The tolerance is absolute and applies to each coordinate, so points of a figure smaller than
// this in all three directions count as one point.
constexpr float kSame = 0.001f;
constexpr int32_t kStaticVertices = 128;

struct Kind {
  int32_t flag = 0;
};
Kind g_kind;
KDS_MemList g_ident;  // "KDS_DIAGR3D_IDENT"
KDS_MemList g_alloc;  // "KDS_DIAGR3D_ALLOC"
KDS_MemList g_temp;   // "KDS_DIAGR3D_TEMP"
// Reused by each compile of up to 128 points; the contents matter only until the tessellator has
// finished the polygon.
GLdouble g_vertices[kStaticVertices][3];
bool g_tessError = false;

bool ready() { return KDS_IntUtil_PruefeInit(1, g_kind.flag) == 0; }
// The handle is looked up by address before anything reads through it, so a deleted diagram is
// recognised without touching its freed block.
bool live(const KDS_Diagr3D* d) {
  return d != nullptr && KDS_IntUtil_MemList_ElemExist(&g_ident, d) == 1;
}
// Initialisation is tested first because the lookup needs the identity list that Init sets up.
int32_t check(const KDS_Diagr3D* d) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  return live(d) ? KDS_OK : KDS_ERR_INVALID_ID;
}

// Gives null on failure. Callers that rely on zeroed fields clear the block themselves.
template <typename T>
T* allocate(KDS_MemList* pool, int32_t count) {
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(pool, count, static_cast<int32_t>(sizeof(T)), &block) != 0) {
    return nullptr;
  }
  return static_cast<T*>(block);
}
// The pool must be the one the block came from. The caller's pointer becomes null, which also
// turns a released element's slot into an empty one.
template <typename T>
void release(KDS_MemList* pool, T** p) {
  if (*p == nullptr) return;
  void* block = *p;
  KDS_IntUtil_MemList_Free(pool, &block);
  *p = nullptr;
}

// The slot of the key and the first empty slot (-1 when none).
template <typename T>
void scan(T** slots, int32_t count, int32_t key, int32_t* found, int32_t* empty) {
  *found = -1;
  *empty = -1;
  // The walk goes on after a hit until an empty slot is known too, or the array ends.
  for (int32_t i = 0; i < count && (*found < 0 || *empty < 0); ++i) {
    if (slots[i] == nullptr) {
      if (*empty < 0) *empty = i;
    } else if (slots[i]->key == key && *found < 0) {
      *found = i;
    }
  }
}

// A free slot index, growing the array by four empty slots when full.
template <typename T>
int32_t freeSlot(T*** slots, int32_t* count, int32_t empty) {
  if (empty >= 0) return empty;
  // The new array is obtained before the old one is released, so a failure leaves the diagram
  // unchanged. Existing elements keep their index: with 4 full slots the array grows to 8 and
  // index 4 is returned.
  T** grown = allocate<T*>(&g_alloc, *count + kSlotGrowth);
  if (grown == nullptr) return -1;
  for (int32_t i = 0; i < *count; ++i) grown[i] = (*slots)[i];
  for (int32_t i = *count; i < *count + kSlotGrowth; ++i) grown[i] = nullptr;
  release(&g_alloc, slots);
  *slots = grown;
  const int32_t first = *count;
  *count += kSlotGrowth;
  return first;
}

// The first use creates the copy; later uses overwrite the same object. A null source is refused
// and the earlier colour stays.
int32_t copyColour(const ColorMaterial* from, ColorMaterial** to) {
  if (from == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (*to == nullptr) return CM_CreateFromCM(from, to) == 0 ? KDS_OK : KDS_ERR_COLORMATERIAL;
  return CM_Copy(from, *to) == 0 ? KDS_OK : KDS_ERR_COLORMATERIAL;
}

int32_t releaseColour(ColorMaterial** c) {
  if (*c == nullptr) return KDS_OK;
  return CM_Destroy(c) == 0 ? KDS_OK : KDS_ERR_COLORMATERIAL;
}

// Takes the address of the slot, so that the slot ends up null. A colour that cannot be destroyed
// is reported, but the rest is freed all the same.
int32_t freeText(Text** t) {
  release(&g_alloc, &(*t)->text);
  const int32_t r = releaseColour(&(*t)->colour);
  release(&g_alloc, t);
  return r;
}

int32_t freeArea(Area** a) {
  KDS_IntUtil_GetBack_ObjectIds(1, &(*a)->list);
  release(&g_alloc, &(*a)->points);
  const int32_t r = releaseColour(&(*a)->colour);
  release(&g_alloc, a);
  return r;
}

bool same(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) < kSame && std::fabs(a[1] - b[1]) < kSame &&
         std::fabs(a[2] - b[2]) < kSame;
}

// The points kept: a point equal to one of the last two kept ones is
// dropped, and the last when it equals the first.
std::vector<int32_t> filter(const float* p, int32_t n) {
  // Indexes are kept rather than coordinates, so the caller can size its array before copying. The
  // points A, B, B, A, C give 0, 1, 4: the second B repeats the last kept point, the second A the
  // one before it.
  std::vector<int32_t> kept;
  for (int32_t i = 0; i < n; ++i) {
    const float* q = p + 3 * i;
    const size_t k = kept.size();
    if (k >= 1 && same(q, p + 3 * kept[k - 1])) continue;
    if (k >= 2 && same(q, p + 3 * kept[k - 2])) continue;
    // An outline closed by repeating its first point loses that repeat, since the tessellator
    // closes the contour itself: a square given as 5 points keeps 4.
    if (i == n - 1 && n > 1 && same(q, p)) continue;
    kept.push_back(i);
  }
  return kept;
}

// These callbacks run while a display list is open, so their vertices are recorded in the area's
// list.
void GLAPIENTRY tessBegin(GLenum type) { glBegin(type); }
void GLAPIENTRY tessVertex(void* v) { glVertex3dv(static_cast<const GLdouble*>(v)); }
void GLAPIENTRY tessEnd() { glEnd(); }
// A callback has no way to return a code, so the flag carries the error to the compile that
// cleared it.
void GLAPIENTRY tessError(GLenum) { g_tessError = true; }

using TessFn = void(GLAPIENTRY*)();

// Compiles the area's list: its slot index as selection name, its colour,
// one triangle or the tessellated polygon.  19 on a tessellation error.
int32_t compileArea(Area* a, int32_t slot) {
  GLdouble(*vertices)[3] = g_vertices;
  GLdouble(*work)[3] = nullptr;
  // Larger polygons get a temporary buffer: 129 points need 387 doubles. It is taken before the
  // list is opened, so that failing here leaves the old list as it was.
  if (a->count > 3 && a->count > kStaticVertices) {
    work = reinterpret_cast<GLdouble(*)[3]>(allocate<GLdouble>(&g_temp, 3 * a->count));
    if (work == nullptr) return KDS_ERR_MEMORY_ALLOC;
    vertices = work;
  }
  g_tessError = false;
  // From here to glEndList there must be no early return, or the list and the name stack would
  // stay open. Ending the list replaces its former contents.
  glNewList(a->list, GL_COMPILE);
  glPushName(static_cast<GLuint>(slot));
  KDS_IntUtil_Attr_SetFillAreaCol(a->colour);
  // Three points are already a triangle and need no tessellation.
  if (a->count == 3) {
    glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < 3; ++i) glVertex3fv(a->points + 3 * i);
    glEnd();
  } else {
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) {
      g_tessError = true;
    } else {
      gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<TessFn>(tessBegin));
      gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<TessFn>(tessVertex));
      gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<TessFn>(tessEnd));
      gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<TessFn>(tessError));
      gluTessBeginPolygon(tess, nullptr);
      gluTessBeginContour(tess);
      for (int32_t i = 0; i < a->count; ++i) {
        for (int k = 0; k < 3; ++k) vertices[i][k] = a->points[3 * i + k];
        // The third argument is the pointer handed back to the vertex callback. GLU may use it
        // until the polygon ends, so every vertex needs its own storage that lasts beyond this
        // loop.
        gluTessVertex(tess, vertices[i], vertices[i]);
      }
      gluTessEndContour(tess);
      gluTessEndPolygon(tess);
      gluDeleteTess(tess);
    }
  }
  glPopName();
  glEndList();
  if (work != nullptr) {
    GLdouble* block = &work[0][0];
    release(&g_temp, &block);
  }
  // Cleared after a tessellation error too, so later draws do not compile the same area again;
  // only a lack of memory, which returns earlier, leaves the flag standing.
  a->pending = 0;
  return g_tessError ? KDS_ERR_GRAPHIC_EVALUATE : KDS_OK;
}

int32_t removeAll(KDS_Diagr3D* d) {
  int32_t result = KDS_OK;
  // Every element is freed even after a failure; the first error is the one returned.
  for (int32_t i = 0; i < d->textSlots; ++i) {
    if (d->texts[i] != nullptr) {
      const int32_t r = freeText(&d->texts[i]);
      if (result == KDS_OK) result = r;
    }
  }
  for (int32_t i = 0; i < d->areaSlots; ++i) {
    if (d->areas[i] != nullptr) {
      const int32_t r = freeArea(&d->areas[i]);
      if (result == KDS_OK) result = r;
    }
  }
  release(&g_alloc, &d->texts);
  release(&g_alloc, &d->areas);
  d->textSlots = d->areaSlots = 0;
  return result;
}

int32_t deleteDiagram(KDS_Diagr3D* d) {
  KDS_IntUtil_Workst_ListEnd(&d->workst);
  int32_t result = releaseColour(&d->background);
  const int32_t r = removeAll(d);
  if (result == KDS_OK) result = r;
  KDS_IntUtil_GetBack_NameIds(3, d->names);
  // The diagram's own block goes last because its arrays, names and workstation list are read from
  // it until then. Afterwards the handle no longer counts as live.
  void* block = d;
  KDS_IntUtil_MemList_Free(&g_ident, &block);
  return result;
}

void merge(KDS_MinMaxBox* box, const float* p) {
  float* lo[3] = {&box->xmin, &box->ymin, &box->zmin};
  float* hi[3] = {&box->xmax, &box->ymax, &box->zmax};
  for (int k = 0; k < 3; ++k) {
    // Two separate tests, not an else: starting from the 1e20 and -1e20 of an empty box, the first
    // point must set both the minimum and the maximum.
    if (p[k] < *lo[k]) *lo[k] = p[k];
    if (p[k] > *hi[k]) *hi[k] = p[k];
  }
}

void emptyBox(KDS_MinMaxBox* box) {
  box->xmin = box->ymin = box->zmin = 1.0e20f;
  box->xmax = box->ymax = box->zmax = -1.0e20f;
}

// An entry that names a deleted diagram draws nothing.
int32_t drawEntry(KDS_Workst /*ws*/, const KDS_Group* g, int32_t pass) {
  auto* d = static_cast<KDS_Diagr3D*>(g->object);
  if (!live(d)) return KDS_OK;
  return KDS_IntUtil_Diagr3D_Draw(d, pass);
}

}  // namespace

extern "C" {

int32_t KDS_Diagr3D_Create(KDS_Diagr3DHandle* out) {
  if (out == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *out = nullptr;
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  auto* d = allocate<KDS_Diagr3D>(&g_ident, 1);
  if (d == nullptr) return KDS_ERR_MEMORY_ALLOC;
  // The zeroes stand for no background, null slot arrays and no colour, which the later code takes
  // as its starting state.
  std::memset(d, 0, sizeof *d);
  KDS_IntUtil_Workst_ListInit(&d->workst);
  for (uint32_t& name : d->names) {
    const int32_t r = KDS_IntUtil_Get_NameId(&name);
    if (r != KDS_OK) {
      void* block = d;
      KDS_IntUtil_MemList_Free(&g_ident, &block);
      return r;
    }
  }
  *out = d;
  return KDS_OK;
}

int32_t KDS_Diagr3D_Delete(KDS_Diagr3DHandle* d) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (d == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (!live(*d)) return KDS_ERR_INVALID_ID;
  // The handle is cleared even when an error comes back, since the block has been freed by then.
  const int32_t r = deleteDiagram(*d);
  *d = nullptr;
  return r;
}

int32_t KDS_Diagr3D_Display(KDS_Diagr3DHandle d, KDS_Workst ws) {
  const int32_t c = check(d);
  if (c != KDS_OK) return c;
  if (KDS_Workst_Exist(ws) == 0) return KDS_ERR_INVALID_ID;
  int32_t already = 0;
  const int32_t r = KDS_IntUtil_Workst_ListAdd(&d->workst, ws, 0, &already);
  // Displaying twice in one workstation succeeds without adding a second group.
  if (r != KDS_OK || already) return r;
  const KDS_Group g{KDS_GROUP_DIAGR3D, d, -1};
  return KDS_IntUtil_Workst_VisGroup(ws, &g);
}

int32_t KDS_Diagr3D_UnDisplay(KDS_Diagr3DHandle d, KDS_Workst ws) {
  const int32_t c = check(d);
  if (c != KDS_OK) return c;
  if (KDS_Workst_Exist(ws) == 0) return KDS_ERR_INVALID_ID;
  int32_t absent = 0;
  const int32_t r = KDS_IntUtil_Workst_ListDel(&d->workst, ws, &absent);
  if (r != KDS_OK || absent) return r;
  // Names the group by the same three values as Display used.
  const KDS_Group g{KDS_GROUP_DIAGR3D, d, -1};
  return KDS_IntUtil_Workst_InvisGroup(ws, &g);
}

int32_t KDS_Diagr3D_Exist(KDS_Diagr3DHandle d) { return ready() && live(d) ? 1 : 0; }

int32_t KDS_Diagr3D_IsDisplayed(KDS_Diagr3DHandle d, KDS_Workst ws) {
  if (!ready() || !live(d)) return 0;
  return KDS_IntUtil_Workst_ListSearch(&d->workst, ws) != nullptr ? 1 : 0;
}

int32_t KDS_Diagr3D_DrawBackground(KDS_Diagr3DHandle d, const KDS_Diagr3DBackgroundDef* def) {
  if (!ready()) return KDS_OK;
  if (!live(d)) return KDS_ERR_INVALID_ID;
  if (def == nullptr) {
    // Only the flag is cleared. The colour copy stays, so a later definition with a null colour is
    // drawn in the earlier one.
    d->backgroundSet = 0;
    return KDS_OK;
  }
  d->backgroundSet = 1;
  std::memcpy(d->corners, def->corners, sizeof d->corners);
  if (def->colour != nullptr) copyColour(def->colour, &d->background);  // a refusal is not reported
  return KDS_OK;
}

int32_t KDS_Diagr3D_DrawText(KDS_Diagr3DHandle d, int32_t key, const KDS_Diagr3DTextDef* def) {
  const int32_t c = check(d);
  if (c != KDS_OK) return c;
  int32_t found = -1;
  int32_t empty = -1;
  scan(d->texts, d->textSlots, key, &found, &empty);
  if (def == nullptr) {
    if (found < 0) return KDS_NULL_POINTER_ASSIGNED;
    return freeText(&d->texts[found]);
  }
  Text* t = nullptr;
  if (found >= 0) {
    t = d->texts[found];
    release(&g_alloc, &t->text);
  } else {
    const int32_t slot = freeSlot(&d->texts, &d->textSlots, empty);
    if (slot < 0) return KDS_ERR_MEMORY_ALLOC;
    t = allocate<Text>(&g_alloc, 1);
    if (t == nullptr) return KDS_ERR_MEMORY_ALLOC;
    std::memset(t, 0, sizeof *t);
    t->key = key;
    d->texts[slot] = t;
  }
  const int32_t r = copyColour(def->colour, &t->colour);
  if (r != KDS_OK) return r;
  std::memcpy(t->position, def->position, sizeof t->position);
  std::memcpy(t->dir1, def->dir1, sizeof t->dir1);
  std::memcpy(t->dir2, def->dir2, sizeof t->dir2);
  std::memcpy(t->dir3, def->dir3, sizeof t->dir3);
  std::memcpy(t->scale, def->scale, sizeof t->scale);
  t->font = def->font;
  // A null text is stored as an empty string, so at least one byte is allocated.
  const char* text = def->text != nullptr ? def->text : "";
  const size_t n = std::strlen(text) + 1;
  t->text = allocate<char>(&g_alloc, static_cast<int32_t>(n));
  if (t->text == nullptr) return KDS_ERR_MEMORY_ALLOC;
  std::memcpy(t->text, text, n);
  return KDS_OK;
}

int32_t KDS_Diagr3D_DrawArea(KDS_Diagr3DHandle d, int32_t key, const KDS_Diagr3DAreaDef* def) {
  const int32_t c = check(d);
  if (c != KDS_OK) return c;
  int32_t found = -1;
  int32_t empty = -1;
  scan(d->areas, d->areaSlots, key, &found, &empty);
  if (def == nullptr) {
    if (found < 0) return KDS_NULL_POINTER_ASSIGNED;
    return freeArea(&d->areas[found]);
  }
  // The count, the points and the filtered outline are checked before a slot is touched, so a
  // definition refused here leaves an existing area and its list unchanged.
  if (def->count < 1 || def->count > kMaxPoints) return KDS_ERR_INVALID_DATA;
  if (def->points == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const std::vector<int32_t> kept = filter(def->points, def->count);
  if (kept.size() < 3) return KDS_ERR_INVALID_DATA;
  const auto n = static_cast<int32_t>(kept.size());
  Area* a = nullptr;
  int32_t slot = found;
  // A redefined area keeps its slot and list id, and with them its selection name.
  if (found >= 0) {
    a = d->areas[found];
  } else {
    slot = freeSlot(&d->areas, &d->areaSlots, empty);
    if (slot < 0) return KDS_ERR_MEMORY_ALLOC;
    a = allocate<Area>(&g_alloc, 1);
    if (a == nullptr) return KDS_ERR_MEMORY_ALLOC;
    std::memset(a, 0, sizeof *a);
    a->key = key;
    // The id is fetched before the area enters its slot, so a failure leaves the slot empty.
    const int32_t r = KDS_IntUtil_Get_ObjectId(&a->list);
    if (r != KDS_OK) {
      release(&g_alloc, &a);
      return r;
    }
    d->areas[slot] = a;
  }
  const int32_t r = copyColour(def->colour, &a->colour);
  if (r != KDS_OK) return r;
  // The array only ever grows: after 10 points, a redefinition with 6 keeps room for 10, and one
  // with 8 then fits without allocating.
  if (n > a->capacity) {
    release(&g_alloc, &a->points);
    // Both numbers are reset before the allocation, so that a failure does not leave an area
    // claiming points it no longer has.
    a->capacity = 0;
    a->count = 0;
    a->points = allocate<float>(&g_alloc, 3 * n);
    if (a->points == nullptr) return KDS_ERR_MEMORY_ALLOC;
    a->capacity = n;
  }
  for (int32_t i = 0; i < n; ++i) {
    std::memcpy(a->points + 3 * i, def->points + 3 * kept[static_cast<size_t>(i)],
                3 * sizeof(float));
  }
  a->count = n;
  // Display lists can be compiled only with a current context, so the work is left to the next
  // draw.
  if (kglGetCurrentContext() == nullptr) {
    a->pending = 1;
    return KDS_OK;
  }
  return compileArea(a, slot);
}

int32_t KDS_Diagr3D_GetTextExtent(const KDS_Diagr3DTextDef* def, KDS_MinMaxBox* box) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (def == nullptr || box == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  emptyBox(box);
  float width = 0;
  float height = 0;
  float depth = 0;
  const int32_t r =
      KDS_IntUtil_Text_InqExtent_Graph3D(def->text, def->font, &width, &height, &depth);
  if (r != KDS_OK) return r;
  const float* p = def->position;
  // The box reaches below the position by the scaled depth. With position 0, width 4, height 1,
  // depth 0.25 and scale 2 it runs from (0, -0.5) to (8, 2), flat in z.
  const float low[3] = {p[0], p[1] - depth * def->scale[1], p[2]};
  const float high[3] = {p[0] + width * def->scale[0], p[1] + height * def->scale[1], p[2]};
  merge(box, low);
  merge(box, high);
  // The box is computed as if the text ran along the axes. For other directions it is still filled
  // in, but the warning says that it does not follow them.
  const bool aligned = def->dir1[0] == 1.0f && def->dir2[1] == 1.0f && def->dir3[2] == 1.0f;
  return aligned ? KDS_OK : KDS_WARN_NOT_IMPLEMENTED;
}

int32_t KDS_Diagr3D_GetMinMaxBox(KDS_Diagr3DHandle d, KDS_MinMaxBox* box) {
  const int32_t c = check(d);
  if (c != KDS_OK) return c;
  if (box == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  bool any = false;
  if (d->backgroundSet) {
    for (const auto& corner : d->corners) merge(box, corner);
    any = true;
  }
  for (int32_t i = 0; i < d->areaSlots; ++i) {
    const Area* a = d->areas[i];
    if (a == nullptr) continue;
    for (int32_t k = 0; k < a->count; ++k) merge(box, a->points + 3 * k);
    any = true;
  }
  // Texts do not contribute, so a diagram holding nothing but texts ends here with the error.
  return any ? KDS_OK : KDS_ERR_INVALID_CASE;
}

int32_t KDS_IntUtil_Diagr3D_Draw(KDS_Diagr3DHandle d, int32_t pass) {
  const int32_t c = check(d);
  if (c != KDS_OK) return c;
  // Areas defined while no context was current are compiled now.
  int32_t result = KDS_OK;
  // Done in whichever pass comes first. A failing area does not stop the drawing; its error is
  // returned at the end.
  for (int32_t i = 0; i < d->areaSlots; ++i) {
    Area* a = d->areas[i];
    if (a != nullptr && a->pending) {
      const int32_t r = compileArea(a, i);
      if (result == KDS_OK) result = r;
    }
  }
  const bool transparent =
      d->backgroundSet && d->background != nullptr && CM_IsTransparent(d->background) == 1;
  bool background = d->backgroundSet != 0 && d->background != nullptr;
  bool elements = true;
  // The transparent pass draws at most a transparent background; the opaque pass draws the
  // elements and an opaque background. Any other pass value draws both.
  if (pass == KDS_PASS_TRANSPARENT) {
    background = background && transparent;
    elements = false;
  } else if (pass == KDS_PASS_OPAQUE) {
    background = background && !transparent;
  }
  if (!background && !elements) return result;
  glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Replaces the top of the name stack, which must therefore hold an entry already when picking. A
  // hit on the background carries just this name.
  glLoadName(d->names[0]);
  if (background) {
    float r = 0;
    float g = 0;
    float b = 0;
    float alpha = 1;
    CM_GetRGBA(d->background, &r, &g, &b, &alpha);
    glColor4f(r, g, b, alpha);
    glBegin(GL_TRIANGLE_STRIP);
    // A triangle strip zigzags, so the corners, given in order around the quad, are sent as 0, 1,
    // 3, 2. The triangles 0-1-3 and 1-3-2 then cover it.
    glVertex3fv(d->corners[0]);
    glVertex3fv(d->corners[1]);
    glVertex3fv(d->corners[3]);
    glVertex3fv(d->corners[2]);
    glEnd();
  }
  if (elements) {
    // Each area list pushes its own slot index, so a hit reads diagram, areas, slot.
    glPushName(d->names[2]);
    for (int32_t i = 0; i < d->areaSlots; ++i) {
      const Area* a = d->areas[i];
      if (a != nullptr && glIsList(a->list)) glCallList(a->list);
    }
    glPopName();
    glPushName(d->names[1]);
    for (int32_t i = 0; i < d->textSlots; ++i) {
      const Text* t = d->texts[i];
      if (t == nullptr) continue;
      // Texts have no list of their own, so the slot name is pushed here.
      glPushName(static_cast<GLuint>(i));
      KDS_IntUtil_Attr_SetFillAreaCol(t->colour);
      KDS_IntUtil_Text_Print_Graph3D(t->position, t->dir1, t->dir2, t->dir3, t->scale[0],
                                     t->scale[1], t->scale[2], t->text, t->font);
      glPopName();
    }
    glPopName();
  }
  glPopAttrib();
  return result;
}

int32_t KDS_IntUtil_Diagr3D_AreaInfo(KDS_Diagr3DHandle d, int32_t key, int32_t* count,
                                     float* points, int32_t capacity, uint32_t* list,
                                     int32_t* pending) {
  const int32_t c = check(d);
  if (c != KDS_OK) return c;
  int32_t found = -1;
  int32_t empty = -1;
  scan(d->areas, d->areaSlots, key, &found, &empty);
  if (found < 0) return KDS_NULL_POINTER_ASSIGNED;
  const Area* a = d->areas[found];
  if (count != nullptr) *count = a->count;
  if (points != nullptr) {
    // The capacity counts points, not floats: 5 points with a capacity of 3 copy 9 floats, while
    // the reported count stays 5. A negative capacity copies nothing.
    const int32_t n = a->count < capacity ? a->count : capacity;
    std::memcpy(points, a->points, sizeof(float) * 3 * static_cast<size_t>(n > 0 ? n : 0));
  }
  if (list != nullptr) *list = a->list;
  if (pending != nullptr) *pending = a->pending;
  return KDS_OK;
}

int32_t KDS_IntUtil_Diagr3D_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_ident, 1, 1, 8, 8) != 0 ||
      KDS_IntUtil_MemList_Init(&g_alloc, 2, 1, 0, 0) != 0 ||
      KDS_IntUtil_MemList_Init(&g_temp, 2, 1, 0, 0) != 0) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  const KDS_KindEntry entry{drawEntry, nullptr};
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_DIAGR3D, &entry);
  // Set last, so that the other functions see the module as ready only once its lists and drawing
  // entry exist.
  g_kind.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Diagr3D_End(void) {
  std::vector<KDS_Diagr3D*> all;
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    // The handles are collected first because deleting a diagram removes it from the very list
    // being walked.
    all.push_back(static_cast<KDS_Diagr3D*>(*slot));
  }
  for (KDS_Diagr3D* d : all) deleteDiagram(d);
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_DIAGR3D, nullptr);
  // The lists are ended after the diagrams are gone, since deleting returns their blocks to these
  // lists.
  KDS_IntUtil_MemList_End(&g_ident, 1, "KDS_DIAGR3D_IDENT");
  KDS_IntUtil_MemList_End(&g_alloc, 1, "KDS_DIAGR3D_ALLOC");
  KDS_IntUtil_MemList_End(&g_temp, 1, "KDS_DIAGR3D_TEMP");
  g_kind.flag = 0;
  return KDS_OK;
}

}  // extern "C"
