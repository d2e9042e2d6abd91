// Quasi-Newton minimisation under bounds: the bound-constrained
// Hock–Schittkowski problems against their published optima, the optimality
// conditions and NLopt's L-BFGS; the edge cases of a run; golden traces; and
// the BFGS update of the factor against the dense formula.
#include "base/quasinewton.h"
#include "korvel_source_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef KORVEL_HAVE_NLOPT
#include <nlopt.h>
#endif

#include "testsupport/hs_problems.h"
#include "testsupport/kkt_check.h"
#include "testsupport/trace_capture.h"

namespace KORVEL_UNITY_ID {

using I32 = std::int32_t;
using Vec = std::vector<double>;

// The problem of the current run and its evaluation counts.
std::function<double(const double*)> g_f;
std::function<void(const double*, double*)> g_g;
int g_fCalls = 0, g_gCalls = 0;

void Func(const I32*, const double* x, double* f) {
  ++g_fCalls;
  *f = g_f(x);
}
void Grad(const I32* zero, const I32*, const double* x, double* g) {
  EXPECT_EQ(*zero, 0);
  ++g_gCalls;
  g_g(x, g);
}

// One QNALG run with arrays sized from the dimensions (at least one entry,
// so that the size checks, not the arrays, decide about N = 0).
struct QnRun {
  I32 ndim = 0, n = 0, maxit = 200, mode = 1;
  Vec u, o, x;
  double tol = 1e-6, eps = 1e-10, epsls = 1e-4;
  double f = -12345.0;
  Vec g, gfr, h, p;
  I32 nfrei = 0, nakut = 0, nakob = 0, ifail = -1;
  std::vector<I32> ifrei, iakut, iakob;

  void Go() {
    const size_t sz = std::max<size_t>(1, std::max<I32>(n, 0));
    g.resize(sz);
    gfr.resize(sz);
    p.resize(sz);
    h.resize(std::max<size_t>(1, static_cast<size_t>(std::max(ndim, 1)) * sz));
    ifrei.resize(sz);
    iakut.resize(sz);
    iakob.resize(sz);
    x.resize(std::max(x.size(), sz));
    u.resize(std::max(u.size(), sz));
    o.resize(std::max(o.size(), sz));
    g_fCalls = g_gCalls = 0;
    qnalg(&ndim, &n, &maxit, &mode, Func, Grad, u.data(), o.data(), &tol, x.data(), &f, g.data(),
          gfr.data(), h.data(), p.data(), &nfrei, ifrei.data(), &nakut, iakut.data(), &nakob,
          iakob.data(), &eps, &epsls, &ifail);
  }
};

// An HS problem with each open side of its box closed at ±10 (the optima lie
// inside): the minimiser takes its first step limit and the mid point of an
// inadmissible start from the box, which ±1e20 would make meaningless.
QnRun HsRun(const korvel_test::HsProblem& p) {
  QnRun r;
  r.ndim = r.n = p.n;
  r.u.assign(p.lower.begin(), p.lower.begin() + p.n);
  r.o.assign(p.upper.begin(), p.upper.begin() + p.n);
  for (double& v : r.u)
    if (v <= -korvel_test::kHsInf) v = -10.0;
  for (double& v : r.o)
    if (v >= korvel_test::kHsInf) v = 10.0;
  r.x = p.x0;
  r.eps = 1e-12;
  r.epsls = 1e-8;
  g_f = p.f;
  g_g = p.grad;
  return r;
}

bool StartOutside(const QnRun& r, const Vec& x0) {
  for (size_t i = 0; i < x0.size(); ++i)
    if (x0[i] < r.u[i] - r.tol || x0[i] > r.o[i] + r.tol) return true;
  return false;
}

#ifdef KORVEL_HAVE_NLOPT
double NloptF(unsigned n, const double* x, double* grad, void* data) {
  const auto* p = static_cast<const korvel_test::HsProblem*>(data);
  if (grad) p->grad(x, grad);
  (void)n;
  return p->f(x);
}
#endif

TEST(Qnalg, BoundConstrainedHockSchittkowski) {
  for (int number : korvel_test::HsBoundNumbers()) {
    SCOPED_TRACE("HS " + std::to_string(number));
    const korvel_test::HsProblem hs = korvel_test::HsGet(number);
    QnRun r = HsRun(hs);
    const bool outside = StartOutside(r, hs.x0);
    korvel_test::TraceCapture trace(0);
    r.Go();
    EXPECT_EQ(trace.Text().find("UNZULAESSIG, WIRD AUF MITTELPUNKT GEZOGEN") != std::string::npos,
              outside);
    if (outside) {
      EXPECT_TRUE(r.ifail == 11 || r.ifail == 1 || r.ifail == 6) << r.ifail;
    } else {
      EXPECT_TRUE(r.ifail == 0 || r.ifail == 1 || r.ifail == 6) << r.ifail;
    }
    // HS 2 from the mid point of its box may end at its other minimum.
    const double other = 4.941229318;
    const bool atOther = number == 2 && std::fabs(r.f - other) <= 1e-6 * (1 + other);
    if (!atOther) {
      EXPECT_LE(std::fabs(r.f - hs.fstar), 1e-6 * (1 + std::fabs(hs.fstar))) << r.f;
    }
    EXPECT_EQ(r.f, hs.f(r.x.data()));

    // First-order conditions from the user's own gradient at the result:
    // the gradient components of the bound variables are their multipliers.
    korvel_test::KktPoint k;
    k.n = hs.n;
    k.x = Vec(r.x.begin(), r.x.begin() + hs.n);
    k.grad.resize(hs.n);
    hs.grad(k.x.data(), k.grad.data());
    k.lower = r.u;
    k.upper = r.o;
    k.mult.assign(hs.n, 0.0);
    for (int i = 0; i < hs.n; ++i)
      if (k.x[i] - r.u[i] <= r.tol || r.o[i] - k.x[i] <= r.tol) k.mult[i] = k.grad[i];
    const korvel_test::KktReport rep = korvel_test::CheckKkt(k);
    EXPECT_TRUE(rep.Holds(1e-5 * (1 + std::fabs(hs.fstar)))) << rep.Describe();
    EXPECT_EQ(rep.infeasibility, 0.0);

#ifdef KORVEL_HAVE_NLOPT
    // The peer from the start projected into the same box.
    Vec x0 = hs.x0;
    for (int i = 0; i < hs.n; ++i) x0[i] = std::min(std::max(x0[i], r.u[i]), r.o[i]);
    nlopt_opt opt = nlopt_create(NLOPT_LD_LBFGS, hs.n);
    nlopt_set_lower_bounds(opt, r.u.data());
    nlopt_set_upper_bounds(opt, r.o.data());
    nlopt_set_min_objective(opt, NloptF, const_cast<korvel_test::HsProblem*>(&hs));
    nlopt_set_ftol_rel(opt, 1e-14);
    nlopt_set_xtol_rel(opt, 1e-12);
    nlopt_set_maxeval(opt, 20000);
    double fpeer = 0;
    nlopt_optimize(opt, x0.data(), &fpeer);
    nlopt_destroy(opt);
    EXPECT_LE(std::fabs(fpeer - hs.fstar), 1e-6 * (1 + std::fabs(hs.fstar))) << fpeer;
    if (!atOther) {
      EXPECT_LE(std::fabs(fpeer - r.f), 2e-6 * (1 + std::fabs(hs.fstar)));
    }
#endif
  }
}

TEST(Qnalg, EdgeCasesOfARun) {
  struct Case {
    const char* name;
    I32 ndim, n, maxit;
    Vec u, o, x0;
    std::function<double(const double*)> f;
    std::function<void(const double*, double*)> g;
    I32 ifail, maxitOut;
    int fCalls, gCalls;  // -1: not checked
    Vec xOut;            // empty: not checked
    int level;
    const char* text;  // expected in the trace (may be null)
  };
  auto lin = [](double c1, double c2) {
    return std::make_pair(
        std::function<double(const double*)>(
            [=](const double* x) { return 1.0 + c1 * x[0] + c2 * x[1]; }),
        std::function<void(const double*, double*)>([=](const double*, double* g) {
          g[0] = c1;
          g[1] = c2;
        }));
  };
  auto quad = [](double a) {
    return std::make_pair(std::function<double(const double*)>(
                              [=](const double* x) { return (x[0] - a) * (x[0] - a); }),
                          std::function<void(const double*, double*)>(
                              [=](const double* x, double* g) { g[0] = 2.0 * (x[0] - a); }));
  };
  const auto small = lin(1e-10, 0.0), tiny = lin(1e-15, 0.0), out = lin(1.0, 1.0);
  const auto q3 = quad(0.3), q5 = quad(0.5);
  // f = x² with the gradient's sign wrong: the direction climbs, T = 0.
  const std::function<double(const double*)> sq = [](const double* x) { return x[0] * x[0]; };
  const std::function<void(const double*, double*)> wrong = [](const double* x, double* g) {
    g[0] = -2.0 * x[0];
  };
  // Down along x1 to its upper bound, x2 free to its minimum 0.3.
  const std::function<double(const double*)> toUpper = [](const double* x) {
    return -x[0] + (x[1] - 0.3) * (x[1] - 0.3);
  };
  const std::function<void(const double*, double*)> toUpperG = [](const double* x, double* g) {
    g[0] = -1.0;
    g[1] = 2.0 * (x[1] - 0.3);
  };
  const std::vector<Case> cases = {
      {"ndim 121",
       121,
       2,
       50,
       {0, 0},
       {1, 1},
       {0.5, 0.5},
       q3.first,
       q3.second,
       10,
       50,
       0,
       0,
       {0.5, 0.5},
       0,
       "MINDESTGROESSE  121"},
      {"n 0",
       2,
       0,
       50,
       {0},
       {1},
       {0.5},
       q3.first,
       q3.second,
       10,
       50,
       0,
       0,
       {0.5},
       0,
       "WORKSPACE ZU KLEIN"},
      {"n above ndim",
       2,
       3,
       50,
       {0, 0, 0},
       {1, 1, 1},
       {0.5, 0.5, 0.5},
       q3.first,
       q3.second,
       10,
       50,
       0,
       0,
       {0.5, 0.5, 0.5},
       0,
       "MINDESTGROESSE    3"},
      {"maxit 0",
       1,
       1,
       0,
       {0},
       {1},
       {-5},
       q3.first,
       q3.second,
       2,
       0,
       1,
       1,
       {0.5},
       0,
       "UNZULAESSIG, WIRD AUF MITTELPUNKT GEZOGEN"},
      {"start moved, converged",
       2,
       2,
       50,
       {0, 0},
       {1, 1},
       {-5, 0},
       out.first,
       out.second,
       11,
       1,
       -1,
       -1,
       {0, 0},
       1,
       "WARNUNG: X-VEKTOR AUSSERHALB DER GRENZEN"},
      {"inverted bounds",
       1,
       1,
       50,
       {1},
       {0},
       {3},
       q3.first,
       q3.second,
       31,
       50,
       0,
       0,
       {0.5},
       1,
       "FEHLER : INITIALISIERUNG DER INDEXMENGEN"},
      {"short direction",
       2,
       2,
       50,
       {-1, -1},
       {1, 1},
       {0, 0},
       small.first,
       small.second,
       1,
       0,
       1,
       1,
       {0, 0},
       1,
       "DIE SUCHRICHTUNG WIRD ZU KLEIN"},
      {"gradient below epsmch",
       2,
       2,
       50,
       {-1, -1},
       {1, 1},
       {0, 0},
       tiny.first,
       tiny.second,
       0,
       0,
       1,
       1,
       {0, 0},
       1,
       "ALGORITHMUS WURDE FEHLERFREI BEENDET"},
      {"all bound, pointing out",
       2,
       2,
       50,
       {0, 0},
       {1, 1},
       {0, 0},
       out.first,
       out.second,
       0,
       0,
       1,
       1,
       {0, 0},
       0,
       nullptr},
      {"line search T = 0",
       1,
       1,
       50,
       {-1},
       {1},
       {0.5},
       sq,
       wrong,
       6,
       0,
       -1,
       1,
       {0.5},
       1,
       "FEHLER : X-VEKTOR INVARIABEL, DA T=0"},
      {"released from its bound",
       1,
       1,
       50,
       {0},
       {1},
       {0},
       q5.first,
       q5.second,
       -1,
       -1,
       -1,
       -1,
       {0.5},
       10,
       "AUSTAUSCHSCHRITT DURCHLAUFEN"},
      {"step onto the upper bound",
       2,
       2,
       50,
       {0, 0},
       {1, 1},
       {0.5, 0.5},
       toUpper,
       toUpperG,
       -1,
       -1,
       -1,
       -1,
       {1.0, 0.3},
       30,
       "WIRD AN DER OBEREN GRENZE AKTIV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    korvel_test::TraceCapture trace(c.level);
    QnRun r;
    r.ndim = c.ndim;
    r.n = c.n;
    r.maxit = c.maxit;
    r.u = c.u;
    r.o = c.o;
    r.x = c.x0;
    g_f = c.f;
    g_g = c.g;
    r.Go();
    if (c.ifail >= 0) {
      EXPECT_EQ(r.ifail, c.ifail);
      EXPECT_EQ(r.maxit, c.maxitOut);
    } else {
      EXPECT_TRUE(r.ifail == 0 || r.ifail == 1 || r.ifail == 6) << r.ifail;
    }
    if (c.fCalls >= 0) {
      EXPECT_EQ(g_fCalls, c.fCalls);
    }
    if (c.gCalls >= 0) {
      EXPECT_EQ(g_gCalls, c.gCalls);
    }
    for (size_t i = 0; i < c.xOut.size(); ++i) EXPECT_NEAR(r.x[i], c.xOut[i], 1e-7) << i;
    if (g_fCalls > 0) {
      EXPECT_EQ(r.f, c.f(r.x.data()));
    }
    if (c.text) {
      EXPECT_NE(trace.Text().find(c.text), std::string::npos) << trace.Text();
    }
    if (c.level <= 0 && !c.text) {
      EXPECT_EQ(trace.Text(), "");
    }
  }
}

TEST(Qnalg, WarmStartContinuesTheRun) {
  const korvel_test::HsProblem hs = korvel_test::HsGet(38);
  QnRun r = HsRun(hs);
  r.maxit = 5;
  r.Go();
  ASSERT_EQ(r.ifail, 2);
  EXPECT_EQ(r.maxit, 5);
  const double f5 = r.f;
  r.mode = 0;  // the sets, H and G as the run left them
  r.maxit = 200;
  const int gradBefore = g_gCalls;
  r.Go();
  (void)gradBefore;
  EXPECT_TRUE(r.ifail == 0 || r.ifail == 1 || r.ifail == 6) << r.ifail;
  EXPECT_LT(r.f, f5);
  EXPECT_LE(std::fabs(r.f - hs.fstar), 1e-6);
}

// The traces of a run on HS 4 (one variable goes to its bound in the first
// step, the other in the second) at levels 1 and 10, against files kept with
// the tests.  KORVEL_UPDATE_GOLDEN=1 rewrites them.
TEST(Qnalg, GoldenTraces) {
  for (int level : {1, 10}) {
    std::string text;
    {
      korvel_test::TraceCapture trace(level);
      QnRun r = HsRun(korvel_test::HsGet(4));
      r.Go();
      ASSERT_EQ(r.ifail, 0);
      text = trace.Text();
    }
    const std::string file = std::string(KORVEL_SOURCE_DIR) + "/base/tests/golden/qnalg_hs4_level" +
                             std::to_string(level) + ".txt";
    if (const char* upd = std::getenv("KORVEL_UPDATE_GOLDEN"); upd && std::string(upd) == "1") {
      std::ofstream(file) << text;
      continue;
    }
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(text, expected.str()) << "level " << level;
  }
}

// ---- The BFGS update of the factor.

struct Factor {
  int n, ld;
  Vec h;
  Factor(int order, int lead) : n(order), ld(lead), h(static_cast<size_t>(lead) * order, 0.0) {}
  double& At(int i, int j) { return h[i + static_cast<size_t>(j) * ld]; }
  double At(int i, int j) const { return h[i + static_cast<size_t>(j) * ld]; }
  double L(int i, int j) const { return i == j ? 1.0 : (i > j ? At(i, j) : 0.0); }
  Vec Dense() const {
    Vec b(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) b[i + j * n] += L(i, k) * At(k, k) * L(j, k);
    return b;
  }
};

// x solving B·x = b for the dense symmetric B (Gaussian elimination).
Vec Solve(Vec b, Vec a, int n) {
  for (int k = 0; k < n; ++k) {
    for (int i = k + 1; i < n; ++i) {
      const double m = a[i + k * n] / a[k + k * n];
      for (int j = k; j < n; ++j) a[i + j * n] -= m * a[k + j * n];
      b[i] -= m * b[k];
    }
  }
  Vec x(n);
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < n; ++j) s -= a[i + j * n] * x[j];
    x[i] = s / a[i + i * n];
  }
  return x;
}

TEST(Qnbfgs, FactorFollowsTheDenseUpdate) {
  std::mt19937 rng(1703);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  for (int n = 1; n <= 20; ++n) {
    for (int rep = 0; rep < 3; ++rep) {
      const int ld = n + 2;
      Factor fa(n, ld);
      for (int j = 0; j < n; ++j) {
        fa.At(j, j) = 0.5 + std::fabs(uni(rng)) * 2.0;
        for (int i = j + 1; i < n; ++i) fa.At(i, j) = 0.5 * uni(rng);
      }
      const Vec b = fa.Dense();
      Vec gold(n), gnew(n);
      for (double& v : gold) v = uni(rng);
      Vec rhs(n);
      for (int i = 0; i < n; ++i) rhs[i] = -gold[i];
      const Vec p = Solve(rhs, b, n);  // B·P = -GFROLD
      const double t = 0.7;
      // y = A·s for a random SPD A, so that yᵀs > 0.
      Vec y(n, 0.0), s(n);
      for (int i = 0; i < n; ++i) s[i] = t * p[i];
      for (int i = 0; i < n; ++i) {
        y[i] = (1.0 + i % 3) * s[i];
        if (i > 0) y[i] += 0.2 * s[i - 1];
        if (i + 1 < n) y[i] += 0.2 * s[i + 1];
      }
      for (int i = 0; i < n; ++i) gnew[i] = gold[i] + y[i];
      double ys = 0, gp = 0;
      for (int i = 0; i < n; ++i) ys += y[i] * s[i], gp += gold[i] * p[i];
      Vec expect = b;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) expect[i + j * n] += y[i] * y[j] / ys + gold[i] * gold[j] / gp;

      const I32 ndim = ld, nf = n;
      Vec work(n), wa(n), wb(n);
      I32 ierr = -7;
      QNBFGS(&ndim, &nf, fa.h.data(), gnew.data(), gold.data(), &t, p.data(), work.data(),
             wa.data(), wb.data(), &ierr);
      EXPECT_EQ(ierr, 0);
      const Vec got = fa.Dense();
      double scale = 0, diff = 0;
      for (size_t k = 0; k < got.size(); ++k) {
        scale = std::max(scale, std::fabs(expect[k]));
        diff = std::max(diff, std::fabs(got[k] - expect[k]));
      }
      EXPECT_LE(diff, 1e-10 * scale) << "order " << n;
    }
  }
}

TEST(Qnbfgs, SkippedTermsAndReset) {
  struct Case {
    const char* name;
    int n;
    Vec d;  // diagonal of the factor (L = I)
    Vec gfr, gfrold, p;
    I32 ierr;
    bool identity;
  };
  const std::vector<Case> cases = {
      // GFR = GFROLD: the first term is skipped, the second applied.
      {"no gradient change", 2, {2, 3}, {1, 1}, {1, 1}, {-0.5, -1.0 / 3.0}, 3, false},
      // A direction orthogonal to GFROLD: the second term is skipped.
      {"orthogonal", 2, {1, 1}, {2, 0}, {0, 1}, {1, 0}, 4, false},
      // D(1) below 2·epsmch: the update routine refuses, H becomes I.
      {"small diagonal", 2, {1e-15, 1}, {1, 2}, {0.5, 1}, {1, 1}, -1, true},
      // No free variables: both products vanish.
      {"empty", 0, {}, {}, {}, {}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int ld = 3;
    Vec h(ld * 3, 7.0);  // 7 marks entries outside the factor
    for (int j = 0; j < c.n; ++j)
      for (int i = 0; i < c.n; ++i) h[i + j * ld] = i == j ? c.d[i] : 0.0;
    const Vec before = h;
    const I32 ndim = ld, nf = c.n;
    const double t = 1.0;
    Vec y(3), wa(3), wb(3);
    I32 ierr = -7;
    korvel_test::TraceCapture trace(0);
    QNBFGS(&ndim, &nf, h.data(), c.gfr.data(), c.gfrold.data(), &t, c.p.data(), y.data(), wa.data(),
           wb.data(), &ierr);
    EXPECT_EQ(ierr, c.ierr);
    if (c.identity) {
      for (int j = 0; j < c.n; ++j)
        for (int i = 0; i < ld; ++i) EXPECT_EQ(h[i + j * ld], i == j ? 1.0 : 0.0);
    } else if (c.n == 0) {
      EXPECT_EQ(h, before);
    } else {
      EXPECT_NE(h, before);
    }
    for (size_t k = static_cast<size_t>(ld) * c.n; k < h.size(); ++k) EXPECT_EQ(h[k], 7.0);
  }
}

// The exchange step and the bound check on their own.
TEST(Qnalg, ExchangeStepAndBoundCheck) {
  // Exchange: variable 2 at its lower bound with G = -2·TOL is released and
  // gets a unit row; variable 3 with G = -TOL stays.
  const I32 n = 3, ndim = 3;
  const double tol = 1e-6;
  Vec h(9, 5.0);
  h[0] = 2.0;
  const double g[] = {0.1, -2 * tol, -tol};
  I32 nfrei = 1, ifrei[3] = {1}, nakut = 2, iakut[3] = {2, 3}, nakob = 0, iakob[3] = {};
  I32 ierr = -1;
  QNSIV(&ndim, &n, h.data(), g, &nfrei, ifrei, &nakob, iakob, &nakut, iakut, &tol, &ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_EQ(nfrei, 2);
  EXPECT_EQ(ifrei[1], 2);
  ASSERT_EQ(nakut, 1);
  EXPECT_EQ(iakut[0], 3);
  EXPECT_EQ(h[1 + 1 * 3], 1.0);
  EXPECT_EQ(h[1 + 0 * 3], 0.0);
  EXPECT_EQ(h[0], 2.0);

  // Bound check: of three free variables the second ended within TOL of its
  // upper bound; it moves to IAKOB, its row and column leave the factor, P
  // and GFR close up.
  Vec x = {0.5, 1.0 - 0.5 * tol, 0.25};
  const Vec u = {0, 0, 0}, o = {1, 1, 1};
  Factor fa(3, 3);
  fa.At(0, 0) = 2, fa.At(1, 1) = 3, fa.At(2, 2) = 4;
  fa.At(1, 0) = 0.5, fa.At(2, 0) = -0.25, fa.At(2, 1) = 0.125;
  const Vec dense = fa.Dense();
  Vec p = {1, 2, 3}, gfr = {-1, -2, -3};
  I32 nf = 3, ifr[3] = {1, 2, 3}, nau = 0, iau[3] = {}, nao = 0, iao[3] = {};
  QNCHCK(&ndim, &n, x.data(), u.data(), o.data(), &tol, fa.h.data(), p.data(), gfr.data(), &nau,
         iau, &nao, iao, &nf, ifr, &ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_EQ(nf, 2);
  EXPECT_EQ(ifr[0], 1);
  EXPECT_EQ(ifr[1], 3);
  ASSERT_EQ(nao, 1);
  EXPECT_EQ(iao[0], 2);
  EXPECT_EQ(p[1], 3);
  EXPECT_EQ(gfr[1], -3);
  fa.n = 2;
  const Vec reduced = fa.Dense();
  const int keep[] = {0, 2};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      EXPECT_NEAR(reduced[i + j * 2], dense[keep[i] + keep[j] * 3], 1e-14);
}

}  // namespace KORVEL_UNITY_ID
