// The bounded line search against Boost's Brent minimiser, its edge cases,
// and the scalar search routines.
#include "base/linesearch.h"

#include <gtest/gtest.h>

#include <boost/math/tools/minima.hpp>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/trace_capture.h"

namespace KORVEL_UNITY_ID {

using I32 = std::int32_t;

// The function of the current test and its evaluation count.
std::function<double(const double*)> g_f;
int g_evals = 0;

void Func(const I32*, const double* x, double* f) {
  ++g_evals;
  *f = g_f(x);
}

struct Search {
  std::vector<double> x, p, u, o;
  double epsls = 1e-4, tol = 1e-6;
  double t = -1, fmin = -1;
  I32 ierr = -1;
  void Run() {
    const I32 n = static_cast<I32>(x.size());
    std::vector<double> xlok(n);
    g_evals = 0;
    BNDLSE(&n, x.data(), p.data(), Func, u.data(), o.data(), &t, &fmin, &epsls, &tol, xlok.data(),
           &ierr);
  }
};

TEST(LineSearch, AgreesWithBoostBrentOnUnimodalLines) {
  // Line functions along P = (1, 0.5) from X = (0, 0) in the box [-1, 4]^2,
  // so TMAX = 4; each has one interior minimum.
  struct Case {
    const char* name;
    std::function<double(const double*)> f;
  };
  const std::vector<Case> cases = {
      {"quadratic", [](const double* x) { return std::pow(x[0] - 1.3, 2) + x[1] * x[1]; }},
      {"quartic", [](const double* x) { return std::pow(x[0] - 2.7, 4) + 0.1 * x[1]; }},
      {"exp", [](const double* x) { return std::exp(x[0]) - 3.0 * x[0] - x[1]; }},
      {"cosh", [](const double* x) { return std::cosh(3.0 * (x[0] - 0.2)) + x[1] * x[1]; }},
      {"rosenbrock line",
       [](const double* x) {
         return 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2);
       }},
  };
  for (double epsls : {1e-4, 1e-6}) {
    for (const Case& c : cases) {
      Search s;
      s.x = {0.0, 0.0};
      s.p = {1.0, 0.5};
      s.u = {-1.0, -1.0};
      s.o = {4.0, 4.0};
      s.epsls = epsls;
      g_f = c.f;
      s.Run();
      ASSERT_EQ(s.ierr, 0) << c.name;
      auto phi = [&](double t) {
        const double pt[] = {t, 0.5 * t};
        return c.f(pt);
      };
      const double tstar = boost::math::tools::brent_find_minima(phi, 0.0, 4.0, 50).first;
      EXPECT_LE(std::fabs(s.t - tstar), 2.0 * (epsls * std::fabs(s.t) + 1e-10))
          << c.name << " T " << s.t << " t* " << tstar;
      EXPECT_EQ(s.fmin, phi(s.t)) << c.name;
      EXPECT_LE(g_evals, 256);
    }
  }
}

TEST(LineSearch, EndsOfTheIntervalAndFailures) {
  struct Case {
    const char* name;
    double x0, p, u, o;
    std::function<double(const double*)> f;
    I32 ierr;
    double t;  // expected step (NaN: not set)
    int maxEvals, minEvals;
    const char* text;  // written at level 0
  };
  const double nan = std::nan("");
  const std::vector<Case> cases = {
      // φ increasing: the search contracts towards t = 0.
      {"increasing", 0.0, 1.0, -1.0, 2.0, [](const double* x) { return std::exp(x[0]); }, 0, 0.0,
       154, 3, nullptr},
      // φ decreasing to TMAX = 2: the full step, exactly.
      {"decreasing", 0.0, 1.0, -1.0, 2.0, [](const double* x) { return -x[0]; }, 0, 2.0, 154, 3,
       nullptr},
      // TMAX = 0: a point interval never contracts; 4 + 150 evaluations.
      {"tmax zero", 1.0, 1.0, -1.0, 1.0, [](const double* x) { return x[0]; }, 1, nan, 154, 154,
       "MAXIMALE ANZAHL DER FKT-AUSW. ERREICHT"},
      // X outside its box: no evaluation at all.
      {"outside", 3.0, 1.0, -1.0, 1.0, [](const double* x) { return x[0]; }, 3, nan, 0, 0,
       "X-VEKTOR NICHT IM INTERVALL (U,O)"},
  };
  for (const Case& c : cases) {
    korvel_test::TraceCapture trace(0);
    Search s;
    s.x = {c.x0};
    s.p = {c.p};
    s.u = {c.u};
    s.o = {c.o};
    g_f = c.f;
    s.Run();
    EXPECT_EQ(s.ierr, c.ierr) << c.name;
    if (!std::isnan(c.t)) {
      EXPECT_EQ(s.t, c.t) << c.name;
      const double at = c.x0 + s.t * c.p;
      EXPECT_EQ(s.fmin, c.f(&at)) << c.name;
    } else {
      EXPECT_EQ(s.t, -1.0) << c.name;
    }
    EXPECT_LE(g_evals, c.maxEvals) << c.name;
    EXPECT_GE(g_evals, c.minEvals) << c.name;
    const std::string text = trace.Text();
    if (c.text) {
      EXPECT_NE(text.find(c.text), std::string::npos) << c.name << text;
    } else {
      EXPECT_EQ(text, "") << c.name;
    }
  }
}

TEST(LineSearch, NeverMoreThan256Evaluations) {
  // Rough and multimodal lines, long and short boxes.
  int worst = 0;
  for (int k = 1; k <= 60; ++k) {
    Search s;
    s.x = {0.0};
    s.p = {1.0};
    s.u = {-1.0};
    s.o = {k % 3 == 0 ? 1e-3 : 10.0 * k};
    const double freq = 37.0 * k;
    g_f = [freq, k](const double* x) {
      return std::sin(freq * x[0]) + 1e-3 * k * std::fabs(x[0] - 0.5) + (k % 2 ? 0.0 : -x[0]);
    };
    s.Run();
    worst = std::max(worst, g_evals);
    EXPECT_LE(g_evals, 256) << k;
    if (s.ierr == 0) {
      EXPECT_GE(s.t, 0.0);
      EXPECT_LE(s.t, s.o[0]);
    }
  }
  EXPECT_GT(worst, 10);
}

TEST(LineSearch, StepLimit) {
  struct Case {
    std::vector<double> x, p, u, o;
    double tmax;
    I32 flag;
  };
  const double tol = 1e-6;
  const std::vector<Case> cases = {
      // 0 < P <= TOL counts as TOL: 1/TOL, not 1/(0.5·TOL).
      {{0.0, 0.0}, {0.5 * tol, 1e-12}, {-1.0, -5.0}, {1.0, 5.0}, 1.0 / tol, 1},
      // The smallest candidate over the components.
      {{0.0, 0.0}, {2.0, -1.0}, {-1.0, -0.5}, {1.0, 1.0}, 0.5, 0},
      // P = 0 contributes exactly 1e10.
      {{0.0}, {0.0}, {-1.0}, {1.0}, 1e10, 1},
      // A small negative component towards a far bound is capped at 1e10.
      {{0.0}, {-0.5 * tol}, {-1e30}, {1.0}, 1e10, 1},
      // Outside the box in the second component.
      {{2.0, 0.0}, {1.0, 1.0}, {-1.0, -1.0}, {1.0, 1.0}, -7.0, 10},
  };
  for (const Case& c : cases) {
    korvel_test::TraceCapture trace(0);
    const I32 n = static_cast<I32>(c.x.size());
    double tmax = -7.0;
    I32 flag = -1;
    BNDGRZ(&n, c.x.data(), c.p.data(), c.u.data(), c.o.data(), &tol, &tmax, &flag);
    EXPECT_DOUBLE_EQ(tmax, c.tmax);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(trace.Text().find("KOMPONENTE =") != std::string::npos, c.flag == 10);
  }
}

// ---- Scalar routines.

std::function<double(double)> g_s;
double S(const double* t) {
  ++g_evals;
  return g_s(*t);
}
std::function<double(double, double*)> g_sa;
double SA(const double* t, double* aux) {
  ++g_evals;
  return g_sa(*t, aux);
}

TEST(ScalarSearch, GoldenBracketing) {
  struct Case {
    std::function<double(double)> f;
    double a, c;
    I32 flag;
  };
  const std::vector<Case> cases = {
      {[](double t) { return (t - 0.6) * (t - 0.6); }, 0.0, 2.0, 0},
      {[](double t) { return t; }, 0.0, 1.0, 1},   // increasing: minimum at A
      {[](double t) { return -t; }, 0.0, 1.0, 2},  // decreasing: minimum at C
      {[](double t) { return 0.0 * t; }, 0.0, 1.0, 2},
  };
  for (const Case& c : cases) {
    g_s = c.f;
    double a = c.a, b = -9, cc = c.c, fa, fb, fc;
    const double eps = 1e-4;
    I32 flag = -1;
    LSGABL(S, &eps, &a, &b, &cc, &fa, &fb, &fc, &flag);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(fa, c.f(a));
    EXPECT_EQ(fc, c.f(cc));
    if (flag == 0) {
      EXPECT_LT(fb, fa);
      EXPECT_LT(fb, fc);
      EXPECT_LT(std::min(a, cc), b);
      EXPECT_LT(b, std::max(a, cc));
    }
    if (flag == 1) {
      EXPECT_EQ(a, c.a);
    }
    if (flag == 2) {
      EXPECT_EQ(cc, c.c);
    }
  }
}

TEST(ScalarSearch, BrentOnTheBracket) {
  struct Case {
    std::function<double(double)> f;
    double a, b, c, xmin;
  };
  const std::vector<Case> cases = {
      {[](double t) { return (t - 0.6) * (t - 0.6); }, 0.0, 0.5, 2.0, 0.6},
      {[](double t) { return std::cosh(t - 1.7); }, 3.0, 2.0, 0.0, 1.7},
      {[](double t) { return -std::sin(t); }, 0.0, 1.0, 3.0, M_PI / 2},
  };
  for (const Case& c : cases) {
    g_s = c.f;
    const double tol = 1e-6;
    double xmin = -1, fmin = -1;
    I32 flag = -1;
    LSBRET(S, &c.a, &c.b, &c.c, &tol, &xmin, &fmin, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_LE(std::fabs(xmin - c.xmin), 2.0 * (tol * std::fabs(xmin) + 1e-10));
    EXPECT_EQ(fmin, c.f(xmin));
  }
}

TEST(ScalarSearch, BrentWithAcceptanceTests) {
  struct Case {
    const char* name;
    std::function<double(double, double*)> f;
    double fb, f0, cd, auxmin, tol;
    I32 flag;
  };
  auto quad = [](double t, double* aux) {
    *aux = 1.0;
    return (t - 0.6) * (t - 0.6);
  };
  const std::vector<Case> cases = {
      // F0 - FB >= CD·BX: BX is taken at once.
      {"accept start", quad, 0.01, 1.0, 0.1, -1.0, 1e-10, -1},
      // The secondary value falls below AUXMIN at the first trial point.
      {"aux",
       [](double t, double* aux) {
         *aux = -1.0;
         return (t - 0.6) * (t - 0.6);
       },
       0.01, 0.0, 1.0, 0.0, 1e-10, -2},
      // A trial value within TOL of fx.
      {"flat", quad, 0.01, 0.0, 1.0, -1.0, 1.0, -3},
      // Sufficient decrease F0 - f(u) >= CD·u with a small CD.
      {"decrease", quad, 0.01, 0.0105, 2e-3, -1.0, 1e-10, -1},
      // No acceptance: plain convergence (steep enough that no two values
      // agree within TOL).
      {"converge",
       [](double t, double* aux) {
         *aux = 1.0;
         return 1e12 * (t - 0.6) * (t - 0.6);
       },
       1e10, -5.0, 1.0, -1.0, 1e-10, 0},
  };
  for (const Case& c : cases) {
    g_sa = c.f;
    const double ax = 0.0, bx = 0.5, cx = 2.0;
    double xmin = -1, fmin = -1;
    I32 niter = -1, npar = -1, flag = 99;
    LSBRTA(SA, &ax, &bx, &cx, &c.fb, &c.tol, &xmin, &fmin, &niter, &npar, &c.f0, &c.cd, &c.auxmin,
           &flag);
    EXPECT_EQ(flag, c.flag) << c.name;
    double aux;
    if (flag == -1 && niter == 0) {
      EXPECT_EQ(xmin, bx) << c.name;
      EXPECT_EQ(fmin, c.fb) << c.name;
    } else {
      EXPECT_EQ(fmin, c.f(xmin, &aux)) << c.name;
      EXPECT_GE(niter, 1) << c.name;
      EXPECT_LE(npar, niter) << c.name;
    }
    if (flag == 0) {
      EXPECT_NEAR(xmin, 0.6, 1e-8) << c.name;
    }
  }
}

TEST(ScalarSearch, BracketingWithGivenEndsAndAuxStop) {
  struct Case {
    std::function<double(double, double*)> f;
    double factor, auxmin;
    I32 flag;
    int evals;
  };
  const std::vector<Case> cases = {
      {[](double t, double* aux) {
         *aux = 1.0;
         return (t - 0.9) * (t - 0.9);
       },
       1.0, 0.0, 0, -1},
      {[](double t, double* aux) {
         *aux = 1.0 - t;  // falls to AUXMIN = 0.5 only past t = 0.5
         return -t;
       },
       1.0, 0.5, -1, -1},
      {[](double t, double* aux) {
         *aux = 1.0;
         return t;
       },
       0.5, 0.0, 1, -1},
  };
  for (const Case& c : cases) {
    g_sa = c.f;
    g_evals = 0;
    double a = 0.0, b = -9, cc = 1.0, aux;
    double fa = c.f(a, &aux), fb = 0, fc = c.f(cc, &aux);
    const double eps = 1e-4;
    I32 neval = -1, flag = 99;
    g_evals = 0;
    LSGABA(SA, &eps, &a, &b, &cc, &fa, &fb, &fc, &c.factor, &c.auxmin, &neval, &flag);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(neval, g_evals);  // the ends are not evaluated again
    if (flag == -1) {
      c.f(b, &aux);
      EXPECT_LE(aux, c.auxmin);
      EXPECT_EQ(fb, c.f(b, &aux));
    }
    if (flag == 0) {
      EXPECT_LT(fb, fa);
      EXPECT_LT(fb, fc);
    }
  }
}

TEST(ScalarSearch, SmallestKnot) {
  struct Case {
    std::vector<double> t;
    std::function<double(double)> f;
    I32 index;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2, 3}, [](double t) { return (t - 2) * (t - 2); }, 3},
      // The last knot is never a candidate.
      {{0, 1, 2, 3}, [](double t) { return -t; }, 3},
      // T(1) counts as at least 0: a later knot at 0 wins the tie.
      {{0, 1, 2, 3}, [](double t) { return t == 0 ? -5.0 : (t == 1 ? 0.0 : 1.0); }, 2},
      // A knot equal to its successor is skipped.
      {{0, 1, 1, 3}, [](double t) { return t == 1 ? -1.0 : 1.0; }, 3},
      {{5, 6}, [](double t) { return -t; }, 1},
  };
  for (const Case& c : cases) {
    g_s = c.f;
    const I32 n = static_cast<I32>(c.t.size());
    EXPECT_EQ(LSCPST(&n, c.t.data(), S), c.index);
  }
}

}  // namespace KORVEL_UNITY_ID
