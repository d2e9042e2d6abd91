// Uniform and normal random numbers, the Cholesky factor of a covariance
// matrix, correlated normal vectors, and Monte Carlo estimates of the
// probability that a normal vector with mean 0 falls into a box.
//
// The generators keep their state in module-level variables (shuffle table,
// last output, cached normal value, the vector generator's seed): one
// caller at a time.  Matrices are n row pointers to n doubles; of a factor
// only the lower triangle with the diagonal is written and read.
#ifndef KORVEL_BASE_RANDGEN_H
#define KORVEL_BASE_RANDGEN_H

// Next uniform deviate in (0, 1): minimal standard generator (16807 modulo
// 2^31 − 1) with a 32-entry shuffle.  A seed ≤ 0, or the first call ever,
// restarts the sequence; *seed is updated on every call.
double UniformRandomGen1(int* seed);

// Next standard normal deviate (polar method).  Deviates come in pairs: the
// second of a pair is cached (for all seeds) and returned by the next call.
double NormalRandomGen1(int* seed);

// Lower-triangular l with l·lᵀ = a for a symmetric positive-definite a.
void LowTriMat(int n, double** a, double** l);

// Draws n standard normal deviates into z and sets x = l·z.  When *state is
// 1 the sequence restarts and *state becomes 2.
void MultiNormalRandomVector(int n, double** l, double* x, double* z, int* state);

// Estimates of P(X_k ≤ b_k for all k), P(X_k ≥ b_k for all k) and
// P(lower_k ≤ X_k ≤ upper_k for all k) for X normal with mean 0 and the
// given covariance, from `samples` draws of a restarted sequence.  l
// receives the covariance factor; x and z are caller scratch of n doubles.
double NormProbImportSampllowTail(int n, int samples, double** covariance, double** l,
                                  const double* b, double* x, double* z);
double NormProbImportSamplupTail(int n, int samples, double** covariance, double** l,
                                 const double* b, double* x, double* z);
double NormProbImportSamplgeneral(int n, int samples, double** covariance, double** l,
                                  const double* lower, const double* upper, double* x, double* z);

// The same with one condition per component: kind 1 X_k ≤ upper_k, 2
// X_k ≥ lower_k, 3 lower_k ≤ X_k ≤ upper_k, 4 none; any other kind is never
// satisfied.
double MultivarNormProbDist(int n, int samples, const unsigned* kind, double** covariance,
                            double** l, const double* lower, const double* upper, double* x,
                            double* z);

#endif  // KORVEL_BASE_RANDGEN_H
