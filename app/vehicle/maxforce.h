// The maximum forces window "W_KV_MaxForces": the largest force the active
// manikin can exert at a body point in a direction with the joints from the
// body point up to a chosen joint, each joint's share of its strength, and
// the force exertion type's percentage.  Callbacks return 0 or the number
// of the message shown.  GUI thread only.
#ifndef KORVEL_APP_VEHICLE_MAXFORCE_H
#define KORVEL_APP_VEHICLE_MAXFORCE_H

extern "C" {

int KV_MaxForceInit(void);
int KV_MaxForceClose(void);
int KV_MaxForceClearMask(void);
int KV_MaxForceJointModified(void);
int KV_MaxForceBPModified(void);
int KV_MaxForceTypeModified(void);
int KV_MaxForceSelectCancel(void);
// The direction as the direction entry delivers it (not normalised).
int KV_MaxForceSetDirection(const double* direction);
// The share of a joint's strength in percent, 0 ... 100 (0 for a maximum
// moment that is 0 or not finite).
int KV_MaxForceRelativeMoment(double moment, double maxMoment);

}  // extern "C"

#endif  // KORVEL_APP_VEHICLE_MAXFORCE_H
