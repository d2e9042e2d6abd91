// Layers of the environment as the program's windows see them: the number
// of layers the environment display knows and the default layers new
// geometry is created on.
//
// Layer kinds (KV_GetDefaultLayer): 1 the default environment layer, 2 the
// default analysis layer (both 0 at start), 3 the construction layer -99,
// 4 the hidden layer -97, any other kind layer 0.  GUI thread only.
#ifndef KORVEL_APP_GEOMETRY_KVLAYER_H
#define KORVEL_APP_GEOMETRY_KVLAYER_H

extern "C" {

enum {
  KV_LAYER_KIND_ENVIRONMENT = 1,
  KV_LAYER_KIND_ANALYSIS = 2,
  KV_LAYER_KIND_CONSTRUCTION = 3,
  KV_LAYER_KIND_HIDDEN = 4
};
enum { KV_LAYER_CONSTRUCTION = -99, KV_LAYER_HIDDEN = -97 };

// The number of layers the environment display knows (0 when it cannot
// tell, e.g. before the display started).
int KV_GetNumOfLayers();
// The layer of the kind (above).
long KV_GetDefaultLayer(int kind);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_KVLAYER_H
