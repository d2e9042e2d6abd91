// The hand posture: a hand of the active manikin takes a grip.  Between two
// initialisations (KV_InitHandPosture) the grips make one undo step
// ("TX_KV_HandPostureMod") that restores the posture of the
// initialisation; during macro playback every grip is a step of its own.
// Also the macro command SetHandPosture (hand 0 right, 1 left; the grip
// counted from GRIP_FREE).  Results: 0, 10 (no active manikin), 60 (the
// kernel refused the grip), or the result of saving the state.  GUI
// thread only.
//
// The hand posture "W_KV_HandPosture": a grip on the right or left hand; grips
// between two openings are one undo step back to the opening posture (each
// replayed grip one step of its own); macro command `SetHandPosture`.
#ifndef KORVEL_APP_ANALYSIS_HANDPOSTURE_H
#define KORVEL_APP_ANALYSIS_HANDPOSTURE_H

#include "platform/dialog/dm.h"

extern "C" {

int KV_InitHandPosture();
// handType HT_RIGHT or HT_LEFT, gripMode a tGripMode.
int KV_SetHandPosture(int handType, int gripMode);
// The grip of a grasp library entry: its mode is the object's user value.
int KV_HandPostureFromGraspLib(int handType, DM_ID gripObject);
// The grip chosen in "W_KV_HandPosture" on the chosen hand.
int KV_HandPostureApply();
void KV_HandPostureReset();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_HANDPOSTURE_H
