// Coordinate systems.
#include "graphic/kdskorsys.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/str.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmarker.h"
#include "graphic/kdsmemlist.h"
#include "graphic/kdstext.h"
#include "graphic/kdsview.h"

namespace {

// Module state shared by all coordinate systems. The flag is what ready() hands to
// KDS_IntUtil_PruefeInit; the name is the selection name that marks picks of this kind.
// KDS_IntUtil_KorSys_End puts both back to 0.
struct Kind {
  int32_t flag = 0;
  uint32_t name = 0;
};
Kind g_kind;
KDS_MemList g_ident;  // "KDS_KORSYS_IDENT"
KDS_MemList g_alloc;  // "KDS_KORSYS_ALLOC"

// Orientation a workstation slot holds from KDS_KorSys_Display until the first draw brings the
// real view: s, t and n along the world axes.
constexpr KDS_ViewKorsys kUnitView{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

bool ready() { return KDS_IntUtil_PruefeInit(1, g_kind.flag) == 0; }

// A handle counts as live while its pointer is registered in g_ident, so a deleted record's handle
// is turned away by the entry points that check it.
bool live(const KDS_KorSysRec* k) {
  return k != nullptr && KDS_IntUtil_MemList_ElemExist(&g_ident, k) == 1;
}

int32_t check(const KDS_KorSysRec* k) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  return live(k) ? KDS_OK : KDS_ERR_INVALID_ID;
}

// Collects the handles first and calls f afterwards, because f may free records
// (KDS_IntUtil_KorSys_End passes destroy) and the list must not shrink under the running cursor.
template <typename F>
void forEachRecord(F f) {
  std::vector<KDS_KorSys> records;
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    records.push_back(static_cast<KDS_KorSys>(*slot));
  }
  for (KDS_KorSys k : records) f(k);
}

float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void freeLabels(KDS_KorSysRec* k) {
  for (char*& l : k->labels) {
    if (l != nullptr) StrFreeF2(&l, "kdskorsys", __LINE__);
    l = nullptr;
  }
}

KDS_Group entryOf(KDS_KorSysRec* k) {
  return KDS_Group{KDS_GROUP_KORSYS, k, static_cast<int32_t>(k->list)};
}

// Records the whole drawing into the record's single display list: origin marker, three axis
// lines, arrow heads and labels. Heads and labels are flat and turned towards the view v, so the
// result fits one orientation only. Each part lies under its own selection name, names[0] for the
// origin and names[1..3] for the axes, which KDS_IntUtil_KorSys_InterpPick relies on.
void compile(KDS_KorSysRec* k, const KDS_ViewKorsys& v) {
  const float a = k->length;
  glNewList(k->list, GL_COMPILE);
  glPushName(k->names[0]);
  KDS_IntUtil_Attr_SetPolymarker(&k->marker);
  KDS_IntUtil_Marker_Draw(k->origin, k->marker.markerType, k->marker.markerSize);
  glPopName();
  for (int i = 0; i < 3; ++i) {
    const float* d = k->dir[i];
    // The direction is scaled as given, not normalized: with length 200, a direction of (0, 2, 0)
    // draws an axis 400 long.
    const float p[3] = {k->origin[0] + a * d[0], k->origin[1] + a * d[1], k->origin[2] + a * d[2]};
    glPushName(k->names[i + 1]);
    KDS_IntUtil_Attr_SetPolyline(&k->axes[i]);
    glBegin(GL_LINE_STRIP);
    glVertex3fv(k->origin);
    glVertex3fv(p);
    glEnd();
    // Components of the axis along the screen directions s and t; the part along n is lost in the
    // projection.
    const float px = dot(p, v.s) - dot(k->origin, v.s);
    const float py = dot(p, v.t) - dot(k->origin, v.t);
    const float L = std::sqrt(px * px + py * py);
    // An axis pointing nearly along the line of sight gets no head, since its screen direction
    // means little there. With length 200 the projected axis must measure at least 20. A label is
    // still drawn.
    const bool head = L >= 0.1f * a;
    if (head || k->labels[i] != nullptr) {
      const float phi = KDS_IntUtil_KorSys_ScreenAngle(px, py);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glTranslatef(p[0], p[1], p[2]);
      // Turns about the view normal at the axis tip, so that s now runs along the projected axis.
      // The head and the label offset below can then be given in s and t alone.
      glRotatef(static_cast<float>(phi * 180.0 / M_PI), v.n[0], v.n[1], v.n[2]);
      if (head) {
        glBegin(GL_POLYGON);
        glVertex3f(0, 0, 0);
        float q[3];
        // The tip is the local origin and the two base corners lie behind it: for length 200, 15
        // back along s and 5 to either side along t.
        for (int c = 0; c < 3; ++c) q[c] = -0.075f * a * v.s[c] + 0.025f * a * v.t[c];
        glVertex3fv(q);
        for (int c = 0; c < 3; ++c) q[c] = -0.075f * a * v.s[c] - 0.025f * a * v.t[c];
        glVertex3fv(q);
        glVertex3f(0, 0, 0);
        glEnd();
      }
      if (k->labels[i] != nullptr) {
        KDS_IntUtil_Text_Print_Anno3D(0.025f * a * v.s[0], 0.025f * a * v.s[1], 0.025f * a * v.s[2],
                                      k->labels[i], k->font, 0);
      }
      glPopMatrix();
    }
    glPopName();
  }
  glEndList();
}

// Takes over a workstation's view orientation for one record.
int32_t takeView(KDS_KorSysRec* k, KDS_Workst ws, const KDS_ViewKorsys& view) {
  // A record not shown on this workstation has no slot; that is no error, as
  // KDS_IntUtil_KorSys_SetViewKorsys offers the view to every record.
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&k->workst, ws);
  if (slot == nullptr) return KDS_OK;
  if (slot->extra == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  auto* stored = static_cast<KDS_ViewKorsys*>(slot->extra);
  // Compares the first nine floats, the three direction vectors, which are all that compile()
  // uses. An unchanged orientation thus keeps the compiled list.
  if (std::memcmp(stored, &view, 9 * sizeof(float)) == 0) return KDS_OK;
  *stored = view;
  // The list becomes stale only if it was compiled for this workstation; one built for another
  // stays valid there.
  if (k->computedFor == ws) k->computedFor = nullptr;
  return KDS_OK;
}

// The render loop's entry: the current view of the workstation, the list
// brought up to date for it, then called.
int32_t drawEntry(KDS_Workst ws, const KDS_Group* g, int32_t /*pass*/) {
  auto* k = static_cast<KDS_KorSysRec*>(g->object);
  if (!live(k)) return KDS_OK;
  KDS_View view = nullptr;
  KDS_ViewKorsys v{};
  // If the view cannot be had, drawing goes on with the orientation last stored in the slot.
  if (KDS_IntUtil_Workst_Inq_ViewID(ws, &view) == KDS_OK && view != nullptr &&
      KDS_IntUtil_View_InqKoordSys(view, v.s) == KDS_OK) {
    takeView(k, ws, v);
  }
  const int32_t r = KDS_IntUtil_KorSys_Compute(k, ws);
  if (r != KDS_OK) return r;
  glCallList(k->list);
  return KDS_OK;
}

int32_t destroy(KDS_KorSysRec* k) {
  int32_t cursor = -1;
  while (KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListNext(&k->workst, &cursor)) {
    // Workstations that no longer exist are skipped, as there is nothing left to remove the group
    // from.
    if (KDS_Workst_Exist(slot->workst) != 1) continue;
    const KDS_Group g = entryOf(k);
    const int32_t r = KDS_IntUtil_Workst_InvisGroup(slot->workst, &g);
    // Stops before anything is freed, so the record stays live and its handle remains usable.
    if (r != KDS_OK) return r;
  }
  KDS_IntUtil_Workst_ListEnd(&k->workst);
  KDS_IntUtil_GetBack_ObjectIds(1, &k->list);
  freeLabels(k);
  void* block = k;
  KDS_IntUtil_MemList_Free(&g_ident, &block);
  return KDS_OK;
}

}  // namespace

extern "C" {

// Angle of a screen vector in radians, from 0 up to 2 pi, counted from s towards t. The arcsine
// covers only the right half, so the other quadrants are folded: (1, -1) gives -45 degrees and
// becomes 315, (-1, -1) gives 180 + 45 = 225. Vectors shorter than 0.001 give 0.
float KDS_IntUtil_KorSys_ScreenAngle(float px, float py) {
  const float l = std::sqrt(px * px + py * py);
  if (l < 0.001f) return 0;
  // The clamp keeps a quotient that rounding pushed just past 1 from turning the arcsine into NaN.
  float phi = std::asin(std::fmax(-1.0f, std::fmin(1.0f, py / l)));
  if (px < 0) {
    phi = static_cast<float>(M_PI) - phi;
  } else if (py < 0) {
    phi += static_cast<float>(2 * M_PI);
  }
  return phi;
}

uint32_t KDS_IntUtil_KorSys_SelectionName(void) { return g_kind.name; }

// Expects 12 floats in `block`: origin, then the x, y and z directions, copied without any check
// of length or angle.
int32_t KDS_IntUtil_KorSys_Create(const float* block, KDS_KorSys* handle) {
  if (handle == nullptr || block == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *handle = nullptr;
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  void* mem = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_ident, 1, sizeof(KDS_KorSysRec), &mem) != 0 || mem == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  auto* k = static_cast<KDS_KorSysRec*>(mem);
  // Clearing leaves the label pointers null, which freeLabels depends on.
  std::memset(k, 0, sizeof(*k));
  KDS_IntUtil_Workst_ListInit(&k->workst);
  k->marker = KDS_PolymarkerAttr{CM_GetConstColor(CE_WHITE), 2, 2.0f / 3.0f};
  const tColorEnum colours[3] = {CE_RED, CE_GREEN, CE_BLUE};
  for (int i = 0; i < 3; ++i) k->axes[i] = KDS_PolylineAttr{CM_GetConstColor(colours[i]), 0, 1.0f};
  std::memcpy(k->origin, block, 3 * sizeof(float));
  std::memcpy(k->dir, block + 3, 9 * sizeof(float));
  k->length = 200.0f;
  k->computedFor = nullptr;
  k->manikin = -1;
  int32_t r = KDS_IntUtil_Get_ObjectId(&k->list);
  for (int i = 0; i < 4 && r == KDS_OK; ++i) r = KDS_IntUtil_Get_NameId(&k->names[i]);
  if (r != KDS_OK) return r;
  // Gives the list an empty content, since KDS_IntUtil_KorSys_DrawInput calls it without compiling
  // first.
  glNewList(k->list, GL_COMPILE);
  glEndList();
  *handle = k;
  return KDS_OK;
}

int32_t KDS_KorSys_Create_OrthoKS(const float* origin, const float* x, const float* y,
                                  const float* z, KDS_KorSys* handle) {
  if (handle != nullptr) *handle = nullptr;
  if (origin == nullptr || x == nullptr || y == nullptr || z == nullptr)
    return KDS_NULL_POINTER_ASSIGNED;
  float block[12];
  std::memcpy(block, origin, 3 * sizeof(float));
  std::memcpy(block + 3, x, 3 * sizeof(float));
  std::memcpy(block + 6, y, 3 * sizeof(float));
  std::memcpy(block + 9, z, 3 * sizeof(float));
  return KDS_IntUtil_KorSys_Create(block, handle);
}

int32_t KDS_KorSys_Create_WorldKS(KDS_KorSys* handle) {
  const float block[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  int32_t r = KDS_IntUtil_KorSys_Create(block, handle);
  if (r != KDS_OK) return r;
  r = KDS_KorSys_SetAxisLabels(*handle, "x", "y", "z", 2);
  if (r != KDS_OK) *handle = nullptr;
  return r;
}

int32_t KDS_KorSys_Delete(KDS_KorSys* handle) {
  if (handle == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(*handle);
  if (r != KDS_OK) return r;
  const int32_t d = destroy(*handle);
  if (d != KDS_OK) return d;
  *handle = nullptr;
  return KDS_OK;
}

int32_t KDS_KorSys_Display(KDS_KorSys k, KDS_Workst ws) {
  int32_t r = check(k);
  if (r != KDS_OK) return r;
  int32_t already = 0;
  r = KDS_IntUtil_Workst_ListAdd(&k->workst, ws, sizeof(KDS_ViewKorsys), &already);
  if (r != KDS_OK) return r;
  // Showing it again on the same workstation keeps the stored view and adds no second group.
  if (already) return KDS_OK;
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&k->workst, ws);
  if (slot == nullptr || slot->extra == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *static_cast<KDS_ViewKorsys*>(slot->extra) = kUnitView;
  const KDS_Group g = entryOf(k);
  return KDS_IntUtil_Workst_VisGroup(ws, &g);
}

int32_t KDS_KorSys_UnDisplay(KDS_KorSys k, KDS_Workst ws) {
  int32_t r = check(k);
  if (r != KDS_OK) return r;
  int32_t absent = 0;
  r = KDS_IntUtil_Workst_ListDel(&k->workst, ws, &absent);
  if (r != KDS_OK || absent) return r;
  // A later display on this workstation starts from the unit view again, so the list must not pass
  // as current for it.
  if (k->computedFor == ws) k->computedFor = nullptr;
  const KDS_Group g = entryOf(k);
  return KDS_IntUtil_Workst_InvisGroup(ws, &g);
}

int32_t KDS_KorSys_Exist(KDS_KorSys k) { return ready() && live(k) ? 1 : 0; }

int32_t KDS_KorSys_IsDisplayed(KDS_KorSys k, KDS_Workst ws) {
  if (!ready() || !live(k)) return 0;
  return KDS_IntUtil_Workst_ListSearch(&k->workst, ws) != nullptr ? 1 : 0;
}

int32_t KDS_KorSys_SetAxisLength(KDS_KorSys k, double length) {
  const int32_t r = check(k);
  if (r != KDS_OK) return r;
  // Written as a negation so that NaN is refused along with lengths below 1.
  if (!(length >= 1.0)) return KDS_ERR_INVALID_DATA;
  k->length = static_cast<float>(length);
  k->computedFor = nullptr;
  return KDS_OK;
}

// Replaces all three labels; a null string leaves that axis without one. The old texts are freed
// before the new ones are copied, so the arguments must not point into the record's current
// labels.
int32_t KDS_KorSys_SetAxisLabels(KDS_KorSys k, const char* x, const char* y, const char* z,
                                 int32_t font) {
  const int32_t r = check(k);
  if (r != KDS_OK) return r;
  freeLabels(k);
  const char* given[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    if (given[i] == nullptr) continue;
    k->labels[i] = StrNewF2(given[i], "kdskorsys", __LINE__);
    if (k->labels[i] == nullptr) return KDS_ERR_MEMORY_ALLOC;
  }
  k->font = font;
  k->computedFor = nullptr;
  return KDS_OK;
}

// Only notes the number, without checking it; the drawing does not depend on it, so the list stays
// current. Until this is called the number is -1.
int32_t KDS_KorSys_AttachManikin(KDS_KorSys k, int32_t manikin) {
  const int32_t r = check(k);
  if (r != KDS_OK) return r;
  k->manikin = manikin;
  return KDS_OK;
}

int32_t KDS_KorSys_GetAttachedManikin(KDS_KorSys k, int32_t* manikin) {
  const int32_t r = check(k);
  if (r != KDS_OK) return r;
  if (manikin == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *manikin = k->manikin;
  return KDS_OK;
}

// Brings the list up to date for one workstation. All workstations share that list, so drawing
// alternately on two of them recompiles it at each change. A null computedFor means stale, and
// every change of length, labels or view relies on that.
int32_t KDS_IntUtil_KorSys_Compute(KDS_KorSys k, KDS_Workst ws) {
  if (!live(k)) return KDS_ERR_INVALID_ID;
  // The null test keeps a null workstation from matching the stale mark.
  if (k->computedFor == ws && ws != nullptr) return KDS_OK;
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&k->workst, ws);
  if (slot == nullptr) return KDS_ERR_INVALID_ID;
  if (slot->extra == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  compile(k, *static_cast<const KDS_ViewKorsys*>(slot->extra));
  k->computedFor = ws;
  return KDS_OK;
}

int32_t KDS_IntUtil_KorSys_SetViewKorsys(KDS_Workst ws, const KDS_ViewKorsys* view) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (view == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  int32_t result = KDS_OK;
  forEachRecord([&](KDS_KorSys k) {
    const int32_t r = takeView(k, ws, *view);
    // An error does not stop the pass; the remaining records still get the view and the first
    // error is returned.
    if (r != KDS_OK && result == KDS_OK) result = r;
  });
  return result;
}

int32_t KDS_IntUtil_KorSys_DrawInput(KDS_KorSys k, int32_t flags) {
  const int32_t r = check(k);
  if (r != KDS_OK) return r;
  if (flags & KDS_KORSYS_PICK_AXES) {
    // Replaces the top of the name stack, so the caller must have pushed a name already. The list
    // then pushes its part names above it, giving the pair kind name, part name in a hit.
    glLoadName(g_kind.name);
    glCallList(k->list);
  }
  return KDS_OK;
}

// Searches a hit's names for the kind name directly followed by an axis name of a flagged record.
// If the kind name is 7 and a record's names[2] is 12, the names 7, 12 yield that record with axis
// 2. Returns 1 on a match and 0 for none; a hit on the origin marker gives 0, since names[0] is
// not compared.
int32_t KDS_IntUtil_KorSys_InterpPick(int32_t n, const KDS_KorSys* handles, const int32_t* flags,
                                      int32_t m, const uint32_t* names,
                                      KDS_HandleSelection* payload) {
  if (n <= 0 || handles == nullptr || flags == nullptr || names == nullptr || payload == nullptr)
    return 0;
  for (int32_t i = 0; i < n; ++i) {
    KDS_KorSys k = handles[i];
    if (!live(k)) return KDS_ERR_INVALID_ID;
    if ((flags[i] & KDS_KORSYS_PICK_AXES) == 0) continue;
    for (int32_t j = 0; j + 1 < m; ++j) {
      if (names[j] != g_kind.name) continue;
      for (int a = 1; a <= 3; ++a) {
        if (names[j + 1] == k->names[a]) {
          payload->handle = k;
          payload->second = a;
          return 1;
        }
      }
    }
  }
  return 0;
}

int32_t KDS_IntUtil_KorSys_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_ident, 0, 1, 2, 2) != 0) return KDS_ERR_MEMORY_ALLOC;
  if (KDS_IntUtil_MemList_Init(&g_alloc, 2, 1, 0, 0) != 0) return KDS_ERR_MEMORY_ALLOC;
  const int32_t r = KDS_IntUtil_Get_NameId(&g_kind.name);
  if (r != KDS_OK) return r;
  const KDS_KindEntry kind{drawEntry, nullptr};
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_KORSYS, &kind);
  // Set last, so a start that fails earlier leaves the flag at 0.
  g_kind.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_KorSys_End(void) {
  // Comes first, because destroy still needs g_ident to free the records.
  forEachRecord([](KDS_KorSys k) { destroy(k); });
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_KORSYS, nullptr);
  KDS_IntUtil_MemList_End(&g_ident, 1, "KDS_KORSYS_IDENT");
  KDS_IntUtil_MemList_End(&g_alloc, 1, "KDS_KORSYS_ALLOC");
  g_ident = KDS_MemList{};
  g_alloc = KDS_MemList{};
  g_kind = Kind{};
  return KDS_OK;
}

}  // extern "C"
