// The maximum forces window "W_KV_MaxForces": the largest force the active
// manikin can exert at a body point in a direction with the joints from the
// body point up to a chosen joint, each joint's share of its strength, and
// the force exertion type's percentage.  Callbacks return 0 or the number
// of the message shown.  GUI thread only.
//
// The maximum forces "W_KV_MaxForces" (main window: Manikin):
// `KVS_GetMaxForce` for a joint, a body point and a direction, scaled by the
// force exertion type's percentage (the option menu items' user data), the
// joints' shares as bars (`M_GB_MaxMomentEntry`, clamped to 0 … 100, 0 for
// joints without strength data), recomputed on posture and body-dimension
// changes while shown.
#ifndef KORVEL_APP_VEHICLE_MAXFORCE_H
#define KORVEL_APP_VEHICLE_MAXFORCE_H

#include "graphic/kdsinput.h"

extern "C" {

int KV_MaxForceInit(void);
int KV_MaxForceClose(void);
int KV_MaxForceClearMask(void);
int KV_MaxForceJointModified(void);
int KV_MaxForceBPModified(void);
int KV_MaxForceTypeModified(void);
int KV_MaxForceSelectCancel(void);
// Picking the joint, then the body point, on the active manikin (the
// select buttons give way to the stop buttons while it runs).
int KV_MaxForceSelectJointInit(void);
int KV_MaxForceSelectBPInit(void);
// The selection's work functions: the first picked manikin part.
int KV_MaxForceJointPicked(KDS_InputList* selected);
int KV_MaxForceBPPicked(KDS_InputList* selected);
// The direction as the direction entry delivers it (not normalised).
int KV_MaxForceSetDirection(const double* direction);
// The share of a joint's strength in percent, 0 ... 100 (0 for a maximum
// moment that is 0 or not finite).
int KV_MaxForceRelativeMoment(double moment, double maxMoment);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_MAXFORCE_H
