// The skin surface choice "W_KV_SkinSurfSel": when a caller (the restriction
// table utilities) has several candidate skin surfaces, the user picks one
// from the list "LB_SkinSurface"; the chosen surface's generic name reaches
// the caller's callback.  One choice runs at a time: a new one replaces the
// manikin and the callback of the last.  GUI thread only.
//
// The skin surface choice "W_KV_SkinSurfSel" (main window: Tools): one
// candidate goes to the caller's callback at once; several are listed by their
// individual names where they have one, and the chosen entry hands its generic
// name on; item numbers outside the list are refused.
#ifndef KORVEL_APP_TOOLKIT_SKINSURFSEL_H
#define KORVEL_APP_TOOLKIT_SKINSURFSEL_H

#include "base/baseutils.h"

extern "C" {

// Receives the chosen surface's name; its result is the caller's.
typedef int (*tKVSkinSurfCallback)(const char* surface);

// Lets the user choose one of the manikin's skin surfaces (generic or
// individual names).  3 without a list or callback, 2 for an empty list;
// with one name the callback is called with it at once and its result
// returned; otherwise the list shows each surface by its individual name
// where it has one, the window opens and the result is 0 (1 when the
// window's objects are missing).
int KV_SelectSkinSurface(long manikin, const tNameList* surfaces, tKVSkinSurfCallback callback);
// The menu's choice: the active manikin's skin surfaces (every element's)
// in the list, the window opened with no caller waiting (choosing an item
// only closes it).  0; 10 after message 10 without an active manikin; 1 when
// the kernel's lists or the window's objects are missing.
int KV_SkinSurfaceChoiceOpen(void);
// The user chose list item `item` (from 1): the callback receives the
// surface's generic name (the item's text when that is no individual name).
// 1, without calling it, for an item outside the list, a missing list or
// no choice under way; else 0.
int KV_SkinSurfaceSelected(int item);
// Forgets the choice under way (the end of the program and tests).
void KV_SkinSurfaceSelectEnd();

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_SKINSURFSEL_H
