// The multi track chain ("W_KV_MultiTrackChain"): as the track chain
// (trackchain.h), with up to 19 further body points that stay fixed in
// space while the first is dragged; the window's check boxes choose the
// chain joint (CB_FixGHZ: the picked joint, else none), posture
// optimisation, the second model, position and orientation targets, its
// fields the tolerances (ET_EpsPos 1.0 mm, ET_EpsOri 5.0 degrees by
// default).  Results as the track chain's.  GUI thread only.
//
// The track chain "W_KV_TrackChain" and the multi track chain
// "W_KV_MultiTrackChain": joint and body point picked, the point dragged with
// the left button in the screen plane at its depth (the mouse clamped to the
// workspace) while the kernel's drag link chain follows, up to 19 further
// points held; OK one undo step after drags, Cancel the opening posture; a
// posture change of another window closes them; macro commands
// `DefineDragChain` and `DragChain` (a replayed definition ends a chain left
// open).
#ifndef KORVEL_APP_ANALYSIS_MULTITRACKCHAIN_H
#define KORVEL_APP_ANALYSIS_MULTITRACKCHAIN_H

extern "C" {

int KV_MultiTrackChainInit();
int KV_MultiTrackChainReInit();
int KV_MultiTrackChainCancel();
int KV_MultiTrackChainOk();
int KV_MultiTrackChainClose();
int KV_MultiTrackChainUpdate();
// Ends the collection of fixed points and starts dragging.
int KV_MultiTrackChainStopSelection();
int KV_MultiTrackChainDefineChain(long manikin, long joint, const long* bodyPoints, int count);
int KV_MultiTrackChainToWorldCoords(long manikin, double x, double y, double z);

struct KDS_InputList;
int KV_MultiTrackChainPicked(KDS_InputList* selected);
// 0 joint, 1 point, 2 collecting fixed points, 3 defined, 4 dragging, 5
// ended.
int KV_MultiTrackChainState();
// The listed body points (the dragged one first).
int KV_MultiTrackChainPointCount();
// The chain joint the kernel was given at the last definition.
long KV_MultiTrackChainLastChainJoint();
void KV_MultiTrackChainReset();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_MULTITRACKCHAIN_H
