// The percentile range window "W_KV_PercentileRange": the current H-point
// (skeleton point "PHPT") and eye point (joint "GAUM") of the active
// manikin, the ranges their x (H-point, eyes) and z (eyes) take for the
// percentile the user enters, and those ranges drawn as line geometry.
//
// The window's ten fields, in the order the module keeps their values:
// 0 H-point x, 1 eye x, 2 eye z (the current positions), 3 the percentile,
// 4/5 H-point x min/max, 6/7 eye x min/max, 8/9 eye z min/max.
//
// Results are message numbers (the message shown in the window): 0 success,
// 1 refused (the percentile is no number or outside 0 to 100 exclusive, a
// range could not be read, no range calculated yet), 10 no active manikin,
// 55 H-point or eye point missing, 54 the range geometry was not created.
// GUI thread only.
//
// The percentile range window "W_KV_PercentileRange" (main window: Tools): the
// active manikin's H-point x and eye point x and z, their ranges at the
// percentile entered (0 and 100 excluded) from the kernel's range data, and
// the ranges drawn as fifteen two-point polylines in a group "PERCENTILE"
// (each range a line with 20 mm crosses at its ends); it follows the manikin
// through its update function.
#ifndef KORVEL_APP_TOOLKIT_PERCENTILERANGE_H
#define KORVEL_APP_TOOLKIT_PERCENTILERANGE_H

extern "C" {

enum { KV_PERCRANGE_FIELDS = 10, KV_PERCRANGE_UPDATE_MASK = 289 };

// Fills the window for the active manikin; also its update function (the
// first call registers it with the update mask above).  With an empty
// percentile field only the current positions are shown; "PB_Create" is
// sensitive only after the ranges were calculated.
int KV_PercentileRangeInit();
// Creates the group "PERCENTILE" of fifteen two-point polylines on the
// default environment layer: each range as a line with a cross of two
// 20 mm ticks at each end, at the manikin's current points and the ranges
// of the last successful calculation.  1 (nothing created) before one has
// succeeded.  Geometry made before a failure stays in the scene.
int KV_PercentileRangeCreateGeo();

// The values of the last calculation (fields 0 to 9 above) and whether the
// ranges (4 to 9) belong to a successful one; 0, or 3 for a null out.
int KV_PercentileRangeGetValues(double values[KV_PERCRANGE_FIELDS], int* rangesValid);
// Forgets the module's state (values, looked-up fields, registration), for
// the end of the program and tests.
void KV_PercentileRangeEnd();

}  // extern "C"

#endif  // KORVEL_APP_TOOLKIT_PERCENTILERANGE_H
