// Symmetric eigenproblems.
#include "base/sym_eigen.h"

#include <cmath>

#include "base/matrix_NxM.h"

// Works from the last row up. Each pass eliminates the elements left of the subdiagonal in row i,
// reads and updates just the lower triangle of the remaining block, and keeps its reflection
// vector in row i for the accumulation below.
void Tridiag_Mat_Reduction(double** a, int n, double* d, double* e) {
  for (int i = n - 1; i > 0; --i) {
    const int l = i - 1;
    double h = 0.0;
    if (l > 0) {
      double scale = 0.0;
      for (int k = 0; k <= l; ++k) scale += std::fabs(a[i][k]);
      // A row that is already zero needs no reflection; h stays 0, and d[i] = 0 later tells the
      // accumulation to skip it.
      if (scale == 0.0) {
        e[i] = a[i][l];
      } else {
        for (int k = 0; k <= l; ++k) {
          a[i][k] /= scale;
          h += a[i][k] * a[i][k];
        }
        double f = a[i][l];
        // g takes the sign opposite to f so that f - g cannot cancel. A row part (3, 4) has scale
        // 7 and h = 25/49, so g = -5/7 and e[i] = -5.
        double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
        e[i] = scale * g;
        h -= f * g;
        a[i][l] = f - g;
        f = 0.0;
        for (int j = 0; j <= l; ++j) {
          a[j][i] = a[i][j] / h;
          g = 0.0;
          for (int k = 0; k <= j; ++k) g += a[j][k] * a[i][k];
          for (int k = j + 1; k <= l; ++k) g += a[k][j] * a[i][k];
          e[j] = g / h;
          f += e[j] * a[i][j];
        }
        const double hh = f / (h + h);
        for (int j = 0; j <= l; ++j) {
          f = a[i][j];
          // e[0..l] is scratch space here. e[j] must be corrected before the inner loop, which
          // reads e[k] up to k = j.
          e[j] = g = e[j] - hh * f;
          for (int k = 0; k <= j; ++k) a[j][k] -= f * e[k] + g * a[i][k];
        }
      }
    } else {
      e[i] = a[i][l];
    }
    d[i] = h;
  }
  d[0] = 0.0;
  e[0] = 0.0;
  // Accumulate the transformations into Q.
  for (int i = 0; i < n; ++i) {
    const int l = i - 1;
    if (d[i] != 0.0 && l >= 0) {
      for (int j = 0; j <= l; ++j) {
        double g = 0.0;
        for (int k = 0; k <= l; ++k) g += a[i][k] * a[k][j];
        for (int k = 0; k <= l; ++k) a[k][j] -= g * a[k][i];
      }
    }
    // Until here d[i] was the reflection flag; now it takes the diagonal element, before a[i][i]
    // is overwritten by 1.
    d[i] = a[i][i];
    a[i][i] = 1.0;
    for (int j = 0; j <= l; ++j) a[j][i] = a[i][j] = 0.0;
  }
}

int Tridiag_Mat_Eigen(double* d, double* e, int n, double** z) {
  for (int i = 1; i < n; ++i) e[i - 1] = e[i];
  e[n - 1] = 0.0;
  for (int l = 0; l < n; ++l) {
    int iter = 0;
    int m;
    do {
      for (m = l; m < n - 1; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        // The coupling counts as zero once adding it to its diagonal neighbours no longer changes
        // their sum in floating point.
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m != l) {
        if (iter++ == 30) return 1;
        // e[l] is nonzero here, because the scan did not stop at l.
        double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
        double r = hypotenuse(g, 1.0);
        g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? r : -r));
        double s = 1.0, c = 1.0, p = 0.0;
        bool early = false;
        for (int i = m - 1; i >= l; --i) {
          double f = s * e[i];
          const double b = c * e[i];
          e[i + 1] = r = hypotenuse(f, g);
          if (r == 0.0) {
            d[i + 1] -= p;
            e[m] = 0.0;
            early = true;
            break;
          }
          s = f / r;
          c = g / r;
          g = d[i + 1] - p;
          r = (d[i] - g) * s + 2.0 * c * b;
          p = s * r;
          d[i + 1] = g + p;
          g = c * r - b;
          for (int k = 0; k < n; ++k) {
            f = z[k][i + 1];
            z[k][i + 1] = s * z[k][i] + c * f;
            z[k][i] = c * z[k][i] - s * f;
          }
        }
        // In a do-while loop this jumps to the test m != l, which holds, so the block is scanned
        // again.
        if (early) continue;
        d[l] -= p;
        e[l] = g;
        e[m] = 0.0;
      }
    } while (m != l);
  }
  return 0;
}

int Diag_SymMat(int n, double** a, double* d, double* e) {
  Tridiag_Mat_Reduction(a, n, d, e);
  return Tridiag_Mat_Eigen(d, e, n, a);
}
