// The optimal joint angles window "W_KV_OptimalAngles": the active manikin's
// optimal angles per joint, taking the current posture over as optimal
// angles (one undo step), optimal-angle files, jumping to a joint to move
// it, and the user-defined optimal angles kept in the configuration section
// "OPTIMAL_ANGLES" together with the base posture model they belong to.
//
// Section body:
//   BASE_POSTURE_MODEL = <posture model code>
//   <generic joint> = <x>, <y>, <z>
//   ...
//   ENDSECTION
// Each entry read goes in front of the list, so the order reverses with
// every read.  Files of version 3 below revision 9 hold the third angle of
// "GSPL" and "GSPR" 90 degrees higher; it is lowered on reading.
// GUI thread only.
//
// The optimal joint angles window "W_KV_OptimalAngles" (main window: Posture):
// the kernel's optimal angles per joint, the current angles as optimal angles
// (one undo step), optimal-angle files, a row's joint opening the rotation
// (model start) or the move-joint window; the user-defined angles with their
// base posture model in the section "OPTIMAL_ANGLES" and for a new manikin.
#ifndef KORVEL_APP_POSTURE_OPTANGLE_H
#define KORVEL_APP_POSTURE_OPTANGLE_H

#include <cstdio>
#include <string>
#include <vector>

// One user-defined entry.
struct OptimalAngleEntry {
  std::string name;  // generic joint name
  double angle[3] = {0, 0, 0};
};

// The tools a table row opens: the manikin rotation for the model start,
// the move-joint window (started plain, then set to the joint) for the
// others.  By default the rotation and move-joint modules' functions.
struct tOptimalAnglesTools {
  int (*rotate)();
  int (*moveJointInit)(int mode);
  int (*moveJointSet)(const char* name);
};
void KV_OptimalAnglesSetTools(const tOptimalAnglesTools& tools);

// The user-defined list, front first, and the base posture model.
const std::vector<OptimalAngleEntry>& KV_OptimalAnglesList();
long KV_OptimalAnglesBaseModel();
// Back to the start state (tests).
void KV_OptimalAnglesResetState();
// The file steps of the file selections (callbacks).
int KV_OptimalAnglesLoadStep(const char* path);
int KV_OptimalAnglesSaveStep(const char* path);

extern "C" {

// Registers the section and the window's update function.  0 or 23.
int KV_OptimalAnglesInit();
// Opens the window (10 without an active manikin).
int KV_OptimalAnglesInitMask();
// Refreshes the table from the kernel: 0, 10, 23.
int KV_OptimalAnglesUpdate();
// The current joint angles become the optimal angles (one undo step).
int KV_OptimalAnglesApply();
// The active manikin gets the base posture model and the user-defined
// optimal angles: 0, 10, 23, 285, 545.
int KV_OptimalAnglesSetUserdefined();
// One angle of a user-defined entry: 0, 1 bad degree of freedom, 261.
int KV_OptimalAnglesSetAngle(const char* name, long dof, double angle);
// Opens the tool that moves the joint: the rotation for the model start.
int KV_OptimalAnglesMoveJoint(long joint);
int KV_OptimalAnglesOpen();
int KV_OptimalAnglesSave();
// The section's writer and reader.
int KV_OptimalAnglesWriteSection(std::FILE* file);
int KV_OptimalAnglesReadSection(int early);

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_OPTANGLE_H
