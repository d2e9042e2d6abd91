// Random numbers and Monte Carlo probabilities.
#include "base/randgen.h"

#include <cmath>

namespace {

constexpr int kA = 16807;
constexpr int kM = 2147483647;
constexpr int kQ = 127773;  // kM / kA
constexpr int kR = 2836;    // kM % kA
constexpr int kTable = 32;
constexpr int kDiv = 1 + (kM - 1) / kTable;  // 2^26
constexpr double kScale = 1.0 / kM;
const double kBelowOne = std::nextafter(1.0, 0.0);

int g_shuffle[kTable];
int g_last = 0;  // last output of the shuffle; 0 before the first call
bool g_have_normal = false;
double g_cached_normal = 0.0;
int g_vector_seed = 0;

// One step of the congruential generator, by Schrage's decomposition.
void Step(int* seed) {
  const int k = *seed / kQ;
  *seed = kA * (*seed - k * kQ) - kR * k;
  if (*seed < 0) *seed += kM;
}

using Condition = bool (*)(int k, double v, const void* data);

// Fraction of `samples` draws whose every component satisfies `holds`.
double Estimate(int n, int samples, double** covariance, double** l, double* x, double* z,
                Condition holds, const void* data) {
  int state = 1;
  LowTriMat(n, covariance, l);
  int count = 0;
  for (int s = 0; s < samples; ++s) {
    MultiNormalRandomVector(n, l, x, z, &state);
    bool inside = true;
    for (int k = 0; k < n && inside; ++k) inside = holds(k, x[k], data);
    if (inside) ++count;
  }
  return static_cast<double>(count) / samples;
}

struct Bounds {
  const double* lower;
  const double* upper;
  const unsigned* kind;
};

}  // namespace

double UniformRandomGen1(int* seed) {
  if (*seed <= 0 || g_last == 0) {
    *seed = (-*seed < 1) ? 1 : -*seed;
    for (int j = kTable + 7; j >= 0; --j) {
      Step(seed);
      if (j < kTable) g_shuffle[j] = *seed;
    }
    g_last = g_shuffle[0];
  }
  Step(seed);
  const int j = g_last / kDiv;
  g_last = g_shuffle[j];
  g_shuffle[j] = *seed;
  const double u = kScale * g_last;
  return u > kBelowOne ? kBelowOne : u;
}

double NormalRandomGen1(int* seed) {
  if (g_have_normal) {
    g_have_normal = false;
    return g_cached_normal;
  }
  double a, b, s;
  do {
    a = 2.0 * UniformRandomGen1(seed) - 1.0;
    b = 2.0 * UniformRandomGen1(seed) - 1.0;
    s = a * a + b * b;
  } while (s >= 1.0 || s == 0.0);
  const double f = std::sqrt(-2.0 * std::log(s) / s);
  g_cached_normal = a * f;
  g_have_normal = true;
  return b * f;
}

void LowTriMat(int n, double** a, double** l) {
  const double root = std::sqrt(a[0][0]);
  for (int i = 0; i < n; ++i) l[i][0] = a[i][0] / root;
  for (int i = 1; i < n; ++i) {
    for (int j = 1; j < i; ++j) {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= l[i][k] * l[j][k];
      l[i][j] = sum / l[j][j];
    }
    double sum = a[i][i];
    for (int k = 0; k < i; ++k) sum -= l[i][k] * l[i][k];
    l[i][i] = std::sqrt(sum);
  }
}

void MultiNormalRandomVector(int n, double** l, double* x, double* z, int* state) {
  if (*state == 1) {
    g_vector_seed = -1;
    *state = 2;
  }
  for (int i = 0; i < n; ++i) z[i] = NormalRandomGen1(&g_vector_seed);
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j <= i; ++j) sum += l[i][j] * z[j];
    x[i] = sum;
  }
}

double NormProbImportSampllowTail(int n, int samples, double** covariance, double** l,
                                  const double* b, double* x, double* z) {
  return Estimate(
      n, samples, covariance, l, x, z,
      [](int k, double v, const void* d) { return v <= static_cast<const double*>(d)[k]; }, b);
}

double NormProbImportSamplupTail(int n, int samples, double** covariance, double** l,
                                 const double* b, double* x, double* z) {
  return Estimate(
      n, samples, covariance, l, x, z,
      [](int k, double v, const void* d) { return v >= static_cast<const double*>(d)[k]; }, b);
}

double NormProbImportSamplgeneral(int n, int samples, double** covariance, double** l,
                                  const double* lower, const double* upper, double* x, double* z) {
  const Bounds bounds{lower, upper, nullptr};
  return Estimate(
      n, samples, covariance, l, x, z,
      [](int k, double v, const void* d) {
        const auto* bb = static_cast<const Bounds*>(d);
        return bb->lower[k] <= v && v <= bb->upper[k];
      },
      &bounds);
}

double MultivarNormProbDist(int n, int samples, const unsigned* kind, double** covariance,
                            double** l, const double* lower, const double* upper, double* x,
                            double* z) {
  const Bounds bounds{lower, upper, kind};
  return Estimate(
      n, samples, covariance, l, x, z,
      [](int k, double v, const void* d) {
        const auto* bb = static_cast<const Bounds*>(d);
        switch (bb->kind[k]) {
          case 1:
            return v <= bb->upper[k];
          case 2:
            return v >= bb->lower[k];
          case 3:
            return bb->lower[k] <= v && v <= bb->upper[k];
          case 4:
            return true;
          default:
            return false;
        }
      },
      &bounds);
}
