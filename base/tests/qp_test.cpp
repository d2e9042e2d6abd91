#include "base/qp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testsupport/kkt_check.h"
#include "testsupport/trace_capture.h"

namespace {

using korvel_test::CheckKkt;
using korvel_test::QpKktPoint;
using korvel_test::TraceCapture;
using Vec = std::vector<double>;

constexpr double kBig = 1e20;

// A QP in the solver's form: H and A by columns (leading dimensions n, m).
struct Qp {
  int n = 0, m = 0;
  Vec h, c, a, lower, upper;
  bool lp = false;
};

struct Result {
  std::int32_t flag = 77, itn = -1;
  Vec x, mult;
  std::vector<std::int32_t> istate;
  double obj = 0, nrmg = -1, ztgnrm = -1;
};

Result Solve(const Qp& qp, const Vec& x0, bool cold = true,
             const std::vector<std::int32_t>& istate0 = {}, bool vertex = false, int maxitn = 100) {
  Result r;
  r.x = x0;
  r.mult.assign(qp.n + qp.m, 0.0);
  r.istate = istate0;
  r.istate.resize(qp.n + qp.m, 0);
  Vec featol(qp.n + qp.m, 1e-8);
  const std::int32_t n = qp.n, m = qp.m, lda = std::max(1, qp.m), maxit = maxitn;
  const std::int32_t c = cold ? -1 : 0, lp = qp.lp ? -1 : 0, vx = vertex ? -1 : 0;
  std::int32_t ldh = qp.n;
  const double big = kBig;
  Vec a = qp.a;
  if (a.empty()) a.assign(1, 0.0);
  Vec h = qp.h;
  if (h.empty()) h.assign(static_cast<size_t>(qp.n) * qp.n, 0.0);
  QPDIW(&maxit, &n, &m, &lda, a.data(), qp.c.data(), &ldh, nullptr, h.data(), QPHPRD,
        qp.lower.data(), qp.upper.data(), &big, featol.data(), r.istate.data(), &c, &lp, &vx,
        r.x.data(), &r.obj, r.mult.data(), &r.itn, &r.nrmg, &r.ztgnrm, &r.flag);
  return r;
}

void ExpectOptimal(const Qp& qp, const Result& r, double tol = 1e-8) {
  ASSERT_TRUE(r.flag == 0 || r.flag == -1) << "flag " << r.flag;
  const auto report = CheckKkt(QpKktPoint(qp.n, qp.m, qp.lp ? Vec{} : qp.h, qp.c, qp.a, qp.lower,
                                          qp.upper, kBig, r.x.data(), r.mult.data()));
  EXPECT_TRUE(report.Holds(tol)) << report.Describe();
}

double Objective(const Qp& qp, const Vec& x) {
  double f = 0;
  for (int i = 0; i < qp.n; ++i) {
    f += qp.c[i] * x[i];
    if (!qp.lp)
      for (int k = 0; k < qp.n; ++k) f += 0.5 * x[i] * qp.h[i + k * qp.n] * x[k];
  }
  return f;
}

// Hock–Schittkowski problems whose objectives are quadratic and whose
// constraints are linear.
Qp Hs21() {
  Qp q;
  q.n = 2;
  q.m = 1;
  q.h = {0.02, 0, 0, 2};
  q.c = {0, 0};
  q.a = {10, -1};
  q.lower = {2, -50, 10};
  q.upper = {50, 50, kBig};
  return q;
}

Qp Hs35() {
  Qp q;
  q.n = 3;
  q.m = 1;
  q.h = {4, 2, 2, 2, 4, 0, 2, 0, 2};
  q.c = {-8, -6, -4};
  q.a = {1, 1, 2};
  q.lower = {0, 0, 0, -kBig};
  q.upper = {kBig, kBig, kBig, 3};
  return q;
}

Qp Hs76() {
  Qp q;
  q.n = 4;
  q.m = 3;
  q.h = {2, 0, -1, 0, 0, 1, 0, 0, -1, 0, 2, 1, 0, 0, 1, 1};
  q.c = {-1, -3, 1, -1};
  q.a = {1, 3, 0, 2, 1, 1, 1, 2, 4, 1, -1, 0};
  q.lower = {0, 0, 0, 0, -kBig, -kBig, 1.5};
  q.upper = {kBig, kBig, kBig, kBig, 5, 4, kBig};
  return q;
}

TEST(QpSolver, HockSchittkowskiProblems) {
  struct Case {
    const char* name;
    Qp qp;
    Vec x0, xstar;
    double fstar;  // without the problem's constant term
  } cases[] = {
      {"HS21", Hs21(), {-1, -1}, {2, 0}, 0.04},
      {"HS35", Hs35(), {0.5, 0.5, 0.5}, {4.0 / 3, 7.0 / 9, 4.0 / 9}, 1.0 / 9 - 9},
      {"HS76",
       Hs76(),
       {0.5, 0.5, 0.5, 0.5},
       {3.0 / 11, 23.0 / 11, 0, 6.0 / 11},
       -4.681818181818182},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool vertex : {false, true}) {
      const Result r = Solve(c.qp, c.x0, true, {}, vertex);
      ExpectOptimal(c.qp, r);
      for (int i = 0; i < c.qp.n; ++i) EXPECT_NEAR(r.x[i], c.xstar[i], 1e-7) << i;
      EXPECT_NEAR(r.obj, c.fstar, 1e-9);
      EXPECT_NEAR(Objective(c.qp, r.x), r.obj, 1e-12);
    }
  }
}

}  // namespace
