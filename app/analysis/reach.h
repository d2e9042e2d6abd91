// Reach surfaces: the surface a body point of the active manikin reaches
// when the chain from a joint to it moves through its ranges of motion, as
// a geometry object of the environment with one undo step; the four
// standard chains and the free reach window W_KV_ReachDefinition, where
// the joint and the body point are typed or picked.  The macro command
// "ComputeReach" names the joint and the body point.  Results are message
// numbers: 10 no active manikin, 118 stopped from the progress window, 54 the object cannot be
// created, stored or added, 66 no surface or chain, 139 joint or body point invalid or not on one
// chain, 422 and 423 joint or body point name not found.  A failure after the object was created
// deletes it again and drops the undo step. GUI thread only.
//
// Reach surfaces (main window: Analysis): the four standard chains and the
// free window "W_KV_ReachDefinition" (joint and body point typed or picked),
// the surface named "<unique>_<joint>_<point>" (cut to 99 characters) with one
// undo step, macro command "ComputeReach"; a failure after the object was made
// deletes it again and drops the undo step.
#ifndef KORVEL_APP_ANALYSIS_REACH_H
#define KORVEL_APP_ANALYSIS_REACH_H

extern "C" {

// The reach surface of the chain from the joint to the body point, named
// "<unique name>_<joint>_<body point>" (cut to 99 characters), recorded as
// one undo step titled TX_KV_ToolReachAnalysis and, while recording, as a
// "ComputeReach" line.  0 or a number above; shows nothing.
int KV_ShowReach(long manikin, long joint, long bodyPoint);
// The same under the progress window, whose Stop ends it with 118 and no
// object (nothing to undo).  The menu and the free reach window use it.
int KV_ShowReachProgress(long manikin, long joint, long bodyPoint);
// One of the kernel's standard chains (REACH_LEFT_HAND ... REACH_RIGHT_FOOT);
// shows its error.
int KV_ComputeReach(int chain);
// The macro command: joint and body point names on the active manikin; 1
// when either is unknown, else KV_ShowReach's result.
int KV_CmdShowReach(const char* joint, const char* bodyPoint);
// The free reach window: start of picking, the compute button, cancel.
int KV_FreeReachInit();
int KV_FreeReachCompute();
int KV_FreeReachCancel();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_REACH_H
