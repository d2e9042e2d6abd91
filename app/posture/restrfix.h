// The task editor's fixed points ("TF_Fix", kind 1) and joint fixations
// ("TF_Joint", kind 3): a row made by picking a body point or a joint in
// the workspace (one pick makes one row; the picking goes on until it is
// cancelled) or by typing its name into a name column, and moving the
// restrictions to the manikin's current posture.
//
// Results: 0 success; 3 no pick list; 10 no active manikin (message 10);
// 23 a pick that is no manikin element (no message) or a kernel refusal of
// the update (no message); 45 the previous restriction of an edited row
// could not be deleted; 46 a restriction could not be defined or written;
// 219 the kernel's maximum of fixed points; 261 an unknown joint name.
// GUI thread only.
//
// Fixed points and joint fixations of the task editor: a row per pick of a
// body point or joint (the picking goes on until stopped; the macro lines of
// `FixManPoint` while recording; a joint already fixed adds no row), rows made
// or renamed by typing a name (an unknown joint: message 261), all or the
// selected restrictions moved to the current posture (with "selected only" and
// no selected row nothing moves), macro command `FixationOnCurrentManikin`.
#ifndef KORVEL_APP_POSTURE_RESTRFIX_H
#define KORVEL_APP_POSTURE_RESTRFIX_H

#include "graphic/kdsinput.h"

extern "C" {

// Installs the pick, cancel and cell routines of kinds 1 and 3 with the
// row operations (done once when the program starts; again after a test
// removed them).
void KV_RestrFixInstall();

// The work functions of the picking (the selected list is emptied).
int KV_FixPointSelected(KDS_InputList* selected);
int KV_FixJointSelected(KDS_InputList* selected);
// The ends of the picking: plain selection, mask state 1 or 3.
int KV_FixPointCleanUp();
int KV_FixJointCleanUp();
// Edited name cells (columns 1 and 2) of the two tables.
int KV_FixPointCellModified(int row, int column, const char* previous);
int KV_FixJointCellModified(int row, int column, const char* previous);

// The fixed points (joint fixations) moved to the current positions of
// their body points (the current joint angles): with `selectedOnly` 0 all
// of them, otherwise those of the selected rows only (none when no row is
// selected).  Reloads the editor.
int KV_UpdFixResToCurPosition(int selectedOnly);
int KV_UpdJointResToCurAngles(int selectedOnly);

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_RESTRFIX_H
