// Quaternions: a scalar part w and a vector part v.
#ifndef KORVEL_MISC_AUTONOM_QUATERNION_H
#define KORVEL_MISC_AUTONOM_QUATERNION_H

#include "misc/autonom/Vector3D.h"

class CMatrix4D;

class CQuaternion {
 public:
  // All four components 0 (not the identity rotation).
  CQuaternion() = default;
  CQuaternion(double w_, const CVector3D& v_) : w(w_), v(v_) {}
  CQuaternion(double w_, double x, double y, double z) : w(w_), v(x, y, z) {}

  CQuaternion operator+(const CQuaternion& o) const { return CQuaternion(w + o.w, v + o.v); }
  // Hamilton product, this first.
  CQuaternion operator*(const CQuaternion& o) const;
  CQuaternion operator*(double s) const { return CQuaternion(w * s, v * s); }
  CQuaternion operator/(double s) const;

  // This quaternion from the matrix's upper-left block.
  void matrixToQuaternion(const CMatrix4D& matrix);
  // q_X(alpha) * q_Y(beta) * q_Z(gamma) (radians): the rotation
  // R_X * R_Y * R_Z, the order "ZYX".
  void angleToQuaternion(double alpha, double beta, double gamma);
  // The angles (radians) of the order "XYZ", R_Z * R_Y * R_X; the outer
  // angles lie in [-pi/2, 3pi/2].
  void quaternionToAngle(double& alpha, double& beta, double& gamma) const;
  CVector3D quaternionToAngle() const;

  double w = 0.0;
  CVector3D v;
};

CQuaternion operator*(double s, const CQuaternion& q);
// Spherical interpolation along the shorter arc; not normalised.
CQuaternion interpolateLinear(const CQuaternion& q1, const CQuaternion& q2, double t);

#endif  // KORVEL_MISC_AUTONOM_QUATERNION_H
