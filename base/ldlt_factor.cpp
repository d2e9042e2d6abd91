// LDLᵀ factor modifications.
#include "base/ldlt_factor.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace NSModelFoundation {

namespace {

// The rank-one update sweep over rows start … n−1 with the working vector v
// (changed) and the running scalar t.
void UpdateSweep(LdltMatrix& f, LdltVector& v, std::size_t start, double t) {
  // t carries the start value plus the sum of p²/d over the rows done, and d·t_new/t equals d +
  // p²/t. With D = 4, v = 2 and t = 1, t_new is 2 and D becomes 8, which is 4 + 2².
  const std::size_t n = f.size1();
  for (std::size_t i = start; i < n; ++i) {
    const double d = f(i, i);
    const double p = v(i);
    const double t_new = t + p * p / d;
    f(i, i) = d * t_new / t;
    const double beta = p / (d * t_new);
    for (std::size_t j = i + 1; j < n; ++j) {
      // v(j) has to lose its share of column i first, using the old f(j, i); the next line then
      // changes that element with the new v(j).
      v(j) -= p * f(j, i);
      f(j, i) += beta * v(j);
    }
    t = t_new;
  }
}

bool DiagonalBelow(const LdltMatrix& f, double m) {
  for (std::size_t i = 0; i < f.size1(); ++i)
    if (m > f(i, i)) return true;
  return false;
}

}  // namespace

LdltVector solveUnitLower(const LdltMatrix& factor, const LdltVector& w) {
  const std::size_t n = factor.size1();
  LdltVector p(n);
  for (std::size_t i = 0; i < n; ++i) {
    double sum = w(i);
    for (std::size_t j = 0; j < i; ++j) sum -= factor(i, j) * p(j);
    p(i) = sum;
  }
  return p;
}

LdltVector solveFactored(const LdltMatrix& factor, const LdltVector& b) {
  const std::size_t n = factor.size1();
  // Without this return, n − 1 would wrap around for an empty factor.
  if (n == 0) return LdltVector(0);
  const LdltVector y = solveUnitLower(factor, b);
  LdltVector x(n);
  x(n - 1) = y(n - 1) / factor(n - 1, n - 1);
  // Back substitution with Lᵀ, whose row c is read from column c below the diagonal. The test c--
  // > 0 runs the unsigned index from n − 2 down to 0.
  for (std::size_t c = n - 1; c-- > 0;) {
    double sum = y(c) / factor(c, c);
    for (std::size_t j = c + 1; j < n; ++j) sum -= factor(j, c) * x(j);
    x(c) = sum;
  }
  return x;
}

int rankOneUpdate(LdltMatrix& factor, const LdltVector& w, double m) {
  if (DiagonalBelow(factor, m)) return 4;
  // The sweep destroys its vector, so it works on a copy of w.
  LdltVector v(w);
  UpdateSweep(factor, v, 0, 1.0);
  return 0;
}

int rankOneDowndate(LdltMatrix& factor, const LdltVector& w, double m) {
  const std::size_t n = factor.size1();
  const LdltVector p = solveUnitLower(factor, w);
  // sigma becomes wᵀA⁻¹w. Both refusals come before the first write to the factor.
  double sigma = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (m > factor(i, i)) return 4;
    const double s = p(i) / std::sqrt(factor(i, i));
    sigma += s * s;
  }
  if (1.0 - sigma < -m) return 3;
  double t = std::fabs(1.0 - sigma) < m ? 1.01 * m : 1.0 - sigma;
  LdltVector v(n);
  // Rows run from last to first because 1 − sigma is the final value of t, and it climbs back to 1
  // at row 0. D = 8 and w = 2 give sigma 0.5, t_new 1 and D = 8·0.5/1 = 4.
  for (std::size_t i = n; i-- > 0;) {
    const double d = factor(i, i);
    const double t_new = t + p(i) * p(i) / d;
    factor(i, i) = d * t / t_new;
    const double beta = -p(i) / (d * t);
    v(i) = p(i);
    for (std::size_t j = i + 1; j < n; ++j) {
      // v(j) needs the old element after it has been overwritten, so it is kept in l.
      const double l = factor(j, i);
      factor(j, i) = l + beta * v(j);
      v(j) += p(i) * l;
    }
    t = t_new;
  }
  return 0;
}

void addToDiagonal(LdltMatrix& factor, const LdltVector& q) {
  const std::size_t n = factor.size1();
  LdltVector v(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (q(i) == 0.0) continue;  // a zero column changes nothing
    // The previous sweep left values below its start row, so v is cleared before each use.
    // Starting at row i is enough, since v is zero above it.
    for (std::size_t j = 0; j < n; ++j) v(j) = 0.0;
    v(i) = std::sqrt(q(i));
    UpdateSweep(factor, v, i, 1.0);
  }
}

void removeMatrixRowColumn(LdltMatrix& factor, int k, double m) {
  const std::size_t n = factor.size1();
  const std::size_t kk = static_cast<std::size_t>(k);
  const double r = std::sqrt(factor(kk, kk));
  LdltVector w(n - 1);
  // Deleting column k takes D_k·l·lᵀ away from the rows below k; w holds √D_k·l so that the update
  // can put it back. It must be formed before the swaps move column k. For n = 3 and k = 1, w is
  // (0, r·L_21).
  for (std::size_t i = 0; i + 1 < n; ++i) w(i) = i < kk ? 0.0 : r * factor(i + 1, kk);
  // Neighbour swaps carry column k, then row k, to the end, where the resize cuts them off and
  // keeps the rest.
  for (std::size_t c = kk; c + 1 < n; ++c)
    for (std::size_t row = 0; row < n; ++row) std::swap(factor(row, c), factor(row, c + 1));
  for (std::size_t c = kk; c + 1 < n; ++c)
    for (std::size_t col = 0; col < n; ++col) std::swap(factor(c, col), factor(c + 1, col));
  factor.resize(n - 1, n - 1, true);
  rankOneUpdate(factor, w, m);
}

}  // namespace NSModelFoundation
