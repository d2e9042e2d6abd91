// The main window's File menu: data sets of the active manikin opened and
// saved through the file selection, CAD geometry imported and exported, the
// picture of the workspaces, and the manikin file that holds a whole
// manikin (its measures, posture, task and points in one file).
//
// Kinds (KV_FILE_…): body dimensions, task, posture, reference points, skin
// points and the environment (the store's geometry archive) are the data
// sets of datasetcmd.h; the whole manikin is the manikin file of the
// autosave (its state as one record).  The file selection starts in
// the kind's private data-set directory (the home directory when that is
// unset) and lists the kind's files; a name without an extension gets the
// kind's (when opening, unless the name alone is a file).
//
// Formats (KV_CAD_…): IGES, VDA-FS and OBJ are read by KV_ImportFile; SAT
// is the geometry archive of the store; IGES and VDA-FS are written by
// KV_ExportFile, OBJ by the OBJ export, SAT by the store, Inventor scenes
// by the Inventor export.
//
// Results: 0 done, 1 cancelled, 2 an unknown kind or format, otherwise the
// code of the function that failed (shown as its message).  GUI thread only.
//
// The main window's File menu, first in the menu bar: New, the whole manikin
// opened and saved as one manikin file (the autosave's format; Control+O,
// Control+S), body dimensions, task, posture and reference points opened and
// saved through the file selection (the kind's extension added; opening body
// dimensions with no manikin makes one of the file's gender), CAD import
// (IGES, VDA-FS, OBJ, SAT) and export (IGES, VDA-FS, OBJ, SAT, Open Inventor)
// through the existing readers and writers, the workspace picture
// (`DumpWorkspaces`), the automatic analysis window, Quit; menu items carry
// their Control shortcut in the user attribute `accelerator`, which the
// program binds in every window (`KV_MenuShortcut`).
#ifndef KORVEL_APP_SHELL_FILEMENU_H
#define KORVEL_APP_SHELL_FILEMENU_H

#include "platform/dialog/dm.h"

extern "C" {

enum {
  KV_FILE_BODYDIMS = 1,
  KV_FILE_TASK = 2,
  KV_FILE_POSTURE = 3,
  KV_FILE_REFPOINTS = 4,
  KV_FILE_MANIKIN = 5,
  KV_FILE_ENVIRONMENT = 6,
  KV_FILE_SKINPOINTS = 7
};
enum { KV_CAD_IGES = 0, KV_CAD_VDAFS = 1, KV_CAD_OBJ = 6, KV_CAD_SAT = 7, KV_CAD_INVENTOR = 8 };

// Opening a posture or a task over the active manikin's unsaved one asks
// first (Yes saves it, No gives it up, Cancel returns 1 with nothing
// changed).
int KV_FileMenuOpen(int kind);
int KV_FileMenuSave(int kind);
int KV_FileMenuImport(int format);
int KV_FileMenuExport(int format);
// The picture of every workspace (KV_CmdDumpAllWorkspaces): PNG unless the
// name gives another image extension.
int KV_FileMenuExportPicture();

// The keyboard shortcut Control+`key`: queues the selection of the main
// window's visible and sensitive menu item whose "accelerator" is the key
// (in either case).  0 when one was queued, 1 when none has the key.
int KV_MenuShortcut(int key);
// The same typed in `window` (0: none known): an item of that window's own
// menus with the key comes first (the macro editor's Undo undoes its text),
// then the main window's.
int KV_MenuShortcutIn(DM_ID window, int key);

// Saves each of the `count` data-set kinds (DST_…) that is unsaved
// (KV_ListUnsavedDatasets): an environment with a file of its own into that
// file, the trajectories (KV_DS_TRAJECTORIES) by the trajectory editor's
// save, anything else where the user chooses in the file selection, each
// kind's in turn.  0 when all are saved (or nothing was unsaved), 1 when the
// user cancelled a selection, else the code of the save that failed (shown);
// the kinds after a cancel or a failure are not saved.
int KV_FileMenuSaveUnsaved(int count, const long* kinds);
// The same for the whole study (Quit): each unsaved part goes into the file
// it was opened from or last saved to, a part of a manikin kept in a
// manikin file into that file as well (rewritten once, it holds them all),
// and only a part with neither asks for a name: the environment's or the
// trajectories' their own, a part of a manikin kept in no manikin file one
// manikin file for the whole manikin (asked once, it holds every part of
// his).  The status line names every file written.  Results as above.
int KV_FileMenuSaveStudy(int count, const long* kinds);

// 1 while the active manikin is as he was last saved to or opened from a
// manikin file (the file holds all his data sets), else 0.
int KV_ActiveManikinMatchesItsFile();

// The whole active manikin written to the manikin file `path` (the name as
// given): 0, 10 no active manikin, 24 the file cannot be written.
int KV_SaveManikinFile(const char* path);
// A new active manikin from the manikin file `path`, shown in every
// workspace: 0, 10 a damaged file (or none), 16 or 29 the kernel or the
// display refused it.
int KV_OpenManikinFile(const char* path);

}  // extern "C"

#endif  // KORVEL_APP_SHELL_FILEMENU_H
