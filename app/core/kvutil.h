// Shell utilities: the bounded pointer stack, save containers of table
// fields, the file-name selection of "ET_Filename" edit texts, the Edit
// menu's sensitivity and small exports.
//
// The pointer stack, table save containers, the file names of "ET_Filename"
// groups, the Edit menu's sensitivity.
#ifndef KORVEL_APP_KVUTIL_H
#define KORVEL_APP_KVUTIL_H

#include "platform/dialog/dm.h"

extern "C" {

// Pointer stack: a ring of `capacity` pointers; pushing onto a full stack
// hands the oldest pointer to the free function (address of the pointer).
// Results: 0, 2 capacity not positive, 3 null argument, 6 pop from an empty
// stack, 8 no memory.
using tZStackFree = void (*)(void** pointer);
struct tZStack {
  int count;
  int capacity;
  int top;
  int bottom;
  tZStackFree free;
  void** data;
};
int KV_ZStackCreate(tZStack* stack, int capacity, tZStackFree free);
int KV_ZStackPush(tZStack* stack, void* pointer);
int KV_ZStackPop(tZStack* stack, void** pointer);
int KV_ZStackClear(tZStack* stack);
int KV_ZStackDestroy(tZStack* stack);
int KV_ZStackFull(const tZStack* stack);
int KV_ZStackEmpty(const tZStack* stack);
int KV_Pick_IsManSel(const tZStack* stack);

// Save containers: a copy of a table's cells, kept per table object.
int KV_SaveTf(DM_ID table);
int KV_SaveTfRows(DM_ID table, int rows);
// The saved text of a cell ("" when not saved); the text stays valid until
// the container changes.
int KV_GetTfSaveCont(DM_ID table, int row, int column, const char** text);
int KV_DeleteTfSaveCont(DM_ID table);  // 903 when the table has none
int KV_DelAllTfSaveConts();

// "ET_Filename" groups: the callback receives the group and the chosen path.
using tETFilenameCallback = int (*)(DM_ID group, const char* path);
int KV_SetETFilenameCallback(DM_ID group, tETFilenameCallback callback);
int KV_SetETFilenamePath(DM_ID group, const char* path);
// The selection behind the button of the group; `.userdata` of the edit text:
// bit 1 a directory, bit 2 keep only name and extension.
int KV_SelectETFilename(DM_ID group);
// Forgets the registrations and the last directory.
void KV_ResetETFilenames();

// Edit menu.
int KV_EditInit();
int KV_EditCut();
int KV_EditUpdate(const int* flag);
// Edit > Delete: the selected manikins leave the graphic administration and
// the display, the selected geometry objects also the geometry store; what
// was deleted leaves the selection (a failure keeps its element there).
// Then the menu item goes insensitive and the workspaces and analyses
// follow.  0, else the last failure: the administration's code, or 1 for
// the display, the store, or an element the administration does not know.
int KV_EditDelete();

// The statistics window of the geometry modeller's memory manager
// ("W_KV_AcisMemoryStatistics").  A sample is 15 numbers: high-water bytes,
// allocated bytes, allocation calls, freed bytes, free calls, two further
// values, double deletes, mismatched callers, mismatched sizes,
// pre-allocation calls, global new calls, global delete calls, range begin,
// range end.  The modeller installs the sampler; without one the window is
// left alone (1).
using tMemStatSampler = int (*)(long sample[15]);
void KV_SetMemStatSampler(tMemStatSampler sampler);
int KV_UpdateAcisMemStat();
// A number with "." between groups of three digits.
void KV_FormatGroupedNumber(long value, char* buffer, int size);

// The animation simulator's sequence file.
int KV_AnimsimFileselInit();

void API_DummyReference();
void KV_TextDisplay_DummyReference();

// Error kind of a base-class process error to a message number.
int KV_ErrorKindToMessage(int kind);

}  // extern "C"

#endif  // KORVEL_APP_KVUTIL_H
