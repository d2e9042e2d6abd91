// Geometry object utilities.
#include "app/toolkit/kvgeoutil.h"

#include <climits>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/toolkit/geostat.h"
#include "graphic/kdsenviron.h"

namespace {

// Puts geometry objects, given by type and local index or by global index, into the environment
// display and counts those left out. Both lists go through Add; global indices are first
// translated with KGS_GetLocalIndex. One object that fails does not stop the others.
constexpr int kNoList = 3;
constexpr int kNoEnvironment = 23;

// One object into the environment graph; false when it was left out (no
// display object could be made or registered for it).
bool Add(int envGraph, KDS_EnvironRec* environment, long type, unsigned long local) {
  // Checked before the casts to int below, which could turn a larger value into another object's
  // index.
  if (local > static_cast<unsigned long>(INT_MAX) || type < INT_MIN || type > INT_MAX) return false;
  // An object the environment shows already keeps its one display object.
  int graph = 0;
  if (KV_GraphAdminGetEnvObjGraphID(envGraph, static_cast<int>(type), static_cast<int>(local),
                                    &graph) == 0)
    return true;
  if (KV_DisplayEnvObjectCreate(static_cast<int>(type), local, &graph) != 0) return false;
  const tGAEnvObject entry{static_cast<int>(local), static_cast<int>(type), graph};
  // Without an administration entry the lookup above could not find the display object again, so
  // it is deleted.
  if (KV_GraphAdminInsertEnvObject(envGraph, &entry) != 0) {
    KV_DisplayEnvObjectDelete(graph);
    return false;
  }
  KDS_EnvironObj_Display(KV_DisplayEnvObjectRecord(graph), environment);
  return true;
}

}  // namespace

extern "C" {

int KV_AddObjectsToEnvironment(const tGeoIDList* typed, const tIDList* global) {
  return KV_AddObjectsToEnvironmentCount(typed, global, nullptr);
}

int KV_AddObjectsToEnvironmentCount(const tGeoIDList* typed, const tIDList* global, long* leftOut) {
  if (leftOut) *leftOut = 0;
  if (!typed || !global) return kNoList;
  // Runs before the environment is looked up, so the status is set even when 23 is returned.
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  const long typedCount = typed->types && typed->localIDs && typed->count > 0 ? typed->count : 0;
  const long globalCount = global->ids && global->count > 0 ? global->count : 0;
  int envGraph = 0;
  KDS_EnvironRec* environment = nullptr;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) == 0)
    environment = KV_DisplayEnvironmentRecord(envGraph);
  if (!environment) {
    // Nothing can be shown, so all requested objects count: 3 typed and 2 global ones give 5.
    if (leftOut) *leftOut = typedCount + globalCount;
    return kNoEnvironment;
  }
  long missed = 0;
  for (long k = 0; k < typedCount; ++k)
    if (!Add(envGraph, environment, typed->types[k],
             static_cast<unsigned long>(typed->localIDs[k])))
      ++missed;
  for (long k = 0; k < globalCount; ++k) {
    long type = 0;
    unsigned long local = 0;
    // A negative index is caught before the cast to unsigned, which would make it a huge one.
    if (global->ids[k] < 0 ||
        KGS_GetLocalIndex(static_cast<unsigned long>(global->ids[k]), &type, &local) != 0 ||
        !Add(envGraph, environment, type, local))
      ++missed;
  }
  if (leftOut) *leftOut = missed;
  return 0;
}

}  // extern "C"
