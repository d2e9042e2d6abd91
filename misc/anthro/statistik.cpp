// Matrices and conditional statistics.
#include "misc/anthro/statistik.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/normdist.h"
#include "misc/anthro/korrel_info.h"
#include "misc/anthro/mass_info.h"

extern "C" {

int AllocIntVector(int n, int** out) {
  if (out == nullptr) return 0;
  *out = static_cast<int*>(std::calloc(n > 0 ? n : 1, sizeof(int)));
  return *out != nullptr ? 0 : 5;
}

int AllocDoubleVector(int n, double** out) {
  if (out == nullptr) return 0;
  *out = static_cast<double*>(std::calloc(n > 0 ? n : 1, sizeof(double)));
  return *out != nullptr ? 0 : 5;
}

int FreeIntVector(int** v) {
  if (v != nullptr) {
    std::free(*v);
    *v = nullptr;
  }
  return 0;
}

int FreeDoubleVector(double** v) {
  if (v != nullptr) {
    std::free(*v);
    *v = nullptr;
  }
  return 0;
}

int AllocDoubleMatrix(int rows, int columns, double*** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (rows <= 0 || columns <= 0) return 5;
  auto** m = static_cast<double**>(std::calloc(rows, sizeof(double*)));
  if (m == nullptr) return 5;
  for (int i = 0; i < rows; ++i) {
    m[i] = static_cast<double*>(std::calloc(columns, sizeof(double)));
    if (m[i] == nullptr) {
      FreeDoubleMatrix(rows, &m);
      return 5;
    }
  }
  *out = m;
  return 0;
}

int FreeDoubleMatrix(int rows, double*** m) {
  if (m == nullptr || *m == nullptr) return 0;
  for (int i = 0; i < rows; ++i) std::free((*m)[i]);
  std::free(*m);
  *m = nullptr;
  return 0;
}

double** MulMat(double** A, double** B, int rows, int inner, int columns) {
  if (A == nullptr || B == nullptr) return nullptr;
  double** C = nullptr;
  if (AllocDoubleMatrix(rows, columns, &C) != 0) return nullptr;
  for (int i = 0; i < rows; ++i)
    for (int l = 0; l < columns; ++l) {
      double sum = 0.0;
      for (int j = 0; j < inner; ++j) sum += A[i][j] * B[j][l];
      C[i][l] = sum;
    }
  return C;
}

int InverseMatrix(double** A, int n, double** result) {
  if (A == nullptr || result == nullptr || n <= 0) return 12;
  // Crout's LU decomposition with implicit scaling and partial pivoting.
  std::vector<std::vector<double>> a(n, std::vector<double>(n));
  std::vector<double> scale(n);
  std::vector<int> index(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i][j] = A[i][j];
  for (int i = 0; i < n; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(a[i][j]));
    if (!(big > 0.0)) return 12;
    scale[i] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int pivot = j;
    for (int i = j; i < n; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const double figure = scale[i] * std::fabs(sum);
      if (figure >= big) {  // the last of equal candidates
        big = figure;
        pivot = i;
      }
    }
    if (pivot != j) {
      std::swap(a[pivot], a[j]);
      scale[pivot] = scale[j];
    }
    index[j] = pivot;
    if (!(std::fabs(a[j][j]) >= 1e-10)) return 12;
    for (int i = j + 1; i < n; ++i) a[i][j] /= a[j][j];
  }
  std::vector<double> b(n);
  for (int column = 0; column < n; ++column) {
    for (int i = 0; i < n; ++i) b[i] = i == column ? 1.0 : 0.0;
    int first = -1;
    for (int i = 0; i < n; ++i) {
      const int ip = index[i];
      double sum = b[ip];
      b[ip] = b[i];
      if (first >= 0) {
        for (int k = first; k < i; ++k) sum -= a[i][k] * b[k];
      } else if (sum != 0.0) {
        first = i;
      }
      b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
      double sum = b[i];
      for (int k = i + 1; k < n; ++k) sum -= a[i][k] * b[k];
      b[i] = sum / a[i][i];
    }
    for (int i = 0; i < n; ++i) result[i][column] = b[i];
  }
  return 0;
}

}  // extern "C"

namespace {

// Mean and standard deviation of one measure; false when the request fails
// or the deviation is not positive.
bool Distribution(double low, double high, int sex, int ageKey, int year, int number, double& mean,
                  double& sd) {
  tMeasureInfo info{};
  info.number = number;
  info.sex = sex;
  info.ageKey = ageKey;
  info.year = year;
  const int r = Get_Mass_Info(&info, low, high);
  if (r == 0) {
    mean = info.parameters[0];
    sd = info.parameters[1];
  }
  Free_Mass_Info(&info);
  return r == 0 && sd > 0.0 && std::isfinite(mean) && std::isfinite(sd);
}

// Matrices freed at the end of a scope, with their row counts.
struct Matrices {
  std::vector<std::pair<int, double**>> owned;
  double** add(int rows, double** m) {
    owned.emplace_back(rows, m);
    return m;
  }
  ~Matrices() {
    for (auto& [rows, m] : owned) FreeDoubleMatrix(rows, &m);
  }
};

// m = R_YX R_XX^-1 z and s = R_YY - R_YX R_XX^-1 R_XY for one Y.
int Conditional(double low, double high, int sex, int ageKey, int year, int nX, const int* X,
                const double* xValues, int Y, double& meanY, double& sdY, double& m, double& s) {
  if (nX <= 0 || X == nullptr || xValues == nullptr) return 8;
  if (!Distribution(low, high, sex, ageKey, year, Y, meanY, sdY)) return 8;
  Matrices mats;
  double** z = mats.add(nX, nullptr);
  if (AllocDoubleMatrix(nX, 1, &mats.owned.back().second) != 0) return 5;
  z = mats.owned.back().second;
  for (int i = 0; i < nX; ++i) {
    double mean = 0.0, sd = 0.0;
    if (!Distribution(low, high, sex, ageKey, year, X[i], mean, sd)) return 8;
    z[i][0] = (xValues[i] - mean) / sd;
  }
  const int y[1] = {Y};
  double** ryy = mats.add(1, Get_Korrel_Info(3, sex, ageKey, nX, X, 1, y));
  double** rxx = mats.add(nX, Get_Korrel_Info(0, sex, ageKey, nX, X, 1, y));
  double** ryx = mats.add(1, Get_Korrel_Info(2, sex, ageKey, nX, X, 1, y));
  if (ryy == nullptr || rxx == nullptr || ryx == nullptr) return 5;
  double** inverse = nullptr;
  if (AllocDoubleMatrix(nX, nX, &inverse) != 0) return 5;
  mats.add(nX, inverse);
  if (InverseMatrix(rxx, nX, inverse) != 0) return 8;
  double** w = mats.add(1, MulMat(ryx, inverse, 1, nX, nX));  // R_YX R_XX^-1
  if (w == nullptr) return 8;
  m = 0.0;
  double q = 0.0;
  for (int i = 0; i < nX; ++i) {
    m += w[0][i] * z[i][0];
    q += w[0][i] * ryx[0][i];
  }
  s = ryy[0][0] - q;
  return 0;
}

}  // namespace

extern "C" {

int Statistik(double low_percentile, double high_percentile, int sex, int ageKey, int year, int nX,
              const int* X, const double* xValues, int nY, const int* Y, double* yResults) {
  if (yResults != nullptr)
    for (int k = 0; k < nY; ++k) yResults[k] = -99.0;
  if (nX <= 0 || nY <= 0 || X == nullptr || xValues == nullptr || Y == nullptr ||
      yResults == nullptr)
    return 8;
  std::vector<double> meanY(nY), sdY(nY), z(nX);
  for (int k = 0; k < nY; ++k)
    if (!Distribution(low_percentile, high_percentile, sex, ageKey, year, Y[k], meanY[k], sdY[k]))
      return 8;
  for (int i = 0; i < nX; ++i) {
    double mean = 0.0, sd = 0.0;
    if (!Distribution(low_percentile, high_percentile, sex, ageKey, year, X[i], mean, sd)) return 8;
    z[i] = (xValues[i] - mean) / sd;
  }
  Matrices mats;
  double** rxx = mats.add(nX, Get_Korrel_Info(0, sex, ageKey, nX, X, nY, Y));
  double** ryx = mats.add(nY, Get_Korrel_Info(2, sex, ageKey, nX, X, nY, Y));
  if (rxx == nullptr || ryx == nullptr) return 5;
  double** inverse = nullptr;
  if (AllocDoubleMatrix(nX, nX, &inverse) != 0) return 5;
  mats.add(nX, inverse);
  const int r = InverseMatrix(rxx, nX, inverse);
  if (r != 0) return r;
  double** zc = nullptr;
  if (AllocDoubleMatrix(nX, 1, &zc) != 0) return 5;
  mats.add(nX, zc);
  for (int i = 0; i < nX; ++i) zc[i][0] = z[i];
  double** v = mats.add(nX, MulMat(inverse, zc, nX, nX, 1));
  if (v == nullptr) return 8;
  double** u = mats.add(nY, MulMat(ryx, v, nY, nX, 1));
  if (u == nullptr) return 8;
  for (int k = 0; k < nY; ++k) yResults[k] = meanY[k] + sdY[k] * u[k][0];
  return 0;
}

int VarBedVerteilung(double first_percentile, double second_percentile, int sex, int ageKey,
                     int year, int nX, const int* X, const double* xValues, int Y, double* atSecond,
                     double* atFirst) {
  if (atSecond != nullptr) *atSecond = -99.0;
  if (atFirst != nullptr) *atFirst = -99.0;
  if (atSecond == nullptr || atFirst == nullptr) return 8;
  double meanY = 0.0, sdY = 0.0, m = 0.0, s = 0.0;
  const int r = Conditional(first_percentile, second_percentile, sex, ageKey, year, nX, X, xValues,
                            Y, meanY, sdY, m, s);
  if (r != 0) return r;
  double v1 = 0.0, v2 = 0.0;
  if (inverf(first_percentile / 100.0, m, s, &v1) != 0 ||
      inverf(second_percentile / 100.0, m, s, &v2) != 0)
    return 8;
  *atSecond = v2 * sdY + meanY;
  *atFirst = v1 * sdY + meanY;
  return 0;
}

int ParamBedVert(double low_percentile, double high_percentile, int sex, int ageKey, int year,
                 int nX, const int* X, const double* xValues, int Y, double* mean, double* spread) {
  if (mean == nullptr || spread == nullptr) return 8;
  double meanY = 0.0, sdY = 0.0, m = 0.0, s = 0.0;
  const int r = Conditional(low_percentile, high_percentile, sex, ageKey, year, nX, X, xValues, Y,
                            meanY, sdY, m, s);
  if (r != 0) return r;
  *mean = m * sdY + meanY;
  *spread = s * sdY;
  return 0;
}

}  // extern "C"
