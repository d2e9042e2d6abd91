// Small services beside the motion modules: the force visualisation window
// "W_KV_ForceVisualization" (the joints of the active manikin whose joint
// moments are drawn); with it, through grasplib.h, the grasp-library
// connection and the grip settings.
//
// Results: 0; 1 the picked name is "GHZ" (ignored); 2 no grasp library
// identifier; 3 a missing output; 10 no active manikin; 23 a dialog rule
// that did not answer 0; 38 no such body point; 99 the name has neither a
// generic nor an individual form; 358 the joint's moments are shown
// already.  GUI thread only.
#ifndef KORVEL_APP_MOTION_VIS_MOMENTS_H
#define KORVEL_APP_MOTION_VIS_MOMENTS_H

#include "app/posture/grasplib.h"
#include "platform/dialog/dm.h"

struct KDS_InputList;

extern "C" {

// ---- force visualisation (dialog callbacks)
// Registers its update and New callbacks once, starts picking manikin
// joints and calls the rule "ForceVisMaskInit" with 0.
int KV_VisMomentNew();
// Ends the picking; "ForceVisMaskInit" with 1.  0.
int KV_VisMomentSelectCancel();
// Switches the moment display of the selected rows' joints off and deletes
// the rows.
int KV_VisMomentDelete();
// Redraws the active manikin and the workspaces.
int KV_VisMomentUpdate();
// A joint picked by name (what a pick in the workspace hands on): a new
// row, its moment display on.
int KV_VisMomentPickName(const char* name);
// The selection's work function: the first picked manikin element.
int KV_VisMomentPicked(KDS_InputList* selected);
// Empties the joint table (New).
void KV_VisMomentNewManikin();

}  // extern "C"

#endif  // KORVEL_APP_MOTION_VIS_MOMENTS_H
