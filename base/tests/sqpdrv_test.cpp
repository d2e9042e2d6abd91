// The SQP solver through its driver: published test problems, result codes,
// size limits, warm starts, the work pools and bad input.
#include "base/sqpdrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testsupport/hs_problems.h"
#include "testsupport/kkt_check.h"
#include "testsupport/trace_capture.h"

namespace KORVEL_UNITY_ID {

using I32 = std::int32_t;
using Vec = std::vector<double>;
using korvel_test::HsProblem;
constexpr double kInf = korvel_test::kHsInf;

// The problem the caller's routines evaluate, and what they report.
struct Caller {
  const HsProblem* hs = nullptr;
  int objCalls = 0;
  int conCalls = 0;
  I32 objStatus = 0;     // status returned from the objective ...
  int objStatusAt = -1;  // ... from this call on (-1: never)
  I32 conStatus = 0;
  int conStatusAt = -1;
  bool nanObjective = false;
  bool nanJacobian = false;
};
Caller g_caller;

void HsObj(const I32* mode, const I32*, const double* x, double* f, double* g, I32* status) {
  ++g_caller.objCalls;
  const HsProblem& p = *g_caller.hs;
  if (*mode & 1) *f = g_caller.nanObjective ? std::nan("") : p.f(x);
  if (*mode & 2) p.grad(x, g);
  *status = (g_caller.objStatusAt >= 0 && g_caller.objCalls > g_caller.objStatusAt)
                ? g_caller.objStatus
                : 0;
}

void HsCon(const I32* mode, const I32* mn, const I32*, const I32* ldj, const double* x, double* c,
           double* jac, I32* status) {
  ++g_caller.conCalls;
  const HsProblem& p = *g_caller.hs;
  if (*mn > 0) {
    if (*mode & 1) p.con(x, c);
    if (*mode & 2) p.jac(x, jac, *ldj);
    if ((*mode & 2) && g_caller.nanJacobian) jac[0] = std::nan("");
  }
  *status = (g_caller.conStatusAt >= 0 && g_caller.conCalls > g_caller.conStatusAt)
                ? g_caller.conStatus
                : 0;
}

// One call of sqpdco with the problem's data and settings of a test.
struct Solve {
  HsProblem p;
  I32 maxIter = 100, msgLevel = -1, auwahl = 3;
  I32 n, ml, mn, total, lda;
  double big = kInf, tauF = 1e-7, eta = 0.1, beta = 0.8;
  Vec tol;
  I32 cold = 1;
  Vec x;
  I32 iter = -7, flag = -7;
  double f = -7.0;

  explicit Solve(const HsProblem& problem)
      : p(problem),
        n(p.n),
        ml(p.ml),
        mn(p.mn),
        total(p.total()),
        lda(p.lda()),
        tol(p.total(), 1e-8),
        x(p.x0) {}

  I32 Go() {
    g_caller.hs = &p;
    sqpdco(&maxIter, &msgLevel, &auwahl, &n, &ml, &mn, &total, &lda, &big, &tauF, &eta, &beta,
           p.a.empty() ? nullptr : p.a.data(), p.lower.data(), p.upper.data(), tol.data(), HsCon,
           HsObj, &cold, x.data(), &iter, &f, &flag);
    return flag;
  }
};

class SqpDriver : public ::testing::Test {
 protected:
  void SetUp() override { g_caller = Caller{}; }
};

double Accuracy(const HsProblem& p) { return 1e-6 * (1.0 + std::fabs(p.fstar)); }

// First-order optimality of x, tested without the solver's multipliers: the
// constraints within 1e-6 of a bound are taken as active, their multipliers
// come from a least-squares fit of the gradient (normal equations), and the
// optimality conditions are checked on the linearisation at x.
korvel_test::KktReport Optimality(const HsProblem& p, const Vec& x) {
  korvel_test::KktPoint k;
  k.n = p.n;
  k.m = p.ml + p.mn;
  k.x = x;
  k.grad.resize(p.n);
  p.grad(x.data(), k.grad.data());
  k.jac.assign(static_cast<size_t>(k.m) * p.n, 0.0);
  k.cval.assign(k.m, 0.0);
  for (int j = 0; j < p.ml; ++j)
    for (int i = 0; i < p.n; ++i) {
      k.jac[j + i * k.m] = p.a[j + i * p.lda()];
      k.cval[j] += p.a[j + i * p.lda()] * x[i];
    }
  if (p.mn > 0) {
    Vec c(p.mn), jac(static_cast<size_t>(p.mn) * p.n);
    p.con(x.data(), c.data());
    p.jac(x.data(), jac.data(), p.mn);
    for (int q = 0; q < p.mn; ++q) {
      k.cval[p.ml + q] = c[q];
      for (int i = 0; i < p.n; ++i) k.jac[p.ml + q + i * k.m] = jac[q + i * p.mn];
    }
  }
  k.lower = p.lower;
  k.upper = p.upper;
  k.bigno = kInf;
  // Normals of the active constraints.
  std::vector<int> active;
  std::vector<Vec> normals;
  for (int j = 0; j < p.n + k.m; ++j) {
    const double v = j < p.n ? x[j] : k.cval[j - p.n];
    const bool atLower = p.lower[j] > -kInf && std::fabs(v - p.lower[j]) <= 1e-6;
    const bool atUpper = p.upper[j] < kInf && std::fabs(v - p.upper[j]) <= 1e-6;
    if (!atLower && !atUpper) continue;
    Vec nrm(p.n, 0.0);
    if (j < p.n) {
      nrm[j] = 1.0;
    } else {
      for (int i = 0; i < p.n; ++i) nrm[i] = k.jac[(j - p.n) + i * k.m];
    }
    active.push_back(j);
    normals.push_back(nrm);
  }
  const int na = static_cast<int>(active.size());
  // (N·Nᵀ)·m = N·grad by Gaussian elimination with partial pivoting.
  std::vector<Vec> sys(na, Vec(na + 1, 0.0));
  for (int r = 0; r < na; ++r) {
    for (int c = 0; c < na; ++c)
      for (int i = 0; i < p.n; ++i) sys[r][c] += normals[r][i] * normals[c][i];
    for (int i = 0; i < p.n; ++i) sys[r][na] += normals[r][i] * k.grad[i];
  }
  for (int c = 0; c < na; ++c) {
    int piv = c;
    for (int r = c + 1; r < na; ++r)
      if (std::fabs(sys[r][c]) > std::fabs(sys[piv][c])) piv = r;
    std::swap(sys[c], sys[piv]);
    for (int r = c + 1; r < na; ++r) {
      const double fct = sys[r][c] / sys[c][c];
      for (int q = c; q <= na; ++q) sys[r][q] -= fct * sys[c][q];
    }
  }
  Vec m(na, 0.0);
  for (int r = na - 1; r >= 0; --r) {
    double v = sys[r][na];
    for (int q = r + 1; q < na; ++q) v -= sys[r][q] * m[q];
    m[r] = v / sys[r][r];
  }
  k.mult.assign(p.n + k.m, 0.0);
  for (int r = 0; r < na; ++r) k.mult[active[r]] = m[r];
  return korvel_test::CheckKkt(k);
}

TEST_F(SqpDriver, HockSchittkowskiProblemsWithEachMeritFunction) {
  struct Case {
    int number;
    I32 merit;
  };
  std::vector<Case> cases;
  for (int number : korvel_test::HsNumbers())
    for (I32 merit : {1, 2, 3}) cases.push_back({number, merit});
  for (const Case& c : cases) {
    const std::string what = "HS" + std::to_string(c.number) + " merit " + std::to_string(c.merit);
    // One run may end elsewhere: merit function 2 on HS2 reaches the
    // problem's other local minimum (x1 = -1.221, x2 = 1.5, f = 4.941), a
    // KKT point too.  Merit function 1 reaches HS7's optimum since the
    // quasi-Newton update takes the gradient change at the new multipliers
    // (it used to give up with result 2 on the far branch of the constraint).
    const bool otherMinimum = c.number == 2 && c.merit == 2;
    g_caller = Caller{};
    Solve r(korvel_test::HsGet(c.number));
    r.auwahl = c.merit;
    const I32 flag = r.Go();
    // Converged: also when an iterate stands on the optimum and the next
    // subproblem's solution is the zero step.
    EXPECT_EQ(flag, 0) << what;
    const bool atOther = otherMinimum && std::fabs(r.f - 4.941229317989186) < 0.1;
    const double fstar = atOther ? 4.941229317989186 : r.p.fstar;
    EXPECT_NEAR(r.f, fstar, 1e-6 * (1.0 + std::fabs(fstar))) << what;
    EXPECT_NEAR(r.p.f(r.x.data()), r.f, 1e-12 * (1.0 + std::fabs(r.f))) << what;
    if (!atOther) {
      for (int i = 0; i < r.n; ++i) EXPECT_NEAR(r.x[i], r.p.xstar[i], 1e-3) << what << " x" << i;
    }
    // Feasible and complementary to 1e-6; stationary to 1e-4 (the solver
    // stops on the change of f, and f is flat to second order; at the other
    // minimum of HS2 the curvature along x1 is 1200, and a gradient of 6e-3
    // there is 5e-6 away in x and 2e-8 in f).  In HS1's valley the
    // curvature is 1002: f 3e-11 above the optimum allows a gradient of
    // sqrt(2 · 1002 · 3e-11) = 2.5e-4.
    const korvel_test::KktReport kkt = Optimality(r.p, r.x);
    EXPECT_LE(kkt.infeasibility, 1e-6) << what << ": " << kkt.Describe();
    EXPECT_LE(kkt.complementarity, 1e-6) << what << ": " << kkt.Describe();
    EXPECT_LE(kkt.wrong_sign, 1e-6) << what << ": " << kkt.Describe();
    const double curvature = c.number == 1 ? 1002.0 : 0.0;
    const double allowed =
        std::max(atOther ? 1e-2 : 1e-4, std::sqrt(2.0 * curvature * std::fabs(r.f - fstar)));
    EXPECT_LE(kkt.stationarity, allowed) << what << ": " << kkt.Describe();
  }
}

// Each call of the caller's routines: which one, its mode and the point.
struct Call {
  bool objective;
  I32 mode;
  Vec x;
};
std::vector<Call> g_calls;
void LoggedObj(const I32* mode, const I32* n, const double* x, double* f, double* g, I32* status) {
  g_calls.push_back({true, *mode, Vec(x, x + *n)});
  HsObj(mode, n, x, f, g, status);
}
void LoggedCon(const I32* mode, const I32* mn, const I32* n, const I32* ldj, const double* x,
               double* c, double* jac, I32* status) {
  g_calls.push_back({false, *mode, Vec(x, x + *n)});
  HsCon(mode, mn, n, ldj, x, c, jac, status);
}

TEST_F(SqpDriver, DerivativesAloneOnlyWhereTheValuesAtThatPointAreKnown) {
  // After its line search the solver asks for the derivatives alone where
  // the search's last trial was the new point; everywhere else for values
  // too.  A derivative-only call whose point's values came from elsewhere
  // would carry stale values into the next subproblem.
  int derivativeOnly = 0;
  for (int number : korvel_test::HsNumbers()) {
    for (I32 merit : {1, 2, 3}) {
      const std::string what = "HS" + std::to_string(number) + " merit " + std::to_string(merit);
      g_caller = Caller{};
      g_calls.clear();
      Solve r(korvel_test::HsGet(number));
      r.auwahl = merit;
      g_caller.hs = &r.p;
      sqpdco(&r.maxIter, &r.msgLevel, &r.auwahl, &r.n, &r.ml, &r.mn, &r.total, &r.lda, &r.big,
             &r.tauF, &r.eta, &r.beta, r.p.a.empty() ? nullptr : r.p.a.data(), r.p.lower.data(),
             r.p.upper.data(), r.tol.data(), LoggedCon, LoggedObj, &r.cold, r.x.data(), &r.iter,
             &r.f, &r.flag);
      ASSERT_EQ(r.flag, 0) << what;
      // The value handed back is the objective at the point handed back.
      EXPECT_EQ(r.f, r.p.f(r.x.data())) << what;
      for (std::size_t k = 0; k < g_calls.size(); ++k) {
        const Call& call = g_calls[k];
        if (call.mode & 1) continue;
        ++derivativeOnly;
        // The last call of the same routine with values was at this point,
        // and no call in between went elsewhere.
        bool found = false;
        for (std::size_t j = k; j-- > 0 && !found;) {
          ASSERT_EQ(g_calls[j].x, call.x) << what << ", call " << k << " after call " << j;
          found = g_calls[j].objective == call.objective && (g_calls[j].mode & 1);
        }
        EXPECT_TRUE(found) << what << ", call " << k;
      }
    }
  }
  // The penalty search's usual case takes its last trial: it happens.
  EXPECT_GT(derivativeOnly, 0);
}

TEST_F(SqpDriver, NoValuesAreAskedForAgainAtThePointTheyCameFrom) {
  // A subproblem that answers with the zero direction (the last step ended
  // at its solution) makes the penalty search's full step end on x itself:
  // the values there are held, and asking for them again costs a call of
  // each routine for nothing.  No value call may follow a value call of the
  // same routine at the same point with only calls at that point between.
  int runs = 0;
  for (int number : korvel_test::HsNumbers()) {
    const std::string what = "HS" + std::to_string(number);
    g_caller = Caller{};
    g_calls.clear();
    Solve r(korvel_test::HsGet(number));
    r.auwahl = 3;
    g_caller.hs = &r.p;
    sqpdco(&r.maxIter, &r.msgLevel, &r.auwahl, &r.n, &r.ml, &r.mn, &r.total, &r.lda, &r.big,
           &r.tauF, &r.eta, &r.beta, r.p.a.empty() ? nullptr : r.p.a.data(), r.p.lower.data(),
           r.p.upper.data(), r.tol.data(), LoggedCon, LoggedObj, &r.cold, r.x.data(), &r.iter, &r.f,
           &r.flag);
    if (r.flag != 0) continue;
    ++runs;
    EXPECT_EQ(r.f, r.p.f(r.x.data())) << what;
    for (std::size_t k = 0; k < g_calls.size(); ++k) {
      const Call& call = g_calls[k];
      if (!(call.mode & 1)) continue;
      for (std::size_t j = k; j-- > 0;) {
        if (g_calls[j].x != call.x) break;
        if (g_calls[j].objective != call.objective || !(g_calls[j].mode & 1)) continue;
        ADD_FAILURE() << what << ": call " << k << " asks again for the values of call " << j;
        break;
      }
    }
  }
  EXPECT_GT(runs, 0);
}

TEST_F(SqpDriver, AConvergedRunLeavesTheDerivativesAtItsPointToAWarmStart) {
  // The convergence test needs no derivatives at the new point: a run that
  // converges ends on the line search's values there.  A warm start from
  // that point asks for them first, and stands on the optimum.
  for (int number : {71, 35, 7}) {
    const std::string what = "HS" + std::to_string(number);
    g_caller = Caller{};
    g_calls.clear();
    Solve r(korvel_test::HsGet(number));
    g_caller.hs = &r.p;
    const auto go = [&]() {
      sqpdco(&r.maxIter, &r.msgLevel, &r.auwahl, &r.n, &r.ml, &r.mn, &r.total, &r.lda, &r.big,
             &r.tauF, &r.eta, &r.beta, r.p.a.empty() ? nullptr : r.p.a.data(), r.p.lower.data(),
             r.p.upper.data(), r.tol.data(), LoggedCon, LoggedObj, &r.cold, r.x.data(), &r.iter,
             &r.f, &r.flag);
    };
    go();
    ASSERT_EQ(r.flag, 0) << what;
    ASSERT_FALSE(g_calls.empty()) << what;
    EXPECT_EQ(g_calls.back().x, r.x) << what;
    EXPECT_EQ(g_calls.back().mode, 1) << what;
    EXPECT_EQ(r.f, r.p.f(r.x.data())) << what;
    const Vec solved = r.x;
    const double fSolved = r.f;
    g_calls.clear();
    r.cold = 0;
    go();
    EXPECT_EQ(r.flag, 0) << what;
    EXPECT_NEAR(r.f, fSolved, Accuracy(r.p)) << what;
    ASSERT_GE(g_calls.size(), 2u) << what;
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(g_calls[k].mode, 3) << what << ", call " << k;
      EXPECT_EQ(g_calls[k].x, solved) << what << ", call " << k;
    }
  }
  // The report at the end prints the gradient at the point: at message
  // level 0 the run asks for it.
  korvel_test::TraceCapture trace(0);
  g_caller = Caller{};
  g_calls.clear();
  Solve shown(korvel_test::HsGet(71));
  shown.msgLevel = 0;
  g_caller.hs = &shown.p;
  sqpdco(&shown.maxIter, &shown.msgLevel, &shown.auwahl, &shown.n, &shown.ml, &shown.mn,
         &shown.total, &shown.lda, &shown.big, &shown.tauF, &shown.eta, &shown.beta,
         shown.p.a.empty() ? nullptr : shown.p.a.data(), shown.p.lower.data(), shown.p.upper.data(),
         shown.tol.data(), LoggedCon, LoggedObj, &shown.cold, shown.x.data(), &shown.iter, &shown.f,
         &shown.flag);
  ASSERT_EQ(shown.flag, 0);
  ASSERT_FALSE(g_calls.empty());
  EXPECT_NE(g_calls.back().mode & 2, 0);
}

TEST_F(SqpDriver, DegenerateOptimaAreReachedWithThePenaltyFunction) {
  // HS46 (two nonlinear equalities) and HS49 (two linear ones) have their
  // optimum f = 0 at (1, 1, 1, 1, 1) where the objective is quartic in x4
  // and sextic in x5: the curvature vanishes there.  The runs used to stop
  // as converged with f 1.1e-6 and 2.3e-5 above it, on steps that the
  // quasi-Newton matrix, stiffer than the objective, kept short.
  for (int number : {46, 49}) {
    const std::string what = "HS" + std::to_string(number);
    g_caller = Caller{};
    Solve r(korvel_test::HsFind(number));
    r.maxIter = 200;
    EXPECT_EQ(r.Go(), 0) << what;
    const double f = r.p.f(r.x.data());
    EXPECT_EQ(r.f, f) << what;
    EXPECT_LE(std::fabs(f - r.p.fstar), Accuracy(r.p)) << what << ": iterations " << r.iter;
    // f <= 1e-6 puts x4 within 0.032 and x5 within 0.1 of the optimum.
    const double near[5] = {0.1, 0.1, 0.05, 0.032, 0.1};
    for (int i = 0; i < r.n; ++i) EXPECT_NEAR(r.x[i], r.p.xstar[i], near[i]) << what << " x" << i;
    const korvel_test::KktReport kkt = Optimality(r.p, r.x);
    EXPECT_LE(kkt.infeasibility, 1e-6) << what << ": " << kkt.Describe();
  }
}

TEST_F(SqpDriver, EveryHockSchittkowskiProblemWithEachMeritFunction) {
  // The smooth problems of 1 to 50 and 71, 76, 110 from their published
  // starts.  Whatever a run ends with, "converged" (0) is never said away
  // from a KKT point: it must be the published optimum, or one of the other
  // first-order points listed below with its own value.  Every run listed
  // in `solves` must reach the published optimum.
  struct Other {
    int number;
    double f;     // objective at the other point
    double stat;  // stationarity tolerance there
    const char* why;
  };
  const Other others[] = {
      {2, 4.941229317989186, 1e-2, "the other local minimum"},
      {16, 23.144660940672626, 1e-4, "a local minimum on x1 = -0.5, x1 + x2^2 = 0"},
      {20, 40.19872981077807, 1e-4, "a local minimum on x1 = -0.5, x1^2 + x2^2 = 1"},
      {25, 32.835, 1e-6, "the start lies on a plateau: gradient 2e-8"},
      {33, -4.0, 1e-4, "a KKT point (0, 0, 2) that is no minimum"},
      {41, 2.0, 1e-6, "the first subproblem's vertex (0, 1, 0, 2): gradient 0"},
      {46, 3e-5, 1e-3, "the degenerate optimum (f quartic and sextic), stopped on tauF"},
      {47, -0.026714, 1e-4, "a local minimum below the published one"},
  };
  // HS46's degenerate optimum with merit function 2: the run stops on the
  // change of f anywhere between the optimum and the value listed, as the
  // path there goes.  With the penalty function (3), and on HS49's, every
  // run reaches the published optimum: a convergence test that passes only
  // because the quasi-Newton matrix keeps the steps along the flat quartic
  // and sextic terms short does not end the run.
  const auto degenerate = [](int number) { return number == 46; };
  // Runs that reach the published optimum (merit functions by digit).
  const std::pair<int, const char*> partial[] = {
      {2, "13"}, {13, ""},   {16, "1"}, {20, ""},  {25, ""},   {33, ""},
      {41, ""},  {46, "13"}, {47, "1"}, {27, "3"}, {26, "12"}, {17, "1"},
  };
  std::vector<std::string> solveSets(111, "123");
  for (const auto& pr : partial) solveSets[pr.first] = pr.second;
  int reached[4] = {0, 0, 0, 0};
  for (int number : korvel_test::HsAllNumbers()) {
    for (I32 merit : {1, 2, 3}) {
      const std::string what = "HS" + std::to_string(number) + " merit " + std::to_string(merit);
      g_caller = Caller{};
      Solve r(korvel_test::HsFind(number));
      r.auwahl = merit;
      r.maxIter = 200;
      const I32 flag = r.Go();
      const double f = r.p.f(r.x.data());
      const korvel_test::KktReport kkt = Optimality(r.p, r.x);
      const bool atStar = std::fabs(f - r.p.fstar) <= Accuracy(r.p) && kkt.infeasibility <= 1e-6;
      if (atStar) ++reached[merit];
      const bool expected =
          solveSets[number].find(static_cast<char>('0' + merit)) != std::string::npos;
      if (expected) {
        EXPECT_TRUE(atStar) << what << ": flag " << flag << ", f " << f;
      }
      if (flag != 0 || atStar) continue;
      // Converged elsewhere: a listed first-order point.
      const Other* o = nullptr;
      for (const auto& k : others)
        if (k.number == number) o = &k;
      ASSERT_NE(o, nullptr) << what << ": converged at f " << f << ", " << kkt.Describe();
      if (degenerate(number)) {
        EXPECT_GE(f, r.p.fstar) << what << " (" << o->why << ")";
        EXPECT_LE(f, o->f) << what << " (" << o->why << ")";
      } else {
        EXPECT_NEAR(f, o->f, 1e-5 * (1 + std::fabs(o->f))) << what << " (" << o->why << ")";
      }
      EXPECT_LE(kkt.infeasibility, 1e-6) << what << ": " << kkt.Describe();
      EXPECT_LE(kkt.complementarity, 1e-6) << what << ": " << kkt.Describe();
      EXPECT_LE(kkt.wrong_sign, 1e-6) << what << ": " << kkt.Describe();
      EXPECT_LE(kkt.stationarity, o->stat) << what << ": " << kkt.Describe();
    }
  }
  std::printf("published optima reached: merit 1 %d, merit 2 %d, merit 3 %d of %zu\n", reached[1],
              reached[2], reached[3], korvel_test::HsAllNumbers().size());
}

// A problem made of one quadratic per variable with bounds, and optionally
// ml linear constraints x1 + x2 <= 10 + j and mn nonlinear ones x1² <= 50
// (a constant 1 when there are no variables).
HsProblem Separable(int n, int ml, int mn) {
  HsProblem p;
  p.number = -1;
  p.n = n;
  p.ml = ml;
  p.mn = mn;
  p.a.assign(static_cast<size_t>(p.lda()) * n, 0.0);
  for (int j = 0; j < ml; ++j) {
    p.a[j] = 1.0;
    if (n > 1) p.a[j + p.lda()] = 1.0;
  }
  for (int i = 0; i < n; ++i) {
    p.lower.push_back(-5.0);
    p.upper.push_back(5.0);
    p.x0.push_back(0.5 + 0.01 * i);
    p.xstar.push_back(std::min(1.0 + 0.01 * i, 5.0));
  }
  for (int j = 0; j < ml; ++j) {
    p.lower.push_back(-kInf);
    p.upper.push_back(10.0 + j);
  }
  for (int k = 0; k < mn; ++k) {
    p.lower.push_back(-kInf);
    p.upper.push_back(50.0);
  }
  // Σ r² + r⁴ with r = x_i - (1 + 0.01 i): not met exactly by a Newton step.
  p.f = [](const double* x) {
    double f = 0.0;
    for (int i = 0; i < g_caller.hs->n; ++i) {
      const double r = x[i] - (1.0 + 0.01 * i);
      f += r * r + r * r * r * r;
    }
    return f;
  };
  p.grad = [](const double* x, double* g) {
    for (int i = 0; i < g_caller.hs->n; ++i) {
      const double r = x[i] - (1.0 + 0.01 * i);
      g[i] = 2.0 * r + 4.0 * r * r * r;
    }
  };
  p.con = [](const double* x, double* c) {
    const HsProblem& q = *g_caller.hs;
    for (int k = 0; k < q.mn; ++k) c[k] = q.n > 0 ? x[0] * x[0] : 1.0;
  };
  p.jac = [](const double* x, double* jac, int ldj) {
    const HsProblem& q = *g_caller.hs;
    for (int k = 0; k < q.mn; ++k)
      for (int j = 0; j < q.n; ++j) jac[k + j * ldj] = j == 0 ? 2.0 * x[0] : 0.0;
  };
  return p;
}

TEST_F(SqpDriver, SizeLimitsOfTheSubproblems) {
  struct Case {
    int n, ml, mn;
    I32 flag;
  };
  // The QP takes n + 1 variables (at most 120) and ml, then ml + mn general
  // constraints (at most 220).
  const std::vector<Case> cases = {
      {119, 0, 0, 0}, {120, 0, 0, 1}, {2, 220, 0, 0},
      {2, 221, 0, 1}, {2, 219, 1, 0}, {2, 220, 1, 10},
  };
  korvel_test::TraceCapture trace(0);  // the QP solver's size reports
  for (const Case& c : cases) {
    g_caller = Caller{};
    Solve r(Separable(c.n, c.ml, c.mn));
    const Vec start = r.x;
    EXPECT_EQ(r.Go(), c.flag) << c.n << " " << c.ml << " " << c.mn;
    if (c.flag == 0) {
      EXPECT_NEAR(r.f, 0.0, 1e-10);
    } else if (c.flag == 1) {
      EXPECT_EQ(r.x, start);  // the start point is left alone
      EXPECT_EQ(g_caller.objCalls, 0);
    }
  }
}

TEST_F(SqpDriver, InconsistentSizesAreRefusedWithoutCallingTheProblem) {
  struct Case {
    const char* what;
    int n, ml, mn, total, lda;
    bool withA;
  };
  const std::vector<Case> cases = {
      {"total too large", 2, 0, 1, 4, 1, false}, {"total zero", 0, 0, 0, 0, 1, false},
      {"negative n", -1, 0, 2, 1, 1, false},     {"negative mn", 2, 1, -1, 2, 1, true},
      {"lda below ml", 2, 2, 0, 4, 1, true},
  };
  for (const Case& c : cases) {
    g_caller = Caller{};
    Solve r(korvel_test::HsGet(6));
    r.n = c.n;
    r.ml = c.ml;
    r.mn = c.mn;
    r.total = c.total;
    r.lda = c.lda;
    if (c.withA) r.p.a.assign(8, 1.0);
    r.p.lower.resize(8, -1.0);
    r.p.upper.resize(8, 1.0);
    r.tol.resize(8, 1e-8);
    EXPECT_EQ(r.Go(), 82) << c.what;
    EXPECT_EQ(g_caller.objCalls + g_caller.conCalls, 0) << c.what;
    EXPECT_EQ(r.iter, -7) << c.what;
    EXPECT_EQ(r.f, -7.0) << c.what;
    EXPECT_EQ(r.x, r.p.x0) << c.what;
  }
  // lda 0 with no linear constraints and no matrix is accepted.
  Solve ok(korvel_test::HsGet(6));
  ok.lda = 0;
  EXPECT_EQ(ok.Go(), 0);
}

TEST_F(SqpDriver, WorkPoolsBeyondTheAllocatorsLimitGive81) {
  // 20000 variables need a quasi-Newton factor of 3.2e9 bytes.
  HsProblem big = Separable(2, 0, 0);
  Solve r(big);
  r.n = 20000;
  r.total = 20000;
  r.p.lower.assign(20000, -1.0);
  r.p.upper.assign(20000, 1.0);
  r.tol.assign(20000, 1e-8);
  r.x.assign(20000, 0.5);
  EXPECT_EQ(r.Go(), 81);
  EXPECT_EQ(g_caller.objCalls, 0);
  EXPECT_EQ(r.iter, -7);
  EXPECT_EQ(r.x[0], 0.5);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SqpdrvPool(i, nullptr), 0) << i;
  // The failure forgot the last cold start.
  Solve warm(korvel_test::HsGet(6));
  warm.cold = 0;
  EXPECT_EQ(warm.Go(), 82);
}

TEST_F(SqpDriver, WarmStartsNeedAMatchingColdStart) {
  // A failed call forgets every state: the next warm start fails too.
  Solve bad(korvel_test::HsGet(6));
  bad.total = 0;
  EXPECT_EQ(bad.Go(), 82);
  Solve warm(korvel_test::HsGet(6));
  warm.cold = 0;
  EXPECT_EQ(warm.Go(), 82);
  const void* block = nullptr;
  EXPECT_EQ(SqpdrvPool(4, &block), 0);
  EXPECT_EQ(block, nullptr);

  // A cold start of HS71, then a warm start with another size.
  Solve first(korvel_test::HsGet(71));
  first.maxIter = 2;
  EXPECT_EQ(first.Go(), 3);
  Solve other(korvel_test::HsGet(35));
  other.cold = 0;
  EXPECT_EQ(other.Go(), 82);
  Solve again(korvel_test::HsGet(71));
  again.cold = 0;
  EXPECT_EQ(again.Go(), 82);
}

TEST_F(SqpDriver, WarmStartContinuesFromTheLastState) {
  const HsProblem hs = korvel_test::HsGet(71);
  // Merit function 2 also carries its penalty parameter over (it only
  // grows, and a cleared one could not).
  for (I32 merit : {3, 2}) {
    g_caller = Caller{};
    Solve full(hs);
    full.auwahl = merit;
    ASSERT_EQ(full.Go(), 0) << merit;
    const int fullIterations = full.iter;
    ASSERT_GT(fullIterations, 4) << merit;

    Solve part(hs);
    part.auwahl = merit;
    part.maxIter = 3;
    ASSERT_EQ(part.Go(), 3) << merit;
    EXPECT_EQ(part.iter, 4) << merit;  // maxIter + 1 when the limit ends the run
    const void* blocks[6];
    long caps[6];
    for (int i = 0; i < 6; ++i) caps[i] = SqpdrvPool(i, &blocks[i]);

    part.cold = 0;
    part.maxIter = 100;
    ASSERT_EQ(part.Go(), 0) << merit;
    EXPECT_NEAR(part.f, hs.fstar, Accuracy(hs)) << merit;
    // It went on from the quasi-Newton matrix and multipliers it had: no
    // more iterations than a run from the start needs for the rest.
    EXPECT_LE(part.iter + 3, fullIterations + 2) << merit;
    // A warm start allocates nothing.
    for (int i = 0; i < 6; ++i) {
      const void* b = nullptr;
      EXPECT_EQ(SqpdrvPool(i, &b), caps[i]) << i;
      EXPECT_EQ(b, blocks[i]) << i;
    }
  }
}

TEST_F(SqpDriver, WorkPoolsOnlyGrow) {
  Solve small(korvel_test::HsGet(6));
  ASSERT_EQ(small.Go(), 0);
  const void* b0[6];
  long c0[6];
  for (int i = 0; i < 6; ++i) c0[i] = SqpdrvPool(i, &b0[i]);
  // The same size again: the same blocks.
  Solve same(korvel_test::HsGet(7));
  ASSERT_EQ(same.Go(), 0);
  for (int i = 0; i < 6; ++i) {
    const void* b = nullptr;
    EXPECT_EQ(SqpdrvPool(i, &b), c0[i]);
    EXPECT_EQ(b, b0[i]);
  }
  EXPECT_EQ(c0[1], 0);  // integer pool 2 stays empty
  // A larger problem grows the pools; a smaller one afterwards keeps them.
  Solve large(korvel_test::HsGet(76));
  ASSERT_EQ(large.Go(), 0);
  const void* b1[6];
  long c1[6];
  for (int i = 0; i < 6; ++i) {
    c1[i] = SqpdrvPool(i, &b1[i]);
    EXPECT_GE(c1[i], c0[i]) << i;
  }
  EXPECT_GT(c1[4], c0[4]);
  EXPECT_GT(c1[5], c0[5]);
  Solve back(korvel_test::HsGet(6));
  ASSERT_EQ(back.Go(), 0);
  for (int i = 0; i < 6; ++i) {
    const void* b = nullptr;
    EXPECT_EQ(SqpdrvPool(i, &b), c1[i]);
    EXPECT_EQ(b, b1[i]);
  }
}

// The work pools and the scratch of the quasi-Newton update are kept from
// one run to the next on a thread.  A small problem after larger ones (more
// variables and constraint rows, buffers left holding their values) must
// solve exactly as it does on a thread that never solved anything.
TEST_F(SqpDriver, KeptBuffersGiveTheResultsOfFreshOnes) {
  struct Outcome {
    I32 flag = -7, iter = -7;
    double f = -7.0;
    Vec x;
  };
  // Solves `before` (one after the other, each from its start), then
  // `number`, on a new thread.
  auto onFreshThread = [](std::vector<int> before, int number, I32 merit) {
    Outcome out;
    std::thread worker([&] {
      for (int b : before) {
        Solve first(korvel_test::HsGet(b));
        first.auwahl = merit;
        first.Go();
      }
      Solve s(korvel_test::HsGet(number));
      s.auwahl = merit;
      out.flag = s.Go();
      out.iter = s.iter;
      out.f = s.f;
      out.x = s.x;
    });
    worker.join();
    return out;
  };
  const struct {
    std::vector<int> before;
    int number;
  } cases[] = {
      {{43}, 6},       // 4 variables, 3 nonlinear constraints, then 2 and 1
      {{76, 43}, 71},  // linear rows, then nonlinear ones, then equal sizes
      {{110}, 21},     // 10 variables with bounds only, then a linear row
  };
  for (const auto& c : cases) {
    // (Merit function 0 takes the step of the thread's previous run by
    // design, so it is left out.)
    for (I32 merit = 1; merit <= 3; ++merit) {
      const Outcome fresh = onFreshThread({}, c.number, merit);
      const Outcome kept = onFreshThread(c.before, c.number, merit);
      ASSERT_EQ(fresh.flag, 0) << c.number << " merit " << merit;
      ASSERT_GT(fresh.iter, 1) << c.number << " merit " << merit;
      EXPECT_EQ(kept.flag, fresh.flag) << c.number << " merit " << merit;
      EXPECT_EQ(kept.iter, fresh.iter) << c.number << " merit " << merit;
      EXPECT_EQ(std::memcmp(&kept.f, &fresh.f, sizeof(double)), 0) << c.number << " merit " << merit;
      ASSERT_EQ(kept.x.size(), fresh.x.size());
      EXPECT_EQ(std::memcmp(kept.x.data(), fresh.x.data(), fresh.x.size() * sizeof(double)), 0)
          << c.number << " merit " << merit;
    }
  }
}

TEST_F(SqpDriver, IterationLimitAndMeritFunctionChoiceAreWrittenBack) {
  korvel_test::TraceCapture trace(0);
  // maxIter 0: the first QP and one evaluation, then the limit.
  Solve zero(korvel_test::HsGet(71));
  zero.maxIter = 0;
  EXPECT_EQ(zero.Go(), 3);
  EXPECT_EQ(zero.iter, 1);
  EXPECT_EQ(g_caller.objCalls, 1);
  EXPECT_EQ(zero.maxIter, 0);
  // A negative limit runs with 50 and says so from level 10 on.
  Solve negative(korvel_test::HsGet(71));
  negative.maxIter = -5;
  negative.msgLevel = 110;  // modulo 100
  negative.auwahl = 7;
  EXPECT_EQ(negative.Go(), 0);
  EXPECT_EQ(negative.maxIter, 50);
  EXPECT_EQ(negative.auwahl, 3);
  const std::string text = trace.Text();
  EXPECT_NE(text.find("WARNING :- SQP MAX. NUMBER OF ITERATION RESET TO DEFAULT"),
            std::string::npos);
  EXPECT_NE(text.find("WARNING:AUWAHL SET TO"), std::string::npos);
  EXPECT_NE(text.find(" ITN  ITQP     STEP   OBJECTFUNCTION  NOINF   CONB     CONV    RHO"),
            std::string::npos);
  EXPECT_NE(text.find("CONVERGENCE REACHED"), std::string::npos);
  EXPECT_NE(text.find("NUMBER OF VARIABLES IS:"), std::string::npos);
}

TEST_F(SqpDriver, MessageLevelIsTakenModulo100) {
  auto traceAt = [](I32 level) {
    korvel_test::TraceCapture trace(0);
    Solve r(korvel_test::HsGet(71));
    r.msgLevel = level;
    EXPECT_EQ(r.Go(), 0) << level;
    return trace.Text();
  };
  const std::string at5 = traceAt(5);
  EXPECT_EQ(traceAt(105), at5);
  EXPECT_NE(at5.find("NUMBER OF NON-LINEAR CONSTRAINTS IS:"), std::string::npos);
  EXPECT_NE(at5.find(" ITN  ITQP"), std::string::npos);
  // Level 0: the texts of level 0 and the final report only.
  const std::string at0 = traceAt(0);
  EXPECT_EQ(at0.find(" ITN  ITQP"), std::string::npos);
  EXPECT_EQ(at0.find("NUMBER OF VARIABLES IS:"), std::string::npos);
  EXPECT_NE(at0.find("CONVERGENCE REACHED"), std::string::npos);
  EXPECT_NE(at0.find("ITER.NUMBER:"), std::string::npos);
  EXPECT_NE(at0.find("CURRENT X:"), std::string::npos);
  // Below 0: silent.
  EXPECT_EQ(traceAt(-1), "");
}

TEST_F(SqpDriver, StartOutsideTheBoundsIsMovedByTheFirstSubproblem) {
  korvel_test::TraceCapture trace(0);
  Solve r(korvel_test::HsGet(21));  // x1 = -1 lies below its bound 2
  r.msgLevel = 0;
  r.Go();
  EXPECT_NEAR(r.f, r.p.fstar, Accuracy(r.p));
  const std::string text = trace.Text();
  EXPECT_NE(text.find("/SQPDIW/ X CHANGED AT POSITION      1"), std::string::npos);
  // x2 = -1 satisfies its bounds and the linear constraint: not moved.
  EXPECT_EQ(text.find("/SQPDIW/ X CHANGED AT POSITION      2"), std::string::npos);
}

// min (x - 0.5)² subject to x² >= 1 from x = 0, where the constraint's
// gradient vanishes: its linearisation cannot be met and only the relaxed
// subproblem gives a direction.
HsProblem VanishingGradient() {
  HsProblem p;
  p.number = -2;
  p.n = 1;
  p.mn = 1;
  p.lower = {-10.0, 1.0};
  p.upper = {10.0, kInf};
  p.x0 = {0.0};
  p.xstar = {1.0};
  p.fstar = 0.25;
  p.f = [](const double* x) { return (x[0] - 0.5) * (x[0] - 0.5); };
  p.grad = [](const double* x, double* g) { g[0] = 2.0 * (x[0] - 0.5); };
  p.con = [](const double* x, double* c) { c[0] = x[0] * x[0]; };
  p.jac = [](const double* x, double* jac, int) { jac[0] = 2.0 * x[0]; };
  return p;
}

TEST_F(SqpDriver, InconsistentLinearisationIsRelaxed) {
  korvel_test::TraceCapture trace(0);
  Solve r(VanishingGradient());
  r.msgLevel = 1;
  const I32 flag = r.Go();
  EXPECT_NE(trace.Text().find("WARNING :- /SQPDIW/ SOLVING MODIFIED QP SUB-PROBLEM"),
            std::string::npos);
  EXPECT_EQ(flag, 0);
  EXPECT_NEAR(r.x[0], 1.0, 1e-6);
  EXPECT_NEAR(r.f, 0.25, 1e-6);
}

TEST_F(SqpDriver, StatusOfTheCallersRoutinesEndsTheRun) {
  struct Case {
    bool objective;
    I32 status;
    int at;  // calls that succeed first
    I32 flag;
    const char* text;
  };
  const std::vector<Case> cases = {
      {true, -1, 0, -1, nullptr},
      {true, -100, 3, -100, nullptr},
      {true, 4711, 2, -1, "SQPFUN : UNKNOWN ERROR FLAG"},
      {false, -2, 0, -2, nullptr},
      {false, -100, 4, -100, nullptr},
      {false, 4711, 1, -2, "SQPCST : UNKNOWN ERROR FLAG"},
  };
  for (const Case& c : cases) {
    g_caller = Caller{};
    if (c.objective) {
      g_caller.objStatus = c.status;
      g_caller.objStatusAt = c.at;
    } else {
      g_caller.conStatus = c.status;
      g_caller.conStatusAt = c.at;
    }
    korvel_test::TraceCapture trace(0);
    Solve r(korvel_test::HsGet(71));
    r.msgLevel = 0;
    const I32 flag = r.Go();
    EXPECT_EQ(flag, c.flag) << c.status << " at " << c.at;
    if (c.text != nullptr) {
      EXPECT_NE(trace.Text().find(c.text), std::string::npos);
    }
  }
}

TEST_F(SqpDriver, BadInputEndsWithTheSolversCodes) {
  // Crossed bounds of a variable: the first subproblem refuses them.
  {
    Solve r(korvel_test::HsGet(71));
    r.p.lower[1] = 6.0;
    const Vec start = r.x;
    EXPECT_EQ(r.Go(), 1);
    EXPECT_EQ(r.x, start);
  }
  // Crossed bounds of a nonlinear constraint: every subproblem of the
  // iteration is refused.
  {
    Solve r(korvel_test::HsGet(71));
    r.p.lower[4] = 30.0;
    r.p.upper[4] = 20.0;
    EXPECT_EQ(r.Go(), 10);
  }
  // NaN values or derivatives from the caller never pass for convergence.
  for (bool jacobian : {false, true}) {
    g_caller = Caller{};
    g_caller.nanObjective = !jacobian;
    g_caller.nanJacobian = jacobian;
    Solve r(korvel_test::HsGet(71));
    const I32 flag = r.Go();
    EXPECT_TRUE(flag == 2 || flag == 3 || flag == 4 || flag == 10) << flag;
  }
  // No variables, one constraint: the solver runs on the relaxation
  // variable alone and touches nothing of the caller's.
  {
    g_caller = Caller{};
    Solve r(Separable(0, 0, 1));
    const I32 flag = r.Go();
    EXPECT_NE(flag, 81);
    EXPECT_NE(flag, 82);
  }
}

// A weighted distance to a point off the unit sphere, on the sphere (the
// weights span four decades): every step along the sphere leaves it by the
// square of its length.
constexpr int kSphereN = 8;
constexpr double kSphereWeight[kSphereN] = {1.0, 0.3, 0.1, 0.03, 0.01, 0.003, 0.001, 0.0003};
constexpr double kSphereTarget[kSphereN] = {0.9, -0.8, 0.7, -0.6, 0.5, -0.4, 0.3, -0.2};
double SphereF(const double* x) {
  double f = 0.0;
  for (int i = 0; i < kSphereN; ++i)
    f += kSphereWeight[i] * (x[i] - kSphereTarget[i]) * (x[i] - kSphereTarget[i]);
  return f;
}
void SphereGrad(const double* x, double* g) {
  for (int i = 0; i < kSphereN; ++i) g[i] = 2.0 * kSphereWeight[i] * (x[i] - kSphereTarget[i]);
}
void SphereCon(const double* x, double* c) {
  c[0] = -1.0;
  for (int i = 0; i < kSphereN; ++i) c[0] += x[i] * x[i];
}
void SphereJac(const double* x, double* jac, int ldj) {
  for (int i = 0; i < kSphereN; ++i) jac[i * ldj] = 2.0 * x[i];
}
HsProblem WeightedSphere() {
  HsProblem p;
  p.n = kSphereN;
  p.mn = 1;
  p.lower.assign(kSphereN + 1, -2.0);
  p.upper.assign(kSphereN + 1, 2.0);
  p.lower[kSphereN] = p.upper[kSphereN] = 0.0;
  p.x0.assign(kSphereN, 0.0);
  p.x0[kSphereN - 1] = 1.0;
  p.f = SphereF;
  p.grad = SphereGrad;
  p.con = SphereCon;
  p.jac = SphereJac;
  return p;
}

// A tight tolerance on a curved constraint: once the other tests hold (or
// the direction is negligible), the step onto the constraint ends the run
// at a feasible optimum, where the steps along it left it infeasible and
// the run stopped on the negligible direction (result 4).
TEST_F(SqpDriver, TightFeasibilityOnACurvedConstraintEndsTheRun) {
  for (double feasibility : {1e-8, 1e-10, 1e-12}) {
    g_caller = Caller{};
    Solve r(WeightedSphere());
    r.tauF = 1e-10;
    r.maxIter = 200;
    r.tol[kSphereN] = feasibility;
    ASSERT_EQ(r.Go(), 0) << feasibility;
    double c = 0.0;
    SphereCon(r.x.data(), &c);
    EXPECT_LE(std::fabs(c), feasibility) << feasibility;
    EXPECT_TRUE(Optimality(r.p, r.x).Holds(1e-6)) << feasibility;
  }
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// x1 held at 0 and at 1 at once, Rosenbrock's valley in x2 and x3: no step
// meets both linearised holds, so every subproblem is relaxed and none can
// bring the violation down, while the objective keeps the steps going.
HsProblem ContradictoryHolds() {
  HsProblem p;
  p.n = 3;
  p.mn = 2;
  p.lower = {-2.0, -2.0, -2.0, 0.0, 1.0};
  p.upper = {2.0, 2.0, 2.0, 0.0, 1.0};
  p.x0 = {0.3, -1.2, 1.0};
  p.f = [](const double* x) { return x[0] * x[0] + korvel_test::hs_detail::Rosen(x + 1); };
  p.grad = [](const double* x, double* g) {
    g[0] = 2.0 * x[0];
    korvel_test::hs_detail::RosenGrad(x + 1, g + 1);
  };
  p.con = [](const double* x, double* c) { c[0] = c[1] = x[0]; };
  p.jac = [](const double*, double* jac, int ldj) {
    jac[0] = jac[1] = 1.0;
    jac[ldj] = jac[ldj + 1] = jac[2 * ldj] = jac[2 * ldj + 1] = 0.0;
  };
  return p;
}

// Such a run (merit function 3, as the posture stages use) ends once 30
// relaxed iterations have brought the violation no lower, as at its
// iteration limit (3, so that a caller may go on from the point), never as
// converged.  Before, it went on towards the objective's own optimum and
// stopped there on the emergency test (4) after 39 iterations, and the
// Man's stages of this kind ran into their limit of 200.
TEST_F(SqpDriver, RelaxedSubproblemsThatBringTheViolationNoLowerEndTheRun) {
  korvel_test::TraceCapture trace(0);
  Solve r(ContradictoryHolds());
  r.maxIter = 200;
  r.msgLevel = 1;
  EXPECT_EQ(r.Go(), 3);
  EXPECT_LE(r.iter, 31);
  EXPECT_NE(trace.Text().find("RELAXED SUB-PROBLEMS BRING THE VIOLATION NO LOWER"),
            std::string::npos);
  // Neither hold is met: x1 lies at least 0.5 from one of them.
  EXPECT_GE(std::fmax(std::fabs(r.x[0]), std::fabs(r.x[0] - 1.0)), 0.5);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

TEST_F(SqpDriver, TrialsRejectedByTheirObjectiveAloneNeedNoConstraintValues) {
  // The penalty search rejects a trial whose objective alone exceeds the
  // merit at the step 0, and where the cut after it does not depend on how
  // far above it lies, it asks for no constraint values there.  The run
  // from message level 20 on (its trace prints every trial's merit) asks
  // for them at every trial: both end on the same point, to the bit, after
  // the same calls of the objective, and the first asks for fewer
  // constraint values.
  int fewer = 0;
  for (int number : korvel_test::HsNumbers()) {
    const std::string what = "HS" + std::to_string(number);
    Vec x[2];
    double f[2] = {0.0, 0.0};
    I32 iter[2] = {0, 0}, flag[2] = {0, 0};
    int objCalls[2] = {0, 0}, conValues[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
      korvel_test::TraceCapture trace(0);
      g_caller = Caller{};
      g_calls.clear();
      Solve r(korvel_test::HsGet(number));
      r.auwahl = 3;
      r.msgLevel = run == 0 ? 19 : 20;
      g_caller.hs = &r.p;
      sqpdco(&r.maxIter, &r.msgLevel, &r.auwahl, &r.n, &r.ml, &r.mn, &r.total, &r.lda, &r.big,
             &r.tauF, &r.eta, &r.beta, r.p.a.empty() ? nullptr : r.p.a.data(), r.p.lower.data(),
             r.p.upper.data(), r.tol.data(), LoggedCon, LoggedObj, &r.cold, r.x.data(), &r.iter,
             &r.f, &r.flag);
      x[run] = r.x, f[run] = r.f, iter[run] = r.iter, flag[run] = r.flag;
      for (const Call& call : g_calls) {
        if (call.objective) ++objCalls[run];
        if (!call.objective && (call.mode & 1)) ++conValues[run];
      }
    }
    EXPECT_EQ(flag[0], flag[1]) << what;
    EXPECT_EQ(iter[0], iter[1]) << what;
    EXPECT_EQ(std::memcmp(&f[0], &f[1], sizeof(double)), 0) << what;
    ASSERT_EQ(x[0].size(), x[1].size()) << what;
    EXPECT_EQ(std::memcmp(x[0].data(), x[1].data(), x[0].size() * sizeof(double)), 0) << what;
    EXPECT_EQ(objCalls[0], objCalls[1]) << what;
    EXPECT_LE(conValues[0], conValues[1]) << what;
    if (conValues[0] < conValues[1]) ++fewer;
  }
  EXPECT_GT(fewer, 0);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A valley whose constraints bend away from their linearisation while the
// Lagrangian does not: y and z both held on the parabola a·x², the objective
// μ·(y - z) + ε·(x - 1)².  Along the valley (y = z = a·x²) the objective is
// ε·(x - 1)², so the optimum is (1, a, a) with f = 0; the multipliers are μ
// and -μ, and their terms of the parabolas' curvature cancel in the
// Lagrangian, whose curvature along the valley is the objective's 2ε.  A
// step along the valley's tangent towards x = 1 lowers f by about ε·Δx²
// but leaves both parabolas by a·Δx², which the penalty function weighs at
// μ each: with 2·a·μ far above ε it rejects every full step and accepts
// about a hundredth of it.
double g_valleyBend = 1.0;            // a
constexpr double kValleyForce = 1.0;  // μ
double g_valleySlope = 0.01;          // ε
HsProblem BendingValley() {
  HsProblem p;
  p.n = 3;
  p.mn = 2;
  p.lower = {-3.0, -10.0, -10.0, 0.0, 0.0};
  p.upper = {3.0, 10.0, 10.0, 0.0, 0.0};
  p.x0 = {0.0, 0.0, 0.0};
  p.fstar = 0.0;
  p.f = [](const double* x) {
    return kValleyForce * (x[1] - x[2]) + g_valleySlope * (x[0] - 1.0) * (x[0] - 1.0);
  };
  p.grad = [](const double* x, double* g) {
    g[0] = 2.0 * g_valleySlope * (x[0] - 1.0);
    g[1] = kValleyForce;
    g[2] = -kValleyForce;
  };
  p.con = [](const double* x, double* c) {
    c[0] = x[1] - g_valleyBend * x[0] * x[0];
    c[1] = x[2] - g_valleyBend * x[0] * x[0];
  };
  p.jac = [](const double* x, double* jac, int ldj) {
    jac[0] = jac[1] = -2.0 * g_valleyBend * x[0];
    jac[ldj] = 1.0;
    jac[ldj + 1] = 0.0;
    jac[2 * ldj] = 0.0;
    jac[2 * ldj + 1] = 1.0;
  };
  return p;
}

// Corrected onto the constraints once the crawl shows, the full steps are
// taken and the run reaches the optimum in a few more iterations; it crept
// there in 62 to 178 iterations before.  (Far steeper bends, a·μ a
// thousand times ε, still creep: there the correction's linearisation
// fails as well.)
TEST_F(SqpDriver, StepsThatTheConstraintsCurvatureRejectsAreCorrected) {
  struct Case {
    double bend, slope;
  };
  for (const Case& k : {Case{1.0, 0.01}, Case{0.3, 0.01}, Case{0.1, 0.001}, Case{0.03, 0.001}}) {
    g_caller = Caller{};
    g_valleyBend = k.bend;
    g_valleySlope = k.slope;
    Solve r(BendingValley());
    r.maxIter = 200;
    const std::string at = "bend " + std::to_string(k.bend) + ", slope " + std::to_string(k.slope);
    EXPECT_EQ(r.Go(), 0) << at;
    EXPECT_LE(r.iter, 45) << at;
    EXPECT_NEAR(r.x[0], 1.0, 1e-4) << at;
    EXPECT_NEAR(r.x[1], k.bend, 1e-4) << at;
    EXPECT_NEAR(r.x[2], k.bend, 1e-4) << at;
    EXPECT_NEAR(r.f, r.p.fstar, 1e-8) << at;
  }
}

}  // namespace KORVEL_UNITY_ID
