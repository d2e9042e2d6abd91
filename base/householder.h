// Householder QR decomposition with column pivoting and the solvers built on
// it (least squares, minimum norm, rank-revealing solves, inverse).
//
// Every argument is passed by address; matrices are stored by columns with
// leading dimension LDA, indices from 1.  A HHDECO decomposition of an M x N
// matrix (M >= N) keeps the reflection vectors on and below the diagonal of
// A, the strictly upper part of R above it, R's diagonal in ALPHA and in
// IPIVOT(k) the original number of the column now at position k.  HHDECT
// holds the same for the transpose of an M x N matrix with M < N, with the
// reflections in the rows.  The routines that copy their input work in
// static 100 x 100 matrices and are not reentrant.  Nothing is written to
// any output.  A rank tolerance TOL of 1 or more is replaced by 1e-12 in the
// caller's variable.
#ifndef KORVEL_BASE_HOUSEHOLDER_H
#define KORVEL_BASE_HOUSEHOLDER_H

#include <cstdint>

extern "C" {

// QR with column pivoting in place.  IERR 0; 1 when M < N (nothing changed).
// A column whose remaining sum of squares is below 1e-12 ends the work with
// zeros in ALPHA from there on.
void HHDECO(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, double* a,
            double* alpha, std::int32_t* ipivot, double* sum, std::int32_t* ierr);

// y = Qᵀ·b with the reflections of HHDECO.  IERR 0; 1 when M < N.
void HHQTB(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, const double* qr,
           const double* alpha, const double* b, double* y, std::int32_t* ierr);

// Least-squares solution from a HHDECO decomposition; y is work (M).
void HHSOLV(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, const double* qr,
            const double* alpha, const std::int32_t* ipivot, const double* b, double* x, double* y,
            std::int32_t* ierr);

// HHDECO of the transpose of an M x N matrix with M < N.  IERR 0; 2 when
// M >= N; 1 when N > 100; 11 when the decomposition refused.
void HHDECT(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, double* a,
            double* alpha, std::int32_t* ipivot, double* sum, std::int32_t* ierr);

// y = Q·b with the reflections of HHDECT.  IERR 0; 1 when M >= N.
void HHQVEC(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, const double* qr,
            const double* alpha, const double* b, double* y, std::int32_t* ierr);

// Minimum-norm solution of an underdetermined system from HHDECT; y work (N).
// IERR 0; 1 when N <= M.
void HHMNSO(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, const double* qr,
            const double* alpha, const std::int32_t* ipivot, const double* b, double* x, double* y,
            std::int32_t* ierr);

// A·x = b of any shape with a full-rank test, A decomposed in place.  IERR 0;
// 1 rank below full (x = 0); 2 decomposition failed; 3 solution failed;
// 4 LDA > 100.
void HHLSQ(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n, double* a,
           const double* b, double* x, double* tol, std::int32_t* ierr);

// Rank-revealing minimum-norm least-squares solution; A is not changed.
// IERR 0; 1 rank 0; 2 internal failure; 3 second decomposition
// ill-conditioned (solution delivered); 10 more than 100 rows (M >= N) or
// columns (M < N).
void HHLSQR(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n,
            std::int32_t* krank, const double* a, const double* b, double* x, double* tol,
            std::int32_t* ierr);
// The halves of HHLSQR for M >= N and M < N, with detailed codes 0..10.
void HHLSOV(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n,
            std::int32_t* krank, const double* a, const double* b, double* x, double* tol,
            std::int32_t* ierr);
void HHLSUN(const std::int32_t* lda, const std::int32_t* m, const std::int32_t* n,
            std::int32_t* krank, const double* a, const double* b, double* x, double* tol,
            std::int32_t* ierr);

// Inverse of a square matrix (A is decomposed in place).  IERR 0; 1 singular
// to TOL; 2 decomposition failed; 3 a solve failed; 4 LDA > 100 or N > LDA.
void HHINV(const std::int32_t* lda, const std::int32_t* n, double* a, double* tol, double* ainv,
           std::int32_t* ierr);

}  // extern "C"

#endif  // KORVEL_BASE_HOUSEHOLDER_H
