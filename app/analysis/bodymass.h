// The body mass window "W_KV_BodyMassAnalysis": mass and centre of gravity
// of the active manikin and of each element with mass data.  GUI thread
// only.
//
// The body mass window "W_KV_BodyMassAnalysis" (main window: Analysis): mass
// and centre of gravity of the manikin and of each element with mass data.
#ifndef KORVEL_APP_ANALYSIS_BODYMASS_H
#define KORVEL_APP_ANALYSIS_BODYMASS_H

extern "C" {

// The element rows (columns 1 and 2).
int KV_BodyMassUpdElemCol();
// The mass column and the total mass.
int KV_BodyMassUpdMassCol();
// The centre-of-gravity columns and the total centre of gravity.
int KV_BodyMassUpdGravCols();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_BODYMASS_H
