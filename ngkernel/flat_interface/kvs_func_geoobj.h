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

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_GEOOBJ_H */
