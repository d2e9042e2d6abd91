// The bounded quasi-Newton minimiser, bare and through the kernel's wrapper,
// side by side with NLopt's L-BFGS (LD_LBFGS) on the same boxes, starts and
// analytic gradients: the bound-constrained Hock–Schittkowski problems (open
// sides closed at ±10), the chained Rosenbrock function with 2, 10 and 50
// variables in [-2, 2] with x1 <= 0.5, and the closest point of a solid torus
// to an outside point in three variables (angle round the axis, angle round
// the tube, distance from the tube's centre line; the last ends on its bound).
//
// Stopping: qnalg with epsilon 1e-10, line-search epsilon 1e-4 (its line
// search may use up to 256 evaluations); NLopt with ftol_rel = ftol_abs =
// 1e-10, the matching test on the change of f.  Counters per run: iterations
// (NLopt: gradient evaluations, one per L-BFGS iteration plus its line-search
// trials), function and gradient evaluations, |f - f*| and the result code.
#include <benchmark/benchmark.h>
#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/ftnunits.h"
#include "base/quasinewton.h"
#include "base/wrunit.h"
#include "ngkernel/model_foundation/base_mechanisms/math/quasi_newton_wrapper.h"
#include "testsupport/hs_problems.h"

namespace {

using I32 = std::int32_t;
using Vec = std::vector<double>;

constexpr double kEps = 1e-10;
constexpr double kEpsLs = 1e-4;
constexpr double kTol = 1e-6;

struct Problem {
  std::string name;
  int n = 0;
  Vec lower, upper, x0;
  double fstar = 0.0;
  std::function<double(const double*, double*)> f;  // value; gradient when g is not null
};

double Rosenbrock(int n, const double* x, double* g) {
  double s = 0.0;
  if (g) std::fill(g, g + n, 0.0);
  for (int i = 0; i + 1 < n; ++i) {
    const double a = x[i + 1] - x[i] * x[i], b = 1.0 - x[i];
    s += 100.0 * a * a + b * b;
    if (g) {
      g[i] += -400.0 * x[i] * a - 2.0 * b;
      g[i + 1] += 200.0 * a;
    }
  }
  return s;
}

// Solid torus about z (radii 100 and 30) and the point q outside it.
constexpr double kR = 100.0, kRho = 30.0, kQ[3] = {150.0, 80.0, 60.0};
double Torus(const double* x, double* g) {
  const double cu = std::cos(x[0]), su = std::sin(x[0]), cv = std::cos(x[1]), sv = std::sin(x[1]);
  const double w = kR + x[2] * cv;
  const double p[3] = {w * cu, w * su, x[2] * sv};
  const double d[3] = {p[0] - kQ[0], p[1] - kQ[1], p[2] - kQ[2]};
  if (g) {
    const double du[3] = {-w * su, w * cu, 0.0};
    const double dv[3] = {-x[2] * sv * cu, -x[2] * sv * su, x[2] * cv};
    const double dr[3] = {cv * cu, cv * su, sv};
    g[0] = g[1] = g[2] = 0.0;
    for (int k = 0; k < 3; ++k) {
      g[0] += 2.0 * d[k] * du[k];
      g[1] += 2.0 * d[k] * dv[k];
      g[2] += 2.0 * d[k] * dr[k];
    }
  }
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// NLopt L-BFGS with a very tight stop, for the optima that have no
// published value.
double TightOptimum(const Problem& p) {
  nlopt_opt opt = nlopt_create(NLOPT_LD_LBFGS, p.n);
  nlopt_set_lower_bounds(opt, p.lower.data());
  nlopt_set_upper_bounds(opt, p.upper.data());
  auto f = [](unsigned, const double* x, double* g, void* data) {
    return static_cast<const Problem*>(data)->f(x, g);
  };
  nlopt_set_min_objective(opt, f, const_cast<Problem*>(&p));
  nlopt_set_ftol_rel(opt, 1e-15);
  nlopt_set_xtol_rel(opt, 1e-14);
  nlopt_set_maxeval(opt, 200000);
  Vec x = p.x0;
  double fmin = 0.0;
  nlopt_optimize(opt, x.data(), &fmin);
  nlopt_destroy(opt);
  return fmin;
}

const std::vector<Problem>& Problems() {
  static const std::vector<Problem> problems = [] {
    // The report of a start moved into the box (HS 45) is written at any
    // message level; it goes nowhere here.
    FtnOpenSpec spec;
    spec.action = FtnOpenSpec::kWrite;
    FtnOpen(88, "/dev/null", spec);
    WRUNIT_SetWRUnit(88);
    std::vector<Problem> list;
    for (int number : {3, 4, 5, 38, 45, 110}) {
      const korvel_test::HsProblem hs = korvel_test::HsGet(number);
      Problem p;
      p.name = "HS" + std::to_string(number);
      p.n = hs.n;
      p.lower.assign(hs.lower.begin(), hs.lower.begin() + hs.n);
      p.upper.assign(hs.upper.begin(), hs.upper.begin() + hs.n);
      for (double& v : p.lower) v = std::max(v, -10.0);
      for (double& v : p.upper) v = std::min(v, 10.0);
      p.x0 = hs.x0;
      p.fstar = hs.fstar;
      p.f = [hs](const double* x, double* g) {
        if (g) hs.grad(x, g);
        return hs.f(x);
      };
      list.push_back(p);
    }
    for (int n : {2, 10, 50}) {
      Problem p;
      p.name = "Rosenbrock" + std::to_string(n);
      p.n = n;
      p.lower.assign(n, -2.0);
      p.upper.assign(n, 2.0);
      p.upper[0] = 0.5;
      p.x0.assign(n, 0.0);
      p.f = [n](const double* x, double* g) { return Rosenbrock(n, x, g); };
      p.fstar = n == 2 ? 0.25 : TightOptimum(p);
      list.push_back(p);
    }
    Problem t;
    t.name = "TorusClosestPoint";
    t.n = 3;
    t.lower = {-M_PI, -M_PI, 0.0};
    t.upper = {M_PI, M_PI, kRho};
    t.x0 = {0.3, 0.2, 10.0};
    const double dist = std::hypot(std::hypot(kQ[0], kQ[1]) - kR, kQ[2]) - kRho;
    t.fstar = dist * dist;
    t.f = Torus;
    list.push_back(t);
    return list;
  }();
  return problems;
}

// ---- Counting callbacks.
const Problem* g_problem = nullptr;
long g_fevals = 0, g_gevals = 0;

void Func(const I32*, const double* x, double* f) {
  ++g_fevals;
  *f = g_problem->f(x, nullptr);
}
void Grad(const I32*, const I32*, const double* x, double* g) {
  ++g_gevals;
  g_problem->f(x, g);
}

void Report(benchmark::State& state, const Problem& p, double f, double iter, double ifail) {
  if (!std::isnan(iter)) state.counters["iter"] = iter;
  state.counters["fevals"] = static_cast<double>(g_fevals);
  state.counters["gevals"] = static_cast<double>(g_gevals);
  state.counters["ferr"] = std::fabs(f - p.fstar);
  state.counters["code"] = ifail;
  state.SetLabel(p.name);
}

void BM_Qnalg(benchmark::State& state) {
  const Problem& p = Problems()[state.range(0)];
  const I32 n = p.n;
  Vec x, g(n), gfr(n), h(n * n), pv(n);
  std::vector<I32> ifrei(n), iakut(n), iakob(n);
  I32 maxit = 0, ifail = 0, nfrei, nakut, nakob, mode = 1;
  double f = 0.0, eps = kEps, epsls = kEpsLs, tol = kTol;
  for (auto _ : state) {
    g_problem = &p;
    g_fevals = g_gevals = 0;
    x = p.x0;
    maxit = 500;
    QNALG(&n, &n, &maxit, &mode, Func, Grad, p.lower.data(), p.upper.data(), &tol, x.data(), &f,
          g.data(), gfr.data(), h.data(), pv.data(), &nfrei, ifrei.data(), &nakut, iakut.data(),
          &nakob, iakob.data(), &eps, &epsls, &ifail);
  }
  Report(state, p, f, maxit, ifail);
}

class User : public NSModelFoundation::QuasiNewtonWrapper::QuasiNewtonUser {
 public:
  explicit User(const Problem& p) : p_(p) {}
  double computeFunc(const Vec& x) const override {
    ++g_fevals;
    return p_.f(x.data(), nullptr);
  }
  Vec computeDerivative(const Vec& x) const override {
    ++g_gevals;
    Vec g(x.size());
    p_.f(x.data(), g.data());
    return g;
  }
  void getLimits(int i, double& lower, double& upper) const override {
    lower = p_.lower[i];
    upper = p_.upper[i];
  }

 private:
  const Problem& p_;
};

void BM_QuasiNewtonWrapper(benchmark::State& state) {
  const Problem& p = Problems()[state.range(0)];
  User user(p);
  NSModelFoundation::QuasiNewtonWrapper w;
  w.setMaxIterations(500);
  w.setEpsilons(kEps, kEpsLs, kTol);
  Vec x;
  double f = 0.0;
  int result = 0;
  for (auto _ : state) {
    g_fevals = g_gevals = 0;
    x = p.x0;
    result = w.minimize(x, user, f);
  }
  Report(state, p, f, NAN, result);
}

struct NloptCount {
  const Problem* p;
};
double NloptF(unsigned, const double* x, double* g, void* data) {
  ++g_fevals;
  if (g) ++g_gevals;
  return static_cast<const NloptCount*>(data)->p->f(x, g);
}

void BM_NloptLbfgs(benchmark::State& state) {
  const Problem& p = Problems()[state.range(0)];
  NloptCount data{&p};
  Vec x0 = p.x0;
  for (int i = 0; i < p.n; ++i) x0[i] = std::min(std::max(x0[i], p.lower[i]), p.upper[i]);
  Vec x;
  double f = 0.0;
  int code = 0;
  for (auto _ : state) {
    g_fevals = g_gevals = 0;
    nlopt_opt opt = nlopt_create(NLOPT_LD_LBFGS, p.n);
    nlopt_set_lower_bounds(opt, p.lower.data());
    nlopt_set_upper_bounds(opt, p.upper.data());
    nlopt_set_min_objective(opt, NloptF, &data);
    nlopt_set_ftol_rel(opt, kEps);
    nlopt_set_ftol_abs(opt, kEps);
    nlopt_set_maxeval(opt, 20000);
    x = x0;
    code = nlopt_optimize(opt, x.data(), &f);
    nlopt_destroy(opt);
  }
  Report(state, p, f, static_cast<double>(g_gevals), code);
}

void AllProblems(benchmark::internal::Benchmark* b) {
  for (size_t i = 0; i < Problems().size(); ++i) b->Arg(static_cast<int>(i));
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Qnalg)->Apply(AllProblems);
BENCHMARK(BM_QuasiNewtonWrapper)->Apply(AllProblems);
BENCHMARK(BM_NloptLbfgs)->Apply(AllProblems);

}  // namespace
