// General matrices of any size, LU factorisation, linear systems, least
// squares by Givens rotations, and a few small routines on bare arrays.
//
// Status codes of the matrix functions: 0 success, 1 memory exhausted or a
// singular matrix (a zero row, or a vanishing pivot where a solution is
// asked for), 2 dimensions that do not fit, 6 least-squares problem with
// fewer rows than columns or of deficient rank.  No result code is set.
#ifndef KORVEL_BASE_MATRIX_NXM_H
#define KORVEL_BASE_MATRIX_NXM_H

// A matrix of n rows and m columns held as n separately allocated rows.
// Element (i, j) is a[i][j]; indices run from 0.
struct tMatrixNxM {
  int n;       // rows
  int m;       // columns
  double** a;  // n row pointers, each to m doubles
};

// New zero matrix of n rows and m columns; null when an allocation fails or
// a size is negative (nothing stays allocated then).
tMatrixNxM* MAT_AllocMatrixNxM(int n, int m);

// Frees every row, the pointer array and the record; accepts null.
// Returns 0.
int MAT_FreeMatrixNxM(tMatrixNxM* A);

// New matrix of A's size holding A's elements; null when out of memory or A
// is null.
tMatrixNxM* MAT_CloneMatrixNxM(const tMatrixNxM* A);

// C += A·B (C is not cleared first).  Returns 2 when the shapes do not fit
// (A's columns = B's rows, A's rows = C's rows, B's columns = C's columns),
// else 0.
int MAT_MulMatNxM(const tMatrixNxM* A, const tMatrixNxM* B, tMatrixNxM* C);

// y(i) = Σj A(i, j)·x(j); y has A->n and x has A->m elements.
void MAT_MulMatrixNxM_Vector(double* y, const tMatrixNxM* A, const double* x);

// Replaces the square matrix A by its LU factors (Crout, implicit scaled
// partial pivoting).  index receives A->n 1-based pivot row numbers and d the
// parity (+1/-1) of the row interchanges.  A pivot below 1e-20 in magnitude
// is replaced by 1e-20, so a singular matrix factorises without error.
// Returns 1 when memory ran out or a row of A is entirely zero, 2 when A is
// not square, else 0.
int MAT_LU_Decomposition(tMatrixNxM* A, int* index, double* d);

// Solves the system whose LU factors are A (with pivot rows index) for the
// right-hand side b in place.  Returns 0.
int MAT_LinSolveLU(const tMatrixNxM* A, const int* index, double* b);

// Solves A·x = b for a square A, which is overwritten by its LU factors.
// Returns 2 when A is not square; 1 when memory ran out or A is singular
// (a zero row, a pivot at the 1e-20 floor, or a pivot that vanishes against
// its own row: its largest element and what elimination took from it, so
// badly scaled rows do not make a regular matrix singular), x is then not
// written; else 0.
int MAT_LinSolve(tMatrixNxM* A, const double* b, double* x);

// Determinant of the square matrix A, formed on a copy.  Returns 1 when
// memory ran out or a row is zero (det not written), 2 when A is not square,
// else 0.  A singular matrix gives a tiny determinant, not an error.
int MAT_DeterminantNxM(const tMatrixNxM* A, double* det);

// R = inverse of A (A unchanged; R of A's size, allocated by the caller).
// Returns 2 when A is not square or R has another size; 1 when memory ran
// out or A is singular as for MAT_LinSolve (R then unspecified); else 0.
int MAT_InverseNxM(const tMatrixNxM* A, tMatrixNxM* R);

// Least-squares solution of A·X = B for every column of B by Givens
// rotations.  A (n×m, m ≤ n) and B (n×k) are overwritten (A by R, B by Qᵀ·B);
// X (k×m) receives in row c the solution for column c of B.  Returns 6 when
// A has fewer rows than columns or is rank-deficient, 2 when B or X have
// other shapes, else 0.
int MAT_LeastSquares(tMatrixNxM* A, tMatrixNxM* B, tMatrixNxM* X);

// C(i, j) = Σk<m A(i, k)·B(k, j) for i < n, j < p (C cleared first).
void dmat_mul(int n, int m, int p, double** A, double** B, double** C);

// B(i, j) = A(j, i) for i < n, j < m (B is n×m, A is m×n).
void dmat_trans(int n, int m, double** A, double** B);

// Product of the n diagonal elements d; d[0] alone when n ≤ 1.
double ddiagmat_det(int n, const double* d);

// Euclidean norm of n doubles.
double dvec_norm(int n, const double* v);

// Internal routines of the numerical modules.
// ln Γ(x) for x > 0 (Lanczos approximation, six terms).
double logGamma(double x);
// √(a² + b²) without overflow of the squares.
double hypotenuse(double a, double b);
// The constant 1e38 that the QP solver takes as infinity.
double largeValue();

#endif  // KORVEL_BASE_MATRIX_NXM_H
