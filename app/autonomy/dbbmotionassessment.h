// The motion assessment window "W_KV_DBBMotionAssessment": how the last
// database-based motion simulation was rated against its neutral motion.
// For the chosen joint and degree of freedom (first, second, third, or the
// minimum) the value at every key frame and the degree of freedom's
// preference rating, and the motion's total preference rating; "-" where
// the result has no value.  The result belongs to the motion simulation
// window (KV_DBBMSGetAssessmentResult); this module shows it and exports it
// as CSV.  GUI thread only.
//
// The window `W_KV_DBBMotionAssessment` (Autonomy menu): the last simulated
// motion's assessment per joint, degree of freedom and key frame, its
// preference ratings, and the CSV export.
#ifndef KORVEL_APP_AUTONOMY_DBBMOTIONASSESSMENT_H
#define KORVEL_APP_AUTONOMY_DBBMOTIONASSESSMENT_H

extern "C" {

// Fills and opens the window.  0; 1536 (no result, or no simulation yet),
// 1537 (the simulation is no longer valid) or the simulation's own validity
// code, each shown as a message; 10 without an active manikin.  A result
// with an error code fills the window with "-" and shows message 23.
int KV_DBBMSShowAssessment();
// Refreshes the values after a change of one of the window's three menus
// (the motion simulation calls it after a new result as well).  0.
int KV_DBBMSParameterChanged();
// A file selection of the CSV file the result is written into (".csv"
// appended unless the name ends in it; an existing file only after query 2
// is answered Yes).  The selection box's result.
int KV_DBBMSExportAssessment();

}  // extern "C"

// Fills the window from the current result (the joints' menu, the key
// frames' rows) and refreshes its values; message 23 for a result with an
// error code.  0, or 1 without a result.
int KV_DBBMSFillAssessmentWindow();
// The export of the current result into the file: 0; 118 when the user
// answered No to the overwrite question (nothing written); 1 (message 24)
// when it cannot be written.
int KV_DBBMSExportAssessmentTo(const char* path);

#endif  // KORVEL_APP_AUTONOMY_DBBMOTIONASSESSMENT_H
