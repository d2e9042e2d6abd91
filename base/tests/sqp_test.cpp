// The building blocks of the SQP core: Hessian product, damped BFGS update,
// penalty growth, convergence test, merit functions, line search and the
// iteration report.
#include "base/sqp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/trace_capture.h"

namespace KORVEL_UNITY_ID {

using I32 = std::int32_t;
using Vec = std::vector<double>;

// Factor array of B = L·D·Lᵀ (n × n by columns) and B itself.
struct Factors {
  int n;
  Vec fa;
  Factors(int size, const Vec& diag, const Vec& lowerByRows) : n(size), fa(size * size, 0.0) {
    int k = 0;
    for (int i = 0; i < n; ++i) {
      fa[i + i * n] = diag[i];
      for (int j = 0; j < i; ++j) fa[i + j * n] = lowerByRows[k++];
    }
  }
  static Factors Identity(int size) { return Factors(size, Vec(size, 1.0), Vec(size * size, 0.0)); }
  double L(int i, int j) const { return i == j ? 1.0 : (i > j ? fa[i + j * n] : 0.0); }
  Vec Dense() const {
    Vec b(n * n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) b[i + j * n] += L(i, k) * fa[k + k * n] * L(j, k);
    return b;
  }
};

Vec MatVec(const Vec& b, int n, const Vec& v) {
  Vec r(n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) r[i] += b[i + j * n] * v[j];
  return r;
}

double Dot(const Vec& a, const Vec& b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

class SqpCore : public ::testing::Test {
 protected:
  void SetUp() override {
    I32 st = 1;
    SQPINI(&st);
    ASSERT_EQ(st, 0);
    SqpShared()->deltaCurvature = 1.0;
  }
};

TEST_F(SqpCore, HessianProductMatchesDenseMatrixWithRelaxationEntry) {
  const Factors b(3, {2.0, 0.5, 3.0}, {0.3, -0.7, 1.1});
  const Vec dense = b.Dense();
  SqpShared()->deltaCurvature = 2.5;
  I32 nv = 4, ldh = 3, n = 3;
  const Vec v = {1.0, -2.0, 0.5, 4.0};
  Vec w(4, -99.0);
  struct Case {
    I32 k;
    Vec expected;
  };
  const Vec bv = MatVec(dense, 3, {v[0], v[1], v[2]});
  const std::vector<Case> cases = {
      {0, {bv[0], bv[1], bv[2], 2.5 * 4.0}},
      {-3, {bv[0], bv[1], bv[2], 2.5 * 4.0}},
      {1, {dense[0], dense[1], dense[2], 2.5 * 4.0}},
      {3, {dense[6], dense[7], dense[8], 2.5 * 4.0}},
      {4, {0.0, 0.0, 0.0, 2.5}},
  };
  for (const Case& c : cases) {
    SQPHES(&nv, &ldh, &n, &c.k, const_cast<double*>(b.fa.data()), v.data(), w.data());
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(w[i], c.expected[i], 1e-12) << "k=" << c.k << " i=" << i;
  }
}

// The four-vector product must be the one-vector product to the bit, lane
// by lane: orders with and without a tail of the four-row blocks, vectors
// whose entries (and so columns of D·Lᵀ·v) are 0 in some lanes only.
TEST_F(SqpCore, FourVectorHessianProductIsTheOneVectorProductToTheBit) {
  SqpShared()->deltaCurvature = 1.75;
  for (const I32 n : {1, 3, 4, 7, 9, 43}) {
    Vec diag(n), lower(n * n);
    for (int i = 0; i < n; ++i) diag[i] = 0.5 + 0.37 * ((i * 7) % 5);
    for (int k = 0; k < n * n; ++k) lower[k] = k % 4 == 0 ? 0.0 : std::sin(1.7 * k + 0.3);
    const Factors b(n, diag, lower);
    I32 nv = n + 1, ldh = n, nn = n;
    Vec across(4 * nv), four(4 * nv, -99.0);
    std::vector<Vec> one(4, Vec(nv));
    for (int l = 0; l < 4; ++l) {
      for (int j = 0; j < nv; ++j) {
        // Lane 1 is zero from the middle on, lane 2 at every third entry.
        double x = std::sin(1.0 + j * 0.7 + l * 1.3) * (1 + l);
        if ((l == 1 && j >= nv / 2) || (l == 2 && j % 3 == 0)) x = 0.0;
        across[4 * j + l] = x;
      }
      Vec v(nv);
      for (int j = 0; j < nv; ++j) v[j] = across[4 * j + l];
      const I32 k0 = 0;
      SQPHES(&nv, &ldh, &nn, &k0, const_cast<double*>(b.fa.data()), v.data(), one[l].data());
    }
    SQPHES4(&nv, &ldh, &nn, const_cast<double*>(b.fa.data()), across.data(), four.data());
    for (int l = 0; l < 4; ++l) {
      for (int j = 0; j < nv; ++j) {
        const double a = four[4 * j + l], e = one[l][j];
        EXPECT_EQ(std::memcmp(&a, &e, sizeof(double)), 0)
            << "n=" << n << " lane " << l << " entry " << j << ": " << a << " vs " << e;
      }
    }
  }
}

// Runs SQPBFG on B and returns the flag; b is updated.
I32 RunBfg(Factors& b, const Vec& gNew, const Vec& gOld, double alpha, const Vec& d) {
  I32 level = -1, n = b.n, ldh = b.n, flag = 99;
  const Vec bd = MatVec(b.Dense(), b.n, d);
  const double dbd = Dot(d, bd, b.n);
  Vec y(b.n), w1(b.n), w2(2 * b.n + 2);
  SQPBFG(&level, &n, &ldh, b.fa.data(), gNew.data(), gOld.data(), &alpha, d.data(), &dbd, bd.data(),
         y.data(), w1.data(), w2.data(), &flag);
  return flag;
}

TEST_F(SqpCore, BfgsUpdateSatisfiesSecantConditionWithAndWithoutDamping) {
  struct Case {
    const char* name;
    Vec y;  // gradient change
    bool damped;
  };
  const Factors start(3, {2.0, 1.0, 0.5}, {0.2, -0.1, 0.4});
  const Vec d = {0.5, -1.0, 0.25};
  const double alpha = 0.8;
  const Vec b0 = start.Dense();
  const Vec bs = [&] {
    Vec r = MatVec(b0, 3, d);
    for (double& v : r) v *= alpha;
    return r;
  }();
  const Vec s = {alpha * d[0], alpha * d[1], alpha * d[2]};
  const double sBs = Dot(s, bs, 3);
  const std::vector<Case> cases = {
      {"plain", {1.0, -1.5, 0.7}, false},
      {"negative curvature", {-1.0, 1.5, -0.2}, true},
      {"barely below 0.2 sBs", {0.0, 0.0, 0.0}, true},
  };
  for (const Case& c : cases) {
    Factors b = start;
    const Vec gOld = {0.1, 0.2, 0.3};
    Vec gNew(3);
    for (int i = 0; i < 3; ++i) gNew[i] = gOld[i] + c.y[i];
    const double sy = Dot(s, c.y, 3);
    ASSERT_EQ(c.damped, sy < 0.2 * sBs) << c.name;
    Vec target = c.y;
    if (c.damped) {
      const double theta = 0.8 * sBs / (sBs - sy);
      for (int i = 0; i < 3; ++i) target[i] = theta * c.y[i] + (1.0 - theta) * bs[i];
      EXPECT_NEAR(Dot(s, target, 3), 0.2 * sBs, 1e-12) << c.name;
    }
    EXPECT_EQ(RunBfg(b, gNew, gOld, alpha, d), 0) << c.name;
    // The updated B maps the step onto the (damped) gradient change and
    // stays positive definite.
    const Vec bNewS = MatVec(b.Dense(), 3, s);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(bNewS[i], target[i], 1e-10) << c.name << " i=" << i;
    for (int i = 0; i < 3; ++i) EXPECT_GT(b.fa[i + 3 * i], 0.0) << c.name;
  }
}

TEST_F(SqpCore, BfgsSkipsUpdatesOfNegligibleCurvature) {
  Factors b = Factors::Identity(2);
  // A zero direction: both rank-one terms are negligible; the second skip
  // decides the flag and B stays as it was.
  EXPECT_EQ(RunBfg(b, {1.0, 1.0}, {0.0, 0.0}, 1.0, {0.0, 0.0}), 4);
  EXPECT_EQ(b.fa, Factors::Identity(2).fa);
  // A step at the rounding level of x (1e-9): its gradient change is noise,
  // nothing is updated.
  Factors r = Factors::Identity(2);
  EXPECT_EQ(RunBfg(r, {1e-9, 0.0}, {0.0, 0.0}, 1e-9, {1.0, 0.0}), 4);
  EXPECT_EQ(r.fa, Factors::Identity(2).fa);
}

TEST_F(SqpCore, BfgsLearnsSmallCurvatureFromShortSteps) {
  // A short step (α = 5e-4, sᵀBs = 2.5e-7) with sᵀy = 8e-8 along e1: the
  // curvature 0.32 is small but real, and B takes it (a fixed threshold of
  // 1e-7 on sᵀy skipped the first term and kept the second, which left B
  // singular along e1).  With a gradient change 1e-3 as large (a poorly
  // scaled objective) the damping lets the curvature fall to 0.2 in one
  // update, where the fixed threshold again left B singular.
  struct Case {
    double y, bs;
  } cases[] = {{1.6e-4, 1.6e-4}, {1.6e-7, 1e-4}};
  for (const auto& k : cases) {
    Factors c = Factors::Identity(2);
    EXPECT_EQ(RunBfg(c, {k.y, 0.0}, {0.0, 0.0}, 5e-4, {1.0, 0.0}), 0) << k.y;
    const Vec bs = MatVec(c.Dense(), 2, {5e-4, 0.0});
    const double scale = k.y;
    EXPECT_NEAR(bs[0], k.bs, 1e-15) << scale;
    EXPECT_NEAR(bs[1], 0.0, 1e-15) << scale;
    EXPECT_NEAR(c.fa[3], 1.0, 1e-12) << scale;
  }
}

TEST_F(SqpCore, PenaltyParameterGrowsOnlyForAugmentedLagrangians) {
  const Factors b = Factors::Identity(2);
  I32 level = -1, n = 2, total = 3, ldh = 2, flag = 9;
  const Vec d = {1.0, 0.0, 0.0};
  const Vec gradL = {0.5, 0.5};
  struct Case {
    I32 auwahl;
    Vec qpMult;  // QP order: x1, x2, δ, constraint
    double expectedRho;
  };
  // Multipliers unchanged: S < eps gives T = 1e9, T' = 1.875e8 and no growth.
  // A multiplier change of 10: S = 100, T = 0.01, T' = 1.875e-3; rho grows
  // by factors of 1.1 until 1/rho < 1e-7 + T'.
  double grown = 1.1;
  while (1.0 / grown >= 1e-7 + 0.25 * 0.75 * 0.01) grown *= 1.1;
  const std::vector<Case> cases = {
      {1, {0.0, 0.0, 0.0, 0.0}, 1.1},
      {2, {0.0, 0.0, 0.0, 10.0}, grown},
      {0, {0.0, 0.0, 0.0, 10.0}, grown},
      {3, {0.0, 0.0, 0.0, 10.0}, 1.1},
  };
  for (const Case& c : cases) {
    SqpShare* sh = SqpShared();
    sh->rho = 1.1;
    sh->rhoFactor = 1.1;
    sh->curvatureMin = 1.0;
    const Vec mult = {0.0, 0.0, 0.0};
    Vec bd(3);
    double dbd = 0.0;
    SQPUP(&level, &c.auwahl, &n, &total, &ldh, b.fa.data(), d.data(), c.qpMult.data(), mult.data(),
          gradL.data(), &dbd, bd.data(), &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(sh->rho, c.expectedRho, 1e-9 * c.expectedRho) << "auwahl " << c.auwahl;
    EXPECT_DOUBLE_EQ(dbd, 1.0);
    EXPECT_DOUBLE_EQ(sh->dirNormSq, 1.0);
    EXPECT_DOUBLE_EQ(sh->ladir, 0.5);
  }
  EXPECT_GT(grown, 500.0);
}

// One variable x in [0, 10] and one nonlinear inequality c >= 1.
struct CcvSetup {
  I32 level = -1, iter = 1, n = 1, ml = 0, mn = 1, total = 2, ldh = 1, flag = 9;
  double tauF = 1e-8, big = 1e20;
  Vec x = {5.0};
  double fprev = 2.0, f = 2.0;
  Vec c = {3.0};
  Vec factors = {1.0};
  Vec mult = {0.0, 0.0};
  Vec lower = {0.0, 1.0}, upper = {10.0, 1e20}, tol = {1e-6, 1e-6};
  std::vector<I32> qpStat = {0, 0, 0};  // x, δ, c
  double nrmg = 1.0, ztgnrm = 0.0;

  void Run() {
    SQPCCV(&level, &iter, &n, &ml, &mn, &total, &ldh, &tauF, x.data(), &fprev, &f, nullptr,
           c.data(), factors.data(), mult.data(), &big, lower.data(), upper.data(), tol.data(),
           qpStat.data(), &nrmg, &ztgnrm, &flag);
  }
};

TEST_F(SqpCore, ConvergenceFlagsAndEmergencyStops) {
  {
    // Nothing active: F5 true; F2 compares √ZTGNRM with c2·(1 + |f|).
    CcvSetup s;
    SqpShared()->dirNormSq = 1.0;
    s.ztgnrm = std::pow(std::cbrt(1e-8) * 3.0 * 0.99, 2);
    s.Run();
    const I32* cv = SqpShared()->conv;
    EXPECT_TRUE(cv[0] & 1);
    EXPECT_TRUE(cv[1] & 1);
    EXPECT_TRUE(cv[2] & 1);  // no step taken
    EXPECT_TRUE(cv[3] & 1);
    EXPECT_TRUE(cv[4] & 1);
    EXPECT_FALSE(cv[5] & 1);
    EXPECT_FALSE(SqpShared()->emergency[0] & 1);
    EXPECT_TRUE(SqpShared()->emergency[1] & 1);  // step below (1 + ‖x‖)·eps
    s.ztgnrm = std::pow(std::cbrt(1e-8) * 3.0 * 1.01, 2);
    s.Run();
    EXPECT_FALSE(SqpShared()->conv[1] & 1);
  }
  {
    // One active inequality whose multiplier is below (1 + |f|)·√tauF.
    CcvSetup s;
    s.c = {1.0};
    s.qpStat[2] = 1;
    s.mult[1] = 0.5 * 3.0 * 1e-4;
    s.Run();
    EXPECT_FALSE(SqpShared()->conv[4] & 1);
    s.mult[1] = 2.0 * 3.0 * 1e-4;
    s.Run();
    EXPECT_TRUE(SqpShared()->conv[4] & 1);
    // F2 now compares with √NRMG.
    s.nrmg = 100.0;
    s.ztgnrm = std::pow(std::cbrt(1e-8), 2) * 100.0 * 0.98;
    s.Run();
    EXPECT_TRUE(SqpShared()->conv[1] & 1);
  }
  {
    // A violated constraint is counted, and F1 fails.
    CcvSetup s;
    s.c = {0.5};
    s.Run();
    EXPECT_EQ(SqpShared()->noinf, 1);
    EXPECT_FALSE(SqpShared()->conv[0] & 1);
  }
  {
    // Direction of squared length at eps^(2/3): emergency stop 1.
    CcvSetup s;
    SqpShared()->dirNormSq = 4.6e-10;
    s.Run();
    EXPECT_TRUE(SqpShared()->emergency[0] & 1);
    SqpShared()->dirNormSq = 4.7e-10;
    s.Run();
    EXPECT_FALSE(SqpShared()->emergency[0] & 1);
  }
}

TEST_F(SqpCore, BadlyConditionedOrIndefiniteQuasiNewtonMatrixIsReset) {
  struct Case {
    Vec diag;
    bool reset;
  };
  const std::vector<Case> cases = {
      {{1.0, 0.0}, true}, {{1.0, -2.0}, true}, {{1e-15, 1.0}, true}, {{1e-3, 1e3}, false}};
  for (const Case& c : cases) {
    CcvSetup s;
    s.n = 2;
    s.ldh = 2;
    s.total = 3;
    s.x = {1.0, 1.0};
    s.lower = {0.0, 0.0, 1.0};
    s.upper = {10.0, 10.0, 1e20};
    s.tol = {1e-6, 1e-6, 1e-6};
    s.mult = {0.0, 0.0, 0.0};
    s.qpStat = {0, 0, 0, 0};
    s.factors = {c.diag[0], 0.3, 0.0, c.diag[1]};
    s.Run();
    if (c.reset) {
      EXPECT_EQ(s.factors, (Vec{1.0, 0.0, 0.0, 1.0}));
    } else {
      EXPECT_DOUBLE_EQ(SqpShared()->conb, 1e6);
      EXPECT_DOUBLE_EQ(s.factors[1], 0.3);
    }
  }
}

// Merit function 2 (augmented Lagrangian in x and the multipliers): the
// gradient it returns is the derivative of its value, checked by central
// differences in x and in the trial multipliers.
TEST_F(SqpCore, AugmentedLagrangianGradientMatchesFiniteDifferences) {
  // Two variables with bounds, one linear constraint x1 + 2 x2 (row of the
  // QP matrix), one nonlinear value taken as linear in x too (row 2), so
  // that the rows are the exact derivatives.
  I32 level = -1, n = 2, ml = 1, mn = 1, total = 4, ldq = 4;
  const double big = 1e20;
  const Vec lower = {0.0, -big, 1.0, -1.0};
  const Vec upper = {3.0, 2.0, big, -1.0};
  const std::vector<I32> eq = {0, 0, 0, -1};
  Vec qpMatrix(ldq * 3, 0.0);
  qpMatrix[0] = 1.0;  // row 1: x1 + 2 x2
  qpMatrix[ldq] = 2.0;
  qpMatrix[1] = -1.0;  // row 2: -x1 + 0.5 x2
  qpMatrix[1 + ldq] = 0.5;
  auto values = [&](const Vec& x, Vec* lin, Vec* c, double* f, Vec* g) {
    (*lin)[0] = x[0] + 2.0 * x[1];
    (*c)[0] = -x[0] + 0.5 * x[1];
    *f = x[0] * x[0] + 3.0 * x[1];
    *g = {2.0 * x[0], 3.0};
  };
  struct Case {
    Vec x;
    Vec lambda;
    double rho;
  };
  const std::vector<Case> cases = {
      {{0.4, 1.1}, {0.5, -0.3, 2.0, 0.7}, 1.5},
      {{2.5, -0.5}, {-1.0, 0.2, -0.5, -0.4}, 10.0},
      {{0.1, 1.9}, {0.01, -4.0, 0.3, 0.0}, 0.7},
  };
  const Vec dLambda = {0.2, 0.1, -0.3, 0.5};
  const double alpha = 0.5;
  for (const Case& cs : cases) {
    SqpShared()->rho = cs.rho;
    auto merit = [&](const Vec& x, const Vec& lam, Vec* grad) {
      Vec lin(1), c(1), g(2), mg(6, 0.0);
      double f = 0.0, m = 0.0;
      values(x, &lin, &c, &f, &g);
      I32 mode = grad != nullptr ? 3 : 1;
      SQPAUL(&level, &mode, &n, &ml, &mn, &total, &f, g.data(), x.data(), lin.data(), c.data(),
             lam.data(), dLambda.data(), &alpha, lower.data(), upper.data(), eq.data(), &big, &ldq,
             qpMatrix.data(), &m, mg.data());
      if (grad != nullptr) *grad = mg;
      return m;
    };
    Vec grad;
    merit(cs.x, cs.lambda, &grad);
    const double h = 1e-6;
    for (int j = 0; j < 2; ++j) {
      Vec xp = cs.x, xm = cs.x;
      xp[j] += h;
      xm[j] -= h;
      const double fd = (merit(xp, cs.lambda, nullptr) - merit(xm, cs.lambda, nullptr)) / (2 * h);
      EXPECT_NEAR(grad[j], fd, 1e-6) << "x" << j;
    }
    // The multiplier part is the derivative in u = λ + α·dλ.
    for (int i = 0; i < 4; ++i) {
      Vec lp = cs.lambda, lm = cs.lambda;
      lp[i] += h;
      lm[i] -= h;
      const double fd = (merit(cs.x, lp, nullptr) - merit(cs.x, lm, nullptr)) / (2 * h);
      EXPECT_NEAR(grad[2 + i], fd, 1e-6) << "lambda" << i;
    }
  }
}

TEST_F(SqpCore, PenaltyAndAugmentedLagrangianValues) {
  I32 level = -1, n = 1, ml = 1, mn = 2;
  const double big = 1e20;
  // x in [0, 1]; linear value in (-inf, 2]; c1 in [1, 3]; c2 = 0.
  const Vec lower = {0.0, -big, 1.0, 0.0};
  const Vec upper = {1.0, 2.0, 3.0, 0.0};
  const double f = 5.0;
  const Vec c = {0.25, -0.5};
  // Penalty: f + w1·(1 - 0.25) + w2·0.5.
  const Vec w = {2.0, 4.0};
  double m = 0.0;
  SQPAUP(&level, &n, &ml, &mn, &f, c.data(), w.data(), lower.data(), upper.data(), &big, &m);
  EXPECT_DOUBLE_EQ(m, 5.0 + 2.0 * 0.75 + 4.0 * 0.5);
  // Augmented Lagrangian with QP multipliers (QP order: x, δ, lin, c1, c2):
  // x: μ > 0 at the lower bound, t = 0.5; linear: μ < 0, t = 2.5 - 2;
  // c1 below its lower bound, t = -0.75; c2 at 0, t = -0.5.
  SqpShared()->rho = 2.0;
  const Vec xa = {0.5};
  const Vec lin = {2.5};
  const Vec mu = {1.0, 0.0, -3.0, 0.5, 2.0};
  SQPAUG(&level, &n, &ml, &mn, &f, xa.data(), lin.data(), c.data(), mu.data(), lower.data(),
         upper.data(), &big, &m);
  double expected = f;
  const double t[4] = {0.5, 0.5, -0.75, -0.5};
  const double mm[4] = {1.0, -3.0, 0.5, 2.0};
  for (int i = 0; i < 4; ++i) expected += -t[i] * mm[i] + t[i] * t[i];
  EXPECT_DOUBLE_EQ(m, expected);
}

// A one-variable problem for the penalty line search: f(x) = (x - 1)².
int g_evals = 0;
void QuadObj(const I32* mode, const I32*, const double* x, double* f, double* g, I32* status) {
  ++g_evals;
  if (*mode & 1) *f = (x[0] - 1.0) * (x[0] - 1.0);
  if (*mode & 2) g[0] = 2.0 * (x[0] - 1.0);
  *status = 0;
}
void LinObj(const I32* mode, const I32*, const double* x, double* f, double* g, I32* status) {
  ++g_evals;
  if (*mode & 1) *f = x[0];
  if (*mode & 2) g[0] = 1.0;
  *status = 0;
}
void NoCon(const I32*, const I32*, const I32*, const I32*, const double*, double*, double*,
           I32* status) {
  *status = 0;
}

struct LineSearch {
  I32 level = -1, auwahl = 3, n = 1, ml = 0, mn = 0, total = 1, lda = 1, ldj = 0, ldq = 1;
  double big = 1e20, eta = 0.1, beta = 0.5, alpha = -1.0, trialF = 0.0;
  Vec x = {0.0}, d = {4.0, 0.0}, lambda = {1.0}, mu = {3.0, 0.0}, weights = {0.0};
  Vec lower = {-big}, upper = {big}, qpTol = {1e-7, 1e-7};
  std::vector<I32> eq = {0}, qpStat = {0, 0}, index = {0};
  Vec g = {0.0}, qpMatrix = {0.0, 0.0}, trial = {0.0}, meritGrad = {0.0, 0.0};
  I32 userStatus = 9, flag = 9;
  SqpObjFun obj = QuadObj;

  void Run() {
    g_evals = 0;
    SQPLIN(&level, &auwahl, &n, &ml, &mn, &total, &lda, nullptr, x.data(), d.data(), lambda.data(),
           mu.data(), weights.data(), lower.data(), upper.data(), qpTol.data(), eq.data(), &big,
           qpStat.data(), index.data(), &trialF, g.data(), nullptr, &ldj, nullptr, &ldq,
           qpMatrix.data(), nullptr, obj, NoCon, &eta, &beta, &alpha, trial.data(),
           meritGrad.data(), &userStatus, &flag);
  }
};

TEST_F(SqpCore, PenaltyLineSearchHalvesUntilSimpleDecrease) {
  // From x = 0 along d = 4: f(4) = 9 > f(0) = 1, f(2) = 1 accepted at β = 0.5.
  LineSearch ls;
  ls.Run();
  EXPECT_EQ(ls.flag, 0);
  EXPECT_DOUBLE_EQ(ls.alpha, 0.5);
  EXPECT_DOUBLE_EQ(ls.x[0], 2.0);
  EXPECT_DOUBLE_EQ(ls.lambda[0], 2.0);  // halfway towards the QP multiplier
  EXPECT_DOUBLE_EQ(SqpShared()->stepNormSq, 4.0);
  EXPECT_DOUBLE_EQ(SqpShared()->xNorm, 2.0);
  EXPECT_EQ(g_evals, 3);
  // A full step replaces the multipliers.
  LineSearch full;
  full.d = {1.0, 0.0};
  full.Run();
  EXPECT_DOUBLE_EQ(full.alpha, 1.0);
  EXPECT_DOUBLE_EQ(full.lambda[0], 3.0);
}

TEST_F(SqpCore, PenaltyLineSearchCutsTheStepToTheParabolasMinimiser) {
  // f(x) = (x - 1)² from x = 0, gradient -2 there: along d the merit's
  // parabola through f(0), its slope -2d and the rejected trial puts each
  // cut step at its minimiser, kept within [0.1, 0.5] times the step.
  struct Case {
    double d, g;
    double alpha;  // the step taken
    int evals;     // f(0), then the trials
  };
  const Case cases[] = {
      // f(4) = 9: the parabola's minimiser 8 / (2 · 16) = 0.25 is x = 1.
      {4.0, -2.0, 0.25, 3},
      // f(40) = 1521: 80 / 3200 = 0.025 raised to 0.1 (f(4) = 9), then
      // 0.8 / 32 = 0.025 within [0.01, 0.05] of that, x = 1 again.
      {40.0, -2.0, 0.025, 4},
      // No descent slope to fit (the gradient says uphill): halving, f(2) = 1.
      {4.0, 2.0, 0.5, 3},
  };
  for (const Case& c : cases) {
    LineSearch ls;
    ls.d = {c.d, 0.0};
    ls.g = {c.g};
    ls.Run();
    EXPECT_EQ(ls.flag, 0) << c.d << " " << c.g;
    EXPECT_DOUBLE_EQ(ls.alpha, c.alpha) << c.d << " " << c.g;
    EXPECT_DOUBLE_EQ(ls.x[0], c.alpha * c.d) << c.d << " " << c.g;
    EXPECT_EQ(g_evals, c.evals) << c.d << " " << c.g;
  }
}

TEST_F(SqpCore, PenaltyLineSearchGivesUpOnAnAscentDirection) {
  struct Case {
    double beta;
    int evals;
    const char* text;
  };
  // beta 0.5: the 47th reduction would fall to 0.5^47 < 1e-14 (2 + 46
  // evaluations); beta 0.9: 50 tests without decrease (2 + 50 evaluations).
  const std::vector<Case> cases = {{0.5, 48, "ZU KLEINE SCHRITTWEITE"},
                                   {0.9, 52, "ZU VIELE ITERATIONEN"}};
  for (const Case& c : cases) {
    korvel_test::TraceCapture trace(0);
    LineSearch ls;
    ls.level = 1;
    ls.x = {1.0};
    ls.d = {1.0, 0.0};
    ls.beta = c.beta;
    ls.Run();
    EXPECT_EQ(ls.flag, 1);
    EXPECT_EQ(g_evals, c.evals);
    EXPECT_DOUBLE_EQ(ls.x[0], 1.0);
    EXPECT_DOUBLE_EQ(ls.lambda[0], 1.0);
    EXPECT_NE(trace.Text().find(std::string("FEHLER:-/SQPLIN/ ") + c.text), std::string::npos);
  }
}

// One constraint c(x) = x in [-10, 10] beside the objective: the routine
// counts its calls and records the point of the last.
int g_conCalls = 0;
double g_conAt = 0.0;
void XCon(const I32* mode, const I32*, const I32*, const I32*, const double* x, double* c,
          double* jac, I32* status) {
  ++g_conCalls;
  g_conAt = x[0];
  if (*mode & 1) c[0] = x[0];
  if (*mode & 2) jac[0] = 1.0;
  *status = 0;
}

TEST_F(SqpCore, PenaltyLineSearchAsksNoConstraintsWhereTheObjectiveRejectsTheTrial) {
  // A trial whose objective alone lies above the merit at the step 0 is
  // rejected whatever the constraints add; where the cut after it is fixed
  // too (a tenth of the step, or β without a descent slope) the search asks
  // for no constraint values there.  The steps, and the constraint values
  // left behind (those of the last trial), are those of a search that asks
  // at every trial.
  struct Case {
    SqpObjFun obj;
    double x0, d, g, beta;
    I32 flag;
    double alpha;
    int objCalls, conCalls;  // the step 0 and the trials
  };
  const Case cases[] = {
      // f(40) = 1521 fixes the cut at 4 (a tenth); f(4) = 9 does not (the
      // parabola's 0.025 lies inside [0.01, 0.05]): constraints at 0, 4, 1.
      {QuadObj, 0.0, 40.0, -2.0, 0.5, 0, 0.025, 4, 3},
      // Uphill, halving: no trial gets constraint values but the last, where
      // the search gives up (47 halvings).
      {LinObj, 1.0, 1.0, 1.0, 0.5, 1, 0.0, 48, 2},
  };
  for (const Case& c : cases) {
    g_evals = 0;
    g_conCalls = 0;
    korvel_test::TraceCapture trace(0);
    I32 level = -1, auwahl = 3, n = 1, ml = 0, mn = 1, total = 2, lda = 1, ldj = 1, ldq = 2;
    double big = 1e20, eta = 0.1, beta = c.beta, alpha = -1.0, trialF = 0.0;
    Vec x = {c.x0}, d = {c.d, 0.0}, lambda = {1.0, 0.0}, mu = {3.0, 0.0, 0.0}, weights = {1.0, 0.0};
    Vec lower = {-big, -10.0}, upper = {big, 10.0}, qpTol = {1e-7, 1e-7, 1e-7};
    std::vector<I32> eq = {0, 0}, qpStat = {0, 0, 0}, index = {0, 0};
    Vec g = {c.g}, con = {0.0}, jac = {0.0}, qpMatrix(4, 0.0), linVal = {0.0}, trial = {0.0};
    Vec meritGrad(3, 0.0);
    I32 userStatus = 9, flag = 9;
    SQPLIN(&level, &auwahl, &n, &ml, &mn, &total, &lda, nullptr, x.data(), d.data(), lambda.data(),
           mu.data(), weights.data(), lower.data(), upper.data(), qpTol.data(), eq.data(), &big,
           qpStat.data(), index.data(), &trialF, g.data(), con.data(), &ldj, jac.data(), &ldq,
           qpMatrix.data(), linVal.data(), c.obj, XCon, &eta, &beta, &alpha, trial.data(),
           meritGrad.data(), &userStatus, &flag);
    const std::string what = "d " + std::to_string(c.d);
    EXPECT_EQ(flag, c.flag) << what;
    if (c.flag == 0) EXPECT_DOUBLE_EQ(alpha, c.alpha) << what;
    EXPECT_EQ(g_evals, c.objCalls) << what;
    EXPECT_EQ(g_conCalls, c.conCalls) << what;
    // The last constraint call was at the last trial, and its value stays.
    EXPECT_EQ(g_conAt, trial[0]) << what;
    EXPECT_EQ(con[0], trial[0]) << what;
  }
}

TEST_F(SqpCore, AugmentedLagrangianSearchStaysWithinTheStepBound) {
  struct Case {
    double upper;  // the variable's upper bound: the largest feasible step
    const char* bound;
    I32 flag;
  };
  // The search interval is [0, min(max(αmax, 1), 10)]; the minimum of
  // (x - 1)² along d = 1 from 0 lies at α = 1: at the end of the first
  // interval (the step is set there) and inside the second (Brent).
  const std::vector<Case> cases = {{0.2, "UPPER BOUND ON STEP IS    0.1000000D+01", -2},
                                   {25.0, "UPPER BOUND ON STEP IS    0.1000000D+02", 0}};
  for (const Case& c : cases) {
    korvel_test::TraceCapture trace(0);
    LineSearch ls;
    ls.auwahl = 1;
    ls.level = 20;
    ls.d = {1.0, 0.0};
    ls.upper = {c.upper};
    SqpShared()->rho = 1.1;
    ls.Run();
    EXPECT_EQ(ls.flag, c.flag);
    EXPECT_NEAR(ls.alpha, 1.0, 1e-3);
    EXPECT_NEAR(ls.x[0], 1.0, 1e-3);
    EXPECT_NE(trace.Text().find(c.bound), std::string::npos) << c.upper;
  }
}

TEST_F(SqpCore, AugmentedLagrangianSearchCollapsingTowardsZero) {
  // f = x rises along d: the bracket collapses towards α = 0.  A short
  // direction gives up without a step; a long one takes a step of unit
  // length.
  struct Case {
    double dirNormSq;
    I32 flag;
    double alpha;
  };
  const std::vector<Case> cases = {{1.0, 1, 0.0}, {1e8, -1, 1e-4}};
  for (const Case& c : cases) {
    LineSearch ls;
    ls.auwahl = 1;
    ls.obj = LinObj;
    ls.d = {1.0, 0.0};
    SqpShared()->rho = 1.1;
    SqpShared()->dirNormSq = c.dirNormSq;
    ls.Run();
    EXPECT_EQ(ls.flag, c.flag);
    EXPECT_DOUBLE_EQ(ls.alpha, c.alpha);
    EXPECT_DOUBLE_EQ(ls.x[0], c.alpha);
  }
}

// Constraint routine with one nonlinear constraint whose Jacobian row is
// (g, g); its squared norm is 2 g².
double g_rowEntry = 0.0;
void RowCon(const I32* mode, const I32*, const I32* n, const I32*, const double*, double* c,
            double* jac, I32* status) {
  if (*mode & 1) c[0] = 7.0;
  if (*mode & 2)
    for (int j = 0; j < *n; ++j) jac[j] = g_rowEntry;
  *status = 0;
}

TEST_F(SqpCore, ConstraintRowsWithAVanishingGradientAreCleared) {
  struct Case {
    double squaredNorm;
    bool skipLinear;
    bool kept;
  };
  const std::vector<Case> cases = {
      {1e-7, false, true}, {0.99e-7, false, false}, {1.0, false, true}, {0.0, true, false}};
  for (const Case& c : cases) {
    I32 level = -1, mode = 3, n = 2, ml = 1, mn = 1, ldq = 3, ldj = 1, status = 9;
    const I32 skip = c.skipLinear ? -1 : 0;
    // QP matrix 3 x 3: row 1 = A (1, 2), row 2 = the nonlinear row, with a
    // stale relaxation coefficient of 5; row 3 unused.
    Vec q = {1.0, 8.0, 0.0, 2.0, 8.0, 0.0, 0.0, 5.0, 0.0};
    const Vec x = {3.0, 4.0};
    Vec lin = {-1.0}, cv = {0.0}, jac = {0.0, 0.0};
    g_rowEntry = std::sqrt(c.squaredNorm / 2.0);
    SQPCON(&level, &mode, &n, &ml, &mn, RowCon, x.data(), &ldq, q.data(), lin.data(), cv.data(),
           &ldj, jac.data(), &skip, &status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(cv[0], 7.0);
    if (c.skipLinear) {
      EXPECT_DOUBLE_EQ(lin[0], -1.0);
      EXPECT_DOUBLE_EQ(q[1], 8.0);  // the QP matrix is left alone
      EXPECT_DOUBLE_EQ(q[7], 5.0);
      continue;
    }
    EXPECT_DOUBLE_EQ(lin[0], 1.0 * 3.0 + 2.0 * 4.0);
    EXPECT_DOUBLE_EQ(q[1], c.kept ? g_rowEntry : 0.0) << c.squaredNorm;
    EXPECT_DOUBLE_EQ(q[4], c.kept ? g_rowEntry : 0.0) << c.squaredNorm;
    EXPECT_DOUBLE_EQ(q[7], 0.0) << c.squaredNorm;
  }
}

TEST_F(SqpCore, IterationReportLine) {
  korvel_test::TraceCapture trace(0);
  SqpShare* sh = SqpShared();
  sh->noinf = 2;
  sh->conb = 12.5;
  sh->rho = 1.21;
  sh->conv[0] = -1;
  sh->conv[2] = -1;
  I32 level = 1, iter = 7, itqp = 12, n = 2, ml = 0, mn = 0, total = 2, flag = 9;
  const std::vector<I32> st = {1, 0, 0};
  const Vec x = {1.0, 2.0}, mult = {0.0, 0.0};
  const double alpha = 0.5, trialF = -3.25;
  SQPOUT(&level, &iter, &itqp, &n, &ml, &mn, &total, st.data(), nullptr, nullptr, mult.data(),
         x.data(), &alpha, &trialF, &flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(trace.Text(),
            "\n\n ITN  ITQP     STEP   OBJECTFUNCTION  NOINF   CONB     CONV    RHO\n"
            "   7    12       0.50      -3.2500000     2     12.50  TFTFFF       1.21\n");
  // Level 7 adds the status of the variables; huge values keep the width.
  korvel_test::TraceCapture trace2(0);
  level = 8;
  sh->conb = 1e20;
  SQPOUT(&level, &iter, &itqp, &n, &ml, &mn, &total, st.data(), nullptr, nullptr, mult.data(),
         x.data(), &alpha, &trialF, &flag);
  const std::string text = trace2.Text();
  EXPECT_NE(text.find("STATUS OF VARIABLES:"), std::string::npos);
  EXPECT_NE(text.find("VALUE OF VARIABLES:"), std::string::npos);
  const size_t lineStart = text.find("   7    12");
  ASSERT_NE(lineStart, std::string::npos);
  const std::string line = text.substr(lineStart, text.find('\n', lineStart) - lineStart);
  EXPECT_EQ(line.size(), 72u) << line;
}

}  // namespace KORVEL_UNITY_ID
