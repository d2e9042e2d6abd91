/*
 * Checks the cylinder, tube and sphere builders in two ways. On simple axis-aligned input the
 * control net, knots and weights are compared with values worked out by hand. On random input the
 * result is handed to Open CASCADE, which evaluates it, and the sampled points are measured
 * against the axis or centre, so the builder's own arithmetic is not used to judge itself. Refused
 * input must give its return code and leave the output as it was.
 */
#include "geomkvs/CreateCylinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "geomkvs/CreateSphere.h"
#include "geomkvs/tests/geomkvs_test_util.h"

namespace KORVEL_UNITY_ID {

using geomkvs_test::Dist;
using geomkvs_test::Obj;
using geomkvs_test::OcctSurface;
using geomkvs_test::Polygon;

// Distance of p from the line through a and b, and the position along it.
double FromAxis(const gp_Pnt& p, const t3DPoint& a, const t3DPoint& b, double* along = nullptr) {
  // The cross product gives the distance and the dot product the position, which is 0 at a and 1
  // at b. Both divide by the length of the axis, so a and b must differ.
  const gp_Vec axis(gp_Pnt(a.x, a.y, a.z), gp_Pnt(b.x, b.y, b.z));
  const gp_Vec ap(gp_Pnt(a.x, a.y, a.z), p);
  if (along) *along = ap.Dot(axis) / axis.SquareMagnitude();
  return ap.Crossed(axis).Magnitude() / axis.Magnitude();
}

TEST(Cylinders, AlongZ) {
  const t3DPoint base{0, 0, 0}, top{0, 0, 10};
  Obj s;
  char name[] = "kept";
  s->name = name;
  // The third argument is a diameter: 2.0 gives the radius 1 that the control points below show.
  ASSERT_EQ(KGSU_CreateCylinder(&base, &top, 2.0, s.get()), 0);
  EXPECT_EQ(s->name, name);
  // The name is an array on this function's stack, so the pointer is taken out before s goes out
  // of scope.
  s->name = nullptr;
  EXPECT_EQ(s->type, GT_BSPLINE_SURFACE);
  const tBSplineSurface& k = s.surface();
  EXPECT_EQ(k.bspType, BT_RATIONAL);
  EXPECT_EQ(k.ordU, 2);
  EXPECT_EQ(k.ordV, 3);
  ASSERT_EQ(k.numOfControlPtsU, 2);
  ASSERT_EQ(k.numOfControlPtsV, 7);
  // Row 0 belongs to the top and row 1 to the base, so u runs from top to base.
  EXPECT_NEAR(Dist(k.controlPts[1][0], {-1, 0, 0}), 0.0, 1e-15);
  EXPECT_NEAR(Dist(k.controlPts[0][0], {-1, 0, 10}), 0.0, 1e-15);
  // Seven points of order 3 make three arcs of 120 degrees. The odd columns are the corners where
  // the end tangents of an arc meet, at r / cos 60° = 1 / 0.5 = 2 from the axis.
  for (int r = 0; r < 2; ++r)
    for (int j : {1, 3, 5})
      EXPECT_NEAR(std::hypot(k.controlPts[r][j].x, k.controlPts[r][j].y), 2.0, 1e-14);
  EXPECT_EQ(k.umax, 1.0);
  EXPECT_EQ(k.vmax, 1.0);
}

TEST(Cylinders, RandomCylindersLieAtTheRadius) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> d(-5, 5), dia(0.1, 10);
  for (int trial = 0; trial < 10; ++trial) {
    // Braced initialisation evaluates the draws from left to right, so a given seed fills the
    // coordinates in a fixed order.
    const t3DPoint base{d(rng), d(rng), d(rng)}, top{d(rng), d(rng), d(rng)};
    const double r = dia(rng) / 2;
    Obj s;
    ASSERT_EQ(KGSU_CreateCylinder(&base, &top, 2 * r, s.get()), 0);
    Handle(Geom_BSplineSurface) occ = OcctSurface(s.surface());
    for (int i = 0; i < 200; ++i) {
      // Both parameters reach 0 and 1, so the end circles and the seam are sampled too.
      const double u = (i % 10) / 9.0, v = i / 199.0;
      double along;
      // The tolerance is absolute up to radius 1 and grows with the radius above it.
      EXPECT_NEAR(FromAxis(occ->Value(u, v), base, top, &along), r, 1e-12 * std::max(1.0, r));
      EXPECT_NEAR(along, 1.0 - u, 1e-12);  // row 0 at the top
    }
  }
}

TEST(Cylinders, TubeAlongAPolygon) {
  Polygon z({{0, 0, 0}, {0, 0, 5}});
  Obj t;
  ASSERT_EQ(KGSU_CreateCylinderFromPolygon(&z.p, 2.0, t.get()), 0);
  // For a polygon the rows follow the order of the points, so row 0 is at the first point, the
  // reverse of KGSU_CreateCylinder. The first column also lies at +x here, not at -x.
  EXPECT_NEAR(Dist(t.surface().controlPts[0][0], {1, 0, 0}), 0.0, 1e-15);
  EXPECT_NEAR(Dist(t.surface().controlPts[1][0], {1, 0, 5}), 0.0, 1e-15);

  Polygon three({{0, 0, 0}, {4, 0, 0}, {4, 3, 1}});
  Obj s;
  char name[] = "not released";
  s->name = name;
  ASSERT_EQ(KGSU_CreateCylinderFromPolygon(&three.p, 1.0, s.get()), 0);
  // The tube builder sets the name to null where KGSU_CreateCylinder keeps it. The array is on the
  // stack, so an attempt to release it would be an invalid free.
  EXPECT_EQ(s->name, nullptr);
  const tBSplineSurface& k = s.surface();
  // Two edges with two rows each give 4 rows, and order 2 adds 2 to make 6 knots.
  ASSERT_EQ(k.numOfControlPtsU, 4);
  ASSERT_EQ(k.numOfKnotsU, 6);
  const double knots[6] = {0, 0, 1, 2, 3, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(k.knotsU[i], knots[i]);
  EXPECT_EQ(k.umax, 3.0);
  // Rows 1 and 2 are centred at the middle point.
  for (int r : {1, 2}) {
    t3DPoint sum{0, 0, 0};
    // Columns 0, 2 and 4 lie on the circle 120 degrees apart, so a third of their sum is its
    // centre.
    for (int j : {0, 2, 4}) {
      sum.x += k.controlPts[r][j].x / 3;
      sum.y += k.controlPts[r][j].y / 3;
      sum.z += k.controlPts[r][j].z / 3;
    }
    EXPECT_NEAR(Dist(sum, three.p.points[1]), 0.0, 1e-14) << r;
  }
  // Between rows 2e and 2e + 1 the surface is the cylinder of edge e.
  Handle(Geom_BSplineSurface) occ = OcctSurface(k);
  for (int i = 0; i < 200; ++i) {
    const int e = i % 2;
    // Edge 0 is sampled for u in 0 to 1 and edge 1 for u in 2 to 3. The strip from 1 to 2 joins
    // the two circles at the middle point and is no cylinder, so it is left out.
    const double u = 2 * e + (i % 7) / 6.0, v = i / 199.0;
    EXPECT_NEAR(FromAxis(occ->Value(u, v), three.p.points[e], three.p.points[e + 1]), 0.5, 1e-12);
  }
  // Refusals.
  Polygon one({{1, 1, 1}});
  kvs_geometry_object untouched;
  // Every byte gets a known value other than zero, so the comparison at the end also notices a
  // refused call that only clears fields.
  std::memset(&untouched, 0x11, sizeof(untouched));
  const kvs_geometry_object before = untouched;
  EXPECT_EQ(KGSU_CreateCylinderFromPolygon(&one.p, 1.0, &untouched), -2);
  EXPECT_EQ(KGSU_CreateCylinderFromPolygon(&three.p, 0.0, &untouched), -1);
  const t3DPoint a{0, 0, 0}, b{1, 0, 0};
  EXPECT_EQ(KGSU_CreateCylinder(&a, &b, -2.0, &untouched), -1);
  EXPECT_EQ(std::memcmp(&untouched, &before, sizeof(before)), 0);
}

TEST(Spheres, RowsPolesAndEquator) {
  const t3DPoint origin{0, 0, 0};
  Obj s(GT_BSPLINE_SURFACE);
  ASSERT_EQ(KGSU_CreateSphere(&origin, 1.0, nullptr, &s.surface()), 0);
  const tBSplineSurface& k = s.surface();
  EXPECT_EQ(k.bspType, BT_RATIONAL);
  ASSERT_EQ(k.numOfControlPtsU, 5);
  ASSERT_EQ(k.numOfControlPtsV, 9);
  EXPECT_EQ(k.umax, M_PI);
  EXPECT_EQ(k.vmax, 2 * M_PI);
  // Expected values per row, from the south pole up. Each control point lies on the outline of a
  // square, at a corner or the middle of a side, so the larger of |x| and |y| is half the side in
  // all nine columns.
  const double half[5] = {0.01, 1, 1, 1, 0.01}, height[5] = {-1, -1, 0, 1, 1};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 9; ++j) {
      EXPECT_EQ(std::max(std::fabs(k.controlPts[i][j].x), std::fabs(k.controlPts[i][j].y)),
                half[i]);
      EXPECT_EQ(k.controlPts[i][j].z, height[i]);
      // A weight is the product of a row factor and a column factor: 1 for even indices and cos
      // 45° for odd ones, so weights[1][1] is 0.5.
      const double wu = i % 2 ? M_SQRT1_2 : 1.0, wv = j % 2 ? M_SQRT1_2 : 1.0;
      EXPECT_DOUBLE_EQ(k.weights[i][j], wu * wv);
    }
  // With the neutral direction the same points.
  const t3DVector neutral{-1, 0, 0};
  Obj same(GT_BSPLINE_SURFACE);
  ASSERT_EQ(KGSU_CreateSphere(&origin, 1.0, &neutral, &same.surface()), 0);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 9; ++j)
      EXPECT_NEAR(Dist(same.surface().controlPts[i][j], k.controlPts[i][j]), 0.0, 1e-15);
}

TEST(Spheres, RandomSpheresEvaluatedByOcct) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> d(-5, 5), rad(0.1, 20);
  for (int trial = 0; trial < 8; ++trial) {
    const t3DPoint c{d(rng), d(rng), d(rng)};
    const t3DVector dir{d(rng), d(rng), d(rng)};
    const double r = rad(rng);
    Obj s(GT_BSPLINE_SURFACE);
    // Odd trials pass a direction and even ones null, so both ways of calling are covered.
    ASSERT_EQ(KGSU_CreateSphere(&c, r, trial % 2 ? &dir : nullptr, &s.surface()), 0);
    Handle(Geom_BSplineSurface) occ = OcctSurface(s.surface());
    // The pole axis: z turned by the alignment (from (-1, 0, 0) to dir).
    const gp_Pnt south = occ->Value(0.0, 0.0), north = occ->Value(M_PI, 0.0);
    // Both points are at v = 0 and equally far from the axis, so their difference is parallel to
    // it.
    const gp_Vec axis = gp_Vec(south, north).Normalized();
    for (int i = 0; i < 200; ++i) {
      const double v = 2 * M_PI * i / 199.0;
      // The equator (the middle row's parameter) lies on the sphere.
      EXPECT_NEAR(Dist(occ->Value(M_PI / 2, v), c), r, 1e-12 * r) << v;
      // The pole rows are the small circles: radius 0.01 r, at ∓r along the
      // axis.
      for (double u : {0.0, M_PI}) {
        const gp_Pnt p = occ->Value(u, v);
        const gp_Vec cp(gp_Pnt(c.x, c.y, c.z), p);
        // The sign is dropped because the south row lies at -r along the axis and the north row at
        // +r.
        EXPECT_NEAR(std::fabs(cp.Dot(axis)), r, 1e-12 * r);
        EXPECT_NEAR(cp.Crossed(axis).Magnitude(), 0.01 * r, 1e-12 * r);
      }
      // In between the surface stays within the pole offset of the sphere.
      EXPECT_NEAR(Dist(occ->Value(M_PI * (i % 13) / 12.0, v), c), r, 0.01 * r);
    }
  }
  const t3DPoint o{0, 0, 0};
  const t3DVector tiny{0, 1e-7, 0};
  tBSplineSurface untouched{};
  EXPECT_EQ(KGSU_CreateSphere(&o, 0.0, nullptr, &untouched), -1);
  // A direction of length 1e-7 is refused like a zero radius. The surface started zeroed, so the
  // null pointer below shows that neither call stored a control net.
  EXPECT_EQ(KGSU_CreateSphere(&o, 1.0, &tiny, &untouched), -1);
  EXPECT_EQ(untouched.controlPts, nullptr);
}

}  // namespace KORVEL_UNITY_ID
