/*
 * Scales the vector from the apex to each control point of a B-spline curve by two distances,
 * giving the two rows of a surface ruled along the cone's generators. RuledShape sets up the
 * surface first, then the loop fills the points and CopyWeights the weights. KGSU_CreateCone takes
 * the same path with clipping off.
 */
#include "geomkvs/CreateCone.h"

#include <cmath>

#include "geomkvs/ruled_detail.h"

extern "C" {

int KGSU_CreateConeWithClipping(t3DPoint apex, const tBSplineCurve* curve, double d1, double d2,
                                int relative, kvs_geometry_object* surface, int clipping) {
  if (!(d1 > 0.0) && !(d2 > 0.0)) return -1;
  if (!surface) return 3;
  surface->type = GT_BSPLINE_SURFACE;
  tBSplineSurface& s = surface->data.bsplineSurface;
  geomkvs::RuledShape(&s, *curve, curve->bspType);
  if (clipping) {
    // A d1 of 0 would put all of row 0 on the apex.
    if (d1 == 0.0) d1 = 0.001;
  } else if (d1 >= 0.0 && d1 <= 0.1) {
    d1 = 0.1;
  }
  const double d[2] = {d1, d2};
  for (int j = 0; j < curve->numOfControlPts; ++j) {
    const t3DPoint& p = curve->controlPts[j];
    const t3DVector g = {p.x - apex.x, p.y - apex.y, p.z - apex.z};
    double len = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
    if (len < 1e-5) len = 0.1;
    for (int r = 0; r < 2; ++r) {
      if (d[r] < 0.0) {
        s.controlPts[r][j] = p;
        continue;
      }
      // For a control point 10 away from the apex and d = 5, relative 0 gives f = 0.5, halfway
      // along the generator.
      const double f = relative ? d[r] : d[r] / len;
      s.controlPts[r][j] = {apex.x + g.x * f, apex.y + g.y * f, apex.z + g.z * f};
    }
  }
  geomkvs::CopyWeights(s.weights[0], *curve);
  geomkvs::CopyWeights(s.weights[1], *curve);
  return 0;
}

int KGSU_CreateCone(t3DPoint apex, const tBSplineCurve* curve, double d1, double d2, int relative,
                    kvs_geometry_object* surface) {
  return KGSU_CreateConeWithClipping(apex, curve, d1, d2, relative, surface, 0);
}

}  // extern "C"
