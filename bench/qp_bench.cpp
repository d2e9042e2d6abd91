// The QP solver against NLopt's SLSQP on the same strictly convex problems
// (box bounds and two-sided general inequalities, feasible start).
#include <benchmark/benchmark.h>
#include <nlopt.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/qp.h"

namespace {

struct Problem {
  int n, m;
  std::vector<double> h, c, a, lower, upper, x0;  // H n x n, A m x n, by columns
};

Problem MakeProblem(int n, int m) {
  std::mt19937 rng(n * 1000 + m);
  std::uniform_real_distribution<double> u(-1, 1), w(0.2, 2);
  Problem p{n, m, {}, {}, {}, {}, {}, {}};
  std::vector<double> b(n * n);
  for (auto& v : b) v = u(rng);
  p.h.assign(n * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = i == j ? 0.5 : 0.0;
      for (int k = 0; k < n; ++k) s += b[k + i * n] * b[k + j * n];
      p.h[i + j * n] = s / n;
    }
  p.c.resize(n);
  for (auto& v : p.c) v = 3 * u(rng);
  p.a.resize(m * n);
  for (auto& v : p.a) v = u(rng);
  p.x0.resize(n);
  for (auto& v : p.x0) v = 0.5 * u(rng);
  for (int j = 0; j < n + m; ++j) {
    double v = j < n ? p.x0[j] : 0.0;
    if (j >= n)
      for (int k = 0; k < n; ++k) v += p.a[(j - n) + k * m] * p.x0[k];
    p.lower.push_back(v - w(rng));
    p.upper.push_back(v + w(rng));
  }
  return p;
}

void BM_Qpdiw(benchmark::State& state) {
  const Problem p = MakeProblem(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::int32_t n = p.n, m = p.m, lda = p.m, maxit = 200, yes = -1, no = 0;
  std::int32_t ldh = p.n;
  const double big = 1e20;
  std::vector<double> h = p.h;
  for (auto _ : state) {
    std::vector<double> x = p.x0, featol(n + m, 1e-8), mult(n + m);
    std::vector<std::int32_t> istate(n + m);
    double obj = 0, nrmg = 0, ztg = 0;
    std::int32_t itn = 0, flag = 0;
    QPDIW(&maxit, &n, &m, &lda, p.a.data(), p.c.data(), &ldh, nullptr, h.data(), QPHPRD,
          p.lower.data(), p.upper.data(), &big, featol.data(), istate.data(), &yes, &no, &no,
          x.data(), &obj, mult.data(), &itn, &nrmg, &ztg, &flag);
    if (flag != 0 && flag != -1) state.SkipWithError("QPDIW failed");
    benchmark::DoNotOptimize(obj);
  }
}

double Objective(unsigned n, const double* x, double* grad, void* data) {
  const Problem& p = *static_cast<const Problem*>(data);
  double f = 0;
  for (unsigned i = 0; i < n; ++i) {
    double hx = 0;
    for (unsigned k = 0; k < n; ++k) hx += p.h[i + k * n] * x[k];
    f += p.c[i] * x[i] + 0.5 * x[i] * hx;
    if (grad) grad[i] = p.c[i] + hx;
  }
  return f;
}

// Constraints lower <= A·x <= upper as 2m inequalities g(x) <= 0.
void Constraints(unsigned mm, double* result, unsigned n, const double* x, double* grad,
                 void* data) {
  const Problem& p = *static_cast<const Problem*>(data);
  const unsigned m = mm / 2;
  for (unsigned i = 0; i < m; ++i) {
    double ax = 0;
    for (unsigned k = 0; k < n; ++k) ax += p.a[i + k * m] * x[k];
    result[i] = ax - p.upper[n + i];
    result[m + i] = p.lower[n + i] - ax;
    if (grad) {
      for (unsigned k = 0; k < n; ++k) {
        grad[i * n + k] = p.a[i + k * m];
        grad[(m + i) * n + k] = -p.a[i + k * m];
      }
    }
  }
}

void BM_NloptSlsqp(benchmark::State& state) {
  Problem p = MakeProblem(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<double> tol(2 * p.m, 1e-8);
  for (auto _ : state) {
    nlopt_opt opt = nlopt_create(NLOPT_LD_SLSQP, p.n);
    nlopt_set_lower_bounds(opt, p.lower.data());
    nlopt_set_upper_bounds(opt, p.upper.data());
    nlopt_set_min_objective(opt, Objective, &p);
    nlopt_add_inequality_mconstraint(opt, 2 * p.m, Constraints, &p, tol.data());
    nlopt_set_xtol_rel(opt, 1e-10);
    std::vector<double> x = p.x0;
    double f = 0;
    nlopt_optimize(opt, x.data(), &f);
    nlopt_destroy(opt);
    benchmark::DoNotOptimize(f);
  }
}

BENCHMARK(BM_Qpdiw)->Args({10, 15})->Args({30, 45})->Args({60, 100});
BENCHMARK(BM_NloptSlsqp)->Args({10, 15})->Args({30, 45})->Args({60, 100});

}  // namespace
