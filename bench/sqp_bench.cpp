// The SQP solver side by side with NLopt's SLSQP: Hock–Schittkowski problems
// from their published start points and a posture-like problem (a planar
// chain of angles with bounds, its end point held on a target by two
// equality constraints, a quadratic preference for a rest posture).
//
// Counters per run: iterations (NLopt: gradient evaluations, one per major
// iteration of SLSQP), function evaluations, final objective, its error
// against the known optimum (where one is published), and the largest
// violation of a bound or constraint.
#include <benchmark/benchmark.h>
#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/sqpdrv.h"
#include "testsupport/hs_problems.h"

namespace {

using I32 = std::int32_t;
constexpr double kInf = korvel_test::kHsInf;
constexpr double kTauF = 1e-7;
constexpr double kTol = 1e-8;

// A problem in the solvers' common form.
struct Problem {
  std::string name;
  int n = 0, ml = 0, mn = 0;
  std::vector<double> a;  // ml × n by columns, leading dimension max(ml, 1)
  std::vector<double> lower, upper, x0;
  double fstar = NAN;
  // Objective and gradient (g may be null).
  double (*f)(const Problem&, const double* x, double* g) = nullptr;
  // Constraint values and Jacobian (mn × n by columns, leading dimension ldj;
  // jac may be null).
  void (*con)(const Problem&, const double* x, double* c, double* jac, int ldj) = nullptr;
  korvel_test::HsProblem hs;
  // Planar chain data.
  std::vector<double> rest, weight;
  double link = 0.0, tx = 0.0, ty = 0.0;

  int lda() const { return ml > 0 ? ml : 1; }
  int total() const { return n + ml + mn; }
};

double HsF(const Problem& p, const double* x, double* g) {
  if (g != nullptr) p.hs.grad(x, g);
  return p.hs.f(x);
}
void HsC(const Problem& p, const double* x, double* c, double* jac, int ldj) {
  if (c != nullptr) p.hs.con(x, c);
  if (jac != nullptr) p.hs.jac(x, jac, ldj);
}

Problem FromHs(int number) {
  Problem p;
  p.hs = korvel_test::HsFind(number);
  p.name = "HS" + std::to_string(number);
  p.n = p.hs.n;
  p.ml = p.hs.ml;
  p.mn = p.hs.mn;
  p.a = p.hs.a;
  p.lower = p.hs.lower;
  p.upper = p.hs.upper;
  p.x0 = p.hs.x0;
  p.fstar = p.hs.fstar;
  p.f = HsF;
  if (p.mn > 0) p.con = HsC;
  return p;
}

// Chain of n links of length 1/n; angle i is relative to link i-1.  The end
// point is (Σ cos φ_i, Σ sin φ_i)/n with φ_i = θ_1 + ... + θ_i.
double ChainF(const Problem& p, const double* x, double* g) {
  double f = 0.0;
  for (int i = 0; i < p.n; ++i) {
    const double r = x[i] - p.rest[i];
    f += 0.5 * p.weight[i] * r * r;
    if (g != nullptr) g[i] = p.weight[i] * r;
  }
  return f;
}
void ChainC(const Problem& p, const double* x, double* c, double* jac, int ldj) {
  const int n = p.n;
  std::vector<double> cs(n), sn(n);
  double phi = 0.0, ex = 0.0, ey = 0.0;
  for (int i = 0; i < n; ++i) {
    phi += x[i];
    cs[i] = p.link * std::cos(phi);
    sn[i] = p.link * std::sin(phi);
    ex += cs[i];
    ey += sn[i];
  }
  if (c != nullptr) {
    c[0] = ex - p.tx;
    c[1] = ey - p.ty;
  }
  if (jac != nullptr) {
    // ∂/∂θ_j of the end point: the links j..n turn with θ_j.
    double sx = 0.0, sy = 0.0;
    for (int j = n - 1; j >= 0; --j) {
      sx += cs[j];
      sy += sn[j];
      jac[0 + j * ldj] = -sy;
      jac[1 + j * ldj] = sx;
    }
  }
}

Problem Chain(int n) {
  Problem p;
  p.name = "chain" + std::to_string(n);
  p.n = n;
  p.mn = 2;
  p.link = 1.0 / n;
  p.tx = 0.35;
  p.ty = 0.55;
  const double pi = std::acos(-1.0);
  for (int i = 0; i < n; ++i) {
    p.rest.push_back(i == 0 ? 0.3 : 0.08);
    p.weight.push_back(1.0 + 2.0 * i / n);
    p.lower.push_back(i == 0 ? -pi : -0.5);
    p.upper.push_back(i == 0 ? pi : 0.5);
  }
  p.lower.insert(p.lower.end(), {0.0, 0.0});
  p.upper.insert(p.upper.end(), {0.0, 0.0});
  p.x0 = p.rest;
  p.f = ChainF;
  p.con = ChainC;
  return p;
}

std::vector<Problem>& Problems() {
  static std::vector<Problem> all = [] {
    std::vector<Problem> v;
    for (int number : korvel_test::HsAllNumbers()) v.push_back(FromHs(number));
    v.push_back(Chain(20));
    v.push_back(Chain(50));
    v.push_back(Chain(100));
    return v;
  }();
  return all;
}

// Largest violation of a bound or constraint at x.
double Violation(const Problem& p, const double* x) {
  double v = 0.0;
  auto add = [&](double value, double lo, double up) {
    if (lo > -kInf) v = std::max(v, lo - value);
    if (up < kInf) v = std::max(v, value - up);
  };
  for (int i = 0; i < p.n; ++i) add(x[i], p.lower[i], p.upper[i]);
  for (int j = 0; j < p.ml; ++j) {
    double s = 0.0;
    for (int i = 0; i < p.n; ++i) s += p.a[j + i * p.lda()] * x[i];
    add(s, p.lower[p.n + j], p.upper[p.n + j]);
  }
  if (p.mn > 0) {
    std::vector<double> c(p.mn);
    p.con(p, x, c.data(), nullptr, p.mn);
    for (int k = 0; k < p.mn; ++k) add(c[k], p.lower[p.n + p.ml + k], p.upper[p.n + p.ml + k]);
  }
  return v;
}

void Report(benchmark::State& state, const Problem& p, const std::vector<double>& x, double f,
            double iterations, double evals, double flag) {
  state.counters["iter"] = iterations;
  state.counters["fevals"] = evals;
  state.counters["f"] = f;
  state.counters["ferr"] = std::isnan(p.fstar) ? 0.0 : std::fabs(f - p.fstar);
  state.counters["viol"] = Violation(p, x.data());
  state.counters["flag"] = flag;
  state.SetLabel(p.name);
}

// ---- sqpdco: the caller's routines reach the problem through a global.
const Problem* g_problem = nullptr;
long g_fevals = 0;

void ObjFun(const I32* mode, const I32*, const double* x, double* f, double* g, I32* status) {
  ++g_fevals;
  const double v = g_problem->f(*g_problem, x, (*mode & 2) ? g : nullptr);
  if (*mode & 1) *f = v;
  *status = 0;
}
void ConFun(const I32* mode, const I32* mn, const I32*, const I32* ldj, const double* x, double* c,
            double* jac, I32* status) {
  if (*mn > 0)
    g_problem->con(*g_problem, x, (*mode & 1) ? c : nullptr, (*mode & 2) ? jac : nullptr, *ldj);
  *status = 0;
}

void BM_Sqpdco(benchmark::State& state) {
  const Problem& p = Problems()[state.range(0)];
  const I32 auwahl0 = static_cast<I32>(state.range(1));
  std::vector<double> tol(p.total(), kTol);
  std::vector<double> x;
  I32 iter = 0, flag = 0;
  double f = 0.0;
  long evals = 0;
  for (auto _ : state) {
    g_problem = &p;
    g_fevals = 0;
    x = p.x0;
    I32 maxIter = 200, msg = -1, auwahl = auwahl0, n = p.n, ml = p.ml, mn = p.mn;
    I32 total = p.total(), lda = p.lda(), cold = 1;
    double big = kInf, tauF = kTauF, eta = 0.1, beta = 0.8;
    sqpdco(&maxIter, &msg, &auwahl, &n, &ml, &mn, &total, &lda, &big, &tauF, &eta, &beta,
           p.ml > 0 ? p.a.data() : nullptr, p.lower.data(), p.upper.data(), tol.data(), ConFun,
           ObjFun, &cold, x.data(), &iter, &f, &flag);
    evals = g_fevals;
  }
  Report(state, p, x, p.f(p, x.data(), nullptr), iter, static_cast<double>(evals), flag);
}

// ---- NLopt SLSQP: constraints in the form h(x) <= 0 and h(x) = 0.
struct NloptData {
  const Problem* p = nullptr;
  long fevals = 0;
  long gevals = 0;
  // Scratch for the nonlinear constraint values and Jacobian, sized once so
  // that SLSQP's constraint calls allocate nothing (sqpdco's do not either).
  std::vector<double> cv, jac;
};

double NlObj(unsigned n, const double* x, double* grad, void* data) {
  auto* d = static_cast<NloptData*>(data);
  ++d->fevals;
  if (grad != nullptr) ++d->gevals;
  (void)n;
  return d->p->f(*d->p, x, grad);
}

// One side of one general constraint: sign·(value - bound) <= 0 or = 0.
struct NlCon {
  NloptData* data;
  int index;  // 0..ml-1 linear, ml.. nonlinear
  double bound;
  double sign;
};

double NlCon1(unsigned n, const double* x, double* grad, void* raw) {
  const NlCon* c = static_cast<const NlCon*>(raw);
  const Problem& p = *c->data->p;
  double value;
  if (c->index < p.ml) {
    value = 0.0;
    for (unsigned i = 0; i < n; ++i) {
      const double aij = p.a[c->index + i * p.lda()];
      value += aij * x[i];
      if (grad != nullptr) grad[i] = c->sign * aij;
    }
  } else {
    const int k = c->index - p.ml;
    std::vector<double>& cv = c->data->cv;
    std::vector<double>& jac = c->data->jac;
    p.con(p, x, cv.data(), grad != nullptr ? jac.data() : nullptr, p.mn);
    value = cv[k];
    if (grad != nullptr)
      for (unsigned i = 0; i < n; ++i) grad[i] = c->sign * jac[k + i * p.mn];
  }
  return c->sign * (value - c->bound);
}

void BM_Slsqp(benchmark::State& state) {
  const Problem& p = Problems()[state.range(0)];
  std::vector<double> x;
  double f = 0.0;
  NloptData data;
  data.p = &p;
  data.cv.resize(p.mn);
  data.jac.resize(static_cast<size_t>(p.mn) * p.n);
  nlopt_result res = NLOPT_SUCCESS;
  for (auto _ : state) {
    data.fevals = data.gevals = 0;
    nlopt_opt opt = nlopt_create(NLOPT_LD_SLSQP, static_cast<unsigned>(p.n));
    std::vector<double> lb(p.lower.begin(), p.lower.begin() + p.n);
    std::vector<double> ub(p.upper.begin(), p.upper.begin() + p.n);
    for (double& v : lb)
      if (v <= -kInf) v = -HUGE_VAL;
    for (double& v : ub)
      if (v >= kInf) v = HUGE_VAL;
    nlopt_set_lower_bounds(opt, lb.data());
    nlopt_set_upper_bounds(opt, ub.data());
    nlopt_set_min_objective(opt, NlObj, &data);
    std::vector<NlCon> cons;
    cons.reserve(2 * (p.ml + p.mn));
    for (int j = 0; j < p.ml + p.mn; ++j) {
      const double lo = p.lower[p.n + j], up = p.upper[p.n + j];
      if (lo > -kInf && up < kInf && up - lo < kTol) {
        cons.push_back({&data, j, lo, 1.0});
        nlopt_add_equality_constraint(opt, NlCon1, &cons.back(), kTol);
        continue;
      }
      if (lo > -kInf) {
        cons.push_back({&data, j, lo, -1.0});
        nlopt_add_inequality_constraint(opt, NlCon1, &cons.back(), kTol);
      }
      if (up < kInf) {
        cons.push_back({&data, j, up, 1.0});
        nlopt_add_inequality_constraint(opt, NlCon1, &cons.back(), kTol);
      }
    }
    // The relative change of f that ends sqpdco's runs ends SLSQP's too.
    nlopt_set_ftol_rel(opt, kTauF);
    nlopt_set_maxeval(opt, 2000);
    x = p.x0;
    // SLSQP needs a start within the bounds; clamp as sqpdco's first QP does.
    for (int i = 0; i < p.n; ++i) x[i] = std::min(std::max(x[i], lb[i]), ub[i]);
    res = nlopt_optimize(opt, x.data(), &f);
    nlopt_destroy(opt);
  }
  Report(state, p, x, p.f(p, x.data(), nullptr), static_cast<double>(data.gevals),
         static_cast<double>(data.fevals), res);
}

void AllProblems(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < static_cast<int>(Problems().size()); ++i) b->Args({i, 3});
}
void AllProblemsAllMerits(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < static_cast<int>(Problems().size()); ++i)
    for (int m = 1; m <= 2; ++m) b->Args({i, m});
}

}  // namespace

BENCHMARK(BM_Sqpdco)->Apply(AllProblems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Slsqp)->Apply(AllProblems)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqpdco)
    ->Name("BM_Sqpdco_merit")
    ->Apply(AllProblemsAllMerits)
    ->Unit(benchmark::kMicrosecond);
