/*
 * Implements 3×3, affine 3×4 and full 4×4 matrices, all stored row by row and multiplying column
 * vectors on their right. File-local helpers do the trigonometry, determinants, adjugates and 4×4
 * products on raw arrays, and the classes wrap them. Rotations are built as Matrix3d and widened
 * by the converting constructors. A Matrix3x4 stands for a 4×4 matrix whose last row is 0 0 0 1,
 * and is expanded to that form before a product with a Matrix4d. Objects built with the argument
 * true have all their elements assigned before they are returned. Inverses throw when the
 * determinant is too small.
 */
#include "base/matrix.h"

#include <cmath>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace {

// An absolute limit per element, used for equality and for checks on the last row. From 8192
// upwards neighbouring doubles lie farther apart than this, so there the comparison amounts to
// exact equality. Near-equality does not chain: 0 and 0.8e-12 match, as do 0.8e-12 and 1.6e-12,
// but 0 and 1.6e-12 do not.
const double kEqualTol = 1e-12;

// The closed forms of the elementary and combined rotations as 3×3 rows.
void RotX(double a, double r[9]) {
  double c = std::cos(a), s = std::sin(a);
  const double v[9] = {1, 0, 0, 0, c, -s, 0, s, c};
  for (int i = 0; i < 9; ++i) r[i] = v[i];
}

void RotY(double a, double r[9]) {
  double c = std::cos(a), s = std::sin(a);
  const double v[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
  for (int i = 0; i < 9; ++i) r[i] = v[i];
}

void RotZ(double a, double r[9]) {
  double c = std::cos(a), s = std::sin(a);
  const double v[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) r[i] = v[i];
}

// Rx(a)·Ry(b)·Rz(c).
void RotXYZ(double a, double b, double c, double r[9]) {
  double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
  double sc = std::sin(c), cc = std::cos(c);
  // On a column vector the rotation about z by c acts first. With b = c = 0 the entries reduce to
  // those of RotX. At b = π/2, cb is 0 and the remaining entries depend only on a + c, so the two
  // angles can no longer be told apart.
  const double v[9] = {cb * cc,
                       -cb * sc,
                       sb,
                       sa * sb * cc + ca * sc,
                       ca * cc - sa * sb * sc,
                       -sa * cb,
                       sa * sc - ca * sb * cc,
                       sa * cc + ca * sb * sc,
                       ca * cb};
  for (int i = 0; i < 9; ++i) r[i] = v[i];
}

// Rz(a)·Ry(b)·Rx(c).
void RotZYX(double a, double b, double c, double r[9]) {
  double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
  double sc = std::sin(c), cc = std::cos(c);
  // The first angle belongs to z and the last to x, and the x rotation acts first. The result is
  // the transpose of RotXYZ(-c, -b, -a), which gives a quick check when changing either table.
  const double v[9] = {ca * cb,
                       ca * sb * sc - sa * cc,
                       ca * sb * cc + sa * sc,
                       sa * cb,
                       sa * sb * sc + ca * cc,
                       sa * sb * cc - ca * sc,
                       -sb,
                       cb * sc,
                       cb * cc};
  for (int i = 0; i < 9; ++i) r[i] = v[i];
}

// Rule of Sarrus on a 3×3 block given by its element accessor.
template <typename Get>
double Sarrus(Get e) {
  // The accessor hides the storage, so the same formula serves stride 3, stride 4 and the minors
  // of a 4×4 matrix. For the diagonal 2, 3, 4 only the first product is nonzero and the result is
  // 24.
  return e(0, 0) * e(1, 1) * e(2, 2) + e(0, 1) * e(1, 2) * e(2, 0) + e(0, 2) * e(1, 0) * e(2, 1) -
         e(0, 2) * e(1, 1) * e(2, 0) - e(0, 0) * e(1, 2) * e(2, 1) - e(0, 1) * e(1, 0) * e(2, 2);
}

// Adjugate of a 3×3 block times f, written row by row into out[9].
template <typename Get>
void AdjugateTimes(Get e, double f, double out[9]) {
  // The cofactors are stored transposed: out[1] belongs to element (1, 0). With f = 1/det this is
  // the inverse; for the diagonal 2, 3, 4, out[0] is 12/24 = 0.5. The elements behind e are read
  // throughout, so out must be separate storage.
  out[0] = (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) * f;
  out[1] = (e(0, 2) * e(2, 1) - e(0, 1) * e(2, 2)) * f;
  out[2] = (e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1)) * f;
  out[3] = (e(1, 2) * e(2, 0) - e(1, 0) * e(2, 2)) * f;
  out[4] = (e(0, 0) * e(2, 2) - e(0, 2) * e(2, 0)) * f;
  out[5] = (e(0, 2) * e(1, 0) - e(0, 0) * e(1, 2)) * f;
  out[6] = (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0)) * f;
  out[7] = (e(0, 1) * e(2, 0) - e(0, 0) * e(2, 1)) * f;
  out[8] = (e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0)) * f;
}

bool NearlyEqual(const double* a, const double* b, int n) {
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(a[i] - b[i]) <= kEqualTol)) return false;
  return true;
}

// out (4×4) = a (4×4) · b (4×4); out must not alias a or b.
// Each element is summed from 0 over k = 0 to 3 in that order; a row's four
// sums run side by side (the compiler keeps them in vector registers).
void Mul4(const double* a, const double* b, double* out) {
  for (int r = 0; r < 4; ++r) {
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < 4; ++k) {
      const double x = a[4 * r + k];
      for (int c = 0; c < 4; ++c) s[c] += x * b[4 * k + c];
    }
    for (int c = 0; c < 4; ++c) out[4 * r + c] = s[c];
  }
}

// Writes rows 0 to 2 of a 3×4 block into a full 4×4 array with row 3 = 0001.
void Expand3x4(const double* m, double* out) {
  // Both layouts have four elements per row, so the twelve elements keep their indices.
  for (int i = 0; i < 12; ++i) out[i] = m[i];
  out[12] = out[13] = out[14] = 0.0;
  out[15] = 1.0;
}

// Widens the rows from stride 3 to stride 4 and sets the translation to 0, so the result maps
// points as the 3×3 matrix does.
void Expand3(const double* m, double* out) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[4 * r + c] = m[3 * r + c];
    out[4 * r + 3] = 0.0;
  }
  out[12] = out[13] = out[14] = 0.0;
  out[15] = 1.0;
}

}  // namespace

// ---------------------------------------------------------------- Matrix3d

Matrix3d::Matrix3d() : m_{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

// The arguments become columns, so the matrix takes the x, y and z unit vectors to a, b and c.
Matrix3d::Matrix3d(const Vector3d& a, const Vector3d& b, const Vector3d& c) {
  setCol(0, a);
  setCol(1, b);
  setCol(2, c);
}

Matrix3d& Matrix3d::operator+=(const Matrix3d& a) {
  for (int i = 0; i < 9; ++i) m_[i] += a.m_[i];
  return *this;
}

Matrix3d& Matrix3d::operator-=(const Matrix3d& a) {
  for (int i = 0; i < 9; ++i) m_[i] -= a.m_[i];
  return *this;
}

Matrix3d Matrix3d::operator+(const Matrix3d& a) const {
  // The binary operators work on a copy and reuse the compound form, so a change to the element
  // loop belongs in the compound operator alone.
  Matrix3d r(*this);
  return r += a;
}

Matrix3d Matrix3d::operator-(const Matrix3d& a) const {
  Matrix3d r(*this);
  return r -= a;
}

Point3d Matrix3d::operator*(const Point3d& p) const {
  // A 3×3 matrix has no translation, so points and vectors transform alike and the vector product
  // can be reused.
  Vector3d r = *this * Vector3d(p.x(), p.y(), p.z());
  return Point3d(r.x(), r.y(), r.z());
}

Matrix3d Matrix3d::operator*(double s) const {
  Matrix3d r(*this);
  return r *= s;
}

Matrix3d& Matrix3d::operator*=(double s) {
  for (double& e : m_) e *= s;
  return *this;
}

bool Matrix3d::operator==(const Matrix3d& a) const { return NearlyEqual(m_, a.m_, 9); }

double Matrix3d::determinant() const {
  return Sarrus([this](int r, int c) { return m_[3 * r + c]; });
}

Matrix3d Matrix3d::inverse() const {
  double d = determinant();
  // The limit applies to the determinant itself, not relative to the size of the elements: a
  // uniform scale of 0.005 has determinant 1.25e-7 and throws here, while the other two classes
  // accept values down to 1e-12. The negated test also throws on NaN. The exception type is
  // std::invalid_argument, whereas the other classes throw std::runtime_error.
  if (!(std::fabs(d) >= 1e-6)) throw std::invalid_argument("Determinant is zero");
  Matrix3d r(true);
  AdjugateTimes([this](int i, int j) { return m_[3 * i + j]; }, 1.0 / d, r.m_);
  return r;
}

// Works in place by exchanging the three pairs across the diagonal, so the object itself changes;
// copy it first if the original is still needed.
Matrix3d& Matrix3d::transpose() {
  std::swap(m_[1], m_[3]);
  std::swap(m_[2], m_[6]);
  std::swap(m_[5], m_[7]);
  return *this;
}

Matrix3d Matrix3d::unity() { return Matrix3d(); }

Matrix3d Matrix3d::null() {
  Matrix3d r(true);
  for (double& e : r.m_) e = 0.0;
  return r;
}

Matrix3d Matrix3d::scale(double sx, double sy, double sz) {
  // Starting from null rather than unity leaves just the three factors to be set.
  Matrix3d r = null();
  r.m_[0] = sx;
  r.m_[4] = sy;
  r.m_[8] = sz;
  return r;
}

Matrix3d Matrix3d::rotX(double a) {
  Matrix3d r(true);
  RotX(a, r.m_);
  return r;
}

Matrix3d Matrix3d::rotY(double a) {
  Matrix3d r(true);
  RotY(a, r.m_);
  return r;
}

Matrix3d Matrix3d::rotZ(double a) {
  Matrix3d r(true);
  RotZ(a, r.m_);
  return r;
}

Matrix3d Matrix3d::rotXYZ(double a, double b, double c) {
  Matrix3d r(true);
  RotXYZ(a, b, c, r.m_);
  return r;
}

Matrix3d Matrix3d::rotZYX(double a, double b, double c) {
  Matrix3d r(true);
  RotZYX(a, b, c, r.m_);
  return r;
}

// ---------------------------------------------------------------- Matrix3x4

Matrix3x4::Matrix3x4() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0} {}

Matrix3x4::Matrix3x4(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& t) {
  setCol(0, a);
  setCol(1, b);
  setCol(2, c);
  setCol(3, t);
}

// The translation column is set to 0, so converting a rotation or scale keeps the origin fixed.
Matrix3x4::Matrix3x4(const Matrix3d& m) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m_[4 * r + c] = m.m_[3 * r + c];
    m_[4 * r + 3] = 0.0;
  }
}

Matrix3x4::Matrix3x4(const Matrix4d& m) {
  for (int i = 0; i < 12; ++i) m_[i] = m.m_[i];
  // Each last-row element may deviate by 1e-12, and NaN is refused. A homogeneous multiple is
  // refused as well: the diagonal 2, 2, 2, 2 maps points like unity, but its element 15 is 2.
  if (!(std::fabs(m.m_[12]) <= kEqualTol && std::fabs(m.m_[13]) <= kEqualTol &&
        std::fabs(m.m_[14]) <= kEqualTol && std::fabs(m.m_[15] - 1.0) <= kEqualTol))
    throw std::runtime_error("trying to initialize Matrix3x4 from Matrix4d with invalid last row");
}

Matrix3x4::Matrix3x4(const double rows[3][4]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m_[4 * r + c] = rows[r][c];
}

Matrix3x4& Matrix3x4::operator+=(const Matrix3x4& a) {
  // The implied last row takes no part, so the sum still ends in 0 0 0 1; adding the same matrices
  // as Matrix4d puts 2 in element 15.
  for (int i = 0; i < 12; ++i) m_[i] += a.m_[i];
  return *this;
}

Matrix3x4& Matrix3x4::operator-=(const Matrix3x4& a) {
  for (int i = 0; i < 12; ++i) m_[i] -= a.m_[i];
  return *this;
}

Matrix3x4 Matrix3x4::operator+(const Matrix3x4& a) const {
  Matrix3x4 r(*this);
  return r += a;
}

Matrix3x4 Matrix3x4::operator-(const Matrix3x4& a) const {
  Matrix3x4 r(*this);
  return r -= a;
}

Matrix3x4 Matrix3x4::operator*(const Matrix4d& b) const {
  if (std::fabs(b.m_[15]) < kEqualTol)
    throw std::runtime_error(
        "Matrix3x4::operator* (const Matrix4d&) would result in matrix not representable by "
        "Matrix3x4");
  double full[16], prod[16];
  Expand3x4(m_, full);
  Mul4(full, b.m_, prod);
  Matrix3x4 r(true);
  // Row 3 of the expanded left factor is 0 0 0 1, so row 3 of prod is a copy of row 3 of b; only
  // rows 0 to 2 are kept.
  for (int i = 0; i < 12; ++i) r.m_[i] = prod[i];
  return r;
}

// The product is complete before the assignment, so an exception from it leaves this matrix
// unchanged.
Matrix3x4& Matrix3x4::operator*=(const Matrix4d& a) { return *this = *this * a; }

Vector4d Matrix3x4::operator*(const Vector4d& q) const {
  // The implied last row passes w through unchanged. With w = 1 the translation is added in full,
  // with w = 0 it drops out, as suits a direction.
  return Vector4d(m_[0] * q.x() + m_[1] * q.y() + m_[2] * q.z() + m_[3] * q.w(),
                  m_[4] * q.x() + m_[5] * q.y() + m_[6] * q.z() + m_[7] * q.w(),
                  m_[8] * q.x() + m_[9] * q.y() + m_[10] * q.z() + m_[11] * q.w(), q.w());
}

bool Matrix3x4::operator==(const Matrix3x4& a) const { return NearlyEqual(m_, a.m_, 12); }

Matrix3x4 Matrix3x4::inverse() const {
  auto e = [this](int r, int c) { return m_[4 * r + c]; };
  // The 3×3 determinant equals that of the full 4×4 matrix because the last row is 0 0 0 1. Scale
  // and shear are inverted correctly too, since the adjugate is used and not a transpose.
  double d = Sarrus(e);
  if (!(std::fabs(d) >= 1e-12)) throw std::runtime_error("singular matrix");
  double inv[9];
  AdjugateTimes(e, 1.0 / d, inv);
  double rows[3][4];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) rows[r][c] = inv[3 * r + c];
    // The inverse of x' = A·x + t has translation −A⁻¹·t. For a scale of 2 with translation (4, 0,
    // 0) this gives −(0.5·4) = −2 in x, and x = 0.5·x' − 2 undoes x' = 2·x + 4.
    rows[r][3] = -(inv[3 * r] * m_[3] + inv[3 * r + 1] * m_[7] + inv[3 * r + 2] * m_[11]);
  }
  return Matrix3x4(rows);
}

Matrix3x4 Matrix3x4::unity() { return Matrix3x4(); }

Matrix3x4 Matrix3x4::scale(double sx, double sy, double sz) {
  return Matrix3x4(Matrix3d::scale(sx, sy, sz));
}

Matrix3x4 Matrix3x4::translate(const Vector3d& v) {
  // The default constructor supplies unity, so only column 3 needs to be written.
  Matrix3x4 r;
  r.setCol(3, v);
  return r;
}

// The rotation factories here and in Matrix4d widen the Matrix3d result, so the sign conventions
// and angle order are defined once, in the helpers above.
Matrix3x4 Matrix3x4::rotX(double a) { return Matrix3x4(Matrix3d::rotX(a)); }
Matrix3x4 Matrix3x4::rotY(double a) { return Matrix3x4(Matrix3d::rotY(a)); }
Matrix3x4 Matrix3x4::rotZ(double a) { return Matrix3x4(Matrix3d::rotZ(a)); }
Matrix3x4 Matrix3x4::rotXYZ(double a, double b, double c) {
  return Matrix3x4(Matrix3d::rotXYZ(a, b, c));
}
Matrix3x4 Matrix3x4::rotZYX(double a, double b, double c) {
  return Matrix3x4(Matrix3d::rotZYX(a, b, c));
}

// ---------------------------------------------------------------- Matrix4d

Matrix4d::Matrix4d() : m_{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

Matrix4d::Matrix4d(const Vector4d& a, const Vector4d& b, const Vector4d& c, const Vector4d& d) {
  // Each argument fills one column, with its w going into the last row.
  const Vector4d* cols[4] = {&a, &b, &c, &d};
  for (int i = 0; i < 4; ++i) {
    m_[i] = cols[i]->x();
    m_[4 + i] = cols[i]->y();
    m_[8 + i] = cols[i]->z();
    m_[12 + i] = cols[i]->w();
  }
}

Matrix4d::Matrix4d(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& d) {
  const Vector3d* cols[4] = {&a, &b, &c, &d};
  for (int i = 0; i < 4; ++i) {
    m_[i] = cols[i]->x();
    m_[4 + i] = cols[i]->y();
    m_[8 + i] = cols[i]->z();
    // The first three columns get w = 0 and act as directions; the fourth gets w = 1 and acts as
    // the position of the origin.
    m_[12 + i] = (i == 3) ? 1.0 : 0.0;
  }
}

// The assignment operators write all sixteen elements, so these constructors can delegate to them
// before any element has a value.
Matrix4d::Matrix4d(const Matrix3x4& m) { *this = m; }
Matrix4d::Matrix4d(const Matrix3d& m) { *this = m; }

Matrix4d& Matrix4d::operator=(const Matrix3x4& m) {
  Expand3x4(m.m_, m_);
  return *this;
}

Matrix4d& Matrix4d::operator=(const Matrix3d& m) {
  Expand3(m.m_, m_);
  return *this;
}

Matrix4d& Matrix4d::operator+=(const Matrix4d& a) {
  for (int i = 0; i < 16; ++i) m_[i] += a.m_[i];
  return *this;
}

Matrix4d& Matrix4d::operator-=(const Matrix4d& a) {
  for (int i = 0; i < 16; ++i) m_[i] -= a.m_[i];
  return *this;
}

Matrix4d Matrix4d::operator+(const Matrix4d& a) const {
  Matrix4d r(*this);
  return r += a;
}

Matrix4d Matrix4d::operator-(const Matrix4d& a) const {
  Matrix4d r(*this);
  return r -= a;
}

Matrix4d Matrix4d::operator*(const Matrix4d& a) const {
  Matrix4d r(true);
  // The product goes into a fresh object, which meets the no-alias rule of Mul4 even when a matrix
  // is multiplied by itself.
  Mul4(m_, a.m_, r.m_);
  return r;
}

Matrix4d Matrix4d::operator*(const Matrix3d& a) const { return *this * Matrix4d(a); }
Matrix4d Matrix4d::operator*(const Matrix3x4& a) const { return *this * Matrix4d(a); }
Matrix4d& Matrix4d::operator*=(const Matrix4d& a) { return *this = *this * a; }
Matrix4d& Matrix4d::operator*=(const Matrix3d& a) { return *this = *this * a; }
Matrix4d& Matrix4d::operator*=(const Matrix3x4& a) { return *this = *this * a; }

// Uses just the upper-left 3×3 part: a vector is a direction, so translation and last row have no
// effect. The overload for Point3d applies the full matrix.
Vector3d Matrix4d::operator*(const Vector3d& v) const {
  return Vector3d(m_[0] * v.x() + m_[1] * v.y() + m_[2] * v.z(),
                  m_[4] * v.x() + m_[5] * v.y() + m_[6] * v.z(),
                  m_[8] * v.x() + m_[9] * v.y() + m_[10] * v.z());
}

Point3d Matrix4d::operator*(const Point3d& p) const {
  Vector4d h = *this * Vector4d(p);
  // A w of exactly 0 bypasses the conversion from homogeneous coordinates, and x, y, z are
  // returned as computed.
  if (h.w() == 0.0) return Point3d(h.x(), h.y(), h.z());
  return Point3d(h);
}

Vector4d Matrix4d::operator*(const Vector4d& q) const {
  double in[4] = {q.x(), q.y(), q.z(), q.w()}, out[4];
  for (int r = 0; r < 4; ++r)
    out[r] =
        m_[4 * r] * in[0] + m_[4 * r + 1] * in[1] + m_[4 * r + 2] * in[2] + m_[4 * r + 3] * in[3];
  return Vector4d(out[0], out[1], out[2], out[3]);
}

Matrix4d Matrix4d::operator*(double s) const {
  Matrix4d r(*this);
  return r *= s;
}

Matrix4d& Matrix4d::operator*=(double s) {
  for (double& e : m_) e *= s;
  return *this;
}

bool Matrix4d::operator==(const Matrix4d& a) const { return NearlyEqual(m_, a.m_, 16); }

// Returns the minor without its checkerboard sign, which the callers add. Striking row 1 leaves
// rows 0, 2 and 3. Both indices must be 0 to 3: otherwise nothing is skipped and the loop writes a
// fourth entry past the three-element arrays.
double Matrix4d::subdeterminant(int r, int c) const {
  int rows[3], cols[3];
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != r) rows[k++] = i;
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != c) cols[k++] = i;
  return Sarrus([&](int i, int j) { return m_[4 * rows[i] + cols[j]]; });
}

double Matrix4d::determinant() const {
  // Expansion along column 0 with alternating signs. For an affine matrix m_[12] is 0 and the last
  // term vanishes.
  return m_[0] * subdeterminant(0, 0) - m_[4] * subdeterminant(1, 0) +
         m_[8] * subdeterminant(2, 0) - m_[12] * subdeterminant(3, 0);
}

Matrix4d Matrix4d::inverse() const {
  double d = determinant();
  if (!(std::fabs(d) >= 1e-12)) throw std::runtime_error("singular matrix");
  Matrix4d r(true);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m_[4 * j + i] = (((i + j) % 2) ? -1.0 : 1.0) * subdeterminant(i, j) / d;
  return r;
}

Matrix4d& Matrix4d::transpose() {
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) std::swap(m_[4 * r + c], m_[4 * c + r]);
  return *this;
}

Matrix4d Matrix4d::unity() { return Matrix4d(); }

Matrix4d Matrix4d::scale(double sx, double sy, double sz, double sw) {
  Matrix4d r = null();
  r.m_[0] = sx;
  r.m_[5] = sy;
  r.m_[10] = sz;
  r.m_[15] = sw;
  return r;
}

Matrix4d Matrix4d::translate(const Vector3d& v) {
  Matrix4d r;
  r.m_[3] = v.x();
  r.m_[7] = v.y();
  r.m_[11] = v.z();
  return r;
}

Matrix4d Matrix4d::rotX(double a) { return Matrix4d(Matrix3d::rotX(a)); }
Matrix4d Matrix4d::rotY(double a) { return Matrix4d(Matrix3d::rotY(a)); }
Matrix4d Matrix4d::rotZ(double a) { return Matrix4d(Matrix3d::rotZ(a)); }
Matrix4d Matrix4d::rotXYZ(double a, double b, double c) {
  return Matrix4d(Matrix3d::rotXYZ(a, b, c));
}
Matrix4d Matrix4d::rotZYX(double a, double b, double c) {
  return Matrix4d(Matrix3d::rotZYX(a, b, c));
}

Matrix4d Matrix4d::derRotX(double a) {
  double c = std::cos(a), s = std::sin(a);
  // Differentiating the rotation element by element turns its constant ones into 0, so the start
  // is null, not unity, and the last row stays zero. The result is not a rotation: applied to a
  // vector v it gives the rate of change of rotX(a)·v with a. At a = 0 only m_[6] = -1 and m_[9] =
  // 1 remain.
  Matrix4d r = null();
  r.m_[5] = -s;
  r.m_[6] = -c;
  r.m_[9] = c;
  r.m_[10] = -s;
  return r;
}

Matrix4d Matrix4d::derRotY(double a) {
  double c = std::cos(a), s = std::sin(a);
  Matrix4d r = null();
  // The signs follow rotY, where the sine is positive in row 0 and negative in row 2, so its
  // derivatives are c at m_[2] and -c at m_[8].
  r.m_[0] = -s;
  r.m_[2] = c;
  r.m_[8] = -c;
  r.m_[10] = -s;
  return r;
}

Matrix4d Matrix4d::derRotZ(double a) {
  double c = std::cos(a), s = std::sin(a);
  Matrix4d r = null();
  r.m_[0] = -s;
  r.m_[1] = -c;
  r.m_[4] = c;
  r.m_[5] = -s;
  return r;
}

// ---------------------------------------------------------------- output

namespace {
void WriteRows(std::ostream& os, const Matrix3d& m) {
  for (int r = 0; r < 3; ++r)
    os << m.getElem(r, 0) << ' ' << m.getElem(r, 1) << ' ' << m.getElem(r, 2) << '\n';
}
// Serves both four-column classes through getElem; rows must not exceed the rows the class stores,
// hence 3 for Matrix3x4.
template <typename M>
void WriteRows4(std::ostream& os, const M& m, int rows) {
  for (int r = 0; r < rows; ++r)
    os << m.getElem(r, 0) << ' ' << m.getElem(r, 1) << ' ' << m.getElem(r, 2) << ' '
       << m.getElem(r, 3) << '\n';
}
}  // namespace

std::ostream& operator<<(std::ostream& os, const Matrix3d& m) {
  WriteRows(os, m);
  return os;
}

std::ostream& operator<<(std::ostream& os, const Matrix3x4& m) {
  WriteRows4(os, m, 3);
  // The implied last row is written out, so the text has the same four-line form as that of a
  // Matrix4d.
  return os << "0 0 0 1\n";
}

std::ostream& operator<<(std::ostream& os, const Matrix4d& m) {
  WriteRows4(os, m, 4);
  return os;
}
