/*
 * Checks the box built around a triangle list or from an origin, two axes and three lengths:
 * points, triangles and lines against it, and the corners it reports. Most expectations turn on
 * the tolerance of 0.001 at the faces, so the cases sit just inside or just outside it. The last
 * test covers the product of a 4x4 matrix and a point, including the division by w.
 */
#include "misc/autonom/bounding_box.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/matfunc.h"

namespace KORVEL_UNITY_ID {

t3DPoint P(double x, double y, double z) { return t3DPoint{x, y, z}; }

// The box of the triangle (0,0,0), (2,0,0), (0,3,0).
BoundingBoxTest TriangleBox() {
  // The array ends with this function while the box is returned, so the box must take what it
  // needs during construction.
  t3DPoint points[3] = {P(0, 0, 0), P(2, 0, 0), P(0, 3, 0)};
  t3DTriangleList list{};
  list.numOfPoints = 3;
  list.listOfPoints = points;
  return BoundingBoxTest(list);
}

// With the 0.001 tolerance, x runs from -0.001 to 2.001: -0.001 is still inside, -0.0011 is not.
// The flat z side gets the same margin around 0.
TEST(BoundingBoxTest, ToleranceAtBothFaces) {
  const BoundingBoxTest box = TriangleBox();
  struct Case {
    t3DPoint p;
    bool inside;
  } cases[] = {
      {P(2, 3, 0), true},        {P(2.0011, 0, 0), false},       {P(-0.001, 0, 0), true},
      {P(-0.0011, 0, 0), false}, {P(2.001, 3.001, 0.001), true}, {P(1, 1, 0.0011), false},
      {P(1, 1, -0.0011), false}, {P(1, 3.0011, 0), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(box.pointInBoundingBox(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
  t3DPoint lo, hi;
  box.getMinMaxPoint(lo, hi);
  EXPECT_DOUBLE_EQ(hi.x, 2.001);
  EXPECT_DOUBLE_EQ(hi.y, 3.001);
  EXPECT_DOUBLE_EQ(hi.z, 0.001);
  // The reported upper corner includes the tolerance, the lower one does not, although points down
  // to -0.001 are accepted.
  EXPECT_DOUBLE_EQ(lo.x, 0);
}

// A box without points has no limits: it accepts any tested point and reports no triangle as
// outside. An empty list gives the same as the default constructor.
TEST(BoundingBoxTest, UnsetBoxAcceptsEverything) {
  const BoundingBoxTest unset;
  EXPECT_TRUE(unset.pointInBoundingBox(P(1e9, -1e9, 3)));
  EXPECT_FALSE(unset.triangleNotInBoundingBox(P(1e9, 0, 0), P(1e9, 1, 0), P(1e9, 0, 1)));
  t3DTriangleList empty{};
  EXPECT_TRUE(BoundingBoxTest(empty).pointInBoundingBox(P(-7, 8, 9)));
}

TEST(BoundingBoxTest, TriangleOutside) {
  const BoundingBoxTest box = TriangleBox();
  EXPECT_TRUE(box.triangleNotInBoundingBox(P(5, 0, 0), P(6, 0, 0), P(5, 1, 0)));
  EXPECT_TRUE(box.triangleNotInBoundingBox(P(0, 0, -1), P(1, 0, -2), P(0, 1, -1)));
  // One corner inside, or corners on both sides of the box: not outside.
  EXPECT_FALSE(box.triangleNotInBoundingBox(P(1, 1, 0), P(6, 0, 0), P(5, 1, 0)));
  // The x values -5, 6 and 6 lie on both sides and y stays within the box, so no single face has
  // all three corners beyond it.
  EXPECT_FALSE(box.triangleNotInBoundingBox(P(-5, 1, 0), P(6, 1, 0), P(6, 2, 0)));
}

TEST(BoundingBoxTest, LineAgainstBox) {
  // Only two axes are passed; the lengths belong to the first, the second and the axis
  // perpendicular to both.
  const BoundingBoxTest unit(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 1, 1, 1);
  struct Case {
    t3DPoint p, q;
    bool meets;
  } cases[] = {
      {P(-5, 0.5, 0.5), P(-4, 0.5, 0.5), true},  // the line, not the segment
      {P(-5, 2, 0.5), P(-4, 2, 0.5), false},    {P(-1, -1, 0.5), P(2, 2, 0.5), true},
      {P(-1, 2, 0.5), P(2, 5, 0.5), false},     {P(0.5, 0.5, 5), P(0.5, 0.5, 6), true},
      {P(0, 0.5, 5), P(0, 0.5, 6), true},  // in a face plane: 0/0 changes nothing
  };
  for (const Case& c : cases) EXPECT_EQ(unit.rayIntersectsBoundingBox(c.p, c.q), c.meets);
}

TEST(BoundingBoxTest, TurnedBoxAwayFromOrigin) {
  // Axes turned 90 degrees about z, origin at (10, 0, 0): the box covers
  // x in [8, 10], y in [0, 1], z in [0, 3] (plus the tolerance).
  const BoundingBoxTest box(P(10, 0, 0), P(0, 1, 0), P(-1, 0, 0), 1, 2, 3);
  EXPECT_TRUE(box.pointInBoundingBox(P(9, 0.5, 1)));
  EXPECT_TRUE(box.pointInBoundingBox(P(8.0, 1.0, 3.0)));
  EXPECT_FALSE(box.pointInBoundingBox(P(10.5, 0.5, 1)));
  EXPECT_FALSE(box.pointInBoundingBox(P(9, -0.5, 1)));
  t3DPoint lo, hi;
  box.getMinMaxPoint(lo, hi);
  // The tolerance is added along the box's own axes. The second axis points to -x, so its 2.001
  // shows up at the low end of x, while the first points to +y and extends the high end.
  EXPECT_NEAR(lo.x, 10 - 2.001, 1e-12);
  EXPECT_NEAR(hi.x, 10, 1e-12);
  EXPECT_NEAR(lo.y, 0, 1e-12);
  EXPECT_NEAR(hi.y, 1.001, 1e-12);
  EXPECT_NEAR(hi.z, 3.001, 1e-12);
  // This line runs along y at x = 9, within 8 to 10; the next one at x = 11 passes beside the box.
  EXPECT_TRUE(box.rayIntersectsBoundingBox(P(9, -5, 1), P(9, -4, 1)));
  EXPECT_FALSE(box.rayIntersectsBoundingBox(P(11, -5, 1), P(11, -4, 1)));
}

TEST(MatrixTimesPoint, HomogeneousDivision) {
  double m[16];
  MAT_MakeRotz(m, M_PI / 2);
  m[3] = 1;  // translation x
  // The rotation takes (1, 0, 0) to (0, 1, 0), and the translation then adds 1 to x, which gives
  // (1, 1, 0).
  t3DPoint r = m * P(1, 0, 0);
  EXPECT_NEAR(r.x, 1, 1e-15);
  EXPECT_NEAR(r.y, 1, 1e-15);
  m[15] = 2;  // w = 2 halves the result
  r = m * P(1, 0, 0);
  EXPECT_NEAR(r.x, 0.5, 1e-15);
  EXPECT_NEAR(r.y, 0.5, 1e-15);
  double zero_w[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  r = zero_w * P(3, 4, 5);  // w = 0: not divided
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.z, 5);
}

}  // namespace KORVEL_UNITY_ID
