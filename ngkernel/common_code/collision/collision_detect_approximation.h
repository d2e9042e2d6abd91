// The solid with which the collision test stands in for one piece of a body
// part: an axis from a start to an end point fixed in the local frame of one
// simple body part, an elliptic cross-section whose semi-axes (local y and z)
// change linearly along the axis, and half-ellipsoid caps (semi-axes x, y, z)
// at both ends.  It follows its body part through the part's coordinate
// system and tells how far its surface lies from its axis in any direction
// and how that distance changes with each degree of freedom.
//
// The axis is meant to run along the parent's local x axis; nothing checks
// it.  Derived classes without a parent (fixed obstacles) bring their own
// coordinate system by overriding getCoordSys and getCoordSysDerivatives.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_COLLISION_COLLISION_DETECT_APPROXIMATION_H
#define KORVEL_NGKERNEL_COMMON_CODE_COLLISION_COLLISION_DETECT_APPROXIMATION_H

#include <string>

#include "base/matrix.h"
#include "base/vector.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSModelFoundation {
class SimpleBodyPart;
}

namespace NSCommonCode {

class CollisionDetectApproximation {
 public:
  // Local start and end, the x, y and z radii at both ends, the parent (may
  // be null only in derived classes with their own coordinate system) and
  // the name.  Active from construction.
  CollisionDetectApproximation(const Point3d& start, const Point3d& end, double start_rx,
                               double start_ry, double start_rz, double end_rx, double end_ry,
                               double end_rz, const NSModelFoundation::SimpleBodyPart* parent,
                               const std::string& name);
  virtual ~CollisionDetectApproximation() = default;

  // Local to world: a copy of the parent's current coordinate system.
  // CommonCodeException 6 without a parent.
  virtual Matrix3x4 getCoordSys() const;
  // The parent's coordinate-system derivatives for `dofs` (the null matrix
  // for those that do not move it).  CommonCodeException 6 without a parent.
  virtual NSModelFoundation::DOFMatrixMap getCoordSysDerivatives(
      const NSModelFoundation::DOFSet& dofs) const;

  const NSModelFoundation::SimpleBodyPart* getParent() const { return parent_; }
  const std::string& getName() const { return name_; }

  const Point3d& getStart() const { return start_; }
  const Point3d& getEnd() const { return end_; }
  // Radii 0 (x), 1 (y), 2 (z) at the start and at the end.
  double getStartRadius(int axis) const { return start_radii_[axis]; }
  double getEndRadius(int axis) const { return end_radii_[axis]; }
  // The largest of the six end radii (for quick rejections).
  double getLargestRadius() const { return largest_radius_; }
  // The radius on `axis` at axis parameter t, interpolated linearly.
  double getRadiusAt(int axis, double t) const {
    return start_radii_[axis] + t * (end_radii_[axis] - start_radii_[axis]);
  }

  // Inactive approximations are skipped by the collision test.
  bool isActive() const { return active_; }
  void setActive(bool active) { active_ = active; }

  // The distance from a's axis point at parameter t to its surface in the
  // world direction d.  Strictly between the ends the cross-section ellipse
  // counts (the direction's local x part is dropped); at t exactly 0 or 1
  // the cap ellipsoid.  A (projected) direction shorter than 1e-3 gives the
  // x radius at t; all radii 0 give 0.
  static double getRadius(const CollisionDetectApproximation& a, double t, const Vector3d& d);
  // The derivative of getRadius(a, t, d) by every degree of freedom of
  // `dofs`, with dd the derivatives of d (a missing entry counts as zero);
  // the frame's derivatives come from getCoordSysDerivatives.  The radii
  // themselves do not depend on the degrees of freedom.
  static NSModelFoundation::DOFMap<double> getRadiusDerivatives(
      const CollisionDetectApproximation& a, double t, const Vector3d& d,
      const NSModelFoundation::DOFMap<Vector3d>& dd, const NSModelFoundation::DOFSet& dofs);
  // The change of getRadius(a, t, d) when the parameter moves by dt and the
  // world direction by dd while the frame (given by its inverse) is held:
  // the radii change along the axis, the direction turns.  Strictly between
  // the ends only.
  static double getRadiusChange(const CollisionDetectApproximation& a, double t, const Vector3d& d,
                                double dt, const Vector3d& dd, const Matrix3x4& inverse);
  // The same with the inverse of a's frame and its frame derivatives for
  // `dofs` given by a caller that has them already.
  static NSModelFoundation::DOFMap<double> getRadiusDerivatives(
      const CollisionDetectApproximation& a, double t, const Vector3d& d,
      const NSModelFoundation::DOFMap<Vector3d>& dd, const NSModelFoundation::DOFSet& dofs,
      const Matrix3x4& inverse, const NSModelFoundation::DOFMatrixMap& frame);

 private:
  Point3d start_;
  Point3d end_;
  double start_radii_[3];
  double end_radii_[3];
  double largest_radius_;
  const NSModelFoundation::SimpleBodyPart* parent_;
  bool active_ = true;
  std::string name_;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_COLLISION_COLLISION_DETECT_APPROXIMATION_H
