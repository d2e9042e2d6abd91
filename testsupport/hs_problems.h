// Hock–Schittkowski test problems for the constrained optimisers, with their
// published start points and optima (W. Hock, K. Schittkowski, "Test Examples
// for Nonlinear Programming Codes", Lecture Notes in Economics and
// Mathematical Systems 187, Springer 1981).
//
// Each problem is stated in the form the solvers take: n variables with
// bounds, ml linear constraints (rows of A) and mn nonlinear constraints
// c(x), every constraint with a lower and an upper bound (equal for an
// equality).  An absent bound is ±kHsInf.
#ifndef KORVEL_TESTSUPPORT_HS_PROBLEMS_H
#define KORVEL_TESTSUPPORT_HS_PROBLEMS_H

#include <cmath>
#include <vector>

namespace korvel_test {

constexpr double kHsInf = 1e20;

struct HsProblem {
  int number = 0;
  int n = 0;
  int ml = 0;
  int mn = 0;
  // ml × n by columns, leading dimension max(ml, 1).
  std::vector<double> a;
  // Bounds in the order variables, linear constraints, nonlinear constraints.
  std::vector<double> lower;
  std::vector<double> upper;
  std::vector<double> x0;
  std::vector<double> xstar;
  double fstar = 0.0;
  double (*f)(const double* x) = nullptr;
  void (*grad)(const double* x, double* g) = nullptr;
  // c[0 .. mn-1]
  void (*con)(const double* x, double* c) = nullptr;
  // mn × n by columns with leading dimension ldj.
  void (*jac)(const double* x, double* jac, int ldj) = nullptr;

  int total() const { return n + ml + mn; }
  int lda() const { return ml > 0 ? ml : 1; }
};

namespace hs_detail {

inline double Rosen(const double* x) {
  return 100.0 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1.0 - x[0], 2);
}
inline void RosenGrad(const double* x, double* g) {
  g[0] = -400.0 * x[0] * (x[1] - x[0] * x[0]) - 2.0 * (1.0 - x[0]);
  g[1] = 200.0 * (x[1] - x[0] * x[0]);
}

inline double F6(const double* x) { return std::pow(1.0 - x[0], 2); }
inline void G6(const double* x, double* g) {
  g[0] = -2.0 * (1.0 - x[0]);
  g[1] = 0.0;
}
inline void C6(const double* x, double* c) { c[0] = 10.0 * (x[1] - x[0] * x[0]); }
inline void J6(const double* x, double* j, int ldj) {
  j[0] = -20.0 * x[0];
  j[ldj] = 10.0;
}

inline double F7(const double* x) { return std::log(1.0 + x[0] * x[0]) - x[1]; }
inline void G7(const double* x, double* g) {
  g[0] = 2.0 * x[0] / (1.0 + x[0] * x[0]);
  g[1] = -1.0;
}
inline void C7(const double* x, double* c) {
  c[0] = std::pow(1.0 + x[0] * x[0], 2) + x[1] * x[1] - 4.0;
}
inline void J7(const double* x, double* j, int ldj) {
  j[0] = 4.0 * x[0] * (1.0 + x[0] * x[0]);
  j[ldj] = 2.0 * x[1];
}

inline double F21(const double* x) { return 0.01 * x[0] * x[0] + x[1] * x[1] - 100.0; }
inline void G21(const double* x, double* g) {
  g[0] = 0.02 * x[0];
  g[1] = 2.0 * x[1];
}

inline double F35(const double* x) {
  return 9.0 - 8.0 * x[0] - 6.0 * x[1] - 4.0 * x[2] + 2.0 * x[0] * x[0] + 2.0 * x[1] * x[1] +
         x[2] * x[2] + 2.0 * x[0] * x[1] + 2.0 * x[0] * x[2];
}
inline void G35(const double* x, double* g) {
  g[0] = -8.0 + 4.0 * x[0] + 2.0 * x[1] + 2.0 * x[2];
  g[1] = -6.0 + 4.0 * x[1] + 2.0 * x[0];
  g[2] = -4.0 + 2.0 * x[2] + 2.0 * x[0];
}

inline double F71(const double* x) { return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]; }
inline void G71(const double* x, double* g) {
  g[0] = x[3] * (2.0 * x[0] + x[1] + x[2]);
  g[1] = x[0] * x[3];
  g[2] = x[0] * x[3] + 1.0;
  g[3] = x[0] * (x[0] + x[1] + x[2]);
}
inline void C71(const double* x, double* c) {
  c[0] = x[0] * x[1] * x[2] * x[3] - 25.0;
  c[1] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
}
inline void J71(const double* x, double* j, int ldj) {
  j[0] = x[1] * x[2] * x[3];
  j[ldj] = x[0] * x[2] * x[3];
  j[2 * ldj] = x[0] * x[1] * x[3];
  j[3 * ldj] = x[0] * x[1] * x[2];
  for (int i = 0; i < 4; ++i) j[1 + i * ldj] = 2.0 * x[i];
}

inline double F76(const double* x) {
  return x[0] * x[0] + 0.5 * x[1] * x[1] + x[2] * x[2] + 0.5 * x[3] * x[3] - x[0] * x[2] +
         x[2] * x[3] - x[0] - 3.0 * x[1] + x[2] - x[3];
}
inline void G76(const double* x, double* g) {
  g[0] = 2.0 * x[0] - x[2] - 1.0;
  g[1] = x[1] - 3.0;
  g[2] = 2.0 * x[2] - x[0] + x[3] + 1.0;
  g[3] = x[3] + x[2] - 1.0;
}

}  // namespace hs_detail

inline HsProblem HsGetMore(int number);

// Problem `number` (1, 2, 6, 7, 21, 35, 71, 76 or one of HsGetMore); number 0
// when unknown.
inline HsProblem HsGet(int number) {
  using namespace hs_detail;
  const double inf = kHsInf;
  HsProblem p;
  p.number = number;
  switch (number) {
    case 1:  // Rosenbrock with a lower bound on x2 that is inactive at the optimum
    case 2:  // the same with the bound active
      p.n = 2;
      p.lower = {-inf, number == 1 ? -1.5 : 1.5};
      p.upper = {inf, inf};
      p.x0 = {-2.0, 1.0};
      if (number == 1) {
        p.xstar = {1.0, 1.0};
        p.fstar = 0.0;
      } else {
        p.xstar = {1.2243707487363524, 1.5};
        p.fstar = 0.050426187893607075;
      }
      p.f = Rosen;
      p.grad = RosenGrad;
      return p;
    case 6:
      p.n = 2;
      p.mn = 1;
      p.lower = {-inf, -inf, 0.0};
      p.upper = {inf, inf, 0.0};
      p.x0 = {-1.2, 1.0};
      p.xstar = {1.0, 1.0};
      p.fstar = 0.0;
      p.f = F6;
      p.grad = G6;
      p.con = C6;
      p.jac = J6;
      return p;
    case 7:
      p.n = 2;
      p.mn = 1;
      p.lower = {-inf, -inf, 0.0};
      p.upper = {inf, inf, 0.0};
      p.x0 = {2.0, 2.0};
      p.xstar = {0.0, std::sqrt(3.0)};
      p.fstar = -std::sqrt(3.0);
      p.f = F7;
      p.grad = G7;
      p.con = C7;
      p.jac = J7;
      return p;
    case 21:  // 10 x1 - x2 >= 10
      p.n = 2;
      p.ml = 1;
      p.a = {10.0, -1.0};
      p.lower = {2.0, -50.0, 10.0};
      p.upper = {50.0, 50.0, inf};
      p.x0 = {-1.0, -1.0};
      p.xstar = {2.0, 0.0};
      p.fstar = -99.96;
      p.f = F21;
      p.grad = G21;
      return p;
    case 35:  // x1 + x2 + 2 x3 <= 3
      p.n = 3;
      p.ml = 1;
      p.a = {1.0, 1.0, 2.0};
      p.lower = {0.0, 0.0, 0.0, -inf};
      p.upper = {inf, inf, inf, 3.0};
      p.x0 = {0.5, 0.5, 0.5};
      p.xstar = {4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0};
      p.fstar = 1.0 / 9.0;
      p.f = F35;
      p.grad = G35;
      return p;
    case 71:  // x1 x2 x3 x4 >= 25, sum of squares = 40, 1 <= x <= 5
      p.n = 4;
      p.mn = 2;
      p.lower = {1.0, 1.0, 1.0, 1.0, 0.0, 0.0};
      p.upper = {5.0, 5.0, 5.0, 5.0, inf, 0.0};
      p.x0 = {1.0, 5.0, 5.0, 1.0};
      p.xstar = {1.0, 4.7429994, 3.8211503, 1.3794082};
      p.fstar = 17.0140172891563;
      p.f = F71;
      p.grad = G71;
      p.con = C71;
      p.jac = J71;
      return p;
    case 76:
      // x1 + 2 x2 + x3 + x4 <= 5; 3 x1 + x2 + 2 x3 - x4 <= 4; x2 + 4 x3 >= 1.5
      p.n = 4;
      p.ml = 3;
      p.a = {1.0, 3.0, 0.0, 2.0, 1.0, 1.0, 1.0, 2.0, 4.0, 1.0, -1.0, 0.0};
      p.lower = {0.0, 0.0, 0.0, 0.0, -inf, -inf, 1.5};
      p.upper = {inf, inf, inf, inf, 5.0, 4.0, inf};
      p.x0 = {0.5, 0.5, 0.5, 0.5};
      p.xstar = {3.0 / 11.0, 23.0 / 11.0, 0.0, 6.0 / 11.0};
      p.fstar = -103.0 / 22.0;
      p.f = F76;
      p.grad = G76;
      return p;
    default:
      return HsGetMore(number);
  }
}

// The problems with a published optimum that the solver tests cover.
inline std::vector<int> HsNumbers() { return {1, 2, 6, 7, 21, 35, 71, 76}; }

// ---------------------------------------------------------------------------
// Bound-constrained problems 3, 4, 5, 38 (Wood), 45 and 110.

namespace hs_detail {

inline double F3(const double* x) { return x[1] + 1e-5 * std::pow(x[1] - x[0], 2); }
inline void G3(const double* x, double* g) {
  g[0] = -2e-5 * (x[1] - x[0]);
  g[1] = 1.0 + 2e-5 * (x[1] - x[0]);
}

inline double F4(const double* x) { return std::pow(x[0] + 1.0, 3) / 3.0 + x[1]; }
inline void G4(const double* x, double* g) {
  g[0] = std::pow(x[0] + 1.0, 2);
  g[1] = 1.0;
}

inline double F5(const double* x) {
  return std::sin(x[0] + x[1]) + std::pow(x[0] - x[1], 2) - 1.5 * x[0] + 2.5 * x[1] + 1.0;
}
inline void G5(const double* x, double* g) {
  const double c = std::cos(x[0] + x[1]);
  g[0] = c + 2.0 * (x[0] - x[1]) - 1.5;
  g[1] = c - 2.0 * (x[0] - x[1]) + 2.5;
}

inline double F38(const double* x) {
  return 100.0 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1.0 - x[0], 2) +
         90.0 * std::pow(x[3] - x[2] * x[2], 2) + std::pow(1.0 - x[2], 2) +
         10.1 * (std::pow(x[1] - 1.0, 2) + std::pow(x[3] - 1.0, 2)) +
         19.8 * (x[1] - 1.0) * (x[3] - 1.0);
}
inline void G38(const double* x, double* g) {
  g[0] = -400.0 * x[0] * (x[1] - x[0] * x[0]) - 2.0 * (1.0 - x[0]);
  g[1] = 200.0 * (x[1] - x[0] * x[0]) + 20.2 * (x[1] - 1.0) + 19.8 * (x[3] - 1.0);
  g[2] = -360.0 * x[2] * (x[3] - x[2] * x[2]) - 2.0 * (1.0 - x[2]);
  g[3] = 180.0 * (x[3] - x[2] * x[2]) + 20.2 * (x[3] - 1.0) + 19.8 * (x[1] - 1.0);
}

inline double F45(const double* x) { return 2.0 - x[0] * x[1] * x[2] * x[3] * x[4] / 120.0; }
inline void G45(const double* x, double* g) {
  for (int i = 0; i < 5; ++i) {
    double prod = 1.0;
    for (int j = 0; j < 5; ++j)
      if (j != i) prod *= x[j];
    g[i] = -prod / 120.0;
  }
}

inline double F110(const double* x) {
  double sum = 0.0;
  double prod = 1.0;
  for (int i = 0; i < 10; ++i) {
    sum += std::pow(std::log(x[i] - 2.0), 2) + std::pow(std::log(10.0 - x[i]), 2);
    prod *= x[i];
  }
  return sum - std::pow(prod, 0.2);
}
inline void G110(const double* x, double* g) {
  double prod = 1.0;
  for (int i = 0; i < 10; ++i) prod *= x[i];
  const double p02 = std::pow(prod, 0.2);
  for (int i = 0; i < 10; ++i)
    g[i] = 2.0 * std::log(x[i] - 2.0) / (x[i] - 2.0) - 2.0 * std::log(10.0 - x[i]) / (10.0 - x[i]) -
           0.2 * p02 / x[i];
}

}  // namespace hs_detail

// The problems beyond those of HsGet; number 0 when unknown.
inline HsProblem HsGetMore(int number) {
  using namespace hs_detail;
  const double inf = kHsInf;
  const double kPi = std::acos(-1.0);
  HsProblem p;
  p.number = number;
  switch (number) {
    case 3:  // 0 <= x2
      p.n = 2;
      p.lower = {-inf, 0.0};
      p.upper = {inf, inf};
      p.x0 = {10.0, 1.0};
      p.xstar = {0.0, 0.0};
      p.fstar = 0.0;
      p.f = F3;
      p.grad = G3;
      return p;
    case 4:  // 1 <= x1, 0 <= x2
      p.n = 2;
      p.lower = {1.0, 0.0};
      p.upper = {inf, inf};
      p.x0 = {1.125, 0.125};
      p.xstar = {1.0, 0.0};
      p.fstar = 8.0 / 3.0;
      p.f = F4;
      p.grad = G4;
      return p;
    case 5:  // -1.5 <= x1 <= 4, -3 <= x2 <= 3
      p.n = 2;
      p.lower = {-1.5, -3.0};
      p.upper = {4.0, 3.0};
      p.x0 = {0.0, 0.0};
      p.xstar = {0.5 - kPi / 3.0, -0.5 - kPi / 3.0};
      p.fstar = -std::sqrt(3.0) / 2.0 - kPi / 3.0;
      p.f = F5;
      p.grad = G5;
      return p;
    case 38:  // Wood's function, -10 <= xi <= 10
      p.n = 4;
      p.lower = {-10.0, -10.0, -10.0, -10.0};
      p.upper = {10.0, 10.0, 10.0, 10.0};
      p.x0 = {-3.0, -1.0, -3.0, -1.0};
      p.xstar = {1.0, 1.0, 1.0, 1.0};
      p.fstar = 0.0;
      p.f = F38;
      p.grad = G38;
      return p;
    case 45:  // 0 <= xi <= i; the start lies outside the box
      p.n = 5;
      p.lower = {0.0, 0.0, 0.0, 0.0, 0.0};
      p.upper = {1.0, 2.0, 3.0, 4.0, 5.0};
      p.x0 = {2.0, 2.0, 2.0, 2.0, 2.0};
      p.xstar = {1.0, 2.0, 3.0, 4.0, 5.0};
      p.fstar = 1.0;
      p.f = F45;
      p.grad = G45;
      return p;
    case 110:  // 2.001 <= xi <= 9.999
      p.n = 10;
      p.lower.assign(10, 2.001);
      p.upper.assign(10, 9.999);
      p.x0.assign(10, 9.0);
      p.xstar.assign(10, 9.35025655);
      p.fstar = -45.77846971;
      p.f = F110;
      p.grad = G110;
      return p;
    default:
      p.number = 0;
      return p;
  }
}

// The problems with bounds on the variables only.
inline std::vector<int> HsBoundNumbers() { return {1, 2, 3, 4, 5, 38, 45, 110}; }

// ---------------------------------------------------------------------------
// The other smooth problems of 1 to 50 (those not above), with linear
// constraints as rows of A and the others as c(x).

namespace hs_detail {

inline double Sq(double v) { return v * v; }
constexpr double kHs25Count = 99;
inline double Hs25U(int i) { return 25.0 + std::pow(-50.0 * std::log(0.01 * i), 2.0 / 3.0); }
inline double Hs25F(const double* x) {
  double s = 0.0;
  for (int i = 1; i <= kHs25Count; ++i)
    s += Sq(-0.01 * i + std::exp(-std::pow(Hs25U(i) - x[1], x[2]) / x[0]));
  return s;
}
inline void Hs25G(const double* x, double* g) {
  g[0] = g[1] = g[2] = 0.0;
  for (int i = 1; i <= kHs25Count; ++i) {
    const double d = Hs25U(i) - x[1], pw = std::pow(d, x[2]), e = std::exp(-pw / x[0]);
    const double r = 2.0 * (-0.01 * i + e);
    g[0] += r * e * pw / (x[0] * x[0]);
    g[1] += r * e * (x[2] * std::pow(d, x[2] - 1.0)) / x[0];
    g[2] += r * e * (-pw * std::log(d)) / x[0];
  }
}

}  // namespace hs_detail

// Problems of 1 to 50 beyond those of HsGet; number 0 when unknown.
inline HsProblem HsGetSmooth(int number) {
  using namespace hs_detail;
  const double inf = kHsInf;
  HsProblem p;
  p.number = number;
  auto box = [&](int n, std::vector<double> lo, std::vector<double> up) {
    p.n = n;
    p.lower = std::move(lo);
    p.upper = std::move(up);
  };
  // Appends the bounds of the general constraints (linear first).
  auto rows = [&](std::vector<double> lo, std::vector<double> up) {
    p.lower.insert(p.lower.end(), lo.begin(), lo.end());
    p.upper.insert(p.upper.end(), up.begin(), up.end());
  };
  const std::vector<double> free2 = {-inf, -inf}, free3 = {-inf, -inf, -inf};
  const std::vector<double> up2 = {inf, inf}, up3 = {inf, inf, inf};
  switch (number) {
    case 8:
      box(2, free2, up2);
      p.mn = 2;
      rows({0, 0}, {0, 0});
      p.x0 = {2, 1};
      p.xstar = {4.6016502, 1.9558482};
      p.fstar = -1.0;
      p.f = [](const double*) { return -1.0; };
      p.grad = [](const double*, double* g) { g[0] = g[1] = 0.0; };
      p.con = [](const double* x, double* c) {
        c[0] = x[0] * x[0] + x[1] * x[1] - 25.0;
        c[1] = x[0] * x[1] - 9.0;
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = 2 * x[0];
        j[ld] = 2 * x[1];
        j[1] = x[1];
        j[1 + ld] = x[0];
      };
      return p;
    case 9:  // 4 x1 - 3 x2 = 0
      box(2, free2, up2);
      p.ml = 1;
      p.a = {4, -3};
      rows({0}, {0});
      p.x0 = {0, 0};
      p.xstar = {-3, -4};
      p.fstar = -0.5;
      p.f = [](const double* x) {
        const double pi = std::acos(-1.0);
        return std::sin(pi * x[0] / 12) * std::cos(pi * x[1] / 16);
      };
      p.grad = [](const double* x, double* g) {
        const double pi = std::acos(-1.0);
        g[0] = pi / 12 * std::cos(pi * x[0] / 12) * std::cos(pi * x[1] / 16);
        g[1] = -pi / 16 * std::sin(pi * x[0] / 12) * std::sin(pi * x[1] / 16);
      };
      return p;
    case 10:
    case 11:
    case 12:
      box(2, free2, up2);
      p.mn = 1;
      rows({0}, {inf});
      if (number == 10) {
        p.x0 = {-10, 10};
        p.xstar = {0, 1};
        p.fstar = -1;
        p.f = [](const double* x) { return x[0] - x[1]; };
        p.grad = [](const double*, double* g) {
          g[0] = 1;
          g[1] = -1;
        };
        p.con = [](const double* x, double* c) {
          c[0] = -3 * x[0] * x[0] + 2 * x[0] * x[1] - x[1] * x[1] + 1;
        };
        p.jac = [](const double* x, double* j, int ld) {
          j[0] = -6 * x[0] + 2 * x[1];
          j[ld] = 2 * x[0] - 2 * x[1];
        };
      } else if (number == 11) {
        p.x0 = {4.9, 0.1};
        p.xstar = {1.2346787, 1.5244201};
        p.fstar = -8.498464223;
        p.f = [](const double* x) { return Sq(x[0] - 5) + x[1] * x[1] - 25; };
        p.grad = [](const double* x, double* g) {
          g[0] = 2 * (x[0] - 5);
          g[1] = 2 * x[1];
        };
        p.con = [](const double* x, double* c) { c[0] = -x[0] * x[0] + x[1]; };
        p.jac = [](const double* x, double* j, int ld) {
          j[0] = -2 * x[0];
          j[ld] = 1;
        };
      } else {
        p.x0 = {0, 0};
        p.xstar = {2, 3};
        p.fstar = -30;
        p.f = [](const double* x) {
          return 0.5 * x[0] * x[0] + x[1] * x[1] - x[0] * x[1] - 7 * x[0] - 7 * x[1];
        };
        p.grad = [](const double* x, double* g) {
          g[0] = x[0] - x[1] - 7;
          g[1] = 2 * x[1] - x[0] - 7;
        };
        p.con = [](const double* x, double* c) { c[0] = 25 - 4 * x[0] * x[0] - x[1] * x[1]; };
        p.jac = [](const double* x, double* j, int ld) {
          j[0] = -8 * x[0];
          j[ld] = -2 * x[1];
        };
      }
      return p;
    case 13:  // the optimum is not a KKT point (the constraint gradients degenerate)
      box(2, {0, 0}, up2);
      p.mn = 1;
      rows({0}, {inf});
      p.x0 = {-2, -2};
      p.xstar = {1, 0};
      p.fstar = 1;
      p.f = [](const double* x) { return Sq(x[0] - 2) + x[1] * x[1]; };
      p.grad = [](const double* x, double* g) {
        g[0] = 2 * (x[0] - 2);
        g[1] = 2 * x[1];
      };
      p.con = [](const double* x, double* c) { c[0] = std::pow(1 - x[0], 3) - x[1]; };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = -3 * Sq(1 - x[0]);
        j[ld] = -1;
      };
      return p;
    case 14:  // x1 - 2 x2 + 1 = 0
      box(2, free2, up2);
      p.ml = 1;
      p.mn = 1;
      p.a = {1, -2};
      rows({-1, 0}, {-1, inf});
      p.x0 = {2, 2};
      p.xstar = {0.5 * (std::sqrt(7.0) - 1), 0.25 * (std::sqrt(7.0) + 1)};
      p.fstar = 9 - 2.875 * std::sqrt(7.0);
      p.f = [](const double* x) { return Sq(x[0] - 2) + Sq(x[1] - 1); };
      p.grad = [](const double* x, double* g) {
        g[0] = 2 * (x[0] - 2);
        g[1] = 2 * (x[1] - 1);
      };
      p.con = [](const double* x, double* c) { c[0] = -0.25 * x[0] * x[0] - x[1] * x[1] + 1; };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = -0.5 * x[0];
        j[ld] = -2 * x[1];
      };
      return p;
    case 15:
    case 16:
    case 17:
    case 20:
      p.x0 = {-2, 1};
      p.f = Rosen;
      p.grad = RosenGrad;
      p.mn = number == 20 ? 3 : 2;
      if (number == 15) {
        box(2, {-inf, -inf}, {0.5, inf});
        p.xstar = {0.5, 2};
        p.fstar = 306.5;
        p.con = [](const double* x, double* c) {
          c[0] = x[0] * x[1] - 1;
          c[1] = x[0] + x[1] * x[1];
        };
        p.jac = [](const double* x, double* j, int ld) {
          j[0] = x[1];
          j[ld] = x[0];
          j[1] = 1;
          j[1 + ld] = 2 * x[1];
        };
      } else if (number == 16) {
        box(2, {-0.5, -inf}, {0.5, 1});
        p.xstar = {0.5, 0.25};
        p.fstar = 0.25;
        p.con = [](const double* x, double* c) {
          c[0] = x[0] + x[1] * x[1];
          c[1] = x[0] * x[0] + x[1];
        };
        p.jac = [](const double* x, double* j, int ld) {
          j[0] = 1;
          j[ld] = 2 * x[1];
          j[1] = 2 * x[0];
          j[1 + ld] = 1;
        };
      } else if (number == 17) {
        box(2, {-0.5, -inf}, {0.5, 1});
        p.xstar = {0, 0};
        p.fstar = 1;
        p.con = [](const double* x, double* c) {
          c[0] = x[1] * x[1] - x[0];
          c[1] = x[0] * x[0] - x[1];
        };
        p.jac = [](const double* x, double* j, int ld) {
          j[0] = -1;
          j[ld] = 2 * x[1];
          j[1] = 2 * x[0];
          j[1 + ld] = -1;
        };
      } else {
        box(2, {-0.5, -inf}, {0.5, inf});
        p.xstar = {0.5, 0.5 * std::sqrt(3.0)};
        p.fstar = 81.5 - 25 * std::sqrt(3.0);
        p.con = [](const double* x, double* c) {
          c[0] = x[0] + x[1] * x[1];
          c[1] = x[0] * x[0] + x[1];
          c[2] = x[0] * x[0] + x[1] * x[1] - 1;
        };
        p.jac = [](const double* x, double* j, int ld) {
          j[0] = 1;
          j[ld] = 2 * x[1];
          j[1] = 2 * x[0];
          j[1 + ld] = 1;
          j[2] = 2 * x[0];
          j[2 + ld] = 2 * x[1];
        };
      }
      rows(std::vector<double>(p.mn, 0.0), std::vector<double>(p.mn, inf));
      return p;
    case 18:
      box(2, {2, 0}, {50, 50});
      p.mn = 2;
      rows({0, 0}, up2);
      p.x0 = {2, 2};
      p.xstar = {std::sqrt(250.0), std::sqrt(2.5)};
      p.fstar = 5;
      p.f = [](const double* x) { return 0.01 * x[0] * x[0] + x[1] * x[1]; };
      p.grad = [](const double* x, double* g) {
        g[0] = 0.02 * x[0];
        g[1] = 2 * x[1];
      };
      p.con = [](const double* x, double* c) {
        c[0] = x[0] * x[1] - 25;
        c[1] = x[0] * x[0] + x[1] * x[1] - 25;
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = x[1];
        j[ld] = x[0];
        j[1] = 2 * x[0];
        j[1 + ld] = 2 * x[1];
      };
      return p;
    case 19:
      box(2, {13, 0}, {100, 100});
      p.mn = 2;
      rows({0, 0}, up2);
      p.x0 = {20.1, 5.84};
      p.xstar = {14.095, 0.84296079};
      p.fstar = -6961.81381;
      p.f = [](const double* x) { return std::pow(x[0] - 10, 3) + std::pow(x[1] - 20, 3); };
      p.grad = [](const double* x, double* g) {
        g[0] = 3 * Sq(x[0] - 10);
        g[1] = 3 * Sq(x[1] - 20);
      };
      p.con = [](const double* x, double* c) {
        c[0] = Sq(x[0] - 5) + Sq(x[1] - 5) - 100;
        c[1] = -Sq(x[1] - 5) - Sq(x[0] - 6) + 82.81;
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = 2 * (x[0] - 5);
        j[ld] = 2 * (x[1] - 5);
        j[1] = -2 * (x[0] - 6);
        j[1 + ld] = -2 * (x[1] - 5);
      };
      return p;
    case 22:  // x1 + x2 <= 2
      box(2, free2, up2);
      p.ml = 1;
      p.mn = 1;
      p.a = {1, 1};
      rows({-inf, 0}, {2, inf});
      p.x0 = {2, 2};
      p.xstar = {1, 1};
      p.fstar = 1;
      p.f = [](const double* x) { return Sq(x[0] - 2) + Sq(x[1] - 1); };
      p.grad = [](const double* x, double* g) {
        g[0] = 2 * (x[0] - 2);
        g[1] = 2 * (x[1] - 1);
      };
      p.con = [](const double* x, double* c) { c[0] = -x[0] * x[0] + x[1]; };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = -2 * x[0];
        j[ld] = 1;
      };
      return p;
    case 23:  // x1 + x2 >= 1
      box(2, {-50, -50}, {50, 50});
      p.ml = 1;
      p.mn = 4;
      p.a = {1, 1};
      rows({1, 0, 0, 0, 0}, {inf, inf, inf, inf, inf});
      p.x0 = {3, 1};
      p.xstar = {1, 1};
      p.fstar = 2;
      p.f = [](const double* x) { return x[0] * x[0] + x[1] * x[1]; };
      p.grad = [](const double* x, double* g) {
        g[0] = 2 * x[0];
        g[1] = 2 * x[1];
      };
      p.con = [](const double* x, double* c) {
        c[0] = x[0] * x[0] + x[1] * x[1] - 1;
        c[1] = 9 * x[0] * x[0] + x[1] * x[1] - 9;
        c[2] = x[0] * x[0] - x[1];
        c[3] = x[1] * x[1] - x[0];
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = 2 * x[0];
        j[ld] = 2 * x[1];
        j[1] = 18 * x[0];
        j[1 + ld] = 2 * x[1];
        j[2] = 2 * x[0];
        j[2 + ld] = -1;
        j[3] = -1;
        j[3 + ld] = 2 * x[1];
      };
      return p;
    case 24:  // x1/√3 - x2 >= 0, x1 + √3 x2 >= 0, x1 + √3 x2 <= 6
      box(2, {0, 0}, up2);
      p.ml = 3;
      p.a = {1 / std::sqrt(3.0), 1, 1, -1, std::sqrt(3.0), std::sqrt(3.0)};
      rows({0, 0, -inf}, {inf, inf, 6});
      p.x0 = {1, 0.5};
      p.xstar = {3, std::sqrt(3.0)};
      p.fstar = -1;
      p.f = [](const double* x) {
        return (Sq(x[0] - 3) - 9) * std::pow(x[1], 3) / (27 * std::sqrt(3.0));
      };
      p.grad = [](const double* x, double* g) {
        const double k = 27 * std::sqrt(3.0);
        g[0] = 2 * (x[0] - 3) * std::pow(x[1], 3) / k;
        g[1] = (Sq(x[0] - 3) - 9) * 3 * x[1] * x[1] / k;
      };
      return p;
    case 25:
      box(3, {0.1, 0, 0}, {100, 25.6, 5});
      p.x0 = {100, 12.5, 3};
      p.xstar = {50, 25, 1.5};
      p.fstar = 0;
      p.f = Hs25F;
      p.grad = Hs25G;
      return p;
    case 26:
    case 27:
      box(3, free3, up3);
      p.mn = 1;
      rows({0}, {0});
      if (number == 26) {
        p.x0 = {-2.6, 2, 2};
        p.xstar = {1, 1, 1};
        p.fstar = 0;
        p.f = [](const double* x) { return Sq(x[0] - x[1]) + std::pow(x[1] - x[2], 4); };
        p.grad = [](const double* x, double* g) {
          g[0] = 2 * (x[0] - x[1]);
          g[1] = -2 * (x[0] - x[1]) + 4 * std::pow(x[1] - x[2], 3);
          g[2] = -4 * std::pow(x[1] - x[2], 3);
        };
        p.con = [](const double* x, double* c) {
          c[0] = (1 + x[1] * x[1]) * x[0] + std::pow(x[2], 4) - 3;
        };
        p.jac = [](const double* x, double* j, int ld) {
          j[0] = 1 + x[1] * x[1];
          j[ld] = 2 * x[1] * x[0];
          j[2 * ld] = 4 * std::pow(x[2], 3);
        };
      } else {
        p.x0 = {2, 2, 2};
        p.xstar = {-1, 1, 0};
        p.fstar = 0.04;
        p.f = [](const double* x) { return 0.01 * Sq(x[0] - 1) + Sq(x[1] - x[0] * x[0]); };
        p.grad = [](const double* x, double* g) {
          g[0] = 0.02 * (x[0] - 1) - 4 * x[0] * (x[1] - x[0] * x[0]);
          g[1] = 2 * (x[1] - x[0] * x[0]);
          g[2] = 0;
        };
        p.con = [](const double* x, double* c) { c[0] = x[0] + x[2] * x[2] + 1; };
        p.jac = [](const double* x, double* j, int ld) {
          j[0] = 1;
          j[ld] = 0;
          j[2 * ld] = 2 * x[2];
        };
      }
      return p;
    case 28:  // x1 + 2 x2 + 3 x3 = 1
      box(3, free3, up3);
      p.ml = 1;
      p.a = {1, 2, 3};
      rows({1}, {1});
      p.x0 = {-4, 1, 1};
      p.xstar = {0.5, -0.5, 0.5};
      p.fstar = 0;
      p.f = [](const double* x) { return Sq(x[0] + x[1]) + Sq(x[1] + x[2]); };
      p.grad = [](const double* x, double* g) {
        g[0] = 2 * (x[0] + x[1]);
        g[1] = 2 * (x[0] + x[1]) + 2 * (x[1] + x[2]);
        g[2] = 2 * (x[1] + x[2]);
      };
      return p;
    case 29:
      box(3, free3, up3);
      p.mn = 1;
      rows({0}, {inf});
      p.x0 = {1, 1, 1};
      p.xstar = {4, 2 * std::sqrt(2.0), 2};
      p.fstar = -16 * std::sqrt(2.0);
      p.f = [](const double* x) { return -x[0] * x[1] * x[2]; };
      p.grad = [](const double* x, double* g) {
        g[0] = -x[1] * x[2];
        g[1] = -x[0] * x[2];
        g[2] = -x[0] * x[1];
      };
      p.con = [](const double* x, double* c) {
        c[0] = -x[0] * x[0] - 2 * x[1] * x[1] - 4 * x[2] * x[2] + 48;
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = -2 * x[0];
        j[ld] = -4 * x[1];
        j[2 * ld] = -8 * x[2];
      };
      return p;
    case 30:
      box(3, {1, -10, -10}, {10, 10, 10});
      p.mn = 1;
      rows({0}, {inf});
      p.x0 = {1, 1, 1};
      p.xstar = {1, 0, 0};
      p.fstar = 1;
      p.f = [](const double* x) { return x[0] * x[0] + x[1] * x[1] + x[2] * x[2]; };
      p.grad = [](const double* x, double* g) {
        for (int i = 0; i < 3; ++i) g[i] = 2 * x[i];
      };
      p.con = [](const double* x, double* c) { c[0] = x[0] * x[0] + x[1] * x[1] - 1; };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = 2 * x[0];
        j[ld] = 2 * x[1];
        j[2 * ld] = 0;
      };
      return p;
    case 31:
      box(3, {-10, 1, -10}, {10, 10, 1});
      p.mn = 1;
      rows({0}, {inf});
      p.x0 = {1, 1, 1};
      p.xstar = {1 / std::sqrt(3.0), std::sqrt(3.0), 0};
      p.fstar = 6;
      p.f = [](const double* x) { return 9 * x[0] * x[0] + x[1] * x[1] + 9 * x[2] * x[2]; };
      p.grad = [](const double* x, double* g) {
        g[0] = 18 * x[0];
        g[1] = 2 * x[1];
        g[2] = 18 * x[2];
      };
      p.con = [](const double* x, double* c) { c[0] = x[0] * x[1] - 1; };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = x[1];
        j[ld] = x[0];
        j[2 * ld] = 0;
      };
      return p;
    case 32:  // x1 + x2 + x3 = 1
      box(3, {0, 0, 0}, up3);
      p.ml = 1;
      p.mn = 1;
      p.a = {1, 1, 1};
      rows({1, 0}, {1, inf});
      p.x0 = {0.1, 0.7, 0.2};
      p.xstar = {0, 0, 1};
      p.fstar = 1;
      p.f = [](const double* x) { return Sq(x[0] + 3 * x[1] + x[2]) + 4 * Sq(x[0] - x[1]); };
      p.grad = [](const double* x, double* g) {
        const double s = 2 * (x[0] + 3 * x[1] + x[2]), d = 8 * (x[0] - x[1]);
        g[0] = s + d;
        g[1] = 3 * s - d;
        g[2] = s;
      };
      p.con = [](const double* x, double* c) {
        c[0] = 6 * x[1] + 4 * x[2] - std::pow(x[0], 3) - 3;
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = -3 * x[0] * x[0];
        j[ld] = 6;
        j[2 * ld] = 4;
      };
      return p;
    case 33:
      box(3, {0, 0, 0}, {inf, inf, 5});
      p.mn = 2;
      rows({0, 0}, up2);
      p.x0 = {0, 0, 3};
      p.xstar = {0, std::sqrt(2.0), std::sqrt(2.0)};
      p.fstar = std::sqrt(2.0) - 6;
      p.f = [](const double* x) { return (x[0] - 1) * (x[0] - 2) * (x[0] - 3) + x[2]; };
      p.grad = [](const double* x, double* g) {
        g[0] = 3 * x[0] * x[0] - 12 * x[0] + 11;
        g[1] = 0;
        g[2] = 1;
      };
      p.con = [](const double* x, double* c) {
        c[0] = x[2] * x[2] - x[1] * x[1] - x[0] * x[0];
        c[1] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] - 4;
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = -2 * x[0];
        j[ld] = -2 * x[1];
        j[2 * ld] = 2 * x[2];
        j[1] = 2 * x[0];
        j[1 + ld] = 2 * x[1];
        j[1 + 2 * ld] = 2 * x[2];
      };
      return p;
    case 34:
      box(3, {0, 0, 0}, {100, 100, 10});
      p.mn = 2;
      rows({0, 0}, up2);
      p.x0 = {0, 1.05, 2.9};
      p.xstar = {std::log(std::log(10.0)), std::log(10.0), 10};
      p.fstar = -std::log(std::log(10.0));
      p.f = [](const double* x) { return -x[0]; };
      p.grad = [](const double*, double* g) {
        g[0] = -1;
        g[1] = g[2] = 0;
      };
      p.con = [](const double* x, double* c) {
        c[0] = x[1] - std::exp(x[0]);
        c[1] = x[2] - std::exp(x[1]);
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = -std::exp(x[0]);
        j[ld] = 1;
        j[2 * ld] = 0;
        j[1] = 0;
        j[1 + ld] = -std::exp(x[1]);
        j[1 + 2 * ld] = 1;
      };
      return p;
    case 36:  // x1 + 2 x2 + 2 x3 <= 72
    case 37:  // 0 <= x1 + 2 x2 + 2 x3 <= 72
      if (number == 36) {
        box(3, {0, 0, 0}, {20, 11, 42});
        p.xstar = {20, 11, 15};
        p.fstar = -3300;
      } else {
        box(3, {0, 0, 0}, {42, 42, 42});
        p.xstar = {24, 12, 12};
        p.fstar = -3456;
      }
      p.ml = 1;
      p.a = {1, 2, 2};
      rows({number == 36 ? -inf : 0.0}, {72});
      p.x0 = {10, 10, 10};
      p.f = [](const double* x) { return -x[0] * x[1] * x[2]; };
      p.grad = [](const double* x, double* g) {
        g[0] = -x[1] * x[2];
        g[1] = -x[0] * x[2];
        g[2] = -x[0] * x[1];
      };
      return p;
    case 39:
      box(4, {-inf, -inf, -inf, -inf}, {inf, inf, inf, inf});
      p.mn = 2;
      rows({0, 0}, {0, 0});
      p.x0 = {2, 2, 2, 2};
      p.xstar = {1, 1, 0, 0};
      p.fstar = -1;
      p.f = [](const double* x) { return -x[0]; };
      p.grad = [](const double*, double* g) {
        g[0] = -1;
        g[1] = g[2] = g[3] = 0;
      };
      p.con = [](const double* x, double* c) {
        c[0] = x[1] - std::pow(x[0], 3) - x[2] * x[2];
        c[1] = x[0] * x[0] - x[1] - x[3] * x[3];
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = -3 * x[0] * x[0];
        j[ld] = 1;
        j[2 * ld] = -2 * x[2];
        j[3 * ld] = 0;
        j[1] = 2 * x[0];
        j[1 + ld] = -1;
        j[1 + 2 * ld] = 0;
        j[1 + 3 * ld] = -2 * x[3];
      };
      return p;
    case 40:
      box(4, {-inf, -inf, -inf, -inf}, {inf, inf, inf, inf});
      p.mn = 3;
      rows({0, 0, 0}, {0, 0, 0});
      p.x0 = {0.8, 0.8, 0.8, 0.8};
      p.xstar = {std::pow(2.0, -1.0 / 3), std::pow(2.0, -0.5), std::pow(2.0, -11.0 / 12),
                 std::pow(2.0, -0.25)};
      p.fstar = -0.25;
      p.f = [](const double* x) { return -x[0] * x[1] * x[2] * x[3]; };
      p.grad = [](const double* x, double* g) {
        g[0] = -x[1] * x[2] * x[3];
        g[1] = -x[0] * x[2] * x[3];
        g[2] = -x[0] * x[1] * x[3];
        g[3] = -x[0] * x[1] * x[2];
      };
      p.con = [](const double* x, double* c) {
        c[0] = std::pow(x[0], 3) + x[1] * x[1] - 1;
        c[1] = x[0] * x[0] * x[3] - x[2];
        c[2] = x[3] * x[3] - x[1];
      };
      p.jac = [](const double* x, double* j, int ld) {
        for (int k = 0; k < 3; ++k)
          for (int i = 0; i < 4; ++i) j[k + i * ld] = 0;
        j[0] = 3 * x[0] * x[0];
        j[ld] = 2 * x[1];
        j[1] = 2 * x[0] * x[3];
        j[1 + 2 * ld] = -1;
        j[1 + 3 * ld] = x[0] * x[0];
        j[2 + ld] = -1;
        j[2 + 3 * ld] = 2 * x[3];
      };
      return p;
    case 41:  // x1 + 2 x2 + 2 x3 - x4 = 0
      box(4, {0, 0, 0, 0}, {1, 1, 1, 2});
      p.ml = 1;
      p.a = {1, 2, 2, -1};
      rows({0}, {0});
      p.x0 = {2, 2, 2, 2};
      p.xstar = {2.0 / 3, 1.0 / 3, 1.0 / 3, 2};
      p.fstar = 52.0 / 27;
      p.f = [](const double* x) { return 2 - x[0] * x[1] * x[2]; };
      p.grad = [](const double* x, double* g) {
        g[0] = -x[1] * x[2];
        g[1] = -x[0] * x[2];
        g[2] = -x[0] * x[1];
        g[3] = 0;
      };
      return p;
    case 42:  // x1 = 2
      box(4, {-inf, -inf, -inf, -inf}, {inf, inf, inf, inf});
      p.ml = 1;
      p.mn = 1;
      p.a = {1, 0, 0, 0};
      rows({2, 0}, {2, 0});
      p.x0 = {1, 1, 1, 1};
      p.xstar = {2, 2, 0.6 * std::sqrt(2.0), 0.8 * std::sqrt(2.0)};
      p.fstar = 28 - 10 * std::sqrt(2.0);
      p.f = [](const double* x) {
        return Sq(x[0] - 1) + Sq(x[1] - 2) + Sq(x[2] - 3) + Sq(x[3] - 4);
      };
      p.grad = [](const double* x, double* g) {
        for (int i = 0; i < 4; ++i) g[i] = 2 * (x[i] - (i + 1));
      };
      p.con = [](const double* x, double* c) { c[0] = x[2] * x[2] + x[3] * x[3] - 2; };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = j[ld] = 0;
        j[2 * ld] = 2 * x[2];
        j[3 * ld] = 2 * x[3];
      };
      return p;
    case 43:  // Rosen–Suzuki
      box(4, {-inf, -inf, -inf, -inf}, {inf, inf, inf, inf});
      p.mn = 3;
      rows({0, 0, 0}, {inf, inf, inf});
      p.x0 = {0, 0, 0, 0};
      p.xstar = {0, 1, 2, -1};
      p.fstar = -44;
      p.f = [](const double* x) {
        return x[0] * x[0] + x[1] * x[1] + 2 * x[2] * x[2] + x[3] * x[3] - 5 * x[0] - 5 * x[1] -
               21 * x[2] + 7 * x[3];
      };
      p.grad = [](const double* x, double* g) {
        g[0] = 2 * x[0] - 5;
        g[1] = 2 * x[1] - 5;
        g[2] = 4 * x[2] - 21;
        g[3] = 2 * x[3] + 7;
      };
      p.con = [](const double* x, double* c) {
        c[0] =
            8 - x[0] * x[0] - x[1] * x[1] - x[2] * x[2] - x[3] * x[3] - x[0] + x[1] - x[2] + x[3];
        c[1] = 10 - x[0] * x[0] - 2 * x[1] * x[1] - x[2] * x[2] - 2 * x[3] * x[3] + x[0] + x[3];
        c[2] = 5 - 2 * x[0] * x[0] - x[1] * x[1] - x[2] * x[2] - 2 * x[0] + x[1] + x[3];
      };
      p.jac = [](const double* x, double* j, int ld) {
        j[0] = -2 * x[0] - 1;
        j[ld] = -2 * x[1] + 1;
        j[2 * ld] = -2 * x[2] - 1;
        j[3 * ld] = -2 * x[3] + 1;
        j[1] = -2 * x[0] + 1;
        j[1 + ld] = -4 * x[1];
        j[1 + 2 * ld] = -2 * x[2];
        j[1 + 3 * ld] = -4 * x[3] + 1;
        j[2] = -4 * x[0] - 2;
        j[2 + ld] = -2 * x[1] + 1;
        j[2 + 2 * ld] = -2 * x[2];
        j[2 + 3 * ld] = 1;
      };
      return p;
    case 44:
      box(4, {0, 0, 0, 0}, {inf, inf, inf, inf});
      p.ml = 6;
      // x1 + 2 x2 <= 8; 4 x1 + x2 <= 12; 3 x1 + 4 x2 <= 12;
      // 2 x3 + x4 <= 8; x3 + 2 x4 <= 8; x3 + x4 <= 5
      p.a = {1, 4, 3, 0, 0, 0, 2, 1, 4, 0, 0, 0, 0, 0, 0, 2, 1, 1, 0, 0, 0, 1, 2, 1};
      rows({-inf, -inf, -inf, -inf, -inf, -inf}, {8, 12, 12, 8, 8, 5});
      p.x0 = {0, 0, 0, 0};
      p.xstar = {0, 3, 0, 4};
      p.fstar = -15;
      p.f = [](const double* x) {
        return x[0] - x[1] - x[2] - x[0] * x[2] + x[0] * x[3] + x[1] * x[2] - x[1] * x[3];
      };
      p.grad = [](const double* x, double* g) {
        g[0] = 1 - x[2] + x[3];
        g[1] = -1 + x[2] - x[3];
        g[2] = -1 - x[0] + x[1];
        g[3] = x[0] - x[1];
      };
      return p;
    case 46:
    case 47:
      box(5, std::vector<double>(5, -inf), std::vector<double>(5, inf));
      p.xstar = {1, 1, 1, 1, 1};
      p.fstar = 0;
      if (number == 46) {
        p.mn = 2;
        rows({0, 0}, {0, 0});
        p.x0 = {0.5 * std::sqrt(2.0), 1.75, 0.5, 2, 2};
        p.f = [](const double* x) {
          return Sq(x[0] - x[1]) + Sq(x[2] - 1) + std::pow(x[3] - 1, 4) + std::pow(x[4] - 1, 6);
        };
        p.grad = [](const double* x, double* g) {
          g[0] = 2 * (x[0] - x[1]);
          g[1] = -2 * (x[0] - x[1]);
          g[2] = 2 * (x[2] - 1);
          g[3] = 4 * std::pow(x[3] - 1, 3);
          g[4] = 6 * std::pow(x[4] - 1, 5);
        };
        p.con = [](const double* x, double* c) {
          c[0] = x[0] * x[0] * x[3] + std::sin(x[3] - x[4]) - 1;
          c[1] = x[1] + std::pow(x[2], 4) * x[3] * x[3] - 2;
        };
        p.jac = [](const double* x, double* j, int ld) {
          const double cs = std::cos(x[3] - x[4]);
          j[0] = 2 * x[0] * x[3];
          j[ld] = 0;
          j[2 * ld] = 0;
          j[3 * ld] = x[0] * x[0] + cs;
          j[4 * ld] = -cs;
          j[1] = 0;
          j[1 + ld] = 1;
          j[1 + 2 * ld] = 4 * std::pow(x[2], 3) * x[3] * x[3];
          j[1 + 3 * ld] = 2 * std::pow(x[2], 4) * x[3];
          j[1 + 4 * ld] = 0;
        };
      } else {
        p.mn = 3;
        rows({0, 0, 0}, {0, 0, 0});
        p.x0 = {2, std::sqrt(2.0), -1, 2 - std::sqrt(2.0), 0.5};
        p.f = [](const double* x) {
          return Sq(x[0] - x[1]) + std::pow(x[1] - x[2], 3) + std::pow(x[2] - x[3], 4) +
                 std::pow(x[3] - x[4], 4);
        };
        p.grad = [](const double* x, double* g) {
          const double a = 2 * (x[0] - x[1]), b = 3 * Sq(x[1] - x[2]);
          const double c = 4 * std::pow(x[2] - x[3], 3), d = 4 * std::pow(x[3] - x[4], 3);
          g[0] = a;
          g[1] = -a + b;
          g[2] = -b + c;
          g[3] = -c + d;
          g[4] = -d;
        };
        p.con = [](const double* x, double* c) {
          c[0] = x[0] + x[1] * x[1] + std::pow(x[2], 3) - 3;
          c[1] = x[1] - x[2] * x[2] + x[3] - 1;
          c[2] = x[0] * x[4] - 1;
        };
        p.jac = [](const double* x, double* j, int ld) {
          for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 5; ++i) j[k + i * ld] = 0;
          j[0] = 1;
          j[ld] = 2 * x[1];
          j[2 * ld] = 3 * x[2] * x[2];
          j[1 + ld] = 1;
          j[1 + 2 * ld] = -2 * x[2];
          j[1 + 3 * ld] = 1;
          j[2] = x[4];
          j[2 + 4 * ld] = x[0];
        };
      }
      return p;
    case 48:  // x1+..+x5 = 5; x3 - 2 (x4 + x5) = -3
    case 49:  // x1 + x2 + x3 + 4 x4 = 7; x3 + 5 x5 = 6
    case 50:  // x1 + 2 x2 + 3 x3 = 6; x2 + 2 x3 + 3 x4 = 6; x3 + 2 x4 + 3 x5 = 6
      box(5, std::vector<double>(5, -inf), std::vector<double>(5, inf));
      p.xstar = {1, 1, 1, 1, 1};
      p.fstar = 0;
      if (number == 48) {
        p.ml = 2;
        p.a = {1, 0, 1, 0, 1, 1, 1, -2, 1, -2};
        rows({5, -3}, {5, -3});
        p.x0 = {3, 5, -3, 2, -2};
        p.f = [](const double* x) { return Sq(x[0] - 1) + Sq(x[1] - x[2]) + Sq(x[3] - x[4]); };
        p.grad = [](const double* x, double* g) {
          g[0] = 2 * (x[0] - 1);
          g[1] = 2 * (x[1] - x[2]);
          g[2] = -2 * (x[1] - x[2]);
          g[3] = 2 * (x[3] - x[4]);
          g[4] = -2 * (x[3] - x[4]);
        };
      } else if (number == 49) {
        p.ml = 2;
        p.a = {1, 0, 1, 0, 1, 1, 4, 0, 0, 5};
        rows({7, 6}, {7, 6});
        p.x0 = {10, 7, 2, -3, 0.8};
        p.f = [](const double* x) {
          return Sq(x[0] - x[1]) + Sq(x[2] - 1) + std::pow(x[3] - 1, 4) + std::pow(x[4] - 1, 6);
        };
        p.grad = [](const double* x, double* g) {
          g[0] = 2 * (x[0] - x[1]);
          g[1] = -2 * (x[0] - x[1]);
          g[2] = 2 * (x[2] - 1);
          g[3] = 4 * std::pow(x[3] - 1, 3);
          g[4] = 6 * std::pow(x[4] - 1, 5);
        };
      } else {
        p.ml = 3;
        p.a = {1, 0, 0, 2, 1, 0, 3, 2, 1, 0, 3, 2, 0, 0, 3};
        rows({6, 6, 6}, {6, 6, 6});
        p.x0 = {35, -31, 11, 5, -5};
        p.f = [](const double* x) {
          return Sq(x[0] - x[1]) + Sq(x[1] - x[2]) + std::pow(x[2] - x[3], 4) + Sq(x[3] - x[4]);
        };
        p.grad = [](const double* x, double* g) {
          const double a = 2 * (x[0] - x[1]), b = 2 * (x[1] - x[2]);
          const double c = 4 * std::pow(x[2] - x[3], 3), d = 2 * (x[3] - x[4]);
          g[0] = a;
          g[1] = -a + b;
          g[2] = -b + c;
          g[3] = -c + d;
          g[4] = -d;
        };
      }
      return p;
    default:
      p.number = 0;
      return p;
  }
}

// Any problem of this file; number 0 when unknown.
inline HsProblem HsFind(int number) {
  HsProblem p = HsGet(number);
  return p.number != 0 ? p : HsGetSmooth(number);
}

// Every problem of this file: the smooth problems of 1 to 50 and 71, 76, 110.
inline std::vector<int> HsAllNumbers() {
  std::vector<int> v;
  for (int k = 1; k <= 110; ++k)
    if (HsFind(k).number != 0) v.push_back(k);
  return v;
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_HS_PROBLEMS_H
