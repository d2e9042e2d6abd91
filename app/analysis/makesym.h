// Symmetrical posture of the active manikin ("W_KV_MakeSymmetrical"):
// joint by joint, picked in a workspace or typed by name, or all joints at
// once from one side.  The posture at the start of a session becomes one
// undo step ("TX_KV_MakeSymmetrical_") when the session changed it.
// Results: 0, or the message number shown over "W_KV_Main" (8 no memory,
// 10 no active manikin, 261 the joint is unknown or mirroring failed); 23
// without message for a side other than 1 and 2.  GUI thread only.
//
// All joints made symmetric from one side (`KV_MakeSymmetricalAllJoints`) and
// the torso angle and lumbar curvature for the reports and the joint selection
// (`KV_GetPlainTorsoPostureDataForReport`).
//
// The symmetry tool "W_KV_MakeSymmetrical": typed (upper-case retry) or picked
// joints mirrored, all joints from one side; one undo step per session that
// changed the posture.
#ifndef KORVEL_APP_ANALYSIS_MAKESYM_H
#define KORVEL_APP_ANALYSIS_MAKESYM_H

extern "C" {

// Side 1: the right arm and leg take the mirrored angles of the left ones;
// 2: the left ones those of the right.  The chain from the lower lumbar
// spine to the line of vision becomes symmetric in both cases.
int KV_MakeSymmetricalAllJoints(int side);

// Opens the tool: saves the posture, blocks undo and redo while it runs,
// starts picking joints.
int KV_MakeSymmetricalSelectInit();
// Mirrors the named joint (the name as typed; tried again in upper case).
int KV_MakeSymmetricalSetJoint(const char* joint);
// Closes the tool: one undo step when the posture changed, none else.
int KV_MakeSymmetricalCancel();

// The selection's work function: a picked joint is mirrored.
struct KDS_InputList;
int MakeSymmetricalJointSelectInit(KDS_InputList* selected);

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_MAKESYM_H
