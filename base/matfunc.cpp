/*
 * Computes vector, plane, line and 4×4 matrix arithmetic on arrays owned by the caller. Vector
 * routines hand finished components to Set3, which lets a result overwrite an operand. The
 * fixed-form matrix makers start from the identity and replace the elements that differ, while
 * matrix products and transposes build a local copy first. Rotation about a free axis goes through
 * the quaternion conversion MAT_Quat2RotMat. The by-value routines near the end offer part of the
 * vector set for structs and borrow the array cross product.
 */
#include "base/matfunc.h"

#include <cmath>
#include <cstdio>

#include "base/eulerquat.h"

namespace {

// The three values arrive already computed, so a caller may use r itself in the argument
// expressions without reading a half-written vector.
inline void Set3(double* r, double x, double y, double z) {
  r[0] = x;
  r[1] = y;
  r[2] = z;
}

inline double Dot(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The squares are not scaled: components beyond about 1e154 give an infinite length, and
// components below about 1e-162 square to 0.
inline double Len(const double* v) { return std::sqrt(Dot(v, v)); }

// The 3×3 rows of an elementary rotation placed into an identity 4×4 matrix.
double* MakeRot3(double* m, const double r[9]) {
  MAT_MakeIdentity(m);
  // Only the stride changes from 3 to 4, so r[5] (row 1, column 2) lands in m[6]; column 3 and row
  // 3 keep their identity values.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[4 * i + j] = r[3 * i + j];
  return m;
}

}  // namespace

extern "C" {

double* MAT_VectorFromPoints(double* v, const double* a, const double* b) {
  Set3(v, b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  return v;
}

double MAT_DistancePointPoint(const double* a, const double* b) {
  double d[3];
  MAT_VectorFromPoints(d, a, b);
  return Len(d);
}

double* MAT_TranslatePoint(double* p, const double* v) {
  Set3(p, p[0] + v[0], p[1] + v[1], p[2] + v[2]);
  return p;
}

double* MAT_MiddlePoint(double* m, const double* a, const double* b) {
  Set3(m, (a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5, (a[2] + b[2]) * 0.5);
  return m;
}

// Half the total length h is walked from a when it ends inside the first leg, otherwise back from
// c. With legs 6 and 2, h is 4 and m lies 4/6 of the way from a to b; with legs 2 and 6 it lies
// 4/6 of the way from c to b. Equal legs give f = 1 and so b. Three coinciding points give 0/0 and
// a NaN result.
double* MAT_PolygonMiddlePoint(double* m, const double* a, const double* b, const double* c) {
  double l1 = MAT_DistancePointPoint(a, b);
  double l2 = MAT_DistancePointPoint(b, c);
  double h = (l1 + l2) / 2;
  if (h < l1) {
    double f = h / l1;
    Set3(m, a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f);
  } else {
    double f = h / l2;
    Set3(m, c[0] + (b[0] - c[0]) * f, c[1] + (b[1] - c[1]) * f, c[2] + (b[2] - c[2]) * f);
  }
  return m;
}

double* MAT_VecAdd(double* r, const double* a, const double* b) {
  Set3(r, a[0] + b[0], a[1] + b[1], a[2] + b[2]);
  return r;
}

double* MAT_VecSub(double* r, const double* a, const double* b) {
  Set3(r, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  return r;
}

double* MAT_VecNeg(double* v) {
  Set3(v, -v[0], -v[1], -v[2]);
  return v;
}

double* MAT_ScalarTimesVector(double* r, double s, const double* v) {
  Set3(r, s * v[0], s * v[1], s * v[2]);
  return r;
}

double MAT_ScalarProduct(const double* a, const double* b) { return Dot(a, b); }

double* MAT_CrossProduct(double* r, const double* a, const double* b) {
  Set3(r, a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
  return r;
}

double MAT_SpatProduct(const double* a, const double* b, const double* c) {
  double x[3];
  return Dot(MAT_CrossProduct(x, a, b), c);
}

double* MAT_NormalizeVector(double* v) {
  double len = Len(v);
  if (len != 0.0) Set3(v, v[0] / len, v[1] / len, v[2] / len);
  return v;
}

double MAT_VectorLen(const double* v) { return Len(v); }

double MAT_NormOfVector(const double* v) { return Len(v); }

double MAT_Angle(const double* a, const double* b) {
  double c = Dot(a, b) / (Len(a) * Len(b));
  // Rounding can push the cosine of parallel vectors just past ±1, where acos would return NaN. A
  // NaN cosine fails both comparisons and passes through.
  if (c < -1.0) c = -1.0;
  if (c > 1.0) c = 1.0;
  return std::acos(c);
}

// The test has no tolerance: (1, 2, 3) and (2, 4, 6) give 1, but vectors parallel only up to
// rounding can give 0. A zero vector counts as collinear with every finite vector.
int MAT_Collinear(const double* a, const double* b) {
  double x[3];
  return Len(MAT_CrossProduct(x, a, b)) == 0.0 ? 1 : 0;
}

double* MAT_OrthogonalizeVector(double* v, const double* d) {
  if (Len(d) < 1e-4) return v;
  // Dividing by d·d makes the length of d irrelevant. For v = (3, 4, 0) and d = (2, 0, 0), f is
  // 6/4 = 1.5 and v becomes (0, 4, 0).
  double f = Dot(v, d) / Dot(d, d);
  Set3(v, v[0] - f * d[0], v[1] - f * d[1], v[2] - f * d[2]);
  return v;
}

void MAT_SpanningVectorsFromNormal(double* u, double* v, const double* n) {
  const double eps = 0.001;
  // A normal within 0.001 of an axis gets a fixed u, so u is perpendicular to it only to that
  // order; v comes from a cross product and is perpendicular to both. For n = (0, 0, 1) the result
  // is u = (1, 0, 0), v = (0, 1, 0). A zero normal takes the first branch and leaves v zero.
  bool smallX = std::fabs(n[0]) < eps, smallY = std::fabs(n[1]) < eps;
  bool smallZ = std::fabs(n[2]) < eps;
  if (smallX && smallY) {
    Set3(u, 1, 0, 0);
  } else if (smallX && smallZ) {  // along y
    // The sign follows n so that u × v points along n: n = (0, 1, 0) gives u = (-1, 0, 0) and v =
    // (0, 0, 1).
    Set3(u, n[1] > 0 ? -1 : 1, 0, 0);
  } else if (smallY && smallZ) {  // along x
    Set3(u, 0, n[0] > 0 ? 1 : -1, 0);
  } else {
    // Swapping x and y with one sign change is perpendicular to n by construction. The first
    // branch has taken the normals with x and y both small, so this vector has a usable length.
    Set3(u, -n[1], n[0], 0);
    MAT_NormalizeVector(u);
  }
  // u must be final here, because v is derived from it; the second normalisation is needed when n
  // is not of unit length.
  MAT_CrossProduct(v, n, u);
  MAT_NormalizeVector(v);
}

// Positive on the side the normal points to, negative on the other; the value is a length in the
// units of p only when the normal is a unit vector.
double MAT_SignedDistancePointPlane(const CPlane* plane, const double* p) {
  return plane->nx * p[0] + plane->ny * p[1] + plane->nz * p[2] - plane->d;
}

double MAT_SignedDistancePointPlanePV(const CPlanePV* plane, const double* p) {
  // The struct members are read as an array of three doubles, which relies on x, y and z lying
  // next to each other in that order.
  const double* n = &plane->normal.x;
  return Dot(n, p) - Dot(n, &plane->point.x);
}

double* MAT_ProjectPointToPlane(double* p, const CPlane* plane) {
  const double n[3] = {plane->nx, plane->ny, plane->nz};
  double f = MAT_SignedDistancePointPlane(plane, p) / Len(n);
  Set3(p, p[0] - f * n[0], p[1] - f * n[1], p[2] - f * n[2]);
  return p;
}

double* MAT_ProjectPointToPlanePV(double* p, const CPlanePV* plane) {
  const double* n = &plane->normal.x;
  double f = MAT_SignedDistancePointPlanePV(plane, p) / Len(n);
  Set3(p, p[0] - f * n[0], p[1] - f * n[1], p[2] - f * n[2]);
  return p;
}

double* MAT_ProjectPointToLine(double* p, const double* a, const double* d) {
  if (Len(d) < 1e-5) return p;
  double ap[3];
  // t is the position along d in multiples of d, so d need not be a unit vector. With a at the
  // origin, d = (2, 0, 0) and p = (3, 4, 0), t is 6/4 = 1.5 and p becomes (3, 0, 0).
  double t = Dot(d, MAT_VecSub(ap, p, a)) / Dot(d, d);
  Set3(p, a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]);
  return p;
}

double* MAT_ProjectPointToLineSection(double* p, const double* section) {
  const double* a = section;
  const double* b = section + 3;
  double d[3], ap[3];
  MAT_VecSub(d, b, a);
  double len = Len(d);
  if (len < 1e-5) {
    Set3(p, a[0], a[1], a[2]);
    return p;
  }
  // Here t is the fraction of the section, 0 at A and 1 at B. For A = (0, 0, 0), B = (4, 0, 0) and
  // p = (6, 1, 0), t is 24/16 = 1.5, is clamped to 1 and gives B.
  double t = Dot(d, MAT_VecSub(ap, p, a)) / (len * len);
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  Set3(p, a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]);
  return p;
}

double MAT_DistancePointLine(const double* p, const double* line) {
  if (Len(line + 3) < 1e-5) return 0.0;
  // The projection overwrites its argument, so it works on a copy and p stays available for the
  // distance.
  double q[3] = {p[0], p[1], p[2]};
  MAT_ProjectPointToLine(q, line, line + 3);
  return MAT_DistancePointPoint(p, q);
}

double MAT_DistancePointLineSection(const double* p, const double* section) {
  const double* a = section;
  const double* b = section + 3;
  double d[3], w[3];
  MAT_VecSub(d, b, a);
  // The signs of the two products tell whether p lies beyond B or before A; only between them is
  // the line projection used. When A equals B, d is zero and this first test already returns the
  // distance to B.
  if (Dot(d, MAT_VecSub(w, p, b)) >= 0) return MAT_DistancePointPoint(b, p);
  if (Dot(d, MAT_VecSub(w, p, a)) <= 0) return MAT_DistancePointPoint(a, p);
  double q[3] = {p[0], p[1], p[2]};
  MAT_ProjectPointToLine(q, a, d);
  return MAT_DistancePointPoint(p, q);
}

double* MAT_MakeIdentity(double* m) {
  // Indices 0, 5, 10 and 15 are the diagonal of a matrix stored with stride 4.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
  return m;
}

double* MAT_MakeTranslation(double* m, const double* t) {
  MAT_MakeIdentity(m);
  m[3] = t[0];
  m[7] = t[1];
  m[11] = t[2];
  return m;
}

double* MAT_MakeScale(double* m, double sx, double sy, double sz) {
  MAT_MakeIdentity(m);
  m[0] = sx;
  m[5] = sy;
  m[10] = sz;
  return m;
}

// A positive angle turns y towards z; likewise MAT_MakeRoty turns z towards x and MAT_MakeRotz
// turns x towards y. A quarter turn here takes (0, 1, 0) to (0, 0, 1).
double* MAT_MakeRotx(double* m, double a) {
  double c = std::cos(a), s = std::sin(a);
  const double r[9] = {1, 0, 0, 0, c, -s, 0, s, c};
  return MakeRot3(m, r);
}

double* MAT_MakeRoty(double* m, double a) {
  double c = std::cos(a), s = std::sin(a);
  const double r[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
  return MakeRot3(m, r);
}

double* MAT_MakeRotz(double* m, double a) {
  double c = std::cos(a), s = std::sin(a);
  const double r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  return MakeRot3(m, r);
}

double* MAT_MakeRot(double* m, const double* axis, double a) {
  // The quaternion of a rotation by a is (cos a/2, sin a/2 · axis). It has unit length only if the
  // axis has, hence the precondition on axis.
  double s = std::sin(a / 2);
  const double v[3] = {s * axis[0], s * axis[1], s * axis[2]};
  return MAT_Quat2RotMat(m, std::cos(a / 2), v);
}

double* MAT_CopyMatrix(double* m, const double* a) {
  for (int i = 0; i < 16; ++i) m[i] = a[i];
  return m;
}

double* MAT_FillMatrixByColumns(double* m, const double* c0, const double* c1, const double* c2,
                                const double* c3) {
  static const double kUnit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static const double kZero[3] = {0, 0, 0};
  const double* cols[4] = {c0 ? c0 : kUnit[0], c1 ? c1 : kUnit[1], c2 ? c2 : kUnit[2],
                           c3 ? c3 : kZero};
  // The columns are read while m is being written, so they must not lie inside m.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r) m[4 * r + c] = cols[c][r];
  m[12] = m[13] = m[14] = 0.0;
  m[15] = 1.0;
  return m;
}

// The index is not checked and must be 0 to 3; column 3 yields the translation.
double* MAT_GetColumn(const double* m, int i, double* v) {
  Set3(v, m[i], m[4 + i], m[8 + i]);
  return v;
}

double* MAT_GetRow(const double* m, int i, double* v) {
  Set3(v, m[4 * i], m[4 * i + 1], m[4 * i + 2]);
  return v;
}

double* MAT_AddMat(double* a, const double* b) {
  // The last row is summed too: two rigid motions give 2 in element 15, and MAT_MulMV then divides
  // by it, yielding the midpoint of the two images.
  for (int i = 0; i < 16; ++i) a[i] += b[i];
  return a;
}

double* MAT_SubMat(double* a, const double* b) {
  for (int i = 0; i < 16; ++i) a[i] -= b[i];
  return a;
}

double* MAT_ScaleMatrix(double* a, double s) {
  // Element 15 is scaled along with the rest, so for a nonzero s the division in MAT_MulMV cancels
  // the factor. MAT_ScaleSubMatrix is the one that changes the size of transformed points.
  for (int i = 0; i < 16; ++i) a[i] *= s;
  return a;
}

double* MAT_ScaleSubMatrix(double* a, double s) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[4 * r + c] *= s;
  return a;
}

double* MAT_MulMat(double* a, const double* b) {
  // Each row of a is needed for four result elements, so the product is completed in t before a is
  // replaced.
  double t[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a[4 * r + k] * b[4 * k + c];
      t[4 * r + c] = s;
    }
  return MAT_CopyMatrix(a, t);
}

double* MAT_MulMV(double* r, const double* m, const double* p) {
  double h[4];
  for (int i = 0; i < 4; ++i)
    h[i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3];
  if (h[3] == 0.0)
    Set3(r, h[0], h[1], h[2]);
  else
    Set3(r, h[0] / h[3], h[1] / h[3], h[2] / h[3]);
  return r;
}

double* MAT_MulVM(double* r, const double* p, const double* m) {
  double h[4];
  // The point multiplies from the left, so the translation is taken from elements 12 to 14, not
  // from column 3; column 3 feeds w.
  for (int i = 0; i < 4; ++i) h[i] = p[0] * m[i] + p[1] * m[4 + i] + p[2] * m[8 + i] + m[12 + i];
  if (h[3] != 0.0) Set3(r, h[0] / h[3], h[1] / h[3], h[2] / h[3]);
  return r;
}

double* MAT_MulMDirV(double* r, const double* m, const double* v) {
  double x = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
  double y = m[4] * v[0] + m[5] * v[1] + m[6] * v[2];
  double z = m[8] * v[0] + m[9] * v[1] + m[10] * v[2];
  Set3(r, x, y, z);
  return r;
}

double* MAT_MulMV4(double* r, const double* m, const double* q) {
  // The quaternion order (w, x, y, z) is turned into the matrix order (x, y, z, w) here and turned
  // back when r is stored.
  const double in[4] = {q[1], q[2], q[3], q[0]};
  double out[4];
  for (int i = 0; i < 4; ++i)
    out[i] = m[4 * i] * in[0] + m[4 * i + 1] * in[1] + m[4 * i + 2] * in[2] + m[4 * i + 3] * in[3];
  r[0] = out[3];
  Set3(r + 1, out[0], out[1], out[2]);
  return r;
}

double* MAT_MulV4M(double* r, const double* q, const double* m) {
  const double in[4] = {q[1], q[2], q[3], q[0]};
  double out[4];
  for (int i = 0; i < 4; ++i)
    out[i] = in[0] * m[i] + in[1] * m[4 + i] + in[2] * m[8 + i] + in[3] * m[12 + i];
  r[0] = out[3];
  Set3(r + 1, out[0], out[1], out[2]);
  return r;
}

double* MAT_Transpose(double* m, const double* a) {
  double t[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t[4 * c + r] = a[4 * r + c];
  return MAT_CopyMatrix(m, t);
}

int MAT_InvertTransRotMatrix(double* m, const double* a) {
  // The comparison is exact, and a NaN in the last row also fails it. Orthonormality of the 3×3
  // part is not tested; it is a precondition of using the transpose as the inverse.
  if (!(a[12] == 0.0 && a[13] == 0.0 && a[14] == 0.0 && a[15] == 1.0)) return 0;
  double t[16];
  MAT_MakeIdentity(t);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t[4 * r + c] = a[4 * c + r];
  for (int r = 0; r < 3; ++r)
    t[4 * r + 3] = -(t[4 * r] * a[3] + t[4 * r + 1] * a[7] + t[4 * r + 2] * a[11]);
  MAT_CopyMatrix(m, t);
  return 1;
}

double* MAT_CoordSystems2RotMat(double* m, const double* a1, const double* a2, const double* a3,
                                const double* b1, const double* b2, const double* b3) {
  double a[16], at[16];
  MAT_FillMatrixByColumns(a, a1, a2, a3, nullptr);
  // For an orthonormal frame the transpose is the inverse, so Aᵀ first yields coordinates in frame
  // a, which B then lays along the axes of b.
  MAT_Transpose(at, a);
  MAT_FillMatrixByColumns(m, b1, b2, b3, nullptr);
  return MAT_MulMat(m, at);
}

void MAT_Print(const double* m) {
  for (int r = 0; r < 4; ++r)
    std::printf("%6.2f %6.2f %6.2f %6.2f\n", m[4 * r], m[4 * r + 1], m[4 * r + 2], m[4 * r + 3]);
}

t3DPoint* ConstructPointWithVector(t3DPoint* r, t3DVector v) {
  *r = v;
  return r;
}

t3DPoint* ConstructVector1Point(t3DPoint* r, t3DVector v) { return ConstructPointWithVector(r, v); }

t3DVector* VectorSubtraction(t3DVector* r, t3DPoint a, t3DPoint b) {
  r->x = a.x - b.x;
  r->y = a.y - b.y;
  r->z = a.z - b.z;
  return r;
}

t3DVector* ConstructVector2Points(t3DVector* r, t3DPoint a, t3DPoint b) {
  // The result points from b to a, the reverse of MAT_VectorFromPoints, which takes the same
  // argument order.
  return VectorSubtraction(r, a, b);
}

t3DVector* VectorSummation(t3DVector* r, t3DVector a, t3DVector b) {
  r->x = a.x + b.x;
  r->y = a.y + b.y;
  r->z = a.z + b.z;
  return r;
}

t3DVector* VectorScalarProduct(t3DVector* r, t3DVector v, double s) {
  r->x = s * v.x;
  r->y = s * v.y;
  r->z = s * v.z;
  return r;
}

double VectorDotProduct(t3DVector a, t3DVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

t3DVector* VectorCrossProduct(t3DVector* r, t3DVector a, t3DVector b) {
  // The operands are copies, so r may point to the caller's own a or b.
  MAT_CrossProduct(&r->x, &a.x, &b.x);
  return r;
}

double VectorLength(t3DVector v) { return std::sqrt(VectorSquaredLength(v)); }

double VectorSquaredLength(t3DVector v) { return VectorDotProduct(v, v); }

void dxpr3(const double* a, const double* b, double* c, int* status) {
  MAT_CrossProduct(c, a, b);
  *status = 0;
}

}  // extern "C"
