// Plane geometry and intersections: the convex hull of points lying in a
// plane, a point-in-polygon test, and the intersections of a line with a
// plane, a line with a triangle and two lines in space.  Pure functions: they
// keep no state and write only their outputs (and only on success).
#ifndef KORVEL_BASE_PLANEGEOM_H
#define KORVEL_BASE_PLANEGEOM_H

#include <vector>

#include "base/geomtypes.h"

// Convex hull of points lying in a plane, as seen along `normal`, by gift
// wrapping in the coordinate plane that drops the normal's largest component.
// `hull` receives copies of the input points in wrapping order, starting with
// the point of smallest first coordinate, clockwise in that plane, the ring
// not closed.  Points closer than 0.001 to the current hull point are skipped
// as duplicates.  With fewer than two points `hull` becomes a copy of them.
void computeConvexHull(const std::vector<t3DPoint>& points, const t3DVector& normal,
                       std::vector<t3DPoint>& hull);

extern "C" {

// Winding test of (px, py) against the polygon of n vertices (xs[i], ys[i]),
// summing only the steps between consecutive listed vertices (the caller
// closes the ring by repeating the first vertex).  Returns 0 outside, 1
// inside, 2 on an edge, 3 on a vertex (within 1e-5); n < 3 gives 0.
int Point2DInPolygon2D(int n, const double* xs, const double* ys, double px, double py);

// The line through p0 (t = 0) and p1 (t = 1) against the plane n·x = d:
// returns 1 and writes t of the meeting point, or 0 (t not written) when
// n·(p1 − p0) is exactly 0.
int CalcLinePlaneIntersection(const t3DPoint* p0, const t3DPoint* p1, const CPlane* plane,
                              double* t);

// The whole line origin + t·direction (line->p1, line->p2) against the
// triangle (corners V0, V1, V2): returns 1 when they meet, writing t when the
// pointer is not null, else 0.  A line parallel to the triangle's plane
// (|det| < 1e-7) gives 0.
int CalcLineTriangleIntersection(const CLine* line, tTriangleRef triangle, double* t);

// The lines p1 + s·(p2 − p1) and p3 + t·(p4 − p3): returns 1 and writes the
// parameters of their closest points when these are no farther apart than
// tol; 0 otherwise, also for parallel lines.  A direction no longer than
// 1e-10 fixes its parameter at 0.
int CalcLineLineIntersection(const t3DPoint* p1, const t3DPoint* p2, const t3DPoint* p3,
                             const t3DPoint* p4, double* s, double* t, double tol);

}  // extern "C"

#endif  // KORVEL_BASE_PLANEGEOM_H
