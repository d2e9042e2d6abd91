// The row operations every restriction table of the task editor shares:
// starting and cancelling a definition by picking, deleting the selected
// rows, toggling a row's activity, and applying an edited cell.  Each takes
// the table kind (0 targets, 1 fixed points, 2 limit surfaces, 3 joint
// fixations, 9 element orientations, 10 force couplings); any other kind is
// refused (error message 30).
//
// What is particular to a kind (the work function of its picks, the
// clean-up when the picking ends, the routine applying an edited cell, the
// return of its pick state to the start when a definition starts) is
// installed by the kind's module with KV_RestrSetKindHandlers; a kind
// without them refuses to start a definition (message 46) and an edit of an
// editable cell (message 46, the previous text restored).
//
// Results: 0 success; 1 refused or failed (after its message); 10 no active
// manikin; others as the kind's routines give.  GUI thread only.
//
// The tables' row operations: starting and stopping a definition by picking
// (select state, cursor, mask state of the dialog rule
// "RestrictChangeMaskState", the kind's pick state back at its start; the work
// function, clean-up, cell routine and start of each kind installed by its
// module with `KV_RestrSetKindHandlers`), deleting the selected rows with
// their kernel restrictions, geometry and displays (one `KV_UpdateAnalysis`),
// toggling a row's activity, applying an edited cell (fixed columns get their
// text back); any other table kind refused with message 30.
#ifndef KORVEL_APP_POSTURE_RESTRROWS_H
#define KORVEL_APP_POSTURE_RESTRROWS_H

#include "graphic/kdspick.h"
#include "platform/dialog/dm.h"

extern "C" {

typedef struct tRestrKindHandlers {
  // The selection framework's work function while picking for the kind.
  int (*work)(KDS_InputList* selected);
  // Ends the kind's picking (also when another interaction starts); 0 or a
  // failure.
  int (*cleanUp)(void);
  // Applies the edited cell (row, column, previous text); 0 or the message
  // number shown.
  int (*cell)(int row, int column, const char* previous);
  // Puts the kind's pick state to its start before a definition starts (a
  // row partly picked by an earlier definition stays as an incomplete row);
  // null for a kind without pick state.  0 or a failure.
  int (*start)(void);
} tRestrKindHandlers;
// Null removes them.  1 for a kind that is no table.
int KV_RestrSetKindHandlers(int kind, const tRestrKindHandlers* handlers);

int KV_NewRestriction(int kind);
int KV_CancelResDefinition(int kind);
int KV_DeleteRestrict(int kind);
int KV_ChangeResActivity(int kind, int row);
int KV_RestrTfModified(int kind, int row, int column, const char* previous);

// The row and the column of the table's active cell (the cell last clicked
// or edited); 0 when the table has none or the kind is no table.
int KV_RestrActiveRow(int kind);
int KV_RestrActiveColumn(int kind);

// Removes the rows of the table that the test picks (test 0: the selected
// rows, 1: the incomplete rows) with their kernel restrictions, displays
// and geometry; *deleted the number removed.  0, or 45 when a row could not
// be removed (it stays; no message here).
int KV_RestrRemoveRows(int kind, int test, int* deleted);

// The kernel's state switch as the activity toggle reaches it (null: the
// kernel's own); for tests of its refusals.
void KV_RestrSetStateFunction(long (*setState)(long, long, long, long));

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_RESTRROWS_H
