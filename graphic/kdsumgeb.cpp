// Environment display records: the layer table.
#include "graphic/kdsumgeb.h"

#include <vector>

#include "graphic/kdserror.h"
#include "graphic/kdsinit.h"

namespace {

int32_t g_flag = 0;
std::vector<int32_t>* g_layers = nullptr;  // global visibility per display layer

}  // namespace

extern "C" {

int32_t KDS_IntUtil_Environ_Init(void) {
  if (g_layers == nullptr) g_layers = new std::vector<int32_t>(512, 1);
  g_flag = 1;
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_End(void) {
  delete g_layers;
  g_layers = nullptr;
  g_flag = 0;
  return KDS_OK;
}

int32_t KDS_Environ_GetNumOfLayers(int32_t* count) {
  if (KDS_IntUtil_PruefeInit(1, g_flag) != 0) return KDS_ERR_NOT_INITIALIZED;
  if (count == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  *count = static_cast<int32_t>(g_layers->size());
  return KDS_OK;
}

int32_t KDS_IntUtil_Environ_GrowLayers(int32_t layer) {
  if (KDS_IntUtil_PruefeInit(1, g_flag) != 0) return KDS_ERR_NOT_INITIALIZED;
  const int32_t c = static_cast<int32_t>(g_layers->size());
  const int32_t n = layer + 1;
  if (layer < 0 || n <= c) return KDS_OK;
  try {
    g_layers->resize(static_cast<std::size_t>(n + 128 * ((n - c) / 128) + 128), 1);
  } catch (...) {
    return KDS_ERR_MEMORY_ALLOC;
  }
  return KDS_OK;
}

}  // extern "C"
