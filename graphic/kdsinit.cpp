// Start-up of the display and its identifier sources.
#include "graphic/kdsinit.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphic/kdsarcinit.h"
#include "graphic/kdsattr.h"
#include "graphic/kdscontour.h"
#include "graphic/kdsdiagr2d.h"
#include "graphic/kdsdiagr3d.h"
#include "graphic/kdsdistl.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinput.h"
#include "graphic/kdskorsys.h"
#include "graphic/kdslayer.h"
#include "graphic/kdslight.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmarker.h"
#include "graphic/kdsmaterial.h"
#include "graphic/kdspick.h"
#include "graphic/kdsshadows.h"
#include "graphic/kdstargetl.h"
#include "graphic/kdstext.h"
#include "graphic/kdsvect3d.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "platform/gl/kgl.h"

namespace {

// Starts and ends the display's modules in fixed orders and hands out identifiers from two
// independent sources, one for objects and one for names. Both sources share setUp and next: a
// source is either a copied list that is read once from front to back or a counter that steps up
// or down. KDS_Init builds the general pool first, then the sources, then the modules, since lists
// of identifiers live in that pool. KDS_End runs the other way and gives the pool up last.
struct IdSource {
  int32_t state = 0;  // 0 not set up, 1 list, 2 generator
  int32_t listCount = 0;
  uint32_t* list = nullptr;
  int32_t listPosition = 0;
  int32_t mode = 0;
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t current = 0;
};

// Becomes 1 only after every module's init succeeded and returns to 0 only after a complete
// KDS_End, so it still reads 0 while the modules are being initialised.
int32_t g_started = 0;
KDS_MemList g_generalPool;
IdSource g_objectIds;
IdSource g_nameIds;

struct Module {
  int32_t (*init)();
};

// The modules in the order in which the display starts them, and in the
// order in which it ends them.
const std::vector<Module> kInitOrder = {
    {KDS_IntUtil_Marker_Init},     {KDS_IntUtil_Text_Init},         {KDS_IntUtil_Layer_Init},
    {KDS_IntUtil_Attr_Init},       {KDS_IntUtil_Workst_Init},       {KDS_IntUtil_Light_Init},
    {KDS_IntUtil_View_Init},       {KDS_IntUtil_Manikin_Init},      {KDS_IntUtil_Environ_Init},
    {KDS_IntUtil_TargetLine_Init}, {KDS_IntUtil_DistanceLine_Init}, {KDS_IntUtil_Shadows_Init},
    {KDS_IntUtil_Material_Init},   {KDS_IntUtil_Contour_Init},      {KDS_IntUtil_Input_Init},
    {KDS_IntUtil_Pick_Init},       {KDS_IntUtil_KorSys_Init},       {KDS_IntUtil_Vect3D_Init},
    {KDS_IntUtil_AnimArc_Init},    {KDS_IntUtil_Arc3D_Init},        {KDS_IntUtil_Diagr2D_Init},
    {KDS_IntUtil_Diagr3D_Init},
};
// Nearly the reverse of kInitOrder, but not exactly: for example, target lines, distance lines and
// shadows end in the order they started. The workstation module is absent because KDS_End ends it
// separately, after the object identifiers are cleared. A module added to kInitOrder needs its end
// here too.
const std::vector<int32_t (*)()> kEndOrder = {
    KDS_IntUtil_Diagr3D_End,  KDS_IntUtil_Diagr2D_End,    KDS_IntUtil_Arc3D_End,
    KDS_IntUtil_AnimArc_End,  KDS_IntUtil_Vect3D_End,     KDS_IntUtil_KorSys_End,
    KDS_IntUtil_Pick_End,     KDS_IntUtil_Input_End,      KDS_IntUtil_Contour_End,
    KDS_IntUtil_Material_End, KDS_IntUtil_TargetLine_End, KDS_IntUtil_DistanceLine_End,
    KDS_IntUtil_Shadows_End,  KDS_IntUtil_Environ_End,    KDS_IntUtil_Manikin_End,
    KDS_IntUtil_Light_End,    KDS_IntUtil_View_End,       KDS_IntUtil_Attr_End,
    KDS_IntUtil_Layer_End,    KDS_IntUtil_Text_End,       KDS_IntUtil_Marker_End,
};

// Returns the source to state 0, in which next fails until setUp runs again. The general pool must
// still exist when a list is held.
void clearList(IdSource& s) {
  if (s.list != nullptr) {
    void* block = s.list;
    KDS_IntUtil_MemList_Free(&g_generalPool, &block);
  }
  s = IdSource{};
}

int32_t setUp(IdSource& s, int32_t type, const void* data) {
  if (data == nullptr || (type != KDS_ID_LIST && type != KDS_ID_GENERATOR)) {
    return KDS_ERR_INVALID_INIT_DATA;
  }
  if (type == KDS_ID_LIST) {
    const auto* d = static_cast<const KDS_IdListData*>(data);
    if (d->count < 1 || d->ids == nullptr) return KDS_ERR_INVALID_INIT_DATA;
    void* block = nullptr;
    if (KDS_IntUtil_MemList_Alloc(&g_generalPool, d->count, sizeof(uint32_t), &block) != 0 ||
        block == nullptr) {
      return KDS_ERR_MEMORY_ALLOC;
    }
    std::memcpy(block, d->ids, sizeof(uint32_t) * static_cast<std::size_t>(d->count));
    // The old source is dropped only once the new copy exists, so a failed allocation leaves it
    // working.
    clearList(s);
    s.state = 1;
    s.listCount = d->count;
    s.list = static_cast<uint32_t*>(block);
    return KDS_OK;
  }
  const auto* d = static_cast<const KDS_IdGeneratorData*>(data);
  clearList(s);
  s.state = 2;
  s.mode = d->mode;
  s.start = d->start;
  s.end = d->end;
  // Start 9 and end 5 become 5 and 9, so the source yields 5, 6, 7, 8, 9 and then
  // KDS_ERR_NO_MORE_ID. Modes 1 and 2 never look at the end.
  if (d->mode == 3 && s.start > s.end) std::swap(s.start, s.end);
  s.current = s.start;
  return KDS_OK;
}

// Hands out the identifier and advances the source in one step; on an error *id is left unwritten.
// setUp accepts any mode number, so an unknown one shows up only here.
int32_t next(IdSource& s, uint32_t* id) {
  if (id == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (s.state == 1) {
    if (s.listPosition >= s.listCount) return KDS_ERR_NO_MORE_ID;
    *id = s.list[s.listPosition++];
    return KDS_OK;
  }
  if (s.state != 2) return KDS_ERR_GENERATE_ID;
  switch (s.mode) {
    case 1:
      *id = s.current++;
      return KDS_OK;
    case 2:
      *id = s.current--;
      return KDS_OK;
    case 3:
      if (s.current > s.end) return KDS_ERR_NO_MORE_ID;
      *id = s.current++;
      return KDS_OK;
    case 0:
      return KDS_ERR_GENERATE_ID;
    default:
      return KDS_ERR_NO_MORE_ID;
  }
}

}  // namespace

extern "C" {

// With expected 1 this asks whether both display and module are running, with 0 whether neither
// is.
int32_t KDS_IntUtil_PruefeInit(int32_t expected, int32_t moduleFlag) {
  return g_started == expected && moduleFlag == expected ? 0 : 1;
}

int32_t KDS_IntUtil_IsStarted(void) { return g_started; }

KDS_MemList* KDS_IntUtil_GeneralPool(void) { return &g_generalPool; }

int32_t KDS_Init(int32_t flags) {
  if (g_started == 1) return KDS_ERR_IS_INITIALIZED;
  if (KDS_IntUtil_MemList_Init(&g_generalPool, 2, 1, 2, 2) != 0) return KDS_ERR_MEMORY_ALLOC;
  const KDS_IdGeneratorData ascending{1, 1, 0};
  // With the flag set, the source keeps whatever an earlier KDS_Init_ObjectId gave it.
  if (!(flags & KDS_INIT_NO_OBJECT_IDS)) {
    const int32_t r = KDS_Init_ObjectId(KDS_ID_GENERATOR, &ascending);
    if (r != KDS_OK) return r;
  }
  if (!(flags & KDS_INIT_NO_NAME_IDS)) {
    const int32_t r = KDS_Init_NameId(KDS_ID_GENERATOR, &ascending);
    if (r != KDS_OK) return r;
  }
  for (const Module& m : kInitOrder) {
    const int32_t r = m.init();
    if (r != KDS_OK) return r;
  }
  g_started = 1;
  return KDS_OK;
}

int32_t KDS_End(void) {
  if (g_started != 1) return KDS_ERR_NOT_INITIALIZED;
  // A failure stops the run with g_started still 1; another call begins again with the first
  // entry.
  for (int32_t (*end)() : kEndOrder) {
    const int32_t r = end();
    if (r != KDS_OK) return r;
  }
  // Must precede the end of the general pool, which owns the list's block.
  clearList(g_objectIds);
  {
    const int32_t r = KDS_IntUtil_Workst_End();
    if (r != KDS_OK) return r;
  }
  KDS_IntUtil_MemList_End(&g_generalPool, 1, "KDS_ALLG_ALLOC");
  g_started = 0;
  return KDS_OK;
}

int32_t KDS_Init_ObjectId(int32_t type, const void* data) { return setUp(g_objectIds, type, data); }

int32_t KDS_Init_NameId(int32_t type, const void* data) { return setUp(g_nameIds, type, data); }

int32_t KDS_IntUtil_Get_ObjectId(uint32_t* id) { return next(g_objectIds, id); }

int32_t KDS_IntUtil_Get_NameId(uint32_t* id) { return next(g_nameIds, id); }

// With current at 10 and n at 4, *first is 10 and the next identifier handed out is 14.
int32_t KDS_IntUtil_Get_ContObjectIds(int32_t n, uint32_t* first) {
  if (first == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (g_objectIds.state != 2 || g_objectIds.mode != 1) return KDS_ERR_GENERATE_ID;
  *first = g_objectIds.current;
  g_objectIds.current += static_cast<uint32_t>(n);
  return KDS_OK;
}

int32_t KDS_IntUtil_GetBack_ObjectIds(int32_t n, const uint32_t* ids) {
  if (ids == nullptr) return KDS_OK;
  // Through the window layer: at the display's end no context may be current
  // any more, and a plain glDeleteLists would then free nothing.  Runs of
  // consecutive ids go as one range, so that what the GL keeps per range (the
  // glyph atlas of a font's lists) goes with them.
  for (int32_t i = 0; i < n;) {
    // Identifiers 5, 6, 7, 12 give two calls: three lists from 5, then one from 12. Order matters,
    // as only ascending neighbours join a run.
    int32_t run = 1;
    while (i + run < n && ids[i + run] == ids[i] + static_cast<uint32_t>(run)) ++run;
    kglDeleteLists(ids[i], run);
    i += run;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_GetBack_NameIds(int32_t /*n*/, const uint32_t* /*ids*/) { return KDS_OK; }

// The translation in matrix[3] lands in vector[12]. The arrays must not overlap, because vector[4]
// is written before matrix[4] is read.
int32_t KDS_IntUtil_Matrix3D_to_Vector(const double* matrix, double* vector) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) vector[4 * c + r] = matrix[4 * r + c];
  }
  return KDS_OK;
}

}  // extern "C"
