// The posture library window "W_KV_PostureLibrary": named postures in a
// tree (the list "TV_PostureIdentifier": item 1 the root, item i >= 2 the
// entry of key i, indented by its level), stored from and applied to the
// active manikin, loaded from and saved to ".plb" files.  All callbacks
// are bound by name in the dialog; GUI thread only.
//
// The posture library window "W_KV_PostureLibrary" (main window: Posture, last
// item) with its rename window "W_KV_Rename": named postures in a tree (the
// list "TV_PostureIdentifier", item 1 the root, each entry indented by its
// level, which the item's userdata keeps), the default library loaded on the
// first opening, entries inserted, removed and renamed after their questions
// (question 404 with its box ticked keeps the answer given then), the active
// manikin's posture stored in edit mode and applied on selection otherwise (a
// kernel refusal: message 23 with the call's name), ".plb" files loaded and
// saved through `misc/tools/posture_library`.
#ifndef KORVEL_APP_POSTURE_POSTLIB_H
#define KORVEL_APP_POSTURE_POSTLIB_H

#include <string>

#include "misc/tools/posture_library.h"

extern "C" {

// Shows the window; the first call loads the default library
// "%KORVEL_RT%/posture_library/DefaultPostureLibrary.plb" (error 13 and an
// empty library when it cannot be read).  0.
int KV_PLInit();
// The file selections of loading and saving; their results.
int KV_PLOpenPostureLibrary();
int KV_PLSavePostureLibrary();
// The file selections' callbacks.  Loading: 0, or 13 (error shown, the
// library unchanged).  Saving: ".plb" appended where the path does not end
// in it; question 2 when the file exists (No: 0); 0, or 24 (error shown,
// the previous file kept).
int KV_PLLoadLibraryFile(const char* path);
int KV_PLSaveLibraryFile(const char* path);
// The selection changed to `item`; outside edit mode a leaf holding a
// posture puts the active manikin into it (message 23 with the kernel
// call's name, and result 23, when that fails).  0.
int KV_PLPostureSelected(int item);
// A new last child of the selected item (the root when none); question 404
// when the item holds a posture (Yes moves it to the child, No drops it,
// Cancel ends).  Ticking the box of question 404 keeps its answer for the
// following inserts.  0.
int KV_PLInsertEntry();
// Removes the selected entry with its descendants (question 400), or every
// entry for the root (question 401).  0.
int KV_PLRemoveEntry();
// Opens "W_KV_Rename" centred over the window with the entry's name.  0.
int KV_PLRenameEntry();
// 1 for an empty name, or with error 1651 for characters outside the
// allowed ones; else the selected entry is renamed: 0.
int KV_PLRenameEntryApply(const char* name);
// Edit mode: stores the active manikin's posture into the selected entry
// (question 402 before replacing one).  10 without an active manikin, 23
// when the posture cannot be read (message 23), else 0.
int KV_PLAcceptPosture();
// Clears the selected entry's posture after question 403; 23 when it holds
// none.  0.
int KV_PLRemovePosture();

}  // extern "C"

// The library shown (for the tests and the benchmark).
NSKorvelMisc::PostureLibrary& KV_PLLibrary();
// Shows the library anew: every item's text and the buttons.
void KV_PLRefresh();
// Back to the state before the first opening (tests).
void KV_PLReset();
// The label of a tree item: "name", "name (*)" or "name (p/l)".
std::string KV_PLItemLabel(int item);

#endif  // KORVEL_APP_POSTURE_POSTLIB_H
