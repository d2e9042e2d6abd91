// Squared and plain Euclidean distances between lines, segments, points and
// triangles in 3D, with the parameters of the closest points.
//
// A line is an origin and a direction (points origin + r·direction, r real);
// a segment is an origin and a direction (points origin + r·direction with
// 0 ≤ r ≤ 1).  Directions need not be normalised.  A triangle's points are
// V0 + s·E0 + t·E1 with E0 = V1 − V0, E1 = V2 − V0, s, t ≥ 0, s + t ≤ 1; every
// triangle parameter output is this pair (s, t).  Its edges are used as
// segments: edge 0 from V0 along E0 (s varies, t = 0), edge 1 from V0 along E1
// (t varies, s = 0), edge 2 from V1 along E1 − E0 (parameter u: s = 1 − u,
// t = u).
//
// Each squared function returns the absolute value of the quadratic it
// minimised (never negative); its plain partner returns the square root for
// the same arguments.  Output pointers may be null (not written).  Near-
// parallel and degenerate configurations are decided with the tolerance 1e-5
// on squared quantities; ties between candidates keep the earlier one.
#ifndef KORVEL_BASE_DISTANCE_H
#define KORVEL_BASE_DISTANCE_H

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Line against segment.  Outputs: line parameter, segment parameter.  A
// (near-)parallel pair is measured at the segment's origin.
double SqrDistanceLineSegment(t3DPoint lineOrigin, t3DVector lineDir, t3DPoint segOrigin,
                              t3DVector segDir, double* lineParam, double* segParam);
double DistanceLineSegment(t3DPoint lineOrigin, t3DVector lineDir, t3DPoint segOrigin,
                           t3DVector segDir, double* lineParam, double* segParam);

// Segment against segment.  Outputs: the parameter on each segment.  A
// zero-length segment is handled as its origin point.
double SqrDistanceSegmentSegment(t3DPoint origin0, t3DVector dir0, t3DPoint origin1, t3DVector dir1,
                                 double* param0, double* param1);
double DistanceSegmentSegment(t3DPoint origin0, t3DVector dir0, t3DPoint origin1, t3DVector dir1,
                              double* param0, double* param1);

// Point against triangle.  Outputs: s, t of the closest point.
double SqrDistanceVectorTriangle(t3DPoint point, tTriangleRef triangle, double* s, double* t);
double DistanceVectorTriangle(t3DPoint point, tTriangleRef triangle, double* s, double* t);

// Point against triangle given by corner pointers.  Outputs: the closest point,
// s and t.  A triangle whose two edges E0 and E1 are both shorter than 1e-5
// (squared length below 1e-10) gives |point − V0|² and writes no output.
double sqrDistancePointTriangle(const t3DPoint* point, const t3DPoint* v0, const t3DPoint* v1,
                                const t3DPoint* v2, t3DPoint* closest, double* s, double* t);
double distancePointTriangle(const t3DPoint* point, const t3DPoint* v0, const t3DPoint* v1,
                             const t3DPoint* v2, t3DPoint* closest, double* s, double* t);

// Line against triangle.  Outputs: line parameter r, s, t.  When the line
// crosses the triangle's plane outside the triangle, r stays the parameter of
// that crossing while s, t are those of the closest point on the nearest edge.
double SqrDistanceLineTriangle(t3DPoint lineOrigin, t3DVector lineDir, tTriangleRef triangle,
                               double* r, double* s, double* t);
double DistanceLineTriangle(t3DPoint lineOrigin, t3DVector lineDir, tTriangleRef triangle,
                            double* r, double* s, double* t);

// Segment against triangle.  Outputs: segment parameter r, s, t.
double SqrDistanceSegmentTriangle(t3DPoint segOrigin, t3DVector segDir, tTriangleRef triangle,
                                  double* r, double* s, double* t);
double DistanceSegmentTriangle(t3DPoint segOrigin, t3DVector segDir, tTriangleRef triangle,
                               double* r, double* s, double* t);

// Triangle against triangle.  Outputs: s0, t0 on triangle 0, s1, t1 on
// triangle 1.
double SqrDistanceTriangleTriangle(tTriangleRef triangle0, tTriangleRef triangle1, double* s0,
                                   double* t0, double* s1, double* t1);
double DistanceTriangleTriangle(tTriangleRef triangle0, tTriangleRef triangle1, double* s0,
                                double* t0, double* s1, double* t1);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_DISTANCE_H
