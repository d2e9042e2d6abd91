// Layers of the environment: their number and the default layers.
#include "app/geometry/kvlayer.h"

#include "graphic/kdsenviron.h"

namespace {

// The default layers of new environment and analysis geometry.
long g_environmentLayer = 0;
long g_analysisLayer = 0;

}  // namespace

extern "C" {

int KV_GetNumOfLayers() {
  int32_t count = 0;
  if (KDS_Environ_GetNumOfLayers(&count) != 0 || count < 0) return 0;
  return count;
}

long KV_GetDefaultLayer(int kind) {
  switch (kind) {
    case KV_LAYER_KIND_ENVIRONMENT:
      return g_environmentLayer;
    case KV_LAYER_KIND_ANALYSIS:
      return g_analysisLayer;
    case KV_LAYER_KIND_CONSTRUCTION:
      return KV_LAYER_CONSTRUCTION;
    case KV_LAYER_KIND_HIDDEN:
      return KV_LAYER_HIDDEN;
    default:
      return 0;
  }
}

}  // extern "C"
