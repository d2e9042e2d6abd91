// The animation simulator window "W_KV_AnimationSimulator": the restriction
// table (body points of the active manikin tied to trajectories of the
// store), the restriction sets ("W_KV_AnimRestrictionSets") and the start
// and end postures, the animation computation over the frame computation
// (simulator_frame.h), the animation restriction files (".sim") and the
// animation protocol.
//
// Callbacks return 0 or the number of the message they showed (module
// "ANS" of the dialog's texts), except where stated.  GUI thread only.
//
// The window "W_KV_AnimationSimulator" (main window: Motion, "Animation
// simulator..."; macro commands `LoadAnimRestrictions` and `StartAnimSim`) and
// "W_KV_AnimRestrictionSets".
//
// The restriction table: a body point and a trajectory, picked
// (`KV_AnimSimPickBodyPoint`, `KV_AnimSimPickGeometry`) or typed, in either
// order fill one row; the default modes of a trajectory; the state check
// (20443 to 20445) and the toggle; the cell edits (the tolerance a number not
// below 0, shown with two decimals; a row emptied of name and trajectory
// removed); the cell menu from "M_MI"; each active row's target line and axis
// vectors; rows created for trajectories named like the manikin's reference or
// active body points (message 800); the snapshot
// (`KV_AnimSimGetRestrictions`); the update and clear-all functions.
//
// The restriction sets, sorted by time, each the manikin's kernel restrictions
// (identifiers from 1, restarted when cleared; they are kept beside the
// records, which have no field for them); the start and end postures (joint
// angles and the hip point) with their questions and resets.
//
// `KV_ComputeAnimation` and `KV_ComputeAnimationForKFMS`: the table checks
// (551, 554, 555, 70), the options, the frame loop with the progress window
// (its abort ends the run with 118), the dynamic posture optimisation (spinal
// column between two posture models, the boundary-posture blend
// `AnimSim_BlendAngle`), the multiple drag-link chain with its epsilons, the
// protocol, message 52 (`AnimSim_WarningList`) and macro command 85.
//
// ".sim" files through `AnimSim_WriteFile` and `AnimSim_ReadFile` (".sim"
// appended unless the name ends in it, the question before overwriting,
// Replace, Merge or Cancel when the table or sets are filled, an old file's
// rows taking their trajectories' default modes), macro command 84, and the
// animation protocol: every frame row writes its own deviations and empty
// fields where a later frame has fewer than the first.
//
// Picking ("Pick restrictions") selects the active manikin's points and the
// environment's objects in the workspaces until it is ended.  The key-frame
// computation's hand timing (`AnimSim_HandAngle`) moves the joints of the
// hands "HAL" and "HAR" between the start posture, the neutral hand angles
// (both hands in the long mitten grasp, read once per manikin) and the end
// posture.  Not built yet: `KV_KFMSGetBoundaryPosturesMys`, which comes with
// the key-frame motion simulation; until then the boundary shares 0.2 and 0.2
// stand.
//
// Calls upwards: `autonomy/keyframemotionsimulation` (a folder above) calls
// `KV_AnimSimSetBoundaryShares` while the program loads.
#ifndef KORVEL_APP_MOTION_ANIMSIM_H
#define KORVEL_APP_MOTION_ANIMSIM_H

#include "app/motion/simulator_frame.h"
#include "misc/motion/anim_restrictions.h"
#include "platform/dialog/dm.h"

struct tKvManState;

extern "C" {

// ---- the restriction table
int KV_AnimSimInit(void);
int KV_AnimSimClose(void);
int KV_AnimResTfModified(int row, int column, const char* oldText);
int KV_AnimResStateChanged(int row);
int KV_DefineAnimationRestrictions(void);
int KV_CancelNewAnimRestrictions(void);
int KV_DeleteAnimationRestrictions(void);
int KV_AnimSimCreateRestrictions(void);
int KV_AnimSimTFMenuInit(DM_ID menu, int row, int column, const char* oldText);
int KV_AnimSimTFMenuFunction(DM_ID item);
// Fills the pending row further or starts a new one (see the window's
// picking: a body point and a trajectory in either order make one row).
// An empty name or trajectory leaves that part open.  0 or a translated
// result of the store.
int KV_InsertAnimRestriction(long manikin, const char* pointName, const char* trajectoryName,
                             int positionMode, double tolerance, int orientationMode, int state);
// Default modes of a trajectory: position 1 with positions (else -1),
// orientation 4 with directions (-1 for positions only), tolerance 0.  3
// without an output; -2, -2, 0 for an empty name; the translated search
// result for an unknown one.
int KV_AnimSimGetDefaultPosOriInfoForTrajectory(const char* name, int* positionMode,
                                                double* tolerance, int* orientationMode);
int KV_DeleteAnimationRestriction(const char* trajectoryName);
int KV_DeleteAllAnimationRestrictions(void);
int KV_AnimSimTrajectoriesExists(void);
// The update function (a manikin or the trajectories changed): 0, or 10
// without an active manikin (the window then hidden).
int KV_UpdateAnimRestrictions(void);
int KV_AnimSimRegisterForNew(void);
int KV_AnimSimClearAll(void);
// The table as a list (Destroy_tAnimRestrictList_Cont releases it): one
// entry per restriction row; *active the rows in RESTR_ACTIVE.  0 or 8.
int KV_AnimSimGetRestrictions(tAnimRestrictList* list, int* active);
// Results of the store, the frame computation and the file functions as
// the numbers of the messages that show them.
int KV_AnimSimTranslateResult(int result);
// The picks of KV_DefineAnimationRestrictions: a manikin body point (by
// name) or an environment object (by name).
int KV_AnimSimPickBodyPoint(const char* name);
int KV_AnimSimPickGeometry(const char* geomName);
// The graph identifier of a row's target line (0 none) (tests, display).
int KV_AnimSimRowTargetLine(int row);
int KV_AnimSimRowVector(int row, int axis);

// ---- restriction sets
// The saved kernel restrictions of the active manikin as a new set at the
// time: 0; 10 no active manikin; 198 that time is taken; 8; 1 saving
// failed.  *set (may be null) receives it.
int KV_AnimResSetDefine(double time, tAnimResSet** set);
int KV_AnimResSetAppend(void);
int KV_AnimResSetRemove(tAnimResSet* set);
int KV_AnimResSetClear(void);
int KV_AnimResSetDelete(void);
int KV_AnimResSetUpdate(void);
int KV_AnimResSetTFModified(int row, const char* oldText);
int KV_AnimResSetShowRestr(int row);
// The list head, its length and a set's identifier (0 unknown).
tAnimResSet* KV_AnimResSetFirst(void);
int KV_AnimResSetCount(void);
int KV_AnimResSetId(const tAnimResSet* set);
// Inserts a copy of the set's time and data in time order (no duplicate
// check, as sets read from a file): 0 or 8.
int KV_AnimResSetInsertCopy(const tAnimResSet* set);

// ---- start and end postures
int KV_AnimSimSetStartPosture(const tKvManState* state, int quiet);
int KV_AnimSimSetEndPosture(const tKvManState* state, int quiet);
int KV_AnimSimGetStartPostFromMan(int quiet);
int KV_AnimSimGetEndPostFromMan(int quiet);
int KV_AnimSimUseStartPosture(void);
int KV_AnimSimUseEndPosture(void);
int KV_AnimSimResetStartPosture(int quiet);
int KV_AnimSimResetEndPosture(int quiet);
int KV_AnimSimClearStartEndPostures(int start, int end);
// The posture held (null none) and whether it is defined and used.
const tKvManState* KV_AnimSimPosture(int end, int* defined, int* used);

// ---- the computation
int KV_ComputeAnimation(void);
// Hand timing of the key-frame motion simulation.
typedef struct tAnimHandTiming {
  int leftLinear, rightLinear;
  double leftRelease, rightRelease;
  double releaseDuration;
  double leftGrasp, rightGrasp;
  double graspDuration;
} tAnimHandTiming;
int KV_ComputeAnimationForKFMS(int segment, int segments, const tAnimHandTiming* timing,
                               double firstShare, double lastShare);
// The blend of a boundary-posture optimisation: the optimal angle of frame
// `frame` of n between the start angle s, the list angle c and the end
// angle e with the first and last shares.
double AnimSim_BlendAngle(int frame, int n, double s, double c, double e, double firstShare,
                          double lastShare);
// A hand joint's optimal angle at a frame of n in a key-frame computation:
// linear from the start angle s to the end angle e (divided by n) with the
// hand's linear flag (hand 1 left, 2 right), else by the hand's times: s
// until the release, to the neutral angle over the release duration, the
// neutral angle until the grasp, to e over the grasp duration, then e.
double AnimSim_HandAngle(const tAnimHandTiming* timing, int hand, int frame, int n, double s,
                         double neutral, double e);
// The frame numbers of the warnings as message 52 lists them.
int AnimSim_WarningList(const int* frames, int count, char* text, int size);

// ---- files and the protocol
int KV_AnimSimLoadRestrictions(void);
int KV_AnimSimLoad(const char* path);
int KV_AnimSimSaveRestrictions(void);
// Saves the table and the sets (".sim" appended unless given).
int KV_AnimSimSave(const char* path);
int KV_AnimSimSelectProtocolFile(void);
// Writes the protocol of the frames (nothing when the file cannot be
// opened).  0, or 24 when it could not be written.
int AnimSim_WriteProtocol(const char* path, const tFrameComputationState* frames, int count);

// Installs the macro commands LoadAnimRestrictions and StartAnimSim.
int KV_AnimSimInstallCommands(void);

// The module back to its start (tests).
void KV_AnimSimResetModule(void);

}  // extern "C"

// Who gives the boundary-posture shares of an animation's computation (the
// key-frame motion simulation's parameters; it installs this while the
// program loads).  Without it the presets 0.2 and 0.2 hold.
void KV_AnimSimSetBoundaryShares(int (*shares)(double* first, double* last));

#endif  // KORVEL_APP_MOTION_ANIMSIM_H
