// Conversion of B-splines with 100,000 control points into power form: a
// cubic curve (three coordinates, uniform knots, clamped ends) and a bicubic
// surface of 316 x 316 control points (99,856).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/bsconv.h"

namespace {

using I = std::int32_t;

// Builds n + k knots: k zeros, then interior knots one apart, then the end value n - k + 1
// repeated k times. With n = 6 and k = 4 the result is 0 0 0 0 1 2 3 3 3 3, which has n - k + 1 =
// 3 spans of unit width. It needs n >= k, because the i < k test comes first.
std::vector<double> ClampedKnots(int n, int k) {
  std::vector<double> t;
  for (int i = 0; i < n + k; ++i) t.push_back(i < k ? 0.0 : i >= n ? n - k + 1.0 : i - k + 1.0);
  return t;
}

void BM_bscvcn(benchmark::State& state) {
  I ndim = 3, k = static_cast<I>(state.range(1)), ncp = static_cast<I>(state.range(0));
  // A clamped curve has ncp - k + 1 spans of k coefficients, so ncp * k rows per coordinate are
  // enough. At 100,000 points and k = 8 that is 800,000 rows, well inside 32 bits.
  I kmax = 16, nmax = 2 * ncp + 32, ldcoef = ncp * k, nseg = 0, ifail = 0;
  const std::vector<double> knots = ClampedKnots(ncp, k);
  std::vector<double> cp(static_cast<size_t>(ndim) * ncp);
  // The values cycle through 0 to 24 in steps of 0.25. Since 97 is not a multiple of 3, the
  // pattern shifts between coordinates from one cycle to the next.
  for (size_t i = 0; i < cp.size(); ++i) cp[i] = static_cast<double>(i % 97) * 0.25;
  std::vector<double> coef(static_cast<size_t>(ldcoef) * ndim), brk(static_cast<size_t>(ncp) + 1);
  for (auto _ : state) {
    bscvcn(&ndim, &kmax, &nmax, &ldcoef, &ncp, &k, knots.data(), cp.data(), coef.data(), &nseg,
           brk.data(), &ifail);
    benchmark::DoNotOptimize(coef.data());
  }
  // ifail holds the status of the last call; the inputs are the same in each iteration.
  if (ifail != 0) state.SkipWithError("bscvcn failed");
  state.counters["segments"] = nseg;
}

void BM_bssucn(benchmark::State& state) {
  I side = static_cast<I>(state.range(0));
  I ndim = 3, k = static_cast<I>(state.range(1)), kmax = 16, nmax = side;
  // Exact size, one k x k block per patch: for side 316 and k = 4 this is 313 * 313 * 16 =
  // 1,567,504 rows, held once per coordinate in coef.
  I ldcoef = (side - k + 1) * (side - k + 1) * k * k;
  I nu = side, nv = side, nsegu = 0, nsegv = 0, ncoef = 0, ifail = 0;
  const std::vector<double> knots = ClampedKnots(side, k);
  std::vector<double> cp(static_cast<size_t>(ndim) * side * side);
  for (size_t i = 0; i < cp.size(); ++i) cp[i] = static_cast<double>(i % 89) * 0.5;
  std::vector<double> coef(static_cast<size_t>(ldcoef) * ndim);
  std::vector<double> ubreak(static_cast<size_t>(side) + 1), vbreak(static_cast<size_t>(side) + 1);
  const size_t patches = static_cast<size_t>(side - k + 1) * (side - k + 1);
  std::vector<I> kuarr(patches), kvarr(patches);
  for (auto _ : state) {
    // The net is square, so the same order and the same knot vector serve both directions.
    bssucn(&ndim, &kmax, &nmax, &ldcoef, &k, &k, &nu, &nv, knots.data(), knots.data(), cp.data(),
           &nsegu, &nsegv, ubreak.data(), vbreak.data(), kuarr.data(), kvarr.data(), &ncoef,
           coef.data(), &ifail);
    benchmark::DoNotOptimize(coef.data());
  }
  if (ifail != 0) state.SkipWithError("bssucn failed");
  state.counters["patches"] = static_cast<double>(nsegu) * nsegv;
}

BENCHMARK(BM_bscvcn)->Args({100000, 4})->Args({100000, 8})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bssucn)->Args({316, 4})->Unit(benchmark::kMillisecond);

}  // namespace
