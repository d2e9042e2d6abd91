// Calibration: the rotation, uniform scale and translation that carry a
// second set of measured points onto a first in the least-squares sense, or,
// in direction mode, the rotation that carries a second set of directions
// onto a first.
//
// The scale is the mean ratio of corresponding pairwise distances (1 when all
// distances agree within the tolerance); the rotation Rz(γ)·Ry(β)·Rx(α) is
// fitted by the bounded quasi-Newton minimiser (base/quasinewton.h) to the
// centred points, started from the rotation between two frames spanned by
// the best-conditioned pair of points.  Non-reentrant: one calibration at a
// time per process.
#ifndef KORVEL_BASE_CALIB_H
#define KORVEL_BASE_CALIB_H

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// Finds M (a 4×4 matrix of the MAT_ functions, row by row) with M·Q(i) ≈ P(i)
// and the scale for n point pairs (directionMode 0) or direction pairs
// (non-zero: no translation, scale 1).  tol is the relative tolerance of the
// distance comparison.  Result: 0 success (M and scale written); 1 memory
// exhausted; 5 two points of P or of Q closer than 1e-6; 7 n < 3; 8 P
// collinear; 9 distances disagree beyond tol even after scaling; 10 no
// reference frame; 11 no start angles or the minimisation failed.  On every
// failure M and scale are left unwritten and nothing stays allocated.  The
// trace level of the numeric routines is 0 afterwards.
int MAT_CalcCalibration(int n, int directionMode, const t3DPoint* P, const t3DPoint* Q, double tol,
                        double* M, double* scale);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_CALIB_H
