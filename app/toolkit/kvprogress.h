// The progress window "W_KV_UpdateProgress" of a long operation: its
// percentage and an abort button.  Each report lets the dialog manager run
// a few passes of its event loop, so the window is drawn and the abort
// button can be pressed, and tells the operation whether the user asked to
// abort; the aborted flag stays set until the next reset.
//
// A typical use: reset, set a title, show, report while checking the
// aborted flag, hide.  Results 0 unless said otherwise.  GUI thread only.
//
// The progress window "W_KV_UpdateProgress" (gauge, percentage, abort button;
// each report runs up to ten passes of the event loop, none once aborted) and
// the macro commands `UpdateProgress`, `UpdateProgressInit`.
#ifndef KORVEL_APP_TOOLKIT_KVPROGRESS_H
#define KORVEL_APP_TOOLKIT_KVPROGRESS_H

#include <string>

struct Tcl_Interp;

extern "C" {

// No percentage shown, the abort button shown and sensitive, the title from
// "TX_KV_UpdProgress", the aborted flag cleared; then a report of 0 %.
int KV_UpdateProgressReset();
// Reports `percent` (clamped to 0..100): redraws the gauge when the window
// is shown and the percentage changed, then runs at most 10 passes of the
// event loop, none once the aborted flag is set.  *aborted (may be null)
// receives the flag.
int KV_UpdateProgress(int percent, int* aborted);
// Shows the window, drawing the last percentage again when one was shown.
int KV_UpdateProgressShow();
// Hides the window and reports 0 % (which only runs the event loop); no
// percentage counts as shown afterwards.
int KV_UpdateProgressHide();
// The title: the text of the text object (of "TX_KV_UpdProgress" for null),
// or the text itself (likewise for null).
int KV_UpdateProgressSetTitleID(const char* textObject);
int KV_UpdateProgressSetTitleStr(const char* title);
// Shows or hides the abort button; Allowed also makes it sensitive or not.
int KV_UpdateProgressAbortVisible(int flag);
int KV_UpdateProgressAbortAllowed(int flag);
// The abort button (dialog callback): the aborted flag becomes flag != 0.
int KV_UpdateProgressAbort(int flag);
// The aborted flag (dialog callback).
int KV_UpdateProgressGetAbortedFlag();

}  // extern "C"

// A hook called with each report's percentage before the events run (null
// removes it); for tests that act at a given point of an operation.
typedef void (*KV_UpdateProgressHook)(int percent, void* user);
void KV_UpdateProgressSetHook(KV_UpdateProgressHook hook, void* user);

// The macro commands UpdateProgress (a percentage: 0, or 118 once the user
// aborted; 46 for a value that is no integer) and UpdateProgressInit (the
// reset) by name: false for another command; with rc, runs it on argv (the
// count already checked).  Installed as a command hook of the built-in
// commands (macrocmd.h).
bool KV_ProgressCommand(const std::string& name, Tcl_Interp* interp, int argc, const char* argv[],
                        int* rc);

#endif  // KORVEL_APP_TOOLKIT_KVPROGRESS_H
