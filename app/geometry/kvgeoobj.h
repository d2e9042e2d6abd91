// Geometry objects of the environment: the one road by which the program's
// windows and commands create CAD geometry in the store (geom/kgs.h) and
// delete it again, so that store object, display object and graphic
// administration (app/core/kvgraphadmin.h, environment 1) stay in step;
// geometry groups; colour and layer of an object or a whole group; the
// expansion of display selection lists by group members and supporting
// surfaces.  Putting listed objects into the environment is
// KV_AddObjectsToEnvironment (app/toolkit/kvgeoutil.h).
//
// Results are message numbers: 0 success; 1 a display object that could
// not be redrawn, a failed store query or selection entry; 3 a missing
// argument; 23 no environment graph or display object, a failed name
// look-up or group collection; 47 the element's type has no display name
// (it was inserted nonetheless); 54 the store could not create the object
// or take its data or layer; 132 no object of that name; 147 the store
// could not create the group; 158 group or element unknown, or the
// insertion failed; 1102 the name was taken and the object was created
// under the store's variant of it (callers treat 1102 like 0).  A failed
// creation leaves no object behind.  Every change marks the geometry as
// modified (KV_SetGeoStat, app/toolkit/geostat.h).  Nothing here shows a
// message.
// GUI thread only.
//
// Geometry objects created in and deleted from the environment with their
// display objects (`KV_UtilCreateGeoObject…`: a taken name gives 1102 and the
// store's variant, the replace flag updates in place;
// `KV_UtilDeleteGeoObject`: a group with everything in it), groups
// (`KV_CreateGeoGroup` with its two-digit counter, `KV_AddElementToGeoGroup`),
// colour and layer of an object or group (`KV_SetColorLayer`), selection lists
// of group members and supporting surfaces (`KV_HandleGroupList`,
// `KV_GetDirectChildrenOfGroup`, `KV_HandleSpecialGeoTypes`,
// `KV_EnterKDSObjectData`).
//
// Creating, deleting (with undo: `KV_UtilDeleteGeoObjectWithUndo`), grouping,
// colouring and layering environment objects with store, display object and
// graphic administration in step; the selection lists of groups, faces and
// curves on surfaces.
#ifndef KORVEL_APP_GEOMETRY_KVGEOOBJ_H
#define KORVEL_APP_GEOMETRY_KVGEOOBJ_H

#include "app/toolkit/geoops.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "graphic/kdsinput.h"

extern "C" {

// Creates the record's object (record->type, its payload) on the layer
// under the name (null, empty or blank: a name the store generates; a taken
// one: the store's variant of it, result 1102), with a display object
// registered in environment 1 and shown.  The record's name field receives
// a new copy of the name given (freed with the record by DestroyGeoObjCont;
// its former string is freed).  With the replace flag and a name that
// exists, that object takes the record's data and the layer in place and
// keeps its indices (result 0).  Both indices are written (0 on failure).
int KV_UtilCreateGeoObjectWithNameOnAnyLayer(kvs_geometry_object* record, long layer,
                                             long* globalIndex, long* localIndex, const char* name,
                                             int replace);
// As above on the layer of the kind (KV_GetDefaultLayer, kvlayer.h).
int KV_UtilCreateGeoObjectWithName(kvs_geometry_object* record, int layerKind, long* globalIndex,
                                   long* localIndex, const char* name, int replace);
// As above with a generated name.
int KV_UtilCreateGeoObject(kvs_geometry_object* record, int layerKind, long* globalIndex,
                           long* localIndex);
int KV_UtilCreateGeoObjectOnAnyLayer(kvs_geometry_object* record, long layer, long* globalIndex,
                                     long* localIndex);

// Deletes the named object from the store with its display object; a group
// goes with everything in it and its sub-groups, and so does the
// construction geometry that only served an object (a face's surface and
// boundaries).  0, 132, 23, or the graphic administration's code when
// environment 1 has no graph.
int KV_UtilDeleteGeoObject(const char* name);
// The same, recorded as one geometry undo step titled TX_KV_DeleteGeo
// (geoundo.h): undo brings every removed object back with its data, colour,
// layer, parent group and label.  0, 132, 23, 8 or the graphic
// administration's code.
int KV_UtilDeleteGeoObjectWithUndo(const char* name);

// Creates an empty group named baseName followed by the counter in two
// digits (baseName alone without a counter; base names up to 125
// characters).  A taken name raises the counter until a free one is found
// (at most 99); past 99, or without a counter, the store makes the name
// unique.  The counter is left at the number that gave the name (100 when
// none up to 99 was free).  0, 3, 23 or 147.
int KV_CreateGeoGroup(const char* baseName, long* counter, long* globalIndex);
// Moves the named element into the group (out of any other).  0, 47, 158.
int KV_AddElementToGeoGroup(const char* elementName, long groupIndex);
// Applies the colour material (null: keep) and the layer (negative: keep)
// to the object, or to every object in the group, that has a display
// object in environment 1.  0, 132, or a graphic administration or
// display code.
int KV_SetColorLayer(long globalIndex, long layer, const ColorMaterial* material);

// Display selection lists (graphic/kdsinput.h) of environment objects.
// Appends every object of the group and its sub-groups that is no group
// and not on the construction layer.  0 or 1.
int KV_HandleGroupList(long groupIndex, KDS_InputList* list);
// Appends the direct children of the group (sub-groups only with the flag)
// that are not on the construction layer.  0 or 1.
int KV_GetDirectChildrenOfGroup(long groupIndex, KDS_InputList* list, int includeGroups);
// Expands the list: first every group entry by all objects in it and its
// sub-groups, then every face and curve on surface by its supporting
// surface and every object on that surface.  Objects without a display
// object are skipped.  0 or 1.
int KV_HandleSpecialGeoTypes(KDS_InputList* list);
// Appends the entry of the object {type, local index} of the environment
// graph; with the unique flag not when an equal entry is there.  0 or 1.
int KV_EnterKDSObjectData(int envGraphID, long type, long localIndex, KDS_InputList* list,
                          int unique);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_KVGEOOBJ_H
