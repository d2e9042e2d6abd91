// Trajectories from a motion ("W_KV_TrajectsFromMotion"): manikin points
// collected in a table (picked on the manikin or typed), then one 3D
// position trajectory per point, sampled at every frame of the manikin's
// in-between motion through geometry points named "<point>_<c>_NODE<frame>".
// The posture is restored afterwards; one geometry undo step takes back
// every point made.  GUI thread only.
//
// Trajectories from a motion "W_KV_TrajectsFromMotion": manikin points picked
// or typed (upper-case retry) into the table, then one 3D position trajectory
// per point with a geometry point "<point>_<c>_NODE<frame>" at every frame of
// the in-between motion, timed by its clock; the posture restored, one undo
// step for all points, the progress window's Abort undoes them; a frame that
// gave no point adds no support point (messages of the module "TFM").
#ifndef KORVEL_APP_MOTION_TRAJECTSFROMMOTION_H
#define KORVEL_APP_MOTION_TRAJECTSFROMMOTION_H

extern "C" {

// Row types (the integer user data of column 2).
enum {
  TFM_REFERENCE_POINT = 0,
  TFM_ACTIVE_BODY_POINT = 1,
  TFM_JOINT = 2,
  TFM_SKELETON_POINT = 3,
  TFM_SKIN_POINT = 4,
  TFM_INVALID = 15,
};

// Opens the selection of manikin points for the table: 0, or the
// selection's code (shown).
int KV_TrajectsFromMotionInit(void);
// Ends the selection; hides the window when asked (1).  0.
int KV_TrajectsFromMotionClose(int hide);
// A name typed into column 1 of a row: 0; 603 (or the kernel's code) for a
// name of no manikin point, the cell restored; 8000 shown for a point
// already listed (result 0).
int KV_TrajectsFromMotionModified(int row, int column, const char* previous);
// One trajectory per listed point over the frames of the active manikin's
// in-between motion: 0 (also after an abort, 118 shown); 10 no active
// manikin; 10052 fewer than 2 frames; 10053 no point listed.
int KV_TrajectsFromMotionCreate(void);

}  // extern "C"

// The table's points for other modules, each list freed and filled anew:
// joints and skeleton points into `points` and skin and active body points
// into `skin` (generic and individual names, LT_POINT_NAMES), reference
// points into `references` (zero coordinates and generic names,
// LT_POINTS_AND_NAMES); invalid rows are left out.  0; 3 a list missing;
// 8 no memory.
struct tPointNameList;
struct tPointsAndNamesList;
int KV_TrajectsFromMotionGetValues(tPointNameList* points, tPointNameList* skin,
                                   tPointsAndNamesList* references);

// The type a name has on the manikin (TFM_*): 0, or 603 for none.
int TFM_ClassifyName(long manikin, const char* name, int* type);
// A pick on the manikin (the selection's work function): the point into
// the table's empty last row.  0; 23 for a pick that is no manikin point.
struct KDS_InputList;
int TFM_Picked(KDS_InputList* selected);
// A frame that gave no point adds no support point: keeps the support
// points that name a point (the counts follow); false when fewer than two
// are left (the row then makes no trajectory).
struct tTrajectory;
bool TFM_KeepNamedPoints(tTrajectory* trajectory);
// The module back to its start (tests).
void TFM_Reset();

#endif  // KORVEL_APP_MOTION_TRAJECTSFROMMOTION_H
