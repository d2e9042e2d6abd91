#include "geomkvs/kvsutilfunc.h"

#include "geomkvs/gk_alloc.h"

extern "C" {

int KVSU_ComputeSurfaceThroughPointsWithParameters(const t3DPoint* points,
                                                   kvs_geometry_object* object, double umin,
                                                   double umax, double vmin, double vmax) {
  if (!(umax > umin) || !(vmax > vmin)) return 2;
  object->name = nullptr;
  object->type = GT_BSPLINE_SURFACE;
  tBSplineSurface& s = object->data.bsplineSurface;
  s.ordU = 2;
  s.ordV = 2;
  s.numOfKnotsU = 4;
  s.knotsU = GK_NEW(double, 4);
  s.numOfKnotsV = 4;
  s.knotsV = GK_NEW(double, 4);
  const double ku[4] = {umin, umin, umax, umax}, kv[4] = {vmin, vmin, vmax, vmax};
  for (int i = 0; i < 4; ++i) {
    s.knotsU[i] = ku[i];
    s.knotsV[i] = kv[i];
  }
  s.numOfControlPtsU = 2;
  s.numOfControlPtsV = 2;
  s.controlPts = GK_NEW(t3DPoint*, 2);
  s.weights = GK_NEW(double*, 2);
  for (int r = 0; r < 2; ++r) {
    s.controlPts[r] = GK_NEW(t3DPoint, 2);
    s.weights[r] = GK_NEW(double, 2);
    s.weights[r][0] = s.weights[r][1] = 1.0;
  }
  s.controlPts[0][0] = points[0];
  s.controlPts[0][1] = points[1];
  s.controlPts[1][0] = points[3];
  s.controlPts[1][1] = points[2];
  s.umin = umin;
  s.umax = umax;
  s.vmin = vmin;
  s.vmax = vmax;
  return 0;
}

int KVSU_ComputeSurfaceThroughPoints(const t3DPoint* points, kvs_geometry_object* object) {
  return KVSU_ComputeSurfaceThroughPointsWithParameters(points, object, 0.0, 1.0, 0.0, 1.0);
}

}  // extern "C"
