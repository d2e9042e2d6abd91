/* Target objects: the named geometry that restrictions refer to.  They are
 * kept in one archive that every manikin shares, so the manikin argument
 * of these functions is not read.  A target object's identifier is valid
 * while the object lives; a deleted object's identifier names nothing. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_GEOOBJ_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_GEOOBJ_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the target object of the record (angles of an arc in degrees, a
 * plane in normal form, references by target-object identifier) and gives
 * its identifier; *objectId is preset -1.  An object of the same name is
 * replaced.  KVSERR_DEFINE_TARGET_OBJECT for an empty name, a bad count or
 * a reference to no target object of the needed kind;
 * KVSERR_UNKNOWN_OBJECT_TYPE for a type without target object;
 * KVSERR_TARGET_OBJECT_HEALED when a face had to be closed (the object
 * exists then).  With the environment variable EXPORT_KV_TARGET_GEOM set
 * and IMPORT_KV_TARGET_GEOM not set, the record is first appended to
 * "KorvelTargetGeometry.dat" in the working directory, also when the
 * definition then fails. */
long KVS_DefineTargetRestriObject(long manikinId, kvs_geometry_object* object, long* objectId);
/* KVSERR_UNKNOWN_TARGET_OBJECT for a name the archive does not hold. */
long KVS_GetTargetRestriObjectId(long manikinId, const char* name, long* objectId);
/* Deletes the object with the objects built on it (a face's curves ...). */
long KVS_DelTargetRestriObject(long manikinId, const char* name);
/* Deletes every target object; 0 on an empty archive. */
long KVS_DelAllTargetRestriObject(void);

/* Attached objects: geometry carried by the manikin under the record's
 * name (unique per manikin; a name in use gives KVSERR_UNSPECIFIED_ERROR).
 * Curves are sampled at `samples` + 1 equally spaced parameters (both ends
 * included), surfaces per direction; a sample count below 1 gives
 * KVSERR_INVALID_PARAMETER.  The target objects made on the way under
 * temporary names ("#KV#_" and a number no target object has) are deleted
 * again whatever the outcome; a failed attach attaches nothing.  A record
 * of another type than the function reads gives
 * KVSERR_UNKNOWN_OBJECT_TYPE. */
/* GT_POINT, GT_LINE (point and direction), GT_POLYLINE, GT_LINE_SEGMENT;
 * any other type returns -1. */
long KVS_AttachStandardObject(long manikinId, kvs_geometry_object* object);
/* A GT_CIRCLE record with its angles in radians. */
long KVS_AttachArcObject(long manikinId, kvs_geometry_object* arc, long samples);
long KVS_AttachBSPCurveObject(long manikinId, kvs_geometry_object* curve, long samples);
/* The curve on surface `cons` (parameter points on `surface`); named as
 * `cons`. */
long KVS_AttachConsObject(long manikinId, kvs_geometry_object* cons, kvs_geometry_object* surface,
                          long samples);
long KVS_AttachBSPSurfaceObject(long manikinId, kvs_geometry_object* surface, long samplesU,
                                long samplesV);
/* The mesh's triangles by their vertex positions (normals unused). */
long KVS_AttachTriangleMeshObject(long manikinId, const char* name, tGeoTriangleList* mesh);
/* KVSERR_UNSPECIFIED_ERROR when the manikin has no attached object of that
 * name. */
long KVS_DetachGeomObject(long manikinId, const char* name);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_GEOOBJ_H */
