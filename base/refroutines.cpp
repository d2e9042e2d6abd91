// Small numerical routines with arguments by reference.
#include "base/refroutines.h"

#include <cblas.h>

#include <cmath>

#include "base/c4tran.h"
#include "base/matfunc.h"

namespace {

constexpr double kMinLineLength = 0.001;
constexpr double kMinEdge = 1e-5;
constexpr double kCollinear = 0.99999;

double Dot(const double* a, const double* b) { return cblas_ddot(3, a, 1, b, 1); }
double Norm(const double* a) { return cblas_dnrm2(3, a, 1); }
void Cross(const double* a, const double* b, double* r) {
  int status = 0;
  dxpr3(a, b, r, &status);
}

// The corner of a triangle at which the plane constructions work.
struct Corner {
  const double* origin;  // corner point
  double e1[3];          // unit edge leaving it
  double length;         // length of that edge
  double w[3];           // vector from the corner to the remaining point
  double n[3];           // unit normal (e1 × e2)
};

// Edge and collinearity tests shared by the plane and circle constructions;
// picks the corner whose edges are closest to a right angle.  Returns 0, or
// the error code (2 coincident points, 1 collinear points).
int PickCorner(const double* p1, const double* p2, const double* p3, Corner* c) {
  const double* pts[3] = {p1, p2, p3};
  double edge[3][3], unit[3][3], len[3];
  MAT_VecSub(edge[0], p2, p1);  // a
  MAT_VecSub(edge[1], p3, p2);  // b
  MAT_VecSub(edge[2], p1, p3);  // c
  for (int k = 0; k < 3; ++k) {
    len[k] = Norm(edge[k]);
    if (len[k] <= kMinEdge) return 2;
  }
  for (int k = 0; k < 3; ++k) MAT_ScalarTimesVector(unit[k], 1.0 / len[k], edge[k]);
  // Corner k lies between the arriving edge k−1 and the leaving edge k.
  int best = 0;
  double best_cos = 2.0;
  for (int k = 0; k < 3; ++k) {
    const double cs = std::fabs(Dot(unit[k], unit[(k + 2) % 3]));
    if (cs < best_cos) {
      best_cos = cs;
      best = k;
    }
  }
  if (best_cos >= kCollinear) return 1;
  const int arriving = (best + 2) % 3;
  c->origin = pts[best];
  for (int i = 0; i < 3; ++i) c->e1[i] = unit[best][i];
  c->length = len[best];
  for (int i = 0; i < 3; ++i) c->w[i] = -edge[arriving][i];
  double e2[3];
  MAT_ScalarTimesVector(e2, -1.0, unit[arriving]);
  double n[3];
  Cross(c->e1, e2, n);
  MAT_ScalarTimesVector(c->n, 1.0 / Norm(n), n);
  return 0;
}

constexpr double kMinNormal = 0.001;

// Plane n·x = d to point and axes, in the by-reference style: error1 = 1
// (outputs unwritten) for a normal shorter than 0.001; error2 is always 0.
void rbrena(const double* n, const double* d, double* origin, double* u, double* v, int* error1,
            int* error2) {
  *error1 = 0;
  *error2 = 0;
  const double len = Norm(n);
  if (len < kMinNormal) {
    *error1 = 1;
    return;
  }
  MAT_ScalarTimesVector(origin, *d / (len * len), n);
  double t[3] = {1.0, 0.0, 0.0};
  if (std::fabs(n[0]) >= kMinNormal || std::fabs(n[1]) >= kMinNormal) {
    t[0] = n[1];
    t[1] = -n[0];
  }
  MAT_ScalarTimesVector(u, 1.0 / Norm(t), t);
  Cross(n, u, t);
  MAT_ScalarTimesVector(v, 1.0 / Norm(t), t);
}

}  // namespace

extern "C" {

double epsmch(void) { return 1e-14; }

void inind(const int* n, int* m, int* ind, const int* mode, int* error) {
  if (*mode == 0) {
    *m = 0;
  } else if (*mode == 1) {
    for (int i = 1; i <= *n; ++i) ind[i - 1] = i;
    *m = *n;
  } else {
    *error = 1;
    return;
  }
  *error = 0;
}

void iset(const int* n, const int* value, int* x, const int* inc) {
  for (int k = 0; k < *n; ++k) x[k * *inc] = *value;
}

void dset(const int* n, const double* value, double* x, const int* inc) {
  for (int k = 0; k < *n; ++k) x[k * *inc] = *value;
}

void dtrans(const int* lda, const int* ldb, const int* m, const int* n, const double* a,
            double* b) {
  for (int i = 0; i < *n; ++i)
    for (int j = 0; j < *m; ++j) b[i + j * *ldb] = a[j + i * *lda];
}

void dscalcopy(const int* n, const double* factor, const double* x, const int* incx, double* y,
               const int* incy) {
  if (*n <= 0) return;
  int ix = *incx < 0 ? (1 - *n) * *incx : 0;
  int iy = *incy < 0 ? (1 - *n) * *incy : 0;
  for (int k = 0; k < *n; ++k, ix += *incx, iy += *incy) y[iy] = *factor * x[ix];
}

void rbrg2p(const double* p1, const double* p2, double* origin, double* direction, int* error1,
            int* error2) {
  *error1 = 0;
  *error2 = 0;
  double d[3];
  MAT_VecSub(d, p2, p1);
  const double len = Norm(d);
  if (len <= kMinLineLength) {
    *error1 = 1;
    return;
  }
  for (int i = 0; i < 3; ++i) origin[i] = p1[i];
  MAT_ScalarTimesVector(direction, 1.0 / len, d);
}

void rbre3p(const double* p1, const double* p2, const double* p3, double* origin, double* u,
            double* v, int* error1, int* error2) {
  *error1 = 0;
  *error2 = 0;
  Corner c;
  const int rc = PickCorner(p1, p2, p3, &c);
  if (rc != 0) {
    *error1 = rc;
    return;
  }
  MAT_ScalarTimesVector(origin, Dot(c.n, p1), c.n);
  if (std::fabs(c.n[2]) <= kCollinear) {
    const double z[3] = {0.0, 0.0, 1.0};
    double t[3];
    Cross(c.n, z, t);
    MAT_ScalarTimesVector(u, 1.0 / Norm(t), t);
    Cross(c.n, u, t);
    MAT_ScalarTimesVector(v, 1.0 / Norm(t), t);
  } else {
    u[0] = 1.0;
    u[1] = 0.0;
    u[2] = 0.0;
    v[0] = 0.0;
    v[1] = 1.0;
    v[2] = 0.0;
  }
}

void rbrmk3(const double* p1, const double* p2, const double* p3, double* centre, double* radius,
            int* error1, int* error2) {
  *error1 = 0;
  *error2 = 0;
  for (int i = 0; i < 3; ++i) centre[i] = 0.0;
  *radius = 0.0;
  Corner c;
  const int rc = PickCorner(p1, p2, p3, &c);
  if (rc != 0) {
    *error1 = rc;
    return;
  }
  double f2[3];
  Cross(c.n, c.e1, f2);
  // In plane coordinates the points are (0, 0), (L, 0) and (wx, wy); the
  // centre lies on x = L/2 at equal distance from (0, 0) and (wx, wy).
  const double wx = Dot(c.w, c.e1);
  const double wy = Dot(c.w, f2);
  const double half = 0.5 * c.length;
  const double yc = (0.5 * (wx * wx + wy * wy) - half * wx) / wy;
  *radius = std::sqrt(half * half + yc * yc);
  for (int i = 0; i < 3; ++i) centre[i] = c.origin[i] + half * c.e1[i] + yc * f2[i];
}

int rbrenaC(const kvs_geometry_object* plane, kvs_geometry_object* result) {
  if (!plane || !result) return KVSERR_NULL_POINTER;
  if (plane->type != GT_PLANE || result->type != GT_PLANE) return KVSERR_INVALID_PARAMETER;
  double n[3] = {plane->data.plane.nx, plane->data.plane.ny, plane->data.plane.nz};
  double d = plane->data.plane.d;
  double origin[3], u[3], v[3];
  int error1 = 1, error2 = 0;  // stays a failure should the call be refused
  CallFortran(reinterpret_cast<void*>(&rbrena), CTOF_DOUBLE, n, CTOF_DOUBLE, &d, CTOF_DOUBLE,
              origin, CTOF_DOUBLE, u, CTOF_DOUBLE, v, CTOF_INT, &error1, CTOF_INT, &error2,
              CTOF_END);
  if (error1 != 0 || error2 != 0) return KVSERR_INVALID_PARAMETER;
  CPlanePV& pv = result->data.planePV;
  pv.point = t3DPoint{origin[0], origin[1], origin[2]};
  pv.u = t3DVector{u[0], u[1], u[2]};
  pv.v = t3DVector{v[0], v[1], v[2]};
  pv.normal = t3DVector{n[0], n[1], n[2]};
  return 0;
}

}  // extern "C"
