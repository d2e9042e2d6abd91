// 3D vectors.
#include "graphic/kdsvect3d.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/str.h"
#include "graphic/kdsattr.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmath.h"
#include "graphic/kdsmemlist.h"
#include "graphic/kdstext.h"
#include "graphic/kdsview.h"

namespace {

struct TypeRow {
  int32_t classBit;
  tColorEnum colour;
  int32_t count;
  uint32_t name;
};

struct Kind {
  int32_t flag = 0;
  uint32_t name = 0;
  int32_t counter = 0;
  ColorMaterial* highlight = nullptr;
  TypeRow types[8] = {{0x100, CE_WHITE, 0, 0},    {0x200, CE_MAGENTA, 0, 0},
                      {0x400, CE_RED, 0, 0},      {0x400, CE_GREEN, 0, 0},
                      {0x400, CE_BLUE, 0, 0},     {0x800, CE_YELLOW, 0, 0},
                      {0x1000, CE_MAGENTA, 0, 0}, {0x2000, CE_YELLOW, 0, 0}};
  KDS_WorkstList workst{0, nullptr};
  KDS_Vect3DWorkst* current = nullptr;  // the block computed last
};
Kind g_kind;
KDS_MemList g_ident;  // "KDS_VECT3D_IDENT"

constexpr KDS_ViewKorsys kUnitView{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

bool ready() { return KDS_IntUtil_PruefeInit(1, g_kind.flag) == 0; }
bool live(const KDS_Vect3DRec* v) {
  return v != nullptr && KDS_IntUtil_MemList_ElemExist(&g_ident, v) == 1;
}
int32_t check(const KDS_Vect3DRec* v) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  return live(v) ? KDS_OK : KDS_ERR_INVALID_ID;
}
bool known(int32_t type) { return type >= 1 && type <= 8; }

std::vector<KDS_Vect3D> records() {
  std::vector<KDS_Vect3D> out;
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    out.push_back(static_cast<KDS_Vect3D>(*slot));
  }
  return out;
}

// Marks a type's list stale on every workstation of the set.
void markType(int32_t type) {
  if (!known(type)) return;
  int32_t cursor = -1;
  while (KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListNext(&g_kind.workst, &cursor)) {
    if (slot->extra != nullptr) static_cast<KDS_Vect3DWorkst*>(slot->extra)->changed[type - 1] = 1;
  }
}

// The vector of a direction and a length; 29 for a too short direction.
int32_t makeVector(const float* direction, double length, float* out) {
  float d[3] = {direction[0], direction[1], direction[2]};
  const int32_t r = KDS_Normalize_Vector3D(d);
  if (r != KDS_OK) return r;
  for (int i = 0; i < 3; ++i) out[i] = length != 1.0 ? static_cast<float>(d[i] * length) : d[i];
  return KDS_OK;
}

float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void freeVector(KDS_Vect3DRec* v) {
  if (v->label != nullptr) StrFreeF2(&v->label, "kdsvect3d", __LINE__);
  if (v->colour != nullptr) CM_Destroy(&v->colour);
  void* block = v;
  KDS_IntUtil_MemList_Free(&g_ident, &block);
}

void releaseLists(KDS_Vect3DWorkst* b) {
  KDS_IntUtil_GetBack_ObjectIds(1, &b->combined);
  KDS_IntUtil_GetBack_ObjectIds(8, b->lists);
}

int32_t drawEntry(KDS_Workst ws, const KDS_Group* g, int32_t /*pass*/) {
  KDS_View view = nullptr;
  KDS_ViewKorsys v{};
  if (KDS_IntUtil_Workst_Inq_ViewID(ws, &view) == KDS_OK && view != nullptr &&
      KDS_IntUtil_View_InqKoordSys(view, v.s) == KDS_OK) {
    KDS_IntUtil_Vect3D_SetViewKorsys(ws, &v);
  }
  const int32_t r = KDS_IntUtil_Vect3D_ComputeTypes(ws, KDS_VECT3D_ALL_CLASSES);
  if (r != KDS_OK) return r;
  if (g->list != -1 && glIsList(static_cast<GLuint>(g->list)))
    glCallList(static_cast<GLuint>(g->list));
  return KDS_OK;
}

}  // namespace

extern "C" {

int32_t KDS_Vect3D_Create(int32_t type, const float* start, const float* direction, double length,
                          int32_t arrows, const char* label, int32_t font, KDS_Vect3D* handle) {
  if (handle == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *handle = nullptr;
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (length == 0.0) return KDS_ERR_INVALID_DATA;
  if (start == nullptr || direction == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  void* mem = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_ident, 1, sizeof(KDS_Vect3DRec), &mem) != 0 || mem == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  auto* v = static_cast<KDS_Vect3DRec*>(mem);
  std::memset(v, 0, sizeof(*v));
  v->number = ++g_kind.counter;
  v->type = type;
  std::memcpy(v->start, start, sizeof(v->start));
  std::memcpy(v->vector, direction, sizeof(v->vector));
  v->arrows = arrows;
  v->font = font;
  // A refused vector is released at once: left in the pool it would be
  // drawn with the live vectors of its type.
  if (label != nullptr) {
    v->label = StrNewF2(label, "kdsvect3d", __LINE__);
    if (v->label == nullptr) {
      freeVector(v);
      return KDS_ERR_MEMORY_ALLOC;
    }
  }
  const int32_t r = makeVector(direction, length, v->vector);
  if (r != KDS_OK) {
    freeVector(v);
    return r;
  }
  const int rc = known(type)
                     ? CM_CreateFromCM(CM_GetConstColor(g_kind.types[type - 1].colour), &v->colour)
                     : CM_CreateFromRGB(0.5f, 0.5f, 0.5f, &v->colour);
  if (rc != 0 || v->colour == nullptr) {
    v->colour = nullptr;
    freeVector(v);
    return KDS_ERR_COLORMATERIAL;
  }
  v->highlight = 0;
  markType(type);
  if (known(type)) ++g_kind.types[type - 1].count;
  *handle = v;
  return KDS_OK;
}

int32_t KDS_Vect3D_Update(KDS_Vect3D v, const float* start, const float* direction, double length) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (length == 0.0) return KDS_ERR_INVALID_DATA;
  const int32_t r = check(v);
  if (r != KDS_OK) return r;
  if (start == nullptr || direction == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  // The new vector first: a refused direction leaves the stored one whole.
  float vector[3];
  const int32_t n = makeVector(direction, length, vector);
  if (n != KDS_OK) return n;
  std::memcpy(v->start, start, sizeof(v->start));
  std::memcpy(v->vector, vector, sizeof(v->vector));
  markType(v->type);
  return KDS_OK;
}

int32_t KDS_Vect3D_Delete(KDS_Vect3D* handle) {
  if (handle == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t r = check(*handle);
  if (r != KDS_OK) return r;
  const int32_t type = (*handle)->type;
  freeVector(*handle);
  markType(type);
  if (known(type)) --g_kind.types[type - 1].count;
  *handle = nullptr;
  return KDS_OK;
}

int32_t KDS_Vect3D_Colour(KDS_Vect3D v, const ColorMaterial* colour) {
  const int32_t r = check(v);
  if (r != KDS_OK) return r;
  if (colour == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (CM_Copy(colour, v->colour) != 0) return KDS_ERR_COLORMATERIAL;
  markType(v->type);
  return KDS_OK;
}

int32_t KDS_Vect3D_GetColour(KDS_Vect3D v, ColorMaterial** colour) {
  const int32_t r = check(v);
  if (r != KDS_OK) return r;
  if (colour == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *colour = v->colour;
  return KDS_OK;
}

int32_t KDS_Vect3D_HighLight(KDS_Vect3D v, int32_t flag) {
  const int32_t r = check(v);
  if (r != KDS_OK) return r;
  if (flag == 0 && v->highlight == 0) {
    v->highlight = 1;
  } else if (flag == 1 && v->highlight != 0) {
    v->highlight = 0;
  } else {
    return KDS_OK;
  }
  markType(v->type);
  return KDS_OK;
}

int32_t KDS_Vect3D_Display(KDS_Workst ws, int32_t mask) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  const int32_t c = mask & KDS_VECT3D_ALL_CLASSES;
  if (c != 0) {
    int32_t already = 0;
    int32_t r = KDS_IntUtil_Workst_ListAdd(&g_kind.workst, ws, sizeof(KDS_Vect3DWorkst), &already);
    if (r != KDS_OK) return r;
    KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&g_kind.workst, ws);
    if (slot == nullptr || slot->extra == nullptr) return KDS_NULL_POINTER_ASSIGNED;
    auto* b = static_cast<KDS_Vect3DWorkst*>(slot->extra);
    if (already) {
      b->requested = c;
      return KDS_OK;
    }
    std::memset(b, 0, sizeof(*b));
    b->view = kUnitView;
    b->requested = c;
    for (int32_t& f : b->changed) f = 1;
    r = KDS_IntUtil_Get_ObjectId(&b->combined);
    for (int i = 0; i < 8 && r == KDS_OK; ++i) r = KDS_IntUtil_Get_ObjectId(&b->lists[i]);
    if (r != KDS_OK) return r;
    glNewList(b->combined, GL_COMPILE);
    glEndList();
    const KDS_Group g{KDS_GROUP_VECT3D, nullptr, static_cast<int32_t>(b->combined)};
    return KDS_IntUtil_Workst_VisGroup(ws, &g);
  }
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&g_kind.workst, ws);
  if (slot == nullptr) return KDS_ERR_INVALID_ID;
  if (slot->extra == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  KDS_Vect3DWorkst block = *static_cast<KDS_Vect3DWorkst*>(slot->extra);
  if (g_kind.current == slot->extra) g_kind.current = nullptr;
  int32_t absent = 0;
  int32_t r = KDS_IntUtil_Workst_ListDel(&g_kind.workst, ws, &absent);
  if (r != KDS_OK || absent) return r;
  const KDS_Group g{KDS_GROUP_VECT3D, nullptr, static_cast<int32_t>(block.combined)};
  r = KDS_IntUtil_Workst_InvisGroup(ws, &g);
  releaseLists(&block);
  return r;
}

int32_t KDS_Vect3D_IsDisplayed(KDS_Workst ws, int32_t mask) {
  if (!ready()) return 0;
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&g_kind.workst, ws);
  if (slot == nullptr || slot->extra == nullptr) return 0;
  return (static_cast<KDS_Vect3DWorkst*>(slot->extra)->compiled & mask) != 0 ? 1 : 0;
}

int32_t KDS_Vect3D_Exist(KDS_Vect3D v) { return ready() && live(v) ? 1 : 0; }

int32_t KDS_IntUtil_Vect3D_SetViewKorsys(KDS_Workst ws, const KDS_ViewKorsys* view) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (view == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&g_kind.workst, ws);
  if (slot == nullptr) return KDS_OK;
  if (slot->extra == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  auto* b = static_cast<KDS_Vect3DWorkst*>(slot->extra);
  if (std::memcmp(&b->view, view, 9 * sizeof(float)) == 0) return KDS_OK;
  b->view = *view;
  for (int32_t& f : b->changed) f = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Vect3D_ComputeTypes(KDS_Workst ws, int32_t mask) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if ((mask & KDS_VECT3D_ALL_CLASSES) == 0) return KDS_OK;
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&g_kind.workst, ws);
  if (slot == nullptr) return KDS_ERR_INVALID_ID;
  if (slot->extra == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  auto* b = static_cast<KDS_Vect3DWorkst*>(slot->extra);
  g_kind.current = b;
  std::vector<KDS_Vect3D> all;
  bool listed = false;
  for (int t = 0; t < 8; ++t) {
    const TypeRow& row = g_kind.types[t];
    if ((row.classBit & mask) == 0 || !b->changed[t]) continue;
    if (row.count > 0) {
      if (!listed) {
        all = records();
        listed = true;
      }
      glNewList(b->lists[t], GL_COMPILE);
      glPushName(row.name);
      for (KDS_Vect3D v : all) {
        if (v->type == t + 1) KDS_IntUtil_Vect3D_DrawVector(b, v);
      }
      glPopName();
      glEndList();
    } else if (glIsList(b->lists[t])) {
      glDeleteLists(b->lists[t], 1);
    }
    b->changed[t] = 0;
  }
  if (b->requested != b->compiled) {
    glNewList(b->combined, GL_COMPILE);
    glLoadName(g_kind.name);
    for (int t = 0; t < 8; ++t) {
      if (g_kind.types[t].classBit & b->requested) glCallList(b->lists[t]);
    }
    glEndList();
    b->compiled = b->requested;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Vect3D_DrawVector(const KDS_Vect3DWorkst* b, const KDS_Vect3DRec* v) {
  const float* s = b->view.s;
  const float* t = b->view.t;
  const float* n = b->view.n;
  const float p[3] = {v->start[0] + v->vector[0], v->start[1] + v->vector[1],
                      v->start[2] + v->vector[2]};
  const float px = dot(p, s) - dot(v->start, s);
  const float py = dot(p, t) - dot(v->start, t);
  const float L = std::sqrt(px * px + py * py);
  const float phi = KDS_IntUtil_KorSys_ScreenAngle(px, py);
  const float len = std::sqrt(dot(v->vector, v->vector));
  const float base = v->type == 8 ? len : 200.0f;
  const float D = len > 0.1f ? base * std::sin(static_cast<float>(M_PI / 2) * L / len) : 0.0f;
  const KDS_PolylineAttr attr{v->highlight ? g_kind.highlight : v->colour, 0, 1.0f};
  KDS_IntUtil_Attr_SetPolyline(&attr);
  glPushName(static_cast<GLuint>(v->number));
  glBegin(GL_LINES);
  glVertex3fv(v->start);
  glVertex3fv(p);
  glEnd();
  const bool head = v->arrows && L > 1;
  if (head || v->label != nullptr) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(p[0], p[1], p[2]);
    glRotatef(static_cast<float>(phi * 180.0 / M_PI), n[0], n[1], n[2]);
    if (head) {
      glBegin(GL_POLYGON);
      glVertex3f(0, 0, 0);
      float q[3];
      for (int c = 0; c < 3; ++c) q[c] = -0.075f * D * s[c] + 0.025f * D * t[c];
      glVertex3fv(q);
      for (int c = 0; c < 3; ++c) q[c] = -0.075f * D * s[c] - 0.025f * D * t[c];
      glVertex3fv(q);
      glVertex3f(0, 0, 0);
      glEnd();
    }
    if (v->label != nullptr) {
      KDS_IntUtil_Text_Print_Anno3D(0.025f * base * s[0], 0.025f * base * s[1],
                                    0.025f * base * s[2], v->label, v->font, 0);
    }
    glPopMatrix();
  }
  glPopName();
  return KDS_OK;
}

int32_t KDS_IntUtil_Vect3D_DrawInput(int32_t mask) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if ((mask & KDS_VECT3D_ALL_CLASSES) == 0 || g_kind.current == nullptr) return KDS_OK;
  glLoadName(g_kind.name);
  for (int t = 0; t < 8; ++t) {
    if ((g_kind.types[t].classBit & g_kind.current->requested & mask) &&
        glIsList(g_kind.current->lists[t])) {
      glCallList(g_kind.current->lists[t]);
    }
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Vect3D_InterpPick(int32_t mask, int32_t m, const uint32_t* names,
                                      KDS_HandleSelection* payload) {
  if (names == nullptr || payload == nullptr) return 0;
  bool found = false;
  uint32_t number = 0;
  for (int32_t j = 0; j + 2 < m; ++j) {
    if (names[j] != g_kind.name) continue;
    for (const TypeRow& row : g_kind.types) {
      if (row.name == names[j + 1] && (row.classBit & mask)) {
        found = true;
        number = names[j + 2];
        break;
      }
    }
  }
  if (!found) return 0;
  payload->handle = nullptr;
  payload->second = 0;
  for (KDS_Vect3D v : records()) {
    if (static_cast<uint32_t>(v->number) == number) {
      payload->handle = v;
      payload->second = v->type;
      break;
    }
  }
  return 1;
}

uint32_t KDS_IntUtil_Vect3D_TypeList(KDS_Workst ws, int32_t type) {
  if (!ready() || !known(type)) return 0;
  KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListSearch(&g_kind.workst, ws);
  if (slot == nullptr || slot->extra == nullptr) return 0;
  return static_cast<KDS_Vect3DWorkst*>(slot->extra)->lists[type - 1];
}

int32_t KDS_IntUtil_Vect3D_Init(void) {
  if (CM_CreateFromCM(KDS_IntUtil_Attr_SharedColour(), &g_kind.highlight) != 0 ||
      g_kind.highlight == nullptr) {
    return KDS_ERR_COLORMATERIAL;
  }
  if (KDS_IntUtil_MemList_Init(&g_ident, 0, 1, 2, 2) != 0) return KDS_ERR_MEMORY_ALLOC;
  KDS_IntUtil_Workst_ListInit(&g_kind.workst);
  int32_t r = KDS_IntUtil_Get_NameId(&g_kind.name);
  for (TypeRow& row : g_kind.types) {
    row.count = 0;
    if (r == KDS_OK) r = KDS_IntUtil_Get_NameId(&row.name);
  }
  if (r != KDS_OK) return r;
  const KDS_KindEntry kind{drawEntry, nullptr};
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_VECT3D, &kind);
  g_kind.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Vect3D_End(void) {
  for (KDS_Vect3D v : records()) freeVector(v);
  int32_t cursor = -1;
  while (KDS_WorkstSlot* slot = KDS_IntUtil_Workst_ListNext(&g_kind.workst, &cursor)) {
    if (slot->extra == nullptr) continue;
    auto* b = static_cast<KDS_Vect3DWorkst*>(slot->extra);
    if (KDS_Workst_Exist(slot->workst) == 1) {
      const KDS_Group g{KDS_GROUP_VECT3D, nullptr, static_cast<int32_t>(b->combined)};
      KDS_IntUtil_Workst_InvisGroup(slot->workst, &g);
    }
    releaseLists(b);
  }
  KDS_IntUtil_Workst_SetKind(KDS_GROUP_VECT3D, nullptr);
  int32_t result = KDS_OK;
  if (g_kind.highlight != nullptr && CM_Destroy(&g_kind.highlight) != 0)
    result = KDS_ERR_COLORMATERIAL;
  KDS_IntUtil_Workst_ListEnd(&g_kind.workst);
  KDS_IntUtil_MemList_End(&g_ident, 1, "KDS_VECT3D_IDENT");
  g_ident = KDS_MemList{};
  g_kind = Kind{};
  return result;
}

}  // extern "C"
