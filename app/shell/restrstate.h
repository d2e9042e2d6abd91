// How many restrictions of the active manikin's task the current posture
// fulfils: counted after every posture computation, read by the automatic
// analysis.  GUI thread only.
#ifndef KORVEL_APP_RESTRSTATE_H
#define KORVEL_APP_RESTRSTATE_H

extern "C" {

// Counts the task's restrictions and those fulfilled: the target lines of
// target points, limit surfaces on points, fixations and targets and limit
// surfaces on skin surfaces, the active lumbar-curvature, lumbar-spine and
// torso-angle restrictions, the feet of an active balance restriction and
// the object-orientation vectors.  The counts are cleared first and set
// only when every step succeeded.  Results: 0; 10 without an active
// manikin; 23 or 1 when the kernel fails (each after error message 10 or
// 23 with the step's name).
int KV_UpdateRestrictionStates();
// The counts of the last update; 0, or 3 for a null pointer.
int KV_GetCurrentTaskStateAutoMove(int* total, int* fulfilled);

}  // extern "C"

#endif  // KORVEL_APP_RESTRSTATE_H
