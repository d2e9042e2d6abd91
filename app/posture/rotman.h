// Turning the whole active manikin: the rotation window "W_KV_RotateManikin"
// (about the axes of the manikin's body frame or about the world axes, or to
// typed angles of the start element) with an inverting wire-frame preview
// of the inner model in every 3D workspace, the confirmation that applies
// the preview, the return to the state the window opened with, and the one
// undo step of a rotation run; the start element placed directly
// (KV_RotateSetOrientation, also the macro command RotateManikin).
// GUI thread only.
//
// Turning the active manikin (main window: Posture; "W_KV_RotateManikin"):
// about the body frame's three axes or the world's (the world boxes only where
// the window has them), a second axis turning about the axes as the first
// turned them, or to typed start-element angles (the kernel's own: its frame
// is the start frame turned by alpha, -beta, -gamma in turn), with the inner
// model's lines inverted in every 3D workspace as the preview; confirming
// places the start element, cancelling returns to the state of the opening as
// often as pressed and the run goes on, closing makes the run one undo step
// when the manikin stands changed; `KV_RotateSetOrientation` and its macro
// command `RotateManikin` (recorded while recording, an undo step while a
// macro plays).
#ifndef KORVEL_APP_POSTURE_ROTMAN_H
#define KORVEL_APP_POSTURE_ROTMAN_H

#include "base/baseutils.h"

extern "C" {

// The axis codes are the base library's tAxisOfRotation (AOR_LOCAL_
// LONGITUDINAL 20481 ... AOR_GLOBAL_Z 20486): the body frame's x, y, z,
// then the world's.

// Opens the window and starts a rotation run on the active manikin (error
// 10 over "W_KV_Main" without one).  0, or 10.
int KV_RotateManikin();
// The preview turned about one axis by the angle of its box (degrees,
// -180 ... 180; anything else: error 43 and the box shows its slider's
// value again).  0, 43, or 1 for an axis that is not one of the window's.
int KV_TrackRotating(int axis);
// The preview turned to the three typed start-element angles.  0, 10, 23
// or 43.
int KV_RotatePelvisAngleChanged();
// Applies the pending preview to the manikin.  0, or the result of
// KV_RotateSetOrientation.
int KV_RotateManOK();
// Returns the manikin to the state it had when the window opened; the run
// goes on (the saved state is kept for further returns).  0, or 1 without a
// run.
int KV_RotateManCancel();
// Ends the rotation run: one undo step when a confirmation changed the
// manikin; the preview is erased and its buffers freed.  0.
int KV_RotateManClose();
// Places the manikin's start element at (x, y, z) with the angles alpha,
// beta, gamma (radians); the display, the workspaces and the analyses
// follow; recorded while recording, an undo step while a macro plays.  0,
// or 1 when the kernel refuses (error 23 with its result).
int KV_RotateSetOrientation(long manikin, double x, double y, double z, double alpha, double beta,
                            double gamma);
// Recomputes the skin-surface displays and updates the workspaces.  0.
int KV_UpdateSkinElements();

// For tests: 1 while a rotation run holds its saved state, 1 while the
// preview is drawn, and the number of preview lines.
int KV_RotateRunning();
int KV_RotatePreviewDrawn();
int KV_RotatePreviewLineCount();

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_ROTMAN_H
