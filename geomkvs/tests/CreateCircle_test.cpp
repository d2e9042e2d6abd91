/*
 * Checks the seven-point circle, the nine-point circle and the three-point arc, with OCCT as an
 * independent evaluator. A test builds a curve into an Obj, asserts the return code, compares the
 * record's arrays with known values and then lets ExpectOnCircle sample the curve. The return code
 * has to be asserted first, because a refused call writes nothing and the later lines read the
 * arrays. Expected points are written as offsets from the centre through Add. Random inputs come
 * from fixed seeds inside the test, so no state passes between tests.
 */
#include "geomkvs/CreateCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "geomkvs/tests/geomkvs_test_util.h"

namespace KORVEL_UNITY_ID {

using geomkvs_test::Dist;
using geomkvs_test::Obj;
using geomkvs_test::OcctCurve;

t3DPoint Add(const t3DPoint& a, double x, double y, double z) {
  return {a.x + x, a.y + y, a.z + z};
}

// Every point of the curve, evaluated by OCCT at 200 parameters, lies at the
// radius from the centre and in the plane of the unit normal n.
void ExpectOnCircle(const tBSplineCurve& c, const t3DPoint& centre, double r, const t3DVector& n) {
  // The normal may have any length except zero, since len divides it out below: {0, 0, 2} and {0,
  // 0, 1} test the same plane. A zero normal would make the offset NaN, which EXPECT_NEAR reports
  // as a failure.
  Handle(Geom_BSplineCurve) occ = OcctCurve(c);
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  for (int i = 0; i < 200; ++i) {
    // Both ends are sampled: i = 0 gives tmin and i = 199 gives tmax.
    const double t = c.tmin + (c.tmax - c.tmin) * i / 199.0;
    const gp_Pnt p = occ->Value(t);
    // The tolerance is absolute up to radius 1 and grows with the radius above it: r = 50 allows
    // 5e-11.
    EXPECT_NEAR(Dist(p, centre), r, 1e-12 * std::max(1.0, r)) << t;
    const double off =
        ((p.X() - centre.x) * n.x + (p.Y() - centre.y) * n.y + (p.Z() - centre.z) * n.z) / len;
    EXPECT_NEAR(off, 0.0, 1e-12 * std::max(1.0, r)) << t;
  }
}

// The record is filled with a byte pattern and compared as raw memory, so a write to any field
// shows up, even one that stores zero. Its pointers are junk after the fill, therefore the test
// compares the record and does not read through it.
TEST(Circles, RefusedRadiiAndDirectionsWriteNothing) {
  const t3DPoint c{1, 2, 3};
  const t3DVector n{0, 0, 1}, tiny{1e-7, 0, 0};
  const struct {
    const char* what;
    int rc;
    double r;
    const t3DVector* dir;
    bool second;
  } cases[] = {{"radius 0", -1, 0.0, nullptr, false},
               {"negative radius", -1, -1.0, nullptr, false},
               {"NaN radius", -1, NAN, nullptr, false},
               {"radius 0 (nine points)", -1, 0.0, nullptr, true},
               {"direction of 1e-7", -1, 1.0, &tiny, true}};
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    tBSplineCurve curve;
    std::memset(&curve, 0x3c, sizeof(curve));
    const tBSplineCurve before = curve;
    const int rc = cs.second ? KGSU_CreateCircle2(&c, cs.r, &n, cs.dir, &curve)
                             : KGSU_CreateCircle(&c, cs.r, &n, &curve);
    EXPECT_EQ(rc, cs.rc);
    EXPECT_EQ(std::memcmp(&curve, &before, sizeof(curve)), 0);
  }
}

// The start point depends on the normal's direction but not on its length or, along z, its sign:
// {0, 0, 1}, {0, 0, 2} and {0, 0, -1} all start at -x from the centre. The x normal starts at -y
// and the y normal at +x.
TEST(Circles, SevenPointCircleStartsWhereThePartSays) {
  const t3DPoint c{1, -2, 0.5};
  const double r = 2.0;
  const struct {
    t3DVector n;
    t3DPoint start;
  } cases[] = {{{0, 0, 1}, Add(c, -r, 0, 0)},
               {{0, 0, 2}, Add(c, -r, 0, 0)},
               {{0, 0, -1}, Add(c, -r, 0, 0)},
               {{1, 0, 0}, Add(c, 0, -r, 0)},
               {{0, 3, 0}, Add(c, r, 0, 0)}};
  for (const auto& cs : cases) {
    SCOPED_TRACE(testing::Message() << cs.n.x << " " << cs.n.y << " " << cs.n.z);
    Obj o(GT_BSPLINE_CURVE);
    ASSERT_EQ(KGSU_CreateCircle(&c, r, &cs.n, &o.curve()), 0);
    const tBSplineCurve& k = o.curve();
    EXPECT_EQ(k.bspType, BT_RATIONAL);
    EXPECT_EQ(k.order, 3);
    ASSERT_EQ(k.numOfKnots, 10);
    ASSERT_EQ(k.numOfControlPts, 7);
    // Three arcs of 120° share their end points, which gives 2 * 3 + 1 = 7 points and 7 + 3 = 10
    // knots. The double knots at 1/3 and 2/3 make the curve pass through points 2 and 4.
    const double knots[10] = {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1};
    const double weights[7] = {1, 0.5, 1, 0.5, 1, 0.5, 1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(k.knots[i], knots[i]);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(k.weights[i], weights[i]);
    EXPECT_EQ(k.tmin, 0.0);
    EXPECT_EQ(k.tmax, 1.0);
    EXPECT_NEAR(Dist(k.controlPts[0], cs.start), 0.0, 1e-15);
    EXPECT_NEAR(Dist(k.controlPts[6], k.controlPts[0]), 0.0, 1e-14);
    // The odd points are the corners of the triangle around the circle. An arc of 120° has a half
    // angle of 60°, so its corner lies at r / cos 60° = 2r, here 4, with weight cos 60° = 0.5.
    for (int i : {1, 3, 5}) EXPECT_NEAR(Dist(k.controlPts[i], c), 2 * r, 1e-14);
    ExpectOnCircle(k, c, r, cs.n);
    // Counter-clockwise about n: (P(t) - c) × P'(t) points along n.
    Handle(Geom_BSplineCurve) occ = OcctCurve(k);
    gp_Pnt p;
    gp_Vec d;
    // Parameter 0.1 lies inside the first arc, away from the double knots, so the derivative there
    // belongs to one segment.
    occ->D1(0.1, p, d);
    const gp_Vec radial(gp_Pnt(c.x, c.y, c.z), p);
    EXPECT_GT(radial.Crossed(d).Dot(gp_Vec(cs.n.x, cs.n.y, cs.n.z)), 0.0);
  }
  // Normal along x: the point at parameter 1/3 (index 2).
  Obj o(GT_BSPLINE_CURVE);
  const t3DVector nx{1, 0, 0};
  ASSERT_EQ(KGSU_CreateCircle(&c, r, &nx, &o.curve()), 0);
  // Index 2 is a third of a turn from the start. Starting at (0, -2, 0) from the centre, 120°
  // counter-clockwise about x leads to (0, 1, -1.732).
  EXPECT_NEAR(Dist(o.curve().controlPts[2], Add(c, 0, r / 2, -r * std::sqrt(3.0) / 2)), 0, 1e-14);
}

TEST(Circles, RandomCirclesLieOnTheirCircle) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> d(-5, 5), rad(0.01, 50);
  for (int trial = 0; trial < 20; ++trial) {
    const t3DPoint c{d(rng), d(rng), d(rng)};
    const t3DVector n{d(rng), d(rng), d(rng)}, dir{d(rng), d(rng), d(rng)};
    const double r = rad(rng);
    Obj seven(GT_BSPLINE_CURVE), nine(GT_BSPLINE_CURVE), nineDir(GT_BSPLINE_CURVE);
    ASSERT_EQ(KGSU_CreateCircle(&c, r, &n, &seven.curve()), 0);
    ExpectOnCircle(seven.curve(), c, r, n);
    ASSERT_EQ(KGSU_CreateCircle2(&c, r, &n, nullptr, &nine.curve()), 0);
    ExpectOnCircle(nine.curve(), c, r, n);
    // A direction alone turns the circle's plane: its normal is the image of
    // z under the turn from (-1, 0, 0) to the direction.
    ASSERT_EQ(KGSU_CreateCircle2(&c, r, nullptr, &dir, &nineDir.curve()), 0);
    // The even points of the nine lie on the circle a quarter turn apart. Radii to points 0 and 2
    // are therefore perpendicular, and their cross product has length r², never close to zero
    // here, so it can serve as the plane's normal.
    const t3DPoint* q = nineDir.curve().controlPts;
    const t3DVector a{q[0].x - c.x, q[0].y - c.y, q[0].z - c.z};
    const t3DVector b{q[2].x - c.x, q[2].y - c.y, q[2].z - c.z};
    ExpectOnCircle(nineDir.curve(), c, r,
                   {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
    // The point at π lies along the direction.
    const gp_Pnt half = OcctCurve(nineDir.curve())->Value(M_PI);
    const double dl = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    EXPECT_NEAR(Dist(half, Add(c, r * dir.x / dl, r * dir.y / dl, r * dir.z / dl)), 0.0, 1e-12 * r);
  }
}

TEST(Circles, NinePointCircleUnturnedAndWithTheNeutralDirection) {
  const t3DPoint c{1, 2, 3};
  const double r = 1.5;
  const t3DVector neutral{-1, 0, 0};
  Obj plain(GT_BSPLINE_CURVE), turned(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateCircle2(&c, r, nullptr, nullptr, &plain.curve()), 0);
  ASSERT_EQ(KGSU_CreateCircle2(&c, r, nullptr, &neutral, &turned.curve()), 0);
  const tBSplineCurve& k = plain.curve();
  ASSERT_EQ(k.numOfControlPts, 9);
  ASSERT_EQ(k.numOfKnots, 12);
  EXPECT_EQ(k.tmax, 2 * M_PI);
  EXPECT_EQ(k.knots[3], M_PI / 2);
  EXPECT_EQ(k.knots[9], 2 * M_PI);
  // The corners run from +x to -y, clockwise seen from +z, unlike the seven-point circle about the
  // same axis.
  const double square[9][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1}, {-1, 0},
                               {-1, 1}, {0, 1},  {1, 1},  {1, 0}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(k.controlPts[i].x, c.x + r * square[i][0]);
    EXPECT_EQ(k.controlPts[i].y, c.y + r * square[i][1]);
    EXPECT_EQ(k.controlPts[i].z, c.z);
    // The weights are the familiar 1 and √2/2 of a quarter arc, both multiplied by √2/2. A common
    // factor cancels in a rational curve, so the shape is the same; only the ratio 0.5 / 0.7071 =
    // 0.7071 matters.
    EXPECT_EQ(k.weights[i], i % 2 ? 0.5 : M_SQRT1_2);
    EXPECT_NEAR(Dist(turned.curve().controlPts[i], k.controlPts[i]), 0.0, 1e-15);
  }
  ExpectOnCircle(k, c, r, {0, 0, 1});
  EXPECT_NEAR(Dist(OcctCurve(k)->Value(M_PI), Add(c, -r, 0, 0)), 0.0, 1e-15);
}

TEST(Circles, ArcsStartAndEndAtTheGivenPoints) {
  const t3DPoint c{1, 1, 1};
  const double r = 2.0;
  // A quarter circle: middle point at r√2, weight √2/2.
  {
    // The half angle is 45°, so the tangents at the ends meet at r / cos 45° = 2.828 from the
    // centre.
    const t3DPoint s = Add(c, r, 0, 0), e = Add(c, 0, r, 0);
    Obj o(GT_BSPLINE_CURVE);
    ASSERT_EQ(KGSU_CreateArc(&c, &s, &e, &o.curve()), 0);
    const tBSplineCurve& k = o.curve();
    ASSERT_EQ(k.numOfControlPts, 3);
    EXPECT_EQ(k.numOfKnots, 6);
    EXPECT_NEAR(Dist(k.controlPts[1], c), r * std::sqrt(2.0), 1e-14);
    EXPECT_NEAR(k.weights[1], M_SQRT1_2, 1e-15);
    ExpectOnCircle(k, c, r, {0, 0, 1});
  }
  // Random arcs: exactly through their ends, on the circle for equal radii.
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> d(-3, 3);
  for (int trial = 0; trial < 20; ++trial) {
    const t3DPoint s{d(rng), d(rng), d(rng)};
    t3DPoint e{d(rng), d(rng), d(rng)};
    // Odd trials keep different distances from the centre for start and end. No circle about c
    // fits them, so for those only the ends are checked.
    const bool equal = trial % 2 == 0;
    if (equal) {  // e moved onto the sphere of s
      const double rs = Dist(s, c), re = Dist(e, c);
      e = Add(c, (e.x - c.x) * rs / re, (e.y - c.y) * rs / re, (e.z - c.z) * rs / re);
    }
    Obj o(GT_BSPLINE_CURVE);
    ASSERT_EQ(KGSU_CreateArc(&c, &s, &e, &o.curve()), 0);
    const tBSplineCurve& k = o.curve();
    // Compared bit for bit: the ends must be copies of the input, not points recomputed from an
    // angle and a radius.
    EXPECT_EQ(std::memcmp(&k.controlPts[0], &s, sizeof(s)), 0);
    EXPECT_EQ(std::memcmp(&k.controlPts[2], &e, sizeof(e)), 0);
    Handle(Geom_BSplineCurve) occ = OcctCurve(k);
    EXPECT_NEAR(Dist(occ->Value(0.0), s), 0.0, 1e-14);
    EXPECT_NEAR(Dist(occ->Value(1.0), e), 0.0, 1e-14);
    if (equal) {
      const t3DVector a{s.x - c.x, s.y - c.y, s.z - c.z}, b{e.x - c.x, e.y - c.y, e.z - c.z};
      ExpectOnCircle(k, c, Dist(s, c),
                     {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x});
    }
  }
  // Start and end opposite: the middle point on the centre, weight ~0.
  {
    const t3DPoint s = Add(c, r, 0, 0), e = Add(c, -r, 0, 0);
    Obj o(GT_BSPLINE_CURVE);
    ASSERT_EQ(KGSU_CreateArc(&c, &s, &e, &o.curve()), 0);
    // With a half angle of 90° the tangents at the ends are parallel and have no finite meeting
    // point, so the quarter circle's rule for the middle point cannot apply.
    EXPECT_NEAR(Dist(o.curve().controlPts[1], c), 0.0, 1e-15);
    EXPECT_NEAR(o.curve().weights[1], 0.0, 1e-15);
  }
  // Start equal to end: the middle point at the radius, weight 1.
  {
    const t3DPoint s = Add(c, 0, 0, r);
    Obj o(GT_BSPLINE_CURVE);
    ASSERT_EQ(KGSU_CreateArc(&c, &s, &s, &o.curve()), 0);
    // All three control points coincide, so equal ends give a curve that stays at one point, not a
    // full circle.
    EXPECT_NEAR(Dist(o.curve().controlPts[1], s), 0.0, 1e-15);
    EXPECT_EQ(o.curve().weights[1], 1.0);
  }
}

}  // namespace KORVEL_UNITY_ID
