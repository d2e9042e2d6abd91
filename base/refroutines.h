// Small numerical routines in the style of the numerical library: every
// argument, scalars included, is passed by reference, results and status
// flags are written through the arguments, and the arrays of the
// descriptions are indexed from 1.  Points and vectors are three doubles.
#ifndef KORVEL_BASE_REFROUTINES_H
#define KORVEL_BASE_REFROUTINES_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// The machine precision the optimisers assume: 1e-14.
double epsmch(void);

// Index list: mode 0 sets m = 0; mode 1 sets ind(i) = i for i = 1 … n and
// m = n.  error = 0, or 1 for any other mode (nothing else written).
void inind(const int* n, int* m, int* ind, const int* mode, int* error);

// Sets n elements x(1), x(1 + inc), … to value (nothing for n ≤ 0; inc > 0).
void iset(const int* n, const int* value, int* x, const int* inc);
void dset(const int* n, const double* value, double* x, const int* inc);

// b(i, j) = a(j, i) for i = 1 … n, j = 1 … m: a is m × n by columns with
// leading dimension lda, b is n × m with leading dimension ldb.
void dtrans(const int* lda, const int* ldb, const int* m, const int* n, const double* a, double* b);

// y = factor·x over n elements with increments incx and incy; a negative
// increment starts at element 1 + (1 − n)·inc and steps backwards.
void dscalcopy(const int* n, const double* factor, const double* x, const int* incx, double* y,
               const int* incy);

// Line through two points: origin = p1, direction = the unit vector to p2.
// error1 = 1 (nothing else written) when the points are at most 0.001
// apart; error2 is always 0.
void rbrg2p(const double* p1, const double* p2, double* origin, double* direction, int* error1,
            int* error2);

// Plane through three points: origin = the foot of the perpendicular from
// the coordinate origin, u and v unit vectors in the plane (u × v = n unless
// the normal is within 1e-5 of ±z, where u = x and v = y).  error1 = 2 when
// two points are within 1e-5, 1 when the points are collinear; outputs are
// then not written.  error2 is always 0.
void rbre3p(const double* p1, const double* p2, const double* p3, double* origin, double* u,
            double* v, int* error1, int* error2);

// Circle through three points: centre and radius (both 0 after the errors
// of rbre3p, which it shares).
void rbrmk3(const double* p1, const double* p2, const double* p3, double* centre, double* radius,
            int* error1, int* error2);

// Point-and-axes form of the plane n·x = d held by `plane` (a GT_PLANE in
// normal form): `result` (a GT_PLANE) receives the point of the plane nearest
// the coordinate origin, n·d/|n|², two unit axes u and v = n × u normalised
// (u = (n_y, -n_x, 0) normalised, or (1, 0, 0) for a normal within 0.001 of
// the z axis), and n unchanged.  0; 3000 for a null argument; 3002 for an
// object of another type or a normal shorter than 0.001 (result untouched).
int rbrenaC(const kvs_geometry_object* plane, kvs_geometry_object* result);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_BASE_REFROUTINES_H
