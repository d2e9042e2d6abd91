// Matrix value classes for coordinate transformations: Matrix3d (3×3:
// rotations, scalings, axes), Matrix3x4 (affine: a 3×3 part and a translation
// column, standing for the 4×4 matrix with fourth row (0, 0, 0, 1)) and
// Matrix4d (full 4×4 homogeneous matrix).
//
// Elements are stored row by row.  Vectors and points are columns on the right
// (M·v); A·B applies B first.  A point gets the translation, a direction does
// not.  Angles are in radians; rotations are right-handed.  Singular inverses
// and invalid conversions throw standard exceptions (see each operation).
#ifndef KORVEL_BASE_MATRIX_H
#define KORVEL_BASE_MATRIX_H

#include <iosfwd>

#include "base/vector.h"

class Matrix3x4;
class Matrix4d;

class Matrix3d {
 public:
  // Identity.
  Matrix3d();
  // a, b, c become columns 0, 1, 2.
  Matrix3d(const Vector3d& a, const Vector3d& b, const Vector3d& c);

  double getElem(int r, int c) const { return m_[3 * r + c]; }
  Vector3d getCol(int i) const { return Vector3d(m_[i], m_[3 + i], m_[6 + i]); }
  Vector3d getRow(int i) const { return Vector3d(m_[3 * i], m_[3 * i + 1], m_[3 * i + 2]); }
  void setCol(int i, const Vector3d& v);

  Matrix3d& operator+=(const Matrix3d& a);
  Matrix3d& operator-=(const Matrix3d& a);
  Matrix3d operator+(const Matrix3d& a) const;
  Matrix3d operator-(const Matrix3d& a) const;
  Matrix3d operator*(const Matrix3d& a) const;
  Matrix3d& operator*=(const Matrix3d& a);
  Vector3d operator*(const Vector3d& v) const;
  Point3d operator*(const Point3d& p) const;
  Matrix3d operator*(double s) const;
  Matrix3d& operator*=(double s);
  // True when every element differs by at most 1e-12.
  bool operator==(const Matrix3d& a) const;

  // Rule of Sarrus.
  double determinant() const;
  // General inverse (adjugate / determinant).  Throws std::invalid_argument
  // "Determinant is zero" when |determinant| < 1e-6.
  Matrix3d inverse() const;
  // Transposes in place; returns this matrix.
  Matrix3d& transpose();

  static Matrix3d unity();
  static Matrix3d null();
  static Matrix3d scale(double sx, double sy, double sz);
  static Matrix3d rotX(double a);
  static Matrix3d rotY(double a);
  static Matrix3d rotZ(double a);
  // Rx(a)·Ry(b)·Rz(c).
  static Matrix3d rotXYZ(double a, double b, double c);
  // Rz(a)·Ry(b)·Rx(c): a is the angle about z, c the angle about x.
  static Matrix3d rotZYX(double a, double b, double c);

 private:
  friend class Matrix3x4;
  friend class Matrix4d;
  // Leaves the elements unset; for operations that write all of them.
  explicit Matrix3d(bool) {}

  double m_[9];
};

inline Matrix3d operator*(double s, const Matrix3d& m) { return m * s; }

class Matrix3x4 {
 public:
  // Identity, zero translation.
  Matrix3x4();
  // a, b, c become columns 0 to 2, t the translation (column 3).
  Matrix3x4(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& t);
  // The 3×3 part of m with zero translation.
  Matrix3x4(const Matrix3d& m);  // NOLINT: lossless conversion
  // Rows 0 to 2 of m.  Throws std::runtime_error when the fourth row is not
  // (0, 0, 0, 1) within 1e-12 in each element.
  explicit Matrix3x4(const Matrix4d& m);

  double getElem(int r, int c) const { return m_[4 * r + c]; }
  // Rows 0 to 2 of column i (column 3 is the translation).
  Vector3d getCol(int i) const { return Vector3d(m_[i], m_[4 + i], m_[8 + i]); }
  // The first three elements of row i.
  Vector3d getRow(int i) const { return Vector3d(m_[4 * i], m_[4 * i + 1], m_[4 * i + 2]); }
  void setCol(int i, const Vector3d& v);
  void setCol(int i, const Point3d& p);

  Matrix3x4& operator+=(const Matrix3x4& a);
  Matrix3x4& operator-=(const Matrix3x4& a);
  Matrix3x4 operator+(const Matrix3x4& a) const;
  Matrix3x4 operator-(const Matrix3x4& a) const;
  // Affine composition.
  Matrix3x4 operator*(const Matrix3x4& a) const;
  // a read as a rotation without translation; this translation is kept.
  Matrix3x4 operator*(const Matrix3d& a) const;
  // The first three rows of the 4×4 product; throws std::runtime_error when
  // |element (3, 3) of b| < 1e-12.
  Matrix3x4 operator*(const Matrix4d& b) const;
  Matrix3x4& operator*=(const Matrix3x4& a);
  Matrix3x4& operator*=(const Matrix3d& a);
  Matrix3x4& operator*=(const Matrix4d& a);
  // 3×3 part · v (no translation).
  Vector3d operator*(const Vector3d& v) const;
  // 3×3 part · p + translation.
  Point3d operator*(const Point3d& p) const;
  // x, y, z = 3×3 part · (x, y, z) + translation · w; w copied.
  Vector4d operator*(const Vector4d& q) const;
  // True when every element differs by at most 1e-12.
  bool operator==(const Matrix3x4& a) const;

  // General inverse of the affine map.  Throws std::runtime_error
  // "singular matrix" when |determinant of the 3×3 part| < 1e-12.
  Matrix3x4 inverse() const;

  static Matrix3x4 unity();
  static Matrix3x4 null();
  static Matrix3x4 scale(double sx, double sy, double sz);
  static Matrix3x4 translate(const Vector3d& v);
  static Matrix3x4 rotX(double a);
  static Matrix3x4 rotY(double a);
  static Matrix3x4 rotZ(double a);
  static Matrix3x4 rotXYZ(double a, double b, double c);
  static Matrix3x4 rotZYX(double a, double b, double c);

 private:
  friend class Matrix4d;
  explicit Matrix3x4(bool) {}
  explicit Matrix3x4(const double rows[3][4]);

  double m_[12];
};

class Matrix4d {
 public:
  // Identity.
  Matrix4d();
  // a, b, c, d become columns 0 to 3 in full.
  Matrix4d(const Vector4d& a, const Vector4d& b, const Vector4d& c, const Vector4d& d);
  // a, b, c, d become columns 0 to 3 of rows 0 to 2; row 3 is (0, 0, 0, 1).
  Matrix4d(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& d);
  Matrix4d(const Matrix3x4& m);  // NOLINT: lossless conversion
  Matrix4d(const Matrix3d& m);   // NOLINT: lossless conversion

  Matrix4d(const Matrix4d& m) = default;
  Matrix4d& operator=(const Matrix4d& m) = default;
  // Rows 0 to 2 copied, row 3 set to (0, 0, 0, 1).
  Matrix4d& operator=(const Matrix3x4& m);
  // The 3×3 part copied; column 3 and row 3 zero except (3, 3) = 1.
  Matrix4d& operator=(const Matrix3d& m);

  double getElem(int r, int c) const { return m_[4 * r + c]; }
  // Rows 0 to 2 of column i.
  Vector3d getCol(int i) const { return Vector3d(m_[i], m_[4 + i], m_[8 + i]); }
  // The first three elements of row i.
  Vector3d getRow(int i) const { return Vector3d(m_[4 * i], m_[4 * i + 1], m_[4 * i + 2]); }
  // Rows 0 to 2 of column i = v, element (3, i) = 0.
  void setCol(int i, const Vector3d& v);
  // Rows 0 to 2 of column i = p, element (3, i) = 1.
  void setCol(int i, const Point3d& p);

  Matrix4d& operator+=(const Matrix4d& a);
  Matrix4d& operator-=(const Matrix4d& a);
  Matrix4d operator+(const Matrix4d& a) const;
  Matrix4d operator-(const Matrix4d& a) const;
  Matrix4d operator*(const Matrix4d& a) const;
  // a placed in the upper left of the identity.
  Matrix4d operator*(const Matrix3d& a) const;
  // a with its fourth row (0, 0, 0, 1).
  Matrix4d operator*(const Matrix3x4& a) const;
  Matrix4d& operator*=(const Matrix4d& a);
  Matrix4d& operator*=(const Matrix3d& a);
  Matrix4d& operator*=(const Matrix3x4& a);
  // Upper-left 3×3 · v (no translation, no row 3).
  Vector3d operator*(const Vector3d& v) const;
  // (x', y', z', w') = M·(p, 1); divided by w' unless w' is exactly 0.
  Point3d operator*(const Point3d& p) const;
  // Full 4×4 product.
  Vector4d operator*(const Vector4d& q) const;
  Matrix4d operator*(double s) const;
  Matrix4d& operator*=(double s);
  // True when every element differs by at most 1e-12.
  bool operator==(const Matrix4d& a) const;

  // Expansion along column 0.
  double determinant() const;
  // Adjugate / determinant.  Throws std::runtime_error "singular matrix" when
  // |determinant| < 1e-12.
  Matrix4d inverse() const;
  // Transposes in place; returns this matrix.
  Matrix4d& transpose();

  static Matrix4d unity();
  static Matrix4d null();
  static Matrix4d scale(double sx, double sy, double sz, double sw);
  static Matrix4d translate(const Vector3d& v);
  static Matrix4d rotX(double a);
  static Matrix4d rotY(double a);
  static Matrix4d rotZ(double a);
  static Matrix4d rotXYZ(double a, double b, double c);
  static Matrix4d rotZYX(double a, double b, double c);
  // Elementwise derivatives of the rotations by their angle; row 3 and
  // column 3 are zero.
  static Matrix4d derRotX(double a);
  static Matrix4d derRotY(double a);
  static Matrix4d derRotZ(double a);

 private:
  friend class Matrix3x4;
  explicit Matrix4d(bool) {}
  // Determinant of the 3×3 matrix left when row r and column c are removed.
  double subdeterminant(int r, int c) const;

  double m_[16];
};

inline Matrix4d operator*(double s, const Matrix4d& m) { return m * s; }

// The small products and setters, in line: the kinematics call them in its
// inner loops.
inline void Matrix3d::setCol(int i, const Vector3d& v) {
  m_[i] = v.x();
  m_[3 + i] = v.y();
  m_[6 + i] = v.z();
}

inline Matrix3d Matrix3d::operator*(const Matrix3d& a) const {
  Matrix3d r(true);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m_[3 * i + j] =
          m_[3 * i] * a.m_[j] + m_[3 * i + 1] * a.m_[3 + j] + m_[3 * i + 2] * a.m_[6 + j];
  return r;
}

inline Matrix3d& Matrix3d::operator*=(const Matrix3d& a) { return *this = *this * a; }

inline Vector3d Matrix3d::operator*(const Vector3d& v) const {
  return Vector3d(m_[0] * v.x() + m_[1] * v.y() + m_[2] * v.z(),
                  m_[3] * v.x() + m_[4] * v.y() + m_[5] * v.z(),
                  m_[6] * v.x() + m_[7] * v.y() + m_[8] * v.z());
}

inline void Matrix3x4::setCol(int i, const Vector3d& v) {
  m_[i] = v.x();
  m_[4 + i] = v.y();
  m_[8 + i] = v.z();
}

inline void Matrix3x4::setCol(int i, const Point3d& p) {
  m_[i] = p.x();
  m_[4 + i] = p.y();
  m_[8 + i] = p.z();
}

inline Matrix3x4 Matrix3x4::operator*(const Matrix3x4& a) const {
  Matrix3x4 r(true);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j)
      r.m_[4 * i + j] =
          m_[4 * i] * a.m_[j] + m_[4 * i + 1] * a.m_[4 + j] + m_[4 * i + 2] * a.m_[8 + j];
    r.m_[4 * i + 3] += m_[4 * i + 3];
  }
  return r;
}

inline Matrix3x4 Matrix3x4::operator*(const Matrix3d& a) const {
  Matrix3x4 r(true);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      r.m_[4 * i + j] =
          m_[4 * i] * a.m_[j] + m_[4 * i + 1] * a.m_[3 + j] + m_[4 * i + 2] * a.m_[6 + j];
    r.m_[4 * i + 3] = m_[4 * i + 3];
  }
  return r;
}

inline Matrix3x4& Matrix3x4::operator*=(const Matrix3x4& a) { return *this = *this * a; }
inline Matrix3x4& Matrix3x4::operator*=(const Matrix3d& a) { return *this = *this * a; }

inline Vector3d Matrix3x4::operator*(const Vector3d& v) const {
  return Vector3d(m_[0] * v.x() + m_[1] * v.y() + m_[2] * v.z(),
                  m_[4] * v.x() + m_[5] * v.y() + m_[6] * v.z(),
                  m_[8] * v.x() + m_[9] * v.y() + m_[10] * v.z());
}

inline Point3d Matrix3x4::operator*(const Point3d& p) const {
  return Point3d(m_[0] * p.x() + m_[1] * p.y() + m_[2] * p.z() + m_[3],
                 m_[4] * p.x() + m_[5] * p.y() + m_[6] * p.z() + m_[7],
                 m_[8] * p.x() + m_[9] * p.y() + m_[10] * p.z() + m_[11]);
}

inline Matrix3x4 Matrix3x4::null() {
  Matrix3x4 r(true);
  for (double& e : r.m_) e = 0.0;
  return r;
}

inline void Matrix4d::setCol(int i, const Vector3d& v) {
  m_[i] = v.x();
  m_[4 + i] = v.y();
  m_[8 + i] = v.z();
  m_[12 + i] = 0.0;
}

inline void Matrix4d::setCol(int i, const Point3d& p) {
  m_[i] = p.x();
  m_[4 + i] = p.y();
  m_[8 + i] = p.z();
  m_[12 + i] = 1.0;
}

inline Matrix4d Matrix4d::null() {
  Matrix4d r(true);
  for (double& e : r.m_) e = 0.0;
  return r;
}

// Row by row, elements separated by one blank, each row ended by "\n"; a
// Matrix3x4 adds the row "0 0 0 1\n".
std::ostream& operator<<(std::ostream& os, const Matrix3d& m);
std::ostream& operator<<(std::ostream& os, const Matrix3x4& m);
std::ostream& operator<<(std::ostream& os, const Matrix4d& m);

#endif  // KORVEL_BASE_MATRIX_H
