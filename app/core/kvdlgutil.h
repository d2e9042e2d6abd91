// Small helpers on dialog objects: the program's cursors, table fields,
// setters that trigger no dialog rule, radio-button groups and option menus,
// dialog texts, the open-window list and the progress gauge.
// Results: 0 success unless said otherwise.  GUI thread only.
//
// Cursors and the busy cursor, table-field helpers, setters without rules,
// radio groups, dialog texts, the progress gauge.
#ifndef KORVEL_APP_KVDLGUTIL_H
#define KORVEL_APP_KVDLGUTIL_H

#include "platform/dialog/dm.h"

extern "C" {

// Cursors: 1 ready, 2 waiting for input, 3 tracking, 4 translating,
// 5 magnifier, 6 busy, 7 setting the view centre, others unknown.  3 for a
// null out.
int KV_GetCursorIDForType(int type, DM_ID* cursor);
DM_ID KV_GetCanvasCursor(DM_ID canvas);
int KV_SetCanvasCursor(DM_ID canvas, DM_ID cursor);
// Nested busy cursor of the whole application (1 on, 0 off).
int KV_SetGUIWaitCursor(int on);
// The wait-cursor nesting depth.
int KV_GUIWaitCursorDepth();

// Table fields (rows and columns from 1).
int KV_InsertTFRow(DM_ID table, int row);
int KV_ClearTFRow(DM_ID table, int row);
int KV_DeleteTFRow(DM_ID table, int row);                // 2 outside 1..rowcount
int KV_ExchangeTFRows(DM_ID table, int row1, int row2);  // 2 outside 1..rowcount
int KV_DeleteAllTFRows(DM_ID table);                     // row 1 stays
// Deletes, from `last` down to `first`, every row whose first cell is
// selected; -1 (or outside the rows) means the first or the last row.
int KV_DeleteTFActiveRows(DM_ID table, int first, int last);
// 3 for a null text or out, 23 when the dialog rule answers no integer.
int KV_GetIndexOfEntryInListbox(DM_ID listbox, const char* text, int start, int* index);
int KV_GetIndexOfEntryInTFColumn(DM_ID table, int column, const char* text, int start, int* index);
// Sorts the rows after the header rows by a column, toggling the order.
int KV_SortTFColumn(DM_ID table, int column);
// Every row on a line, cells separated by ",".  24 when the file cannot be
// created.
int KV_SaveTFToFile(DM_ID table, const char* path);
int KV_TableElementNotModifiable(const char* window);

// Setters whose change triggers no dialog rule; the dialog manager's result.
int KV_SetIntegerNoRule(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Int value);
int KV_SetStringNoRule(DM_ID object, DM_Attribute attr, DM_UInt index, const char* text);
int KV_SetIntegerIdxNoRule(DM_ID object, DM_Attribute attr, DM_UInt row, DM_UInt column,
                           DM_Int value);
int KV_SetStringIdxNoRule(DM_ID object, DM_Attribute attr, DM_UInt row, DM_UInt column,
                          const char* text);

// 1 when no child / item carries the value.
int KV_ActivateRB(DM_ID group, DM_Int value);
int KV_SetMTItem(DM_ID menu, DM_Int value);
// The `.text` of the named text object of the program's dialog, or null.
const char* KV_GetStringFromISA(const char* name);
int KV_UpdateOpenWindowList(DM_ID window);
// The gauge group's percentage (clamped to 0..100).
int KV_UpdateProgressBar(DM_ID gauge, int percent);

// An object of the program's dialog by path, 0 (and no queued error) when
// there is none.
DM_ID KV_FindObject(const char* path);

// The user attribute the program's dialog declares under the label (".toolhelp",
// ".curvalue" ...), 0 when it declares none.
DM_Attribute KV_GetUserAttribute(const char* label);

// When the named geometry object exists it leaves its geometry group (it
// stays in the store and the scene).  0; 132 no such object; the store's
// code otherwise.
int KV_PhaseEditUngroupGeoObject(const char* name);

// Calls the dialog's rule `rule` with one boolean argument (a window's
// state switch); 0, or 1 when the rule failed (the dialog's errors are then
// taken off its queue).
int KV_CallBooleanRule(const char* rule, int value);
// Calls the dialog's rule `rule` with one integer argument; 0 when it ran
// and answered 0, else 23.
int KV_CallIntegerRule(const char* rule, int value);

}  // extern "C"

#endif  // KORVEL_APP_KVDLGUTIL_H
