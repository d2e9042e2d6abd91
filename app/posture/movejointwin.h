// The move-joint window "W_KV_MoveJoint": one joint of the active manikin
// moved by its scroll bars, its angle entries and by drags on the animated
// arcs drawn at the joint.  Moves go through KV_MoveJointPerformMove
// (app/core/movejoint); the saved manikin state becomes one undo entry per
// joint moved.
//
// Results: 0, or the number of the message shown (8 out of memory, 10 no
// active manikin, 43 not a number, 261 no movable joint, 371 an angle
// outside the range), 1 for a refused argument or a kernel failure, 3 for
// a missing selection, 54 when the temporary geometry of an arc pick cannot
// be made.  GUI thread only.
//
// The move-joint window "W_KV_MoveJoint" (main window: Posture): a joint of
// the active manikin typed (lower case taken in upper case) or picked, its
// degrees of freedom with scroll bars over 0 … 1000 of the range (the ends
// give the limits exactly), angle entries tested against the range with the
// 0.001° tolerance (43, 371 restore the angle), the model start refused (261);
// the six animated arcs of the kernel shown by the arc mode (bits X, Y, Z),
// picked to move the joint to the arc point nearest the cursor's ray (through
// the store's distance computation); one undo entry per joint moved; the limit
// entries handed to the range-of-motion editing.
//
// The move-joint window's range mode (main window: Posture, "Ranges of
// motion...", and the options' flexibility "Edit..."): the limit entries, copy
// buttons, keep-symmetrical, flexibility reset, open, save and close of the
// window go to `motionranges`, whose record follows the joint shown;
// `motionranges` sets the joint again, redraws its arcs and ends the mode
// through the window.
#ifndef KORVEL_APP_POSTURE_MOVEJOINTWIN_H
#define KORVEL_APP_POSTURE_MOVEJOINTWIN_H

#include "graphic/kdsinput.h"
#include "ngkernel/flat_interface/kvs_func_animarcs.h"

extern "C" {

// Bound callbacks.
int KV_MoveJointSelectInit(int mode);  // 0 plain, 1 flexibility
int KV_MoveJointSelectCancel();
int KV_MoveJointScroll(int dof);  // 1 .. 3
// 1 .. 3 the angle entries; the limit entries (11 .. 13, 21 .. 23) go to
// the handler that the range-of-motion editing installs.
int KV_MoveJointETChanged(int field);
int KV_MoveJointSetJoint(const char* name);
int KV_MoveJointSetArcFlags(int mode);  // 0 .. 7, bit k the arcs of dof k

// Start-up: the analysis-update function and the clear-all callback.
int KV_MoveJointInit();
int KV_MoveJointInitIDs();
int KV_ReInitMoveJoint();
int KV_MoveJointUpdateGraphics();
int KV_MoveJointDeleteGraphics();

// The selection's work function of the mode (exported for the tests).
int KV_MoveJointPick(KDS_InputList* selected);

// The range-of-motion editing's share of the window (every member may be
// null): `start` at the start of the mode (before the window shows; a
// result other than 0 ends the start with it), `refresh` when the joint of
// that name is refreshed from the kernel (the analysis update and a pick of
// a joint; `reselect` 0), `clear` when the window is cleared, `jointSet`
// when a joint was set, `limitEntry` for the limit entries' field codes
// 11 .. 13 and 21 .. 23.
struct tMoveJointRangeOps {
  int (*start)(int mode);
  int (*refresh)(const char* name, int reselect);
  void (*clear)();
  void (*jointSet)(long manikin, long joint);
  int (*limitEntry)(int field);
};
void KV_MoveJointSetRangeOps(const tMoveJointRangeOps* ops);  // null: none
// Installs the range-of-motion editing (app/posture/motionranges) into the
// window and the window's hooks into it; KV_MoveJointInit calls it.
void KV_MoveJointInstallRanges();
// Sets the shown joint again without an undo entry (0, or as
// KV_MoveJointSetJoint), and redraws its arcs.
int KV_MoveJointReselect(const char* name);
int KV_MoveJointRedrawArcs();

// The angle (degrees, -180 .. 180 before the offset) of the arc point
// closest to the ray (point, direction), through the geometry store's
// distance computation.  0, 1 (no distance), 54 (no temporary objects).
int KV_MoveJointAngleOnArc(const tAnimArc* arc, const double* point, const double* direction,
                           double* angle);

// A picked arc angle (degrees) as the joint takes it: less the arc's
// offset, brought into -180 .. 180 and clamped to [lower, upper] as the
// scroll bar clamps.
double KV_MoveJointArcAngleToJoint(double angle, double offset, double lower, double upper);

// Inspection: the window's state.
struct tMoveJointInfo {
  int jointSet;
  long manikin, joint;
  double angle[3], lower[3], upper[3];
  int arcFlags[6];
  int arcCount;  // arcs drawn
  void* arc[6];  // their display handles
  int modeRuns;
};
void KV_MoveJointGetInfo(tMoveJointInfo* info);
// The arc data last computed for the shown joint.
const tManAnimArcs* KV_MoveJointArcData();

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_MOVEJOINTWIN_H
