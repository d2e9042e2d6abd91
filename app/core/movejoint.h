// Moving one joint of a manikin to three angles: the step the move-joint
// window and the macro command share.  GUI thread only.
//
// Moving one joint within its limits (shared by the move-joint window and the
// `MoveJoint` command), recorded while recording; the manikin's display
// follows, and the window's arcs unless a macro plays.
#ifndef KORVEL_APP_MOVEJOINT_H
#define KORVEL_APP_MOVEJOINT_H

extern "C" {

// Moves the joint to the angles (degrees, absolute) when each lies within
// its degree of freedom's limits (widened by 1e-3 degree; an absent degree
// of freedom takes only 0).  Records the move while a macro is recorded.
// 0, or 1 (nothing moved) for an angle outside its limits or a refusal of
// the kernel.
int KV_MoveJointPerformMove(long manikin, long joint, double x, double y, double z);
// 1 once a joint was moved by KV_MoveJointPerformMove; the flag is cleared
// by KV_MoveJointResetMoved.
int KV_MoveJointMoved();
void KV_MoveJointResetMoved();
// The redraw of a moved joint's arcs (the move-joint window's), called
// after each move unless a macro is played; null: none.
using tMoveJointArcRedraw = int (*)(long manikin, long joint);
void KV_MoveJointSetArcRedraw(tMoveJointArcRedraw redraw);

}  // extern "C"

#endif  // KORVEL_APP_MOVEJOINT_H
