// Target lines.
#include "graphic/kdstargetl.h"

#include <GL/gl.h>

#include <vector>

#include "graphic/kdsattr.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmarker.h"
#include "graphic/kdsmemlist.h"

struct KDS_TargetLine {
  int32_t kind;
  float start[3];
  float end[3];
  uint32_t list;
  int32_t builds;
};

namespace {

struct KindRow {
  int32_t category, subtype, kind;
};
const KindRow kKinds[] = {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {1, 0, 1}, {1, 3, 5}, {2, 3, 5}};

struct Kind {
  int32_t flag = 0;
  uint32_t group = 0;
};
Kind g_kind;
KDS_MemList g_ident;

bool ready() { return KDS_IntUtil_PruefeInit(1, g_kind.flag) == 0; }

bool valid(const KDS_TargetLine* l) {
  return l != nullptr && KDS_IntUtil_MemList_ElemExist(&g_ident, l) == 1;
}

void build(KDS_TargetLine* l) {
  glNewList(l->list, GL_COMPILE);
  const KDS_PolylineAttr line{CM_GetConstColor(CE_MAGENTA), KDS_LINE_DASHDOT, 1.0f};
  KDS_IntUtil_Attr_SetPolyline(&line);
  glBegin(GL_LINE_STRIP);
  glVertex3fv(l->start);
  glVertex3fv(l->end);
  glEnd();
  const KDS_PolymarkerAttr startMarker{CM_GetConstColor(CE_YELLOW), 3, 7.0f / 3};
  KDS_IntUtil_Attr_SetPolymarker(&startMarker);
  KDS_IntUtil_Marker_Draw(l->start, startMarker.markerType, startMarker.markerSize);
  const KDS_PolymarkerAttr endMarker{CM_GetConstColor(CE_WHITE), 4, 5.0f / 3};
  KDS_IntUtil_Attr_SetPolymarker(&endMarker);
  KDS_IntUtil_Marker_Draw(l->end, endMarker.markerType, endMarker.markerSize);
  glEndList();
  ++l->builds;
}

void compileGroup() {
  glNewList(g_kind.group, GL_COMPILE);
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    glCallList(static_cast<const KDS_TargetLine*>(*slot)->list);
  }
  glEndList();
}

void freeLine(KDS_TargetLine* l) {
  KDS_IntUtil_GetBack_ObjectIds(1, &l->list);
  void* block = l;
  KDS_IntUtil_MemList_Free(&g_ident, &block);
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_TargetLine_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_ident, 0, 1, 8, 8) != 0) return KDS_ERR_MEMORY_ALLOC;
  g_kind = Kind{};
  const int32_t r = KDS_IntUtil_Get_ObjectId(&g_kind.group);
  if (r != KDS_OK) return r;
  g_kind.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_TargetLine_End(void) {
  std::vector<KDS_TargetLine*> lines;
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    lines.push_back(static_cast<KDS_TargetLine*>(*slot));
  }
  for (KDS_TargetLine* l : lines) freeLine(l);
  const KDS_Group group{KDS_GROUP_TARGETLINE, nullptr, static_cast<int32_t>(g_kind.group)};
  KDS_IntUtil_Workst_InvisTotal(&group);
  KDS_IntUtil_GetBack_ObjectIds(1, &g_kind.group);
  KDS_IntUtil_MemList_End(&g_ident, 1, "KDS_TARGETLINE_IDENT");
  g_kind.flag = 0;
  return KDS_OK;
}

int32_t KDS_TargetLine_Create(int32_t category, int32_t subtype, const float* start,
                              const float* end, KDS_TargetLineHandle* out) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (out == nullptr || start == nullptr || end == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *out = nullptr;
  int32_t kind = 0;
  for (const KindRow& row : kKinds) {
    if (row.category == category && row.subtype == subtype) kind = row.kind;
  }
  if (kind == 0) return KDS_ERR_INVALID_DATA;
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_ident, 1, sizeof(KDS_TargetLine), &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  auto* l = static_cast<KDS_TargetLine*>(block);
  *l = KDS_TargetLine{};
  l->kind = kind;
  for (int i = 0; i < 3; ++i) {
    l->start[i] = start[i];
    l->end[i] = end[i];
  }
  const int32_t r = KDS_IntUtil_Get_ObjectId(&l->list);
  if (r != KDS_OK) return r;
  build(l);
  compileGroup();
  *out = l;
  return KDS_OK;
}

int32_t KDS_TargetLine_Update(KDS_TargetLineHandle l, const float* start, const float* end) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(l)) return KDS_ERR_INVALID_ID;
  if (start == nullptr || end == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  bool same = true;
  for (int i = 0; i < 3; ++i) same = same && start[i] == l->start[i] && end[i] == l->end[i];
  if (same) return KDS_OK;
  for (int i = 0; i < 3; ++i) {
    l->start[i] = start[i];
    l->end[i] = end[i];
  }
  build(l);
  return KDS_OK;
}

int32_t KDS_TargetLine_Delete(KDS_TargetLineHandle* line) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (line == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (!valid(*line)) return KDS_ERR_INVALID_ID;
  freeLine(*line);
  compileGroup();
  *line = nullptr;
  return KDS_OK;
}

int32_t KDS_TargetLine_Display(KDS_Workst workst) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (KDS_Workst_Exist(workst) == 0) return KDS_ERR_INVALID_ID;
  if (!glIsList(g_kind.group)) return KDS_OK;
  const KDS_Group g{KDS_GROUP_TARGETLINE, nullptr, static_cast<int32_t>(g_kind.group)};
  return KDS_IntUtil_Workst_VisGroup(workst, &g);
}

int32_t KDS_TargetLine_UnDisplay(KDS_Workst workst) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (KDS_Workst_Exist(workst) == 0) return KDS_ERR_INVALID_ID;
  const KDS_Group g{KDS_GROUP_TARGETLINE, nullptr, static_cast<int32_t>(g_kind.group)};
  return KDS_IntUtil_Workst_InvisGroup(workst, &g);
}

int32_t KDS_TargetLine_Exist(KDS_TargetLineHandle l) { return ready() && valid(l) ? 1 : 0; }

int32_t KDS_IntUtil_TargetLine_Kind(KDS_TargetLineHandle l) {
  return ready() && valid(l) ? l->kind : 0;
}

int32_t KDS_IntUtil_TargetLine_BuildCount(KDS_TargetLineHandle l) {
  return ready() && valid(l) ? l->builds : 0;
}

uint32_t KDS_IntUtil_TargetLine_GroupList(void) { return g_kind.group; }

}  // extern "C"
