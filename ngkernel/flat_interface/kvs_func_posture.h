/* Posture settings: what a posture computation aims at.  The H30 model's
 * value, the optimal joint angles of the posture models (degrees), the
 * pre-adjustment point and posture the pre-positioning starts from, and the
 * flexibility (the manikin's set of joint ranges). */
#ifndef KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_POSTURE_H
#define KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_POSTURE_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The H30 model is one model shared by every manikin that uses it. */
long KVS_GetH30Limits(double* lower, double* upper);
long KVS_GetH30Value(double* value);
/* A value outside the limits gives KVSERR_UNSPECIFIED_ERROR and keeps the
 * former value. */
long KVS_SetH30Value(double value);

/* The joint's optimal angles in the manikin's posture model, and in its
 * base model (the model itself unless it is the user-defined one).  0 for
 * what the joint lacks.  KVSERR_INVALID_POSTURE_MODEL unless the model is
 * probability or force based. */
long KVS_GetOptimalAngles(long manikinId, long jointId, t3DAngle* optimal, t3DAngle* baseOptimal);
/* Sets one optimal angle (dof DOF_X, DOF_Y or DOF_Z, else
 * KVSERR_INVALID_DOF).  The angle goes into the user-defined model "user",
 * which is one model shared by every manikin that uses it (as specified):
 * a manikin whose model is another probability-based one is first switched
 * to "user", derived anew from its model (which replaces every optimal
 * angle set in "user" before).  KVSERR_INVALID_POSTURE_MODEL for a model
 * that is not probability based.  Joint and dof are checked before
 * anything changes, so a refused call changes nothing. */
long KVS_SetOptimalAngle(long manikinId, long jointId, long dof, double angle);
/* The user-defined model's optimal angles back to its base model's; 0 and
 * nothing changed when the manikin's model is not user defined. */
long KVS_ResetOptimalAngles(long manikinId);

/* New texts (kvsFreeString); empty when none is chosen. */
long KVS_GetPreAdjustmentPoint(long manikinId, char** name);
long KVS_SetPreAdjustmentPoint(long manikinId, const char* name);
long KVS_GetPreAdjustmentPosture(long manikinId, char** name);
long KVS_SetPreAdjustmentPosture(long manikinId, const char* name);
/* The installation's pre-adjustment postures in name order (LT_NAMES). */
long KVS_GetPreAdjustmentPostures(tNameList* names);

/* FLEX_ value of the manikin's flexibility, FLEX_NONE for an unknown one. */
long KVS_GetFlexibilityPercentile(long manikinId, long* flexibility);
/* Applies the ranges of that flexibility; FLEX_USERDEFINED creates the
 * user-defined range "UserDefined" on first use.  KVSERR_UNKNOWN_NAME for a
 * value without name. */
long KVS_SetFlexibilityPercentile(long manikinId, long flexibility);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_NGKERNEL_FLAT_INTERFACE_KVS_FUNC_POSTURE_H */
