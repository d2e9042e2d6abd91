// Test helper: seeded generator of convex QPs and LPs that are hard for an
// active-set method (redundant and duplicated active constraints, degenerate
// vertices, zero-curvature directions held only by constraints), each built
// around a planted optimum x* whose multipliers have the right signs, so the
// optimality conditions hold there exactly and f(x*) is the optimal value.
//
// Data in the QP solver's form: H (n × n) and A (m × n) by columns with
// leading dimensions n and m; bounds for the variables, then the rows; an
// absent bound is ±kDegenerateInf.
#ifndef KORVEL_TESTSUPPORT_DEGENERATE_QP_H
#define KORVEL_TESTSUPPORT_DEGENERATE_QP_H

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace korvel_test {

constexpr double kDegenerateInf = 1e20;

enum class DegenerateFamily {
  kRedundant,  // strictly convex; duplicated, dependent and equal-bound active rows
  kLp,         // linear objective at a vertex with more active constraints than variables
  kSingular,   // positive semidefinite H; its null directions are held by constraints
};

inline const char* DegenerateFamilyName(DegenerateFamily f) {
  switch (f) {
    case DegenerateFamily::kRedundant:
      return "redundant";
    case DegenerateFamily::kLp:
      return "lp";
    default:
      return "singular";
  }
}

struct DegenerateQp {
  int n = 0, m = 0;
  bool lp = false;
  std::vector<double> h, c, a, lower, upper;
  std::vector<double> xstar;         // the planted optimum
  std::vector<double> mstar;         // its multipliers (lower bound >= 0, upper <= 0)
  std::vector<std::int32_t> active;  // 1 lower, 2 upper, 3 equality, 0 inactive at x*
  double fstar = 0.0;
  double At(int i, int k) const { return a[i + static_cast<size_t>(k) * m]; }
  double Objective(const double* x) const {
    double f = 0.0;
    for (int i = 0; i < n; ++i) {
      f += c[i] * x[i];
      if (!lp)
        for (int k = 0; k < n; ++k) f += 0.5 * x[i] * h[i + static_cast<size_t>(k) * n] * x[k];
    }
    return f;
  }
};

// One problem of `family` with n variables and m general rows (m >= 2).
inline DegenerateQp MakeDegenerateQp(DegenerateFamily family, int n, int m, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0), pos(0.2, 2.0), slack(0.05, 2.0), unit(0, 1);
  auto chance = [&](double p) { return unit(rng) < p; };
  DegenerateQp q;
  q.n = n;
  q.m = m;
  q.lp = family == DegenerateFamily::kLp;
  q.xstar.resize(n);
  for (auto& v : q.xstar) v = u(rng);
  q.h.assign(static_cast<size_t>(n) * n, 0.0);
  if (!q.lp) {
    // H = BᵀB / n with B of full rank n, or of rank about n/2 (singular).
    const int rank = family == DegenerateFamily::kSingular ? std::max(1, n / 2) : n;
    std::vector<double> b(static_cast<size_t>(rank) * n);
    for (auto& v : b) v = u(rng);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = (family == DegenerateFamily::kRedundant && i == j) ? 0.1 : 0.0;
        for (int r = 0; r < rank; ++r) s += b[r + i * rank] * b[r + j * rank];
        q.h[i + static_cast<size_t>(j) * n] = s / n;
      }
  }
  q.a.assign(static_cast<size_t>(m) * n, 0.0);
  for (auto& v : q.a) v = u(rng);
  const int total = n + m;
  q.lower.assign(total, -kDegenerateInf);
  q.upper.assign(total, kDegenerateInf);
  q.mstar.assign(total, 0.0);
  q.active.assign(total, 0);
  std::vector<double> value(total);
  auto row_value = [&](int i) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += q.At(i, k) * q.xstar[k];
    return s;
  };
  // Rows built from others: exact duplicates, combinations of two earlier
  // rows, and copies of a variable's unit normal.  Their targets are chosen
  // among the rows made active below, so the copies are active too.
  std::vector<int> source(m, -1), source2(m, -1);
  std::vector<double> alpha(m, 0.0), beta(m, 0.0);
  std::vector<int> unit_of(m, -1);
  const int base_rows = std::max(1, m / 2);
  for (int i = base_rows; i < m; ++i) {
    const double r = unit(rng);
    if (r < 0.4) {
      source[i] = static_cast<int>(unit(rng) * base_rows) % base_rows;
    } else if (r < 0.7 && base_rows >= 2) {
      source[i] = static_cast<int>(unit(rng) * base_rows) % base_rows;
      source2[i] = (source[i] + 1 + static_cast<int>(unit(rng) * (base_rows - 1))) % base_rows;
      alpha[i] = pos(rng);
      beta[i] = pos(rng);
    } else if (r < 0.85) {
      unit_of[i] = static_cast<int>(unit(rng) * n) % n;
    }
  }
  for (int i = 0; i < m; ++i) {
    if (unit_of[i] >= 0) {
      for (int k = 0; k < n; ++k) q.a[i + static_cast<size_t>(k) * m] = k == unit_of[i] ? 1.0 : 0.0;
    } else if (source[i] >= 0) {
      for (int k = 0; k < n; ++k) {
        double v = q.At(source[i], k);
        if (source2[i] >= 0) v = alpha[i] * v + beta[i] * q.At(source2[i], k);
        q.a[i + static_cast<size_t>(k) * m] = v;
      }
    }
  }
  for (int j = 0; j < total; ++j) value[j] = j < n ? q.xstar[j] : row_value(j - n);
  // Active set of the independent constraints: up to n of the variables'
  // bounds and the base rows (exactly n for a vertex of an LP).
  std::vector<int> order;
  for (int j = 0; j < n; ++j) order.push_back(j);
  for (int i = 0; i < base_rows; ++i) order.push_back(n + i);
  std::shuffle(order.begin(), order.end(), rng);
  int want = q.lp ? n : std::max(1, static_cast<int>(n * (0.3 + 0.6 * unit(rng))));
  want = std::min<int>(want, static_cast<int>(order.size()));
  std::vector<bool> chosen(total, false);
  for (int t = 0; t < want; ++t) chosen[order[t]] = true;
  // The derived rows whose sources are active are active as well.
  for (int i = base_rows; i < m; ++i) {
    const int j = n + i;
    if (unit_of[i] >= 0) {
      chosen[j] = chosen[unit_of[i]] || chance(0.2);
    } else if (source[i] >= 0) {
      chosen[j] = chosen[n + source[i]] && (source2[i] < 0 || chosen[n + source2[i]]);
    }
  }
  // Multipliers: zero for a share of the active constraints (degenerate);
  // equalities of either sign.
  for (int j = 0; j < total; ++j) {
    if (!chosen[j]) continue;
    const double r = unit(rng);
    const bool derived = j >= n && j - n >= base_rows;
    if (r < 0.15 && !derived) {
      q.active[j] = 3;
      q.mstar[j] = u(rng);
    } else {
      const bool lower = chance(0.5);
      q.active[j] = lower ? 1 : 2;
      const double mag = chance(derived ? 0.6 : 0.25) ? 0.0 : pos(rng);
      q.mstar[j] = lower ? mag : -mag;
    }
  }
  // Bounds: the active side at the value at x*, the other side (and both
  // sides of an inactive constraint) at a slack or absent.
  for (int j = 0; j < total; ++j) {
    const double v = value[j];
    switch (q.active[j]) {
      case 1:
        q.lower[j] = v;
        if (chance(0.5)) q.upper[j] = v + slack(rng);
        break;
      case 2:
        q.upper[j] = v;
        if (chance(0.5)) q.lower[j] = v - slack(rng);
        break;
      case 3:
        q.lower[j] = q.upper[j] = v;
        break;
      default:
        if (chance(0.7)) q.lower[j] = v - slack(rng);
        if (chance(0.7)) q.upper[j] = v + slack(rng);
        break;
    }
  }
  // c = Σ mult·normal − H·x*.
  q.c.assign(n, 0.0);
  for (int j = 0; j < total; ++j) {
    if (q.mstar[j] == 0.0) continue;
    if (j < n) {
      q.c[j] += q.mstar[j];
    } else {
      for (int k = 0; k < n; ++k) q.c[k] += q.mstar[j] * q.At(j - n, k);
    }
  }
  if (!q.lp) {
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < n; ++k) q.c[i] -= q.h[i + static_cast<size_t>(k) * n] * q.xstar[k];
  }
  q.fstar = q.Objective(q.xstar.data());
  return q;
}

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_DEGENERATE_QP_H
