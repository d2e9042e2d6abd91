/*
 * Computes how far the surface of a tapered elliptic solid lies from its axis in a world
 * direction, and how that distance changes. Directions are first turned into the parent's local
 * frame, where the semi-axes lie along the coordinate axes. The radius is then treated as the
 * square root of a quotient, and both derivative functions apply the quotient rule to that same
 * expression. A change to the radius formula therefore has to be carried into both of them.
 */
#include "ngkernel/common_code/collision/collision_detect_approximation.h"

#include <algorithm>
#include <cmath>

#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSCommonCode {

using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFMap;
using NSModelFoundation::DOFMatrixMap;
using NSModelFoundation::DOFSet;

// The largest radius is worked out once here, from all six radii.
CollisionDetectApproximation::CollisionDetectApproximation(
    const Point3d& start, const Point3d& end, double start_rx, double start_ry, double start_rz,
    double end_rx, double end_ry, double end_rz, const NSModelFoundation::SimpleBodyPart* parent,
    const std::string& name)
    : start_(start),
      end_(end),
      start_radii_{start_rx, start_ry, start_rz},
      end_radii_{end_rx, end_ry, end_rz},
      largest_radius_(std::max({start_rx, start_ry, start_rz, end_rx, end_ry, end_rz})),
      parent_(parent),
      name_(name) {}

Matrix3x4 CollisionDetectApproximation::getCoordSys() const {
  if (!parent_) throw CommonCodeException(__FILE__, __LINE__, 6, name_);
  return parent_->getCoordSys();
}

DOFMatrixMap CollisionDetectApproximation::getCoordSysDerivatives(const DOFSet& dofs) const {
  if (!parent_) throw CommonCodeException(__FILE__, __LINE__, 6, name_);
  return parent_->getCoordSysDerivatives(dofs);
}

namespace {

// The local direction of world direction d (inverse rotation part of the
// frame), with the axis component dropped strictly between the ends.
Vector3d LocalDirection(const Matrix3x4& inverse, double t, const Vector3d& d) {
  Vector3d v = inverse * d;
  // The comparison with 0 and 1 is exact, so a parameter only just inside the ends already uses
  // the flat cross-section instead of the cap.
  if (t != 0.0 && t != 1.0) v = Vector3d(0, v.y(), v.z());
  return v;
}

double Squared(const Vector3d& v) { return v * v; }

// Tests for exact zeros, which is how a frame that a degree of freedom does not move is
// recognised.
bool IsNull(const Matrix4d& m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (m.getElem(r, c) != 0.0) return false;
    }
  }
  return true;
}

}  // namespace

double CollisionDetectApproximation::getRadius(const CollisionDetectApproximation& a, double t,
                                               const Vector3d& d) {
  const Vector3d v = LocalDirection(a.getCoordSys().inverse(), t, d);
  const double rx = a.getRadiusAt(0, t), ry = a.getRadiusAt(1, t), rz = a.getRadiusAt(2, t);
  const double vv = Squared(v);
  if (vv < 0.000001) return rx;
  if (rx == 0.0 && ry == 0.0 && rz == 0.0) return 0.0;
  // The ellipsoid equation multiplied out. With radii 2, 3, 4 and v = (0, 1, 0), den is 2²·4² = 64
  // and the result 24 / 8 = 3, the y radius. The length of v cancels out, so d need not be
  // normalised. Without an x part, rx cancels too.
  const double den = ry * ry * rz * rz * v.x() * v.x() + rx * rx * rz * rz * v.y() * v.y() +
                     rx * rx * ry * ry * v.z() * v.z();
  return rx * ry * rz * std::sqrt(vv) / std::sqrt(den);
}

double CollisionDetectApproximation::getRadiusChange(const CollisionDetectApproximation& a,
                                                     double t, const Vector3d& d, double dt,
                                                     const Vector3d& dd, const Matrix3x4& inverse) {
  const Vector3d v = LocalDirection(inverse, t, d);
  const Vector3d dv = LocalDirection(inverse, t, dd);
  double r[3], dr[3];
  for (int k = 0; k < 3; ++k) {
    r[k] = a.getRadiusAt(k, t);
    // The radii are linear in the axis parameter, so their change is the slope times dt.
    dr[k] = (a.end_radii_[k] - a.start_radii_[k]) * dt;
  }
  const double vv = Squared(v);
  // Matches getRadius, which returns the x radius for such a short direction.
  if (vv < 0.000001) return dr[0];
  if (r[0] == 0.0 && r[1] == 0.0 && r[2] == 0.0) return 0.0;
  // r = sqrt(N / D), N = p²·|v|², D = Σ w_k·v_k² with p = rx·ry·rz and
  // w_x = ry²·rz², w_y = rx²·rz², w_z = rx²·ry².
  const double p = r[0] * r[1] * r[2];
  const double dp = dr[0] * r[1] * r[2] + r[0] * dr[1] * r[2] + r[0] * r[1] * dr[2];
  const double w[3] = {r[1] * r[1] * r[2] * r[2], r[0] * r[0] * r[2] * r[2],
                       r[0] * r[0] * r[1] * r[1]};
  // Each weight is the square of a product of two radii, so its change is twice that product times
  // the change of the product.
  const double dw[3] = {2 * r[1] * r[2] * (dr[1] * r[2] + r[1] * dr[2]),
                        2 * r[0] * r[2] * (dr[0] * r[2] + r[0] * dr[2]),
                        2 * r[0] * r[1] * (dr[0] * r[1] + r[0] * dr[1])};
  const double vc[3] = {v.x(), v.y(), v.z()}, dvc[3] = {dv.x(), dv.y(), dv.z()};
  double den = 0, dden = 0;
  for (int k = 0; k < 3; ++k) {
    den += w[k] * vc[k] * vc[k];
    dden += dw[k] * vc[k] * vc[k] + 2 * w[k] * vc[k] * dvc[k];
  }
  const double num = p * p * vv;
  const double dnum = 2 * p * dp * vv + 2 * p * p * (v * dv);
  const double radius = std::sqrt(num / den);
  // The derivative of sqrt(N / D) is (N'·D − N·D') / (2·r·D²), with r the radius itself.
  return (dnum * den - num * dden) / (den * den * 2 * radius);
}

DOFMap<double> CollisionDetectApproximation::getRadiusDerivatives(
    const CollisionDetectApproximation& a, double t, const Vector3d& d, const DOFMap<Vector3d>& dd,
    const DOFSet& dofs) {
  // Fetches the frame inverse and the frame derivatives, then hands over to the overload that does
  // the work.
  return getRadiusDerivatives(a, t, d, dd, dofs, a.getCoordSys().inverse(),
                              a.getCoordSysDerivatives(dofs));
}

DOFMap<double> CollisionDetectApproximation::getRadiusDerivatives(
    const CollisionDetectApproximation& a, double t, const Vector3d& d, const DOFMap<Vector3d>& dd,
    const DOFSet& dofs, const Matrix3x4& inverse, const DOFMatrixMap& frame) {
  DOFMap<double> result;
  const Vector3d v = LocalDirection(inverse, t, d);
  const double rx = a.getRadiusAt(0, t), ry = a.getRadiusAt(1, t), rz = a.getRadiusAt(2, t);
  const double vv = Squared(v);
  if (vv < 0.000001 || (rx == 0.0 && ry == 0.0 && rz == 0.0)) {
    // The result still gets one entry for each degree of freedom, which callers rely on when they
    // walk several maps in step.
    for (const DegreeOfFreedom& dof : dofs) result.emplace_hint(result.end(), dof, 0.0);
    return result;
  }
  const double p = rx * ry * rz;
  const double wx = ry * ry * rz * rz, wy = rx * rx * rz * rz, wz = rx * rx * ry * ry;
  const double num = p * p * vv;
  const double den = wx * v.x() * v.x() + wy * v.y() * v.y() + wz * v.z() * v.z();
  const double r = std::sqrt(num / den);
  // Kept with its x part, unlike v, because the frame's rotation can carry x into y and z. An x
  // part left in dv does no harm between the ends: there v.x() is 0, and dv.x() is only ever
  // multiplied by it.
  const Vector3d rotated_d = inverse * d;
  // The maps and the set are ordered alike: one walk through all three.
  auto m = frame.begin();
  auto ddq = dd.begin();
  for (const DegreeOfFreedom& dof : dofs) {
    // dv = R·dd − R·M·R·d (rotation parts).  The direction may change with a
    // degree of freedom that does not move this frame (it moves the other
    // body), so a null M alone does not make the derivative zero.
    Vector3d dv;
    while (m != frame.end() && m->first < dof) ++m;
    if (m != frame.end() && m->first == dof && !IsNull(m->second)) {
      // The derivative of an inverse rotation R is −R·M·R; R·d is already in rotated_d, so only M
      // and the second R are applied here.
      dv = dv - inverse * (m->second * rotated_d);
    }
    while (ddq != dd.end() && ddq->first < dof) ++ddq;
    if (ddq != dd.end() && ddq->first == dof) dv = dv + inverse * ddq->second;
    // p and the weights are constant here because the radii do not depend on the degrees of
    // freedom; only the terms with v contribute.
    const double dnum = 2 * p * p * (v * dv);
    const double dden = 2 * (wx * v.x() * dv.x() + wy * v.y() * dv.y() + wz * v.z() * dv.z());
    result.emplace_hint(result.end(), dof, (dnum * den - num * dden) / (den * den * 2 * r));
  }
  return result;
}

}  // namespace NSCommonCode
