// Root-free Cholesky factorisation A = L·D·Lᵀ and its modifications.
//
// The factors share one N x N array stored by columns with leading dimension
// LDA (indices from 1): D(j) = A(j,j) and the strictly lower part of the unit
// lower triangular L below the diagonal; the unit diagonal is implied and the
// upper triangle is never read.  Every argument is passed by address; the
// result flag comes last:
//   0 done; 1 CHZ01: not positive definite, CHUP02: the forward solve failed,
//   CHUP03: K outside 1..N; 2 CHUP03: the update of the reduced factors
//   failed; -i CHUP01/CHUP02: D(i) too small (A unchanged); 99 a trace write
//   failed or the message level could not be read (the work was done).
// Traces go to the trace channel (base/wrunit.h) at message level 100 or
// above; the failure texts are written at any level.
#ifndef KORVEL_BASE_CHOLESKY_H
#define KORVEL_BASE_CHOLESKY_H

#include <cstdint>

extern "C" {

// Factorises the symmetric matrix in the lower triangle of A in place.
// Stops at the first pivot at or below 2·epsmch with flag 1; the columns
// before it then hold their factors.
void CHZ01(const std::int32_t* lda, const std::int32_t* n, double* a, std::int32_t* iflag);

// Solves L·D·Lᵀ·x = b; y is work.
void CHZ03(const std::int32_t* lda, const std::int32_t* n, const double* a, const double* b,
           double* x, double* y, std::int32_t* iflag);

// Solves L·y = b (forward substitution; D is not used).
void CHZ04(const std::int32_t* lda, const std::int32_t* n, const double* a, const double* b,
           double* y, std::int32_t* iflag);

// Factors of A + v·vᵀ; p is work.
void CHUP01(const std::int32_t* lda, const std::int32_t* n, double* a, const double* v, double* p,
            std::int32_t* iflag);

// Factors of A − v·vᵀ; p receives L⁻¹·v, w is work.  A downdate that would
// leave the matrix indefinite is refused without a flag (A unchanged).
void CHUP02(const std::int32_t* lda, const std::int32_t* n, double* a, const double* v, double* p,
            double* w, std::int32_t* iflag);

// Factors of order N−1 of the matrix without row and column K; v, p work.
void CHUP03(const std::int32_t* lda, const std::int32_t* n, double* a, const std::int32_t* k,
            double* v, double* p, std::int32_t* iflag);

}  // extern "C"

#endif  // KORVEL_BASE_CHOLESKY_H
