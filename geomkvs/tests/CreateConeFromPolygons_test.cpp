/*
 * Checks the curves built from polygons, the evaluators of the two curve forms and the ruled
 * surfaces spanned between two polygons or two curves. In the curves, polygon point i sits at
 * parameter i, and most checks lean on this when they evaluate at whole numbers. Cubic curves are
 * compared with Boost's Hermite interpolator fed by Tangents, which restates the tangent rule
 * independently of the builder. OCCT evaluates the finished records. Surface tests also follow
 * what a failing call does to its output, because the builders differ in whether they have
 * released it by then.
 */
#include "geomkvs/CreateConeFromPolygons.h"

#include <gtest/gtest.h>
#include <boost/math/interpolators/cubic_hermite.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geomkvs/tests/geomkvs_test_util.h"

namespace KORVEL_UNITY_ID {

using geomkvs_test::Dist;
using geomkvs_test::Obj;
using geomkvs_test::OcctCurve;
using geomkvs_test::OcctSurface;
using geomkvs_test::Polygon;

// Zero points and one point are both too few. The null knots at the end show that the refusals
// leave no allocation behind in the record.
TEST(PolygonCurves, TooFewPointsAreRefused) {
  for (int n : {0, 1}) {
    Polygon poly(std::vector<t3DPoint>(n, t3DPoint{1, 2, 3}));
    tBSplineCurve c{};
    EXPECT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd2(&poly.p, &c), 1);
    EXPECT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd4(&poly.p, &c), 1);
    EXPECT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd4Special(&poly.p, &c, 1), 1);
    EXPECT_EQ(c.knots, nullptr);
  }
}

TEST(PolygonCurves, OrderTwoPassesThroughEveryPoint) {
  Polygon two({{0, 0, 0}, {1, 2, 3}});
  Obj c2(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd2(&two.p, &c2.curve()), 0);
  ASSERT_EQ(c2.curve().numOfKnots, 4);
  EXPECT_EQ(c2.curve().knots[1], 0.0);
  EXPECT_EQ(c2.curve().knots[2], 1.0);
  EXPECT_EQ(c2.curve().tmax, 1.0);

  Polygon poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {3, 1, 2}, {4, 0, 1}});
  Obj c(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd2(&poly.p, &c.curve()), 0);
  const tBSplineCurve& k = c.curve();
  EXPECT_EQ(k.bspType, BT_RATIONAL);
  EXPECT_EQ(k.order, 2);
  // Five points give 5 + 2 = 7 knots. The end knots are doubled, as order 2 needs to start and end
  // on a control point, and the inner knots step by 1, which puts point i at parameter i.
  const double knots[7] = {0, 0, 1, 2, 3, 4, 4};
  ASSERT_EQ(k.numOfKnots, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(k.knots[i], knots[i]);
  EXPECT_EQ(k.tmax, 4.0);
  Handle(Geom_BSplineCurve) occ = OcctCurve(k);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(Dist(occ->Value(i), poly.p.points[i]), 0.0, 1e-15);
  // Linear between: the middle of an edge.
  const t3DPoint& a = poly.p.points[2];
  const t3DPoint& b = poly.p.points[3];
  // Parameter 2.5 is half way from (1, 1, 0) to (3, 1, 2), so (2, 1, 1) is expected.
  EXPECT_NEAR(Dist(occ->Value(2.5), {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}), 0, 1e-15);
}

// The Part's tangents: inner points half the difference of the neighbours,
// open ends the neighbouring chord.
std::vector<t3DVector> Tangents(const std::vector<t3DPoint>& p) {
  // Needs at least two points, since p[1] and p[n - 2] are read without a check. With exactly two,
  // the loop does not run and both ends get the same chord. For x = 0, 1, 3 the tangents are 1, (3
  // - 0) / 2 = 1.5 and 2.
  const int n = static_cast<int>(p.size());
  std::vector<t3DVector> t(n);
  for (int k = 1; k < n - 1; ++k)
    t[k] = {(p[k + 1].x - p[k - 1].x) / 2, (p[k + 1].y - p[k - 1].y) / 2,
            (p[k + 1].z - p[k - 1].z) / 2};
  t[0] = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
  t[n - 1] = {p[n - 1].x - p[n - 2].x, p[n - 1].y - p[n - 2].y, p[n - 1].z - p[n - 2].z};
  return t;
}

TEST(PolygonCurves, CubicMatchesBoostHermiteAndInterpolates) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> d(-4, 4);
  for (int n : {2, 3, 6, 11}) {
    SCOPED_TRACE(n);
    std::vector<t3DPoint> pts(n);
    for (auto& p : pts) p = {d(rng), d(rng), d(rng)};
    Polygon poly(pts);
    Obj c(GT_BSPLINE_CURVE);
    ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd4(&poly.p, &c.curve()), 0);
    const tBSplineCurve& k = c.curve();
    EXPECT_EQ(k.bspType, BT_POLYNOMIAL);
    EXPECT_EQ(k.order, 4);
    // Each span is a cubic with four control points, and neighbouring spans share one: six polygon
    // points give 3 * 5 + 1 = 16 control points and 20 knots.
    EXPECT_EQ(k.numOfControlPts, 3 * (n - 1) + 1);
    ASSERT_EQ(k.numOfKnots, k.numOfControlPts + 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(k.knots[i], 0.0);
      EXPECT_EQ(k.knots[k.numOfKnots - 1 - i], n - 1.0);
    }
    // Inner knots are triple: value 1 fills knots 4 to 6, value 2 fills 7 to 9. At order 4 this
    // makes the curve pass through the shared control point. The knots alone then guarantee no
    // common tangent, so smoothness rests on the placing of the control points. With two polygon
    // points the loop is empty.
    for (int j = 1; j <= n - 2; ++j)
      for (int m = 0; m < 3; ++m) EXPECT_EQ(k.knots[4 + 3 * (j - 1) + m], double(j));
    EXPECT_EQ(k.tmin, 0.0);
    EXPECT_EQ(k.tmax, n - 1.0);
    for (int i = 0; i < k.numOfControlPts; ++i) EXPECT_EQ(k.weights[i], 1.0);

    // Boost's Hermite interpolator per coordinate, with the same tangents.
    const std::vector<t3DVector> tan = Tangents(pts);
    std::vector<double> xs(n);
    for (int i = 0; i < n; ++i) xs[i] = i;
    // Builds the interpolator of one coordinate, 0 for x, 1 for y and 2 for z. The interpolator
    // takes its vectors over, so xs is copied for each of the three calls while y and dy can be
    // moved.
    auto coord = [&](int c) {
      std::vector<double> y(n), dy(n);
      for (int i = 0; i < n; ++i) {
        y[i] = c == 0 ? pts[i].x : c == 1 ? pts[i].y : pts[i].z;
        dy[i] = c == 0 ? tan[i].x : c == 1 ? tan[i].y : tan[i].z;
      }
      return boost::math::interpolators::cubic_hermite<std::vector<double>>(
          std::vector<double>(xs), std::move(y), std::move(dy));
    };
    auto hx = coord(0), hy = coord(1), hz = coord(2);
    Handle(Geom_BSplineCurve) occ = OcctCurve(k);
    for (int i = 0; i < 200; ++i) {
      // Multiplying before dividing makes the last parameter exactly n - 1, for example 10 * 199 /
      // 199 = 10. Boost's interpolator throws for a parameter beyond its last abscissa.
      const double t = (n - 1.0) * i / 199.0;
      EXPECT_NEAR(Dist(occ->Value(t), {hx(t), hy(t), hz(t)}), 0.0, 1e-12) << t;
    }
    for (int i = 0; i < n; ++i) EXPECT_NEAR(Dist(occ->Value(i), pts[i]), 0.0, 1e-12);
  }
}

gp_Vec D1(const tBSplineCurve& c, double t) {
  gp_Pnt p;
  gp_Vec v;
  OcctCurve(c)->D1(t, p, v);
  return v;
}

TEST(PolygonCurves, CubicTangentsOfThePartsCases) {
  // Two points: a straight line, uniformly parametrised.
  Polygon two({{1, 1, 1}, {4, 7, -2}});
  Obj line(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd4(&two.p, &line.curve()), 0);
  // Both end tangents equal the chord (3, 6, -3), so the cubic terms vanish and the speed is
  // constant.
  Handle(Geom_BSplineCurve) occ = OcctCurve(line.curve());
  for (double t : {0.25, 0.5, 0.8})
    EXPECT_NEAR(Dist(occ->Value(t), {1 + 3 * t, 1 + 6 * t, 1 - 3 * t}), 0.0, 1e-14);
  // Three collinear equally spaced points: the spacing as tangent everywhere.
  Polygon three({{0, 0, 0}, {1, 2, 0}, {2, 4, 0}});
  Obj straight(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd4(&three.p, &straight.curve()), 0);
  // Covers both kinds of tangent: the chord at the ends 0 and 2, half the neighbours' difference
  // at 1. All three come to (1, 2, 0).
  for (double t : {0.0, 1.0, 2.0}) {
    const gp_Vec v = D1(straight.curve(), t);
    EXPECT_NEAR(v.X(), 1.0, 1e-13);
    EXPECT_NEAR(v.Y(), 2.0, 1e-13);
  }
  // A closed polygon: one seam tangent only when asked for.
  Polygon closed({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 1}, {0, 0, 0}});
  // Variant 0 is the plain builder, 1 the special one with its flag off, 2 the special one with
  // the flag on. The first two must behave alike and leave the seam open.
  for (int variant = 0; variant < 3; ++variant) {
    Obj c(GT_BSPLINE_CURVE);
    const int rc = variant == 0 ? KGSU_CreateBSplineCurveFromPolygonOrd4(&closed.p, &c.curve())
                                : KGSU_CreateBSplineCurveFromPolygonOrd4Special(
                                      &closed.p, &c.curve(), variant == 2 ? 1 : 0);
    ASSERT_EQ(rc, 0);
    const gp_Vec a = D1(c.curve(), 0.0), b = D1(c.curve(), 4.0);
    if (variant == 2) {
      // The first chord is (2, 0, 0) and the last (0, -2, -1). Their mean is (1, -1, -0.5), which
      // both ends must share.
      EXPECT_NEAR(a.Subtracted(b).Magnitude(), 0.0, 1e-13);
      // α = 1/2: the mean of the first and the last chord.
      EXPECT_NEAR(a.X(), 1.0, 1e-13);
      EXPECT_NEAR(a.Y(), -1.0, 1e-13);
    } else {
      // Without the flag the ends keep their own chords, which differ by (2, 2, 1), a vector of
      // length 3.
      EXPECT_GT(a.Subtracted(b).Magnitude(), 1.0) << variant;
    }
  }
}

TEST(PolygonCurves, CoincidentInnerPoints) {
  // Outer neighbours differ: both tangents are long, the segment loops.
  Polygon loop({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 1, 0}});
  Obj c1(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd4(&loop.p, &c1.curve()), 0);
  Handle(Geom_BSplineCurve) occ1 = OcctCurve(c1.curve());
  EXPECT_NEAR(Dist(occ1->Value(1.0), {1, 0, 0}), 0.0, 1e-14);
  EXPECT_NEAR(Dist(occ1->Value(2.0), {1, 0, 0}), 0.0, 1e-14);
  // The tangents at the coincident points are (0.5, 0, 0) and (0.5, 0.5, 0). Half way, a Hermite
  // cubic moves by an eighth of their difference, to (1, -0.0625, 0), well over the 0.01 asked
  // for.
  EXPECT_GT(Dist(occ1->Value(1.5), {1, 0, 0}), 0.01);
  // A vanishing tangent next to them: order 2, the curve stays at the point.
  Polygon still({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  Obj c2(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd4(&still.p, &c2.curve()), 0);
  Handle(Geom_BSplineCurve) occ2 = OcctCurve(c2.curve());
  // The middle one of the three equal points has tangent zero, while its equal neighbours have
  // (0.5, 0, 0). A plain Hermite cubic would reach x = 1.0625 at 1.5; the expected curve does not
  // move anywhere between parameters 1 and 3.
  for (double t : {1.25, 1.5, 2.0, 2.5, 2.9})
    EXPECT_NEAR(Dist(occ2->Value(t), {1, 0, 0}), 0, 1e-15);
}

TEST(PolygonCurves, EvaluatorsOfBothForms) {
  // A polynomial curve of two segments: x = 1 + s, then 2 + 2s + s².
  Obj poly(GT_POLYNOMIAL_CURVE);
  tPolyCurve& pc = poly->data.polyCurve;
  pc.numOfSegments = 2;
  pc.polyType = BT_POLYNOMIAL;
  pc.limits = static_cast<double*>(MemAlloc0F2(3 * sizeof(double), __FILE__, __LINE__));
  // The cases below rely on limits[0] being 0, which is left as allocated. The segments cover [0,
  // 2] and [2, 3].
  pc.limits[1] = 2.0;
  pc.limits[2] = 3.0;
  pc.segments = static_cast<tPolyCurveSegment*>(
      MemAlloc0F2(2 * sizeof(tPolyCurveSegment), __FILE__, __LINE__));
  // Coefficients stand in rising powers of a local parameter that runs from 0 to 1 over the
  // segment. At t = 1 the first segment has s = 0.5 and x = 1.5; at t = 2.5 the second gives 2 + 1
  // + 0.25 = 3.25. Both give 2 at the join, so the case t = 2 holds whichever segment is used.
  const double coef[2][3] = {{1, 1, 0}, {2, 2, 1}};
  for (int s = 0; s < 2; ++s) {
    pc.segments[s].order = 3;
    pc.segments[s].weights =
        static_cast<tCoefficient*>(MemAlloc0F2(3 * sizeof(tCoefficient), __FILE__, __LINE__));
    for (int k = 0; k < 3; ++k) pc.segments[s].weights[k] = {coef[s][k], 0.0, -coef[s][k]};
  }
  // The range has no slack: 1e-12 outside either end is refused. NaN needs its own case because it
  // compares false with both limits and would pass a test of the form t < lo || t > hi.
  const struct {
    double t;
    int rc;
    double x;
  } cases[] = {{0.0, 0, 1.0},
               {1.0, 0, 1.5},
               {2.0, 0, 2.0},  // end of segment 1
               {2.5, 0, 3.25},
               {3.0, 0, 5.0},
               {3.0 + 1e-12, KVSERR_INVALID_PARAMETER, 0},
               {-1e-12, KVSERR_INVALID_PARAMETER, 0},
               {NAN, KVSERR_INVALID_PARAMETER, 0}};
  for (const auto& cs : cases) {
    t3DPoint p{};
    EXPECT_EQ(EvalPolyCurve(poly.get(), cs.t, &p), cs.rc) << cs.t;
    if (cs.rc == 0) {
      EXPECT_DOUBLE_EQ(p.x, cs.x) << cs.t;
      EXPECT_DOUBLE_EQ(p.z, -cs.x) << cs.t;
    }
  }
  // A B-spline record is refused by the polynomial evaluator, and evaluated
  // by the B-spline evaluator as OCCT does (rational, random).
  Obj bs(GT_BSPLINE_CURVE);
  Polygon pts({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 2}, {6, 0, 1}});
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd2(&pts.p, &bs.curve()), 0);
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> w(0.5, 2.0);
  // The order 2 curve is marked rational, so changed weights take effect. They alter how an edge
  // is traversed, not its ends.
  for (int i = 0; i < 5; ++i) bs.curve().weights[i] = w(rng);
  t3DPoint p;
  // Parameter 1.0 is inside the range of both records, so here and in the last line the refusal
  // comes from the kind of record, not from the parameter.
  EXPECT_EQ(EvalPolyCurve(bs.get(), 1.0, &p), KVSERR_INVALID_PARAMETER);
  Handle(Geom_BSplineCurve) occ = OcctCurve(bs.curve());
  for (int i = 0; i <= 40; ++i) {
    // Steps of 0.1 include both ends and the inner knots 1, 2 and 3, where the evaluator has to
    // choose a span.
    const double t = 4.0 * i / 40.0;
    ASSERT_EQ(EvalBSplineCurve(bs.get(), t, &p), 0);
    EXPECT_NEAR(Dist(occ->Value(t), p), 0.0, 1e-13) << t;
  }
  EXPECT_EQ(EvalBSplineCurve(bs.get(), 4.5, &p), KVSERR_INVALID_PARAMETER);
  EXPECT_EQ(EvalBSplineCurve(poly.get(), 1.0, &p), KVSERR_INVALID_PARAMETER);
}

TEST(RuledSurfaces, BetweenTwoPolygons) {
  Polygon a({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}), b({{0, 0, 2}, {1, 1, 2}, {2, 1, 3}});
  Obj s;
  char name[] = "not released";
  s->name = name;  // overwritten, not released
  ASSERT_EQ(KGSU_CreateConeFromPolygons(&a.p, &b.p, s.get()), 0);
  EXPECT_EQ(s->name, nullptr);
  EXPECT_EQ(s->type, GT_BSPLINE_SURFACE);
  const tBSplineSurface& k = s.surface();
  EXPECT_EQ(k.bspType, BT_RATIONAL);
  EXPECT_EQ(k.ordU, 2);
  EXPECT_EQ(k.ordV, 2);
  EXPECT_EQ(k.numOfControlPtsU, 2);
  EXPECT_EQ(k.numOfControlPtsV, 3);
  EXPECT_EQ(k.vmax, 2.0);
  Handle(Geom_BSplineSurface) occ = OcctSurface(k);
  // Row 0 and u = 0 belong to the first polygon, row 1 and u = 1 to the second.
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(Dist(occ->Value(0, j), a.p.points[j]), 0, 1e-15);
    EXPECT_NEAR(Dist(occ->Value(1, j), b.p.points[j]), 0, 1e-15);
    EXPECT_EQ(k.weights[0][j], 1.0);
    EXPECT_EQ(k.weights[1][j], 1.0);
  }
  // Different counts: 1 here, 23 from the special builder, whose output
  // stays untouched.
  Polygon four({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  Obj other;
  EXPECT_EQ(KGSU_CreateConeFromPolygons(&a.p, &four.p, other.get()), 1);
  // s still holds the surface built above. The counts are compared before the output is released,
  // so this refusal costs the caller nothing.
  EXPECT_EQ(KGSU_CreateConeFromPolygonsSpecial(&a.p, &four.p, s.get(), 0, 0), 23);
  EXPECT_EQ(s->type, GT_BSPLINE_SURFACE);
  EXPECT_NE(s.surface().controlPts, nullptr);
  EXPECT_EQ(KGSU_CreateConeFromPolygonsSpecial(nullptr, &a.p, s.get(), 0, 0), -1);
  // One point each: the output is released first, then the curve's 1.
  Polygon one({{1, 1, 1}}), oneMore({{2, 2, 2}});
  EXPECT_EQ(KGSU_CreateConeFromPolygons(&one.p, &oneMore.p, other.get()), 1);
  // Equal counts pass the first check, and the output is released before the curve builder refuses
  // the single point. A caller therefore loses the old surface although the call fails.
  EXPECT_EQ(KGSU_CreateConeFromPolygonsSpecial(&one.p, &oneMore.p, s.get(), 1, 0), 1);
  EXPECT_EQ(s.surface().controlPts, nullptr);
  EXPECT_EQ(s.surface().numOfControlPtsU, 0);
}

TEST(RuledSurfaces, BetweenTwoCurves) {
  Polygon a({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 1}}),
      b({{0, 0, 2}, {1, 1, 2}, {2, 1, 3}, {3, 2, 2}});
  Obj ca(GT_BSPLINE_CURVE), cb(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd2(&a.p, &ca.curve()), 0);
  ASSERT_EQ(KGSU_CreateBSplineCurveFromPolygonOrd2(&b.p, &cb.curve()), 0);
  // The surface has one knot vector in v and takes it from the first curve, which is why 1.0 and
  // not 1.5 is found below. Weights are kept per row, so the 2.0 survives in row 1.
  cb.curve().knots[2] = 1.5;  // other knot values, same counts: accepted
  cb.curve().weights[1] = 2.0;
  Obj s;
  ASSERT_EQ(KGSU_CreateConeFromPolygonsByCurves(&ca.curve(), &cb.curve(), s.get()), 0);
  EXPECT_EQ(s.surface().knotsV[2], 1.0);
  EXPECT_EQ(s.surface().weights[1][1], 2.0);
  EXPECT_EQ(s.surface().weights[0][1], 1.0);
  // Shapes that differ, and null curves.
  Obj t;
  // The end of the range is part of the shape comparison: 3.5 against 3 is refused, although a
  // differing inner knot was accepted.
  cb.curve().tmax = 3.5;
  EXPECT_EQ(KGSU_CreateConeFromPolygonsByCurves(&ca.curve(), &cb.curve(), t.get()), 23);
  EXPECT_EQ(KGSU_CreateConeFromPolygonsByCurves(nullptr, &cb.curve(), t.get()), -1);
  EXPECT_EQ(t->type, 0);
  // Smooth: rows of 3(n - 1) + 1 points of the cubic curves.
  Obj smooth;
  ASSERT_EQ(KGSU_CreateConeFromPolygonsSpecial(&a.p, &b.p, smooth.get(), 1, 0), 0);
  const tBSplineSurface& k = smooth.surface();
  EXPECT_EQ(k.numOfControlPtsV, 10);
  EXPECT_EQ(k.ordV, 4);
  // The surface is marked rational even though the cubic curves are polynomial. With all weights 1
  // the two forms describe the same shape.
  EXPECT_EQ(k.bspType, BT_RATIONAL);
  for (int r = 0; r < 2; ++r)
    for (int j = 0; j < 10; ++j) EXPECT_EQ(k.weights[r][j], 1.0);
  Handle(Geom_BSplineSurface) occ = OcctSurface(k);
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(Dist(occ->Value(0, j), a.p.points[j]), 0, 1e-13);
    EXPECT_NEAR(Dist(occ->Value(1, j), b.p.points[j]), 0, 1e-13);
  }
}

}  // namespace KORVEL_UNITY_ID
