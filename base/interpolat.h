// Interpolation of vector-valued data at scattered points of a space of any
// dimension by compactly supported radial basis functions (Wendland's
// φ(t) = (1 − t)⁴·(4t + 1) with a support radius per data point), with a
// space-partition tree that finds the data points that matter at an
// evaluation point.
#ifndef KORVEL_BASE_INTERPOLAT_H
#define KORVEL_BASE_INTERPOLAT_H

#include "base/matrix_NxM.h"

// The caller's description of the data; the caller keeps ownership.
struct tInterpolationSetup {
  int dimension;       // input coordinates d
  int outputCount;     // values per point m
  int pointCount;      // data points n
  tMatrixNxM* points;  // d × n: column i holds the coordinates of point i
  tMatrixNxM* values;  // m × n: column i holds the m values at point i
  tMatrixNxM* ranges;  // 2 × d: lower (row 0) and upper (row 1) bound per coordinate
};

// Node of the partition tree; leaves keep the indices of their points.
struct tInterpolationNode {
  int* points;        // indices of the points held (leaves only)
  int count;          // points held
  int capacity;       // room in points (grown in steps of 30)
  tMatrixNxM* box;    // 2 × d: minima and maxima of the held points
  int splitCoord;     // coordinate of the split (split nodes only)
  double splitValue;  // split value
  tInterpolationNode* low;
  tInterpolationNode* high;
  tInterpolationNode* parent;
};

// The interpolant, owned by this module.
struct tInterpolation {
  int d;               // input coordinates
  int m;               // values per point
  int n;               // data points
  tMatrixNxM* data;    // d × n transformed, normalised coordinates
  tMatrixNxM* minmax;  // 2 × d: minima and maxima of the transformed coordinates
  tMatrixNxM* ranges;  // copy of the caller's ranges (kept, not used)
  double* radius;      // support radius per data point
  tMatrixNxM* coef;    // n × m coefficients
  double* work;        // d doubles: the transformed evaluation point
  tInterpolationNode* root;
};

// Result codes of MAT_InitInterpolation.
enum {
  INTERPOL_OK = 0,
  INTERPOL_NO_MEMORY = 1,
  INTERPOL_INVALID_SETUP = 4,
  INTERPOL_COINCIDENT_POINTS = 5,
};

// Builds the interpolant.  Returns 0 and the handle in *out; 4 for an invalid
// setup (non-positive counts, missing or mis-sized matrices, an upper range
// bound below the lower one); 1 when memory runs out; 5 when two data points
// coincide after the transformation.  On failure nothing stays allocated and
// *out is not written.  A single data point gets the support radius 1.
int MAT_InitInterpolation(const tInterpolationSetup* setup, tInterpolation** out);

// Evaluates at x (d doubles).  Flag bit 1: the m values into values.  Flag
// bit 2: gradient (d × m) row k receives the derivatives of the m values by
// coordinate k; with a mask, only rows whose mask entry is non-zero (the
// others stay 0).  Returns the number of data points of the leaf searched.
// Allocates nothing; writes the handle's work vector.
int MAT_EvalInterpolation(tInterpolation* ip, const double* x, unsigned flags, const int* mask,
                          double* values, tMatrixNxM* gradient);

// Frees the handle and everything it holds; accepts null.  Returns 0.
int MAT_CleanupInterpolation(tInterpolation* ip);

#endif  // KORVEL_BASE_INTERPOLAT_H
