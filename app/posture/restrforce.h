// The task editor's force couplings ("TF_ForceCoupling", kind 10): a force
// between a manikin element (a body point or skin surface) and, optionally,
// a geometry object; constant (a direction and a value) or variable (the
// force follows the geometry, with an optional direction and an inversion
// switch).
//
// A row is defined by picking: the manikin element alone completes a
// constant coupling without geometry ((-1, 0, 0), 10); a geometry picked
// first waits for the element.  A pick naming a skin surface ambiguously is
// entered as "[INVALID]" (there is no surface choice here).  Edited cells
// redefine the row; the tangent condition, the coupling kind and the
// inversion come from the table's menu "ME_Target" (its user data).
//
// Results: 0 success; 1 a geometry name over 256 characters (message 440);
// 3 no pick list; 10 no active manikin (message 10); 23 an unexpected pick;
// 45 the previous restriction cannot be deleted; 46 the restriction cannot
// be defined or written; 440 the geometry does not exist (message 441).  An
// unreadable direction cell shows message 1600 and uses (-1, 0, 0), an
// unreadable value cell message 1601 and 10.  GUI thread only.
//
// Force couplings of the task editor: a body point picked alone completes a
// constant coupling ((-1, 0, 0), 10, no geometry "-"), a geometry picked first
// waits for the element, an ambiguous skin surface is entered as "[INVALID]";
// the name, geometry, tangent condition, coupling kind and inversion (menu
// `ME_Target`), direction ("-" none for a variable coupling, else message 1600
// and (-1, 0, 0)) and value (message 1601 and "10.0") cells; the rows loaded
// from the kernel with their missing geometry reported.
#ifndef KORVEL_APP_POSTURE_RESTRFORCE_H
#define KORVEL_APP_POSTURE_RESTRFORCE_H

#include "graphic/kdsinput.h"

extern "C" {

// Installs the pick, cancel and cell routines of kind 10 with the row
// operations (done once when the program starts).
void KV_RestrForceInstall();

// The pick state: 6 nothing picked, 11 the geometry picked (the element is
// awaited).
int KV_RestrForcePickState();

int KV_ForceCouplingSelected(KDS_InputList* selected);
int KV_ForceCouplingCleanUp();
// The start of a definition: the pick state back to nothing picked; a row
// an unfinished definition left is kept as an incomplete row below which a
// new input row starts.
int KV_ForceCouplingStart();
int KV_ForceCouplingCellModified(int row, int column, const char* previous);

// Loads the manikin's force couplings into the table (the kernel's list
// read here); geometry the store lacks joins the loading's missing list.
// 0, or 1 after emptying the table (message 23 for a geometry cell).
int InitForceCouplingRestrictions(long manikin);

// The coupling kind (text and user data) into column 6 of the row; the
// restriction follows when the cell is reported as edited.  0 or the table
// utility's error.
int KV_SetForceCouplingType(int kind, int row);

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_RESTRFORCE_H
