/* Posture computation: the posture of a manikin that fulfils its task
 * (its restrictions on target objects) and is as comfortable as its posture
 * model allows, with the progress query for an abort function, the
 * posture-model selection and the equilibrium record of the last
 * computation. */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANIMATE_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANIMATE_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Computes a posture for the manikin and writes the outcome to *diag (an
 * MD_ constant).  The numerical parameter file is read again first.
 *
 * AT_LINK_CHAIN predicts the posture of the manikin's task: AS_START and
 * AS_CONTINUE compute (comfortOpt, selfPenetration and prepositionMode
 * switch the posture-model optimisation, the self-penetration test and the
 * pre-positioning); AS_STEP_BACK, AS_ABORT and AS_END compute nothing and
 * give MD_UNKNOWN.  The abort function stored with
 * KVS_SetAnimateCheckAbortFunc, when one is stored at the start, is asked
 * while the computation iterates; a nonzero answer ends it with MD_ABORTED
 * and result 0.  AT_STD_CHAIN moves the manikin's stored link chain onto
 * its target (KVSERR_UNSPECIFIED_ERROR when none is stored).  Another
 * animType gives KVSERR_INVALID_ANIMATION_TYPE, another animState
 * KVSERR_UNSPECIFIED_ERROR, both with *diag unchanged.
 * KVSERR_PREPOSITION_IMPOSSIBLE comes with MD_PREPOSITION_IMPOSSIBLE.
 *
 * The abort function may call other KVS_ functions.  While the computation
 * runs, calls that would delete or replace what it uses (deleting the
 * manikin, KVS_End, loading data sets, removing or replacing target
 * objects, changing the manikin's shoes, a nested KVS_Animate) are refused
 * with KVSERR_UNSPECIFIED_ERROR and change nothing; reads and
 * KVS_GetAnimateState keep working. */
long KVS_Animate(long manikinId, const tAnimParam* param, long* diag);
/* *running 1 while a link-chain computation runs, *percent its progress
 * (0 to 100); 0 and 0 otherwise. */
long KVS_GetAnimateState(long* running, float* percent);
/* PM_ constant of the manikin's posture model; PM_UNKNOWN for none or a
 * model without constant. */
long KVS_GetPostureModel(long manikinId, long* model);
/* PM_USERDEF, PM_UNKNOWN and values outside the family give
 * KVSERR_INVALID_POSTURE_MODEL; a model the installation lacks
 * KVSERR_UNSPECIFIED_ERROR. */
long KVS_SetPostureModel(long manikinId, long model);
/* As KVS_GetPostureModel, but for the user-defined model the constant of
 * the model it was derived from. */
long KVS_GetBasePostureModel(long manikinId, long* model);
/* The posture model's probability function of the joint's degree of freedom
 * dof (DOF_X, DOF_Y, DOF_Z) at its current value.  608 for a dof the joint
 * lacks; KVSERR_INVALID_POSTURE_MODEL when the manikin's model is not
 * probability based. */
long KVS_EvalPostureProbabilityFunction(long manikinId, long jointId, long dof, double* value);
/* The equilibrium record of the manikin's last completed link-chain
 * computation, with arrays of its own that the caller frees with
 * DestroyListObjectCont and LT_EQUILIBRATION_INFO (every fetch hands out
 * new copies).  Without a record only equilibrationUsed is set (0).  The
 * records go with their manikin and at KVS_End. */
long KVS_GetEquilibrationInfo(long manikinId, tEquilibrationInfo* info);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_ANIMATE_H */
