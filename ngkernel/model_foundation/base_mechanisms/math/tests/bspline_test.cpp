// B-spline basis functions and the B-spline surface template: against a
// Cox-de Boor recursion written here and against Open CASCADE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/math/bspline_basis.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_base.h"
#include "testsupport/model_error.h"
#include "testsupport/occt_bspline.h"

namespace KORVEL_UNITY_ID {

using NSModelFoundation::BSplineSurfaceBase;
using NSModelFoundation::computeBasisDerivatives;
using NSModelFoundation::findKnotSpan;
using Knots = std::vector<double>;
using Net = std::vector<std::vector<Point3d>>;

// N(i, p) at u by the Cox-de Boor recursion (0/0 = 0), on the half-open
// spans, with the last non-empty span closed at its right end.
double CoxDeBoor(int i, int p, double u, const Knots& t) {
  if (p == 0) {
    const double last = t.back();
    if (u == last) {
      // The last non-empty span holds the right end.
      int k = static_cast<int>(t.size()) - 2;
      while (k > 0 && t[k] == last) --k;
      return i == k ? 1.0 : 0.0;
    }
    return t[i] <= u && u < t[i + 1] ? 1.0 : 0.0;
  }
  double result = 0;
  if (t[i + p] != t[i]) result += (u - t[i]) / (t[i + p] - t[i]) * CoxDeBoor(i, p - 1, u, t);
  if (t[i + p + 1] != t[i + 1])
    result += (t[i + p + 1] - u) / (t[i + p + 1] - t[i + 1]) * CoxDeBoor(i + 1, p - 1, u, t);
  return result;
}

// The k-th derivative of N(i, p) by the derivative recursion.
double CoxDeBoorDerivative(int i, int p, int k, double u, const Knots& t) {
  if (k == 0) return CoxDeBoor(i, p, u, t);
  if (p == 0) return 0.0;
  double result = 0;
  if (t[i + p] != t[i])
    result += p / (t[i + p] - t[i]) * CoxDeBoorDerivative(i, p - 1, k - 1, u, t);
  if (t[i + p + 1] != t[i + 1])
    result -= p / (t[i + p + 1] - t[i + 1]) * CoxDeBoorDerivative(i + 1, p - 1, k - 1, u, t);
  return result;
}

// A clamped knot vector of `order` over [a, b] with random interior knots,
// some repeated (at most order - 1 times).
Knots RandomKnots(std::mt19937& rng, int order, int interior, double a = 0, double b = 1) {
  std::uniform_real_distribution<double> unit(a, b);
  std::uniform_int_distribution<int> repeat(1, std::max(1, order - 1));
  Knots knots(order, a);
  Knots inner;
  while (static_cast<int>(inner.size()) < interior) {
    const double t = unit(rng);
    for (int r = repeat(rng); r > 0 && static_cast<int>(inner.size()) < interior; --r)
      inner.push_back(t);
  }
  std::sort(inner.begin(), inner.end());
  knots.insert(knots.end(), inner.begin(), inner.end());
  knots.insert(knots.end(), order, b);
  return knots;
}

TEST(BSplineBasisTest, SpanSearchTable) {
  const Knots bezier = {0, 0, 0, 0, 1, 1, 1, 1};
  const Knots split = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  struct Case {
    const Knots* knots;
    double u;
    int span;
  } cases[] = {
      {&bezier, 0.0, 3}, {&bezier, 0.5, 3}, {&bezier, 1.0, 3}, {&split, 0.0, 3},
      {&split, 0.49, 3}, {&split, 0.5, 4},  {&split, 1.0, 4},  {&split, -0.1, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(findKnotSpan(c.u, *c.knots, 4), c.span) << c.u;
  // The unrolled search equals a plain linear search on long vectors.
  std::mt19937 rng(7);
  const Knots knots = RandomKnots(rng, 3, 41);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 500; ++n) {
    const double u = unit(rng);
    const int span = findKnotSpan(u, knots, 3);
    EXPECT_LE(knots[span], u);
    EXPECT_LT(u, knots[span + 1]);
  }
}

TEST(BSplineBasisTest, CubicBezierAtTheMiddle) {
  const Knots knots = {0, 0, 0, 0, 1, 1, 1, 1};
  double values[4];
  double derivatives[8];
  computeBasisDerivatives(3, 0.5, knots, 4, values, derivatives, 1);
  const double expected[4] = {0.125, 0.375, 0.375, 0.125};
  const double slopes[4] = {-0.75, -0.75, 0.75, 0.75};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(values[i], expected[i]);
    EXPECT_DOUBLE_EQ(derivatives[i], expected[i]);
    EXPECT_DOUBLE_EQ(derivatives[4 + i], slopes[i]);
  }
  // Order 2 after order 4: the tables stay at 4, the basis is linear.
  const Knots linear = {0, 0, 0.5, 1, 1};
  computeBasisDerivatives(2, 0.75, linear, 2, values, nullptr, 0);
  EXPECT_GE(NSModelFoundation::basisWorkTableOrder(), 4);
  EXPECT_DOUBLE_EQ(values[0], 0.5);
  EXPECT_DOUBLE_EQ(values[1], 0.5);
}

// Orders 1 to 6, repeated interior knots, derivatives up to 3 (rows above
// the degree zero): against the recursion; values sum to 1, derivatives
// to 0.
TEST(BSplineBasisTest, MatchesCoxDeBoorOnRandomKnots) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int order = 1; order <= 6; ++order) {
    for (int trial = 0; trial < 20; ++trial) {
      const Knots knots = RandomKnots(rng, order, 2 + trial % 7, -1.0, 2.0);
      const int p = order - 1;
      for (int n = 0; n < 20; ++n) {
        const double u = n == 0 ? knots.back() : -1.0 + 3.0 * unit(rng);
        const int span = findKnotSpan(u, knots, order);
        const int count = 1 + n % 3;
        std::vector<double> values(order), derivatives(4 * order, -99.0);
        computeBasisDerivatives(span, u, knots, order, values.data(), derivatives.data(), count);
        double sum = 0, slope = 0;
        for (int j = 0; j <= p; ++j) {
          const int i = span - p + j;
          const double scale = 1.0;
          EXPECT_NEAR(values[j], CoxDeBoor(i, p, u, knots), 1e-12 * scale) << order << " " << u;
          for (int k = 0; k <= count; ++k) {
            const double ref = k > p ? 0.0 : CoxDeBoorDerivative(i, p, k, u, knots);
            EXPECT_NEAR(derivatives[k * order + j], ref, 1e-9 * std::max(1.0, std::fabs(ref)))
                << "order " << order << " k " << k << " u " << u;
          }
          sum += values[j];
          slope += derivatives[order + j];
        }
        EXPECT_NEAR(sum, 1.0, 1e-14);
        EXPECT_NEAR(slope, 0.0, 1e-9);
      }
    }
  }
}

// ------------------------------------------------------------ the surface

struct RandomSurface {
  Net net;
  std::vector<std::vector<double>> weights;
  Knots u, v;
  int u_order, v_order;
};

RandomSurface MakeRandomSurface(std::mt19937& rng, int u_order, int v_order, bool rational) {
  std::uniform_real_distribution<double> coord(-10, 10), weight(0.3, 3.0);
  RandomSurface s;
  s.u_order = u_order;
  s.v_order = v_order;
  s.u = RandomKnots(rng, u_order, 5);
  s.v = RandomKnots(rng, v_order, 4);
  const int rows = static_cast<int>(s.u.size()) - u_order;
  const int columns = static_cast<int>(s.v.size()) - v_order;
  s.net.assign(rows, std::vector<Point3d>(columns));
  if (rational) s.weights.assign(rows, std::vector<double>(columns));
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      s.net[i][j] = Point3d(coord(rng), coord(rng), coord(rng));
      if (rational) s.weights[i][j] = weight(rng);
    }
  }
  return s;
}

bool Near(const Point3d& a, const Point3d& b, double rel) {
  const double scale = std::max(1.0, (b - Point3d()).length());
  return (a - b).length() <= rel * scale;
}
bool Near(const Vector3d& a, const Vector3d& b, double rel) {
  const double scale = std::max(1.0, b.length());
  return (a - b).length() <= rel * scale;
}

TEST(BSplineSurfaceBaseTest, MatchesOpenCascadeOnRandomSurfaces) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0, 1);
  const int shapes[][2] = {{4, 4}, {2, 4}, {3, 5}, {5, 2}};
  for (bool rational : {false, true}) {
    for (const auto& shape : shapes) {
      const RandomSurface s = MakeRandomSurface(rng, shape[0], shape[1], rational);
      BSplineSurfaceBase<Point3d> surface(s.net, s.weights, s.u, s.v, s.u_order, s.v_order);
      Handle(Geom_BSplineSurface) occt =
          korvel_test::MakeOcctSurface(s.net, s.weights, s.u, s.v, s.u_order, s.v_order);
      for (int n = 0; n < 1000; ++n) {
        const double u = n == 0 ? 1.0 : unit(rng), v = n == 0 ? 1.0 : unit(rng);
        gp_Pnt p;
        gp_Vec du, dv;
        occt->D1(u, v, p, du, dv);
        ASSERT_TRUE(Near(surface.eval(u, v), korvel_test::ToPoint(p), 1e-12))
            << rational << " " << u << " " << v;
        const auto [su, sv] = surface.getFirstDerivatives(u, v);
        ASSERT_TRUE(Near(su, korvel_test::ToVector(du), 1e-12)) << rational << " " << u << " " << v;
        ASSERT_TRUE(Near(sv, korvel_test::ToVector(dv), 1e-12)) << rational << " " << u << " " << v;
      }
    }
  }
}

TEST(BSplineSurfaceBaseTest, PullsParametersInByAtMostOneTenMillionth) {
  const Net net = {{Point3d(0, 0, 0), Point3d(0, 1, 0)}, {Point3d(1, 0, 0), Point3d(1, 1, 1)}};
  BSplineSurfaceBase<Point3d> surface(net, {}, {0, 0, 1, 1}, {0, 0, 1, 1}, 2, 2);
  EXPECT_DOUBLE_EQ(surface.eval(-5e-8, 0.5).x(), 5e-8);
  EXPECT_DOUBLE_EQ(surface.eval(0.5, 1 + 5e-8).y(), 1 - 5e-8);
  EXPECT_EQ(korvel_test::ErrorOf([&] { surface.eval(-2e-7, 0.5); }), 45);
  EXPECT_EQ(korvel_test::ErrorOf([&] { surface.eval(0.5, 1 + 2e-7); }), 46);
  EXPECT_EQ(korvel_test::ErrorOf([&] { surface.getFirstDerivatives(NAN, 0.5); }), 45);
  EXPECT_EQ(korvel_test::ErrorOf([&] { surface.eval(0.5, NAN); }), 46);
}

TEST(BSplineSurfaceBaseTest, RefusesInconsistentDefinitions) {
  const Net net2(2, std::vector<Point3d>(2));
  const Knots k = {0, 0, 1, 1};
  const std::vector<std::vector<double>> no_weights;
  struct Case {
    const char* what;
    Net net;
    std::vector<std::vector<double>> weights;
    Knots u, v;
    long error;
  } cases[] = {
      {"one u knot too many", net2, no_weights, {0, 0, 0.5, 1, 1}, k, 48},
      {"one v knot too few", net2, no_weights, k, {0, 0, 1}, 49},
      {"weight row missing", net2, {{1, 1}}, k, k, 50},
      {"weight row short", net2, {{1, 1}, {1}}, k, k, 50},
      {"zero weight", net2, {{1, 1}, {1, 0}}, k, k, 50},
      {"NaN weight", net2, {{1, 1}, {NAN, 1}}, k, k, 50},
      {"empty net", Net(), no_weights, k, k, 50},
      {"ragged net", {{Point3d(), Point3d()}, {Point3d()}}, no_weights, k, k, 50},
      {"decreasing u knots", net2, no_weights, {0, 1, 0, 1}, k, 48},
      {"u knots not clamped", net2, no_weights, {0, 0.5, 1, 1}, k, 48},
      {"v knots not clamped", net2, no_weights, k, {0, 0, 0.5, 1}, 49},
      {"NaN v knot", net2, no_weights, k, {0, 0, NAN, 1}, 49},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(korvel_test::ErrorOf(
                  [&] { BSplineSurfaceBase<Point3d> surface(c.net, c.weights, c.u, c.v, 2, 2); }),
              c.error)
        << c.what;
  }
  // Fewer rows than the order: accepted, not evaluable, the net is there.
  const Net one_row = {{Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(2, 0, 0), Point3d(3, 0, 0)}};
  BSplineSurfaceBase<Point3d> flat(one_row, {}, {0, 0, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, 4, 4);
  EXPECT_FALSE(flat.isEvaluable());
  EXPECT_EQ(flat.getCtrlPoints(), one_row);
  EXPECT_EQ(korvel_test::ErrorOf([&] { flat.eval(0.5, 0.5); }), 45);
  EXPECT_EQ(korvel_test::ErrorOf([&] { flat.getFirstDerivatives(0.5, 0.5); }), 45);
}

}  // namespace KORVEL_UNITY_ID
