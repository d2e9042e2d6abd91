// The kernel side of the task editor's restriction tables: defining the
// restriction of a row for each table kind and deleting one, switching a
// target's additional constraint, handing the target geometry a row names
// to the kernel as a target object and withdrawing it again when nothing
// uses it, and the surface normal a limit surface takes from its target
// geometry.  The table layout itself is kept by restrutil.h.
//
// Results: 0 success; 1 fixed-point row out of range; 3 missing argument;
// 8 out of memory; 23 wrong kind or type, internal failure; 45 delete
// failed; 46 restriction not defined; 47 geometry type without normal;
// 56 geometry store failure; 57 object refused as target; 59 additional
// constraint refused; 117 target line not computable; 132 geometry name
// unknown; 440 invalid target object; 442 target object healed by the
// kernel.  Messages are shown over "W_KV_Restriction" with an OK button.
// GUI thread only.
//
// The restriction tables' kernel side: each table kind defines and deletes its
// row's restriction (`ResUtil_Define…`, `ResUtil_DeleteSingleRestrict`), the
// additional target constraint, a row's target geometry handed to the kernel
// as target object and withdrawn when no row or default extended grip uses it,
// the surface normal a limit surface takes from its geometry.
//
// Calls upwards: `analysis/guicomfort` (a folder above) calls
// `KV_RestrDefSetComfortRefresh` while the program loads.
#ifndef KORVEL_APP_POSTURE_RESTRDEF_H
#define KORVEL_APP_POSTURE_RESTRDEF_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"
#include "platform/dialog/dm.h"

extern "C" {

// ---- Defining and deleting restrictions ---------------------------------
// Each writes the new identifier into the user data of column 1 and the
// type into that of column 2, and (but for joint fixations) "------" into
// the distance column.  A target or force-coupling row gets these cells
// (identifier -1) also when the kernel refuses.
// Types 20845, 20860 (KVS_DefineTargetRestri) and 20848 (skin surface).
int ResUtil_DefineTargetRestr(DM_ID table, int row, long manikin, long type, const char* element,
                              const char* geometry, long* id);
// Row 2 ... rowCount; *id starts at 0.
int ResUtil_DefineFixRestr(DM_ID table, int row, int rowCount, long manikin, const char* bodyPoint,
                           double x, double y, double z, long* id);
// Types 20843, 20859 and 20850 (skin surface); orientation type 0 fixed
// direction (the normal), 1 surface normal, 2 its other side.
int ResUtil_DefineOrDistRestr(DM_ID table, int row, long manikin, long type, const char* element,
                              const char* geometry, double nx, double ny, double nz,
                              long orientationType, double minimumDistance, long* id);
// Fixes the joint of the body-point name at its current angles.
int ResUtil_DefineJointRestr(DM_ID table, int row, long manikin, const char* bodyPoint, long* id);
// The value reaches the kernel unchanged (the record's dispersion).
int ResUtil_DefineObjOrientRestr(DM_ID table, int row, long manikin, const char* element, long axis,
                                 double dx, double dy, double dz, double value, long* id);
// The geometry counts as given when it is neither empty nor "-".  A
// variable coupling's direction kind follows the record: a vector longer
// than 0.001 gives 21792, else a given geometry 21791, else 21790; a
// constant coupling is passed as it is.
int ResUtil_DefineForceCouplingRestr(DM_ID table, int row, long manikin, const char* bodyPoint,
                                     const char* geometry, const tForceCouplingDef* definition,
                                     long* id);
// Id -1 gives 0 without a kernel call.
int ResUtil_DeleteSingleRestrict(long manikin, long type, long id);

// ---- Additional target constraint -------------------------------------------
// ATC_NONE ("TX_KV_Off") or ATC_TANGENTIAL ("TX_KV_On") into column 5 and
// its user data; with `apply` and an id other than -1 the kernel is told
// first (a body-part target takes ATC_NONE only).
int ResUtil_SetTargetTangent(DM_ID table, int row, long manikin, long type, long id, long code,
                             int apply);

// ---- Target geometry ---------------------------------------------------------
// Flags of ResUtil_SetGeoObjName.
enum {
  RESUTIL_GEO_AS_GIVEN = 1,       // the new name is used as it is (not copied)
  RESUTIL_GEO_ACCEPT_INVALID = 2  // an invalid target object still names the row
};
// Tables 0, 2 and 10: withdraws the previous geometry when nothing else uses
// it, hands the new one to the kernel and writes it into column 3.
int ResUtil_SetGeoObjName(int message, int kind, DM_ID table, int row, long manikin,
                          const char* name, const char* previous, int flags);
// Hands a geometry object of the store to the kernel as target object
// under the given name (a plane in coefficient form; a face with its
// surface and boundary curves).  An empty or unknown name and a group give
// 0; a curve on a surface 57.
int ResUtil_InsertGeometryIntoKvs(long manikin, const char* name);
// Withdraws the target object unless another row of the target,
// limit-surface or force-coupling table (the row itself skipped) or a
// default extended grip of the manikin (but for `skipGrip`, 0 right, 1
// left, -1 none) uses it.  A row in an inconsistent geometry state never
// handed its geometry over: 0.  Failures show message 23 with `message` 1.
int ResUtil_DelGeoKvsIfNowhereElse(int message, long manikin, const char* name, int kind,
                                   DM_ID table, int row, int skipGrip);
// The unit surface normal of the geometry at the end of the restriction's
// target line, turned against the approach; a normal of length 0.0001 or
// less leaves `normal` untouched.  `context` must be given.
int ResUtil_DetermineOrientation(long manikin, long type, long id, const void* context,
                                 const char* geometry, double normal[3]);

// The kernel's define functions as this module reaches them; a null entry
// (or a null table) is the kernel's own.  For tests of the kernel's
// refusals.
typedef struct tResUtilKernelOps {
  long (*defineTarget)(long, const char*, const char*, const char*, double, long*);
  long (*defineSkinSurfTarget)(long, const char*, const char*, const char*, long*);
  long (*defineFix)(long, const char*, double, double, double, double, const char*, double, long*);
  long (*defineOrDist)(long, tOrDistRestri*);
  long (*defineSkinSurfOrDist)(long, tOrDistRestri*);
  long (*defineJointFix)(long, long, long, const char*, long*);
  long (*defineObjOrient)(long, tObjOrientRestri*);
  long (*defineForceCoupling)(long, const char*, const char*, const tForceCouplingDef*, const char*,
                              long*);
  long (*defineTargetObject)(long, kvs_geometry_object*, long*);
} tResUtilKernelOps;
void ResUtil_SetKernelOps(const tResUtilKernelOps* ops);

}  // extern "C"

// Who refreshes the comfort window "W_KV_Comfort" while it is shown after a
// force coupling changed (the comfort window installs it while the program
// loads).
void KV_RestrDefSetComfortRefresh(int (*refresh)());

#endif  // KORVEL_APP_POSTURE_RESTRDEF_H
