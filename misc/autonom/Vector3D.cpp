#include "misc/autonom/Vector3D.h"

#include <cmath>

#include "misc/anthro/kaeutils.h"

CVector3D& CVector3D::operator-=(const CVector3D& o) {
  x -= o.x;
  y -= o.y;
  z -= o.z;
  return *this;
}

CVector3D& CVector3D::operator+=(const CVector3D& o) {
  x += o.x;
  y += o.y;
  z += o.z;
  return *this;
}

CVector3D& CVector3D::operator*=(double s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

CVector3D CVector3D::operator/(double s) const {
  const double r = 1.0 / s;
  return CVector3D(x * r, y * r, z * r);
}

CVector3D& CVector3D::operator/=(double s) {
  const double r = 1.0 / s;
  return *this *= r;
}

double CVector3D::length() const { return std::sqrt(length2()); }

double CVector3D::normalize() {
  const double l = length();
  if (l > 1e-15) *this /= l;
  return l;
}

void CVector3D::XYAxis(CVector3D& xAxis, CVector3D& yAxis) const {
  CVector3D aux(0, 0, 1);
  if (-0.6 < x && x < 0.6) {
    aux.set(1, 0, 0);
  } else if (-0.6 < y && y < 0.6) {
    aux.set(0, 1, 0);
  }
  xAxis = aux | *this;
  xAxis.normalize();
  yAxis = *this | xAxis;
}

CVector3D CVector3D::invert() {
  for (int k = 0; k < 3; ++k) {
    double& c = (*this)[k];
    if (!(-1e-7 < c && c < 1e-7)) c = 1.0 / c;
  }
  normalize();
  return *this;
}

ErrorData CVector3D::read(FILE* file) {
  x = gReadDOUBLE(file);
  y = gReadDOUBLE(file);
  z = gReadDOUBLE(file);
  return ED_TRUE;
}

ErrorData CVector3D::readP(FILE* file) { return readP(file, "Vector3D"); }

ErrorData CVector3D::readP(FILE* file, const char* keyword) {
  if (keyword == nullptr || gReadParameter(file, keyword) != ED_TRUE) return ED_FALSE;
  return read(file);
}

CVector3D operator*(double s, const CVector3D& v) { return v * s; }

double Length(const CVector3D& v) { return v.length(); }

double Normalize(CVector3D& v) { return v.normalize(); }

t3DPoint operator-(const t3DPoint& a, const t3DPoint& b) {
  return t3DPoint{a.x - b.x, a.y - b.y, a.z - b.z};
}

t3DPoint operator+(const t3DPoint& a, const t3DPoint& b) {
  return t3DPoint{a.x + b.x, a.y + b.y, a.z + b.z};
}

t3DPoint operator-(const t3DPoint& v) { return t3DPoint{-v.x, -v.y, -v.z}; }

t3DVector operator^(const t3DVector& a, const t3DVector& b) {
  return t3DVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

t3DPoint& operator/=(t3DPoint& p, double d) {
  p.x /= d;
  p.y /= d;
  p.z /= d;
  return p;
}

t3DPoint operator*(const double (&m)[4][4], const t3DPoint& p) {
  double r[4];
  for (int i = 0; i < 4; ++i) r[i] = m[i][0] * p.x + m[i][1] * p.y + m[i][2] * p.z + m[i][3];
  if (r[3] != 0.0) {
    for (int i = 0; i < 3; ++i) r[i] /= r[3];
  }
  return t3DPoint{r[0], r[1], r[2]};
}
