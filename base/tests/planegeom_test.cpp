/*
 * Checks plane-geometry routines on small figures whose answers can be worked out by hand, plus
 * random point sets for the convex hull. Hull results are compared point by point, so starting
 * corner and direction count as part of the contract. The intersection tests preset their outputs
 * to -7, which shows whether a call that finds nothing leaves them alone.
 */
#include "base/planegeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace KORVEL_UNITY_ID {

// Exact comparison is intended: hull points must be input points passed through unchanged,
// including the coordinate the projection ignores.
bool Same(const t3DPoint& a, const t3DPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void ExpectHull(const std::vector<t3DPoint>& hull, const std::vector<t3DPoint>& expected) {
  // The size check returns from this helper before the loop could index past the shorter vector.
  ASSERT_EQ(hull.size(), expected.size());
  for (size_t i = 0; i < hull.size(); ++i)
    EXPECT_TRUE(Same(hull[i], expected[i]))
        << i << ": " << hull[i].x << " " << hull[i].y << " " << hull[i].z;
}

TEST(ConvexHull, KnownCases) {
  // One vector serves all calls without being cleared, so each call has to replace the old
  // contents rather than append.
  std::vector<t3DPoint> hull;
  const t3DVector z{0, 0, 1};
  // Unit square, an interior point and a near-duplicate corner.
  computeConvexHull({{0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0.9995, 0}}, z,
                    hull);
  // The hull starts at the lower left corner and runs clockwise seen from +z. The point (1,
  // 0.9995), only 0.0005 from a corner, is not reported.
  ExpectHull(hull, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  // Points in the plane x = 5 are wrapped in (y, z).
  computeConvexHull({{5, 0, 0}, {5, 1, 0}, {5, 1, 1}, {5, 0, 1}}, {1, 0, 0}, hull);
  ExpectHull(hull, {{5, 0, 0}, {5, 0, 1}, {5, 1, 1}, {5, 1, 0}});
  // Collinear points keep their order.
  computeConvexHull({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, z, hull);
  ExpectHull(hull, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  // One point; two points with the smaller u first.
  computeConvexHull({{3, 3, 3}}, z, hull);
  ExpectHull(hull, {{3, 3, 3}});
  computeConvexHull({{2, 0, 0}, {1, 5, 0}}, z, hull);
  ExpectHull(hull, {{1, 5, 0}, {2, 0, 0}});
  // A zero normal selects the (x, y) projection.
  computeConvexHull({{0, 0, 7}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 0}, hull);
  ExpectHull(hull, {{0, 0, 7}, {0, 1, 0}, {1, 0, 0}});
}

TEST(ConvexHull, RandomPointsAreEnclosedClockwise) {
  // The fixed seed repeats the same point sets from run to run, so a failure can be reproduced.
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int round = 0; round < 30; ++round) {
    std::vector<t3DPoint> pts(40);
    for (auto& p : pts) p = {u(gen), u(gen), 0};
    std::vector<t3DPoint> hull;
    // The normal is neither unit length nor pointing up, yet the order must still be clockwise in
    // (x, y).
    computeConvexHull(pts, {0, 0, -3}, hull);
    ASSERT_GE(hull.size(), 3u);
    // Every turn is clockwise, and every point lies on the inner side of every
    // hull edge.
    for (size_t i = 0; i < hull.size(); ++i) {
      const t3DPoint& a = hull[i];
      const t3DPoint& b = hull[(i + 1) % hull.size()];
      for (const t3DPoint& p : pts) {
        // Negative means p lies right of the edge, which is inside for a clockwise hull. For the
        // edge (0,0) to (0,1) and p = (1,0) it is -1. Points on the edge give 0, and 1e-9 absorbs
        // rounding.
        double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        EXPECT_LE(cross, 1e-9);
      }
    }
  }
}

TEST(PointInPolygon, ClosedSquare) {
  // The first corner is repeated at the end, and the count passed in includes it: 5 for a square.
  const double xs[] = {0, 2, 2, 0, 0}, ys[] = {0, 0, 2, 2, 0};
  // The expected codes are 0 outside, 1 inside, 2 on an edge and 3 on a corner.
  struct Case {
    double x, y;
    int expected;
  } cases[] = {
      {1, 1, 1}, {3, 1, 0}, {1, 0, 2}, {2, 1, 2}, {2, 2, 3}, {0, 0, 3}, {1, 2.5, 0}, {-1e-3, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Point2DInPolygon2D(5, xs, ys, c.x, c.y), c.expected) << c.x << " " << c.y;
  EXPECT_EQ(Point2DInPolygon2D(2, xs, ys, 1, 1), 0);
  // A concave (L-shaped) polygon: the notch is outside.
  const double lx[] = {0, 2, 2, 1, 1, 0, 0}, ly[] = {0, 0, 1, 1, 2, 2, 0};
  EXPECT_EQ(Point2DInPolygon2D(7, lx, ly, 1.5, 1.5), 0);
  EXPECT_EQ(Point2DInPolygon2D(7, lx, ly, 0.5, 1.5), 1);
}

TEST(Intersections, LinePlane) {
  t3DPoint a{0, 0, -1}, b{0, 0, 1};
  CPlane plane{0, 0, 1, 0.5};
  double t = -7;
  EXPECT_EQ(CalcLinePlaneIntersection(&a, &b, &plane, &t), 1);
  // Along the segment z is -1 + 2t, so t = 0.75 reaches z = 0.5. The fourth plane value is
  // therefore the right-hand side of n·p = d.
  EXPECT_DOUBLE_EQ(t, 0.75);
  t3DPoint c{1, 0, -1};
  t = -7;
  EXPECT_EQ(CalcLinePlaneIntersection(&a, &c, &plane, &t), 0);
  EXPECT_EQ(t, -7);
  CPlane zero{0, 0, 0, 1};
  EXPECT_EQ(CalcLinePlaneIntersection(&a, &b, &zero, &t), 0);
}

TEST(Intersections, LineTriangle) {
  t3DPoint v0{0, 0, 0}, v1{1, 0, 0}, v2{0, 1, 0};
  tTriangleRef tri{&v0, &v1, &v2, {0, 0, 0}};
  CLine down{{0.25, 0.25, 1}, {0, 0, -1}};
  double t = -7;
  EXPECT_EQ(CalcLineTriangleIntersection(&down, tri, &t), 1);
  EXPECT_DOUBLE_EQ(t, 1);
  EXPECT_EQ(CalcLineTriangleIntersection(&down, tri, nullptr), 1);
  // t counts in lengths of the direction vector: -1 + 2t = 0 gives 0.5, not the distance 1.
  CLine up{{0.25, 0.25, -1}, {0, 0, 2}};  // the whole line counts, t is not restricted
  EXPECT_EQ(CalcLineTriangleIntersection(&up, tri, &t), 1);
  EXPECT_DOUBLE_EQ(t, 0.5);
  CLine miss{{1, 1, 1}, {0, 0, -1}};
  EXPECT_EQ(CalcLineTriangleIntersection(&miss, tri, &t), 0);
  // This line runs through the triangle within its plane, which counts as no intersection because
  // no single t exists.
  CLine inPlane{{-1, 0.2, 0}, {1, 0, 0}};
  EXPECT_EQ(CalcLineTriangleIntersection(&inPlane, tri, &t), 0);
  CLine edge{{0.5, 0.5, 1}, {0, 0, -1}};  // on the hypotenuse: within the tolerance
  EXPECT_EQ(CalcLineTriangleIntersection(&edge, tri, &t), 1);
}

TEST(Intersections, LineLine) {
  t3DPoint p1{0, 0, 0}, p2{1, 0, 0}, p3{0.5, -1, 0}, p4{0.5, 1, 0};
  double s = -7, t = -7;
  EXPECT_EQ(CalcLineLineIntersection(&p1, &p2, &p3, &p4, &s, &t, 1e-9), 1);
  EXPECT_DOUBLE_EQ(s, 0.5);
  EXPECT_DOUBLE_EQ(t, 0.5);
  // The lines now pass 0.1 apart, so tolerance 0.01 rejects them and 0.2 accepts them, with s
  // taken at the closest approach.
  t3DPoint q3{0.5, -1, 0.1}, q4{0.5, 1, 0.1};
  s = t = -7;
  EXPECT_EQ(CalcLineLineIntersection(&p1, &p2, &q3, &q4, &s, &t, 0.01), 0);
  EXPECT_EQ(s, -7);
  EXPECT_EQ(CalcLineLineIntersection(&p1, &p2, &q3, &q4, &s, &t, 0.2), 1);
  EXPECT_DOUBLE_EQ(s, 0.5);
  // Parallel lines are refused whatever the tolerance: they are 1 apart, well within 100, but have
  // no unique closest pair.
  t3DPoint r3{0, 1, 0}, r4{1, 1, 0};
  EXPECT_EQ(CalcLineLineIntersection(&p1, &p2, &r3, &r4, &s, &t, 100), 0);
}

}  // namespace KORVEL_UNITY_ID
