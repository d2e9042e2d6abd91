#include "base/bsconv.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/refroutines.h"
#include "base/wrunit.h"

namespace {

constexpr int kMaxOrder = 16;
constexpr int kMaxCurvePoints = 200000;
constexpr int kMaxSurfacePoints = 100000;

// Column-major element (i, j) of a matrix with leading dimension ld, from 1.
inline long Idx(long i, long j, long ld) { return (i - 1) + (j - 1) * ld; }

// The trace frame of one routine: reads the message level at the start and
// writes "START OF <name>" above level 30 and "END OF <name> WITH ERROR FLAG
// OF" at 30 and above.
class Frame {
 public:
  Frame(const char* start, const char* end, std::int32_t* ifail) : end_(end), ifail_(ifail) {
    *ifail_ = 0;
    std::int32_t status = 0;
    INQMSL(&level_, &status);
    if (status != 0) {
      *ifail_ = 99;
      ok_ = false;
      return;
    }
    if (level_ > 30) {
      std::int32_t st = 0;
      wrtext(start, static_cast<ftnlen>(std::char_traits<char>::length(start)), &st);
    }
  }
  ~Frame() {
    if (!ok_ || level_ < 30) return;
    std::int32_t st = 0, w = 3;
    wrintw(end_, static_cast<ftnlen>(std::char_traits<char>::length(end_)), ifail_, &w, &st);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  bool ok() const { return ok_; }

 private:
  const char* end_;
  std::int32_t* ifail_;
  std::int32_t level_ = 0;
  bool ok_ = true;
};

}  // namespace

extern "C" {

void BSMASE(const std::int32_t* ldm, const std::int32_t* ncp, const std::int32_t* k,
            const std::int32_t* il, const double* knots, double* m, std::int32_t* ifail) {
  Frame frame("START OF BSMASE", "END OF BSMASE WITH ERROR FLAG OF ", ifail);
  if (!frame.ok()) return;
  const int K = *k, LDM = *ldm, IL = *il, NCP = *ncp;
  if (K < 1 || K > kMaxOrder) {
    *ifail = 1;
    return;
  }
  if (LDM > kMaxOrder) {
    *ifail = 2;
    return;
  }
  if (K > LDM) {
    *ifail = 3;
    return;
  }
  // t(i) for i from 1.
  const auto t = [knots](int i) { return knots[i - 1]; };
  // The knots the recurrence reads, t(IL-K+1) .. t(IL+K), must lie in the
  // vector, be finite and not decrease, and the interval must not be empty;
  // otherwise the divisions below are by zero or by negative differences.
  if (IL < K || IL > NCP || !(t(IL + 1) > t(IL))) {
    *ifail = 4;
    return;
  }
  for (int i = IL - K + 1; i < IL + K; ++i) {
    if (!(t(i + 1) >= t(i))) {
      *ifail = 4;
      return;
    }
  }
  if (!std::isfinite(t(IL + K) - t(IL - K + 1))) {
    *ifail = 4;
    return;
  }
  const double h = t(IL + 1) - t(IL);

  // w[p][e + 1]: coefficient of s^e of the basis function at position p
  // (from 0) among the g functions of order g that are not zero on the
  // interval; column 0 and the columns above the degree stay 0, so the
  // recurrence needs no special cases for the lowest and highest powers.
  double w[kMaxOrder][kMaxOrder + 2] = {};
  double next[kMaxOrder][kMaxOrder + 2] = {};
  w[0][1] = 1.0;
  for (int g = 2; g <= K; ++g) {
    for (int p = 0; p < g; ++p) {
      const int j = IL - g + 1 + p;  // control point index of the function
      double* out = next[p];
      for (int e = 1; e <= g; ++e) out[e] = 0.0;
      if (p > 0) {  // term of order g-1 function j, at position p-1
        const double inv = 1.0 / (t(j + g - 1) - t(j));
        const double a = (t(IL) - t(j)) * inv, b = h * inv;
        const double* in = w[p - 1];
        for (int e = 1; e <= g; ++e) out[e] += a * in[e] + b * in[e - 1];
      }
      if (p < g - 1) {  // term of order g-1 function j+1, at position p
        const double inv = 1.0 / (t(j + g) - t(j + 1));
        const double a = (t(j + g) - t(IL)) * inv, b = h * inv;
        const double* in = w[p];
        for (int e = 1; e <= g; ++e) out[e] += a * in[e] - b * in[e - 1];
      }
    }
    for (int p = 0; p < g; ++p)
      for (int e = 1; e <= g; ++e) w[p][e] = next[p][e];
  }
  for (int p = 0; p < K; ++p)
    for (int e = 0; e < K; ++e) m[Idx(p + 1, e + 1, LDM)] = w[p][e + 1];
}

void bscvcn(const std::int32_t* ndim, const std::int32_t* kmax, const std::int32_t* nmax,
            const std::int32_t* ldcoef, const std::int32_t* ncp, const std::int32_t* k,
            const double* knots, const double* cp, double* coef, std::int32_t* nseg, double* brk,
            std::int32_t* ifail) {
  Frame frame("START OF BSCVCN ", "END OF BSCVCN WITH ERROR FLAG OF ", ifail);
  if (!frame.ok()) return;
  const int K = *k, NCP = *ncp, NDIM = *ndim, LD = *ldcoef;
  if (K < 1 || K > kMaxOrder || NCP > kMaxCurvePoints) {
    *ifail = 1;
    return;
  }
  if (K > *kmax || NCP > *nmax) {
    *ifail = 3;
    return;
  }
  std::vector<int> interval;
  for (int i = K; i <= NCP; ++i) {
    if (knots[i - 1] < knots[i]) {
      interval.push_back(i);
      brk[interval.size() - 1] = knots[i - 1];
    }
  }
  const int segments = static_cast<int>(interval.size());
  *nseg = segments;
  // The list closes with the right end of the last segment, also when empty
  // intervals follow it.
  if (segments > 0) brk[segments] = knots[interval.back()];
  if (segments == 0) {
    *ifail = 4;
    return;
  }
  if (static_cast<long>(segments) * K > LD) {
    *ifail = 6;
    return;
  }
  double m[kMaxOrder * kMaxOrder];
  const std::int32_t ldm = kMaxOrder;
  for (int g = 1; g <= segments; ++g) {
    const std::int32_t i = interval[g - 1];
    std::int32_t fail = 0;
    BSMASE(&ldm, ncp, k, &i, knots, m, &fail);
    if (fail != 0) {
      *ifail = 5;
      return;
    }
    for (int d = 1; d <= NDIM; ++d) {
      for (int r = 1; r <= K; ++r) {
        double c = 0.0;
        for (int j = 1; j <= K; ++j) c += m[Idx(j, r, ldm)] * cp[Idx(d, i - K + j, NDIM)];
        coef[Idx(static_cast<long>(g - 1) * K + r, d, LD)] = c;
      }
    }
  }
}

void bssucn(const std::int32_t* ndim, const std::int32_t* kmax, const std::int32_t* nmax,
            const std::int32_t* ldcoef, const std::int32_t* ku, const std::int32_t* kv,
            const std::int32_t* nu, const std::int32_t* nv, const double* uknots,
            const double* vknots, const double* cp, std::int32_t* nsegu, std::int32_t* nsegv,
            double* ubreak, double* vbreak, std::int32_t* kuarr, std::int32_t* kvarr,
            std::int32_t* ncoef, double* coef, std::int32_t* ifail) {
  Frame frame("START OF BSSUCN ", "END OF BSSUCN WITH ERROR FLAG OF ", ifail);
  if (!frame.ok()) return;
  const int KU = *ku, KV = *kv, NU = *nu, NV = *nv, NDIM = *ndim, LD = *ldcoef, NMAX = *nmax;
  if (KU < 1 || KV < 1 || KU > kMaxOrder || KV > kMaxOrder) {
    *ifail = 1;
    return;
  }
  if (NU > kMaxSurfacePoints || NV > kMaxSurfacePoints) {
    *ifail = 2;
    return;
  }
  if (*kmax < KU || *kmax < KV) {
    *ifail = 4;
    return;
  }
  if (NMAX < NU || NMAX < NV) {
    *ifail = 5;
    return;
  }
  // Intervals of length epsmch or less count as empty.
  const double e = epsmch();
  const auto segments = [e](const double* t, int k, int n, double* brk, std::int32_t* count) {
    std::vector<int> interval;
    for (int i = k; i <= n; ++i) {
      if (t[i] - e > t[i - 1]) {
        interval.push_back(i);
        brk[interval.size() - 1] = t[i - 1];
      }
    }
    *count = static_cast<std::int32_t>(interval.size());
    if (n >= 0) brk[interval.size()] = t[n];
    return interval;
  };
  const std::vector<int> useg = segments(uknots, KU, NU, ubreak, nsegu);
  if (useg.empty()) {
    *ifail = 6;
    return;
  }
  const std::vector<int> vseg = segments(vknots, KV, NV, vbreak, nsegv);
  if (vseg.empty()) {
    *ifail = 7;
    return;
  }
  const long su = static_cast<long>(useg.size()), sv = static_cast<long>(vseg.size());
  const long patch_rows = static_cast<long>(KU) * KV;
  const long count = su * sv * patch_rows;
  *ncoef =
      static_cast<std::int32_t>(std::min<long>(count, std::numeric_limits<std::int32_t>::max()));
  for (long p = 0; p < su * sv; ++p) {
    kuarr[p] = KU;
    kvarr[p] = KV;
  }
  if (count > LD) {
    *ifail = 10;
    return;
  }
  double mu[kMaxOrder * kMaxOrder], mv[kMaxOrder * kMaxOrder];
  double tmp[kMaxOrder];
  const std::int32_t ldm = kMaxOrder;
  const long ldv = static_cast<long>(NDIM) * NMAX;  // stride of the u index in CP
  for (long p = 1; p <= sv; ++p) {
    const std::int32_t jv = vseg[p - 1];
    std::int32_t fail = 0;
    BSMASE(&ldm, nv, kv, &jv, vknots, mv, &fail);
    if (fail != 0) {
      *ifail = 8;
      return;
    }
    for (long q = 1; q <= su; ++q) {
      const std::int32_t iu = useg[q - 1];
      BSMASE(&ldm, nu, ku, &iu, uknots, mu, &fail);
      if (fail != 0) {
        *ifail = 8;
        return;
      }
      const long base = (q - 1) * patch_rows + (p - 1) * patch_rows * su;
      for (int d = 1; d <= NDIM; ++d) {
        for (int r = 1; r <= KV; ++r) {
          for (int a = 1; a <= KU; ++a) {
            double s = 0.0;
            for (int j = 1; j <= KV; ++j)
              s += mv[Idx(j, r, ldm)] * cp[(d - 1) + static_cast<long>(NDIM) * (jv - KV + j - 1) +
                                           ldv * (iu - KU + a - 1)];
            tmp[a - 1] = s;
          }
          for (int s = 1; s <= KU; ++s) {
            double c = 0.0;
            for (int a = 1; a <= KU; ++a) c += mu[Idx(a, s, ldm)] * tmp[a - 1];
            coef[Idx(base + s + static_cast<long>(r - 1) * KU, d, LD)] = c;
          }
        }
      }
    }
  }
}

}  // extern "C"
