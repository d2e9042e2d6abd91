// The downhill simplex minimiser against NLopt's Nelder-Mead on Rosenbrock's
// function with 2 and 4 variables, from (-1.2, 1, ...) with initial steps of
// 0.5: both stop at the first evaluation with f - f* < 1e-6 (f* = 0), the
// simplex through its stop flag, NLopt through its stop value.  Counters:
// evaluations and the final |f - f*|.
#include <benchmark/benchmark.h>
#include <nlopt.h>

#include <cmath>
#include <vector>

#include "base/DownhillSimplexMethod.h"

namespace {

constexpr double kTarget = 1e-6;

double Rosenbrock(const double* x, unsigned n) {
  double s = 0;
  for (unsigned i = 0; i + 1 < n; ++i) {
    const double a = x[i + 1] - x[i] * x[i], b = 1 - x[i];
    s += 100 * a * a + b * b;
  }
  return s;
}

std::vector<double> Start(unsigned n) {
  std::vector<double> x(n);
  for (unsigned i = 0; i < n; ++i) x[i] = i % 2 ? 1.0 : -1.2;
  return x;
}

// Counts evaluations and asks to stop at the first value below the target.
struct Counting : DownhillSimplexMethod::EvalFct {
  long evaluations = 0;
  double last = 0;
  double evaluate(const std::vector<double>& x, bool& stop) override {
    ++evaluations;
    last = Rosenbrock(x.data(), static_cast<unsigned>(x.size()));
    if (last < kTarget) stop = true;
    return last;
  }
};

void BM_DownhillSimplex(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  const std::vector<double> steps(n, 0.5);
  long evaluations = 0;
  double error = 0;
  for (auto _ : state) {
    DownhillSimplexMethod dsm;
    dsm.setEpsilonY(-1);
    dsm.setMaxIterations(1000000);
    Counting f;
    std::vector<double> x = Start(n);
    double y = 0;
    dsm.startOptimization(x, y, f, steps);
    benchmark::DoNotOptimize(x.data());
    evaluations = f.evaluations;
    error = std::fabs(f.last);  // the evaluation that reached the target
  }
  state.counters["evals"] = static_cast<double>(evaluations);
  state.counters["|f-f*|"] = error;
}

double NloptRosenbrock(unsigned n, const double* x, double*, void* count) {
  ++*static_cast<long*>(count);
  return Rosenbrock(x, n);
}

void BM_NloptNelderMead(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  const std::vector<double> steps(n, 0.5);
  long evaluations = 0;
  double error = 0;
  for (auto _ : state) {
    long count = 0;
    nlopt_opt opt = nlopt_create(NLOPT_LN_NELDERMEAD, n);
    nlopt_set_min_objective(opt, NloptRosenbrock, &count);
    nlopt_set_initial_step(opt, steps.data());
    nlopt_set_stopval(opt, kTarget);
    nlopt_set_maxeval(opt, 1000000);
    std::vector<double> x = Start(n);
    double f = 0;
    nlopt_optimize(opt, x.data(), &f);
    nlopt_destroy(opt);
    evaluations = count;
    error = std::fabs(f);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["evals"] = static_cast<double>(evaluations);
  state.counters["|f-f*|"] = error;
}

BENCHMARK(BM_DownhillSimplex)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NloptNelderMead)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
