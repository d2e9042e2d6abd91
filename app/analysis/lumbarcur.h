// The torso posture of the active manikin: the window that sets its total
// lumbar curvature and torso angle with sliders, the window that sets the
// torso angle alone and shows it as an arc in the workspaces, the lumbar
// curvature modes and the torso angle fields of the task editor, and the
// lumbar curvature setting handed to the reports.  One module state shared
// by all of them.  GUI thread only.
//
// Callbacks return 0 or a message number; the message has been shown.
//
// The torso posture (main window: Analysis): the lumbar curvature window
// "W_KV_SetLumbarCurvature" (curvature and torso angle on sliders of 0 .. 1000
// over their ranges, one undo entry per opening with changes), the torso angle
// window "W_KV_SetTorsoAngle" with its arc around "GHZ" in display group 2,
// the task editor's lumbar curvature modes (off, fixed, fuzzy, variable
// coupling; rule "TLCSetMode") and torso angle fields, and the lumbar setting
// of the reports (`KV_GetTLCDataForReport`).
#ifndef KORVEL_APP_ANALYSIS_LUMBARCUR_H
#define KORVEL_APP_ANALYSIS_LUMBARCUR_H

#include "graphic/kdsarc.h"
#include "misc/report/restriction_report.h"
#include "platform/dialog/dm.h"

extern "C" {

// ---- The lumbar curvature window "W_KV_SetLumbarCurvature".
int KV_LumbarCurvatureIDsInit();
int KV_LumbarCurvatureOpen();
int KV_LumbarCurvatureInit();
// which: 1 the curvature slider or field, 2 the torso angle one.
int KV_LumbarCurvatureSBScroll(int which);
int KV_LumbarCurvatureETChanged(int which);
int KV_LumbarCurvatureSetDefault();
int KV_LumbarCurvatureClose();
int KV_LumbarCurvatureUpdate();
// The clear-all callback (also bound as a dialog function; 0).
int KV_LumbarCurvatureNew();

// ---- The lumbar curvature modes of the task editor (1 on, 0 off).
int KV_LumbarCurFixJointsForMove(int on);
int KV_LumbarCurvatureFuzzy(int on);
int KV_LumbarCurvatureOptimize(int on);
// The setting of the task editor's lumbar curvature group: on is 1, the
// value the number its field shows (0 when none), the mode 0 off, 1 fixed,
// 2 fuzzy, 3 variable coupling.  0; 3 for a null record.
int KV_GetTLCDataForReport(tKVLumbarData* record);

// ---- The torso angle window "W_KV_SetTorsoAngle" and its arc.
int KV_TorsoAngleIDsInit();
int KV_TorsoAngleInit();
int KV_TorsoAngleScroll();
int KV_TorsoAngleEdit();
int KV_TorsoAngleClose();
int KV_TorsoAngleUpdate();
int KV_TorsoAngleShow(int show);
int KV_TorsoAngleNew();

// ---- The torso angle fields of the task editor.
int KV_InitTorsoAngle();
int KV_UpdateTorsoAngleState();
int KV_UpdateTorsoAngleDistance();
int KV_FixTorsoAngleModified();
int KV_CurTorsoAngleAsFixedValue();
int KV_SetTorsoAngleDistanceCol(DM_ID colour);

// Calls upwards: the automatic-movement window's restriction list, which follows a changed
// lumbar curvature (the assembly installs it while the program loads).
void KV_LumbarCurSetAutmovRestrictionsUpdate(int (*updateAutmovRestrictions)(void));

}  // extern "C"

// Slider mapping: the position of a value between its limits on a slider
// of [sliderMin, sliderMin + range], and back (clamped at both ends).
int KV_LumbarSliderPosition(double value, double min, double max, int sliderMin, int range);
double KV_LumbarSliderValue(int position, double min, double max, int sliderMin, int sliderMax);

// The number a typed field holds: false for an empty text, a text that is
// no number and a value that is not finite.
bool KV_LumbarReadNumber(const char* text, double* value);

// What the torso angle arc was last built from (tests): false without an
// arc.  style receives the two style values.
bool KV_TorsoAngleArcRecord(KDS_CircleDef* circle, int style[2], int* graph);
// Back to the start state: the arc removed, registrations and saved
// records forgotten (tests and the end of the program).
void KV_LumbarCurvatureResetState();

#endif  // KORVEL_APP_ANALYSIS_LUMBARCUR_H
