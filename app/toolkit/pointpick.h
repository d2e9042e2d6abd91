// Points from a selection or the cursor, and the point of a geometry object
// closest to the line of sight through a point.  GUI thread only.
//
// The point a selection gives (a geometry point, a body point, or the cursor
// on the view plane) and the point of an object closest to the line of sight
// through the cursor.
#ifndef KORVEL_APP_TOOLKIT_POINTPICK_H
#define KORVEL_APP_TOOLKIT_POINTPICK_H

#include "graphic/kdsinput.h"

extern "C" {

// The point the selection's first element gives: a geometry point's
// coordinates, a manikin point's body-point coordinates, or, for an empty
// selection with `useCursor`, the world position under the cursor of the
// application context's workspace on its view plane.  *found is 1 when a
// point was delivered.  0 (also when nothing is delivered); 3 for a null
// argument; 1 without a workspace or when the display fails; 55 an unknown
// body point; 56 the geometry point's data.
int KV_GetPointFromSelection(int useCursor, const KDS_InputList* selection, double* point,
                             int* found);
// The point of the object (global index) closest to the view direction
// through `point` in the application context's workspace.  0; 3 for a null
// argument; 1 without a workspace or when the computation fails.
int KV_GetPointClosestPointOnObject(const double* point, unsigned long object, double* out);
// The same through the cursor's world position, for the object of the type
// and local index.
int KV_GetPointClosestOnObject(long type, unsigned long localIndex, double* out);

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_POINTPICK_H
