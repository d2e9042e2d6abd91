#include "base/qp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testsupport/degenerate_qp.h"
#include "testsupport/kkt_check.h"
#include "testsupport/trace_capture.h"

namespace KORVEL_UNITY_ID {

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
  Vec feasible;  // a point known to satisfy the constraints (random problems)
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

TEST(QpSolver, SolutionAtTheStartWithAVanishingObjective) {
  // The subproblem of a nonlinear solver standing on its optimum: the
  // solution is the zero step or a step of rounding size, the objective
  // there is zero or of the order of the rounding, and the projected
  // gradient is rounding noise.  The general constraint a·x >= 0 is active
  // at the start with a positive multiplier; c = 0.04·a + delta·v with v in
  // its null space.
  const Vec a = {1, 3, -2}, v = {3, -1, 0};
  for (double delta : {0.0, 1e-17, -2e-16, 1e-13, 1e-10}) {
    SCOPED_TRACE("delta " + std::to_string(delta));
    Qp qp;
    qp.n = 3;
    qp.m = 1;
    qp.h = {2, 0.5, 0, 0.5, 1, 0.2, 0, 0.2, 3};
    for (int i = 0; i < 3; ++i) qp.c.push_back(0.04 * a[i] + delta * v[i]);
    qp.a = a;
    qp.lower = {-50, -50, -50, 0};
    qp.upper = {50, 50, 50, kBig};
    for (bool vertex : {false, true}) {
      // Stationary to the solver's relative accuracy (1e-7 of the gradient).
      const Result r = Solve(qp, {0, 0, 0}, true, {}, vertex);
      ExpectOptimal(qp, r, 1e-8);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.x[i], 0.0, 1e-8) << i;
      EXPECT_NEAR(r.mult[3], 0.04, 1e-8);
    }
  }
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A strictly convex QP whose feasible set contains a known point: H = BᵀB +
// I/2, box bounds around the point (some missing, some fixed), general
// constraints around A times the point (one- or two-sided, some equalities),
// and a linear term that pushes the optimum onto the constraints.
Qp RandomQp(int n, int m, bool equalities, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1, 1), w(0.1, 2.0), pick(0, 1);
  Qp q;
  q.n = n;
  q.m = m;
  Vec b(static_cast<size_t>(n) * n);
  for (auto& v : b) v = u(rng);
  q.h.assign(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = i == j ? 0.5 : 0.0;
      for (int k = 0; k < n; ++k) s += b[k + i * n] * b[k + j * n];
      q.h[i + j * n] = s / n;
    }
  Vec xf(n);
  for (auto& v : xf) v = u(rng);
  q.feasible = xf;
  q.c.resize(n);
  for (auto& v : q.c) v = 3 * u(rng);
  q.a.resize(static_cast<size_t>(m) * n);
  for (auto& v : q.a) v = u(rng);
  for (int j = 0; j < n + m; ++j) {
    double v = xf[j < n ? j : 0];
    if (j >= n) {
      v = 0;
      for (int k = 0; k < n; ++k) v += q.a[(j - n) + k * m] * xf[k];
    }
    const double r = pick(rng);
    double lo = v - w(rng), up = v + w(rng);
    if (r < 0.15) lo = -kBig;
    if (r > 0.85) up = kBig;
    if (equalities && r > 0.45 && r < 0.5 && j >= n) lo = up = v;
    q.lower.push_back(lo);
    q.upper.push_back(up);
  }
  return q;
}

TEST(QpSolver, RandomStrictlyConvexProblems) {
  // Problems with equalities start at a feasible point; without them the
  // start is far outside and the feasibility phase runs first.
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> u(-3, 3);
  struct Size {
    int n, m;
  } sizes[] = {{1, 0}, {3, 2}, {8, 12}, {25, 40}, {60, 100}, {120, 220}};
  for (const auto& s : sizes) {
    for (int rep = 0; rep < (s.n > 60 ? 2 : 6); ++rep) {
      const bool equalities = rep % 2 == 0;
      SCOPED_TRACE(std::to_string(s.n) + "x" + std::to_string(s.m) + " #" + std::to_string(rep));
      const Qp qp = RandomQp(s.n, s.m, equalities, rng);
      Vec x0 = qp.feasible;
      if (!equalities)
        for (auto& v : x0) v += u(rng) / 3;
      const Result r = Solve(qp, x0, true, {}, rep % 3 == 1, 500);
      ExpectOptimal(qp, r, 1e-7);
      for (int j = 0; j < s.n + s.m; ++j) {
        EXPECT_GE(r.istate[j], 0) << j;
        EXPECT_LE(r.istate[j], 3) << j;
      }
    }
  }
}

TEST(QpSolver, ColdStartOutsideProblemsWithEqualities) {
  // Feasible problems with about 5% equality rows, started from points that
  // violate them (the origin and a random shift of the known feasible
  // point): the feasibility phase must stop its steps on the equalities
  // instead of carrying them across, reach a feasible point and hand over
  // to the optimality phase.
  std::mt19937 rng(4711);
  std::uniform_real_distribution<double> u(-3, 3);
  struct Size {
    int n, m, reps;
  } sizes[] = {{10, 15, 12}, {25, 40, 8}, {60, 100, 4}, {120, 220, 1}};
  for (const auto& s : sizes) {
    for (int rep = 0; rep < s.reps;) {
      const Qp qp = RandomQp(s.n, s.m, true, rng);
      Vec x0(s.n, 0.0);
      if (rep % 2 == 1) {
        x0 = qp.feasible;
        for (auto& v : x0) v += u(rng);
      }
      // Only problems whose start violates an equality count.
      int violatedEqualities = 0;
      for (int j = s.n; j < s.n + s.m; ++j) {
        if (qp.lower[j] != qp.upper[j]) continue;
        double v = 0;
        for (int k = 0; k < s.n; ++k) v += qp.a[(j - s.n) + k * s.m] * x0[k];
        if (std::fabs(v - qp.lower[j]) > 1e-3) ++violatedEqualities;
      }
      if (violatedEqualities == 0) continue;
      SCOPED_TRACE(std::to_string(s.n) + "x" + std::to_string(s.m) + " #" + std::to_string(rep));
      const Result r = Solve(qp, x0, true, {}, false, 500);
      ExpectOptimal(qp, r, 1e-7);
      for (int j = s.n; j < s.n + s.m; ++j) {
        if (qp.lower[j] == qp.upper[j]) {
          EXPECT_EQ(r.istate[j], 3) << j;
        }
      }
      ++rep;
    }
  }
}

// A matrix, linear term or start point with an infinite value or a NaN
// anywhere (the first or the last entry of an odd count) is refused with
// flag 2; huge finite values are accepted.
TEST(QpSolver, NonFiniteDataRefused) {
  Qp qp;
  qp.n = 3;
  qp.m = 1;
  qp.h = {2, 0, 0, 0, 2, 0, 0, 0, 2};
  qp.c = {-1, -1, -1};
  qp.a = {1, 1, 1};
  qp.lower = {-10, -10, -10, -kBig};
  qp.upper = {10, 10, 10, 1};
  const Vec x0 = {0, 0, 0};
  ASSERT_EQ(Solve(qp, x0).flag, 0);
  const double nan = std::nan(""), inf = HUGE_VAL;
  enum Where { kA, kC, kX };
  for (const double bad : {nan, inf, -inf}) {
    for (const Where where : {kA, kC, kX}) {
      for (const int at : {0, 2}) {
        Qp p = qp;
        Vec x = x0;
        (where == kA ? p.a : where == kC ? p.c : x)[at] = bad;
        EXPECT_EQ(Solve(p, x).flag, 2) << "value " << bad << " in " << "acx"[where] << at;
      }
    }
  }
  Qp huge = qp;
  huge.a = {1e300, 1, -1e300};
  EXPECT_NE(Solve(huge, x0).flag, 2);
}

TEST(QpSolver, InfeasibleAndUnbounded) {
  // 0 <= x <= 1 cannot meet x1 + x2 >= 3.
  Qp inf;
  inf.n = 2;
  inf.m = 1;
  inf.h = {1, 0, 0, 1};
  inf.c = {0, 0};
  inf.a = {1, 1};
  inf.lower = {0, 0, 3};
  inf.upper = {1, 1, kBig};
  {
    TraceCapture cap(1);
    const Result r = Solve(inf, {0.5, 0.5});
    EXPECT_EQ(r.flag, -6);
    EXPECT_NE(cap.Text().find(" PROBLEM IS INFEASIBILE"), std::string::npos);
    EXPECT_NEAR(r.x[0] + r.x[1], 2.0, 1e-9);  // the sum of infeasibilities is least
  }
  // Unbounded below along x1.  A semidefinite quadratic problem meets an
  // infinite step (with the solver's own infinity as bound infinity) and
  // reports it; a linear one reports it as soon as no constraint limits a
  // descent step, whatever the bound infinity, and leaves x where the ray
  // starts.
  Qp lin;
  lin.n = 2;
  lin.m = 0;
  lin.lp = true;
  lin.c = {-1, 0};
  lin.lower = {0, 0};
  lin.upper = {1e38, 1};
  Qp semi = lin;
  semi.lp = false;
  semi.h = {0, 0, 0, 1};
  // The same ray inside a general constraint x1 - x2 >= -1 whose other side
  // is missing.
  Qp linA = lin;
  linA.m = 1;
  linA.c = {-1, -0.5};
  linA.a = {1, -1};
  linA.lower = {0, 0, -1};
  linA.upper = {kBig, 1, kBig};
  struct Case {
    const Qp* qp;
    double big;
  } cases[] = {{&lin, qpInfinity()}, {&lin, kBig}, {&linA, kBig}, {&semi, qpInfinity()}};
  for (const auto& c : cases) {
    const Qp* qp = &*c.qp;
    SCOPED_TRACE(std::string(qp->lp ? "linear" : "quadratic") + " m " + std::to_string(qp->m) +
                 " big " + std::to_string(c.big));
    TraceCapture cap(1);
    Result r;
    r.x = {0.5, 0.5};
    r.mult.assign(qp->n + qp->m, 0);
    r.istate.assign(qp->n + qp->m, 0);
    Vec featol(qp->n + qp->m, 1e-8);
    const std::int32_t n = qp->n, m = qp->m, lda = 1, maxit = 50, yes = -1, no = 0;
    const std::int32_t lp = qp->lp ? -1 : 0;
    std::int32_t ldh = 2;
    const double big = c.big;
    Vec a = qp->a;
    if (a.empty()) a.assign(1, 0.0);
    Vec h = qp->lp ? Vec(4, 0.0) : qp->h;
    QPDIW(&maxit, &n, &m, &lda, a.data(), qp->c.data(), &ldh, nullptr, h.data(), QPHPRD,
          qp->lower.data(), qp->upper.data(), &big, featol.data(), r.istate.data(), &yes, &lp, &no,
          r.x.data(), &r.obj, r.mult.data(), &r.itn, &r.nrmg, &r.ztgnrm, &r.flag);
    EXPECT_EQ(r.flag, -2);
    EXPECT_NE(cap.Text().find(" QP/LP  PROBLEM IS UNBOUNDED"), std::string::npos);
    EXPECT_LT(r.itn, 50);
    for (double v : r.x) EXPECT_LT(std::fabs(v), 10.0);
    if (qp->lp) {
      EXPECT_NEAR(Objective(*qp, r.x), r.obj, 1e-12);
    }
  }
}

TEST(QpSolver, BoundedLinearProblems) {
  // Random linear problems whose every variable is boxed reach a vertex
  // that satisfies the optimality conditions; the unbounded-ray test never
  // fires on them.
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int rep = 0; rep < 40; ++rep) {
    const int n = 2 + rep % 13, m = rep % 4 == 0 ? 0 : n + rep % 5;
    SCOPED_TRACE(std::to_string(n) + "x" + std::to_string(m) + " #" + std::to_string(rep));
    Qp qp;
    qp.n = n;
    qp.m = m;
    qp.lp = true;
    for (int i = 0; i < n; ++i) qp.c.push_back(u(rng));
    for (int k = 0; k < n * m; ++k) qp.a.push_back(u(rng));
    for (int i = 0; i < n; ++i) {
      qp.lower.push_back(-1 - (u(rng) + 1));
      qp.upper.push_back(1 + (u(rng) + 1));
    }
    for (int j = 0; j < m; ++j) {
      qp.lower.push_back(rep % 2 ? -kBig : -1.0);
      qp.upper.push_back(0.5 + (u(rng) + 1));
    }
    Vec x0(n);
    for (auto& v : x0) v = 3 * u(rng);
    const Result r = Solve(qp, x0, true, {}, rep % 3 == 0);
    ExpectOptimal(qp, r, 1e-9);
  }
}

TEST(QpSolver, WarmStarts) {
  const Qp qp = Hs76();
  const Result cold = Solve(qp, {0.5, 0.5, 0.5, 0.5});
  ASSERT_EQ(cold.flag, 0);
  // From the final working set and point: stationary at once.
  const Result again = Solve(qp, cold.x, false, cold.istate);
  ExpectOptimal(qp, again);
  EXPECT_EQ(again.itn, 0);
  // From the final working set and a point off it: the point is first moved
  // onto the active constraints, then the same optimum is reached.
  const Result warm = Solve(qp, {1, 1, 1, 1}, false, cold.istate);
  ExpectOptimal(qp, warm);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(warm.x[i], cold.x[i], 1e-9);
  // A changed linear term from the old working set.
  Qp moved = qp;
  moved.c = {-2, -1, 1, -2};
  const Result warm2 = Solve(moved, cold.x, false, cold.istate);
  ExpectOptimal(moved, warm2);
  const Result cold2 = Solve(moved, cold.x);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(warm2.x[i], cold2.x[i], 1e-8);
  // Temporary bounds of an earlier call are released and reclassified.
  std::vector<std::int32_t> temp(7, 0);
  temp[0] = temp[1] = 4;
  const Result released = Solve(qp, {0.5, 0.5, 0.5, 0.5}, false, temp);
  ExpectOptimal(qp, released);
  // An active lower bound that does not exist cannot start.
  Qp free_var = qp;
  free_var.lower[2] = -kBig;
  std::vector<std::int32_t> bad(7, 0);
  bad[2] = 1;
  EXPECT_EQ(Solve(free_var, {0.5, 0.5, 0.5, 0.5}, false, bad).flag, 3);
}

TEST(QpSolver, PhaseOneEndsAtOnceWithinTolerance) {
  // A start below a lower bound by less than its tolerance: the LP phase is
  // entered and left at its first pass without an iteration.
  Qp qp = Hs35();
  TraceCapture cap(5);
  Vec x0 = {-1e-9, 0.5, 0.5};
  const Result r = Solve(qp, x0);
  ExpectOptimal(qp, r);
  const std::string t = cap.Text();
  EXPECT_NE(t.find("START  OF  LP  PHASE"), std::string::npos);
  EXPECT_NE(t.find("START  OF  QP  PHASE"), std::string::npos);
  // Started exactly feasible, no LP banner.
  TraceCapture cap2(5);
  ExpectOptimal(qp, Solve(qp, {0.5, 0.5, 0.5}));
  EXPECT_EQ(cap2.Text().find("LP  PHASE"), std::string::npos);
}

TEST(QpSolver, BadInputGivesFlagsWithoutTouchingOtherData) {
  struct Case {
    const char* what;
    std::int32_t n, m, lda;
    double bigno;
    int poison;  // which array gets a bad value: 0 none, 1 blow, 2 bupp, 3 crossed, 4 clin NaN,
                 // 5 A infinite, 6 x NaN, 7 blow NaN
    std::int32_t flag;
  } cases[] = {
      {"N too big", 121, 0, 1, kBig, 0, 1},     {"M too big", 3, 221, 221, kBig, 0, 1},
      {"N zero", 0, 1, 1, kBig, 0, 1},          {"M negative", 3, -1, 1, kBig, 0, 1},
      {"BIGNO zero", 3, 2, 2, 0.0, 0, 2},       {"BIGNO NaN", 3, 2, 2, NAN, 0, 2},
      {"lower at +BIGNO", 3, 2, 2, kBig, 1, 2}, {"upper at -BIGNO", 3, 2, 2, kBig, 2, 2},
      {"crossed bounds", 3, 2, 2, kBig, 3, 2},  {"linear term NaN", 3, 2, 2, kBig, 4, 2},
      {"A infinite", 3, 2, 2, kBig, 5, 2},      {"start NaN", 3, 2, 2, kBig, 6, 2},
      {"bound NaN", 3, 2, 2, kBig, 7, 2},       {"LDA below M", 3, 2, 1, kBig, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int nn = std::max(c.n, 1), mm = std::max(c.m, 0), total = nn + mm;
    // Arrays of exactly the sizes the call may use, so the sanitizer build
    // catches any access beyond them.
    Vec a(static_cast<size_t>(std::max(c.lda, 1)) * nn, 1.0), clin(nn, 1.0), h(nn * nn, 0.0);
    for (int i = 0; i < nn; ++i) h[i + i * nn] = 1.0;
    Vec blow(total, -1.0), bupp(total, 1.0), featol(total, 1e-8), x(nn, 0.0), mult(total, 5.0);
    std::vector<std::int32_t> istate(total, 0);
    const int bad_j = 2;  // constraint 3
    if (c.poison == 1) blow[bad_j] = c.bigno;
    if (c.poison == 2) bupp[bad_j] = -c.bigno;
    if (c.poison == 3) blow[bad_j] = 2.0;
    if (c.poison == 4) clin[1] = NAN;
    if (c.poison == 5) a[1] = INFINITY;
    if (c.poison == 6) x[0] = NAN;
    if (c.poison == 7) blow[bad_j] = NAN;
    const Vec x_before = x;
    const std::int32_t maxit = 50, yes = -1, no = 0;
    std::int32_t ldh = nn, itn = -3, flag = 0;
    double obj = 0, nrmg = 7, ztg = 7;
    TraceCapture cap(0);
    QPDIW(&maxit, &c.n, &c.m, &c.lda, a.data(), clin.data(), &ldh, nullptr, h.data(), QPHPRD,
          blow.data(), bupp.data(), &c.bigno, featol.data(), istate.data(), &yes, &no, &no,
          x.data(), &obj, mult.data(), &itn, &nrmg, &ztg, &flag);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(nrmg, 0.0);
    EXPECT_EQ(ztg, 0.0);
    if (!std::isnan(x_before[0])) {
      EXPECT_EQ(x, x_before);
    }
    if (c.flag == 1) {
      const std::string t = cap.Text();
      EXPECT_NE(t.find(" ERROR IN QP : PROBLEM SIZE IS TOO BIG."), std::string::npos) << t;
      EXPECT_NE(
          t.find(" ROUTINE WAS CALLED WITH NUMBER OF VARIABLES, N = " + wrunit::FormatI(c.n, 5)),
          std::string::npos)
          << t;
      EXPECT_EQ(mult[0], 5.0);
    }
    if (c.poison >= 1 && c.poison <= 3) {
      // Multipliers cleared up to the failing constraint, later ones kept.
      EXPECT_EQ(mult[0], 0.0);
      EXPECT_EQ(mult[1], 0.0);
      EXPECT_EQ(mult[3], 5.0);
    }
  }
}

TEST(QpSolver, FeasibilityToleranceRaisedAndLargestSizeAccepted) {
  Qp qp = Hs35();
  Vec featol = {1e-9, 1e-6, 1e-9, 0};
  Result r;
  r.x = {0.5, 0.5, 0.5};
  r.mult.assign(4, 0);
  r.istate.assign(4, 0);
  const std::int32_t n = 3, m = 1, lda = 1, maxit = 50, yes = -1, no = 0;
  std::int32_t ldh = 3;
  const double big = kBig;
  TraceCapture cap(10);
  QPDIW(&maxit, &n, &m, &lda, qp.a.data(), qp.c.data(), &ldh, nullptr, qp.h.data(), QPHPRD,
        qp.lower.data(), qp.upper.data(), &big, featol.data(), r.istate.data(), &yes, &no, &no,
        r.x.data(), &r.obj, r.mult.data(), &r.itn, &r.nrmg, &r.ztgnrm, &r.flag);
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(featol, (Vec{1e-7, 1e-6, 1e-7, 1e-7}));
  EXPECT_NE(cap.Text().find(" WARNING :- FEATOL RESET TO MIN VALUE FOR CONSTRAINT      1"),
            std::string::npos);
  // The norms are norms: ‖g‖ at the solution of HS35.
  Vec g = qp.c;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) g[i] += qp.h[i + 3 * k] * r.x[k];
  EXPECT_NEAR(r.nrmg, std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]), 1e-12);
}

TEST(QpSolver, IndexListsAndDenseHessianProduct) {
  std::vector<std::int32_t> list = {4, 7, 9, 0};
  std::int32_t n = 3, ierr = -1;
  const std::int32_t nmax = 4;
  struct Case {
    std::int32_t pos, ierr;
  } errors[] = {{0, 2}, {5, 2}, {4, 3}};
  for (const auto& c : errors) {
    IGET(&nmax, &n, list.data(), &c.pos, &ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(n, 3);
  }
  const std::int32_t two = 2;
  IGET(&nmax, &n, list.data(), &two, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(list[0], 4);
  EXPECT_EQ(list[1], 9);
  std::vector<std::int32_t> dup = {3, 5, 3};
  const std::int32_t three = 3, k3 = 3, k8 = 8;
  EXPECT_EQ(QPFIND(&three, &three, dup.data(), &k3), 3);
  EXPECT_EQ(QPFIND(&three, &three, dup.data(), &k8), 0);
  EXPECT_EQ(qpInfinity(), 1e38);

  std::int32_t ld = 3;
  Vec h = {1, 2, 0, 2, 5, 0, 0, 0, 0};  // 2 x 2 in a leading dimension of 3
  Vec v = {1, -1}, hv(2);
  const std::int32_t k0 = 0, k2 = 2;
  QPHPRD(&two, &ld, nullptr, &k0, h.data(), v.data(), hv.data());
  EXPECT_EQ(hv, (Vec{-1, -3}));
  QPHPRD(&two, &ld, nullptr, &k2, h.data(), v.data(), hv.data());
  EXPECT_EQ(hv, (Vec{2, 5}));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

const char kBannerLp[] =
    "\n"
    "               =================================================\n"
    "               =================================================\n"
    "               ========      START  OF  LP  PHASE       ========\n"
    "               =================================================\n"
    "               =================================================\n"
    "\n";

std::string QpBanner() {
  std::string b = kBannerLp;
  return b.replace(b.find("LP  PHASE"), 2, "QP");
}

TEST(QpTrace, IterationLogAtLevelFive) {
  TraceCapture cap(5);
  ASSERT_EQ(Solve(Hs21(), {-1, -1}).flag, 0);
  EXPECT_EQ(cap.Text(),
            kBannerLp +
                std::string("\n\n"
                            " ITN  JDEL JADD    STEP      COND Q   NUMINF   SUMINF\n"
                            "   0   0    0        0.00       1.00     2      22.000000\n"
                            "   1   0    1L       3.00       1.00     0       0.000000\n") +
                QpBanner() +
                "\n\n"
                " ITN JDEL JADD  STEP   NHESS    OBJ    NCOLZ  NORM G NORM ZTG  COND Q COND ZHZ\n"
                "   0   0    0      0.00    2     4.0400   1     4.00     4.00     1.0     1.00\n"
                "   1   0    0      1.00    3     0.0400   1     0.04     0.00     1.0     1.00\n");
  {
    // Below level 5 only the banners; at level 0 nothing.
    TraceCapture banners(4);
    ASSERT_EQ(Solve(Hs21(), {-1, -1}).flag, 0);
    EXPECT_EQ(banners.Text(), kBannerLp + QpBanner());
  }
  TraceCapture quiet(0);
  ASSERT_EQ(Solve(Hs21(), {-1, -1}).flag, 0);
  EXPECT_EQ(quiet.Text(), "");
}

TEST(QpTrace, HeaderBeforeEveryLineAboveLevelTen) {
  TraceCapture cap(11);
  ASSERT_EQ(Solve(Hs21(), {-1, -1}).flag, 0);
  const std::string t = cap.Text();
  size_t count = 0;
  for (size_t at = t.find(" ITN JDEL JADD  STEP   NHESS"); at != std::string::npos;
       at = t.find(" ITN JDEL JADD  STEP   NHESS", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(t.find("PROBLEM  INFORMATION"), std::string::npos);
}

TEST(QpTrace, FinalTableAndProblemInformation) {
  {
    // Level 7: the final report is raised to the full table; the
    // intermediate reports stay silent.
    TraceCapture cap(7);
    ASSERT_EQ(Solve(Hs21(), {-1, -1}).flag, 0);
    const std::string t = cap.Text();
    EXPECT_EQ(t.find("INTERMEDIATE INFORMATION"), std::string::npos);
    const std::string table =
        " \n"
        "\n ......FINAL SOLUTION......\n\n"
        " ITERATION NUMBER :       1\n"
        " NUMBER OF ACTIVE :       1\n"
        " NUMBER OF FREE   :       2\n"
        " NUMBER OF VIOL   :       0\n"
        " FUNCTION VALUE : 0.400000D-01\n"
        "\n"
        " VARIABLE  STATE   VALUE    LOWER BOUND  UPPER BOUND  LAGR MULTIPLIER   RESIDUAL\n"
        " VARBL  1  LB      2.0000       2.0000      50.0000         0.0400       0.0000\n"
        " VARBL  2  FR      0.0000     -50.0000      50.0000         0.0000      50.0000\n"
        "\n\n"
        " LIN CON   STATE   VALUE   LOWER BOUND   UPPER BOUND  LAGR MULTIPLIER   RESIDUAL\n"
        " LNCON  1  FR     20.0000      10.0000  NONE                0.0000      10.0000\n"
        "\n ACTIVE SET :\n     1\n\n"
        "\n FREE SET :\n     2     3\n\n"
        "\n ISTATE :\n     1     0     0\n\n";
    EXPECT_NE(t.find(table), std::string::npos) << t;
  }
  {
    TraceCapture cap(12);
    ASSERT_EQ(Solve(Hs35(), {0.5, 0.5, 0.5}).flag, 0);
    const std::string t = cap.Text();
    EXPECT_NE(t.find("               ===========  PROBLEM  INFORMATION   ============\n"),
              std::string::npos);
    EXPECT_NE(t.find("          PROBLEM SIZE IS : \n"
                     "               NUMBER OF VARIABLES =    3\n"
                     "               NUMBER OF GENERAL LINEAR CONSTRAINTS =    1\n"
                     "               PROBLEM IS A  QP  WITH A  COLD  START.\n"),
              std::string::npos);
    EXPECT_NE(t.find("\n CONSTANT VECTOR :\n -0.80D+01 -0.60D+01 -0.40D+01\n"), std::string::npos);
    // A start inside every bound: no feasibility phase.
    EXPECT_EQ(t.find("LP  PHASE"), std::string::npos);
  }
}

TEST(QpTrace, EmptyActiveSetAndMissingBounds) {
  TraceCapture cap(40);
  ASSERT_EQ(Solve(Hs35(), {0.5, 0.5, 0.5}).flag, 0);
  const std::string t = cap.Text();
  EXPECT_NE(t.find("\n ACTIVE SET IS EMPTY\n"), std::string::npos);
  EXPECT_NE(t.find("\n R MATRIX IS EMPTY\n"), std::string::npos);
  EXPECT_NE(t.find(" LNCON  1  FR      2.0000  NONE              3.0000"), std::string::npos);
  EXPECT_NE(t.find(" CONDITION OF QR FACTORISATION IS :"), std::string::npos);
  EXPECT_NE(t.find(" CONDITION OF PROJECTED HESSIAN IS :"), std::string::npos);
  EXPECT_NE(t.find(" ACTUAL L, UNIT LOWER (D IN MAIN DAIGONAL) :"), std::string::npos);
  EXPECT_NE(t.find(" RESULT OF QPITER :::   -1"), std::string::npos);
}

TEST(QpTrace, SizeReportWrittenAtLevelZero) {
  TraceCapture cap(0);
  Qp qp;
  qp.n = 121;
  qp.m = 0;
  qp.c.assign(121, 0.0);
  qp.lower.assign(121, 0.0);
  qp.upper.assign(121, 1.0);
  EXPECT_EQ(Solve(qp, Vec(121, 0.5)).flag, 1);
  EXPECT_EQ(cap.Text(),
            "\n\n"
            " ERROR IN QP : PROBLEM SIZE IS TOO BIG.\n"
            " ROUTINE WAS CALLED WITH NUMBER OF VARIABLES, N =   121\n"
            " AND NUMBER OF GENERAL LINEAR CONSTRAINTS, M =    0\n"
            " THE MAXIMUM SIZE ALLOCATED IS FOR   120AND   220\n"
            " VARIABLES AND LINEAR CONSTRAINTS RESPECTIVIELY\n");
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// min ½xᵀx + cᵀx over a box, every variable starting on a bound.
Qp Box(Vec c, Vec lower, Vec upper) {
  Qp q;
  q.n = static_cast<int>(c.size());
  q.h.assign(q.n * q.n, 0.0);
  for (int i = 0; i < q.n; ++i) q.h[i + i * q.n] = 1.0;
  q.c = std::move(c);
  q.lower = std::move(lower);
  q.upper = std::move(upper);
  return q;
}

TEST(QpIteration, DeletionThresholdAndTies) {
  // The threshold is 1e-7 of the gradient's norm (at least 1e-7): a larger
  // wrong-sign multiplier releases its bound, a smaller one is rounding
  // noise of a weak optimum.  The second variable only sets the scale of
  // the gradient (its bound is right).
  struct Case {
    double c, scale;
    std::int32_t flag;
    double x;
  } cases[] = {
      {-5e-8, 1.0, -1, 0.0},                          // below the threshold: weak optimum
      {-1e-4, 1.0, 0, 1e-4},                          // above it: released (a fixed 3e-4 kept it)
      {-1e-3, 1.0, 0, 1e-3},   {+1e-3, 1.0, 0, 0.0},  // right sign: optimum on the bound
      {-5e-6, 100.0, -1, 0.0},                        // beside a gradient of 100 it is noise
      {-5e-5, 100.0, 0, 5e-5},
  };
  for (const auto& c : cases) {
    const Qp qp = Box({c.c, c.scale}, {0, 0}, {10, 10});
    const Result r = Solve(qp, {0.0, 0.0});
    EXPECT_EQ(r.flag, c.flag) << c.c;
    EXPECT_NEAR(r.x[0], c.x, 1e-15) << c.c;
  }
  // Two bounds with the same wrong-sign multiplier: the later one in the
  // active list goes first.
  TraceCapture cap(20);
  const Qp qp = Box({-1, -1}, {0, 0}, {5, 5});
  const Result r = Solve(qp, {0, 0});
  ExpectOptimal(qp, r);
  const std::string t = cap.Text();
  EXPECT_NE(t.find(" ZERO PROJECTED GRADIENT"), std::string::npos);
  const size_t first = t.find(" DELETING CONSTRAINT FROM BASIS = ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(t.substr(first, 40), " DELETING CONSTRAINT FROM BASIS =      2");
}

TEST(QpIteration, EqualitiesStayActive) {
  // Only equalities: never deleted, optimum with their multipliers.
  const Qp fixed = Box({0, 0}, {1, 2}, {1, 2});
  const Result r = Solve(fixed, {1, 2});
  EXPECT_EQ(r.flag, 0);
  EXPECT_EQ(r.istate, (std::vector<std::int32_t>{3, 3}));
  EXPECT_NEAR(r.mult[0], 1.0, 1e-12);
  EXPECT_NEAR(r.mult[1], 2.0, 1e-12);
  // A violated equality reached by the feasibility phase becomes state 3.
  Qp line = Box({0, 0}, {-kBig, -kBig}, {kBig, kBig});
  line.m = 1;
  line.a = {1, 1};
  line.lower.push_back(1);
  line.upper.push_back(1);
  const Result s = Solve(line, {0, 0});
  ExpectOptimal(line, s);
  EXPECT_EQ(s.istate[2], 3);
  EXPECT_NEAR(s.x[0], 0.5, 1e-12);
  EXPECT_NEAR(s.x[1], 0.5, 1e-12);
}

TEST(QpIteration, RatioTest) {
  // Two variables and the general constraint x1 + x2, at x = 0 along p = (1, 1).
  const std::int32_t level = 0, n = 2, m = 1, no = 0;
  const Vec x = {0, 0}, ax = {0}, p = {1, 1};
  const double bigno = kBig, infval = 1e38, tolpiv = 1e-7;
  struct Case {
    const char* what;
    std::vector<std::int32_t> kfre, kvio, istate;
    Vec lower, upper;
    Vec dir;  // p, or empty for (1, 1)
    std::int32_t jadd;
    double stpmax;
    bool atlowr;
    std::int32_t infstp;
  } cases[] = {
      {"equal ratios and pivots: first free",
       {2, 1},
       {},
       {0, 0, 0},
       {-kBig, -kBig, -kBig},
       {1, 1, kBig},
       {},
       2,
       1.0,
       false,
       0},
      {"larger pivot within the tolerance wins",
       {1, 3},
       {},
       {0, 0, 0},
       {-kBig, -kBig, -kBig},
       {1, kBig, 2.000000008},
       {},
       3,
       1.000000004,
       false,
       0},
      {"lower bound reached moving down",
       {1},
       {},
       {0, 0, 0},
       {-0.5, -kBig, -kBig},
       {kBig, kBig, kBig},
       {-1, 0},
       1,
       0.5,
       true,
       0},
      {"violated constraint entering first",
       {2},
       {1},
       {-1, 0, 0},
       {0.5, -kBig, -kBig},
       {kBig, 2, kBig},
       {},
       1,
       0.5,
       true,
       0},
      {"nothing limits the step",
       {1, 2, 3},
       {},
       {0, 0, 0},
       {-kBig, -kBig, -kBig},
       {kBig, kBig, kBig},
       {},
       0,
       kBig,
       false,
       1},
      {"pivots below the tolerance times |p|",
       {1},
       {},
       {0, 0, 0},
       {-kBig, -kBig, -kBig},
       {1e-10, kBig, kBig},
       {1e-9, 1},
       0,
       kBig,
       false,
       1},
      {"a short direction's pivots count relative to its length",
       {1},
       {},
       {0, 0, 0},
       {-kBig, -kBig, -kBig},
       {1e-10, kBig, kBig},
       {1e-9, 0},
       1,
       0.1,
       false,
       0},
      {"a pivot of rounding size beside larger ones does not limit",
       {1, 2},
       {},
       {0, 0, 0},
       {-kBig, -kBig, -kBig},
       {1e-12, 5, kBig},
       {1e-10, 1},
       2,
       5.0,
       false,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec& dir = c.dir.empty() ? p : c.dir;
    const Vec adir = {dir[0] + dir[1]};
    Vec featol(3, 1e-8);
    const std::int32_t nfre = static_cast<std::int32_t>(c.kfre.size());
    const std::int32_t nvio = static_cast<std::int32_t>(c.kvio.size());
    std::vector<std::int32_t> kvio = c.kvio;
    kvio.push_back(0);
    double stpmax = -1, dpiv = 0;
    std::int32_t atlowr = 7, jadd = -1, infstp = 0;
    QPCON(&level, &n, &m, &nfre, &nvio, c.kfre.data(), kvio.data(), c.istate.data(), c.lower.data(),
          c.upper.data(), featol.data(), &bigno, x.data(), ax.data(), adir.data(), dir.data(), &no,
          &stpmax, &dpiv, &atlowr, &jadd, &infval, &tolpiv, &infstp);
    EXPECT_EQ(jadd, c.jadd);
    EXPECT_NEAR(stpmax, c.stpmax, 1e-15 * std::max(1.0, c.stpmax));
    EXPECT_EQ(infstp, c.infstp);
    if (c.jadd != 0) {
      EXPECT_EQ((atlowr & 1) != 0, c.atlowr);
    }
  }
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST(QpSolver, IterationLimitsOfBothPhases) {
  // HS21 from outside: the feasibility phase needs one addition.
  EXPECT_EQ(Solve(Hs21(), {-1, -1}, true, {}, false, 1).flag, -8);
  // HS35 from inside: the optimality phase needs more than one step.
  const Result r = Solve(Hs35(), {0.5, 0.5, 0.5}, true, {}, false, 1);
  EXPECT_EQ(r.flag, -5);
  EXPECT_EQ(r.itn, 1);
}

TEST(QpSolver, IndefiniteHessianEndsOnABound) {
  // min -x1² + x2² over a box: the projected Hessian is indefinite, the
  // solver starts from a vertex and ends at a point that satisfies the
  // first-order conditions with x1 on one of its bounds.
  Qp qp;
  qp.n = 2;
  qp.m = 0;
  qp.h = {-2, 0, 0, 2};
  qp.c = {0, 0};
  qp.lower = {-1, -1};
  qp.upper = {2, 1};
  const Result r = Solve(qp, {0.5, 0.5});
  ExpectOptimal(qp, r);
  EXPECT_TRUE(std::fabs(r.x[0] - 2) < 1e-12 || std::fabs(r.x[0] + 1) < 1e-12) << r.x[0];
  EXPECT_NEAR(r.x[1], 0.0, 1e-12);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST(QpTrace, ErrorTextsOfTheChecks) {
  struct Case {
    const char* what;
    int poison;  // 1 crossed bounds of constraint 2, 2 warm start at a missing bound
    std::int32_t flag;
    std::vector<std::string> lines;
  } cases[] = {
      {"crossed",
       1,
       2,
       {" ERROR :- LOWER BOUND GREATER THAN UPPER FOR     2\n",
        " ERROR IN QPCKP, CALLED FROM QPDIW, FLAG =     4\n"}},
      {"missing bound",
       2,
       3,
       {" ERROR :- BOUND CAN'T BE ACTIVE AT -INFINITY     3\n",
        " ERROR IN QPSPW, CALLED FROM QPDIW, FLAG=     1\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Qp qp = Hs35();
    std::vector<std::int32_t> istate(4, 0);
    if (c.poison == 1) {
      qp.lower[1] = 2.0;
      qp.upper[1] = 1.0;
    }
    if (c.poison == 2) {
      qp.lower[2] = -kBig;
      istate[2] = 1;
    }
    TraceCapture cap(10);
    EXPECT_EQ(Solve(qp, {0.5, 0.5, 0.5}, c.poison != 2, istate).flag, c.flag);
    const std::string t = cap.Text();
    for (const auto& line : c.lines) EXPECT_NE(t.find(line), std::string::npos) << t;
  }
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST(QpSolver, ArbitraryWarmStartStatesAreHandled) {
  // Whatever the caller hands back as states, the solver ends with one of
  // its flags, and an optimum it reports satisfies the optimality conditions.
  std::mt19937 rng(77);
  const std::int32_t states[] = {-5, -2, -1, 0, 0, 1, 2, 4, 7};
  std::uniform_int_distribution<int> pick(0, 8);
  int optima = 0;
  for (int rep = 0; rep < 30; ++rep) {
    const Qp qp = RandomQp(6, 8, false, rng);
    std::vector<std::int32_t> istate(14);
    for (auto& s : istate) s = states[pick(rng)];
    const Result r = Solve(qp, qp.feasible, false, istate);
    const std::vector<std::int32_t> known = {0, -1, -2, -4, -5, -6, -7, -8, 3, 5};
    EXPECT_NE(std::find(known.begin(), known.end(), r.flag), known.end()) << r.flag;
    optima += (r.flag == 0 || r.flag == -1) ? 1 : 0;
    if (r.flag == 0 || r.flag == -1) ExpectOptimal(qp, r, 1e-7);
  }
  EXPECT_GT(optima, 5);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST(QpTrace, EveryReportAtTheHighestLevelLeavesTheResultAlone) {
  const Result quiet = Solve(Hs76(), {0.5, 0.5, 0.5, 0.5});
  TraceCapture cap(100);
  const Result loud = Solve(Hs76(), {0.5, 0.5, 0.5, 0.5});
  ExpectOptimal(Hs76(), loud);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loud.x[i], quiet.x[i]);
  const std::string t = cap.Text();
  for (const char* text :
       {" START OF QPDIW : DRIVER FOR QP ROUTINE", " HESSIAN MATRIX (TRANSPOSED)", " Q MATRIX :",
        " COMPUTED MATRIX A :", " COMPUTED MATRIX R :", " PROJECTED HESSIAN : (L D L**T) ",
        " PROJECTED HESSIAN : (Z**T H Z) ", " MATRIX Z**T G Z", "  START CHZ01",
        " ACTUAL SEARCH DIRECTION", " ......FINAL SOLUTION......", " END OF QPDIW :"}) {
    EXPECT_NE(t.find(text), std::string::npos) << text;
  }
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

using korvel_test::DegenerateFamily;
using korvel_test::DegenerateQp;
using korvel_test::MakeDegenerateQp;

Qp FromDegenerate(const DegenerateQp& d) {
  Qp q;
  q.n = d.n;
  q.m = d.m;
  q.h = d.h;
  q.c = d.c;
  q.a = d.a;
  q.lower = d.lower;
  q.upper = d.upper;
  q.lp = d.lp;
  return q;
}

// Judges a solve of a feasible problem with a known optimal value: the flag
// must say optimal, the independent test must agree (to 1e-6 of the
// gradient's scale, ten times the solver's own rounding threshold), and the
// objective must be the optimal value.
void ExpectSolved(const Qp& qp, const Result& r, double fstar) {
  ASSERT_TRUE(r.flag == 0 || r.flag == -1) << "flag " << r.flag;
  const auto report = CheckKkt(QpKktPoint(qp.n, qp.m, qp.lp ? Vec{} : qp.h, qp.c, qp.a, qp.lower,
                                          qp.upper, kBig, r.x.data(), r.mult.data()));
  EXPECT_TRUE(report.Holds(1e-6 * std::max(1.0, r.nrmg))) << report.Describe();
  EXPECT_NEAR(Objective(qp, r.x), fstar, 1e-6 * (1 + std::fabs(fstar)));
}

TEST(QpDegenerate, ReportedProblemsAreSolved) {
  // A QP with duplicated and dependent rows and an LP, both feasible, that
  // ended with "infeasible" (-6): the feasibility phase stopped at a weak
  // stationary point whose wrong-sign multipliers (1.5e-4 and 3.1e-4) lay
  // below a fixed deletion threshold of 3.2e-4.  Rows by rows here.
  struct Case {
    int n, m;
    bool lp;
    Vec h, c, rows, lower, upper, x0;
    double fstar;
  } cases[] = {
      {7,
       17,
       false,
       {1.2863528270854157,   -0.010070299117242228, 0.45471637679597077,  -0.18128205339491393,
        -0.1367558173158499,  0.30859513688889079,   0.31195028351256793,  -0.010070299117242228,
        3.8420260796326171,   -0.11201297354329059,  0.030760317207799308, 0.98676586115202425,
        1.7003594332270642,   0.44496214928414918,   0.45471637679597077,  -0.11201297354329059,
        1.3108328123261199,   0.13020032748875887,   -1.1565359311894481,  0.84432231399206947,
        -0.29153551552722839, -0.18128205339491393,  0.030760317207799308, 0.13020032748875887,
        1.5436378412917411,   0.23399785759216768,   0.11731285732945911,  -0.60123572736163533,
        -0.1367558173158499,  0.98676586115202425,   -1.1565359311894481,  0.23399785759216768,
        2.8488058922603745,   -0.93953694985681191,  -1.0647731819819353,  0.30859513688889079,
        1.7003594332270642,   0.84432231399206947,   0.11731285732945911,  -0.93953694985681191,
        2.1317550529265876,   0.78800770406816834,   0.31195028351256793,  0.44496214928414918,
        -0.29153551552722839, -0.60123572736163533,  -1.0647731819819353,  0.78800770406816834,
        3.7291565430754976},
       {0.08190883901649304, -1.0151945256627755, -0.88139585681003518, 0.41767905046654374,
        -2.4713422667279525, -1.7815561263783302, -1.829981010273626},
       {0.98393470946316786,
        2.3998342122317009,
        -1.6622631025681869,
        -0.26308786820445967,
        -1.7624749879641441,
        -0.19991856176533543,
        0.58962362857258865,
        1.1036109107841197,
        -0.63605024157683177,
        -0.8210670551939101,
        1.2911085243062914,
        -0.16847822000787793,
        0.98495460354369413,
        0.53780742171860485,
        0.58656082573627466,
        -0.9727431595320627,
        -0.40006838437708075,
        1.0338694454631103,
        -0.76601144104550034,
        1.556752376724287,
        0.61922160379929991,
        -0.37319592086935127,
        0.18277048930901593,
        1.0737005088376845,
        -1.1701058296974514,
        0.99583105721525422,
        0.90615589531631269,
        -0.23896776245229648,
        0.22580858720423108,
        1.4992256772731385,
        0.44242855948924087,
        -2.8262815753733235,
        -0.39599698828055679,
        -0.42279217685378168,
        0.36270356798008829,
        0.17855921525840293,
        -0.34600512197315908,
        1.0569673832584834,
        0.64204560999542848,
        0.8298643871688135,
        0.67782933904268383,
        0.56549446742062592,
        -0.95007147138706649,
        -0.41818528135534855,
        -1.7924304323132971,
        -0.5060909813696296,
        -0.88036201960931082,
        -1.4160261766324911,
        -0.34284208720482284,
        0.22580858720423108,
        1.4992256772731385,
        0.44242855948924087,
        -2.8262815753733235,
        -0.39599698828055679,
        -0.42279217685378168,
        0.36270356798008829,
        0.17855921525840293,
        -0.34600512197315908,
        1.0569673832584834,
        0.64204560999542848,
        0.8298643871688135,
        0.67782933904268383,
        0.56549446742062592,
        -0.95007147138706649,
        -0.41818528135534855,
        -1.7924304323132971,
        -0.5060909813696296,
        -0.88036201960931082,
        -1.4160261766324911,
        -0.34284208720482284,
        0.04724937194582815,
        1.8452307992462975,
        -0.61453882376924251,
        -3.4683271853687518,
        -1.2258613754493703,
        -1.1006215158964654,
        -0.20279089944053763,
        0,
        0,
        0,
        1,
        0,
        0,
        0,
        -0.57040285135495206,
        -0.3899307654991499,
        -1.01682703814833,
        -2.012071639766849,
        0.51777037108246415,
        -0.030660896562159711,
        0.13000565536229836,
        0.21819101507608329,
        0.56083378674256545,
        0.13646244698570723,
        -0.58605258039937302,
        0.68828043775150627,
        -0.28457115671675021,
        -0.18993554625435327,
        -0.013296272125885553,
        1.2213484620194681,
        -0.5069314306542646,
        -0.023193032281472192,
        0.26543192333421689,
        0.27294381576834281,
        0.31048816310568927,
        -0.018490899065721454,
        1.6567166665597954,
        -0.777166576149671,
        0.15511540696949302,
        -1.0511022719953886,
        0.12129516352103833,
        -0.63534716270267888,
        0.89748702342618814,
        1.0971154298688786,
        -0.0053486741497512577,
        -0.9170388024810131,
        -1.2120508502543894,
        -1.4704446041987895,
        -0.44144454169115654},
       {-1e+20,
        -1e+20,
        -1.1349328619974646,
        -0.81013168596887652,
        -0.94306641748765196,
        -0.62420824362995586,
        -1e+20,
        -1e+20,
        -3.0061486187471598,
        -3.885231928462725,
        -1e+20,
        2.2383452949219467,
        -1e+20,
        -1e+20,
        2.2383452949219467,
        -1e+20,
        -1e+20,
        2.4222128783249155,
        -0.81013168596887652,
        2.1549574306993784,
        -1e+20,
        -1e+20,
        -1e+20,
        -0.41629532221048798},
       {1.273363721871779,
        2.2317658041090493,
        1e+20,
        1e+20,
        1e+20,
        1.0647635896819165,
        1e+20,
        1.8638949798617324,
        0.77520511082556864,
        1e+20,
        4.4079596685735556,
        1e+20,
        -0.18386758340296883,
        0.070114498879048831,
        1e+20,
        -0.18386758340296883,
        0.070114498879048831,
        1e+20,
        1e+20,
        1e+20,
        0.65755296658555906,
        0.66344562674317364,
        -0.080803212702667299,
        1e+20},
       {0.20125363656626138, -0.83294203998564509, -1.5740870544901613, 2.6392927292015838,
        -2.6847799999462234, 3.5917940657775187, 0.23008684034051363},
       -1.1897962970902081},
      {5,
       10,
       true,
       {},
       {1.245376981938509, -0.13535972648909345, -0.0021124873831761815, -0.11505672195411504,
        -0.38607486755234677},
       {0.13015303937686531,   0.65511027372679576,  -0.40058056904028944, -0.53943785864000937,
        1.0508854163330652,    -0.3295570503176638,  -0.49108712042679931, 0.06943894793887756,
        0.32569571010176407,   0.060417402255164045, -0.26678574203998473, 1.5172651756868281,
        -0.46353837829774913,  -1.1934818607499664,  -1.9703560123917485,  -0.090275902147381626,
        0.63053886943189252,   0.4983505545229846,   0.27503855941893018,  -0.7650325197794855,
        -1.3251227729345756,   -0.63658018621397161, -1.2442395556256372,  -0.1756767556617243,
        1.5581491338094575,    -2.015680812547382,   -0.50959182386357049, 0.65242883849286726,
        -0.059345165865866772, -0.74374371215528268, -0.42427393394671231, -0.44886485944150578,
        0.14748826234176562,   -0.87502715304776812, 0.94522432650664512,  -1.398319670193124,
        -0.13558810440944707,  -0.27787895639102134, 0.14982888970611019,  -0.38525087863251212,
        1.8389436316216037,    -0.2636571324838935,  -1.0623439019655374,  -0.091995458206761846,
        -0.43526007463323285,  0.51065775460867335,  0.30342240391931735,  -0.049452496346514101,
        0.49719740629362219,   -0.77562845711277095},
       {-0.38965111497006422, 0.9973728580907173, -0.51053163910581723, -0.97443222223279524,
        -1e+20, -1.2571443847616983, -3.1292319107671434, -1e+20, -1e+20, -1e+20,
        0.26497607277026414, -1.726561347659318, -2.1427272976342655, -0.72861555441432835,
        -0.4777514815375612},
       {0.19965675504077385, 0.9973728580907173, 1.383891321342211, -0.97443222223279524,
        -0.56382737904265312, 0.28265085261811296, -0.74570895109674606, 4.6066443027173456,
        0.97069462508678828, -1.0723079606740509, 3.5349289765528504, 0.074113630149252818,
        0.97943752650443761, 0.2982605987826355, 2.4599376568739642},
       {-2.266313829308058, -1.7941635535828975, 1.8762545252532146, -2.0618964519518101,
        -3.7204612976643654},
       -0.16786710151083406},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + "x" + std::to_string(c.m));
    Qp qp;
    qp.n = c.n;
    qp.m = c.m;
    qp.lp = c.lp;
    qp.h = c.h;
    qp.c = c.c;
    qp.a.resize(static_cast<size_t>(c.m) * c.n);
    for (int i = 0; i < c.m; ++i)
      for (int k = 0; k < c.n; ++k) qp.a[i + k * c.m] = c.rows[i * c.n + k];
    qp.lower = c.lower;
    qp.upper = c.upper;
    ExpectSolved(qp, Solve(qp, c.x0, true, {}, false, 1000), c.fstar);
  }
}

// The problem of `family` with seed `seed` and its two start points: a cold
// start from a shift of the optimum, and a warm start from another shift with
// the planted working set as the states.
struct DegenerateCase {
  DegenerateQp d;
  Vec cold, warm;
};
DegenerateCase MakeCase(DegenerateFamily family, int n, int m, int seed) {
  std::mt19937 rng(seed * 7919 + n);
  DegenerateCase c{MakeDegenerateQp(family, n, m, rng), {}, {}};
  std::uniform_real_distribution<double> u(-2, 2);
  for (Vec* x : {&c.cold, &c.warm}) {
    x->resize(n);
    for (int i = 0; i < n; ++i) (*x)[i] = c.d.xstar[i] + u(rng);
  }
  return c;
}

void SolveBothStarts(const DegenerateCase& c) {
  const Qp qp = FromDegenerate(c.d);
  {
    SCOPED_TRACE("cold");
    ExpectSolved(qp, Solve(qp, c.cold, true, {}, false, 1000), c.d.fstar);
  }
  {
    SCOPED_TRACE("warm");
    ExpectSolved(qp, Solve(qp, c.warm, false, c.d.active, false, 1000), c.d.fstar);
  }
}

TEST(QpDegenerate, SeededProblemsWithPlantedOptima) {
  // Every family at several sizes, cold and warm: no "infeasible", no
  // "cycling", and no "optimal" that the independent test contradicts.
  struct Size {
    int n, m, count;
  } sizes[] = {{3, 4, 150}, {5, 10, 100}, {10, 20, 60}, {20, 40, 30}, {50, 95, 8}, {120, 220, 1}};
  for (DegenerateFamily family :
       {DegenerateFamily::kRedundant, DegenerateFamily::kLp, DegenerateFamily::kSingular}) {
    for (const auto& s : sizes) {
      for (int seed = 1; seed <= s.count; ++seed) {
        SCOPED_TRACE(std::string(korvel_test::DegenerateFamilyName(family)) + " " +
                     std::to_string(s.n) + "x" + std::to_string(s.m) + " seed " +
                     std::to_string(seed));
        SolveBothStarts(MakeCase(family, s.n, s.m, seed));
      }
    }
  }
}

TEST(QpDegenerate, ProblemsThatFailedBeforeTheirMending) {
  // Each of these ended wrongly before: a degenerate vertex left only after
  // more than 20 zero steps (-4 at the optimum); an infinite step along a
  // flat direction of a singular projected Hessian ("optimal" 2400 outside
  // the constraints); a ratio of a pivot of 1e-16 that ran the feasibility
  // phase to 1e14 (-6); a vertex direction orthogonal to the projected
  // gradient that gave zero steps for ever (-4); rounding-sized Newton steps
  // along a direction of zero curvature until the iteration limit (-5).
  struct Known {
    DegenerateFamily family;
    int n, m, seed;
  } known[] = {
      {DegenerateFamily::kLp, 50, 95, 178},        {DegenerateFamily::kSingular, 3, 4, 2598},
      {DegenerateFamily::kSingular, 5, 10, 27},    {DegenerateFamily::kSingular, 120, 220, 27},
      {DegenerateFamily::kSingular, 120, 220, 77}, {DegenerateFamily::kSingular, 3, 4, 5634},
  };
  for (const auto& k : known) {
    SCOPED_TRACE(std::string(korvel_test::DegenerateFamilyName(k.family)) + " " +
                 std::to_string(k.n) + "x" + std::to_string(k.m) + " seed " +
                 std::to_string(k.seed));
    SolveBothStarts(MakeCase(k.family, k.n, k.m, k.seed));
  }
}

TEST(QpDegenerate, InfeasibleDegenerateProblemsStayInfeasible) {
  // A duplicate of an active row whose lower bound lies 1e-3 above the
  // original's upper bound makes the problem infeasible: the solver must
  // still say so, cold and warm.
  int checked = 0;
  for (int seed = 1; checked < 20 && seed < 200; ++seed) {
    DegenerateCase c = MakeCase(DegenerateFamily::kRedundant, 10, 20, seed);
    DegenerateQp& d = c.d;
    int dup = -1;
    for (int i = d.m / 2; i < d.m && dup < 0; ++i) {
      bool same = false;
      for (int i0 = 0; i0 < d.m / 2 && !same; ++i0) {
        same = d.upper[d.n + i0] < korvel_test::kDegenerateInf;
        for (int k = 0; k < d.n && same; ++k) same = d.At(i, k) == d.At(i0, k);
        if (same) {
          d.lower[d.n + i] = d.upper[d.n + i0] + 1e-3;
          d.upper[d.n + i] = korvel_test::kDegenerateInf;
          dup = i;
        }
      }
    }
    if (dup < 0) continue;
    ++checked;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Qp qp = FromDegenerate(d);
    EXPECT_EQ(Solve(qp, c.cold, true, {}, false, 1000).flag, -6);
    std::vector<std::int32_t> states = d.active;
    states[d.n + dup] = 0;
    EXPECT_EQ(Solve(qp, c.warm, false, states, false, 1000).flag, -6);
  }
  EXPECT_EQ(checked, 20);
}

}  // namespace KORVEL_UNITY_ID
