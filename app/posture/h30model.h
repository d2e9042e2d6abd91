// The H30 entries: named H30 values (millimetres) of which one is active and
// handed to the kernel's H30 posture model; the list offered to the options
// window, the configuration sections "H30MODEL" (the entries, public files)
// and "H30ENTRY" (the active entry, public and personal files), and the
// editing window "W_KV_H30Model" of the active entry.  GUI thread only.
//
// The H30 entries (named H30 values, one active and handed to the kernel) with
// the sections `H30MODEL` and `H30ENTRY`, the list the options window shows
// and chooses from, and the window "W_KV_H30Model" (main window: Posture) that
// edits the active entry within the kernel's limits (slider on whole
// millimetres) and asks about edits not applied.
#ifndef KORVEL_APP_POSTURE_H30MODEL_H
#define KORVEL_APP_POSTURE_H30MODEL_H

#include <cstdio>

#include "base/baseutils.h"

extern "C" {

// Registers the two configuration sections; 0, or 23.
int KV_H30PostureModelInit();
// The entries as an LT_BODYMEAS_W_STRINGS list (count, values, new names;
// no arrays for an empty list) and the active entry's number from 1 (1 for
// none chosen, the count for one beyond the list).  0, or 8 without memory.
int KV_H30PostureModelGetEntries(tBodyMeasStringList* list, int* active);
// Makes entry `number` (from 1) active and hands its value to the kernel.
// 0, or 23 when there is no such entry.
int KV_H30PostureModelSetActEntry(int number);
// The editing window's callbacks: fill it from the active entry (0 or 23),
// the name edited (0), the value edited (0, 43 not a number, 367 outside
// the kernel's limits), the slider moved (0), apply (0 or 23), and the
// question about edits not applied yet (0).
int KV_H30PostureModelInitMask();
int KV_H30PostureModelETNameChanged();
int KV_H30PostureModelETChanged();
int KV_H30PostureModelSBChanged();
int KV_H30PostureModelApply();
int KV_H30PostureModelModifyCheck();

// The section handlers (readers: 0, 2 syntax, 3 no memory; writers 0).
// "H30ENTRY" is written as the active index + 1, or, for an index beyond a
// list that holds entries, as the last entry's number (the one the options
// window shows), so that the file written reads back.
int KV_H30ModelCfgRead(int early);
int KV_H30ModelCfgWrite(std::FILE* file);
int KV_H30EntryCfgRead(int early);
int KV_H30EntryCfgWrite(std::FILE* file);

// The number of entries and the active index (from 0, may be negative);
// for tests and checks.
int KV_H30PostureModelCount();
int KV_H30PostureModelActiveIndex();
// Drops every entry (the active index stays).
void KV_H30PostureModelClear();

}  // extern "C"

#endif  // KORVEL_APP_POSTURE_H30MODEL_H
