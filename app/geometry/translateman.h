// The window "W_KV_TranslateManikin": moves the active manikin as a whole,
// its posture unchanged, by placing a named body point on a point
// (absolute page), by a vector (relative page) or by dragging its inner
// model's lines in a workspace.  A run lasts from KV_TranslateInit to its
// end; all moves of a run are one undo step "TX_KV_TranslateManikin", and
// while recording, the end of a run records the final position of "PHPT".
// GUI thread only.
//
// The translation window "W_KV_TranslateManikin" (main window: Manikin):
// absolute, relative and by dragging the inner model's lines, one undo step
// per run, the macro command `TranslateManikin`.
#ifndef KORVEL_APP_GEOMETRY_TRANSLATEMAN_H
#define KORVEL_APP_GEOMETRY_TRANSLATEMAN_H

#include "app/core/appcntxt.h"

extern "C" {

int KV_TranslateInit();
int KV_TranslateByVal();
int KV_TranslateShow(int absolute, int relative);
int KV_TranslatePointSelInitSel();
int KV_TranslatePointSelCancel();
int KV_TranslatePointSelETModified();
int KV_TranslateActivate();
int KV_TranslateDeactivate();
int KV_TranslateCancel();
int KV_TranslateSetCancelFunc();
int KV_TranslateInternalCancelFunc(int which);
// The macro command TranslateManikin: "PHPT" of the manikin placed on
// (x, y, z).  0; 1 without "PHPT"; 73 when the kernel refuses.
int KV_TranslateManikin(long manikin, double x, double y, double z);

// The drag mode's handlers (for tests and the benchmark).
int KV_TranslateDragPress(tAppCntxt* context);
int KV_TranslateDragMotion(tAppCntxt* context);
int KV_TranslateDragRelease(tAppCntxt* context);
// For tests: 1 while the drag mode is installed, the number of preview
// segments, and the remembered vector.
int KV_TranslateModeInstalled();
int KV_TranslatePreviewSegments();
void KV_TranslateRememberedVector(double* vector);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_TRANSLATEMAN_H
