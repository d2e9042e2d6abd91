// The table of geometry operations installed by the geometry windows.
#include "app/toolkit/geoops.h"

namespace {

// What the table answers before the geometry windows are there.
int NoCreate(kvs_geometry_object*, int, long*, long*) { return 1; }
int NoCreateNamed(kvs_geometry_object*, long, long*, long*, const char*, int) { return 1; }
int NoName(const char*) { return 1; }
int NoGroup(const char*, long*, long*) { return 1; }
int NoMember(const char*, long) { return 1; }
int NoLayers() { return 0; }
long LayerZero(int) { return 0; }
int NoKind(int) { return 1; }
int NoIndex(unsigned long) { return 1; }
int NoTitle(const char*) { return 1; }
int Nothing() { return 1; }

KV_GeoOps g_ops{NoCreate,  NoCreateNamed, NoName,  NoGroup, NoMember, NoLayers,
                LayerZero, NoKind,        NoIndex, NoTitle, Nothing,  NoKind};

template <typename F>
void Take(F& to, F from) {
  if (from) to = from;
}

}  // namespace

extern "C" {

const KV_GeoOps* KV_GetGeoOps(void) { return &g_ops; }

void KV_SetGeoOps(const KV_GeoOps* ops) {
  if (!ops) return;
  Take(g_ops.createGeoObject, ops->createGeoObject);
  Take(g_ops.createGeoObjectWithNameOnAnyLayer, ops->createGeoObjectWithNameOnAnyLayer);
  Take(g_ops.deleteGeoObject, ops->deleteGeoObject);
  Take(g_ops.createGeoGroup, ops->createGeoGroup);
  Take(g_ops.addElementToGeoGroup, ops->addElementToGeoGroup);
  Take(g_ops.getNumOfLayers, ops->getNumOfLayers);
  Take(g_ops.getDefaultLayer, ops->getDefaultLayer);
  Take(g_ops.geoUndoInit, ops->geoUndoInit);
  Take(g_ops.geoUndoAddObjectByGlobInd, ops->geoUndoAddObjectByGlobInd);
  Take(g_ops.geoUndoSetUndo, ops->geoUndoSetUndo);
  Take(g_ops.geoUndoCancelUndo, ops->geoUndoCancelUndo);
  Take(g_ops.clearEnvironment, ops->clearEnvironment);
}

}  // extern "C"
