// The geometry operations the toolkit's windows use when they make geometry
// of their own (a camera's view pyramid, the percentile ranges) or clear a
// preview's environment.  They belong to the geometry windows (kvgeoobj,
// kvlayer, geoundo, deletegeo), which install them here while the program
// loads; the layer kinds and undo kinds are shared by both.  GUI thread
// only.
//
// The geometry operations the toolkit's windows use (`KV_GetGeoOps`: creating,
// grouping and deleting geometry objects, layers, geometry undo, clearing an
// environment), installed by `geometry/kvgeoobj`; the layer and undo kinds
// both share.
//
// Calls upwards: `geometry/kvgeoobj` (a folder above) calls `KV_SetGeoOps`
// while the program loads.
#ifndef KORVEL_APP_TOOLKIT_GEOOPS_H
#define KORVEL_APP_TOOLKIT_GEOOPS_H

#include "base/baseutils.h"

extern "C" {

// Layer kinds of KV_GetDefaultLayer (kvlayer.h).
enum {
  KV_LAYER_KIND_ENVIRONMENT = 1,
  KV_LAYER_KIND_ANALYSIS = 2,
  KV_LAYER_KIND_CONSTRUCTION = 3,
  KV_LAYER_KIND_HIDDEN = 4
};
// A created object's name was taken: the store's variant was used.
enum { KV_GEO_NAME_TAKEN = 1102 };
// Kinds of a geometry undo record (geoundo.h).
enum { KV_GEOUNDO_CREATED = 0, KV_GEOUNDO_MODIFIED = 1, KV_GEOUNDO_DELETED = 2 };

// The functions of the same names without "ops"; see their headers for the
// results.
typedef struct KV_GeoOps {
  int (*createGeoObject)(kvs_geometry_object* record, int layerKind, long* globalIndex,
                         long* localIndex);
  int (*createGeoObjectWithNameOnAnyLayer)(kvs_geometry_object* record, long layer,
                                           long* globalIndex, long* localIndex, const char* name,
                                           int replace);
  int (*deleteGeoObject)(const char* name);
  int (*createGeoGroup)(const char* baseName, long* counter, long* globalIndex);
  int (*addElementToGeoGroup)(const char* elementName, long groupIndex);
  int (*getNumOfLayers)(void);
  long (*getDefaultLayer)(int kind);
  int (*geoUndoInit)(int kind);
  int (*geoUndoAddObjectByGlobInd)(unsigned long globalIndex);
  int (*geoUndoSetUndo)(const char* title);
  int (*geoUndoCancelUndo)(void);
  int (*clearEnvironment)(int envGraph);
} KV_GeoOps;

// The table in force.  Until the geometry windows set an entry it answers 1
// (no layers, layer 0, nothing cleared).
const KV_GeoOps* KV_GetGeoOps(void);
// Sets the entries of `ops` that are not null.
void KV_SetGeoOps(const KV_GeoOps* ops);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_GEOOPS_H
