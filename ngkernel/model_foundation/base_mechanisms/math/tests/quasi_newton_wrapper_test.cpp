#include "ngkernel/model_foundation/base_mechanisms/math/quasi_newton_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "base/quasinewton.h"
#include "base/wrunit.h"
#include "testsupport/trace_capture.h"

using NSModelFoundation::QuasiNewtonWrapper;
using Vec = std::vector<double>;

namespace KORVEL_UNITY_ID {

// A user from plain functions that records every point it is handed.
class User : public QuasiNewtonWrapper::QuasiNewtonUser {
 public:
  std::function<double(const Vec&)> f;
  std::function<Vec(const Vec&)> g;
  Vec lower, upper;
  mutable std::vector<Vec> seen;
  mutable int fCalls = 0, gCalls = 0;

  double computeFunc(const Vec& x) const override {
    ++fCalls;
    seen.push_back(x);
    return f(x);
  }
  Vec computeDerivative(const Vec& x) const override {
    ++gCalls;
    seen.push_back(x);
    return g(x);
  }
  void getLimits(int i, double& lo, double& up) const override {
    lo = lower[i];
    up = upper[i];
  }
};

double Rosen(const Vec& x) {
  double s = 0;
  for (size_t i = 0; i + 1 < x.size(); ++i)
    s += 100 * std::pow(x[i + 1] - x[i] * x[i], 2) + std::pow(1 - x[i], 2);
  return s;
}
Vec RosenGrad(const Vec& x) {
  Vec g(x.size(), 0.0);
  for (size_t i = 0; i + 1 < x.size(); ++i) {
    g[i] += -400 * x[i] * (x[i + 1] - x[i] * x[i]) - 2 * (1 - x[i]);
    g[i + 1] += 200 * (x[i + 1] - x[i] * x[i]);
  }
  return g;
}

// Rosenbrock in [-2, 2]^2 with x1 <= 0.5: the optimum is (0.5, 0.25).
User BoundedRosenbrock() {
  User u;
  u.f = Rosen;
  u.g = RosenGrad;
  u.lower = {-2, -2};
  u.upper = {0.5, 2};
  return u;
}

// The same problem through qnalg directly, with the wrapper's defaults.
const User* g_direct = nullptr;
void DirectF(const std::int32_t* n, const double* x, double* f) {
  *f = g_direct->f(Vec(x, x + *n));
}
void DirectG(const std::int32_t*, const std::int32_t* n, const double* x, double* g) {
  const Vec v = g_direct->g(Vec(x, x + *n));
  for (int i = 0; i < *n; ++i) g[i] = v[i];
}

TEST(QuasiNewtonWrapper, ReproducesDirectRunsWithItsDefaults) {
  const User user = BoundedRosenbrock();
  QuasiNewtonWrapper w;
  Vec x = {-1.2, 1.0};
  double minimum = -1;
  EXPECT_EQ(w.minimize(x, user, minimum), 0);
  int level = 0;
  WRUNIT_GetMessageLevel(&level);
  EXPECT_EQ(level, -1);  // the default message level was set for the run

  g_direct = &user;
  std::int32_t n = 2, maxit = 50, mode = 1, nfrei, nakut, nakob, ifail, ifrei[2], iakut[2],
               iakob[2];
  const double tol = 1e-6, eps = 1e-6, epsls = 1e-4;
  Vec xd = {-1.2, 1.0}, g(2), gfr(2), h(4), p(2);
  double f = 0;
  QNALG(&n, &n, &maxit, &mode, DirectF, DirectG, user.lower.data(), user.upper.data(), &tol,
        xd.data(), &f, g.data(), gfr.data(), h.data(), p.data(), &nfrei, ifrei, &nakut, iakut,
        &nakob, iakob, &eps, &epsls, &ifail);
  EXPECT_TRUE(ifail == 0 || ifail == 1 || ifail == 6) << ifail;
  EXPECT_EQ(x, xd);
  EXPECT_EQ(minimum, f);

  EXPECT_EQ(x[0], 0.5);
  EXPECT_NEAR(x[1], 0.25, 1e-4);
  EXPECT_NEAR(minimum, 0.25, 1e-8);
}

TEST(QuasiNewtonWrapper, IterationLimitAndSettings) {
  // The chained Rosenbrock function of 30 variables needs more than 50
  // iterations from the classical start.
  User user;
  const int n = 30;
  user.f = Rosen;
  user.g = RosenGrad;
  user.lower.assign(n, -2);
  user.upper.assign(n, 2);
  Vec start(n);
  for (int i = 0; i < n; ++i) start[i] = i % 2 ? 1.0 : -1.2;
  QuasiNewtonWrapper w;
  Vec x = start;
  double minimum = 0;
  EXPECT_EQ(w.minimize(x, user, minimum), 2);
  EXPECT_EQ(user.gCalls, 51);  // the start and 50 steps

  user.gCalls = 0;
  w.setMaxIterations(3);
  w.setMsgLevel(0);
  x = start;
  EXPECT_EQ(w.minimize(x, user, minimum), 2);
  EXPECT_EQ(user.gCalls, 4);
  int level = -5;
  WRUNIT_GetMessageLevel(&level);
  EXPECT_EQ(level, 0);

  // Loose epsilons stop earlier than tight ones.
  w.setMaxIterations(1000);
  int calls[2];
  for (int k = 0; k < 2; ++k) {
    w.setEpsilons(k == 0 ? 1e-2 : 1e-10, 1e-4, 1e-6);
    user.gCalls = 0;
    x = start;
    EXPECT_EQ(w.minimize(x, user, minimum), 0);
    calls[k] = user.gCalls;
  }
  EXPECT_LT(calls[0], calls[1]);
}

TEST(QuasiNewtonWrapper, StartOutsideIsClampedAndSoIsTheResult) {
  User user = BoundedRosenbrock();
  QuasiNewtonWrapper w;
  Vec x = {3.0, -7.0};
  double minimum = 0;
  korvel_test::TraceCapture trace(0);
  // The routine moves the start into the box and reports that with its code
  // 11 when the run converges; the wrapper counts 11 as a failure.
  EXPECT_EQ(w.minimize(x, user, minimum), 1);
  ASSERT_FALSE(user.seen.empty());
  for (const Vec& p : user.seen) {
    EXPECT_GE(p[0], -2.0);
    EXPECT_LE(p[0], 0.5);
    EXPECT_GE(p[1], -2.0);
    EXPECT_LE(p[1], 2.0);
  }
  EXPECT_EQ(x[0], 0.5);
  EXPECT_NEAR(x[1], 0.25, 1e-4);
}

TEST(QuasiNewtonWrapper, FailuresOfTheUserAndOfTheRoutine) {
  struct Case {
    const char* name;
    bool throwF, throwG, shortG;
    int n;
  };
  const std::vector<Case> cases = {{"value throws", true, false, false, 2},
                                   {"gradient throws", false, true, false, 2},
                                   {"gradient too short", false, false, true, 2},
                                   {"no variables", false, false, false, 0},
                                   {"too many variables", false, false, false, 121}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    User user;
    user.f = [&](const Vec& x) -> double {
      if (c.throwF) throw std::runtime_error("value");
      double s = 0;
      for (double v : x) s += (v - 0.2) * (v - 0.2);
      return s;
    };
    user.g = [&](const Vec& x) -> Vec {
      if (c.throwG) throw 7;
      Vec g(c.shortG ? 1 : x.size());
      for (size_t i = 0; i < g.size(); ++i) g[i] = 2 * (x[i] - 0.2);
      return g;
    };
    user.lower.assign(c.n, 0.0);
    user.upper.assign(c.n, 1.0);
    QuasiNewtonWrapper w;
    Vec x(c.n, 5.0);  // outside: every result comes back clamped
    double minimum = -1;
    korvel_test::TraceCapture trace(0);
    EXPECT_EQ(w.minimize(x, user, minimum), 1);
    for (double v : x) {
      EXPECT_GE(v, 0.0);
      EXPECT_LE(v, 1.0);
    }
  }
}

TEST(QuasiNewtonWrapper, NestedMinimisationIsRefusedAndLeavesTheOuterRunAlone) {
  const User plain = BoundedRosenbrock();
  QuasiNewtonWrapper reference;
  Vec xr = {-1.2, 1.0};
  double fr = 0;
  const int rr = reference.minimize(xr, plain, fr);

  User outer = BoundedRosenbrock();
  User inner = BoundedRosenbrock();
  QuasiNewtonWrapper innerWrapper;
  int innerResult = -1;
  Vec innerX = {0.1, 0.1};
  double innerMin = 42;
  outer.f = [&](const Vec& x) {
    if (innerResult == -1) innerResult = innerWrapper.minimize(innerX, inner, innerMin);
    return Rosen(x);
  };
  QuasiNewtonWrapper w;
  Vec x = {-1.2, 1.0};
  double f = 0;
  EXPECT_EQ(w.minimize(x, outer, f), rr);
  EXPECT_EQ(innerResult, 1);
  EXPECT_EQ(inner.fCalls + inner.gCalls, 0);
  EXPECT_EQ(innerX, (Vec{0.1, 0.1}));
  EXPECT_EQ(innerMin, 42);
  EXPECT_EQ(x, xr);
  EXPECT_EQ(f, fr);

  // Once the outer run is over, the inner wrapper works again.
  EXPECT_EQ(innerWrapper.minimize(innerX, inner, innerMin), 0);
}

}  // namespace KORVEL_UNITY_ID
