// The topology-object name entry of the autonomous manikin's windows, as the
// selection manager wraps it.  The entry itself is built by the geometry
// windows (topoindname, mannamesel); they install its functions here while
// the program loads.  GUI thread only.
//
// The topology-object entry's functions the selection manager wraps
// (`KV_SetTopologySelectOps`), installed by `geometry/topoindname`.
//
// Calls upwards: `geometry/topoindname` (a folder above) calls
// `KV_SetTopologySelectOps` while the program loads.
#ifndef KORVEL_APP_TOOLKIT_TOPOLOGYSELECT_H
#define KORVEL_APP_TOOLKIT_TOPOLOGYSELECT_H

#include "platform/dialog/dm.h"

extern "C" {

typedef void (*tTopologyAcceptFunc)(const char* name, void* user);
typedef void (*tTopologyErrorFunc)(int code, void* user);

// Each returns 0 or an error number.
typedef struct KV_TopologySelectOps {
  int (*init)(DM_ID box, tTopologyAcceptFunc accept, tTopologyErrorFunc error, void* user,
              long requiredKind);
  int (*cancel)(void);
  int (*clearName)(DM_ID box);
  int (*setName)(DM_ID box, const char* name);
} KV_TopologySelectOps;

// Copies the table; a function left null answers 1.
void KV_SetTopologySelectOps(const KV_TopologySelectOps* ops);
const KV_TopologySelectOps* KV_GetTopologySelectOps(void);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_TOPOLOGYSELECT_H
