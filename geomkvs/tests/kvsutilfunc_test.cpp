/*
 * Checks the bilinear B-spline surface laid through four points. Two tests pass the record to
 * OcctSurface and compare Open CASCADE's values with the corners or with a blend computed by hand;
 * the third expects empty and NaN ranges to leave the object unchanged byte for byte. The points
 * go round the patch, which fixes the parameter pair that belongs to each.
 */
#include "geomkvs/kvsutilfunc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "geomkvs/tests/geomkvs_test_util.h"

namespace KORVEL_UNITY_ID {

using geomkvs_test::Dist;
using geomkvs_test::Obj;
using geomkvs_test::OcctSurface;

TEST(BilinearSurface, CornersInCircularOrder) {
  const t3DPoint square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  Obj s;
  s->data.bsplineSurface.bspType = BT_POLYNOMIAL;  // kept as the caller set it
  ASSERT_EQ(KVSU_ComputeSurfaceThroughPoints(square, s.get()), 0);
  EXPECT_EQ(s->type, GT_BSPLINE_SURFACE);
  EXPECT_EQ(s->name, nullptr);
  const tBSplineSurface& k = s.surface();
  EXPECT_EQ(k.bspType, BT_POLYNOMIAL);
  Handle(Geom_BSplineSurface) occ = OcctSurface(k);
  EXPECT_NEAR(Dist(occ->Value(0.5, 0.5), {0.5, 0.5, 0}), 0.0, 1e-15);
  // The step from point 0 to point 1 runs along v, not u.
  EXPECT_NEAR(Dist(occ->Value(0, 1), square[1]), 0.0, 1e-15);
  EXPECT_NEAR(Dist(occ->Value(1, 1), square[2]), 0.0, 1e-15);
  EXPECT_NEAR(Dist(occ->Value(1, 0), square[3]), 0.0, 1e-15);
}

TEST(BilinearSurface, TwistedPatchOverAParameterRange) {
  // Zigzag order is not repaired: a twisted patch.  Over [2, 4] × [-1, 1]
  // it is bilinear in the corners at 200 parameter pairs.
  const t3DPoint p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}};
  Obj s;
  ASSERT_EQ(KVSU_ComputeSurfaceThroughPointsWithParameters(p, s.get(), 2, 4, -1, 1), 0);
  const tBSplineSurface& k = s.surface();
  EXPECT_EQ(k.knotsU[0], 2.0);
  EXPECT_EQ(k.knotsU[3], 4.0);
  EXPECT_EQ(k.vmin, -1.0);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(k.weights[r][c], 1.0);
  Handle(Geom_BSplineSurface) occ = OcctSurface(k);
  for (int i = 0; i < 200; ++i) {
    // A grid of 20 values along u and 10 along v, both including 0 and 1.
    const double a = (i % 20) / 19.0, b = (i / 20) / 9.0;
    // (umin, vmin) P0, (umin, vmax) P1, (umax, vmax) P2, (umax, vmin) P3.
    t3DPoint e;
    const t3DPoint* q[4] = {&p[0], &p[1], &p[2], &p[3]};
    // The four factors add up to 1; a = 0, b = 1 leaves only P1.
    const double w[4] = {(1 - a) * (1 - b), (1 - a) * b, a * b, a * (1 - b)};
    e = {0, 0, 0};
    for (int j = 0; j < 4; ++j) {
      e.x += w[j] * q[j]->x;
      e.y += w[j] * q[j]->y;
      e.z += w[j] * q[j]->z;
    }
    EXPECT_NEAR(Dist(occ->Value(2 + 2 * a, -1 + 2 * b), e), 0.0, 1e-14);
  }
}

TEST(BilinearSurface, EmptyRangesLeaveTheObjectAlone) {
  const t3DPoint p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  kvs_geometry_object o;
  std::memset(&o, 0x22, sizeof(o));
  const kvs_geometry_object before = o;
  EXPECT_EQ(KVSU_ComputeSurfaceThroughPointsWithParameters(p, &o, 1, 1, 0, 1), 2);
  EXPECT_EQ(KVSU_ComputeSurfaceThroughPointsWithParameters(p, &o, 0, 1, 2, 1), 2);
  // Comparisons with NaN are false, so a check that merely asks for max <= min would let this
  // range through.
  EXPECT_EQ(KVSU_ComputeSurfaceThroughPointsWithParameters(p, &o, 0, NAN, 0, 1), 2);
  EXPECT_EQ(std::memcmp(&o, &before, sizeof(o)), 0);
}

}  // namespace KORVEL_UNITY_ID
