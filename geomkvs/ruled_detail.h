// Shape of the ruled surfaces of the cone builders (not exported).
#ifndef KORVEL_GEOMKVS_RULED_DETAIL_H
#define KORVEL_GEOMKVS_RULED_DETAIL_H

#include "base/baseutils.h"

namespace geomkvs {

// Sets the surface's shape: two rows (order 2, knots 0, 0, 1, 1, range u
// [0, 1]) over the curve's order, knots (copied) and range in v, with the
// arrays of both rows allocated; bspType as given.  Rows and weights are
// left to the caller.
void RuledShape(tBSplineSurface* s, const tBSplineCurve& curve, int bspType);

// Copies a curve's weights into a weight row (1 where the curve has none).
void CopyWeights(double* row, const tBSplineCurve& curve);

}  // namespace geomkvs

#endif  // KORVEL_GEOMKVS_RULED_DETAIL_H
