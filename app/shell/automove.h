// Posture computation of a manikin from its task: the computation driver
// over the kernel, its abort function that keeps the dialog live, the
// running flag, the diagnostic's status and result, the neutral posture, and
// the automatic-movement window's callbacks over them.  GUI thread only.
//
// The posture computation (`KV_AutoMove`): the driver over the kernel's
// computation, its abort function that keeps the dialog live, the running
// flag, the diagnostic's status and result, the undo entry (a saved posture
// and position of `manstate`), the neutral posture; the automatic-movement
// window (main window: Posture): start with the window locked and the stop
// button live for the 20 passes before and the kernel's iterations, the
// pre-positioning question and one restart without it, stop, the default
// posture as an undo step, the windows enlarged for the force-based posture
// model; the task editor's loading and emptying reached through the operations
// it installs (`KV_AutoMoveSetTaskEditorOps`).
#ifndef KORVEL_APP_AUTOMOVE_H
#define KORVEL_APP_AUTOMOVE_H

#include "ngkernel/flat_interface/kvs_records.h"

extern "C" {

// Computes the manikin's posture with the caller's switches (comfortOpt,
// selfPenetration, forceMode, prepositionMode of options; the rest is set
// here).  Seat interaction nonzero computes with the seat
// (KV_DoAutoMoveWithSeatInteraction, its results).  Update nonzero
// refreshes display, analyses and status and maps the diagnostic; undo
// nonzero makes the change undoable.  Results: 0, 1, 23, 118, 395, 408, 420.
int KV_AutoMove(long manikin, tAnimParam* options, long* diag, int seatInteraction, int update,
                int undo);
// The result of the manikin's last posture computation (KV_AutoMove or
// the window's start): 0 when it was computed or none was started for it,
// else the computation's nonzero result.
int KV_AutoMoveLastResult(long manikin);
int KV_GetAutoMoveState();
int KV_SetAutoMoveState(int state);
// Status text and follow-up result of a diagnostic (MD_ constant).
int KV_AutoMoveEvaluateDiagFlag(long diag);
long KV_AutoMoveSetInternalUpdateFlag(long flag);
// Every joint at its optimal angles, line of vision 1000.
int KV_SetNeutralPosture(long manikin);
int KV_IsStandingPostureModel(long model);
int KV_ForcePostureModelIsEnabled();

// ---- The automatic-movement window ----------------------------------------
// Start button: computes the active manikin's posture from the window's
// options, undoable and recorded while recording; the window is locked
// meanwhile and the stop button stays live.  0 (computed, or stopped before
// the computation began), 1 without active manikin, else the number of the
// message shown.
int KV_StartAutoMove();
// The window's "Pre-position" switched by the user: the active manikin's
// task keeps the choice (and its saved file with it).  0.
int KV_AutoMovePrePositionSwitched();
// The window's "Pre-position" as the manikin's task has it (after a task
// was loaded); 0, 23 when the kernel cannot say.
int KV_AutoMoveShowTaskPrePosition(long manikin);
// Stop button: the running computation ends at its next iteration.  0.
int KV_StopAutoMove();
long KV_AutoMoveGetInternalUpdateFlag();
// Why the latest computation could not pre-position the manikin (result
// 408), in the user's words: which pre-adjustment point lacks which
// fixation or target; "" after any other result.  Valid until the next
// computation.
const char* KV_AutoMovePrePositionReason();
// Checks the manikin's posture against the environment's faces (the
// kernel's collision test) and, when it touches any, shows which parts
// touch what as the status line.  1 when it touches, else 0.  The start
// button and the CalculatePosture command run it after a computation.
int KV_AutoMoveCheckEnvironment(long manikin);
// What the latest check found: "part - face" pairs, comma-separated, in
// the user's words ("Right thigh - RIM(0)"); "" when nothing touches.
const char* KV_AutoMoveEnvironmentContacts();
// The same for the manikin's posture: what the check after his latest
// computation found; "" when that computation was not checked (or another
// manikin's was the latest).
const char* KV_AutoMoveEnvironmentContactsOf(long manikin);
// Refresh after a posture change made elsewhere while the internal-update
// flag is set (which it clears).  0.
int KV_AutoMoveUpdateManikin(long manikin);
// Default posture button: the neutral posture as an undoable step.  0, or 1
// when it cannot be set (no active manikin: 0, nothing changes).
int KV_SetDefaultPosture();
// With the force-based posture model enabled: the windows enlarged for the
// force-coupling row and the equilibrium.  0.
int KV_EnableForceBasedPostureModelInGUI();

// The task editor's loading, emptying and target-line update, which the
// window uses while the editor is hidden: the task editor's own functions,
// unless a caller installs others (null restores them).
typedef struct tKvAutMovTaskEditorOps {
  int (*initRestrict)();
  int (*deInitRestrict)();
  int (*updateTargetDistances)();
} tKvAutMovTaskEditorOps;
void KV_AutoMoveSetTaskEditorOps(const tKvAutMovTaskEditorOps* ops);
// With the task editor hidden: loads the task into its tables.  0.
int KV_UpdateAutmovRestrictions();
// Window closed: with the task editor hidden its tables are emptied; 0, or
// 23 when that fails.
int KV_CloseAutomaticMovement();
// With the internal-update flag set and the task editor hidden: the target
// lines redrawn.  0.
int KV_UpdateAutmovTargetLines();

}  // extern "C"

#endif  // KORVEL_APP_AUTOMOVE_H
