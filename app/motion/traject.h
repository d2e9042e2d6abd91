// Trajectories in the scene and the trajectory editor.
//
// Display: every drawable trajectory of the store (simulator.h) has a curve
// object in the geometry store, computed from its support points; the curve
// and the support points' point objects live in a geometry group named after
// the trajectory ("<NAME>_GROUP"), all three kinds carry protection
// properties so that the geometry dialogs leave them alone, each support
// point with axes shows a coordinate system while the editor is open, and
// the first support point with a position carries the trajectory's name as
// its label.  A point shared with another trajectory is copied or regrouped.
//
// Editor ("W_KV_TrajectoryEditor"): the support point table (time, point,
// tangent, three axes), its editing and consistency rules, directions from a
// manikin element or the trackball, the table turned into a record, and the
// list of all trajectories with create, replace, delete, show, read, save and
// export.
//
// Callbacks return 0 on success and otherwise the number of the message they
// showed (module "TED" of the dialog's texts), except where stated.  GUI
// thread only.
#ifndef KORVEL_APP_MOTION_TRAJECT_H
#define KORVEL_APP_MOTION_TRAJECT_H

#include "app/motion/simulator.h"
#include "graphic/kdsinput.h"

extern "C" {

// ---- display and grouping
// Start-up: the protection property sets, the update function (mask 16),
// the clear-all callback and the macro command LoadTrajectories.
int KV_TrajectoriesInit(void);
// 0; 3 without a record; 1 render data; 8; 23 a property; or the code of
// the group or object creation.
int KV_DrawTrajectory(tTrajectory* trajectory);
// Removes curve, label, coordinate systems and group; the support point
// geometry and the record stay.  0, 3, 23 or 145.
int KV_UndrawTrajectory(tTrajectory* trajectory);
// Recomputes one curve: 0; 1 the trajectory was discarded (undrawn, removed
// from the store and freed); 3; 23 or a scene graph code.
int KV_UpdateTrajectory(tTrajectory* trajectory);
// Refreshes every trajectory and the editor's list; discards trajectories
// whose points or curve have gone.  0, 23 or a scene graph code.
int KV_UpdateTrajectories(void);
// Deletes the point objects of the support points: 0, 3, 23 or the last
// deletion code other than 132.
int KV_DeleteTrajectorySupportPoints(tTrajectory* trajectory);
// *parentName a new string (StrFreeF2).  0; 1 object not found; 3.
int KV_TrajGeoObjectHasParent(const char* name, int* hasParent, char** parentName,
                              unsigned long* parentId);
// The group of the trajectory highlighted (1) or not (0).
int KV_TrajHighlightGroup(const tTrajectory* trajectory, int on);
// 1 while the copy information is still shown (reset for tests).
int KV_TrajShowCopyMessage(int reset);
// Forgets the drawn list, the current trajectory and the interaction modes
// (for a new geometry store, as in tests).
void KV_TrajResetModule(void);

// ---- editor
int KV_InitTrajectoryEditor(void);
int KV_DeinitTrajectoryEditor(void);
int KV_SupportPointsModified(int row, int column, const char* previous);
// The column of the support point table's active cell (for the dialog).
int KV_TrajETActiveColumn(void);
int KV_DeleteSupportPoints(void);
int KV_InvertSupportPoints(void);
int KV_AddSupportPoints(void);
int KV_StopAddingSupportPoints(void);
// The pick of KV_AddSupportPoints: the first picked environment object is
// appended.
int KV_TrajAddPickedPoint(KDS_InputList* selected);
// Appends the named point as a support point (the pick's work).
int KV_TrajAppendSupportPoint(const char* name);
int KV_DirectionManikin(void);
int KV_StopSelectingDirectionM(void);
// Writes the axes of the element (by name) of the manikin into the selected
// rows and ends the mode; 1 when it cannot be read.
int KV_TrajDirectionFromElement(long manikin, const char* element);
int KV_DirectionTrackball(int row);
int KV_StopSelectingDirectionT(void);
// The trackball's axes written into the row's cells (the trackball
// callback, also for tests).
int KV_TrajTrackballAxes(const double x[3], const double y[3], const double z[3]);
int KV_CheckTrajCreateConsistency(void);
int KV_CheckDirectionConsistency(int row, int column);
// The record from the table (KV_TrajAdminFreeTrajectory frees it); 0, 194
// or 534 (not shown).
int KV_TrajRecordFromTable(tTrajectory** record);
// The current trajectory's identifier (-1 none).
int KV_TrajCurrentTrajectory(void);

// ---- list and file commands
int KV_CreateTrajectory(void);
int KV_ReplaceSelTrajectory(int row);
int KV_DeleteSelTrajectory(int row);
int KV_DeleteAllTrajectories(void* context);
int KV_ShowSelTrajectInfo(int row);
int KV_ShowTrajectInfo(const char* name);
int KV_LoadTrajectories(int import);
int KV_SaveTrajectories(void);
// The trajectory file last written (KV_TrajSaveToFile), empty before any.
const char* KV_TrajLastSavedFile(void);
int KV_ExportTrajectories(int format);
// Mode 0 load, 1 import.  A trajectory whose drawing the environment
// already holds (its curve by the file's name in "<NAME>_GROUP", drawn for
// no stored trajectory, as an environment file brings it back) takes that
// drawing back: its positions held by points of that group are those
// points, and the curve and group are drawn again, not beside the old ones.
int KV_ReadTrajectories(const char* file, int mode);
// After an environment was opened: a stored trajectory whose drawing it
// brought again (a group other than the trajectory's own holding a curve
// and, for each of its used support points, a point at that position)
// takes that copy back, as a trajectory read after the environment does:
// its support points become the group's points (the ones it was drawn
// with go), the copy's curve and group go, and the trajectory is drawn
// again under its curve's name.  The environment's and the trajectories'
// saved state stay as they were.  The number of trajectories that took a
// copy back.
int KV_TrajTakeBackEnvironmentCopies(void);
// The file callbacks of the file commands.
int KV_TrajSaveToFile(const char* file);
int KV_TrajExportToFile(const char* file, int format);
// The list's selected row (0 none).
int KV_TrajListSelectedRow(void);
// The support point table's first selected row (0 none).
int KV_TrajSelectedSupportRow(void);
// The list's "Delete all": asks once whether the points go too.
int KV_TrajDeleteAllFromList(void);

}  // extern "C"

#endif  // KORVEL_APP_MOTION_TRAJECT_H
