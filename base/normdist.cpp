// Normal distribution functions.
#include "base/normdist.h"

#include <cblas.h>

#include <cmath>

#include "base/matrix_NxM.h"
#include "base/sym_eigen.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.41421356237309504880;
constexpr double kSqrt2Pi = 2.50662827463100050242;
}  // namespace

// The polynomials give z, the probability that a standard normal value lies within |x| of 0; the
// return line turns it into one side. For x = 1, y is 0.5 and z about 0.6827, so the result is
// 0.8413, and 0.1587 for x = -1.
double StandardNormDist(double x) {
  double z;
  if (x == 0.0) {
    z = 0.0;
  } else {
    double y = std::fabs(x) / 2.0;
    if (y >= 3.0) {
      z = 1.0;
    } else if (y < 1.0) {
      const double w = y * y;
      z = ((((((((0.000124818987 * w - 0.001075204047) * w + 0.005198775019) * w - 0.019198292004) *
                   w +
               0.059054035642) *
                  w -
              0.151968751364) *
                 w +
             0.319152932694) *
                w -
            0.531923007300) *
               w +
           0.797884560593) *
          y * 2.0;
    } else {
      y -= 2.0;
      z = (((((((((((((-0.000045255659 * y + 0.000152529290) * y - 0.000019538132) * y -
                     0.000676904986) *
                        y +
                    0.001390604284) *
                       y -
                   0.000794620820) *
                      y -
                  0.002034254874) *
                     y +
                 0.006549791214) *
                    y -
                0.010557625006) *
                   y +
               0.011630447319) *
                  y -
              0.009279453341) *
                 y +
             0.005353579108) *
                y -
            0.002141268741) *
               y +
           0.000535310849) *
              y +
          0.999936657524;
    }
  }
  return x > 0.0 ? (1.0 + z) / 2.0 : (1.0 - z) / 2.0;
}

double norm_gauss(double x, double mean, double sigma) {
  const double u = (x - mean) / (kSqrt2 * sigma);
  return std::exp(-u * u);
}

double derfe(double x, double mean, double sigma) { return StandardNormDist((x - mean) / sigma); }

// sigma must be positive. The starting formula covers one tail, so the smaller of p and 1 - p goes
// in and sign picks the side of the mean: p = 0.975 gives tail 0.025, t about 2.716 and a start
// near mean + 1.960 sigma.
int inverf(double p, double mean, double sigma, double* x) {
  if (!(p > 0.0 && p < 1.0)) return 1;  // also refuses NaN
  const double q = 1.0 - p;
  double tail;
  double sign;
  if (q <= 0.5) {
    tail = q;
    sign = 1.0;
  } else {
    tail = p;
    sign = -1.0;
  }
  // Abramowitz and Stegun 26.2.23 as the start, then Newton steps.
  const double t = std::sqrt(-2.0 * std::log(tail));
  const double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                           (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
  double xv = mean + sigma * sign * z;
  double e = derfe(xv, mean, sigma) - p;
  for (int step = 0; std::fabs(e) > 1e-10 && step < 9; ++step) {
    // The divisor is the normal density at xv, which is the derivative of derfe by x.
    xv -= e / (norm_gauss(xv, mean, sigma) / (sigma * kSqrt2Pi));
    e = derfe(xv, mean, sigma) - p;
  }
  *x = xv;
  return 0;
}

double Mnd_sphere(int n, double x) {
  // Surface of the unit sphere in n dimensions over (2π)^(n/2).
  const double half = n / 2.0;
  const double surface = n * std::exp(half * std::log(kPi) - logGamma(half + 1.0));
  const double factor = surface / std::pow(2.0 * kPi, half);
  // m = (n−2)(n−4)…, and l = m·Σk x^(2k)/(2·4·…·2k) for even n or
  // m·Σk x^(2k)/(3·5·…·(2k+1)) for odd n, k = 0 … ⌊(n−2)/2⌋, by Horner in x².
  double m = 1.0;
  for (int j = n - 2; j > 0; j -= 2) m *= j;
  const int odd = n % 2;
  // Integer division would turn n = 1 into kmax 0. The explicit -1 keeps l at 0, so the result is
  // 2Φ(x) - 1.
  const int kmax = (n - 2) >= 0 ? (n - 2) / 2 : -1;
  const double x2 = x * x;
  double l = 0.0;
  if (kmax >= 0) {
    // coef is divided down to the coefficient of the highest power, then multiplied back one
    // factor per Horner step. For n = 4, m is 2, coef 1 and l = x² + 2, giving 1 - g(1 + x²/2).
    double coef = m;
    for (int k = 1; k <= kmax; ++k) coef /= (2 * k + odd);
    l = coef;
    for (int k = kmax; k >= 1; --k) {
      coef *= (2 * k + odd);  // coefficient of x^(2(k−1))
      l = l * x2 + coef;
    }
  }
  const double g = std::exp(-x2 / 2.0);
  if (n % 2 == 0) return factor * (m - g * l);
  return factor * (-g * x * l - kSqrt2Pi * (0.5 - StandardNormDist(x)) * m);
}

// Expresses p in the eigenvector axes and divides each coordinate by the standard deviation there,
// which turns the ellipsoid into a sphere. The eigenvalues must be positive. Covariance diag(4, 1)
// and p = (2, 0) give length 1 and probability 1 - exp(-0.5), about 0.393.
int Mnd_Ellipsoid(int n, const double* p, double** covariance, double* eigenvalues, double* work1,
                  double* work2, double** work, double* probability) {
  if (Diag_SymMat(n, covariance, eigenvalues, work1) != 0) return 1;
  // Transposed, each eigenvector is a row, so the dot product can use stride 1.
  dmat_trans(n, n, covariance, work);
  for (int i = 0; i < n; ++i)
    work2[i] = cblas_ddot(n, work[i], 1, p, 1) / std::sqrt(eigenvalues[i]);
  *probability = Mnd_sphere(n, dvec_norm(n, work2));
  return 0;
}
