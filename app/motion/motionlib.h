// The motion library ("W_KV_MotionLibrary"): a whole motion of the active
// manikin between a start and an end posture the user takes, from the
// empirical timing of the feet, heels, hands and the eyes' fixation point,
// handed to the animation simulator as trajectories, restrictions and one
// restriction set every 0.01 s; the control-part hook for plug-in modules.
// Results 0 or a message number.  GUI thread only.
#ifndef KORVEL_APP_MOTION_MOTIONLIB_H
#define KORVEL_APP_MOTION_MOTIONLIB_H

#include "app/motion/simulator.h"
#include "app/toolkit/kvmancheck.h"

extern "C" {

// Dialog callbacks.
int KV_MotionLibSetStartPosture();
int KV_MotionLibSetEndPosture();
// "PB_Compute" sensitive exactly when both postures are taken.  0.
int KV_MotionLibCheckStart();
int KV_MotionLibComputeMotion();
// Releases the name table and the saved restrictions (loaded back first),
// restores the manikin state of the last computation's start, forgets the
// postures.  0.
int KV_MotionLibClose();
// Once per program run: a clear-all callback that closes the library and
// hides its window.  0.
int KV_MotionLibRegisterForNew();

// The control part a plug-in module receives.
typedef struct ControlPart {
  const char* name;
  int type;  // 0 firm grip, 1 pull, 2 long grip, 3 push
} ControlPart;
typedef int (*tContrPartSelectFunc)(const ControlPart* part);

// 2 for the id 0; otherwise the connection (replacing an earlier one); 0.
int KV_ConnectToContrPartSelect(long id, tContrPartSelectFunc callback);
int KV_DisconnectFromPartSelect();
// 1 when `id` is connected, else 0.
int KV_ContrPartSelectIsConnToID(long id);
// 0 without a connection; else the callback's result for {"ZIRP", 3}.
int KV_InvokeContrPartSelCallback();
// The grip of the part's type (0..3: the mitten grips firmly, pull, long,
// push) and 0; GRIP_FREE and 23 for another type; 3 for a null argument.
int KV_EvaluateContrPartGripMode(const ControlPart* part, long* gripMode);

}  // extern "C"

// A new trajectory record named `name` (the store's next free "name" or
// "name.N"), of `type` with `count` cleared support points, its identifier
// and both layers on the default layer of kind 2.  Null when memory ran out.
tTrajectory* KV_MotionLibNewTrajectory(const char* name, int type, int count);

// The timing formulas (seconds, d in mm): a foot and a hand that move d,
// with `velocity` 1 to 3; the hand's grasp time replaces the reach time
// when grasping a diameter below 15 mm makes it longer.
double KV_MotionLibFootDuration(double d, int velocity);
double KV_MotionLibHandDuration(double d, bool grasp, double diameter, int velocity);
// p limited towards q by the angle L (radians): unchanged when the angle a
// between them is 0 or at most L, else turned in their plane to make the
// angle L with q, its length kept.
void KV_MotionLibAngleLimit(double p[3], const double q[3], double L);
// For tests: the module's state as at the program's start.
void KV_MotionLibResetModule();

#endif  // KORVEL_APP_MOTION_MOTIONLIB_H
