#include "misc/autonom/Quaternion.h"

#include <cmath>

#include "misc/autonom/Matrix4D.h"

namespace {

double Clamp(double v) { return v < -1.0 ? -1.0 : v > 1.0 ? 1.0 : v; }

constexpr double kPi = 3.14159265358979323846;

}  // namespace

CQuaternion CQuaternion::operator*(const CQuaternion& o) const {
  return CQuaternion(w * o.w - v * o.v, o.v * w + v * o.w + (v | o.v));
}

CQuaternion CQuaternion::operator/(double s) const {
  const double r = 1.0 / s;
  return *this * r;
}

void CQuaternion::matrixToQuaternion(const CMatrix4D& matrix) { matrix.matrixToQuaternion(v, w); }

void CQuaternion::angleToQuaternion(double alpha, double beta, double gamma) {
  const CQuaternion qx(std::cos(alpha / 2), std::sin(alpha / 2), 0, 0);
  const CQuaternion qy(std::cos(beta / 2), 0, std::sin(beta / 2), 0);
  const CQuaternion qz(std::cos(gamma / 2), 0, 0, std::sin(gamma / 2));
  *this = qx * qy * qz;
}

void CQuaternion::quaternionToAngle(double& alpha, double& beta, double& gamma) const {
  const double x = v.x, y = v.y, z = v.z;
  const double e = Clamp(2 * (w * y - x * z));
  beta = std::asin(e);
  const double f = std::sqrt(1 - e * e);
  if (!(f * f > 1e-15)) {
    gamma = 0.0;
    const double r = Clamp(2 * (w * x - y * z));
    const double o = Clamp(1 - 2 * x * x - 2 * z * z);
    alpha = o >= 0 ? std::asin(r) : kPi - std::asin(r);
    return;
  }
  const double r = Clamp(2 * (y * z + w * x) / f);
  const double vv = Clamp((1 - 2 * x * x - 2 * y * y) / f);
  const double t = Clamp(2 * (x * y + w * z) / f);
  const double u = Clamp((1 - 2 * y * y - 2 * z * z) / f);
  alpha = vv >= 0 ? std::asin(r) : kPi - std::asin(r);
  gamma = u >= 0 ? std::asin(t) : kPi - std::asin(t);
}

CVector3D CQuaternion::quaternionToAngle() const {
  double a = 0, b = 0, c = 0;
  quaternionToAngle(a, b, c);
  return CVector3D(a, b, c);
}

CQuaternion operator*(double s, const CQuaternion& q) { return q * s; }

CQuaternion interpolateLinear(const CQuaternion& q1, const CQuaternion& q2, double t) {
  CQuaternion b = q2;
  double c = q1.w * q2.w + q1.v * q2.v;
  if (c < 0) {
    b = b * -1.0;
    c = -c;
  }
  double k1, k2;
  if (1 - c > 1e-6) {
    const double theta = std::acos(c);
    const double s = std::sin(theta);
    k1 = std::sin((1 - t) * theta) / s;
    k2 = std::sin(t * theta) / s;
  } else {
    k1 = 1 - t;
    k2 = t;
  }
  return q1 * k1 + b * k2;
}
