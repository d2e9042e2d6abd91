// A position or direction in space, and the free arithmetic on the flat
// interfaces' point and vector structures.
#ifndef KORVEL_MISC_AUTONOM_VECTOR3D_H
#define KORVEL_MISC_AUTONOM_VECTOR3D_H

#include <cstdio>

#include "base/geomtypes.h"
#include "misc/autonom/Base3D.h"
#include "misc/autonom/ErrorData.h"

class CVector3D : public CBase3D {
 public:
  CVector3D() = default;
  explicit CVector3D(double v) : CBase3D(v, v, v) {}
  CVector3D(double x_, double y_, double z_) : CBase3D(x_, y_, z_) {}
  CVector3D(const CBase3D& b) : CBase3D(b) {}
  CVector3D& operator=(const CBase3D& b) {
    x = b.x;
    y = b.y;
    z = b.z;
    return *this;
  }

  void set(double x_, double y_, double z_) {
    x = x_;
    y = y_;
    z = z_;
  }

  CVector3D operator-() const { return CVector3D(-x, -y, -z); }
  CVector3D operator-(const CVector3D& o) const { return CVector3D(x - o.x, y - o.y, z - o.z); }
  CVector3D& operator-=(const CVector3D& o);
  CVector3D operator+(const CVector3D& o) const { return CVector3D(x + o.x, y + o.y, z + o.z); }
  CVector3D& operator+=(const CVector3D& o);
  // Cross product this x other.
  CVector3D operator|(const CVector3D& o) const {
    return CVector3D(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
  }
  // Dot product.
  double operator*(const CVector3D& o) const { return x * o.x + y * o.y + z * o.z; }
  CVector3D operator*(double s) const { return CVector3D(x * s, y * s, z * s); }
  CVector3D& operator*=(double s);
  // Multiplies by 1/s.
  CVector3D operator/(double s) const;
  CVector3D& operator/=(double s);
  // Exact comparison.
  bool operator==(const CVector3D& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const CVector3D& o) const { return !(*this == o); }

  double length2() const { return x * x + y * y + z * z; }
  double length() const;
  double euklidNorm() const { return length(); }
  // Divides by the length when it is above 1e-15 (otherwise leaves the
  // vector); returns the length before the division.
  double normalize();
  // This vector (of unit length) as the Z axis of a frame: its X and Y axes.
  void XYAxis(CVector3D& xAxis, CVector3D& yAxis) const;
  // Reciprocal of every component of magnitude 1e-7 or more, then
  // normalised; in place, and a copy returned.
  CVector3D invert();

  // Three numbers; ED_TRUE.
  ErrorData read(FILE* file);
  // "Vector3D" (or `keyword`) and three numbers; ED_FALSE, nothing changed,
  // when the token read is not the keyword.
  ErrorData readP(FILE* file);
  ErrorData readP(FILE* file, const char* keyword);
};

CVector3D operator*(double s, const CVector3D& v);
double Length(const CVector3D& v);
double Normalize(CVector3D& v);

// Component-wise on the flat structures (a t3DVector is a t3DPoint).
t3DPoint operator-(const t3DPoint& a, const t3DPoint& b);
t3DPoint operator+(const t3DPoint& a, const t3DPoint& b);
t3DPoint operator-(const t3DPoint& v);
// Cross product.
t3DVector operator^(const t3DVector& a, const t3DVector& b);
t3DPoint& operator/=(t3DPoint& p, double d);
// Homogeneous transform by four rows of four doubles: (M0.p, M1.p, M2.p)
// with p = (x, y, z, 1), divided by w = M3.p unless w is 0 (vectors are
// translated as well).
t3DPoint operator*(const double (&m)[4][4], const t3DPoint& p);

#endif  // KORVEL_MISC_AUTONOM_VECTOR3D_H
