// Normal distribution functions: the standard normal distribution function,
// the Gaussian bell, the distribution function and quantile of N(mean,
// sigma²), and the probabilities that a multivariate normal vector lies in
// a sphere or in the ellipsoid of constant density through a point.
#ifndef KORVEL_BASE_NORMDIST_H
#define KORVEL_BASE_NORMDIST_H

// Φ(x), by the polynomial approximations of ACM Algorithm 209 (absolute
// error about 1e-9); exactly 0 or 1 for |x| ≥ 6.
double StandardNormDist(double x);

// exp(−((x − mean)/(√2·sigma))²): the Gaussian without its normalising
// factor (1 at the mean).
double norm_gauss(double x, double mean, double sigma);

// Φ((x − mean)/sigma).
double derfe(double x, double mean, double sigma);

// Quantile: writes x with Φ((x − mean)/sigma) = p.  Returns 0, or 1 when p
// is not inside (0, 1) (x then not written).
int inverf(double p, double mean, double sigma, double* x);

// Probability that a standard normal vector of n components has length at
// most x (chi-square distribution with n degrees of freedom at x²).
double Mnd_sphere(int n, double x);

// Probability that a normal vector with mean 0 and the given covariance
// (n rows of n; overwritten by its eigenvectors) lies inside the ellipsoid
// of constant density through p.  eigenvalues, work1, work2 and work (n
// rows of n) are caller scratch.  Returns 0, or 1 when the eigen
// decomposition does not converge (probability not written).
int Mnd_Ellipsoid(int n, const double* p, double** covariance, double* eigenvalues, double* work1,
                  double* work2, double** work, double* probability);

#endif  // KORVEL_BASE_NORMDIST_H
