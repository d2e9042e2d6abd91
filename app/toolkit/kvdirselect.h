// The direction selection model: a direction entry (three edit texts
// "GB_SepCoords.ET_u", "GB_SepCoords.ET_v", "GB_SepCoords.ET_w", style 1,
// or one "ET_Direction", style 2; "BI_Direction", "PB_Invert", "PB_Stop")
// typed into or picked in a 3D workspace: from two picked points, or from an
// object that specifies a direction (with the normalise flag) or two points.
// While its window is shown the direction appears as an arrow (a display
// vector of size 250) from the start point.  The record lives in the
// entry's `.userdata` from its initialisation until KV_DirSelectClearData;
// the entries with records are registered with their windows.  At most one
// direction pick runs at a time.
//
// Results: 0, 1 no record, not registered or refused, 3 missing argument,
// 8 no memory, or a message number (43 unreadable, 47 unsuitable object, 55
// body point, 56 geometry data, 199/200/201 the arrow not removed, updated,
// created).  GUI thread only.
//
// The direction entry (`KV_DirSelect…`): typed directions, or picked from two
// points, a segment or a direction-giving object, shown as an arrow from its
// start point while the entry's window is shown (removed at a length of 0.001
// or less); entries are registered with their windows, and freeing a record
// removes its arrow and registration.
#ifndef KORVEL_APP_TOOLKIT_KVDIRSELECT_H
#define KORVEL_APP_TOOLKIT_KVDIRSELECT_H

#include "graphic/kdsvect3d.h"
#include "platform/dialog/dm.h"

extern "C" {

typedef void (*tDirSelectVectorFunc)(const double* vector, void* user);
// May change a picked direction in place before it is shown.
typedef void (*tDirSelectTransformFunc)(double* vector, void* user);
typedef void (*tDirSelectErrorFunc)(int number, void* user);
typedef void (*tDirSelectCancelFunc)(int byCall, void* user);

typedef struct tDirSelectRecord {
  int style;
  tDirSelectVectorFunc direction;
  tDirSelectTransformFunc transform;
  tDirSelectErrorFunc error;
  tDirSelectCancelFunc cancel;
  int beingInitialized;
  int running;
  int showVector;
  KDS_Vect3D vector;  // the arrow, null when none is shown
  double start[3];
  double dir[3];
  int normalise;
  int forcedStart;
  double forcedStartPoint[3];
  void* user;
} tDirSelectRecord;

int KV_DirSelectInitWithSelectTransform(DM_ID object, int normalise, tDirSelectVectorFunc direction,
                                        tDirSelectTransformFunc transform,
                                        tDirSelectErrorFunc error, tDirSelectCancelFunc cancel,
                                        void* user);
int KV_DirSelectInit(DM_ID object, int normalise, tDirSelectVectorFunc direction,
                     tDirSelectErrorFunc error, tDirSelectCancelFunc cancel, void* user);
int KV_DirSelectInitSel(DM_ID object);
int KV_DirSelectCancel(DM_ID object);
int KV_DirSelectGetVector(DM_ID object, double* vector);
int KV_DirSelectSetVector(DM_ID object, const double* vector);
int KV_DirSelectSetVectorWithDigits(DM_ID object, const double* vector, int digits);
int KV_DirSelectClearVector(DM_ID object);
int KV_DirSelectInvert(DM_ID object);
int KV_DirSelectETModified(DM_ID object);
int KV_DirSelectSetStartPoint(DM_ID object, const double* point);
int KV_DirSelectSetForcedStartPoint(DM_ID object, const double* point);
int KV_DirSelectShowVector(DM_ID object, int on);
int KV_DirSelectHideVector(DM_ID object);
int KV_DirSelectReinit(DM_ID object);
// Frees the record: its arrow and its registration go with it.
int KV_DirSelectClearData(DM_ID object);
int KV_DirSelectIsInit(DM_ID object);
int KV_DirSelectIsBeingInitialized(DM_ID object);
// 0 when registered with its window, else 1.
int KV_DirSelectIsRegistered(DM_ID object);
int KV_DirSelectDeregisterObject(DM_ID object);
// Shows (on) or removes (off) the arrows of every entry registered for the
// window, then updates the workspaces once; off also drops the window's
// registrations.  Entries without a record are skipped.  0.
int KV_DirSelectCheckWindow(DM_ID window, int on);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_KVDIRSELECT_H
