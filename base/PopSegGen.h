// Population segments: for n correlated normal variables with mean 0 and a
// wanted share of the population, finds one scale x such that the share of
// samples whose every variable lies in its interval for x equals the wanted
// share, and writes the interval bounds.
//
// Kinds of a variable (v the sample value, lo/up its given bounds, m their
// mean), with the bounds written on success:
//   1  −x ≤ v ≤ x                          lower = −x, upper = x
//   4  lo ≤ v ≤ up                         none
//   5  max(−x, lo) ≤ v ≤ x                 lower = max(−x, lo), upper = x
//   6  −x ≤ v ≤ min(x, up)                 lower = −x, upper = min(x, up)
//   8  v ≤ x                               upper = x
//   9  v ≥ −x                              lower = −x
//  10  lo − x·(up−lo) ≤ v ≤ up + x·(up−lo)  both
//  11  lo ≤ v ≤ min(lo + x, up)            upper = min(lo + x, up)
//  12  max(up − x, lo) ≤ v ≤ up            lower = max(up − x, lo)
//  21  lo ≤ v ≤ x                          upper = x   (22 when lo > 0)
//  22  lo ≤ v ≤ lo + x                     upper = lo + x
//  31  −x ≤ v ≤ up                         lower = −x  (32 when up < 0)
//  32  up − x ≤ v ≤ up                     lower = up − x
//  71  max(−x, lo) ≤ v ≤ min(x, up)        both
//  72  max(m − x, lo) ≤ v ≤ min(m + x, up)  both
// Any other kind never counts.
#ifndef KORVEL_BASE_POPSEGGEN_H
#define KORVEL_BASE_POPSEGGEN_H

// Status codes of PopSegGen.
enum {
  POPSEG_OK = 0,
  POPSEG_NO_MEMORY = 1,
  POPSEG_NO_BRACKET = 2,
  POPSEG_NO_ROOT = 3,
  POPSEG_EMPTY_RANGE = 11,
  POPSEG_BAD_SHARE = 12,
};

// Finds the scale for the wanted share (0.01 … 0.99) by sampling `samples`
// vectors with the given covariance (n rows of n), and writes the bounds of
// the table above into lower and upper (other entries keep their values).
// Returns 0; 1 out of memory; 2 no bracketing interval; 3 root finder
// failed; 11 a variable of kind 4, 10, 11, 12, 71 or 72 with upper ≤ lower;
// 12 share outside [0.01, 0.99].  Not re-entrant.
int PopSegGen(int n, int samples, const int* kind, double share, double** covariance, double* lower,
              double* upper);

#endif  // KORVEL_BASE_POPSEGGEN_H
