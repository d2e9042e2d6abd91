/*
 * Checks the cone surfaces spanned from an apex through a curve. A row of the surface is the
 * curve's control points moved along their generators, the lines from the apex, by a factor or to
 * a length. The tests compute the expected rows with Along and compare control points, weights
 * and, where the row is a true scaling, the surface as OCCT evaluates it. Refusals, a control
 * point on the apex and a curve without weights follow as separate cases.
 */
#include "geomkvs/CreateCone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geomkvs/CreateCircle.h"
#include "geomkvs/tests/geomkvs_test_util.h"

namespace KORVEL_UNITY_ID {

using geomkvs_test::Dist;
using geomkvs_test::Obj;
using geomkvs_test::OcctCurve;
using geomkvs_test::OcctSurface;

// Factor 0 gives the apex a, 1 the point p itself, and 2 a point twice as far on the same line.
t3DPoint Along(const t3DPoint& a, const t3DPoint& p, double f) {
  return {a.x + (p.x - a.x) * f, a.y + (p.y - a.y) * f, a.z + (p.z - a.z) * f};
}

struct ConeCase {
  const char* what;
  double d1, d2;
  int relative, clipping;
  // Expected factor along the generator per row; NaN: the curve's point.
  double f0, f1;
  // Kept per row, since one call can mix a length with the curve's own point. A length of 0.01 on
  // a generator 5 long is the factor 0.002.
  bool absolute0, absolute1;  // the factor is a length (divided by |P - apex|)
};

TEST(Cones, RowsOfThePartsCalls) {
  const t3DPoint apex{0.5, -1, 2};
  const t3DPoint centre{3, 1, 0};
  const t3DVector n{1, 1, 0.3};
  Obj circle(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateCircle(&centre, 1.5, &n, &circle.curve()), 0);
  const tBSplineCurve& c = circle.curve();
  // The cases fix the lower bound of d1: zero becomes 0.1 without clipping and 0.001 with it,
  // while 0.3 stays. A distance of -1 takes the curve's point and is not raised.
  const ConeCase cases[] = {
      {"shadow: d1 raised to 0.1", 0.0, 1.0, 1, 0, 0.1, 1.0, false, false},
      {"visual field", 0.01, -1.0, 0, 1, 0.01, NAN, true, false},
      {"clipping, relative", 0.0, 0.5, 1, 1, 0.001, 0.5, false, false},
      {"clipping, absolute", 0.0, 0.5, 0, 1, 0.001, 0.5, true, true},
      {"curve and twice as far", -1.0, 2.0, 1, 0, NAN, 2.0, false, false},
      {"d1 above 0.1 kept", 0.3, 4.0, 0, 0, 0.3, 4.0, true, true},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    Obj s;
    char name[] = "cone";
    s->name = name;
    ASSERT_EQ(
        KGSU_CreateConeWithClipping(apex, &c, cs.d1, cs.d2, cs.relative, s.get(), cs.clipping), 0);
    EXPECT_EQ(s->name, name);  // kept
    // The array is declared after s and so ends first; clearing the field keeps a pointer to it
    // out of the record when s is destroyed.
    s->name = nullptr;
    EXPECT_EQ(s->type, GT_BSPLINE_SURFACE);
    const tBSplineSurface& k = s.surface();
    EXPECT_EQ(k.bspType, c.bspType);
    EXPECT_EQ(k.ordV, 3);
    EXPECT_EQ(k.vmax, c.tmax);
    for (int j = 0; j < 7; ++j) {
      const t3DPoint& p = c.controlPts[j];
      // Never zero here: the apex is about 3.77 from the centre, and no control point is farther
      // from the centre than 2 * 1.5 = 3.
      const double len = Dist(p, apex);
      const double f[2] = {cs.absolute0 ? cs.f0 / len : cs.f0, cs.absolute1 ? cs.f1 / len : cs.f1};
      for (int r = 0; r < 2; ++r) {
        const t3DPoint expected = std::isnan(f[r]) ? p : Along(apex, p, f[r]);
        EXPECT_NEAR(Dist(k.controlPts[r][j], expected), 0.0, 1e-14) << r << " " << j;
        EXPECT_EQ(k.weights[r][j], c.weights[j]);
      }
    }
    // In relative mode each row is the curve scaled about the apex: OCCT's
    // surface at u = 0, 1 against the scaled circle at 200 parameters.
    if (cs.relative) {
      // Lengths are left out because each control point then has its own factor, and the row is no
      // longer a scaled copy of the curve.
      Handle(Geom_BSplineSurface) occ = OcctSurface(k);
      Handle(Geom_BSplineCurve) curve = OcctCurve(c);
      for (int i = 0; i < 200; ++i) {
        const double t = i / 199.0;
        const t3DPoint on = geomkvs_test::P(curve->Value(t));
        for (int r = 0; r < 2; ++r) {
          const double fr = r == 0 ? cs.f0 : cs.f1;
          const t3DPoint expected = std::isnan(fr) ? on : Along(apex, on, fr);
          EXPECT_NEAR(Dist(occ->Value(r, t), expected), 0.0, 1e-12) << t;
        }
      }
    }
  }
}

TEST(Cones, RefusalsAndAControlPointOnTheApex) {
  const t3DPoint apex{0, 0, 0};
  const t3DPoint centre{1, 0, 0};
  const t3DVector n{0, 0, 1};
  Obj circle(GT_BSPLINE_CURVE);
  ASSERT_EQ(KGSU_CreateCircle(&centre, 1.0, &n, &circle.curve()), 0);
  Obj s;
  // In both refused pairs the two distances are equal.
  EXPECT_EQ(KGSU_CreateCone(apex, &circle.curve(), -1.0, -1.0, 1, s.get()), -1);
  EXPECT_EQ(KGSU_CreateCone(apex, &circle.curve(), 0.0, 0.0, 1, s.get()), -1);
  EXPECT_EQ(s->type, 0);
  EXPECT_EQ(KGSU_CreateCone(apex, &circle.curve(), 1.0, 2.0, 1, nullptr), 3);
  // Control point 0 of this circle lies on the apex: it stays there.
  ASSERT_NEAR(Dist(circle.curve().controlPts[0], apex), 0.0, 1e-15);
  // Turning a length into a factor divides by the distance to the apex, which is about zero for
  // this point, so both modes are tried.
  for (int relative : {0, 1}) {
    Obj cone;
    ASSERT_EQ(KGSU_CreateCone(apex, &circle.curve(), 0.5, 2.0, relative, cone.get()), 0);
    EXPECT_NEAR(Dist(cone.surface().controlPts[0][0], apex), 0.0, 1e-14);
    EXPECT_NEAR(Dist(cone.surface().controlPts[1][0], apex), 0.0, 1e-14);
  }
}

TEST(Cones, APolynomialCurveWithoutWeightsGetsWeightsOne) {
  // A polynomial B-spline may come without weights (they are not read).
  const t3DPoint apex{0, 0, 5};
  t3DPoint pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  double knots[5] = {0, 0, 1, 2, 2};
  // The record points at the local arrays, so the builder may read them but must not release them.
  const tBSplineCurve curve{BT_POLYNOMIAL, 2, 5, knots, 3, pts, nullptr, 0.0, 2.0};
  Obj s;
  ASSERT_EQ(KGSU_CreateCone(apex, &curve, 0.5, 1.0, 1, s.get()), 0);
  EXPECT_EQ(s.surface().bspType, BT_POLYNOMIAL);
  for (int r = 0; r < 2; ++r)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(s.surface().weights[r][j], 1.0);
  // Half way from the apex (0, 0, 5) to (1, 0, 0).
  EXPECT_NEAR(Dist(s.surface().controlPts[0][1], {0.5, 0, 2.5}), 0.0, 1e-15);
}

}  // namespace KORVEL_UNITY_ID
