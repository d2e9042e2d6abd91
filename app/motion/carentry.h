// The car entry analysis of the motion windows.  So far its one function
// that other modules share: ending a running pick of the analysis kind.
// GUI thread only.
#ifndef KORVEL_APP_MOTION_CARENTRY_H
#define KORVEL_APP_MOTION_CARENTRY_H

extern "C" {

// Ends the running pick: its work and cancel functions go first (so that
// the plain selection installed next cancels nothing), then plain
// selection and the status line "Ready".  0.  Also the cancel function of
// the pick of the active manikin.
int KV_CarEntryStopAdding();

}  // extern "C"

#endif  // KORVEL_APP_MOTION_CARENTRY_H
