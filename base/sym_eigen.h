// Eigenvalues and eigenvectors of real symmetric matrices: Householder
// reduction to tridiagonal form followed by the QL algorithm with implicit
// shifts.  The matrix is n row pointers to n doubles; everything works in
// place on caller storage and nothing is allocated.  Eigenvalues come back
// unsorted, each paired with its column of the matrix.
#ifndef KORVEL_BASE_SYM_EIGEN_H
#define KORVEL_BASE_SYM_EIGEN_H

// Reduces the symmetric a to tridiagonal form by orthogonal similarity:
// d receives the diagonal, e[i] (i ≥ 1) the element between rows i − 1 and i,
// e[0] = 0, and a is overwritten by the orthogonal Q (Qᵀ·A·Q tridiagonal).
void Tridiag_Mat_Reduction(double** a, int n, double* d, double* e);

// Eigenvalues of the tridiagonal matrix (d, e) into d; each rotation is also
// applied to z, so z entering as Q leaves with the eigenvectors in its
// columns.  e is destroyed.  Returns 0, or 1 when an eigenvalue did not
// converge within 30 iterations (d, e and z then partly transformed).
int Tridiag_Mat_Eigen(double* d, double* e, int n, double** z);

// Both steps: d[i] is the i-th eigenvalue and column i of a its unit
// eigenvector.  Returns 0, or 1 on non-convergence.  n must be at least 1.
int Diag_SymMat(int n, double** a, double* d, double* e);

#endif  // KORVEL_BASE_SYM_EIGEN_H
