// Deleting manikins: one by identifier (for other modules, without
// questions), the active one and all of them (after a question, none while
// a macro plays; macro commands DeleteManikin and DeleteAllManikins), all
// restrictions of a manikin, and the manikins' share of clearing
// everything.  A deleted manikin cannot be restored: the undo and redo
// stacks are emptied.  GUI thread only.
//
// Deleting manikins: one by identifier with its display record,
// graphic-administration entry and picked elements (the last one resets every
// workspace's visibility mode), the active one and all of them after a
// question (main window: Posture; macro commands `DeleteManikin`,
// `DeleteAllManikins`, which ask nothing while a macro plays), all
// restrictions of a manikin, the manikins' share of "New".
#ifndef KORVEL_APP_POSTURE_KVDELMAN_H
#define KORVEL_APP_POSTURE_KVDELMAN_H

#include "app/geometry/deletegeo.h"

extern "C" {

// All restrictions of the manikin.  0, or 45 when the kernel refuses.
int KV_DeleteManRestrictions(long manikin);
// Deletes the manikin with its display record and graphic-administration
// entry (its restrictions stay the caller's business); when it was the
// last, every workspace's visibility mode is reset; any running pick ends.
// 0; 52 when it has no graphic; the graphic administration's code; 1 when
// the display or the kernel refuses.  No message; no step is undone after a
// later one fails.
int KV_DeleteManikin(long manikin);
// Dialog callback and macro command: deletes the active manikin after
// question 11 (not while a macro plays), then chooses the next active one.
// 10 without an active manikin, 1 for the answer No, 52 when the deletion
// fails (each error shown over "W_KV_Main"), else the result of
// KV_SelectActiveManikin.
int KV_DeleteActiveManikin();
// Dialog callback and macro command: deletes every manikin with its
// restrictions after question 100 (asked also when there is none; not
// while a macro plays).  1000 when the manikins cannot be listed (error
// 1000), 1 for No, else the result of the deletion (45 or a code of
// KV_DeleteManikin).
int KV_DeleteAllManikins();
// Start-up: the manikins go when everything is cleared ("New").  0.
int KV_DeleteManInit();
}  // extern "C"

#endif  // KORVEL_APP_POSTURE_KVDELMAN_H
