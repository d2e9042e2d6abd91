// The macro editor: the window W_KV_Macro in which the user writes, opens,
// saves and plays macros and into which recording inserts its blocks.  The
// text lives in the edit text ET_Macro; the editor adds file handling, an
// internal clipboard with its own undo and redo of cut, clear and paste,
// going to a line, the start-up macro "%USERPROFILE%/.korvel.tcl", and the
// title, menus and control bar that show the macro state.
//
// Positions are byte offsets into the text (the Tk view converts them to its
// characters); a selection is the edit text's `.startsel` and `.endsel`, in
// either order.  Files are read and written as bytes: the text is exactly
// the bytes read.  GUI thread only.
//
// The macro editor "W_KV_Macro" (main window: Tools, "Macro editor..."): the
// file menu (files read and written as bytes, written beside and renamed), the
// internal clipboard with undo and redo of cut, clear and paste, going to a
// line ("W_KV_GoTo"), the start-up macro, the title, edit and macro menus and
// control bar by macro state; recorded blocks replace the selection.
#ifndef KORVEL_APP_SHELL_MACROEDIT_H
#define KORVEL_APP_SHELL_MACROEDIT_H

extern "C" {

int KV_MacroGetModifiedFlag(void);
int KV_MacroSetModifiedFlag(int flag);
// 1 while W_KV_Macro is visible.
int KV_MacroEditorIsOpen(void);

// The file menu.  Each asks for its path with the file selection window;
// results 0, 13 (a file that cannot be read), 24 (not written completely),
// 34 (not deleted), 8 (no memory), 1 cancelled.
int KV_MacroNew(void);
int KV_MacroFileOpen(void);
int KV_MacroFileSave(void);
int KV_MacroFileInsert(void);
int KV_MacroFileDelete(void);
int KV_MacroQuit(void);
// The same on a path chosen already.
int KV_MacroFileOpenPath(const char* path);
int KV_MacroFileSavePath(const char* path);
int KV_MacroFileInsertPath(const char* path);

// The start-up macro: the text written to it (1 when it cannot be), and
// the file removed.  Neither changes the file name or the modified flag.
int KV_MacroSaveAsStartup(void);
int KV_MacroRemoveStartup(void);

// 0 cut, 1 copy, 2 paste, 3 clear, 4 select all; another action 1.
int KV_MacroModify(int action);
// Undo and redo of cut, clear and paste: 0, or 1 when there is nothing.
int KV_MacroUndo(void);
int KV_MacroRedo(void);
int KV_MacroInitUndo(void);

// Line numbers count from 1; 2 for a line beyond the text (the cursor
// stays).  KV_MacroGoToEnd: the start of the last line.  KV_MacroGoTo
// reads W_KV_GoTo.ET_LineNum (empty or 0: the field becomes "0", 1).
int KV_MacroGoToLine(int line);
int KV_MacroGoTo(void);
int KV_MacroGoToBegin(void);
int KV_MacroGoToEnd(void);

int KV_MacroUpdateTitleBar(void);
int KV_MacroUpdateControlBar(void);
// 0 both menus, 2 the edit menu, 3 the macro menu.
int KV_MacroUpdateMenu(int which);

// Non-zero, after telling the user (error 430), while a wizard runs.
int KV_MacroEditorCheckForWizard(void);

// Replaces the selection with `block` (a recorded block), cursor behind it.
int KV_MacroEditorInsertAtSelection(const char* block);
// Forgets the editor's state (tests).
void KV_MacroEditorReset(void);

}  // extern "C"

#endif  // KORVEL_APP_SHELL_MACROEDIT_H
