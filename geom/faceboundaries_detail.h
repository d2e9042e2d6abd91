// The closing path of a curve along its surface's parameter rectangle.
#ifndef KORVEL_GEOM_FACEBOUNDARIES_DETAIL_H
#define KORVEL_GEOM_FACEBOUNDARIES_DETAIL_H

#include <vector>

#include "base/baseutils.h"

struct ParamRect {
  double umin, umax, vmin, vmax;
};

// The points of the path that closes a curve from its end E back to its
// start S along the border of the rectangle, for the side (1 the short way,
// 0 the other).  Coordinates within 0.0001 count as equal.  1 when the path
// runs along the border; 0 for a closed curve (no points) or ends that do
// not lie on the border (E, S).
int closeAlongRectangle(const ParamRect& r, const tParamPoint& S, const tParamPoint& E, int side,
                        std::vector<tParamPoint>& path);

// The area of the face the loops bound on the surface (a GT_BSPLINE_SURFACE
// record), measured on construction objects that are removed again; 0 when
// the face cannot be stored.
double faceBoundaryArea(const kvs_geometry_object& surface, int nOuter,
                        const kvs_geometry_object* outer, int nInner,
                        const kvs_geometry_object* inner);

#endif  // KORVEL_GEOM_FACEBOUNDARIES_DETAIL_H
