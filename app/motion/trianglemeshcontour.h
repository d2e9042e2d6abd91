// The window "W_KV_TriangleMeshContour": the outline that surfaces, faces
// or triangle lists cast onto a plane from a point (a point light's
// shadow), stored as hull polylines and planar faces in the numbered groups
// "HPnn" under one geometry undo step.  Results 0 or a message number.
// GUI thread only.
#ifndef KORVEL_APP_MOTION_TRIANGLEMESHCONTOUR_H
#define KORVEL_APP_MOTION_TRIANGLEMESHCONTOUR_H

#include <vector>

#include "base/geomtypes.h"

extern "C" {

// First call: sets up the point selection of "GB_Center" and the name
// selections of "GB_ProjectionPlane" (planes) and "GB_ProjectionGeometry"
// (surfaces, faces, triangle lists and groups); their failure is returned.
// Later calls: 0.
int KV_TriangleMeshContourInit();
// Reads the centre, the plane and the geometry, projects, merges and
// stores the contour.  0; 1007 no centre; 2 a name cannot be read; 10060
// no plane named; 132 no such object; 47 the object is no plane; 23 a
// lookup failed; 10061 no triangles.
int KV_TriangleMeshContourCompute();
// For tests: the run counter starts at 1 again.
void KV_TriangleMeshContourResetCounter();

}  // extern "C"

// The central projection from `centre` onto the plane n·x = d (n a unit
// normal) of closed triangle polygons, in place: a point whose ray meets
// the plane at a distance from 0 to 1e5 becomes its shadow; one beyond
// that (or behind the centre) is pushed 1e4 out on the plane in its
// projected direction; a ray parallel to the plane, or a centre on the
// plane, leaves the polygon's remaining points as they are.  Polygons none
// of whose points cast a shadow are removed.
void KV_TriangleMeshContourProject(const t3DPoint& centre, const CPlane& plane,
                                   std::vector<std::vector<t3DPoint>>* polygons);

#endif  // KORVEL_APP_MOTION_TRIANGLEMESHCONTOUR_H
