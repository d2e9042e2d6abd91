// Axis selection: lets the user define an axis (start point and direction)
// in any window group holding the edit texts "ET_Direction" and
// "ET_StartPoint", the button "BI_Direction" and the stop button "PB_Stop".
// The axis is typed, or picked: an object that defines a direction gives
// point and direction at once, two picked points give the axis from the
// first to the second.  While the selection runs the axis is shown as a 3D
// vector (length 250) in the workspaces.  The direction is written with
// three decimals, the start point with one.
//
// Error codes given to the error callback: 43 no valid axis, 47 the picked
// object gives no direction, 55 the picked manikin point is unknown, 56
// the picked geometry cannot be read, 199 / 200 / 201 the axis vector
// cannot be deleted / updated / created.  GUI thread only.
//
// The axis selection of a group holding "ET_Direction", "ET_StartPoint",
// "BI_Direction" and "PB_Stop": typed or picked (two points, or an object
// giving a direction), shown as a vector of length 250 while the selection
// runs.
#ifndef KORVEL_APP_GEOMETRY_AXISSEL_H
#define KORVEL_APP_GEOMETRY_AXISSEL_H

#include "graphic/kdsinput.h"
#include "platform/dialog/dm.h"

extern "C" {

struct tKvAxis {
  double point[3];
  double direction[3];
};

typedef int (*tAxisSelectFunc)(const tKvAxis* axis, long user);
typedef int (*tAxisSelectErrorFunc)(int code, long user);

// 0; 8 when the record cannot be made.
int KV_AxisSelectInit(DM_ID object, tAxisSelectFunc success, tAxisSelectErrorFunc error, long user);
// 0; 43 when a text is no vector or point; 3 without output.
int KV_AxisSelectGet(DM_ID object, tKvAxis* axis);
// Normalises the direction in place and writes both texts.  0; 3.
int KV_AxisSelectSet(DM_ID object, tKvAxis* axis);
int KV_AxisSelectETModified(DM_ID object);
int KV_AxisSelectDeleteVector(DM_ID object);
int KV_AxisSelectInitSel(DM_ID object);
int KV_AxisSelectCancel(void);
// The pick of the running selection (the selection framework's work
// function; for tests).
int KV_AxisSelectPicked(KDS_InputList* selection);
// The display graph of the object's axis vector, 0 when none is shown.
int KV_AxisSelectVectorOf(DM_ID object);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_AXISSEL_H
