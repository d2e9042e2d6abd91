// Shadows: the per-workstation shadow records.
#include "graphic/kdsshadows.h"

#include <GL/gl.h>

#include <cstdio>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsmemlist.h"

namespace {

struct ShadowModule {
  int32_t flag = 0;
  int32_t libraryRead = 0;
  int32_t polygonOffset = 0;
  int32_t stencilBits = 0;
};

ShadowModule g_sh;
KDS_MemList g_ident;
KDS_MemList g_alloc;

bool ready() { return KDS_IntUtil_PruefeInit(1, g_sh.flag) == 0; }

int32_t checkRecord(const KDS_ShadowRec* r) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (r == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  return KDS_IntUtil_MemList_ElemExist(&g_ident, r) == 1 ? KDS_OK : KDS_ERR_INVALID_ID;
}

// The values of the library that are read once, at the first open.
void readLibrary() {
  if (g_sh.libraryRead) return;
  int major = 0, minor = 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version != nullptr && std::sscanf(version, "%d.%d", &major, &minor) == 2) {
    g_sh.polygonOffset = major > 1 || (major == 1 && minor >= 1);
  }
  GLint bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  g_sh.stencilBits = bits;
  g_sh.libraryRead = 1;
}

}  // namespace

extern "C" {

void KDS_IntUtil_ShadowPass_Reset(void);

int32_t KDS_IntUtil_Shadows_Init(void) {
  if (KDS_IntUtil_MemList_Init(&g_ident, 1, 1, 4, 4) != 0 ||
      KDS_IntUtil_MemList_Init(&g_alloc, 2, 1, 0, 0) != 0) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  g_sh = ShadowModule{};
  KDS_IntUtil_ShadowPass_Reset();
  g_sh.flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_End(void) {
  KDS_IntUtil_ShadowPass_Reset();
  KDS_IntUtil_MemList_End(&g_alloc, 1, "KDS_SHADOWS_ALLOC");
  KDS_IntUtil_MemList_End(&g_ident, 1, "KDS_SHADOWS_IDENT");
  g_sh.flag = 0;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Workst_Open(KDS_ShadowRec** record) {
  if (!ready()) return KDS_ERR_NOT_INITIALIZED;
  if (record == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  readLibrary();
  if (*record == nullptr) {
    void* block = nullptr;
    if (KDS_IntUtil_MemList_Alloc(&g_ident, 1, sizeof(KDS_ShadowRec), &block) != 0 ||
        block == nullptr) {
      return KDS_ERR_MEMORY_ALLOC;
    }
    *record = static_cast<KDS_ShadowRec*>(block);
  } else if (KDS_IntUtil_MemList_ElemExist(&g_ident, *record) != 1) {
    return KDS_ERR_INVALID_ID;
  }
  KDS_ShadowRec* r = *record;
  *r = KDS_ShadowRec{};
  r->cutOffAngle = KDS_SHADOW_DEFAULT_CUTOFF;
  r->updateFlag = 1;
  r->availableFlag = g_sh.stencilBits > 1;
  r->mode = KDS_SHADOW_OFF;
  for (auto& light : r->lists) {
    for (uint32_t& id : light) {
      const int32_t e = KDS_IntUtil_Get_ObjectId(&id);
      if (e != KDS_OK) return e;
    }
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Workst_Close(KDS_ShadowRec** record) {
  if (record == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t c = checkRecord(*record);
  if (c != KDS_OK) {
    *record = nullptr;
    return c;
  }
  KDS_IntUtil_GetBack_ObjectIds(8, &(*record)->lists[0][0]);
  void* block = *record;
  KDS_IntUtil_MemList_Free(&g_ident, &block);
  *record = nullptr;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Set_Shadow_Mode(KDS_ShadowRec* record, int32_t mode) {
  const int32_t c = checkRecord(record);
  if (c != KDS_OK) return c;
  record->mode = mode;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Get_Shadow_Mode(const KDS_ShadowRec* record, int32_t* mode) {
  if (mode == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (record == nullptr) {
    *mode = KDS_SHADOW_OFF;
    return KDS_OK;
  }
  const int32_t c = checkRecord(record);
  if (c != KDS_OK) return c;
  *mode = record->mode;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Set_Shadow_CutOff_Angle(KDS_ShadowRec* record, float angle) {
  const int32_t c = checkRecord(record);
  if (c != KDS_OK) return c;
  if (!(angle >= 0 && angle <= 90)) return KDS_ERR_INVALID_DATA;
  if (angle != record->cutOffAngle) {
    record->cutOffAngle = angle;
    record->updateFlag = 1;
  }
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Get_Shadow_CutOff_Angle(const KDS_ShadowRec* record, float* angle) {
  if (angle == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t c = checkRecord(record);
  if (c != KDS_OK) return c;
  *angle = record->cutOffAngle;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Set_Shadow_Update_Flag(KDS_ShadowRec* record, int32_t flag) {
  const int32_t c = checkRecord(record);
  if (c != KDS_OK) return c;
  record->updateFlag = flag;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Get_Shadow_Update_Flag(const KDS_ShadowRec* record, int32_t* flag) {
  if (flag == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t c = checkRecord(record);
  if (c != KDS_OK) return c;
  *flag = record->updateFlag;
  return KDS_OK;
}

int32_t KDS_IntUtil_Shadows_Get_Shadow_Available_Flag(const KDS_ShadowRec* record, int32_t* flag) {
  if (flag == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const int32_t c = checkRecord(record);
  if (c != KDS_OK) return c;
  *flag = record->availableFlag;
  return KDS_OK;
}

}  // extern "C"
