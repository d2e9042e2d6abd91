/* Mass and centre of gravity of a manikin and its elements. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MASS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MASS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Mass-and-centre modes of KVS_CalcMassAndCOG. */
enum { KVS_MASS_ONLY = 20991, KVS_COG_ONLY = 20992, KVS_MASS_AND_COG = 20993 };

/* Mass of the whole manikin (kg).  KVSERR_UNKNOWN_ELEMENT_NAME when the
 * manikin has no whole-body centre of gravity "STE-COG", or when that point
 * is not the main body's centre (nothing written). */
long KVS_CalcBodyMass(long id, double* mass);
/* World position of the whole body's centre of gravity (mm). */
long KVS_CalcCOG(long id, t3DPoint* centre);
/* Mass (mode KVS_MASS_ONLY), centre of gravity (KVS_COG_ONLY) or both
 * (KVS_MASS_AND_COG) of one element; `mass` and `centre` may be null where
 * the mode does not ask for them.  *found is 1 when something was
 * delivered, 0 for an element without centre of gravity (an unknown name
 * too: result 0).  KVSERR_INVALID_PARAMETER, nothing written, for any other
 * mode. */
long KVS_CalcMassAndCOG(long id, long mode, const char* element, long* found, double* mass,
                        t3DPoint* centre);
/* Obsolete: each returns KVSERR_OBSOLETE_KVS_FUNCTION and reads nothing. */
long KVS_DefineExternalForce(long id, long bodyPointId, const t3DVector* force, long* forceId);
long KVS_DelExternalForce(long id, long forceId);
long KVS_GetExternalForces(long id, tForceList* forces);
long KVS_DefineSupportPoint(long id, long bodyPointId, long* supportId);
long KVS_DeleteSupportPoint(long id, long supportId);
long KVS_GetSupportPoints(long id, tIDList* points);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MASS_H */
