// Distance lines.
#include "graphic/kdsdistl.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "graphic/kdsattr.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmarker.h"
#include "graphic/kdsmemlist.h"
#include "graphic/kdstext.h"

struct KDS_DistanceLine {
  ColorMaterial* colour;
  int32_t style;  // 1, 2, 3
  float a[3];
  float b[3];
  float offset[3];
  double labelShift;
  char* label;
  uint32_t list;
  int32_t startFlag;
  int32_t endFlag;
  // What the last build printed.
  char text[50];
  float textPosition[3];
  int32_t builds;
};

namespace {

constexpr std::size_t kTextSize = 50;

struct Style {
  int32_t lineType;
  float width;
  tColorEnum colour;
};
const Style kStyles[3] = {{KDS_LINE_DASHDOT, 1.0f, CE_MAGENTA},
                          {KDS_LINE_SOLID, 1.0f, CE_YELLOW},
                          {KDS_LINE_SOLID, 1.0f, CE_YELLOW}};

struct Kind {
  int32_t flag = 0;
  uint32_t groups[2] = {0, 0};
};
Kind g_kind;
KDS_MemList g_ident;

bool ready() { return KDS_IntUtil_PruefeInit(1, g_kind.flag) == 0; }

bool valid(const KDS_DistanceLine* l) {
  return l != nullptr && KDS_IntUtil_MemList_ElemExist(&g_ident, l) == 1;
}

int32_t groupOf(const KDS_DistanceLine* l) { return l->startFlag && l->endFlag ? 1 : 0; }

void markerAt(const float* p, bool flagged) {
  const KDS_PolymarkerAttr m = flagged
                                   ? KDS_PolymarkerAttr{CM_GetConstColor(CE_WHITE), 4, 5.0f / 3}
                                   : KDS_PolymarkerAttr{CM_GetConstColor(CE_YELLOW), 3, 7.0f / 3};
  KDS_IntUtil_Attr_SetPolymarker(&m);
  KDS_IntUtil_Marker_Draw(p, m.markerType, m.markerSize);
}

void build(KDS_DistanceLine* l) {
  const Style& st = kStyles[l->style - 1];
  float a2[3], b2[3];
  for (int i = 0; i < 3; ++i) {
    const float o = l->style == 2 ? l->offset[i] : 0.0f;
    a2[i] = l->a[i] + o;
    b2[i] = l->b[i] + o;
  }
  glNewList(l->list, GL_COMPILE);
  const KDS_PolylineAttr attr{l->colour, st.lineType, st.width};
  KDS_IntUtil_Attr_SetPolyline(&attr);
  glBegin(GL_LINE_STRIP);
  glVertex3fv(l->a);
  if (l->style == 2) {
    glVertex3f(l->a[0] + 1.15f * l->offset[0], l->a[1] + 1.15f * l->offset[1],
               l->a[2] + 1.15f * l->offset[2]);
    glVertex3fv(a2);
    glVertex3fv(b2);
    glVertex3f(l->b[0] + 1.15f * l->offset[0], l->b[1] + 1.15f * l->offset[1],
               l->b[2] + 1.15f * l->offset[2]);
  }
  glVertex3fv(l->b);
  glEnd();
  // The label.
  std::string text;
  if (l->style != 3) {
    const double dx = b2[0] - a2[0], dy = b2[1] - a2[1], dz = b2[2] - a2[2];
    char number[kTextSize];
    StrFromFloatDP(number, sizeof number,
                   static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz)), 1);
    text = std::string(number) + "mm";
    if (l->label != nullptr) text = std::string(l->label) + " = " + text;
  } else if (l->label != nullptr) {
    text = l->label;
  }
  if (text.size() > kTextSize - 1) text.resize(kTextSize - 1);
  float m[3];
  for (int i = 0; i < 3; ++i) m[i] = a2[i] + (b2[i] - a2[i]) / 2;
  const double n = std::sqrt(static_cast<double>(l->offset[0]) * l->offset[0] +
                             static_cast<double>(l->offset[1]) * l->offset[1] +
                             static_cast<double>(l->offset[2]) * l->offset[2]);
  if (l->labelShift > 0 && n > 0) {
    for (int i = 0; i < 3; ++i) m[i] += static_cast<float>(l->offset[i] * (l->labelShift / n));
  }
  KDS_IntUtil_Text_Print_Anno3D(m[0], m[1], m[2], text.c_str(), 0, 1);
  if (l->style == 1) {
    markerAt(l->a, l->startFlag != 0);
    markerAt(l->b, l->endFlag != 0);
  }
  glEndList();
  std::memcpy(l->text, text.c_str(), text.size() + 1);
  for (int i = 0; i < 3; ++i) l->textPosition[i] = m[i];
  ++l->builds;
}

void compileGroup(int32_t group) {
  glNewList(g_kind.groups[group], GL_COMPILE);
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    const auto* l = static_cast<const KDS_DistanceLine*>(*slot);
    if (groupOf(l) == group) glCallList(l->list);
  }
  glEndList();
}

char* copyLabel(const char* label) {
  return label != nullptr ? StrNewF2(label, "kdsdistl", __LINE__) : nullptr;
}

void freeLine(KDS_DistanceLine* l) {
  KDS_IntUtil_GetBack_ObjectIds(1, &l->list);
  if (l->label != nullptr) StrFreeF2(&l->label, "kdsdistl", __LINE__);
  if (l->colour != nullptr) CM_Destroy(&l->colour);
  void* block = l;
  KDS_IntUtil_MemList_Free(&g_ident, &block);
}

}  // namespace

extern "C" {

int32_t KDS_IntUtil_DistanceLine_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_ident, 0, 1, 8, 8) != 0) return KDS_ERR_MEMORY_ALLOC;
  g_kind = Kind{};
  for (uint32_t& g : g_kind.groups) {
    const int32_t r = KDS_IntUtil_Get_ObjectId(&g);
    if (r != KDS_OK) return r;
  }
  g_kind.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_DistanceLine_End(void) {
  std::vector<KDS_DistanceLine*> lines;
  int32_t cursor = -20;
  while (void** slot = KDS_IntUtil_MemList_NextElem(&g_ident, &cursor)) {
    lines.push_back(static_cast<KDS_DistanceLine*>(*slot));
  }
  for (KDS_DistanceLine* l : lines) freeLine(l);
  for (int32_t g = 0; g < 2; ++g) {
    const KDS_Group group{KDS_GROUP_DISTANCELINE, nullptr, static_cast<int32_t>(g_kind.groups[g])};
    KDS_IntUtil_Workst_InvisTotal(&group);
  }
  KDS_IntUtil_GetBack_ObjectIds(2, g_kind.groups);
  KDS_IntUtil_MemList_End(&g_ident, 1, "KDS_DISTANCELINE_IDENT");
  g_kind.flag = 0;
  return KDS_OK;
}

int32_t KDS_DistanceLine_Create(int32_t type, int32_t startFlag, const float* a, int32_t endFlag,
                                const float* b, const float* offset, double labelShift,
                                const char* label, KDS_DistanceLineHandle* out) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (out == nullptr || a == nullptr || b == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *out = nullptr;
  if (type < 0 || type > 2) return KDS_ERR_INVALID_DATA;
  void* block = nullptr;
  if (KDS_IntUtil_MemList_Alloc(&g_ident, 1, sizeof(KDS_DistanceLine), &block) != 0 ||
      block == nullptr) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  auto* l = static_cast<KDS_DistanceLine*>(block);
  std::memset(l, 0, sizeof *l);
  l->style = type + 1;
  l->startFlag = startFlag;
  l->endFlag = endFlag;
  l->labelShift = labelShift;
  for (int i = 0; i < 3; ++i) {
    l->a[i] = a[i];
    l->b[i] = b[i];
    l->offset[i] = offset != nullptr ? offset[i] : 0.0f;
  }
  if (label != nullptr && (l->label = copyLabel(label)) == nullptr) return KDS_ERR_MEMORY_ALLOC;
  if (CM_CreateFromCM(CM_GetConstColor(kStyles[type].colour), &l->colour) != 0) {
    return KDS_ERR_COLORMATERIAL;
  }
  const int32_t r = KDS_IntUtil_Get_ObjectId(&l->list);
  if (r != KDS_OK) return r;
  build(l);
  compileGroup(groupOf(l));
  *out = l;
  return KDS_OK;
}

int32_t KDS_DistanceLine_Update(KDS_DistanceLineHandle l, const float* a, const float* b,
                                const char* label) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(l)) return KDS_ERR_INVALID_ID;
  if (a == nullptr || b == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const bool samePoints = a[0] == l->a[0] && a[1] == l->a[1] && a[2] == l->a[2] &&
                          b[0] == l->b[0] && b[1] == l->b[1] && b[2] == l->b[2];
  const bool sameLabel =
      (label == nullptr && l->label == nullptr) ||
      (label != nullptr && l->label != nullptr && std::strcmp(label, l->label) == 0);
  if (samePoints && sameLabel) return KDS_OK;
  for (int i = 0; i < 3; ++i) {
    l->a[i] = a[i];
    l->b[i] = b[i];
  }
  if (!sameLabel) {
    if (l->label != nullptr) StrFreeF2(&l->label, "kdsdistl", __LINE__);
    if (label != nullptr && label[0] != '\0' && (l->label = copyLabel(label)) == nullptr) {
      return KDS_ERR_MEMORY_ALLOC;
    }
  }
  build(l);
  return KDS_OK;
}

int32_t KDS_DistanceLine_Colour(KDS_DistanceLineHandle l, const ColorMaterial* colour) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(l)) return KDS_ERR_INVALID_ID;
  if (CM_Copy(colour, l->colour) != 0) return KDS_ERR_COLORMATERIAL;
  build(l);
  return KDS_OK;
}

int32_t KDS_DistanceLine_GetColour(KDS_DistanceLineHandle l, const ColorMaterial** colour) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(l)) return KDS_ERR_INVALID_ID;
  if (colour == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *colour = l->colour;
  return KDS_OK;
}

int32_t KDS_DistanceLine_Delete(KDS_DistanceLineHandle* line) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (line == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (!valid(*line)) return KDS_ERR_INVALID_ID;
  const int32_t group = groupOf(*line);
  freeLine(*line);
  compileGroup(group);
  *line = nullptr;
  return KDS_OK;
}

int32_t KDS_DistanceLine_Display(KDS_Workst workst, int32_t group) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (KDS_Workst_Exist(workst) == 0) return KDS_ERR_INVALID_ID;
  if (group != 0 && group != 1) return KDS_OK;
  if (!glIsList(g_kind.groups[group])) return KDS_OK;
  const KDS_Group g{KDS_GROUP_DISTANCELINE, nullptr, static_cast<int32_t>(g_kind.groups[group])};
  return KDS_IntUtil_Workst_VisGroup(workst, &g);
}

int32_t KDS_DistanceLine_UnDisplay(KDS_Workst workst, int32_t group) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (KDS_Workst_Exist(workst) == 0) return KDS_ERR_INVALID_ID;
  if (group != 0 && group != 1) return KDS_OK;
  const KDS_Group g{KDS_GROUP_DISTANCELINE, nullptr, static_cast<int32_t>(g_kind.groups[group])};
  return KDS_IntUtil_Workst_InvisGroup(workst, &g);
}

int32_t KDS_DistanceLine_Exist(KDS_DistanceLineHandle l) { return ready() && valid(l) ? 1 : 0; }

int32_t KDS_IntUtil_DistanceLine_InqLabel(KDS_DistanceLineHandle l, char* text, float* position) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (!valid(l)) return KDS_ERR_INVALID_ID;
  if (text != nullptr) std::memcpy(text, l->text, sizeof l->text);
  if (position != nullptr) {
    for (int i = 0; i < 3; ++i) position[i] = l->textPosition[i];
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_DistanceLine_BuildCount(KDS_DistanceLineHandle l) {
  return ready() && valid(l) ? l->builds : 0;
}

uint32_t KDS_IntUtil_DistanceLine_GroupList(int32_t group) {
  return group == 0 || group == 1 ? g_kind.groups[group] : 0;
}

}  // extern "C"
