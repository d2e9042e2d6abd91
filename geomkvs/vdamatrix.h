// Small dense matrices of the Bezier library's basis changes.
#ifndef KORVEL_GEOMKVS_VDAMATRIX_H
#define KORVEL_GEOMKVS_VDAMATRIX_H

#ifdef __cplusplus
extern "C" {
#endif

// rows × cols doubles, row-major.
typedef struct VdaMatrix {
  int rows;
  int cols;
  double* data;
} VdaMatrix;

enum { VDAMAT_NO_MEMORY = 13, VDAMAT_SHAPE = 33, VDAMAT_INDEX = 34 };

// Allocates a zero-filled rows × cols matrix into m: 0, or 13 (m then has no
// data).
int VdaMatAlloc(VdaMatrix* m, int rows, int cols);
// Frees the data; rows and cols become -1.
void VdaMatFree(VdaMatrix* m);
// *elem = the address of element (i, j): 0, or 34 for an index outside the
// matrix (*elem untouched).
int VdaMatElem(const VdaMatrix* m, int i, int j, double** elem);
// Every element 0.
void VdaMatZero(VdaMatrix* m);
// c = a × b: 0, or 33 when the shapes do not fit (c unchanged).  c must not
// share data with a or b.
int VdaMatMul(const VdaMatrix* a, const VdaMatrix* b, VdaMatrix* c);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_VDAMATRIX_H
