// Shared pieces of the circle constructions, used by the circle, cylinder
// and sphere builders of this library (not exported).
#ifndef KORVEL_GEOMKVS_CIRCLE_DETAIL_H
#define KORVEL_GEOMKVS_CIRCLE_DETAIL_H

#include "base/geomtypes.h"

namespace geomkvs {

// Knots and weights of the seven-point circle (order 3, parameter 0 to 1).
extern const double kSevenPointKnots[10];
extern const double kSevenPointWeights[7];

// The seven control points of the circle of radius r about the normal n
// (any length) around `centre`: the start vector is r·unit(n × z), or
// (fallbackSign·r, 0, 0) when |n.x| and |n.y| are both below 0.001; the
// odd points are the corners of the surrounding triangle at 2r; the curve
// runs counter-clockwise about n.
void SevenPointCircle(const t3DPoint& centre, double r, const t3DVector& n, double fallbackSign,
                      t3DPoint out[7]);

// Rotates `count` points about the origin by the rotation that turns
// direction a into direction b (about a × b; about z when a and b are
// parallel or opposite).
void AlignmentRotation(const t3DVector& a, const t3DVector& b, t3DPoint* pts, int count);

}  // namespace geomkvs

#endif  // KORVEL_GEOMKVS_CIRCLE_DETAIL_H
