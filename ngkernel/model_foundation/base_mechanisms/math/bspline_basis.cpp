#include "ngkernel/model_foundation/base_mechanisms/math/bspline_basis.h"

#include <algorithm>

namespace NSModelFoundation {

namespace {

// The process's work tables: the triangle ndu (order x order, row major),
// the knot distances left and right, and two rows of derivative
// coefficients.
struct WorkTables {
  int order = 0;
  int derivative_rows = 0;
  std::vector<double> ndu;
  std::vector<double> left;
  std::vector<double> right;
  std::vector<double> a;

  void grow(int new_order, int rows) {
    if (new_order > order) {
      order = new_order;
      ndu.assign(static_cast<std::size_t>(order) * order, 0.0);
      left.assign(order, 0.0);
      right.assign(order, 0.0);
    }
    if (rows > derivative_rows || a.size() < 2u * std::max(rows, order)) {
      derivative_rows = std::max(rows, derivative_rows);
      a.assign(2u * std::max(derivative_rows, order), 0.0);
    }
  }
};

WorkTables& tables() {
  thread_local WorkTables work;
  return work;
}

}  // namespace

int findKnotSpan(double u, const std::vector<double>& knots, int start) {
  const int last = static_cast<int>(knots.size()) - start;
  int i = start - 1;
  // Four knots per step, the rest one by one.
  for (; i + 3 < last; i += 4) {
    if (knots[i] > u) return i - 1;
    if (knots[i + 1] > u) return i;
    if (knots[i + 2] > u) return i + 1;
    if (knots[i + 3] > u) return i + 2;
  }
  for (; i < last; ++i) {
    if (knots[i] > u) return i - 1;
  }
  return last - 1;
}

void computeBasisDerivatives(int span, double u, const std::vector<double>& knots, int order,
                             double* values, double* derivatives, int count) {
  const int p = order - 1;
  const int d = std::max(count, 0);
  WorkTables& work = tables();
  work.grow(order, d + 1);
  const int n = work.order;
  double* ndu = work.ndu.data();
  double* left = work.left.data();
  double* right = work.right.data();
  auto at = [ndu, n](int row, int column) -> double& { return ndu[row * n + column]; };

  at(0, 0) = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - knots[span + 1 - j];
    right[j] = knots[span + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      at(j, r) = right[r + 1] + left[j - r];
      const double temp = at(r, j - 1) / at(j, r);
      at(r, j) = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    at(j, j) = saved;
  }
  for (int j = 0; j <= p; ++j) values[j] = at(j, p);
  if (count < 1) return;

  for (int j = 0; j <= p; ++j) derivatives[j] = values[j];
  // Rows above the degree are zero; only rows 1 .. min(d, p) are computed.
  const int top = std::min(d, p);
  for (int k = top + 1; k <= d; ++k)
    std::fill(derivatives + k * order, derivatives + (k + 1) * order, 0.0);
  const int width = std::max(work.derivative_rows, order);
  double* a = work.a.data();
  for (int r = 0; r <= p; ++r) {
    double* s1 = a;
    double* s2 = a + width;
    s1[0] = 1.0;
    for (int k = 1; k <= top; ++k) {
      double sum = 0.0;
      const int rk = r - k;
      const int pk = p - k;
      if (r >= k) {
        s2[0] = s1[0] / at(pk + 1, rk);
        sum = s2[0] * at(rk, pk);
      }
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = r - 1 <= pk ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        s2[j] = (s1[j] - s1[j - 1]) / at(pk + 1, rk + j);
        sum += s2[j] * at(rk + j, pk);
      }
      if (r <= pk) {
        s2[k] = -s1[k - 1] / at(pk + 1, r);
        sum += s2[k] * at(r, pk);
      }
      derivatives[k * order + r] = sum;
      std::swap(s1, s2);
    }
  }
  double factor = p;
  for (int k = 1; k <= top; ++k) {
    for (int j = 0; j <= p; ++j) derivatives[k * order + j] *= factor;
    factor *= p - k;
  }
}

int basisWorkTableOrder() { return tables().order; }

}  // namespace NSModelFoundation
