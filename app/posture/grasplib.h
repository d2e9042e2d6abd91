// The one grasp-library connection (the window "W_KV_GraspLibrary" hands
// its choice to whoever connected last) and the grip and hand settings
// turned into option-menu items by dialog rules; the grasp tables of the
// task editor, the semi-automatic grasp and the hand posture share them.
//
// Results: 0; 2 no grasp library identifier; 3 a missing output; 23 a
// dialog rule that did not answer 0.  GUI thread only.
//
// The one grasp-library connection (`KV_ConnectToGraspLib` …) and the grip and
// hand settings through the dialog rules, shared by the task editor's grasps,
// the semi-automatic grasp and the hand posture (`motion/vis_moments.h`
// includes it).
#ifndef KORVEL_APP_POSTURE_GRASPLIB_H
#define KORVEL_APP_POSTURE_GRASPLIB_H

#include <stdint.h>

#include "platform/dialog/dm.h"

extern "C" {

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

#endif  // KORVEL_APP_POSTURE_GRASPLIB_H
