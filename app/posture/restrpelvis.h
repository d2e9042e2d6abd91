// The task editor's pelvis and balance groups ("W_KV_Restriction.GB_Pelvis",
// "W_KV_Restriction.GB_Balance"): the pelvis translation and rotation
// fixed per ticked degree of freedom at the current posture, the balance
// restriction over the left foot, the right foot or both, and the floor
// plane under the feet with one target per balance fixation point.
//
// Results: 0 success; 1 a kernel refusal (after message 23 with the
// function's name) or an unknown pelvis part; 10 no active manikin
// (message 10); 23 the balance restriction could not be defined or the
// fixation points read (message 23); 32 the pelvis part has no restriction
// (message 32); 46 no fixation points, the floor plane, its target object
// or a foot target could not be made (message 46, or 219 when the kernel's
// maximum of targets is reached).  Messages are shown over
// "W_KV_Restriction".  GUI thread only.
//
// The task editor's pelvis and balance groups: the ticked degrees of freedom
// fixed at the current posture of "GHZ" (two decimals, rotations in degrees),
// the two pelvis switches, the balance restriction over the feet the switches
// name, the balance button only for standing posture models, and the floor
// plane at the mean height of the feet's balance fixation points with one
// target per point of the chosen feet (a manikin without fixation points:
// message 46 and nothing made).
#ifndef KORVEL_APP_POSTURE_RESTRPELVIS_H
#define KORVEL_APP_POSTURE_RESTRPELVIS_H

#include "base/baseutils.h"
#include "ngkernel/flat_interface/kvs_records.h"

extern "C" {

// The pelvis group from the kernel's pelvis record (while loading).
int KV_RestrFillPelvis(const tPelvisRestrictions* pelvis);
// The balance group from the active manikin's balance restriction and
// posture model (while loading): the foot switches, the foot button and
// the visibility of "W_KV_Restriction.PB_Balance".
int KV_RestrFillBalance();

// The ticked degrees of freedom fixed at the current posture of "GHZ".
int KV_DispPelvisParam();
// 4 the rotation, 5 the translation restriction follows its switch.
int KV_ChangePelvisResActivity(int which);
// The balance restriction follows the two foot switches.
int KV_ChangeBalanceResActivity();
// After query 20: the floor plane at the mean height of the feet's
// fixation points and a target of each point of the chosen feet on it.
int KV_CreateBalanceResTargets();

// The kernel's fixation-point query as this module reaches it (null: the
// kernel's own), for tests of a manikin whose feet have none.
typedef long (*tRestrBalanceFixationsOp)(long manikin, tNameList* left, tNameList* right);
void KV_RestrBalanceSetFixationsOp(tRestrBalanceFixationsOp op);

// Calls upwards: whether a posture model is a standing one (the assembly's posture computation
// installs it while the program loads); without it no model is.
void KV_RestrPelvisSetStandingModelTest(int (*isStandingPostureModel)(long model));

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_RESTRPELVIS_H
