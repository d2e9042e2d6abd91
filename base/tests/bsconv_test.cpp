/*
 * Converts B-spline curves and surfaces to power form, one polynomial per non-empty knot interval,
 * and checks coefficients, breakpoints and refusal codes. A test fills a Curve or Surface and
 * calls Convert, which derives the capacities left open, fills the floating-point outputs with NaN
 * and then calls the Fortran-style routine. Expected values come from closed formulas, from DeBoor
 * on the same knots, or from scipy in a child process. Segments lists the knot intervals in output
 * order, so the g-th coefficient block can be paired with the interval it describes.
 */
#include "base/bsconv.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/c4tran.h"
#include "testsupport/scoped_env.h"
#include "testsupport/trace_capture.h"

// Handed to posix_spawn so that the Python child inherits this process's environment.
extern char** environ;

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;
using korvel_test::TraceCapture;
using I = std::int32_t;

// Marks output cells that nobody has written. NaN compares unequal even to itself, so such cells
// are tested with isnan, not with EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A curve conversion with the capacities KMAX 16, NMAX 2*NCP+32 and room
// for NCP*K coefficient rows unless given.
struct Curve {
  I ndim = 1, k = 0, ncp = 0;
  // knots needs ncp + k values; cp holds the ndim coordinates of the first point, then those of
  // the second, and so on.
  std::vector<double> knots, cp;
  // A value of -1 lets Convert derive the capacity; the refusal tests set their own. Derived
  // values stay in the object, so changing ncp or k after a conversion does not resize them.
  I kmax = 16, nmax = -1, ldcoef = -1;
  // Outputs; COEF and BREAK carry NaN guards behind the rows that may be
  // written.
  std::vector<double> coef, brk;
  // Both start at -1, so a call that sets neither cannot pass for a success with flag 0.
  I nseg = -1, ifail = -1;

  I Convert() {
    if (nmax < 0) nmax = 2 * ncp + 32;
    // There are at most ncp - k + 1 segments of k rows each, so ncp * k rows suffice. The lower
    // bound 1 keeps the leading dimension positive when k is 0.
    if (ldcoef < 0) ldcoef = std::max(ncp * k, 1);
    // The 8 extra cells lie behind the last of the ndim columns. The cast comes first so that the
    // product is formed in size_t.
    coef.assign(static_cast<size_t>(std::max(ldcoef, 1)) * ndim + 8, kNaN);
    // At most ncp - k + 2 breakpoints are written, which for k >= 1 leaves a NaN behind the last
    // one.
    brk.assign(static_cast<size_t>(std::max(ncp, 0)) + 2, kNaN);
    bscvcn(&ndim, &kmax, &nmax, &ldcoef, &ncp, &k, knots.data(), cp.data(), coef.data(), &nseg,
           brk.data(), &ifail);
    return ifail;
  }
  double Coef(int seg, int r, int d) const {  // all from 1
    // A column holds one coordinate, with the k rows of segment 1 first, then those of segment 2.
    // Row r belongs to the power r - 1. With k = 4, Coef(2, 3, 1) reads index 1 * 4 + 2 = 6.
    return coef[static_cast<size_t>((seg - 1) * k + r - 1 + (d - 1) * ldcoef)];
  }
};

// The surface counterpart of Curve. Within a coordinate column the power of u runs fastest, then
// the power of v, then the u segment, then the v segment.
struct Surface {
  I ndim = 1, ku = 0, kv = 0, nu = 0, nv = 0;
  // uknots needs nu + ku values and vknots nv + kv. Since nmax is also the stride of cp, a nmax
  // larger than nv must be set before cp is laid out.
  std::vector<double> uknots, vknots, cp;  // CP(d, jv, iu), leading dimension nmax
  I kmax = 16, nmax = -1, ldcoef = -1;
  std::vector<double> coef, ubreak, vbreak;
  // One order in u and one in v for each patch, not for each segment.
  std::vector<I> kuarr, kvarr;
  I nsegu = -1, nsegv = -1, ncoef = -1, ifail = -1;

  I Convert() {
    if (nmax < 0) nmax = std::max(nu, nv);
    // The largest possible patch count times the ku * kv coefficients of a patch. This holds only
    // for nu >= ku and nv >= kv, so cases outside that range have to give ldcoef themselves.
    if (ldcoef < 0) ldcoef = (nu - ku + 1) * (nv - kv + 1) * ku * kv;
    coef.assign(static_cast<size_t>(std::max(ldcoef, 1)) * ndim + 8, kNaN);
    ubreak.assign(static_cast<size_t>(std::max(nu, 0)) + 2, kNaN);
    vbreak.assign(static_cast<size_t>(std::max(nv, 0)) + 2, kNaN);
    // nu * nv is an upper bound for the patches; the lower bound 1 keeps the arrays non-empty for
    // zero counts.
    const size_t patches = static_cast<size_t>(std::max(nu, 1)) * std::max(nv, 1);
    kuarr.assign(patches, 0);
    kvarr.assign(patches, 0);
    bssucn(&ndim, &kmax, &nmax, &ldcoef, &ku, &kv, &nu, &nv, uknots.data(), vknots.data(),
           cp.data(), &nsegu, &nsegv, ubreak.data(), vbreak.data(), kuarr.data(), kvarr.data(),
           &ncoef, coef.data(), &ifail);
    return ifail;
  }
  double Cp(int d, int jv, int iu) const {
    // nmax must already be set, as -1 would give a negative stride. With ndim = 2 and nmax = 5,
    // Cp(2, 3, 2) reads index 1 + 2 * (2 + 5) = 15.
    return cp[static_cast<size_t>((d - 1) +
                                  ndim * ((jv - 1) + static_cast<long>(nmax) * (iu - 1)))];
  }
};

// Value at x of the spline of order k (t 0-based, c the control values) by
// de Boor's algorithm on knot interval i (from 1: t(i) <= x <= t(i+1)).
double DeBoor(const std::vector<double>& t, const std::vector<double>& c, int k, int i, double x) {
  const int p = k - 1, l = i - 1;
  std::vector<double> d(static_cast<size_t>(k));
  // Only the k control values c[i - k] to c[i - 1] influence interval i. For k = 2, t = {0, 0, 1,
  // 1}, c = {3, 7}, i = 2 and x = 0.25, d starts as {3, 7} and the single round gives 0.75 * 3 +
  // 0.25 * 7 = 4.
  for (int j = 0; j <= p; ++j) d[j] = c[static_cast<size_t>(j + l - p)];
  for (int r = 1; r <= p; ++r) {
    // j runs downwards because d[j - 1] must still hold the value of the previous round when d[j]
    // is computed.
    for (int j = p; j >= r; --j) {
      const double lo = t[static_cast<size_t>(j + l - p)];
      // The two knots enclose interval i, since j <= p puts the lower one at or before t[l] and j
      // >= r puts the upper one at or after t[l + 1]. The divisor is therefore non-zero as long as
      // interval i is not empty.
      const double alpha = (x - lo) / (t[static_cast<size_t>(j + 1 + l - r)] - lo);
      d[j] = (1.0 - alpha) * d[j - 1] + alpha * d[j];
    }
  }
  return d[static_cast<size_t>(p)];
}

// A random non-decreasing knot vector of n + k values with repeated knots
// (multiplicity up to k) and at least one non-empty interval in k .. n.
std::vector<double> RandomKnots(std::mt19937& rng, int n, int k) {
  std::uniform_real_distribution<double> step(0.05, 2.0), coin(0.0, 1.0);
  std::vector<double> t{std::uniform_real_distribution<double>(-5.0, 5.0)(rng)};
  // Length of the current run of equal knots; the test against k below ends a run before it
  // exceeds the order.
  int mult = 1;
  while (static_cast<int>(t.size()) < n + k) {
    if (coin(rng) < 0.35 && mult < k) {
      t.push_back(t.back());
      ++mult;
    } else {
      t.push_back(t.back() + step(rng));
      mult = 1;
    }
  }
  // The knots never decrease, so a failed comparison means that t[k - 1] equals t[n] and intervals
  // k .. n are all empty. With n = k = 3, {1, 2, 2, 2, 3, 4} becomes {1, 2, 2, 3, 3, 3} once the
  // next line has run.
  if (!(t[k - 1] < t[n])) t[n + k - 1] = t[n] = t[k - 1] + 1.0;  // keep one segment
  // Raising t[n] may have left later knots below it; carrying the maximum forward restores the
  // order.
  for (int i = n; i < n + k; ++i) t[i] = std::max(t[i], t[i - 1]);
  return t;
}

// Each call advances the shared generator, so adding or moving a draw changes the data of the
// trials that follow.
std::vector<double> RandomValues(std::mt19937& rng, size_t count) {
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  std::vector<double> v(count);
  for (double& x : v) x = u(rng);
  return v;
}

// Non-empty intervals k .. n of t (0-based vector), from 1.
std::vector<int> Segments(const std::vector<double>& t, int k, int n, double eps = 0.0) {
  // For k = 2, n = 4 and knots {0, 0, 1, 1, 2, 2} the result is {2, 4}, as interval 3 is [1, 1]. A
  // positive eps also drops intervals that are not longer than eps.
  std::vector<int> s;
  for (int i = k; i <= n; ++i)
    if (t[i] - eps > t[i - 1]) s.push_back(i);
  return s;
}

TEST(BsConv, CubicBezierIsItsPowerForm) {
  Curve c;
  c.ndim = 2;
  c.k = 4;
  c.ncp = 4;
  c.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  // The first coordinates 1, 2, 4, 3 give the coefficients 1, 3, 3, -4. Their sum is 3, the value
  // of P4, as it must be at s = 1.
  c.cp = {1, -2, 2, 5, 4, 0.5, 3, 7};  // P1 .. P4, two coordinates each
  ASSERT_EQ(c.Convert(), 0);
  ASSERT_EQ(c.nseg, 1);
  EXPECT_EQ(c.brk[0], 0.0);
  EXPECT_EQ(c.brk[1], 1.0);
  for (int d = 1; d <= 2; ++d) {
    // Consecutive points lie two entries apart, so d = 2 picks cp[1], cp[3], cp[5] and cp[7].
    const double p1 = c.cp[d - 1], p2 = c.cp[d + 1], p3 = c.cp[d + 3], p4 = c.cp[d + 5];
    EXPECT_NEAR(c.Coef(1, 1, d), p1, 1e-14);
    EXPECT_NEAR(c.Coef(1, 2, d), 3 * (p2 - p1), 1e-13);
    EXPECT_NEAR(c.Coef(1, 3, d), 3 * (p1 - 2 * p2 + p3), 1e-13);
    EXPECT_NEAR(c.Coef(1, 4, d), p4 - p1 + 3 * (p2 - p3), 1e-13);
  }
}

TEST(BsConv, EmptyIntervalsAndBreakpoints) {
  struct Case {
    const char* what;
    I k;
    std::vector<double> knots;
    std::vector<double> breaks;
  };
  // Breakpoints are compared exactly, because they have to be the knot values themselves. In the
  // first case NCP is 8 - 3 = 5 and intervals 3 .. 5 are [0, 1], [1, 1] and [1, 2], which leaves
  // two segments.
  const Case cases[] = {
      {"empty inner interval [1, 1]", 3, {0, 0, 0, 1, 1, 2, 2, 2}, {0, 1, 2}},
      // Empty last interval: the list still closes, at the end of the last segment.
      {"empty last interval", 2, {0, 0, 1, 1, 1}, {0, 1}},
      {"empty last intervals, wider", 2, {0, 0, 0.5, 1, 1, 1, 1}, {0, 0.5, 1}},
      {"order 1", 1, {0, 1, 3, 6}, {0, 1, 3, 6}},
      {"interval of 1e-15 counts", 2, {0, 0, 1, 1 + 1e-15, 2, 2}, {0, 1, 1 + 1e-15, 2}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Curve c;
    c.k = cs.k;
    c.ncp = static_cast<I>(cs.knots.size()) - cs.k;
    c.knots = cs.knots;
    c.cp.resize(static_cast<size_t>(c.ncp));
    for (int i = 0; i < c.ncp; ++i) c.cp[i] = i + 1;
    ASSERT_EQ(c.Convert(), 0);
    ASSERT_EQ(c.nseg, static_cast<I>(cs.breaks.size()) - 1);
    for (size_t i = 0; i < cs.breaks.size(); ++i) EXPECT_EQ(c.brk[i], cs.breaks[i]) << i;
    // The cell behind the closing breakpoint must still be NaN, so nothing was written past the
    // list.
    EXPECT_TRUE(std::isnan(c.brk[cs.breaks.size()]));
  }
}

TEST(BsConv, OrderOneIsPiecewiseConstant) {
  // BSMASE of order 1 writes the single entry 1.
  double m[16 * 16];
  std::fill(std::begin(m), std::end(m), kNaN);
  const I ldm = 16, ncp = 2, k = 1, il = 2;
  const double knots[] = {0, 1, 2};
  I ifail = -1;
  BSMASE(&ldm, &ncp, &k, &il, knots, m, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(m[0], 1.0);

  Curve c;
  c.ndim = 1;
  c.k = 1;
  c.ncp = 3;
  // The middle interval [1, 1] is empty and takes the control value 8 with it: the second segment
  // yields 9, not 8.
  c.knots = {0, 1, 1, 4};
  c.cp = {7, 8, 9};
  ASSERT_EQ(c.Convert(), 0);
  ASSERT_EQ(c.nseg, 2);
  EXPECT_EQ(c.Coef(1, 1, 1), 7.0);
  EXPECT_EQ(c.Coef(2, 1, 1), 9.0);
}

TEST(BsConv, SurfaceTreatsTinyIntervalsAsEmpty) {
  Surface s;
  s.ku = s.kv = 2;
  s.nu = s.nv = 4;
  // The surface routine applies a tolerance where the curve routine has none. A length of 1e-15 is
  // dropped in u, while 2e-14 survives in v.
  s.uknots = {0, 0, 1, 1 + 1e-15, 2, 2};
  s.vknots = {0, 0, 1, 1 + 2e-14, 2, 2};
  s.cp.resize(16);
  for (int i = 0; i < 16; ++i) s.cp[i] = i;
  ASSERT_EQ(s.Convert(), 0);
  EXPECT_EQ(s.nsegu, 2);  // [1, 1 + 1e-15] is empty here
  EXPECT_EQ(s.nsegv, 3);
  EXPECT_EQ(s.ubreak[0], 0.0);
  // The breakpoint is the start of the next non-empty interval, hence 1 + 1e-15 and not the 1 that
  // opens the dropped one.
  EXPECT_EQ(s.ubreak[1], 1 + 1e-15);
  EXPECT_EQ(s.ubreak[2], 2.0);
  // Two u segments times three v segments times 2 * 2 coefficients make 24.
  EXPECT_EQ(s.ncoef, 2 * 3 * 4);
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(s.kuarr[p], 2);
    EXPECT_EQ(s.kvarr[p], 2);
  }
}

TEST(BsConv, RefusalsLeaveCoefficientsUntouched) {
  const std::vector<double> cubic = {0, 0, 0, 0, 1, 2, 2, 2, 2};  // NCP 5, two segments
  struct Case {
    const char* what;
    I k, ncp, kmax, nmax, ldcoef;
    std::vector<double> knots;
    I expect;
  };
  // Each row breaks one rule and keeps the neighbouring limits wide. K = 17 comes with KMAX 20 and
  // NCP = 200001 with NMAX 300000, so the refusal must come from the routine's own limit and not
  // from the caller's capacity.
  const Case cases[] = {
      {"K = 17", 17, 20, 17, 100, 400, std::vector<double>(37, 0.0), 1},
      {"K = 0", 0, 5, 16, 100, 100, cubic, 1},
      {"NCP > 200000 before any read", 4, 200001, 16, 300000, 100, {}, 1},
      {"K > KMAX", 4, 5, 3, 100, 100, cubic, 3},
      {"NCP > NMAX", 4, 5, 16, 4, 100, cubic, 3},
      {"no segment", 4, 5, 16, 100, 100, std::vector<double>(9, 1.0), 4},
      {"LDCOEF = NSEG*K - 1", 4, 5, 16, 100, 7, cubic, 6},
      {"decreasing knots", 4, 5, 16, 100, 100, {0, 0, 0, 0, 1, 0.5, 2, 2, 2}, 5},
      {"NaN knot", 4, 5, 16, 100, 100, {0, 0, 0, 0, 1, kNaN, 2, 2, 2}, 5},
      {"infinite knot", 4, 5, 16, 100, 100, {0, 0, 0, 0, 1, 2, 2, 2, HUGE_VAL}, 5},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Curve c;
    c.ndim = 2;
    c.k = cs.k;
    c.ncp = cs.ncp;
    c.kmax = cs.kmax;
    c.nmax = cs.nmax;
    c.ldcoef = cs.ldcoef;
    c.knots = cs.knots;
    // The oversized NCP case leaves cp and knots empty, so the routine has to refuse before it
    // reads either.
    if (cs.ncp <= 1000) c.cp.assign(static_cast<size_t>(2 * cs.ncp), 1.0);
    EXPECT_EQ(c.Convert(), cs.expect);
    // A bad knot may be found only after earlier segments were converted. In the NaN case [0, 1]
    // is a good segment, so finite rows are accepted here, whereas the other codes must leave the
    // array as it was.
    if (cs.expect == 5) {
      // Nothing written from the refused segment on, and nothing non-finite.
      for (double v : c.coef) EXPECT_TRUE(std::isnan(v) || std::isfinite(v));
    } else {
      for (double v : c.coef) EXPECT_TRUE(std::isnan(v));
    }
  }
}

TEST(BsConv, SurfaceRefusals) {
  const std::vector<double> good = {0, 0, 0, 1, 2, 2, 2};  // order 3, 4 points, two segments
  struct Case {
    const char* what;
    I ku, kv, nu, nv, kmax, nmax, ldcoef;
    std::vector<double> uknots, vknots;
    I expect;
  };
  // The first three rows pass empty knot vectors, as codes 1 and 2 have to be returned before any
  // knot is read. The last row offers 35 rows where 2 * 2 patches of 3 * 3 coefficients need 36.
  const Case cases[] = {
      {"KU = 17", 17, 3, 4, 4, 16, 4, 100, {}, {}, 1},
      {"KV = 0", 3, 0, 4, 4, 16, 4, 100, {}, {}, 1},
      {"NV > 100000", 3, 3, 4, 100001, 16, 200000, 100, {}, {}, 2},
      {"KV > KMAX", 3, 3, 4, 4, 2, 4, 100, good, good, 4},
      {"NU > NMAX", 3, 3, 4, 4, 16, 3, 100, good, good, 5},
      {"no segment in u", 3, 3, 4, 4, 16, 4, 100, std::vector<double>(7, 0.5), good, 6},
      {"no segment in v", 3, 3, 4, 4, 16, 4, 100, good, std::vector<double>(7, 0.5), 7},
      {"decreasing v knots", 3, 3, 4, 4, 16, 4, 100, good, {0, 0, 0, 1, 0.5, 2, 2}, 8},
      {"decreasing u knots", 3, 3, 4, 4, 16, 4, 100, {0, 0, 3, 1, 2, 2, 2}, good, 8},
      {"LDCOEF < NCOEF", 3, 3, 4, 4, 16, 4, 35, good, good, 10},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Surface s;
    s.ndim = 1;
    s.ku = cs.ku;
    s.kv = cs.kv;
    s.nu = cs.nu;
    s.nv = cs.nv;
    s.kmax = cs.kmax;
    s.nmax = cs.nmax;
    s.ldcoef = cs.ldcoef;
    s.uknots = cs.uknots;
    s.vknots = cs.vknots;
    if (cs.expect > 2) s.cp.assign(16, 1.0);
    EXPECT_EQ(s.Convert(), cs.expect);
    // Only infinities are looked for, since a NaN may simply be an untouched guard cell.
    for (double v : s.coef) EXPECT_FALSE(std::isinf(v));
    if (cs.expect == 10) {
      // The required count is reported even though the call is refused, and the coefficients stay
      // unwritten.
      EXPECT_EQ(s.ncoef, 36);
      for (double v : s.coef) EXPECT_TRUE(std::isnan(v));
    }
  }
}

// Random curves: the power form at random s agrees with de Boor's algorithm.
TEST(BsConv, CurvePowerFormMatchesDeBoor) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    Curve c;
    c.ndim = 3;
    c.k = 1 + trial % 8;
    // NCP lies between K, a single interval, and 200.
    c.ncp = c.k + static_cast<I>(rng() % (201 - c.k));
    c.knots = RandomKnots(rng, c.ncp, c.k);
    c.cp = RandomValues(rng, static_cast<size_t>(3 * c.ncp));
    ASSERT_EQ(c.Convert(), 0) << "trial " << trial;
    // No tolerance is passed, in line with the curve routine, which counts even tiny intervals.
    const std::vector<int> seg = Segments(c.knots, c.k, c.ncp);
    ASSERT_EQ(c.nseg, static_cast<I>(seg.size()));
    for (int d = 1; d <= 3; ++d) {
      std::vector<double> values(static_cast<size_t>(c.ncp));
      // DeBoor works on scalars, so one coordinate is gathered from the interleaved points.
      for (int i = 0; i < c.ncp; ++i) values[i] = c.cp[static_cast<size_t>(3 * i + d - 1)];
      for (int g = 1; g <= c.nseg; ++g) {
        const int i = seg[g - 1];
        const double s = unit(rng), h = c.knots[i] - c.knots[i - 1];
        double power = 0.0;
        // Horner's scheme from the highest power down; for k = 3 it forms c1 + s * (c2 + s * c3).
        // The variable s runs from 0 to 1 over the segment, whatever its length h.
        for (int r = c.k; r >= 1; --r) power = power * s + c.Coef(g, r, d);
        const double expect = DeBoor(c.knots, values, c.k, i, c.knots[i - 1] + s * h);
        ASSERT_NEAR(power, expect, 1e-10 * 10) << "trial " << trial << " segment " << g;
      }
    }
  }
}

// Random surfaces: the power form of every patch at random (su, sv) agrees
// with de Boor's algorithm in v, then in u.
TEST(BsConv, SurfacePowerFormMatchesDeBoor) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 40; ++trial) {
    Surface s;
    s.ndim = 2;
    // ku changes with each trial and kv after every sixth, so the first 30 of the 40 trials cover
    // each pair of orders 1 .. 6 and 1 .. 5.
    s.ku = 1 + trial % 6;
    s.kv = 1 + (trial / 6) % 5;
    s.nu = s.ku + static_cast<I>(rng() % 12);
    s.nv = s.kv + static_cast<I>(rng() % 12);
    s.nmax = std::max(s.nu, s.nv) + 3;  // a leading dimension larger than NV
    s.uknots = RandomKnots(rng, s.nu, s.ku);
    s.vknots = RandomKnots(rng, s.nv, s.kv);
    // The padding rows between nv and nmax hold random values too, so a wrong stride shows up as a
    // wrong result.
    s.cp = RandomValues(rng, static_cast<size_t>(s.ndim) * s.nmax * s.nu);
    ASSERT_EQ(s.Convert(), 0) << "trial " << trial;
    const std::vector<int> useg = Segments(s.uknots, s.ku, s.nu, 1e-14);
    const std::vector<int> vseg = Segments(s.vknots, s.kv, s.nv, 1e-14);
    ASSERT_EQ(s.nsegu, static_cast<I>(useg.size()));
    ASSERT_EQ(s.nsegv, static_cast<I>(vseg.size()));
    ASSERT_EQ(s.ncoef, s.nsegu * s.nsegv * s.ku * s.kv);
    const long kk = s.ku * s.kv;
    for (int p = 1; p <= s.nsegv; ++p) {
      for (int q = 1; q <= s.nsegu; ++q) {
        const int iu = useg[q - 1], jv = vseg[p - 1];
        const double su = unit(rng), sv = unit(rng);
        const double u = s.uknots[iu - 1] + su * (s.uknots[iu] - s.uknots[iu - 1]);
        const double v = s.vknots[jv - 1] + sv * (s.vknots[jv] - s.vknots[jv - 1]);
        for (int d = 1; d <= s.ndim; ++d) {
          std::vector<double> column(static_cast<size_t>(s.nu));
          for (int a = 1; a <= s.nu; ++a) {
            std::vector<double> row(static_cast<size_t>(s.nv));
            for (int b = 1; b <= s.nv; ++b) row[b - 1] = s.Cp(d, b, a);
            // Evaluation in u reads only the ku entries that end at iu. The others are set to 0
            // without calling DeBoor.
            column[a - 1] = a > iu - s.ku && a <= iu ? DeBoor(s.vknots, row, s.kv, jv, v) : 0.0;
          }
          const double expect = DeBoor(s.uknots, column, s.ku, iu, u);
          // Start of the patch's block. With ku = 2, kv = 3 and nsegu = 4, patch q = 3, p = 2
          // starts at 2 * 6 + 1 * 6 * 4 = 36.
          const long base = (q - 1) * kk + (p - 1) * kk * s.nsegu;
          double power = 0.0;
          for (int r = 1; r <= s.kv; ++r)
            for (int e = 1; e <= s.ku; ++e)
              power += s.coef[static_cast<size_t>(base + e - 1 + (r - 1) * s.ku +
                                                  static_cast<long>(d - 1) * s.ldcoef)] *
                       std::pow(su, e - 1) * std::pow(sv, r - 1);
          ASSERT_NEAR(power, expect, 1e-9) << "trial " << trial << " patch " << q << "," << p;
        }
      }
    }
  }
}

// The peer: scipy's PPoly.from_spline gives the coefficients in powers of
// (x - t(i)); ours are in powers of s = (x - t(i)) / h, so coefficient r is
// scipy's times h^r.
const char kScipyPeer[] = R"(import sys
try:
    import numpy as np
    from scipy.interpolate import PPoly
except ImportError:
    sys.exit(3)
out = open(sys.argv[2], 'w')
lines = open(sys.argv[1]).read().split('\n')
pos = 0
while pos + 2 < len(lines) and lines[pos]:
    k, n = map(int, lines[pos].split())
    t = np.array([float(v) for v in lines[pos + 1].split()])
    c = np.array([float(v) for v in lines[pos + 2].split()])
    pos += 3
    pp = PPoly.from_spline((t, c, k - 1))
    for i in range(k - 1, n):
        h = t[i + 1] - t[i]
        if h > 0:
            out.write(' '.join(repr(pp.c[k - 1 - r, i] * h ** r) for r in range(k)) + '\n')
)";

TEST(BsConv, CurveCoefficientsMatchScipy) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 not installed";
  TempDir dir;
  std::mt19937 rng(5);
  std::vector<Curve> curves;
  std::ostringstream in;
  // Seventeen significant digits bring a double back unchanged, so scipy works on the same knots
  // and values.
  in.precision(17);
  for (int trial = 0; trial < 64; ++trial) {
    Curve c;
    c.k = 1 + trial % 8;
    c.ncp = c.k + static_cast<I>(rng() % (201 - c.k));
    c.knots = RandomKnots(rng, c.ncp, c.k);
    c.cp = RandomValues(rng, static_cast<size_t>(c.ncp));
    ASSERT_EQ(c.Convert(), 0);
    in << c.k << " " << c.ncp << "\n";
    for (double v : c.knots) in << v << " ";
    in << "\n";
    for (double v : c.cp) in << v << " ";
    in << "\n";
    curves.push_back(std::move(c));
  }
  const std::string input = dir.write("curves.txt", in.str());
  const std::string script = dir.write("peer.py", kScipyPeer);
  const std::string output = dir.file("coef.txt");
  const char* argv[] = {"/usr/bin/python3", script.c_str(), input.c_str(), output.c_str(), nullptr};
  pid_t pid;
  int status = -1;
  // A child that cannot be started or is ended by a signal skips the test; one that exits with an
  // unexpected code fails it below.
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
      waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    GTEST_SKIP() << "/usr/bin/python3 could not be run";
  // The script exits with 3 when its imports fail.
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "python3-scipy not installed";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::istringstream peer(TempDir::read(output));
  int compared = 0;
  for (const Curve& c : curves) {
    for (int g = 1; g <= c.nseg; ++g) {
      std::string line;
      // The script writes one line per interval with h > 0, in curve and knot order, so both sides
      // advance in step.
      ASSERT_TRUE(std::getline(peer, line));
      std::istringstream values(line);
      for (int r = 1; r <= c.k; ++r) {
        // If the line holds too few numbers the extraction leaves NaN in place, and the comparison
        // fails.
        double expect = kNaN;
        values >> expect;
        ASSERT_NEAR(c.Coef(g, r, 1), expect, 1e-9 * (1.0 + std::fabs(expect)))
            << "K " << c.k << " segment " << g << " power " << r - 1;
        ++compared;
      }
    }
  }
  std::string rest;
  // A leftover line would mean that scipy found more segments than the converter.
  EXPECT_FALSE(std::getline(peer, rest));
  EXPECT_GT(compared, 1000);
}

TEST(BsConv, TraceFrames) {
  struct Case {
    int level;
    bool start, end;
  };
  // At level 29 neither frame line appears, at 30 only the closing one, and at 31 both.
  for (const Case& cs : {Case{29, false, false}, Case{30, false, true}, Case{31, true, true}}) {
    SCOPED_TRACE(cs.level);
    std::string text;
    {
      TraceCapture trace(cs.level);
      Curve c;
      c.k = 17;  // refused at once: only the routine's own frame
      c.ncp = 20;
      c.knots.assign(37, 0.0);
      c.Convert();
      text = trace.Text();
    }
    EXPECT_EQ(text.find("START OF BSCVCN") != std::string::npos, cs.start) << text;
    const size_t end = text.find("END OF BSCVCN WITH ERROR FLAG OF ");
    EXPECT_EQ(end != std::string::npos, cs.end) << text;
    if (end != std::string::npos) {
      // The searched text is 33 characters long and is followed by the flag, right-aligned in four
      // columns.
      EXPECT_EQ(text.substr(end + 33, 4), "   1") << text;
    }
    // The refusal comes before any call of BSMASE, so that name must not appear at any of the
    // levels.
    EXPECT_EQ(text.find("BSMASE"), std::string::npos);
  }
}

// The geometry library reaches the converter through the call bridge.
TEST(BsConv, ThroughCallFortran) {
  I ndim = 1, kmax = 16, nmax = 40, ldcoef = 80, ncp = 4, k = 4, nseg = 0, ifail = -1;
  const double knots[] = {0, 0, 0, 0, 2, 2, 2, 2};
  const double cp[] = {1, 2, 4, 3};
  std::vector<double> coef(80, kNaN), brk(6, kNaN);
  // Each argument is a type code followed by a pointer, in the order of the direct call in
  // Curve::Convert; CTOF_END closes the list.
  CallFortran(reinterpret_cast<void*>(&bscvcn), CTOF_INT, &ndim, CTOF_INT, &kmax, CTOF_INT, &nmax,
              CTOF_INT, &ldcoef, CTOF_INT, &ncp, CTOF_INT, &k, CTOF_DOUBLE, knots, CTOF_DOUBLE, cp,
              CTOF_DOUBLE, coef.data(), CTOF_INT, &nseg, CTOF_DOUBLE, brk.data(), CTOF_INT, &ifail,
              CTOF_END);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(nseg, 1);
  EXPECT_EQ(brk[1], 2.0);
  // 3 - 1 + 3 * (2 - 4) = -4. The interval length 2 does not enter, because the powers are those
  // of s on 0 .. 1.
  EXPECT_NEAR(coef[3], -4.0, 1e-14);  // P4 - P1 + 3(P2 - P3)
}

}  // namespace KORVEL_UNITY_ID
