// Posture computation of a manikin from its task without the window: the
// computation driver over the kernel, its abort function that keeps the
// dialog live, the running flag, the diagnostic's status and result, and the
// neutral posture.  GUI thread only.
#ifndef KORVEL_APP_AUTOMOVE_H
#define KORVEL_APP_AUTOMOVE_H

#include "ngkernel/flat_interface/kvs_records.h"

extern "C" {

// Computes the manikin's posture with the caller's switches (comfortOpt,
// selfPenetration, forceMode, prepositionMode of options; the rest is set
// here).  Seat interaction nonzero gives 1 (not available).  Update nonzero
// refreshes display, analyses and status and maps the diagnostic; undo
// nonzero makes the change undoable.  Results: 0, 1, 23, 118, 395, 408, 420.
int KV_AutoMove(long manikin, tAnimParam* options, long* diag, int seatInteraction, int update,
                int undo);
int KV_GetAutoMoveState();
int KV_SetAutoMoveState(int state);
// Status text and follow-up result of a diagnostic (MD_ constant).
int KV_AutoMoveEvaluateDiagFlag(long diag);
long KV_AutoMoveSetInternalUpdateFlag(long flag);
// Every joint at its optimal angles, line of vision 1000.
int KV_SetNeutralPosture(long manikin);
int KV_IsStandingPostureModel(long model);
int KV_ForcePostureModelIsEnabled();

}  // extern "C"

#endif  // KORVEL_APP_AUTOMOVE_H
