// Track chains: a body point of the active manikin dragged with the mouse
// while the kernel's drag link chain moves the body parts between a picked
// joint and that point.  The track chain ("W_KV_TrackChain") drags one
// point; the multi track chain ("W_KV_MultiTrackChain", multitrackchain.h)
// drags one while further points stay where they are.  The user picks the
// joint, then the point; pressing and moving the left button in a
// workspace drags the point in the screen plane at its depth.  OK makes
// the drags one undo step ("TX_KV_TrackChain"), Cancel returns to the
// posture at the opening or the last OK; a foreign posture change closes
// the window.  Results: 0 or a message number (10 no active manikin, 23 a
// picked name has no identifier, 69 the chain cannot be defined at Stop,
// 70 the kernel cannot end the chain, 351 the kernel refuses the chain;
// 1 a display or mapping failure, 8 no memory).  GUI thread only.
//
// The track chain "W_KV_TrackChain" and the multi track chain
// "W_KV_MultiTrackChain": joint and body point picked, the point dragged with
// the left button in the screen plane at its depth (the mouse clamped to the
// workspace) while the kernel's drag link chain follows, up to 19 further
// points held; OK one undo step after drags, Cancel the opening posture; a
// posture change of another window closes them; macro commands
// `DefineDragChain` and `DragChain` (a replayed definition ends a chain left
// open).
#ifndef KORVEL_APP_ANALYSIS_TRACKCHAIN_H
#define KORVEL_APP_ANALYSIS_TRACKCHAIN_H

extern "C" {

int KV_TrackChainInit();
int KV_TrackChainReInit();
int KV_TrackChainCancel();
int KV_TrackChainOk();
int KV_TrackChainClose();
int KV_TrackChainUpdate();
// The kernel's chain from the joint to the point (macro DefineDragChain).
int KV_TrackChainDefineChain(long manikin, long joint, long bodyPoint);
// Drags the point to a world position (macro DragChain).
int KV_TrackChainToWorldCoords(long manikin, double x, double y, double z);

// The selection's work function (a picked joint, then a picked point).
struct KDS_InputList;
int KV_TrackChainPicked(KDS_InputList* selected);
// The selection state: 0 joint, 1 point, 2 chain defined, 3 dragging, 4
// ended.
int KV_TrackChainState();
// Forgets everything (end of a session, tests).
void KV_TrackChainReset();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_TRACKCHAIN_H
