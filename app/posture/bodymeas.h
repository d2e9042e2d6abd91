// The body-measure lists of the analysis windows: the active manikin's
// body measures, one per row of "TF_BodyMeasuresList" (row 1 the titles),
// by their individual names, the values in millimetres with one decimal.
// GUI thread only.
//
// The body-measure lists "W_KV_BodyMeasuresAnalysis" and
// "W_KV_UserBodyMeasuresAnalysis" (main window: Posture): the active manikin's
// system, user-defined or all measures by their individual names, values with
// one decimal in six characters ("******" beyond).
#ifndef KORVEL_APP_POSTURE_BODYMEAS_H
#define KORVEL_APP_POSTURE_BODYMEAS_H

extern "C" {

// which 0: the system measures in "W_KV_BodyMeasuresAnalysis"; 1: the
// user-defined ones in "W_KV_UserBodyMeasuresAnalysis"; any other value:
// all measures, in that window too.  The table is emptied to one cleared
// row first.  0; 1 without an active manikin (no message); 20 when the
// measures or a name cannot be had (error 20 over
// "W_KV_BodyMeasuresAnalysis"; the rows filled so far stay).  A value that
// needs more than six characters shows as "******".
int KV_InitBodyMeasList2(int which);
// The system list; also the window's update function.
int KV_InitBodyMeasList();
// Start-up: the system list follows the update events of mask 34 while its
// window is shown.  0.
int KV_BodyMeasInit();

}  // extern "C"

// A value as the table shows it: one decimal, "." as separator, six
// characters at most, else "******".
void KV_BodyMeasValueText(double value, char (&text)[7]);

#endif  // KORVEL_APP_POSTURE_BODYMEAS_H
