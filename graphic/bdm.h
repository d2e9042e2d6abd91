// Dialog access: the one way GUI code reads and writes dialog objects.
//
// A thin procedural layer over the dialog manager (platform/dialog/dm.h):
// objects by dotted path, typed get and set of one attribute, list-box,
// option-menu and table-field operations, windows, the busy cursor, screen
// updates, the dialog manager's error texts, and the columns of multi-column
// list boxes.  It caches nothing: every call goes to the dialog manager.
//
// Results: getters return the value read (0 when the read fails), setters and
// list functions 0 or -1; every function also sets the base library's result
// code (base/bsxresult.h): 1 on success, else one of the BDM_ codes of
// facility 18 (BDM_E_DM when a dialog-manager call failed or a path was not
// found).  Strings are returned in one of three buffers owned by this layer
// (A: BdmGetStringEx and what is built on it; B: BdmGetStringIdxEx,
// BdmGetStringIdx; C: BdmGetDMErrorString), each valid until the next call
// that uses the same buffer.  Single-threaded, not reentrant.
#ifndef KORVEL_GRAPHIC_BDM_H
#define KORVEL_GRAPHIC_BDM_H

#include <cstddef>
#include <cstdint>

#include "platform/dialog/dm.h"

// BdmGetWindow's failure value.
constexpr DM_ID BDM_NO_OBJECT = static_cast<DM_ID>(-1);

// ---- Object lookup --------------------------------------------------------
// The object at `path` (relative to `root`, from the top when root is 0),
// searched in `dialog` (0: every dialog).  0 with BDM_E_DM when none.
DM_ID BdmGetObjectID(DM_ID dialog, DM_ID root, const char* path);

// ---- Typed reads ----------------------------------------------------------
std::uint16_t BdmGetBoolean(DM_ID object, DM_Attribute attr, DM_UInt index);
std::uint16_t BdmGetBooleanIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second);
DM_Int BdmGetInteger(DM_ID object, DM_Attribute attr, DM_UInt index);
DM_Int BdmGetIntegerIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second);
DM_Int BdmGetEnum(DM_ID object, DM_Attribute attr, DM_UInt index);
DM_ID BdmGetObject(DM_ID object, DM_Attribute attr, DM_UInt index);
DM_ID BdmGetObjectIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second);
DM_ID BdmGetColorIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second);
std::uint16_t BdmGetClass(DM_ID object);
// The "setup" object's override cursor.
DM_ID BdmGetOverrideCursor();
// The active cell of a table field: 0 and the row and column, or -1.
int BdmGetTFActiveitem(DM_ID object, DM_UInt* first, DM_UInt* second);
// A copy of the text in buffer A; on a failed read the empty string with
// BDM_E_DM; null with BDM_E_NOMEM when the buffer cannot be had.
char* BdmGetStringEx(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Options options);
// As BdmGetStringEx with options 2, without leading and trailing blanks.
char* BdmGetString(DM_ID object, DM_Attribute attr, DM_UInt index);
// A copy in buffer B without leading blanks (trailing blanks stay).
char* BdmGetStringIdxEx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second,
                        DM_Options options);
char* BdmGetStringIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second);

// ---- Typed writes (0 or -1) -----------------------------------------------
int BdmSetBoolean(DM_ID object, DM_Attribute attr, DM_UInt index, int value);
int BdmSetBooleanIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, int value);
int BdmSetString(DM_ID object, DM_Attribute attr, DM_UInt index, const char* text);
int BdmSetStringIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second,
                    const char* text);
int BdmSetInteger(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Int value);
int BdmSetIntegerIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, DM_Int value);
int BdmSetEnum(DM_ID object, DM_Attribute attr, DM_UInt index, DM_Int value);
int BdmSetObject(DM_ID object, DM_Attribute attr, DM_UInt index, DM_ID value);
int BdmSetObjectIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, DM_ID value);
int BdmSetColor(DM_ID object, DM_Attribute attr, DM_UInt index, DM_ID colour);
int BdmSetColorIdx(DM_ID object, DM_Attribute attr, DM_UInt first, DM_UInt second, DM_ID colour);
int BdmSetFont(DM_ID object, DM_Attribute attr, DM_UInt index, DM_ID font);
int BdmSetFunction(DM_ID object, DM_Attribute attr, DM_UInt index, DM_ID function);
int BdmSetOverrideCursor(DM_ID cursor);
int BdmSetTFActiveitem(DM_ID object, DM_UInt first, DM_UInt second);

// ---- List boxes, option menus, content arrays (items count from 1) --------
// First item whose trimmed text equals `text`: its number; 0 with
// BDM_E_NOTFOUND; -1 with BDM_E_DM.
int BdmGetLBIndex(DM_ID listbox, const char* text);
int BdmGetMTIndex(DM_ID optionmenu, const char* text);
// Appends an item: its number, or -1.
int BdmAppLBEntry(DM_ID listbox, const char* text);
// Removes one item (-1 with BDM_E_BADIDX outside the list).
int BdmDelLBEntry(DM_ID listbox, int position);
int BdmGetLBActiveCount(DM_ID listbox);
// First active item (0 with BDM_W_NOACTIVE when none), or -1.
int BdmGetLBActiveitem(DM_ID listbox);
// Selects (state != 0) or deselects an item; deselecting in a
// single-selection list box fails with BDM_E_BADPARAM.
int BdmSetLBActiveitem(DM_ID listbox, int item, int state);
// Frees (tracked allocator) the texts of the first `count` records of an
// array the caller built for DM_SetContent, and nulls them.  0.
int BdmClearLBContent(DM_Content* records, int count);

// ---- Windows, cursor, screen ----------------------------------------------
// The nearest window containing the object; the object itself with
// BDM_W_ISWINDOW when it is a window; BDM_NO_OBJECT on failure.
DM_ID BdmGetWindow(DM_ID object);
// Sets position (unless flags bit 0) and size (unless flags bit 1) in pixels.
int BdmSetWindowPos(DM_ID object, DM_Int x, DM_Int y, DM_Int width, DM_Int height, DM_Int reserved,
                    DM_Int flags);
// The screen rectangle of the object's native window; null outputs are
// skipped; *flags receives 3.  -1 (code unchanged) without a window.
int BdmGetWindowPos(DM_ID object, DM_Int* x, DM_Int* y, DM_Int* width, DM_Int* height,
                    DM_Int* flags);
// Centres the object's window over the reference's window (over the screen
// when reference is 0).
int BdmCenterObject(DM_ID object, DM_ID reference);
int BdmUpdateScreen(DM_ID dialog);
// Nestable busy cursor ("Hourglass" as the override cursor).
int BdmSetBusyCursor(DM_ID dialog);
int BdmResetBusyCursor(DM_ID dialog, int force);
int BdmDrawActiveObject(DM_ID object, int active);
int BdmSetETSensitive(DM_ID edittext, int sensitive);
int BdmSetETEditable(DM_ID edittext, int editable);

// ---- Errors and diagnostics -------------------------------------------------
// The pending dialog-manager error texts (buffer C), joined by line feeds.
char* BdmGetDMErrorString();
void BdmDspDMError(const char* module, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void BdmDumpCallstruct(long level, const DM_CallBackArgs* record);
// Queues an external event; then `count` pairs (int value type, value): the
// value is a pointer for strings (5) and pointers (7), else an int.  More
// than 8 pairs or another value type: -1 with BDM_E_BADPARAM, nothing queued.
int BdmQueueExtEvent(DM_ID object, int count, DM_Options options, DM_Int event, ...);

// ---- Column list boxes ------------------------------------------------------
// Callback of a column list box: copies its selection (activate, deactivate)
// or its first visible row (vscroll) to its sibling columns.  Always 1.
int BdmSyncLB(const DM_CallBackArgs* record);
// Lays the container's visible list boxes out as columns across its width.
int BdmResizeLB(DM_ID container);

// Current size of string buffer 'A', 'B' or 'C' (0 before first use); for
// diagnostics and tests.
std::size_t BdmStringBufferSize(char which);

#endif  // KORVEL_GRAPHIC_BDM_H
