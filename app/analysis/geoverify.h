// Read-only lists of the geometry store and the active manikin: the
// geometry verification window (objects per type, the objects of one type,
// the chosen object highlighted), the body point window (skeleton, skin and
// reference points with their world coordinates) and the joint window
// (every joint with its angles).  Each window refreshes itself through the
// update functions it registers on its first fill.  Results: 0, or the
// number of the message shown (1 or 10 without an active manikin, 23 a
// kernel call failed, 51 a detail list failed).  GUI thread only.
//
// The geometry verification "W_KV_GeometryVerification" (objects per type less
// the hidden layer -99, the objects of one type with group, top group and
// individual name, "----" where missing, the chosen one highlighted), the body
// points "W_KV_AnalysisBodyPoints" (skeleton, skin and reference points with
// their world coordinates) and the joints "W_KV_JointAnalysis" (angles,
// `TX_KV_Blank` for a missing degree of freedom).
#ifndef KORVEL_APP_ANALYSIS_GEOVERIFY_H
#define KORVEL_APP_ANALYSIS_GEOVERIFY_H

extern "C" {

// The overview: per row the number of objects of the row's type (first
// cell's user value) less those on the hidden layer -99, "?" on failure.
int KV_InitGOOverview();
// The detail table with the objects of the type (remembered for updates).
int KV_InitGODetails(int geometryType);
// The window's update function: both tables while they are visible.
int KV_UpdateGOList();
// Highlights the named object in the workspaces (the last one loses it).
int KV_VerifyChangeDetailHighlight(const char* name);

int KV_ListSkeletonPoints();
int KV_ListSkinPoints();
int KV_ListReferencePoints();
int KV_FillJointList();

// Forgets the registrations, the remembered type and the highlighted
// object (for the end of a session and tests).
void KV_GeoVerifyReset();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_GEOVERIFY_H
