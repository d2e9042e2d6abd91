/* A small matrix module (vectors and matrices of rows, product, inversion
 * by LU decomposition) and the conditional statistics of body measures:
 * the unknown measures Y of a person predicted from known measures X as the
 * conditional expectation of a multivariate normal distribution (means and
 * standard deviations from the loaded distributions, correlations from the
 * correlation store), and the conditional distribution of one measure.
 * One thread. */
#ifndef KORVEL_MISC_ANTHRO_STATISTIK_H
#define KORVEL_MISC_ANTHRO_STATISTIK_H

#ifdef __cplusplus
extern "C" {
#endif

/* Zero-filled vectors and matrices; 0, or 5 when memory runs out.  A null
 * output pointer allocates nothing and gives 0. */
int AllocIntVector(int n, int** out);
int AllocDoubleVector(int n, double** out);
int FreeIntVector(int** v);
int FreeDoubleVector(double** v);
int AllocDoubleMatrix(int rows, int columns, double*** out);
/* Frees every non-null row and the row array; 0. */
int FreeDoubleMatrix(int rows, double*** m);
/* A new rows x columns matrix A x B, or null when memory runs out. */
double** MulMat(double** A, double** B, int rows, int inner, int columns);
/* The inverse of the n x n matrix A into the caller's n x n result (A is
 * not changed).  0; 5 memory; 12 singular (a zero row or a pivot below
 * 1e-10). */
int InverseMatrix(double** A, int n, double** result);

/* Y results (each -99.0 first) = mean_Y + sd_Y * R_YX R_XX^-1 z, z the
 * standardised known values.  0; 5 a missing correlation table or memory;
 * 8 a distribution request, a non-positive deviation or a product failed
 * (also no known or no unknown measure); 12 R_XX singular. */
int Statistik(double low_percentile, double high_percentile, int sex, int ageKey, int year, int nX,
              const int* X, const double* xValues, int nY, const int* Y, double* yResults);
/* The values of Y's conditional distribution at the two percentiles: the
 * second percentile's to *atSecond, the first's to *atFirst (both -99.0
 * first).  0, 5 or 8. */
int VarBedVerteilung(double first_percentile, double second_percentile, int sex, int ageKey,
                     int year, int nX, const int* X, const double* xValues, int Y, double* atSecond,
                     double* atFirst);
/* Y's conditional mean and spread (R_YY - R_YX R_XX^-1 R_XY, times sd_Y).
 * 0, 5 or 8; the outputs are written only on success. */
int ParamBedVert(double low_percentile, double high_percentile, int sex, int ageKey, int year,
                 int nX, const int* X, const double* xValues, int Y, double* mean, double* spread);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_ANTHRO_STATISTIK_H */
