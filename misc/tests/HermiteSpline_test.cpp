// Hermite way-point paths against their closed forms and against scipy's
// cubic Hermite spline and quadrature.
#include "misc/autonom/HermiteSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "misc/tests/autonom_test_support.h"

namespace KORVEL_UNITY_ID {

// A point on the path and the direction of travel there, in the order of the getters' output
// arguments.
struct Pose {
  double x, y, z, dx, dy, dz;
};

// Queries by spline parameter, which starts at 1 on the first point and grows by 1 per point. A
// wrong return code is reported together with u but does not stop the test.
Pose At(const CHermiteSpline& s, double u, HSReturnCode expect = HS_OK) {
  Pose p{};
  EXPECT_EQ(s.getPositionAt(u, p.x, p.y, p.z, p.dx, p.dy, p.dz), expect) << u;
  return p;
}

// Queries by arc length from the start. With raw set, the direction comes back without being
// normalised or rounded.
Pose AtDistance(const CHermiteSpline& s, double d, bool raw = false) {
  Pose p{};
  EXPECT_EQ(s.getPositionAtDistance(d, p.x, p.y, p.z, p.dx, p.dy, p.dz, raw), HS_OK) << d;
  return p;
}

TEST(HermiteSpline, RefusedInputLeavesTheSplineEmpty) {
  CHermiteSpline s;
  // A valid spline is loaded first, so that the checks below prove a refused call clears the
  // earlier state. Tangents are the first argument and points the second, both flat lists of x, y,
  // z.
  ASSERT_EQ(s.initialize({0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0}), HS_OK);
  EXPECT_EQ(s.initialize({0, 0, 0}, {0, 0, 0, 1, 0, 0}), HS_LENGTH_MISMATCH);
  EXPECT_EQ(s.getPointCount(), 0);
  EXPECT_EQ(s.getSplineLength(), 0.0);
  // Both lists hold one point, so the lengths agree and the point count alone causes the refusal.
  EXPECT_EQ(s.initialize({1, 0, 0}, {5, 5, 5}), HS_TOO_FEW_POINTS);
  EXPECT_EQ(s.getCurve(), nullptr);
  // Starts from ones, so the zero sum shows that the failing call overwrites its outputs.
  Pose p{1, 1, 1, 1, 1, 1};
  EXPECT_NE(s.getPositionAtDistance(0.5, p.x, p.y, p.z, p.dx, p.dy, p.dz), HS_OK);
  EXPECT_EQ(p.x + p.y + p.z + p.dx + p.dy + p.dz, 0.0);
}

TEST(HermiteSpline, TwoPointClosedForms) {
  // With the first tangent (1, 0, 0): P(s) = (s, 0, 0).
  CHermiteSpline line;
  // The zero tangent at the last point counts as not given and is replaced by the chord (1, 0, 0).
  // Equal tangents and chord make the cubic collapse to a straight line.
  ASSERT_EQ(line.initialize({1, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}), HS_OK);
  EXPECT_NEAR(line.getSplineLength(), 1.0, 1e-9);
  // Distance 0.5 and 50 percent name the same point because the length is 1, so one set of checks
  // serves both queries.
  for (const Pose& p : {AtDistance(line, 0.5), [&] {
                          Pose q{};
                          EXPECT_EQ(line.getPositionAtnPercent(50, q.x, q.y, q.z, q.dx, q.dy, q.dz),
                                    HS_OK);
                          return q;
                        }()}) {
    EXPECT_NEAR(p.x, 0.5, 1e-4);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_EQ(p.dx, 1.0);
    EXPECT_EQ(p.dy, 0.0);
  }
  // Without tangents: zero start tangent, chord end tangent, P(s) = 2s^2 - s^3.
  CHermiteSpline curve;
  // For example s = 0.5 gives 2 * 0.25 - 0.125 = 0.375, reached at parameter 1.5.
  ASSERT_EQ(curve.initialize({0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}), HS_OK);
  for (double s : {0.0, 0.25, 0.5, 0.9, 1.0})
    EXPECT_NEAR(At(curve, 1 + s).x, 2 * s * s - s * s * s, 1e-12) << s;
  // Clamped parameters; at the end the direction is taken backwards.
  EXPECT_EQ(At(curve, -3).x, 0.0);
  const Pose end = At(curve, 9);
  EXPECT_EQ(end.x, 1.0);
  EXPECT_EQ(end.dx, 1.0);
  // Percent and distance clamp too.
  Pose q{};
  ASSERT_EQ(curve.getPositionAtnPercent(250, q.x, q.y, q.z, q.dx, q.dy, q.dz), HS_OK);
  EXPECT_NEAR(q.x, 1.0, 1e-4);
  EXPECT_EQ(AtDistance(curve, -5).x, 0.0);
  // Directions are rounded to three decimals.
  CHermiteSpline diagonal;
  // Both tangents equal the chord, so the path is (s, s, 0) and the unit direction is 0.7071 in x
  // and y, which rounds to exactly 0.707.
  ASSERT_EQ(diagonal.initialize({1, 1, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0}), HS_OK);
  const Pose d = At(diagonal, 1.5);
  EXPECT_EQ(d.dx, 0.707);
  EXPECT_EQ(d.dy, 0.707);
  // The raw direction is the difference over 0.001 of the parameter.
  const Pose raw = AtDistance(diagonal, 0.0, true);
  // x equals s on this path, so a step of 0.001 in the parameter moves x by 0.001.
  EXPECT_NEAR(raw.dx, 0.001, 1e-12);
}

TEST(HermiteSpline, ACoincidentPairWithoutTangentIsConstantWithZeroDirection) {
  CHermiteSpline s;
  ASSERT_EQ(s.initialize({0, 0, 0, 0, 0, 0}, {2, 3, 4, 2, 3, 4}), HS_OK);
  // Order 1 means that the constant term alone is kept. The direction is then a zero difference,
  // and normalising it would give NaN, which the comparisons with 0.0 below would catch.
  ASSERT_EQ(s.getCurve()->segments[0].order, 1);
  EXPECT_EQ(s.getSplineLength(), 0.0);
  for (const Pose& p : {At(s, 1.5), AtDistance(s, 0.0)}) {
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(p.z, 4.0);
    EXPECT_EQ(p.dx, 0.0);
    EXPECT_EQ(p.dy, 0.0);
    EXPECT_EQ(p.dz, 0.0);
  }
}

TEST(HermiteSpline, PositionsAndDistancesAgainstScipy) {
  const std::vector<double> points = {0,  0,   0,    400, 100,  0,    700, 600,
                                      50, 600, 1100, 0,   1500, 1300, 0};
  std::vector<double> tangents(points.size(), 0.0);
  tangents[0] = 200;  // the heading at the start
  // Index 7 is the y component of the third point. The entries left at zero are filled in by the
  // spline itself.
  tangents[7] = 300;  // a given interior tangent
  CHermiteSpline s;
  ASSERT_EQ(s.initialize(tangents, points), HS_OK);
  const int n = 5;
  // The spline's own tangents, from its coefficients (unit knot spacing).
  std::vector<double> input = {static_cast<double>(n)};
  // A segment's derivative at its local start is c[1], which gives the tangent at each point but
  // the last. No segment starts at the last point, so the final segment is evaluated at its local
  // end 1, giving c1 + 2 c2 + 3 c3.
  for (int i = 0; i < n; ++i) {
    const auto& seg = s.getCurve()->segments[std::min(i, n - 2)];
    const auto& c = seg.coefficients;
    if (i < n - 1) {
      input.insert(input.end(), {c[1].x, c[1].y, c[1].z});
    } else {
      input.insert(input.end(), {c[1].x + 2 * c[2].x + 3 * c[3].x, c[1].y + 2 * c[2].y + 3 * c[3].y,
                                 c[1].z + 2 * c[2].z + 3 * c[3].z});
    }
  }
  // The script slices the input by position: the count, then 15 tangent values, then 15
  // coordinates. A change of order here needs the same change there.
  input.insert(input.end(), points.begin(), points.end());
  korvel_test::TempDir dir;
  // The reference gets its tangents from the spline under test, so this compares evaluation and
  // arc length, not the choice of tangents. The interior knots are passed to quad as break points
  // because the speed is not smooth there.
  const std::vector<double> oracle = autonom_test::Python(dir, R"(
from scipy.interpolate import CubicHermiteSpline
from scipy.integrate import quad
n = int(data[0])
t = data[1:1 + 3 * n].reshape(n, 3)
p = data[1 + 3 * n:].reshape(n, 3)
k = np.arange(1, n + 1, dtype=float)
h = CubicHermiteSpline(k, p, t)
u = np.linspace(1, n, 1000)
speed = lambda x: np.linalg.norm(h(x, 1))
lengths = [quad(speed, 1, b, limit=200, points=k[1:-1][k[1:-1] < b])[0] for b in [1.5, 2.7, 3.2, 4.9, n]]
put(np.concatenate([h(u).ravel(), lengths]))
)",
                                                          input);
  // 1000 points of three values and then five lengths. This must be fatal, since the loops below
  // index into the result.
  ASSERT_EQ(oracle.size(), 3000u + 5u);
  for (int i = 0; i < 1000; ++i) {
    // The same grid as linspace(1, n, 1000) in the script, so i = 999 lands on the last knot, 5.
    const double u = 1.0 + (n - 1) * i / 999.0;
    const Pose p = At(s, u);
    EXPECT_NEAR(p.x, oracle[3 * i], 1e-9) << u;
    EXPECT_NEAR(p.y, oracle[3 * i + 1], 1e-9) << u;
    EXPECT_NEAR(p.z, oracle[3 * i + 2], 1e-9) << u;
  }
  // Entry 3004 is the length up to the last knot. Lengths get a wider tolerance than positions,
  // which are compared to 1e-9.
  EXPECT_NEAR(s.getSplineLength(), oracle[3004], 0.02);
  // Walking the arc length of a parameter arrives at that parameter's point.
  const double params[] = {1.5, 2.7, 3.2, 4.9};
  for (int j = 0; j < 4; ++j) {
    const Pose walked = AtDistance(s, oracle[3000 + j]);
    const Pose there = At(s, params[j]);
    EXPECT_NEAR(std::hypot(walked.x - there.x, walked.y - there.y, walked.z - there.z), 0.0, 0.05)
        << params[j];
  }
}

}  // namespace KORVEL_UNITY_ID
