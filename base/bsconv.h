// Conversion of B-spline curves and tensor-product surfaces into piecewise
// polynomials in power form.
//
// Every non-empty knot interval [t(i), t(i+1)] (a curve segment, or a surface
// patch in each direction) gets the coefficients of its polynomial in the
// local parameter s = (t - t(i)) / (t(i+1) - t(i)), which runs from 0 to 1
// across the interval.  Knot vectors hold NCP + K non-decreasing values for
// NCP control points of order K (degree K - 1); orders go up to 16.
//
// Numeric-routine conventions: every argument by address, indices from 1,
// arrays by columns with a leading dimension, the result code last.  Traces go
// to the trace channel (base/wrunit.h): "START OF ..." above message level
// 30, "END OF ... WITH ERROR FLAG OF" at 30 and above.  Code 99: the message
// level could not be read.  None of the routines is reentrant.
#ifndef KORVEL_BASE_BSCONV_H
#define KORVEL_BASE_BSCONV_H

#include <cstdint>

extern "C" {

// The K x K matrix M (leading dimension LDM) that turns the control points
// IL-K+1 .. IL into the power coefficients on knot interval IL: M(j, r) is the
// coefficient of s^(r-1) of the basis function of control point IL-K+j.
// IFAIL: 1 K outside 1..16; 2 LDM > 16; 3 K > LDM; 4 the interval is empty,
// or the knots t(IL-K+1) .. t(IL+K) are not finite and non-decreasing.
// Used by the two converters below.
void BSMASE(const std::int32_t* ldm, const std::int32_t* ncp, const std::int32_t* k,
            const std::int32_t* il, const double* knots, double* m, std::int32_t* ifail);

// Curve: CP holds NDIM coordinates per control point (NDIM x NCP).  COEF
// (LDCOEF x NDIM) receives in row (g-1)*K + r the coefficient of s^(r-1) of
// segment g; BREAK the NSEG + 1 breakpoints (the last one the right end of
// the last segment).
// IFAIL: 1 K outside 1..16 or NCP > 200000; 3 K > KMAX or NCP > NMAX; 4 no
// segment; 5 a segment's knots are unusable (see BSMASE); 6 LDCOEF < NSEG*K
// (COEF untouched).
void bscvcn(const std::int32_t* ndim, const std::int32_t* kmax, const std::int32_t* nmax,
            const std::int32_t* ldcoef, const std::int32_t* ncp, const std::int32_t* k,
            const double* knots, const double* cp, double* coef, std::int32_t* nseg, double* brk,
            std::int32_t* ifail);

// Surface: CP(d, jv, iu) with the v index before the u index and leading
// dimension NMAX for the v index.  An interval of length 1e-14 or less
// counts as empty.  Patches follow each other with u fastest, KU*KV rows
// each; within a patch the coefficient of su^(s-1)*sv^(r-1) is in row
// s + (r-1)*KU.  KUARR and KVARR receive KU and KV for each patch.
// IFAIL: 1 KU or KV outside 1..16; 2 NU or NV > 100000; 4 KU or KV > KMAX;
// 5 NU or NV > NMAX; 6 no segment in u; 7 none in v; 8 a patch's knots are
// unusable (see BSMASE); 10 LDCOEF < NCOEF (COEF untouched).
void bssucn(const std::int32_t* ndim, const std::int32_t* kmax, const std::int32_t* nmax,
            const std::int32_t* ldcoef, const std::int32_t* ku, const std::int32_t* kv,
            const std::int32_t* nu, const std::int32_t* nv, const double* uknots,
            const double* vknots, const double* cp, std::int32_t* nsegu, std::int32_t* nsegv,
            double* ubreak, double* vbreak, std::int32_t* kuarr, std::int32_t* kvarr,
            std::int32_t* ncoef, double* coef, std::int32_t* ifail);

}  // extern "C"

#endif  // KORVEL_BASE_BSCONV_H
