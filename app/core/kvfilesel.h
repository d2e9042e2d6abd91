// The file and directory selection window of the dialog.
//
// `KV_FileSelect`, the least file and directory selection window: the chosen
// path reaches the caller's callback, which may refuse it.
//
// With no one at the screen (batch runs, tests without an answerer) a message
// box answers with its default button and its text goes to standard error; a
// file selection is cancelled; a held macro playback stops, since nothing
// could release it.
#ifndef KORVEL_APP_KVFILESEL_H
#define KORVEL_APP_KVFILESEL_H

extern "C" {

// Receives the chosen path; non-zero refuses it (the window stays open).
using tFileSelectCallback = int (*)(const char* path);

// Opens "W_KV_FileSelect" over the start directory in `path` (a buffer of
// `size` bytes) listing its entries that match `filter` (shell patterns
// separated by ";", null or empty for all); kind 0 selects a file, kind 1 a
// directory (only directories are listed and only a directory is accepted).
// The chosen path goes to the callback; once accepted, `path` holds its
// directory.  0 accepted, 1 cancelled, 3 null arguments.  Multiple selection
// is not offered (`multiple` must be 0).
int KV_FileSelect(const char* button, const char* title, int kind, int multiple,
                  tFileSelectCallback callback, char* path, int size, const char* filter);

// For the window's rules while a selection runs: the path field's path
// (with "." and ".." taken out) when it names a folder is listed and put in
// the field, and the window stays open; 0 then.  1 when it names no folder,
// when no selection runs, and with `fromOk` 1 in a folder selection (OK
// takes the folder there; 2, Return in the field, lists it there too).
int KV_FileSelectFollowPath(int fromOk);

// "%USERPROFILE%/" expanded (the home directory where that is not set).
void KV_UserProfileDir(char* buffer, int size);

}  // extern "C"

#include <string>

// Why a file cannot be written at `path` as far as its folder tells (the
// folder is missing or no folder, or it may not be written in), with what to
// do about it; empty when the folder takes the file.
std::string KV_FolderWriteProblem(const std::string& path);

#endif  // KORVEL_APP_KVFILESEL_H
