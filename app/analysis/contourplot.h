// Contour plots of the active manikin: the face builder that turns closed
// contour lines of a plane into one planar face (the window of the contour
// plot itself comes with its own step).  GUI thread only.
#ifndef KORVEL_APP_ANALYSIS_CONTOURPLOT_H
#define KORVEL_APP_ANALYSIS_CONTOURPLOT_H

#include "base/geomtypes.h"

extern "C" {

// Builds the face "CONTOUR_FACE_%02d" (counter) on the default layer of
// kind 2 bounded by the lines in the plane: the longest line (the first of
// equal ones) is the outer boundary, every other line a hole.  The surface
// and the boundary curves join an open geometry undo record; the face is
// the caller's to record (*face gets its identifier, 0 when none was made).
// A line whose curve cannot be made is left out.  0 (or 1102 for a taken
// name); 1 no lines; 23 the temporary plane or the support surface cannot be
// made; other creation codes shown as message 54.
int KV_ContourPlotCreateFace(int count, const t3DPolygon* lines, const CPlanePV* plane, int counter,
                             long* face);

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_CONTOURPLOT_H
