#include "misc/autonom/Angle3D.h"

#include <cmath>

#include "misc/anthro/kaeutils.h"
#include "misc/autonom/Matrix4D.h"
#include "misc/autonom/RoundingFunctions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadToDeg = 57.29577951308232;

// A signed matrix element.
struct Elem {
  int sign;
  int r;
  int c;
  double of(const double (&m)[4][4]) const { return sign * m[r][c]; }
};

using Cos2Expression = double (*)(const double (&m)[4][4]);

// One three-axis order: angle indices 0 alpha, 1 beta, 2 gamma.
struct Order {
  int mid;          // the middle angle
  Elem sin_mid;     // sin of the middle angle
  int gimbal_zero;  // the outer angle set to 0 in the gimbal position
  int gimbal_other;
  Elem gimbal_cos;
  Elem gimbal_sin;
  int outer[2];
  Elem outer_sin[2];
  Elem outer_cos[2];
  Elem cos2_elem[4];
  Cos2Expression cos2_expr[4];
};

#define M(r, c) m[r][c]
const Order kOrders[6] = {
    // XYZ: R_Z R_Y R_X
    {1,
     {-1, 2, 0},
     0,
     2,
     {1, 1, 1},
     {-1, 0, 1},
     {0, 2},
     {{1, 2, 1}, {1, 1, 0}},
     {{1, 2, 2}, {1, 0, 0}},
     {{1, 0, 1}, {1, 0, 2}, {1, 1, 1}, {1, 1, 2}},
     {[](const double (&m)[4][4]) { return -(M(2, 0) * M(0, 0) * M(2, 1) + M(2, 2) * M(1, 0)); },
      [](const double (&m)[4][4]) { return M(2, 1) * M(1, 0) - M(2, 0) * M(0, 0) * M(2, 2); },
      [](const double (&m)[4][4]) { return M(2, 2) * M(0, 0) - M(2, 0) * M(1, 0) * M(2, 1); },
      [](const double (&m)[4][4]) { return -(M(2, 0) * M(1, 0) * M(2, 2) + M(2, 1) * M(0, 0)); }}},
    // XZY: R_Y R_Z R_X
    {2,
     {1, 1, 0},
     0,
     1,
     {1, 2, 2},
     {1, 0, 2},
     {0, 1},
     {{-1, 1, 2}, {-1, 2, 0}},
     {{1, 1, 1}, {1, 0, 0}},
     {{1, 0, 1}, {1, 0, 2}, {1, 2, 1}, {1, 2, 2}},
     {[](const double (&m)[4][4]) { return M(2, 0) * M(1, 2) - M(0, 0) * M(1, 0) * M(1, 1); },
      [](const double (&m)[4][4]) { return -(M(0, 0) * M(1, 0) * M(1, 2) + M(2, 0) * M(1, 1)); },
      [](const double (&m)[4][4]) { return -(M(2, 0) * M(1, 0) * M(1, 1) + M(1, 2) * M(0, 0)); },
      [](const double (&m)[4][4]) { return M(0, 0) * M(1, 1) - M(1, 2) * M(1, 0) * M(2, 0); }}},
    // YXZ: R_Z R_X R_Y
    {0,
     {1, 2, 1},
     1,
     2,
     {1, 0, 0},
     {1, 1, 0},
     {1, 2},
     {{-1, 2, 0}, {-1, 0, 1}},
     {{1, 2, 2}, {1, 1, 1}},
     {{1, 0, 0}, {1, 1, 0}, {1, 0, 2}, {1, 1, 2}},
     {[](const double (&m)[4][4]) { return M(2, 2) * M(1, 1) - M(2, 0) * M(0, 1) * M(2, 1); },
      [](const double (&m)[4][4]) { return -(M(2, 0) * M(1, 1) * M(2, 1) + M(2, 2) * M(0, 1)); },
      [](const double (&m)[4][4]) { return -(M(2, 2) * M(2, 1) * M(0, 1) + M(1, 1) * M(2, 0)); },
      [](const double (&m)[4][4]) { return M(2, 0) * M(0, 1) - M(2, 1) * M(1, 1) * M(2, 2); }}},
    // YZX: R_X R_Z R_Y
    {2,
     {-1, 0, 1},
     0,
     1,
     {1, 2, 2},
     {-1, 2, 0},
     {0, 1},
     {{1, 2, 1}, {1, 0, 2}},
     {{1, 1, 1}, {1, 0, 0}},
     {{1, 1, 0}, {1, 2, 0}, {1, 1, 2}, {1, 2, 2}},
     {[](const double (&m)[4][4]) { return M(2, 1) * M(0, 2) - M(0, 1) * M(0, 0) * M(1, 1); },
      [](const double (&m)[4][4]) { return -(M(0, 1) * M(0, 0) * M(2, 1) + M(0, 2) * M(1, 1)); },
      [](const double (&m)[4][4]) { return -(M(1, 1) * M(0, 2) * M(0, 1) + M(0, 0) * M(2, 1)); },
      [](const double (&m)[4][4]) { return M(0, 0) * M(1, 1) - M(0, 2) * M(0, 1) * M(2, 1); }}},
    // ZXY: R_Y R_X R_Z
    {0,
     {-1, 1, 2},
     1,
     2,
     {1, 0, 0},
     {-1, 0, 1},
     {1, 2},
     {{1, 0, 2}, {1, 1, 0}},
     {{1, 2, 2}, {1, 1, 1}},
     {{1, 0, 0}, {1, 0, 1}, {1, 2, 0}, {1, 2, 1}},
     {[](const double (&m)[4][4]) { return M(2, 2) * M(1, 1) - M(0, 2) * M(1, 0) * M(1, 2); },
      [](const double (&m)[4][4]) { return -(M(0, 2) * M(1, 1) * M(1, 2) + M(2, 2) * M(1, 0)); },
      [](const double (&m)[4][4]) { return -(M(2, 2) * M(1, 0) * M(1, 2) + M(0, 2) * M(1, 1)); },
      [](const double (&m)[4][4]) { return M(0, 2) * M(1, 0) - M(1, 2) * M(1, 1) * M(2, 2); }}},
    // ZYX: R_X R_Y R_Z
    {1,
     {1, 0, 2},
     0,
     2,
     {1, 1, 1},
     {1, 1, 0},
     {0, 2},
     {{-1, 1, 2}, {-1, 0, 1}},
     {{1, 2, 2}, {1, 0, 0}},
     {{1, 1, 0}, {1, 1, 1}, {1, 2, 0}, {1, 2, 1}},
     {[](const double (&m)[4][4]) { return -(M(0, 2) * M(0, 0) * M(1, 2) + M(2, 2) * M(0, 1)); },
      [](const double (&m)[4][4]) { return M(2, 2) * M(0, 0) - M(0, 2) * M(0, 1) * M(1, 2); },
      [](const double (&m)[4][4]) { return M(1, 2) * M(0, 1) - M(2, 2) * M(0, 0) * M(0, 2); },
      [](const double (&m)[4][4]) { return -(M(0, 0) * M(1, 2) + M(0, 2) * M(0, 1) * M(2, 2)); }}},
};
#undef M

// The angle whose cosine is c and whose sine is s: the cosine snapped, then
// acos, negated when its sine does not match.  False when the sine still
// does not match (or a value is not a number).
bool AngleByCos(double s, double c, double tol, double& theta) {
  gRoundSinCos(c, 1e-12);
  theta = std::acos(c);
  if (!gCirca(std::sin(theta), s, tol)) theta = -theta;
  return gCirca(std::sin(theta), s, tol);
}

// The variant of the order "XYZ".
bool AngleXYZ(double s, double c, double& theta) {
  if (std::fabs(c) < 0.5) return AngleByCos(s, c, 0.001, theta);
  gRoundSinCos(s, 1e-12);
  theta = std::asin(s);
  if (!gCirca(std::cos(theta), c, 0.001)) {
    if (theta > kPi) theta -= 2 * kPi;
    if (theta < -kPi) theta += 2 * kPi;
    theta = (0 <= theta && theta <= kPi) ? kPi - theta : -kPi - theta;
  }
  return gCirca(std::cos(theta), c, 0.001);
}

}  // namespace

CAngle3D& CAngle3D::operator+=(const CAngle3D& o) {
  x += o.x;
  y += o.y;
  z += o.z;
  return *this;
}

CAngle3D& CAngle3D::operator*=(double s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

ErrorData CAngle3D::read(FILE* file) {
  x = gReadDOUBLE(file);
  y = gReadDOUBLE(file);
  z = gReadDOUBLE(file);
  return ED_TRUE;
}

ErrorData CAngle3D::readP(FILE* file) { return readP(file, "Angle3D"); }

ErrorData CAngle3D::readP(FILE* file, const char* keyword) {
  if (keyword == nullptr || gReadParameter(file, keyword) != ED_TRUE) return ED_FALSE;
  return read(file);
}

ErrorData CAngle3D::convert(ERotationType type, const CMatrix4D& matrix) {
  if (type < VHC_XYZ || type > VHC_ZYX) return ED_FALSE;
  const Order& o = kOrders[type - VHC_XYZ];
  const double(&m)[4][4] = matrix.m;
  const bool xyz = type == VHC_XYZ;
  double a[3] = {0, 0, 0};

  const double s = o.sin_mid.of(m);
  if (gCirca(std::fabs(s), 1.0, 1e-5)) {
    // Gimbal position.
    a[o.mid] = gCirca(s, 1.0, 1e-5) ? kPi / 2 : -kPi / 2;
    a[o.gimbal_zero] = 0.0;
    double theta = 0.0;
    if (!AngleByCos(o.gimbal_sin.of(m), o.gimbal_cos.of(m), 1e-5, theta)) return ED_FALSE;
    a[o.gimbal_other] = theta;
  } else {
    int used = 3;
    for (int i = 0; i < 3; ++i) {
      if (!gCirca(o.cos2_elem[i].of(m), 0.0, 1e-5)) {
        used = i;
        break;
      }
    }
    const double cos2 = o.cos2_expr[used](m) / o.cos2_elem[used].of(m);
    const double cmid = std::sqrt(cos2);
    bool ok = xyz ? AngleXYZ(s, cmid, a[o.mid]) : AngleByCos(s, cmid, 1e-5, a[o.mid]);
    for (int k = 0; k < 2 && ok; ++k) {
      const double so = o.outer_sin[k].of(m) / cmid;
      const double co = o.outer_cos[k].of(m) / cmid;
      ok = xyz ? AngleXYZ(so, co, a[o.outer[k]]) : AngleByCos(so, co, 1e-5, a[o.outer[k]]);
    }
    if (!ok) return ED_FALSE;
    if (xyz) {
      double& alpha = a[0];
      double& beta = a[1];
      double& gamma = a[2];
      if (gCirca(gamma, kPi, 1e-7) && gCirca(alpha, kPi, 1e-7)) {
        gamma = alpha = 0.0;
        beta = kPi - beta;
      }
      if (gCirca(std::fabs(gamma), kPi, 0.1) && gCirca(std::fabs(alpha), kPi, 0.1)) {
        gamma = alpha = 0.0;
        beta = beta > 0 ? kPi - beta : -kPi - beta;
      }
    }
  }
  x = a[0] * kRadToDeg;
  y = a[1] * kRadToDeg;
  z = a[2] * kRadToDeg;
  return ED_TRUE;
}

ErrorData CAngle3D::convert(ERotationType to, const CAngle3D& angles, ERotationType from) {
  CMatrix4D matrix = CMatrix4D::identity();
  matrix.createRotationMatrix(angles, from);
  return convert(to, matrix);
}
