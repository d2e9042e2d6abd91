/* Mass and centre of gravity of a manikin and its elements; the loads of
 * its joints and the largest force it can exert at a body point.
 *
 * Units: kg, mm, N.  Moments are N·mm, except the per-joint entries of
 * KVS_GetMaxForce, which are N·m.  Load moments are force times lever:
 * (0, 0, -9.81 m) x (c - j) for a mass m with its centre c beyond a joint
 * at j, and F x (p - j) for a force F at p.  That is the moment the joint
 * must produce to hold the load (the load's own moment (c - j) x F with the
 * opposite sign). */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MASS_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_MASS_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

/* The base library's matrix record (base/matrix_NxM.h, made with
 * MAT_AllocMatrixNxM): n rows, m columns, a[i][j]. */
struct tMatrixNxM;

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
/* The moments of one joint in the current posture: the weight moment of
 * the body beyond it, its receding moment (both in world coordinates), the
 * caller's grid->n x grid->m grid filled with the joint's maximum moments
 * over directions on the sphere (row i: azimuth 2 pi i / (n - 1), column j:
 * elevation pi j / (m - 1) - pi / 2; a single row or column at angle 0),
 * the maximum moment about the weight moment and the largest maximum
 * moment of all directions.  Nothing is written on failure.
 * KVSERR_INVALID_JOINT_ID for an identifier that names no joint,
 * KVSERR_NOT_THAT_MANIKIN for another manikin's joint,
 * KVSERR_INVALID_PARAMETER for a grid without rows or columns (negative
 * counts too) and for a joint without strength data. */
long KVS_GetJointMoments(long id, long jointId, t3DVector* forceMoment, t3DVector* recedingMoment,
                         struct tMatrixNxM* grid, double* maxMoment, double* maxMaxMoment);
/* The largest force along `direction` that the manikin can hold at the body
 * point with the joints of the chain from the point up to the joint
 * (passive), the part of it those joints can actively produce (active),
 * the difference of the two force vectors (force), and per joint of the
 * chain, in the chain's order, an entry (*count of them).  *entries is a
 * new array that the caller frees with MemFreeF2 (null when *count is 0).
 * With the environment variable KORVEL_FORCE_ANALYSIS_DEBUG_LEVEL set, the
 * analysis prints its intermediate forces to standard output (level 1, or
 * the variable's value when it is a decimal integer; levels up to 0 print
 * nothing).  Nothing is written on failure.
 * KVSERR_INVALID_DIRECTION_VECTOR for a direction shorter than 1e-7 or
 * with a component that is not a finite number,
 * KVSERR_INVALID_ELEMENT_CHAIN_TYPE when the chain holds no joint,
 * KVSERR_INVALID_JOINT_ID for a joint identifier that names no joint,
 * KVSERR_UNSPECIFIED_ERROR for a body-point identifier that names no
 * point, KVSERR_NOT_THAT_MANIKIN for another manikin's joint or point. */
long KVS_GetMaxForce(long id, long jointId, long bodyPointId, const t3DVector* direction,
                     double* passive, double* active, t3DVector* force, long* count,
                     tMaxForceJointMoment** entries);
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
