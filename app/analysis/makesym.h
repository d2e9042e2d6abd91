// Symmetrical posture of the active manikin: all joints at once from one
// side.  Results: 0, or the message number shown over "W_KV_Main" (10 no
// active manikin, 261 mirroring failed); 23 without message for a side
// other than 1 and 2.  GUI thread only.
#ifndef KORVEL_APP_ANALYSIS_MAKESYM_H
#define KORVEL_APP_ANALYSIS_MAKESYM_H

extern "C" {

// Side 1: the right arm and leg take the mirrored angles of the left ones;
// 2: the left ones those of the right.  The chain from the lower lumbar
// spine to the line of vision becomes symmetric in both cases.
int KV_MakeSymmetricalAllJoints(int side);

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_MAKESYM_H
