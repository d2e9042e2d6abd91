// Read-only text windows for reports, protocols and logs: each window is a
// copy of the dialog model "M_W_TextDisplay" below the dialog, its title
// the text of a named dialog object, the text in "ET_Text" (in the font
// "FontMonospaced" on request) and, when the caller gives a save-directory
// buffer (256 characters, owned by the caller and updated by each save),
// the button "PB_SaveAs" that saves the text verbatim into a chosen file.
// Every message is shown on "W_KV_Main".  GUI thread only.
//
// Read-only text windows of reports, protocols and logs (`KV_DisplayText`,
// `KV_DisplayFile`): copies of "M_W_TextDisplay" titled by a dialog text,
// optionally monospaced, with the save button when the caller gives a save
// directory; `KV_SaveDisplayText` writes the text verbatim into the chosen
// file (beside it, then renamed; 322 for a write-protected file, 14 for an
// empty name).
#ifndef KORVEL_APP_AUTONOMY_TEXTDISPLAY_H
#define KORVEL_APP_AUTONOMY_TEXTDISPLAY_H

#include "platform/dialog/dm.h"

extern "C" {

// Shows a file's content.  *window (when window is given and holds one) is
// reused, else a new window is made (and stored there when given); the
// window is made visible.  0; 23 no such title object; 62 the file's size
// cannot be read; 61 it cannot be opened; 8 no memory or no window.
int KV_DisplayFile(const char* titleObject, const char* path, char* saveDirectory, int monospaced,
                   DM_ID* window);
// Shows a text in a new window handed out in *window (when given); the
// caller makes it visible.  0, 8 or 23.
int KV_DisplayText(const char* titleObject, const char* text, char* saveDirectory, int monospaced,
                   DM_ID* window);
// The save button: opens the file selection over the window's save
// directory (or "%USERPROFILE%/"); the chosen path goes to
// KV_SaveDisplayTextFile.  0, or 1 when the selection cannot be opened
// (message 24).
int KV_SaveDisplayText(DM_ID window);
// The save step for the window whose save is under way: 0 saved or
// declined at the overwrite question; 23 no save under way; 3 no path; 14
// an empty path; 322 an existing file that is not writable; 24 the file
// cannot be written.
int KV_SaveDisplayTextFile(const char* path);
// The window whose save is under way (0 between saves; tests).
DM_ID KV_SaveDisplayTextWindow();

}  // extern "C"

#endif  // KORVEL_APP_AUTONOMY_TEXTDISPLAY_H
