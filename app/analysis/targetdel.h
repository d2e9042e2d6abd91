// The reference point window "W_KV_DeleteTarget": the reference points of
// the active manikin in TF_RefPoints (column 1 the running number, column 2
// the name), highlighted on the manikin while selected, deleted when
// selected, by name or all at once.  Also the macro commands
// DeleteReferencePoint and DeleteAllReferencePoints.  Results: 0, 3 (no
// name), 10 (no active manikin), 23 (no name in the row or no display
// object), 252 (the kernel refused deleting all).  GUI thread only.
//
// The reference point window "W_KV_DeleteTarget": listed, highlighted while
// selected, deleted when selected, by name (macro `DeleteReferencePoint`) or
// all (`DeleteAllReferencePoints`, asked unless a macro plays).
#ifndef KORVEL_APP_ANALYSIS_TARGETDEL_H
#define KORVEL_APP_ANALYSIS_TARGETDEL_H

extern "C" {

int KV_DeleteTargetInit();
int KV_DeleteTarget();
int KV_DeleteNamedTarget(const char* name);
int KV_DeleteTargetsAll();
int KV_TargetHighLightSwitch(int row);
int KV_TargetHighLightOff();
int KV_TargetHighLightAll();
void KV_DeleteTargetReset();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_TARGETDEL_H
