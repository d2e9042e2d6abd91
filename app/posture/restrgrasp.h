// The task editor's grasp groups ("W_KV_Restriction.GB_Grip", one group per
// hand, its `.userdata` the hand code HT_RIGHT or HT_LEFT): each hand has
// either a manual grasp (a grip mode, carried by the `.userdata` of
// "BI_Grip") or an automatic grasp of a control part (the option menu
// "MT_ControlPart", its items' `.userdata` the control part's code)
// described by the parameters entered into the panel "GB_ControlGeom":
// numbers ("M_GB_NumberInput"), geometry objects ("M_GB_SelectGeoObject",
// picked in the workspace or typed) and directions ("M_GB_ExtGripDirSel",
// served by the direction selection).  Every change deletes the hand's old
// grasp and defines the new one; the identifiers live in the `.userdata`
// of "RB_Manual" and "RB_Automatic" (-1 none).  A panel is rebuilt only
// when its hand's control part changes.
//
// Results: 0 success; 1 an unknown hand; 10 no active manikin (message
// 10); 23 a grasp or control-part description could not be read (message
// 23 with "KV_UpdateExtGrip"), or a hand with both kinds of grasp while
// loading; 46 a grasp could not be defined or its state set (message 46);
// geometry insertion results other than 0 and 442 with their own numbers.
// Messages are shown over "W_KV_Restriction".  GUI thread only.
//
// The task editor's grasps, one group per hand: a manual grasp (the grip mode
// carried by "BI_Grip"; its picture and text come with the grasp library) or
// an automatic grasp of a control part from "MT_ControlPart", whose parameter
// panel holds one object per parameter ("M_GB_NumberInput",
// "M_GB_SelectGeoObject" with picking in the workspace, "M_GB_ExtGripDirSel"
// with the direction selection) and is rebuilt only when the control part
// changes; every change deletes the hand's old grasp and defines the new one
// (an empty number is 30, letters show message 43 and give 30, an empty
// direction is (-1, 0, 0)); a direction change redefines the left and then the
// right grasp; a task with both kinds of grasp on one hand does not load.
#ifndef KORVEL_APP_POSTURE_RESTRGRASP_H
#define KORVEL_APP_POSTURE_RESTRGRASP_H

#include "graphic/kdsinput.h"
#include "ngkernel/flat_interface/kvs_records.h"
#include "platform/dialog/dm.h"

extern "C" {

// The two groups from the kernel's grasp records and the hands' automatic
// grasps (while loading).  23 without changing anything when a hand has
// both a grip mode and an automatic grasp.
int KV_RestrFillGrasps(long manikin, const tGripRestrictions* grips);

// (Re)defines the hand's grasp from the group's current inputs.
int KV_DefineGripRestriction(int hand);
// The hand's current grasp active (item 1) or inactive (item 2).
int KV_ChangeGripResActivity(int hand, int item);
// Builds or refreshes the hand's parameter panel.
int KV_UpdateExtGrip(int hand);
// Starts picking a geometry for the geometry parameter object (its
// `.userdata` the parameter's geometry kinds mask); each pick writes the
// name and redefines the hand's grasp, the picking goes on.
int KV_ExtGripSelGeoObj(DM_ID object);
// Ends that picking (and the running direction selections).
int KV_ExtGripSelGeoObjCancel();
// Cancels the running direction selections of both panels.
int KV_CancelDirSelections();
// Connects the grasp library window to the hand's group: a hand posture
// chosen there becomes the hand's grip mode (text and picture shown) and
// its grasp is defined anew.  The library shows the group's grip mode and
// the hand, its hand type fixed.  0; 1 for another hand code.
int KV_ConGripResToGraspLib(int hand);
// Closing the editor: the geometry picking ends and the panels' direction
// arrows go.
int KV_RestrGraspClose();

// The picking's work function (the selected list is emptied).
int KV_ExtGripGeometryPicked(KDS_InputList* selected);
// The selection filter of a geometry kinds mask.
int KV_ExtGripFilterOfMask(long mask);
// Back to the state of a new process: no panel built, the next filling
// builds both (tests, the end of the program).
void KV_RestrGraspForget();

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_RESTRGRASP_H
