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

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_HS_PROBLEMS_H
