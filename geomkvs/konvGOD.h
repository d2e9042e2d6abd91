// Conversion of geometry objects between piecewise polynomial and B-spline
// form: B-spline curve <-> polynomial curve, B-spline surface <-> polynomial
// surface.  The polynomial form is that of the geometry object: per segment
// (patch) the coefficients of a polynomial in the local parameter normalised
// to [0, 1]; its flag has the values of bspType (0 rational with
// denominators, 1 polynomial).
//
// konvGeoObjDataC(source, targetType, destination): the destination must
// have a null name and an empty payload; on success it has the target type
// and a payload of tracked arrays that the caller releases with
// DestroyGeoObjCont.  The source is not changed; on failure the destination
// is not written.  Results:
//   0 success; 3000 a null record; 3001 no memory for the source's working
//   record; 3002 a pair of types other than the four, an empty source or a
//   destination that is not empty; the codes of the base library's record
//   functions; and those of the converters:
//   B-spline curve to polynomial: 101, 201 (counts above the capacities),
//     601 (bspType neither 0 nor 1), 401 (more than 10000 control points),
//     1701, 1501, 1901 (more than 75000 segments, 75001 limits, 300000
//     coefficients), 2 (conversion failed), 10 (conversion of the weights
//     failed), -1 (segment count differs from the knot vector's);
//   B-spline surface to polynomial: 101, 201, 1101 (bspType), 30, 31 (more
//     than 285 control points along u, along v), 2501 (more than 10000
//     patches), 2201 (more than 10001 limits in a direction), 1 (conversion
//     failed), 10 (weights), -2 / -1 (patch count along v / u differs);
//   polynomial to B-spline: 3 (more than 10000 control points or 10016 knots
//     for a curve; 200 points or 216 knots per direction for a surface),
//     2 (Bezier conversion failed), 1 (no memory).
// Polynomial to B-spline raises every segment to the largest order and gives
// a polynomial B-spline (bspType 1, weights 1) whose segments join at shared
// control points; denominators of a rational source are not used.
//
// The B-spline-to-polynomial direction works in fixed static areas (10000
// points for curves, 285 × 285 points and weights for surfaces): it is not
// reentrant.  The system calls it from one thread.
#ifndef KORVEL_GEOMKVS_KONVGOD_H
#define KORVEL_GEOMKVS_KONVGOD_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

int konvGeoObjDataC(const kvs_geometry_object* source, int targetType,
                    kvs_geometry_object* destination);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_KONVGOD_H
