// Householder QR decomposition with column pivoting and linear least squares
// min ‖A·x − b‖.
//
// The MAT_ routines below work on row-pointer arrays (m rows of n doubles;
// sizes are trusted).  After MAT_HouseholderQR with k = min(m, n) steps, the
// strict upper part of rows 0 … k−1 of A holds R above its diagonal, diag
// holds R's diagonal, column i from row i down holds the unit Householder
// vector of step i (H = I − 2·v·vᵀ), and perm(j) is the original index of the
// column now at position j.
#ifndef KORVEL_BASE_QR_DECOMP_H
#define KORVEL_BASE_QR_DECOMP_H

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include "base/matrix_NxM.h"

// Decomposes A in place with column pivoting (largest remaining column norm,
// first on ties).  Stops at the first step whose column norm is at most
// |diag(0)|·tol (diag(0) is 1 at step 0, so that test is absolute).
// Returns the rank found, at most min(m, n).
int MAT_HouseholderQR(int m, int n, double** A, double* diag, int* perm, double tol);

// Applies the first r reflections to the m-vector b in place: b = Qᵀ·b.
void MAT_InverseHouseholderTransformation(int m, int n, int r, double** A, double* b);

// Back substitution with R: x(0 … r−1) solves the leading r×r triangle for
// b, x(r … n−1) = 0.  x is in pivoted order.
void MAT_ComputeSolutionUpper(int m, int n, int r, double** A, const double* diag, const double* b,
                              double* x);

// Basic variables for given free ones: x is in the original variable order
// and already holds the free variables x(perm(j)), j = r … n−1; writes
// x(perm(i)) for i < r.
void MAT_ComputeSolutionUpperNS(int m, int n, int r, double** A, const double* diag,
                                const double* b, double* x, const int* perm);

// Derivative of the basic variables with respect to the free ones,
// D = −R11⁻¹·R12 (r rows of n − r doubles).  The first argument and p6, p7
// are not read.
void MAT_ComputeDerSolutionUpperNS(int m, int n, int r, double** A, const double* diag,
                                   const void* p6, const void* p7, double** D);

// Least-squares solution of full column rank with tolerance 1e-8.  With copy
// non-zero A and b are left unchanged; with copy 0, A receives the
// decomposition and b becomes Qᵀ·b.  res receives the residual sum of
// squares (0 when the rank equals m).
// Returns 0 with x written; 6 when A's rank is below n (x not written, res
// still written); 1 when memory ran out (x and res not written).
int MAT_LSP_Householder(int m, int n, double** A, double* b, double* x, double* res, int copy);

// Least-squares solutions of minimum norm, also for rank-deficient A
// (m×n), for each of the k columns of B (m×k): column c of X (n×k) solves
// column c of B and R(0, c) (R is 1×k) receives its residual sum of squares.
// tol is the relative rank tolerance.  A and B are not changed.
// Returns 0; 4 when a matrix is null; 2 when the sizes do not fit; 1 when
// memory ran out.  Nothing is written on 4 and 2.
int MAT_HouseHolder_LSP(const tMatrixNxM* A, const tMatrixNxM* B, tMatrixNxM* X, tMatrixNxM* R,
                        double tol);

// The same solution for one right-hand side, on the caller's own matrix
// and vector, which it overwrites: W (m×n) with the decomposition, b (m)
// with Qᵀ·b.  x (n entries) receives the solution, res the residual sum of
// squares.  Returns the rank found; std::bad_alloc when memory ran out.
int MAT_MinimumNormLeastSquares(boost::numeric::ublas::matrix<double>& W,
                                boost::numeric::ublas::vector<double>& b, double tol,
                                boost::numeric::ublas::vector<double>& x, double* res);

#endif  // KORVEL_BASE_QR_DECOMP_H
