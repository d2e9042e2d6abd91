/*
 * Places seven-point circles as the rows of a surface that is linear in u, for a single cylinder
 * or for a tube along a polygon. CircleRows allocates the frame and fills everything around the
 * circle; the caller must then supply the u knots, umax and the control points.
 */
#include "geomkvs/CreateCylinder.h"

#include "geomkvs/circle_detail.h"
#include "geomkvs/gk_alloc.h"

namespace {

// The B-spline frame of a surface of `rows` rows of seven-point circles.
void CircleRows(tBSplineSurface* s, int rows, int numKnotsU) {
  s->bspType = BT_RATIONAL;
  s->ordU = 2;
  s->ordV = 3;
  s->numOfKnotsU = numKnotsU;
  s->knotsU = GK_NEW(double, numKnotsU);
  s->numOfKnotsV = 10;
  s->knotsV = GK_NEW(double, 10);
  for (int i = 0; i < 10; ++i) s->knotsV[i] = geomkvs::kSevenPointKnots[i];
  s->numOfControlPtsU = rows;
  s->numOfControlPtsV = 7;
  s->controlPts = GK_NEW(t3DPoint*, rows);
  s->weights = GK_NEW(double*, rows);
  for (int r = 0; r < rows; ++r) {
    s->controlPts[r] = GK_NEW(t3DPoint, 7);
    s->weights[r] = GK_NEW(double, 7);
    for (int j = 0; j < 7; ++j) s->weights[r][j] = geomkvs::kSevenPointWeights[j];
  }
  s->umin = 0.0;
  s->vmin = 0.0;
  s->vmax = 1.0;
}

}  // namespace

extern "C" {

int KGSU_CreateCylinder(const t3DPoint* base, const t3DPoint* top, double diameter,
                        kvs_geometry_object* surface) {
  if (!(diameter > 0.0)) return -1;
  const double r = diameter / 2.0;
  surface->type = GT_BSPLINE_SURFACE;
  tBSplineSurface& s = surface->data.bsplineSurface;
  CircleRows(&s, 2, 4);
  const double knots[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) s.knotsU[i] = knots[i];
  s.umax = 1.0;
  const t3DVector axis = {top->x - base->x, top->y - base->y, top->z - base->z};
  // Only the base circle is computed; the top is that circle moved by the axis. Points with the
  // same index therefore lie on one line parallel to the axis, and the cylinder has no twist.
  geomkvs::SevenPointCircle(*base, r, axis, -1.0, s.controlPts[1]);
  for (int j = 0; j < 7; ++j) {
    const t3DPoint& p = s.controlPts[1][j];
    s.controlPts[0][j] = {p.x + axis.x, p.y + axis.y, p.z + axis.z};
  }
  return 0;
}

int KGSU_CreateCylinderFromPolygon(const t3DPolygon* polygon, double diameter,
                                   kvs_geometry_object* surface) {
  if (!(diameter > 0.0)) return -1;
  const int n = polygon->numOfPoints;
  if (n < 2) return -2;
  const double r = diameter / 2.0;
  surface->name = nullptr;
  surface->type = GT_BSPLINE_SURFACE;
  tBSplineSurface& s = surface->data.bsplineSurface;
  // Two rows per edge, and rows plus order 2 for the knots. Three points give 4 rows, knots 0, 0,
  // 1, 2, 3, 3 and umax 3: the edges cover u from 0 to 1 and from 2 to 3, the band at the inner
  // point from 1 to 2.
  CircleRows(&s, 2 * n - 2, 2 * n);
  s.knotsU[0] = 0.0;
  for (int k = 1; k <= 2 * n - 2; ++k) s.knotsU[k] = k - 1;
  s.knotsU[2 * n - 1] = 2 * n - 3;
  s.umax = 2 * n - 3;
  const t3DPoint* P = polygon->points;
  for (int e = 0; e + 1 < n; ++e) {
    const t3DVector axis = {P[e + 1].x - P[e].x, P[e + 1].y - P[e].y, P[e + 1].z - P[e].z};
    geomkvs::SevenPointCircle(P[e], r, axis, 1.0, s.controlPts[2 * e]);
    geomkvs::SevenPointCircle(P[e + 1], r, axis, 1.0, s.controlPts[2 * e + 1]);
  }
  return 0;
}

}  // extern "C"
