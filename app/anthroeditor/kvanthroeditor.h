// The launch of the anthropometry editor morphackng: the active manikin's
// body dimensions handed over in exchange files, the editor run while the
// main window is blocked, and its result built into the manikin.  GUI
// thread only.
//
// `KV_LaunchAnthroEditor` (Posture menu, "Anthropometry editor...") hands the
// active manikin's body measures to the body-builder program `morphackng` of
// `%KORVEL_BIN%` through exchange files in a private directory (`mkdtemp`)
// under `TMP_DIR` (else `TEMP`), blocks the main window while the program runs
// and builds the returned data set into the active manikin
// (`misc/anthro/start_bb`).  Its messages are the module variants
// "TX_KV_ERR_AE_<n>", "TX_KV_INFO_AE_5000" and "TX_KV_QUE_AE_46".
// `KV_DeleteAllAnthroTmpFiles` removes the files of the last launch; quitting
// calls it.  The import, export and anthropometry user interface is not part
// of this system: its file-information refresh `KV_UpdateFileInfo` is built as
// the least it can be, with nothing to refresh (0).
#ifndef KORVEL_APP_ANTHROEDITOR_KVANTHROEDITOR_H
#define KORVEL_APP_ANTHROEDITOR_KVANTHROEDITOR_H

extern "C" {

// Dialog callback and macro command: 0, or the number of the message shown
// (10, 13, 16, 20, 23, 24, 52, 171, 202, 286 ...).
int KV_LaunchAnthroEditor();
// Deletes the temporary files of the last launch.  0.
int KV_DeleteAllAnthroTmpFiles();
// Refreshes the file information of the anthropometry: nothing to refresh
// in this program.  0.
int KV_UpdateFileInfo();

}  // extern "C"

// Called at every poll while the editor runs, after the screen update
// (tests look at the blocked main window through it); null for none.
void KV_AnthroEditorSetPollHook(void (*hook)());

#endif  // KORVEL_APP_ANTHROEDITOR_KVANTHROEDITOR_H
