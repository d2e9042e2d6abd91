// The in-between animation's per-frame printing through the print module:
// the report of "CB_PrintContinuously" (KV_PrintReport) and the movie
// frames of "CB_GenerateMovieFile" (KV_PrintMovieFrame, which checks the
// movie file name and the MPEG size before the first frame).  GUI thread
// only.
#ifndef KORVEL_APP_MOTION_INBETWEENPRINT_H
#define KORVEL_APP_MOTION_INBETWEENPRINT_H

extern "C" {

// Installs both into the in-between animation (KV_InBetweenSetPrintFunctions).
void KV_InBetweenUsePrintModule();

}  // extern "C"

#endif  // KORVEL_APP_MOTION_INBETWEENPRINT_H
