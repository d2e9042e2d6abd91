// The fixation point: the body point "PFIX" that the manikin's eyes fixate
// moves onto a picked environment object, into the screen plane under a
// click into empty space, or to coordinates typed into
// "W_KV_FixationPoint"; the kernel's standard chain from the eye point (or
// the head joint "GHH") to "PFIX" follows.  The posture before a selection
// becomes one undo step ("TX_KV_PointOfVision") at OK; Cancel restores it.
// Results as listed with each function; GUI thread only.
//
// The fixation point "W_KV_FixationPoint": "PFIX" on a picked object (planes
// in normal form), in the screen plane under a click into empty space, or at
// typed coordinates (changes below 0.1 ignored, texts that are no numbers
// reset); the chain from the eye or "GHH"; OK one undo step, Cancel the
// posture before; macro command `SetFixationPoint`.
#ifndef KORVEL_APP_ANALYSIS_FIXATION_H
#define KORVEL_APP_ANALYSIS_FIXATION_H

extern "C" {

// Starts the selection of a target: 0, 1 (the window's rule is missing),
// 8 (no memory), 10 (no manikin).
int KV_DefineNewFixationPoint();
// 1 when no selection is open, else 0.
int KV_FixationPointOk();
int KV_CancelNewFixPoint();
// The coordinate fields were edited: a change of 0.1 or more moves the
// point, a text that is no number is reset.  0 or 1.
int KV_FixationPointModified();
// The fields show the coordinates of "PFIX": 0, 1, 10.
int KV_FixationPointMaskRefresh();
// The coordinates of "PFIX": 0, 1 (none), 10.
int KV_GetFixationPointPos(double* point);
// Fixates the point (macro SetFixationPoint).
int KV_FixationPointUpdate(double x, double y, double z);

// The selection's work function: a picked object, or none for a click
// into empty space.
struct KDS_InputList;
int KV_FixationPointPicked(KDS_InputList* selected);
// Whether a selection is open (a state waits for OK or Cancel).
int KV_FixationPointPending();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_FIXATION_H
