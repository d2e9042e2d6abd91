// Steps of the silhouette computation that its tests reach directly.
#ifndef KORVEL_GEOM_SILHOUETTE_DETAIL_H
#define KORVEL_GEOM_SILHOUETTE_DETAIL_H

#include "base/baseutils.h"
#include "platform/modeller/spa_math.h"

// A polyline or line segment record as a degree-1 B-spline record (no name,
// order 2, n + 2 knots i / (n + 1), the points as control points, weights
// 1, the range from knot 1 to knot n).  False, out untouched, for other
// records.
bool lineToBSplineCurveRecord(const kvs_geometry_object& in, kvs_geometry_object& out);

// The target the view looks at: the given one, or with centreOnBox
// non-zero the centre of the groups' box when that can be computed.
SPAposition silhouetteViewTarget(int nGroups, const unsigned long* groups,
                                 const SPAposition& target, int centreOnBox);

#endif  // KORVEL_GEOM_SILHOUETTE_DETAIL_H
