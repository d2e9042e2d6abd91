/*
 * Builds a sphere as a half-circle profile in u swept around the z axis in v. Each row is laid out
 * around the origin, turned if a direction is given, and then moved to the centre. Both parameters
 * run in radians, with double knots where the quarter arcs meet.
 */
#include "geomkvs/CreateSphere.h"

#include <cmath>

#include "base/matfunc.h"
#include "geomkvs/circle_detail.h"
#include "geomkvs/gk_alloc.h"

extern "C" {

int KGSU_CreateSphere(const t3DPoint* centre, double radius, const t3DVector* direction,
                      tBSplineSurface* surface) {
  if (!(radius > 0.0)) return -1;
  if (direction) {
    const double d[3] = {direction->x, direction->y, direction->z};
    // Checked before anything is allocated, because a vector this short gives no usable direction
    // to turn to.
    if (MAT_VectorLen(d) <= 1e-7) return -1;
  }
  const double r = radius, s = 0.01 * radius;
  tBSplineSurface& srf = *surface;
  srf.bspType = BT_RATIONAL;
  srf.ordU = 3;
  srf.ordV = 3;
  srf.numOfKnotsU = 8;
  srf.knotsU = GK_NEW(double, 8);
  const double ku[8] = {0, 0, 0, M_PI / 2, M_PI / 2, M_PI, M_PI, M_PI};
  for (int i = 0; i < 8; ++i) srf.knotsU[i] = ku[i];
  srf.numOfKnotsV = 12;
  srf.knotsV = GK_NEW(double, 12);
  const double kv[12] = {
      0,        0,        0,       M_PI / 2, M_PI / 2, M_PI, M_PI, 3 * M_PI / 2, 3 * M_PI / 2,
      2 * M_PI, 2 * M_PI, 2 * M_PI};
  for (int i = 0; i < 12; ++i) srf.knotsV[i] = kv[i];
  srf.numOfControlPtsU = 5;
  srf.numOfControlPtsV = 9;
  srf.controlPts = GK_NEW(t3DPoint*, 5);
  srf.weights = GK_NEW(double*, 5);
  // Half-side and height of each row's square.
  const double half[5] = {s, r, r, r, s};
  const double height[5] = {-r, -r, 0.0, r, r};
  const double square[9][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1}, {-1, 0},
                               {-1, 1}, {0, 1},  {1, 1},  {1, 0}};
  for (int i = 0; i < 5; ++i) {
    srf.controlPts[i] = GK_NEW(t3DPoint, 9);
    srf.weights[i] = GK_NEW(double, 9);
    // A corner of a quarter arc has weight cos 45°. A point that is a corner in both u and v gets
    // the product, 0.5.
    const double wu = (i % 2 == 0) ? 1.0 : M_SQRT1_2;
    for (int j = 0; j < 9; ++j) {
      srf.controlPts[i][j] = {half[i] * square[j][0], half[i] * square[j][1], height[i]};
      srf.weights[i][j] = wu * ((j % 2 == 0) ? 1.0 : M_SQRT1_2);
    }
    // The turn is about the origin, so it has to come before the centre is added.
    if (direction) geomkvs::AlignmentRotation({-1.0, 0.0, 0.0}, *direction, srf.controlPts[i], 9);
    for (int j = 0; j < 9; ++j) {
      srf.controlPts[i][j].x += centre->x;
      srf.controlPts[i][j].y += centre->y;
      srf.controlPts[i][j].z += centre->z;
    }
  }
  srf.umin = 0.0;
  srf.umax = M_PI;
  srf.vmin = 0.0;
  srf.vmax = 2.0 * M_PI;
  return 0;
}

}  // extern "C"
