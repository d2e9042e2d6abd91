// The point selection model: a point entry (three edit texts "ET_x",
// "ET_y", "ET_z", style 1, or one "ET_Coords", style 2; "PB_Select",
// "PB_Stop") typed into or picked in a 3D workspace through the selection
// framework.  The model keeps its record in the entry's `.userdata`; at
// most one point pick runs at a time.
//
// Flags: 1 environment points only, 2 manikin points only, 4 also the world
// position under the cursor when nothing is picked, 8 nothing beyond the
// conflict test, 16 points on any environment geometry (the point of the
// picked object closest to the line of sight through the cursor); 1 with 2,
// 1 with 8 and 2 with 16 are refused; values of 32 and more keep their low 5
// bits.
//
// Results: 0, 1 no record or refused, 3 missing argument, 8 no memory, or a
// message number.  GUI thread only.
//
// The point entry (`KV_PointSelect…`): typed or picked points, flags for
// environment, manikin, cursor and closest points on geometry.
#ifndef KORVEL_APP_TOOLKIT_KVPOINTSELECT_H
#define KORVEL_APP_TOOLKIT_KVPOINTSELECT_H

#include "graphic/kdsinput.h"
#include "platform/dialog/dm.h"

extern "C" {

// Callbacks get the caller's user data last.
typedef void (*tPointSelectPointFunc)(const double* point, void* user);
typedef void (*tPointSelectErrorFunc)(int number, void* user);
// byCall: 1 when the pick ended through KV_PointSelectCancel.
typedef void (*tPointSelectCancelFunc)(int byCall, void* user);
// Non-zero rejects the picked element; may replace the point.
typedef int (*tPointSelectRule)(double* point, const KDS_InputElem* picked);

typedef struct tPointSelectRecord {
  int style;
  tPointSelectPointFunc point;     // called last with an accepted point
  tPointSelectPointFunc prePoint;  // called first with it
  tPointSelectErrorFunc error;
  tPointSelectCancelFunc cancel;
  tPointSelectRule environmentRule;  // flags 16 (apart from 4): the closest point
  int beingInitialized;
  int running;
  int useCanvasPoint;
  void* user;
  int flags;
} tPointSelectRecord;

int KV_PointSelectInit(DM_ID object, tPointSelectPointFunc point, tPointSelectPointFunc prePoint,
                       tPointSelectErrorFunc error, tPointSelectCancelFunc cancel, void* user,
                       int flags);
int KV_PointSelectInitSel(DM_ID object);
int KV_PointSelectCancel(DM_ID object);
// 0 when every coordinate of the style converts, else 1 (style 1 without a
// record).
int KV_PointSelectGetPoint(DM_ID object, double* point);
int KV_PointSelectSetPoint(DM_ID object, const double* point);
int KV_PointSelectClearPoint(DM_ID object);
// 1 when "ET_x", "ET_y" and "ET_z" are all empty or blank (missing ones
// count as empty), else 0.
int KV_PointSelectIsEmpty(DM_ID object);
int KV_PointSelectIsInit(DM_ID object);
int KV_PointSelectIsBeingInitialized(DM_ID object);
// A changed edit text: a readable point goes to the pre-point and the point
// callback and is written back in normal form; an unreadable one sends 43 to
// the error callback.  0, 1 without a record.
int KV_PointSelectETModified(DM_ID object);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_KVPOINTSELECT_H
