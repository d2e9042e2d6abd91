// The launch of the anthropometry editor morphackng: the active manikin's
// body dimensions handed over in exchange files, the editor run while the
// main window is blocked, and its result built into the manikin.  GUI
// thread only.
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
