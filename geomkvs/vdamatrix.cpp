#include "geomkvs/vdamatrix.h"

#include <cstring>

#include "geomkvs/gk_alloc.h"

extern "C" {

int VdaMatAlloc(VdaMatrix* m, int rows, int cols) {
  m->rows = rows;
  m->cols = cols;
  m->data = GK_NEW0(double, static_cast<long long>(rows) * cols);
  if (!m->data) {
    m->rows = m->cols = -1;
    return VDAMAT_NO_MEMORY;
  }
  return 0;
}

void VdaMatFree(VdaMatrix* m) {
  geomkvs::FreeArray(&m->data);
  m->rows = m->cols = -1;
}

int VdaMatElem(const VdaMatrix* m, int i, int j, double** elem) {
  if (i < 0 || j < 0 || i >= m->rows || j >= m->cols) return VDAMAT_INDEX;
  *elem = m->data + static_cast<long long>(i) * m->cols + j;
  return 0;
}

void VdaMatZero(VdaMatrix* m) {
  if (m->data && m->rows > 0 && m->cols > 0)
    std::memset(m->data, 0, sizeof(double) * static_cast<std::size_t>(m->rows) * m->cols);
}

int VdaMatMul(const VdaMatrix* a, const VdaMatrix* b, VdaMatrix* c) {
  if (a->cols != b->rows || a->rows != c->rows || b->cols != c->cols) return VDAMAT_SHAPE;
  for (int i = 0; i < c->rows; ++i)
    for (int j = 0; j < c->cols; ++j) {
      double s = 0.0;
      for (int k = 0; k < a->cols; ++k) s += a->data[i * a->cols + k] * b->data[k * b->cols + j];
      c->data[i * c->cols + j] = s;
    }
  return 0;
}

}  // extern "C"
