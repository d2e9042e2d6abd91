// Small services beside the motion modules: the force visualisation window
// "W_KV_ForceVisualization" (the joints of the active manikin whose joint
// moments are drawn), the one grasp-library connection, and the grip and
// hand settings turned into option-menu items by dialog rules.
//
// Results: 0; 1 the picked name is "GHZ" (ignored); 2 no grasp library
// identifier; 3 a missing output; 10 no active manikin; 23 a dialog rule
// that did not answer 0; 38 no such body point; 99 the name has neither a
// generic nor an individual form; 358 the joint's moments are shown
// already.  GUI thread only.
#ifndef KORVEL_APP_MOTION_VIS_MOMENTS_H
#define KORVEL_APP_MOTION_VIS_MOMENTS_H

#include <stdint.h>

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

// ---- grasp library
using tGraspLibCallback = void* (*)(void* first, void* second);
// 2 for a null identifier; a second connection replaces the first.
int KV_ConnectToGraspLib(void* identifier, tGraspLibCallback callback);
int KV_DisconnectFromGraspLib();
int KV_GraspLibIsConnToID(void* identifier);
// The callback's result; null (and nothing called) without a callback.
void* KV_InvokeGraspCallback(void* first, void* second);
// The library window's Apply: the connected callback gets the connected
// identifier and the source object "W_KV_GraspLibrary.MT_GraspModel",
// whose user data is then the chosen grip mode.  0; 1 when nothing is
// connected; 23 without the menu or a chosen item.
int KV_GraspLibApply();
// A dialog object as the library's identifier or source and back.
inline void* KV_GraspLibObject(DM_ID object) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(object));
}
inline DM_ID KV_GraspLibDialogObject(void* value) {
  return static_cast<DM_ID>(reinterpret_cast<uintptr_t>(value));
}

// ---- grip and hand settings through the dialog rules
int KV_SelHandTypeFromHandType(int handType);
int KV_SelGraspModelFromGripMode(int gripMode);
// The rule "GetGraspInfoFromUserdata" fills an object and a text (a copy in
// a buffer the next call overwrites).
int KV_GetGraspInfoForGripMode(int gripMode, DM_ID* object, const char** text);

}  // extern "C"

#endif  // KORVEL_APP_MOTION_VIS_MOMENTS_H
