// Feeds arbitrary orders, counts, capacities, knots and control values into
// the curve and surface conversions.  Every array is exactly as large as the
// arguments promise (so AddressSanitizer sees any access beyond it), and a
// conversion that reports success from finite control values of moderate size
// must give finite coefficients and segment breakpoints.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/bsconv.h"

#include "fuzz/fuzz_floor.h"

namespace {

using I = std::int32_t;

// Small signed counts that reach past the documented limits, now and then a
// raw 32-bit value.
I Count(FuzzedDataProvider& in, int lo, int hi) {
  if (in.ConsumeIntegralInRange(0, 15) == 0) return in.ConsumeIntegral<I>();
  return in.ConsumeIntegralInRange<I>(lo, hi);
}

// Knots: sorted with repeats, unsorted, or raw doubles (NaN and infinity too).
std::vector<double> Knots(FuzzedDataProvider& in, size_t count) {
  std::vector<double> t(count);
  const int mode = in.ConsumeIntegralInRange(0, 3);
  double v = in.ConsumeIntegralInRange(-50, 50);
  for (double& x : t) {
    switch (mode) {
      case 0:  // non-decreasing, small steps and repeats
        v += in.ConsumeIntegralInRange(0, 3) * 0.5;
        x = v;
        break;
      case 1:  // non-decreasing, spread over many magnitudes
        v += std::ldexp(in.ConsumeIntegralInRange(0, 3), in.ConsumeIntegralInRange(-60, 60));
        x = v;
        break;
      case 2:  // small integers in any order
        x = in.ConsumeIntegralInRange(-8, 8);
        break;
      default:
        x = in.ConsumeFloatingPoint<double>();
    }
  }
  return t;
}

// Control values; `moderate` stays true while they are finite and below 1e250.
std::vector<double> Values(FuzzedDataProvider& in, size_t count, bool& moderate) {
  std::vector<double> v(count);
  const bool raw = in.ConsumeBool();
  for (double& x : v) {
    x = raw ? in.ConsumeFloatingPoint<double>() : in.ConsumeIntegralInRange(-1000, 1000) * 0.125;
    moderate = moderate && std::isfinite(x) && std::fabs(x) < 1e250;
  }
  return v;
}

size_t Size(long n) { return n > 0 ? static_cast<size_t>(n) : 0; }

bool AllFinite(const double* a, long count) {
  for (long i = 0; i < count; ++i)
    if (!std::isfinite(a[i])) return false;
  return true;
}

void Curve(FuzzedDataProvider& in) {
  I ndim = in.ConsumeIntegralInRange<I>(-1, 4);
  I k = in.ConsumeIntegralInRange<I>(-2, 18);
  I ncp = in.ConsumeIntegralInRange<I>(-3, 400);
  I kmax = Count(in, -2, 20);
  I nmax = Count(in, -2, 800);
  I ldcoef = in.ConsumeIntegralInRange<I>(-4, 4000);
  // A refused count or order lets the routine read nothing; otherwise the
  // knots and control points are as many as promised.
  const bool counts_ok = k >= 1 && k <= 16 && ncp <= 200000;
  const std::vector<double> knots = Knots(in, counts_ok ? Size(static_cast<long>(ncp) + k) : 0);
  bool moderate = true;
  const std::vector<double> cp =
      Values(in, counts_ok ? Size(static_cast<long>(ndim) * ncp) : 0, moderate);
  std::vector<double> coef(Size(static_cast<long>(ldcoef) * ndim));
  // At most NCP - K + 1 segments and their closing breakpoint.
  std::vector<double> brk(counts_ok ? Size(static_cast<long>(ncp) - k + 2) : 0);
  I nseg = -1, ifail = -1;
  bscvcn(&ndim, &kmax, &nmax, &ldcoef, &ncp, &k, knots.data(), cp.data(), coef.data(), &nseg,
         brk.data(), &ifail);
  if (ifail == 0) {
    fuzz_floor::Reached();
    if (nseg < 1 || static_cast<long>(nseg) * k > ldcoef) abort();
    if (!AllFinite(brk.data(), nseg + 1)) abort();
    if (moderate) {
      for (I d = 0; d < ndim; ++d)
        if (!AllFinite(coef.data() + static_cast<long>(d) * ldcoef, static_cast<long>(nseg) * k))
          abort();
    }
  }
}

void Surface(FuzzedDataProvider& in) {
  I ndim = in.ConsumeIntegralInRange<I>(-1, 3);
  I ku = in.ConsumeIntegralInRange<I>(-1, 17), kv = in.ConsumeIntegralInRange<I>(-1, 17);
  I nu = in.ConsumeIntegralInRange<I>(-2, 40), nv = in.ConsumeIntegralInRange<I>(-2, 40);
  I kmax = Count(in, -1, 18);
  I nmax = in.ConsumeIntegralInRange<I>(-1, 60);
  I ldcoef = in.ConsumeIntegralInRange<I>(-2, 20000);
  const bool orders_ok = ku >= 1 && kv >= 1 && ku <= 16 && kv <= 16;
  const std::vector<double> uknots = Knots(in, orders_ok ? Size(static_cast<long>(nu) + ku) : 0);
  const std::vector<double> vknots = Knots(in, orders_ok ? Size(static_cast<long>(nv) + kv) : 0);
  bool moderate = true;
  // CP(d, jv, iu): NDIM x NMAX x NU, read only once NV <= NMAX holds.
  const std::vector<double> cp =
      Values(in, orders_ok && nmax >= nv ? Size(static_cast<long>(ndim) * nmax * nu) : 0, moderate);
  std::vector<double> coef(Size(static_cast<long>(ldcoef) * ndim));
  std::vector<double> ubreak(orders_ok ? std::max<size_t>(Size(static_cast<long>(nu) - ku + 2), 1)
                                       : 0);
  std::vector<double> vbreak(orders_ok ? std::max<size_t>(Size(static_cast<long>(nv) - kv + 2), 1)
                                       : 0);
  const size_t patches =
      orders_ok ? Size(static_cast<long>(nu) - ku + 1) * Size(static_cast<long>(nv) - kv + 1) : 0;
  std::vector<I> kuarr(patches), kvarr(patches);
  I nsegu = -1, nsegv = -1, ncoef = -1, ifail = -1;
  bssucn(&ndim, &kmax, &nmax, &ldcoef, &ku, &kv, &nu, &nv, uknots.data(), vknots.data(), cp.data(),
         &nsegu, &nsegv, ubreak.data(), vbreak.data(), kuarr.data(), kvarr.data(), &ncoef,
         coef.data(), &ifail);
  if (ifail == 0) {
    fuzz_floor::Reached();
    if (nsegu < 1 || nsegv < 1 || ncoef != nsegu * nsegv * ku * kv || ncoef > ldcoef) abort();
    // The closing breakpoints are t(NU+1) and t(NV+1), which no segment
    // needs to read when the knots behind the last segment are not sorted.
    if (!AllFinite(ubreak.data(), nsegu) || !AllFinite(vbreak.data(), nsegv)) abort();
    if (moderate) {
      for (I d = 0; d < ndim; ++d)
        if (!AllFinite(coef.data() + static_cast<long>(d) * ldcoef, ncoef)) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool())
    Curve(in);
  else
    Surface(in);
  return 0;
}
