// Contour plots of the active manikin: the face builder that turns closed
// contour lines of a plane into one planar face, and the window
// W_KV_ManikinContourPlot (contourplot_window.cpp), which sets the contour
// plane of one workspace (an axis-parallel plane at a distance or a named
// plane), shows or hides the contour, picks the distance or the plane and
// turns the contour into polylines and a face.  Callbacks return 0 or the
// number of the message they showed.  GUI thread only.
//
// The contour face builder and the contour plot "W_KV_ManikinContourPlot" of
// one workspace: axis-parallel or named plane (settings per workspace, names
// kept to nine characters), show and hide, picking the distance or the plane,
// planes "CTRPLN<n>" ("CTRPLN**" from the hundredth), polylines
// "CONTOUR_POLYLINE_…" and the face "CONTOUR_FACE_…" in a group "CONTOUR" +
// two digits; the named plane followed at the geometry update.
#ifndef KORVEL_APP_ANALYSIS_CONTOURPLOT_H
#define KORVEL_APP_ANALYSIS_CONTOURPLOT_H

#include "base/geomtypes.h"
#include "platform/dialog/dm.h"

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

// ---- the window (the drawing area object of a workspace window)
int KV_WspContourPlotInit(DM_ID drawingArea);
int KV_WspContourPlotInitToFirstWsp();
int KV_WspContourPlotDeInit();
int KV_WspContourPlotIsConnToWsp(DM_ID drawingArea);
// Plane kind 0 xy, 1 xz, 2 yz, 3 the named plane.
int KV_WspContourPlotApply(int kind);
int KV_WspContourPlotSelect(int kind);
int KV_WspContourPlotStopSelect();
int KV_WspContourPlotSetVisibility(int show);
int KV_WspContourPlotCreatePlane(int kind);
int KV_WspContourPlotCreateGeo(int polylines, int face);
// The plane update (geometry changed): workspaces on a named plane follow it.
int KV_WspContourPlotUpdatePlanes();

}  // extern "C"

#endif  // KORVEL_APP_ANALYSIS_CONTOURPLOT_H
