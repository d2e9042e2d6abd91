// The task editor's element orientations ("TF_Orientation", kind 9): one
// axis of a manikin element (tangent, normal or binormal) is to point in a
// direction, given as a vector and as two direction angles (radians held,
// degrees shown).
//
// A row is defined by picking: the element (its coordinate system is then
// shown, labelled T, N, B and attached to the manikin), one axis of that
// system (nothing picked keeps the current axis), then the direction: two
// geometry points, a line-like or planar geometry, an axis of another
// element, or nothing picked for the current direction.  The row holds the
// restriction defined so far after every pick; cancelling keeps a named
// row completed with the default axis and direction (tangent, (-1, 0, 0)).
// Edited cells redefine the row's restriction; an emptied cell of an
// existing row deletes the row.
//
// Results: 0 success; 3 no pick list; 10 no active manikin (message 10); 23
// an unreadable coordinate system or geometry, or an unexpected pick
// (message 23); 45 the previous restriction cannot be deleted; 46 the
// restriction cannot be defined, written or shown; 262 an unknown element
// name; 690 the input row edited outside the name columns.  An unreadable
// vector or angle cell shows message 58 and uses the default direction.
// GUI thread only.
//
// Element orientations of the task editor: a row defined by picking the
// element (its axis cross shown, labelled T, N, B and attached to the
// manikin), one of its axes (nothing picked keeps the axis), then the
// direction (two points, a line-like or planar geometry, another element's
// axis, or nothing picked for the current one); cancelling keeps a named row
// with the default axis and direction; the element, axis (menu `ME_Axis`),
// vector and angle cells (an unreadable one: message 58 and (-1, 0, 0); an
// emptied one deletes the row); the direction set to a coordinate axis or
// inverted (`KV_SetDirectionVector`, `KV_InvertDirectionVector`, menu
// `ME_OrientationVector`); the rows loaded from the kernel.
#ifndef KORVEL_APP_POSTURE_RESTRORIENT_H
#define KORVEL_APP_POSTURE_RESTRORIENT_H

#include "graphic/kdsinput.h"
#include "ngkernel/flat_interface/kvs.h"  // CSA_ axes

extern "C" {

// Installs the pick, cancel and cell routines of kind 9 with the row
// operations (done once when the program starts).
void KV_RestrOrientInstall();

// The pick state: 4 waiting for the element, 9 for its axis, 10 for the
// direction, 12 for the second point of a two-point direction.
int KV_RestrOrientPickState();
// The graph identifier of the element's shown coordinate system; 0 when
// none is shown.
int KV_RestrOrientCoorSysGraph();

int KV_OrientationSelected(KDS_InputList* selected);
int KV_OrientationCleanUp();
// The start of a definition: the pick state back to waiting for the
// element, the cross of an unfinished definition removed and its row kept
// as an incomplete row below which a new input row starts.
int KV_OrientationStart();
int KV_OrientationCellModified(int row, int column, const char* previous);

// Loads the manikin's orientations into the table (the kernel's list read
// here).  0, or 1 after emptying the table.
int InitObjOrientRestrictions(long manikin);

// The row's direction cells set to a coordinate axis (CSA_X ... CSA_MZ; any
// other value (-1, 0, 0)) or negated; the restriction follows when the cells
// are reported as edited.  0 or the table utility's error.
int KV_SetDirectionVector(int axis, int row);
int KV_InvertDirectionVector(int row);

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_RESTRORIENT_H
