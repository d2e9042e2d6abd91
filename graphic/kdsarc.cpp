// Animated arcs and joint-angle arcs.
#include "graphic/kdsarc.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "graphic/kdsattr.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmemlist.h"
#include "graphic/kdstext.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kStaticPoints = 123;
constexpr std::size_t kTextSize = 50;
constexpr int32_t kCategories = 5;
const char kDegree[] = "\xB0";

const KDS_MinMaxBox kEmptyBox{1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f};

void widen(KDS_MinMaxBox& b, const KDS_Float3& p) {
  if (p.x < b.xmin) b.xmin = p.x;
  if (p.x > b.xmax) b.xmax = p.x;
  if (p.y < b.ymin) b.ymin = p.y;
  if (p.y > b.ymax) b.ymax = p.y;
  if (p.z < b.zmin) b.zmin = p.z;
  if (p.z > b.zmax) b.zmax = p.z;
}

// Merges a stored box into the caller's: every stored extreme is compared
// with both ends of its axis, so the result is the union.
void merge(KDS_MinMaxBox& into, const KDS_MinMaxBox& b) {
  const float xs[2] = {b.xmin, b.xmax}, ys[2] = {b.ymin, b.ymax}, zs[2] = {b.zmin, b.zmax};
  for (int i = 0; i < 2; ++i) {
    if (xs[i] > -1.0e19f && xs[i] < 1.0e19f) {
      if (xs[i] < into.xmin) into.xmin = xs[i];
      if (xs[i] > into.xmax) into.xmax = xs[i];
    }
    if (ys[i] > -1.0e19f && ys[i] < 1.0e19f) {
      if (ys[i] < into.ymin) into.ymin = ys[i];
      if (ys[i] > into.ymax) into.ymax = ys[i];
    }
    if (zs[i] > -1.0e19f && zs[i] < 1.0e19f) {
      if (zs[i] < into.zmin) into.zmin = zs[i];
      if (zs[i] > into.zmax) into.zmax = zs[i];
    }
  }
}

// The arc points of one build: a static buffer for the tessellation's
// counts, the kind's point pool beyond them.
class ArcPoints {
 public:
  ArcPoints(KDS_MemList* pool) : pool_(pool) {}
  ~ArcPoints() {
    if (heap_ != nullptr) {
      void* block = heap_;
      KDS_IntUtil_MemList_Free(pool_, &block);
    }
  }
  ArcPoints(const ArcPoints&) = delete;
  ArcPoints& operator=(const ArcPoints&) = delete;
  // Tessellates the circle; the tessellation's code (29) or 7.
  int32_t compute(const KDS_CircleDef& c) {
    n_ = KDS_IntUtil_NumPointsOfCircle(&c);
    points_ = buffer_;
    if (n_ > kStaticPoints) {
      void* block = nullptr;
      if (KDS_IntUtil_MemList_Alloc(pool_, n_, sizeof(KDS_Float3), &block) != 0 ||
          block == nullptr) {
        return KDS_ERR_MEMORY_ALLOC;
      }
      heap_ = static_cast<KDS_Float3*>(block);
      points_ = heap_;
    }
    return KDS_IntUtil_CirclePoints(&c, n_, points_);
  }
  int32_t size() const { return n_; }
  const KDS_Float3& operator[](int32_t i) const { return points_[i]; }

 private:
  KDS_MemList* pool_;
  KDS_Float3 buffer_[kStaticPoints];
  KDS_Float3* heap_ = nullptr;
  KDS_Float3* points_ = buffer_;
  int32_t n_ = 0;
};

void vertex(const KDS_Float3& p) { glVertex3f(p.x, p.y, p.z); }

void strip(const ArcPoints& pts) {
  glBegin(GL_LINE_STRIP);
  for (int32_t i = 0; i < pts.size(); ++i) vertex(pts[i]);
  glEnd();
}

// ---- Animated arcs ----

struct AnimKind {
  int32_t flag = 0;
  int32_t counter = 0;
  uint32_t group = 0;
  uint32_t name = 0;
  KDS_WorkstList workst{0, nullptr};
};
AnimKind g_anim;
KDS_MemList g_animIdent;
KDS_MemList g_animAlloc;

}  // namespace

struct KDS_AnimArc {
  int32_t number;
  ColorMaterial* colour;
  uint32_t list;
  KDS_MinMaxBox box;
};

struct KDS_Arc3D {
  int32_t number;
  ColorMaterial* colour;
  uint32_t list;
  KDS_MinMaxBox box;
  int32_t category;
  int32_t direction;
  int32_t labelPosition;
  char* name;
  double current;
  KDS_CircleDef circle;
  // What the last build printed.
  int32_t labelCount;
  char labels[3][kTextSize];
  float labelPositions[3][3];
};

namespace {

bool animReady() { return KDS_IntUtil_PruefeInit(1, g_anim.flag) == 0; }

bool animValid(const KDS_AnimArc* a) {
  return a != nullptr && KDS_IntUtil_MemList_ElemExist(&g_animIdent, a) == 1;
}

std::vector<KDS_AnimArc*> animRecords() {
  std::vector<KDS_AnimArc*> all;
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_animIdent, &cursor)) {
    all.push_back(static_cast<KDS_AnimArc*>(*slot));
  }
  return all;
}

void compileAnimGroup() {
  glNewList(g_anim.group, GL_COMPILE);
  glLoadName(g_anim.name);
  for (const KDS_AnimArc* a : animRecords()) glCallList(a->list);
  glEndList();
}

int32_t buildAnim(KDS_AnimArc* a, const KDS_CircleDef& circle, const double* apex, double current) {
  ArcPoints pts(&g_animAlloc);
  int32_t r = pts.compute(circle);
  if (r != KDS_OK) return r;
  KDS_CircleDef at = circle;
  at.start = at.end = current;
  KDS_Float3 cur{};
  r = KDS_IntUtil_CirclePoints(&at, 1, &cur);
  if (r != KDS_OK) return r;
  const KDS_Float3 p{static_cast<float>(apex[0]), static_cast<float>(apex[1]),
                     static_cast<float>(apex[2])};
  const int32_t n = pts.size();
  glNewList(a->list, GL_COMPILE);
  const KDS_PolylineAttr attr{a->colour, KDS_LINE_SOLID, 1.0f};
  KDS_IntUtil_Attr_SetPolyline(&attr);
  glBegin(GL_LINES);
  vertex(p);
  vertex(pts[0]);
  vertex(p);
  vertex(pts[n - 1]);
  glEnd();
  glPushName(static_cast<GLuint>(a->number));
  strip(pts);
  glPopName();
  const KDS_PolylineAttr plain{nullptr, KDS_LINE_SOLID, 1.0f};
  KDS_IntUtil_Attr_SetPolylineNoCol(&plain);
  KDS_IntUtil_Attr_SetPolylineCol(CM_GetConstColor(CE_RED));
  glBegin(GL_LINES);
  vertex(p);
  vertex(cur);
  glEnd();
  glEndList();
  for (int32_t i = 0; i < n; ++i) widen(a->box, pts[i]);
  widen(a->box, p);
  widen(a->box, cur);
  return KDS_OK;
}

void freeAnim(KDS_AnimArc* a) {
  KDS_IntUtil_GetBack_ObjectIds(1, &a->list);
  if (a->colour != nullptr) CM_Destroy(&a->colour);
  void* block = a;
  KDS_IntUtil_MemList_Free(&g_animIdent, &block);
}

// ---- Joint-angle arcs ----

struct Arc3DKind {
  int32_t flag = 0;
  int32_t counter = 0;
  uint32_t groups[kCategories] = {};
  uint32_t names[kCategories] = {};
  KDS_WorkstList workst[kCategories] = {};
};
Arc3DKind g_arc;
KDS_MemList g_arcIdent;
KDS_MemList g_arcAlloc;

bool arcReady() { return KDS_IntUtil_PruefeInit(1, g_arc.flag) == 0; }

bool arcValid(const KDS_Arc3D* a) {
  return a != nullptr && KDS_IntUtil_MemList_ElemExist(&g_arcIdent, a) == 1;
}

bool category(int32_t c) { return c >= 0 && c < kCategories; }

std::vector<KDS_Arc3D*> arcRecords() {
  std::vector<KDS_Arc3D*> all;
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_arcIdent, &cursor)) {
    all.push_back(static_cast<KDS_Arc3D*>(*slot));
  }
  return all;
}

void compileArcGroup(int32_t c) {
  glNewList(g_arc.groups[c], GL_COMPILE);
  glLoadName(g_arc.names[c]);
  for (const KDS_Arc3D* a : arcRecords()) {
    if (a->category == c) glCallList(a->list);
  }
  glEndList();
}

// Copies at most 49 bytes of `text` into a label slot.
void putLabel(KDS_Arc3D* a, const std::string& text, const KDS_Float3& at) {
  const int32_t i = a->labelCount++;
  const std::size_t n = text.size() < kTextSize - 1 ? text.size() : kTextSize - 1;
  std::memcpy(a->labels[i], text.data(), n);
  a->labels[i][n] = '\0';
  a->labelPositions[i][0] = at.x;
  a->labelPositions[i][1] = at.y;
  a->labelPositions[i][2] = at.z;
  KDS_IntUtil_Text_Print_Anno3D(at.x, at.y, at.z, a->labels[i], 0, 0);
}

std::string limitLabel(const char* name, const char* which, double degrees) {
  char text[kTextSize];
  if (name != nullptr) {
    std::snprintf(text, sizeof text, "%s(%s) = %.1f%s", name, which, degrees, kDegree);
  } else {
    std::snprintf(text, sizeof text, "%s = %.1f%s", which, degrees, kDegree);
  }
  return text;
}

int32_t labelIndex(const KDS_Arc3D* a, int32_t n) {
  double index = 0;
  switch (a->labelPosition) {
    case 1:
      index = 0;
      break;
    case 2:
      index = n - 1;
      break;
    case 3: {
      const double f = (a->current - a->circle.start) / (a->circle.end - a->circle.start);
      index = std::trunc(f * (n - 1));
      break;
    }
    default:
      index = n / 2;
      break;
  }
  if (!(index >= 0)) return 0;  // negative, or no number for an arc of no sweep
  if (index >= n) return n - 1;
  return static_cast<int32_t>(index);
}

int32_t buildArc(KDS_Arc3D* a) {
  ArcPoints pts(&g_arcAlloc);
  const int32_t r = pts.compute(a->circle);
  if (r != KDS_OK) return r;
  const int32_t n = pts.size();
  const KDS_CircleDef& c = a->circle;
  const KDS_Float3 C{static_cast<float>(c.centre[0]), static_cast<float>(c.centre[1]),
                     static_cast<float>(c.centre[2])};
  KDS_Float3 F = pts[0], L = pts[n - 1];
  const bool named = a->category == 3 || a->category == 4;
  if (named) {
    F = {C.x + (F.x - C.x) * 1.066f, C.y + (F.y - C.y) * 1.066f, C.z + (F.z - C.z) * 1.066f};
    L = {C.x + (L.x - C.x) * 1.066f, C.y + (L.y - C.y) * 1.066f, C.z + (L.z - C.z) * 1.066f};
  }
  a->labelCount = 0;
  glNewList(a->list, GL_COMPILE);
  const KDS_PolylineAttr attr{a->colour, KDS_LINE_SOLID, 1.0f};
  KDS_IntUtil_Attr_SetPolyline(&attr);
  glBegin(GL_LINES);
  vertex(C);
  vertex(F);
  vertex(C);
  vertex(L);
  glEnd();
  glPushName(static_cast<GLuint>(a->number));
  strip(pts);
  glPopName();
  const double shown =
      a->direction == 1 ? (c.start - c.end) * 180.0 / kPi : (c.end - c.start) * 180.0 / kPi;
  const double value = a->labelPosition == 3 ? a->current * 180.0 / kPi : shown;
  char number[kTextSize];
  if (StrFromDoubleDP(number, sizeof number, value, 1) < 0) number[0] = '\0';
  std::string text = number;
  double d = 5.0;
  if (named) {
    if (a->name != nullptr) text = std::string(a->name) + " = " + text;
    text += kDegree;
    d = c.radius * 0.02;
  }
  const float df = static_cast<float>(d);
  const KDS_Float3& at = pts[labelIndex(a, n)];
  putLabel(a, text, {at.x + df, at.y + df, at.z + df});
  const double startDeg = c.start * 180.0 / kPi, endDeg = c.end * 180.0 / kPi;
  if (a->category == 4 && std::fabs(startDeg - endDeg) >= 0.1) {
    putLabel(a, limitLabel(a->name, "min", startDeg),
             {(C.x + F.x) / 2 + df, (C.y + F.y) / 2 + df, (C.z + F.z) / 2 + df});
    putLabel(a, limitLabel(a->name, "max", endDeg),
             {(C.x + L.x) / 2 + df, (C.y + L.y) / 2 + df, (C.z + L.z) / 2 + df});
  }
  glEndList();
  for (int32_t i = 0; i < n; ++i) widen(a->box, pts[i]);
  widen(a->box, C);
  widen(a->box, F);
  widen(a->box, L);
  return KDS_OK;
}

void freeArc(KDS_Arc3D* a) {
  if (a->name != nullptr) StrFreeF2(&a->name, "kdsarc", __LINE__);
  KDS_IntUtil_GetBack_ObjectIds(1, &a->list);
  if (a->colour != nullptr) CM_Destroy(&a->colour);
  void* block = a;
  KDS_IntUtil_MemList_Free(&g_arcIdent, &block);
}

}  // namespace

extern "C" {

// ---- Animated arcs ----

int32_t KDS_IntUtil_AnimArc_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_animIdent, 0, 1, 8, 8) != 0 ||
      KDS_IntUtil_MemList_Init(&g_animAlloc, 2, 1, 0, 0) != 0) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  g_anim = AnimKind{};
  KDS_IntUtil_Workst_ListInit(&g_anim.workst);
  int32_t r = KDS_IntUtil_Get_ObjectId(&g_anim.group);
  if (r == KDS_OK) r = KDS_IntUtil_Get_NameId(&g_anim.name);
  if (r != KDS_OK) return r;
  g_anim.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_AnimArc_End(void) {
  for (KDS_AnimArc* a : animRecords()) freeAnim(a);
  const KDS_Group g{KDS_GROUP_ANIMARC, nullptr, static_cast<int32_t>(g_anim.group)};
  KDS_IntUtil_Workst_InvisTotal(&g);
  KDS_IntUtil_Workst_ListEnd(&g_anim.workst);
  KDS_IntUtil_GetBack_ObjectIds(1, &g_anim.group);
  KDS_IntUtil_GetBack_NameIds(1, &g_anim.name);
  KDS_IntUtil_MemList_End(&g_animIdent, 1, "KDS_ANIMARC_IDENT");
  KDS_IntUtil_MemList_End(&g_animAlloc, 1, "KDS_ANIMARC_ALLOC");
  g_anim.flag = 0;
  return KDS_OK;
}

int32_t KDS_AnimArc_Create(const ColorMaterial* colour, const KDS_CircleDef* circle,
                           const double* apex, double current, KDS_AnimArcHandle* out) {
  if (!animReady()) return KDS_ERR_NOT_INITIALIZED;
  if (out == nullptr || circle == nullptr || apex == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *out = nullptr;
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_animIdent, 1, sizeof(KDS_AnimArc), &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  auto* a = static_cast<KDS_AnimArc*>(block);
  std::memset(a, 0, sizeof *a);
  a->number = ++g_anim.counter;
  a->box = kEmptyBox;
  // A record that fails to build is released at once: no caller holds it,
  // and it must not count as an arc of the kind.
  int32_t r = CM_CreateFromCM(colour, &a->colour) != 0 ? KDS_ERR_COLORMATERIAL : KDS_OK;
  if (r == KDS_OK) r = KDS_IntUtil_Get_ObjectId(&a->list);
  if (r == KDS_OK) r = buildAnim(a, *circle, apex, current);
  if (r != KDS_OK) {
    freeAnim(a);
    return r;
  }
  compileAnimGroup();
  *out = a;
  return KDS_OK;
}

int32_t KDS_AnimArc_Update(KDS_AnimArcHandle a, const KDS_CircleDef* circle, const double* apex,
                           double current) {
  if (!animReady()) return KDS_ERR_NOT_INITIALIZED;
  if (!animValid(a)) return KDS_ERR_INVALID_ID;
  if (circle == nullptr || apex == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  a->box = kEmptyBox;
  return buildAnim(a, *circle, apex, current);
}

int32_t KDS_AnimArc_Delete(KDS_AnimArcHandle* arc) {
  if (!animReady()) return KDS_ERR_NOT_INITIALIZED;
  if (arc == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (!animValid(*arc)) return KDS_ERR_INVALID_ID;
  KDS_AnimArc* a = *arc;
  KDS_IntUtil_GetBack_ObjectIds(1, &a->list);
  const int32_t destroyed = CM_Destroy(&a->colour);
  void* block = a;
  KDS_IntUtil_MemList_Free(&g_animIdent, &block);
  compileAnimGroup();
  *arc = nullptr;
  return destroyed != 0 ? KDS_ERR_COLORMATERIAL : KDS_OK;
}

int32_t KDS_AnimArc_Display(KDS_Workst ws) {
  if (!animReady()) return KDS_ERR_NOT_INITIALIZED;
  if (KDS_Workst_Exist(ws) == 0) return KDS_ERR_INVALID_ID;
  int32_t already = 0;
  const int32_t r = KDS_IntUtil_Workst_ListAdd(&g_anim.workst, ws, 0, &already);
  if (r != KDS_OK || already) return r;
  if (!glIsList(g_anim.group)) compileAnimGroup();
  const KDS_Group g{KDS_GROUP_ANIMARC, nullptr, static_cast<int32_t>(g_anim.group)};
  return KDS_IntUtil_Workst_VisGroup(ws, &g);
}

int32_t KDS_AnimArc_UnDisplay(KDS_Workst ws) {
  if (!animReady()) return KDS_ERR_NOT_INITIALIZED;
  if (KDS_Workst_Exist(ws) == 0) return KDS_ERR_INVALID_ID;
  int32_t absent = 0;
  const int32_t r = KDS_IntUtil_Workst_ListDel(&g_anim.workst, ws, &absent);
  if (r != KDS_OK || absent) return r;
  const KDS_Group g{KDS_GROUP_ANIMARC, nullptr, static_cast<int32_t>(g_anim.group)};
  return KDS_IntUtil_Workst_InvisGroup(ws, &g);
}

int32_t KDS_AnimArc_Exist(KDS_AnimArcHandle a) { return animReady() && animValid(a) ? 1 : 0; }

int32_t KDS_AnimArc_IsDisplayed(KDS_AnimArcHandle a, KDS_Workst ws) {
  if (!animReady() || !animValid(a)) return 0;
  return KDS_IntUtil_Workst_ListSearch(&g_anim.workst, ws) != nullptr ? 1 : 0;
}

int32_t KDS_AnimArc_GetMinMaxBox(KDS_Workst ws, int32_t* empty, KDS_MinMaxBox* box) {
  if (!animReady()) return KDS_ERR_NOT_INITIALIZED;
  if (empty == nullptr || box == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *empty = 1;
  *box = kEmptyBox;
  if (KDS_IntUtil_Workst_ListSearch(&g_anim.workst, ws) == nullptr) return KDS_OK;
  for (const KDS_AnimArc* a : animRecords()) {
    merge(*box, a->box);
    *empty = 0;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_AnimArc_DrawInput(KDS_AnimArcHandle a, int32_t flags) {
  if (!animReady()) return KDS_ERR_NOT_INITIALIZED;
  if (!animValid(a)) return KDS_ERR_INVALID_ID;
  if ((flags & KDS_PICK_ANIMARC) == 0) return KDS_OK;
  glLoadName(g_anim.name);
  glCallList(a->list);
  return KDS_OK;
}

int32_t KDS_IntUtil_AnimArc_InterpPick(int32_t count, void* const* candidates, const int32_t* flags,
                                       int32_t m, const uint32_t* names, void** result) {
  if (!animReady() || candidates == nullptr || flags == nullptr || names == nullptr ||
      result == nullptr) {
    return 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    auto* a = static_cast<KDS_AnimArc*>(candidates[i]);
    if (!animValid(a) || (flags[i] & KDS_PICK_ANIMARC) == 0) continue;
    for (int32_t j = 0; j + 1 < m; ++j) {
      if (names[j] == g_anim.name && names[j + 1] == static_cast<uint32_t>(a->number)) {
        *result = a;
        return 1;
      }
    }
  }
  return 0;
}

uint32_t KDS_IntUtil_AnimArc_GroupList(void) { return animReady() ? g_anim.group : 0; }

uint32_t KDS_IntUtil_AnimArc_List(KDS_AnimArcHandle a) {
  return animReady() && animValid(a) ? a->list : 0;
}

int32_t KDS_IntUtil_AnimArc_InqBox(KDS_AnimArcHandle a, KDS_MinMaxBox* box) {
  if (!animReady()) return KDS_ERR_NOT_INITIALIZED;
  if (!animValid(a)) return KDS_ERR_INVALID_ID;
  if (box == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *box = a->box;
  return KDS_OK;
}

int32_t KDS_IntUtil_AnimArc_Number(KDS_AnimArcHandle a) {
  return animReady() && animValid(a) ? a->number : 0;
}

uint32_t KDS_IntUtil_AnimArc_SelectName(void) { return g_anim.name; }

// ---- Joint-angle arcs ----

int32_t KDS_IntUtil_Arc3D_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_arcIdent, 0, 1, 8, 8) != 0 ||
      KDS_IntUtil_MemList_Init(&g_arcAlloc, 2, 1, 0, 0) != 0) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  g_arc = Arc3DKind{};
  for (int32_t c = 0; c < kCategories; ++c) {
    KDS_IntUtil_Workst_ListInit(&g_arc.workst[c]);
    int32_t r = KDS_IntUtil_Get_ObjectId(&g_arc.groups[c]);
    if (r == KDS_OK) r = KDS_IntUtil_Get_NameId(&g_arc.names[c]);
    if (r != KDS_OK) return r;
  }
  g_arc.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Arc3D_End(void) {
  for (KDS_Arc3D* a : arcRecords()) freeArc(a);
  for (int32_t c = 0; c < kCategories; ++c) {
    const KDS_Group g{KDS_GROUP_JOINTARC, nullptr, static_cast<int32_t>(g_arc.groups[c])};
    KDS_IntUtil_Workst_InvisTotal(&g);
    KDS_IntUtil_Workst_ListEnd(&g_arc.workst[c]);
  }
  KDS_IntUtil_GetBack_ObjectIds(kCategories, g_arc.groups);
  KDS_IntUtil_GetBack_NameIds(kCategories, g_arc.names);
  KDS_IntUtil_MemList_End(&g_arcIdent, 1, "KDS_ARC3D_IDENT");
  KDS_IntUtil_MemList_End(&g_arcAlloc, 1, "KDS_ARC3D_ALLOC");
  g_arc.flag = 0;
  return KDS_OK;
}

int32_t KDS_Arc3D_Create(const ColorMaterial* colour, const KDS_CircleDef* circle, int32_t cat,
                         int32_t direction, int32_t labelPosition, const char* name, double current,
                         KDS_Arc3DHandle* out) {
  if (!arcReady()) return KDS_ERR_NOT_INITIALIZED;
  if (out == nullptr || circle == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *out = nullptr;
  if (!category(cat)) return KDS_ERR_INVALID_DATA;
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_arcIdent, 1, sizeof(KDS_Arc3D), &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  auto* a = static_cast<KDS_Arc3D*>(block);
  std::memset(a, 0, sizeof *a);
  a->number = ++g_arc.counter;
  a->box = kEmptyBox;
  a->category = cat;
  a->direction = direction;
  a->labelPosition = labelPosition;
  a->current = current;
  a->circle = *circle;
  int32_t r = KDS_OK;
  if (name != nullptr && (a->name = StrNewF2(name, "kdsarc", __LINE__)) == nullptr) {
    r = KDS_ERR_MEMORY_ALLOC;
  }
  if (r == KDS_OK && CM_CreateFromCM(colour, &a->colour) != 0) r = KDS_ERR_COLORMATERIAL;
  if (r == KDS_OK) r = KDS_IntUtil_Get_ObjectId(&a->list);
  if (r == KDS_OK) r = buildArc(a);
  if (r != KDS_OK) {
    freeArc(a);  // as for animated arcs: no half-built record stays behind
    return r;
  }
  compileArcGroup(cat);
  *out = a;
  return KDS_OK;
}

int32_t KDS_Arc3D_Update(KDS_Arc3DHandle a, const KDS_CircleDef* circle) {
  if (!arcReady()) return KDS_ERR_NOT_INITIALIZED;
  if (!arcValid(a)) return KDS_ERR_INVALID_ID;
  if (circle == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  a->box = kEmptyBox;
  a->circle = *circle;
  return buildArc(a);
}

int32_t KDS_Arc3D_Delete(KDS_Arc3DHandle* arc) {
  if (!arcReady()) return KDS_ERR_NOT_INITIALIZED;
  if (arc == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (!arcValid(*arc)) return KDS_ERR_INVALID_ID;
  KDS_Arc3D* a = *arc;
  const int32_t cat = a->category;
  if (a->name != nullptr) StrFreeF2(&a->name, "kdsarc", __LINE__);
  KDS_IntUtil_GetBack_ObjectIds(1, &a->list);
  const int32_t destroyed = CM_Destroy(&a->colour);
  void* block = a;
  KDS_IntUtil_MemList_Free(&g_arcIdent, &block);
  compileArcGroup(cat);
  *arc = nullptr;
  return destroyed != 0 ? KDS_ERR_COLORMATERIAL : KDS_OK;
}

int32_t KDS_Arc3D_Display(KDS_Workst ws, int32_t cat) {
  if (!arcReady()) return KDS_ERR_NOT_INITIALIZED;
  if (!category(cat)) return KDS_ERR_INVALID_DATA;
  if (KDS_Workst_Exist(ws) == 0) return KDS_ERR_INVALID_ID;
  int32_t already = 0;
  const int32_t r = KDS_IntUtil_Workst_ListAdd(&g_arc.workst[cat], ws, 0, &already);
  if (r != KDS_OK || already) return r;
  if (!glIsList(g_arc.groups[cat])) compileArcGroup(cat);
  const KDS_Group g{KDS_GROUP_JOINTARC, nullptr, static_cast<int32_t>(g_arc.groups[cat])};
  return KDS_IntUtil_Workst_VisGroup(ws, &g);
}

int32_t KDS_Arc3D_UnDisplay(KDS_Workst ws, int32_t cat) {
  if (!arcReady()) return KDS_ERR_NOT_INITIALIZED;
  if (!category(cat)) return KDS_ERR_INVALID_DATA;
  if (KDS_Workst_Exist(ws) == 0) return KDS_ERR_INVALID_ID;
  int32_t absent = 0;
  const int32_t r = KDS_IntUtil_Workst_ListDel(&g_arc.workst[cat], ws, &absent);
  if (r != KDS_OK || absent) return r;
  const KDS_Group g{KDS_GROUP_JOINTARC, nullptr, static_cast<int32_t>(g_arc.groups[cat])};
  return KDS_IntUtil_Workst_InvisGroup(ws, &g);
}

int32_t KDS_Arc3D_Exist(KDS_Arc3DHandle a) { return arcReady() && arcValid(a) ? 1 : 0; }

int32_t KDS_Arc3D_IsDisplayed(KDS_Arc3DHandle a, KDS_Workst ws) {
  if (!arcReady() || !arcValid(a)) return 0;
  return KDS_IntUtil_Workst_ListSearch(&g_arc.workst[a->category], ws) != nullptr ? 1 : 0;
}

int32_t KDS_Arc3D_GetMinMaxBox(KDS_Workst ws, int32_t* empty, KDS_MinMaxBox* box) {
  if (!arcReady()) return KDS_ERR_NOT_INITIALIZED;
  if (empty == nullptr || box == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *empty = 1;
  *box = kEmptyBox;
  bool shown[kCategories];
  for (int32_t c = 0; c < kCategories; ++c) {
    shown[c] = KDS_IntUtil_Workst_ListSearch(&g_arc.workst[c], ws) != nullptr;
  }
  for (const KDS_Arc3D* a : arcRecords()) {
    if (!shown[a->category]) continue;
    merge(*box, a->box);
    *empty = 0;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Arc3D_InqLabels(KDS_Arc3DHandle a, int32_t* count, char texts[3][50],
                                    float positions[3][3]) {
  if (!arcReady()) return KDS_ERR_NOT_INITIALIZED;
  if (!arcValid(a)) return KDS_ERR_INVALID_ID;
  if (count != nullptr) *count = a->labelCount;
  for (int32_t i = 0; i < a->labelCount; ++i) {
    if (texts != nullptr) std::memcpy(texts[i], a->labels[i], kTextSize);
    if (positions != nullptr) std::memcpy(positions[i], a->labelPositions[i], sizeof(float) * 3);
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Arc3D_InqBox(KDS_Arc3DHandle a, KDS_MinMaxBox* box) {
  if (!arcReady()) return KDS_ERR_NOT_INITIALIZED;
  if (!arcValid(a)) return KDS_ERR_INVALID_ID;
  if (box == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *box = a->box;
  return KDS_OK;
}

uint32_t KDS_IntUtil_Arc3D_GroupList(int32_t cat) {
  return arcReady() && category(cat) ? g_arc.groups[cat] : 0;
}

}  // extern "C"
