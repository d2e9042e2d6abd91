// Geometry object utilities beside the creation functions of kvgeoobj.h:
// copies of objects and groups, faces from a surface and boundary curves,
// the distance between two objects and a plane read from four edit texts.  Nothing here
// shows a message.
// GUI thread only.
//
// Copies of objects, faces (with their surface and curves on -99) and groups
// (`KV_CopyGeometry`), faces from a surface and boundary curves,
// `KV_CalcDistance` through the store's temporary archive,
// `KV_GetPlaneFromETs`.
#ifndef KORVEL_APP_GEOMETRY_GEOUTIL2_H
#define KORVEL_APP_GEOMETRY_GEOUTIL2_H

#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "platform/dialog/dm.h"

extern "C" {

// Creates the surface (construction layer, generated name), every boundary
// curve on it (construction layer, generated names; outer curves form the
// first boundary, each inner curve a boundary of its own) and the face on
// the layer under the name (replace flag as KV_UtilCreateGeoObjectWithName
// OnAnyLayer).  With the undo flag the surface and the curves are added to
// the open geometry undo record; the face is the caller's to record.  The
// records' surface references are rewritten.  The result of the face's
// creation, or of the first creation that failed (what was made before it
// stays).
int KV_UtilCreateFaceWithNameOnAnyLayer(kvs_geometry_object* surface, int outerCount,
                                        kvs_geometry_object* outerCurves, int innerCount,
                                        kvs_geometry_object* innerCurves, long layer,
                                        long* globalIndex, long* localIndex, const char* name,
                                        int replace, int undo);

// Copies the named object, or every object of the named group (the copies
// then in a new group named newName), onto the layer.  material: applied to
// the copies (and the group); null keeps each source's own.  *outName (a
// tracked string the caller frees; may be null) the group's or the single
// copy's name; *outGlobal (may be null) the group's index, or the single
// copy's.  0; 132 no such source; 23 nothing to copy or no group.  A copy
// that fails is skipped.
int KV_CopyGeometry(const char* sourceName, const char* newName, long layer,
                    const ColorMaterial* material, char** outName, long* outGlobal);

// The nearest points of the objects a and b and their distance (each output
// may be null; with both point outputs null the computation may stop at
// contact).  0, or 1 when nothing could be measured.
int KV_CalcDistance(unsigned long a, unsigned long b, t3DPoint* onA, t3DPoint* onB,
                    double* distance);

// KV_ObjectSpecifiesDirection and KV_ObjectSpecifiesDistance: app/toolkit/geodir.h.

// The plane a·x + b·y + c·z = d of the edit texts ET_a to ET_d below the
// object (an empty or unreadable field counts 0).  Without convert the four
// numbers are the record's CPlane; with it the record becomes the plane in
// point-and-axes form.  0; 43 no field readable; 1 a normal too short to
// convert.
int KV_GetPlaneFromETs(DM_ID object, int convert, kvs_geometry_object* plane);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_GEOUTIL2_H
