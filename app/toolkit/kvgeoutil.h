// Geometry object utilities: the road by which the program's windows and
// commands put geometry of the store (geom/kgs.h) into the environment, so
// that store, display objects and graphic administration stay in step.
//
// Results are message numbers: 0 success, 3 a missing list, 23 no
// environment graph.  GUI thread only.
//
// Geometry of the store put into the environment
// (`KV_AddObjectsToEnvironment`): a display object per listed object,
// registered in environment 1 and shown; an object shown already keeps its one
// display object.
#ifndef KORVEL_APP_TOOLKIT_KVGEOUTIL_H
#define KORVEL_APP_TOOLKIT_KVGEOUTIL_H

#include "base/baseutils.h"
#include "geom/kgs.h"

extern "C" {

// Marks the geometry as modified (geostat.h), then creates, registers in
// environment 1 and shows a display object for every
// object of the typed list (count, type codes, local indices; the global
// indices of that list are not read) and then of the global list (global
// indices, converted with KGS_GetLocalIndex; those that do not convert are
// skipped).  An object whose display object cannot be made or registered
// is skipped, and so is one that the environment shows already (an object
// has one display object there).  The workspaces redraw at their next update.
int KV_AddObjectsToEnvironment(const tGeoIDList* typed, const tIDList* global);
// The same, counting in *leftOut (may be null) the entries that are not
// shown afterwards: those whose display object could not be made or
// registered and global indices that do not convert; without an environment
// graph (23) every entry.  An object shown already is not left out.
int KV_AddObjectsToEnvironmentCount(const tGeoIDList* typed, const tIDList* global, long* leftOut);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_KVGEOUTIL_H
