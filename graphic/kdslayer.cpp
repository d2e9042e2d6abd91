// Layer visibility of the workstations.
#include "graphic/kdslayer.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"
#include "graphic/kdsworkst.h"

namespace {
int32_t g_flag = 0;
}

extern "C" {

int32_t KDS_IntUtil_Layer_Init(void) {
  g_flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Layer_End(void) {
  g_flag = 0;
  return KDS_OK;
}

int32_t KDS_IntUtil_Layer_InitVisibility(int32_t n, int32_t* switches) {
  for (int32_t i = 0; switches != nullptr && i < n; ++i) switches[i] = 1;
  return KDS_OK;
}

int32_t KDS_Layer_GetVisibility(KDS_Workst workst, int32_t layer, int32_t* visible) {
  if (visible == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *visible = 0;
  if (KDS_IntUtil_PruefeInit(1, g_flag) != 0) return KDS_ERR_NOT_INITIALIZED;
  int32_t count = 0;
  const int32_t* switches = nullptr;
  if (KDS_IntUtil_Workst_GetLayerVisState(workst, &count, &switches) != KDS_OK) count = 0;
  if (layer < 0 || layer >= count) return KDS_ERR_INVALID_DATA;
  *visible = switches[layer] != 0;
  return KDS_OK;
}

int32_t KDS_Layer_SetVisibility(KDS_Workst workst, int32_t layer, int32_t visible) {
  if (KDS_IntUtil_PruefeInit(1, g_flag) != 0) return KDS_ERR_NOT_INITIALIZED;
  return KDS_IntUtil_Workst_SetLayerVisibility(workst, layer, visible);
}

}  // extern "C"
