// A triple of rotation angles about the X, Y and Z axis, stored in
// degrees.  The triple carries no rotation order: every conversion takes an
// ERotationType.
#ifndef KORVEL_MISC_AUTONOM_ANGLE3D_H
#define KORVEL_MISC_AUTONOM_ANGLE3D_H

#include <cstdio>

#include "misc/autonom/Base3D.h"
#include "misc/autonom/ErrorData.h"
#include "misc/autonom/KeywordValues.h"

class CMatrix4D;

class CAngle3D : public CBase3D {
 public:
  CAngle3D() = default;
  CAngle3D(double gx, double gy, double gz) : CBase3D(gx, gy, gz) {}
  CAngle3D(const CAngle3D&) = default;
  CAngle3D& operator=(const CAngle3D&) = default;
  CAngle3D& operator=(const CBase3D& b) {
    x = b.x;
    y = b.y;
    z = b.z;
    return *this;
  }

  void setG(double gx, double gy, double gz) {
    x = gx;
    y = gy;
    z = gz;
  }
  void setGx(double g) { x = g; }
  void setGy(double g) { y = g; }
  void setGz(double g) { z = g; }
  double getGx() const { return x; }
  double getGy() const { return y; }
  double getGz() const { return z; }
  double getBx() const { return x * 0.017453292519943295; }
  double getBy() const { return y * 0.017453292519943295; }
  double getBz() const { return z * 0.017453292519943295; }

  CAngle3D operator+(const CAngle3D& o) const { return CAngle3D(x + o.x, y + o.y, z + o.z); }
  CAngle3D& operator+=(const CAngle3D& o);
  CAngle3D& operator*=(double s);

  // Three numbers; ED_TRUE.
  ErrorData read(FILE* file);
  // "Angle3D" (or `keyword`) and three numbers; ED_FALSE, nothing changed,
  // when the token read is not the keyword.
  ErrorData readP(FILE* file);
  ErrorData readP(FILE* file, const char* keyword);

  // The triple that gives the matrix in the three-axis order `type` (10 to
  // 15); ED_FALSE, the triple unchanged, for any other type and for a
  // matrix from which no consistent triple follows.
  ErrorData convert(ERotationType type, const CMatrix4D& matrix);
  // The matrix of `angles` (degrees) in the order `from`, converted into
  // the order `to`.
  ErrorData convert(ERotationType to, const CAngle3D& angles, ERotationType from);
};

#endif  // KORVEL_MISC_AUTONOM_ANGLE3D_H
