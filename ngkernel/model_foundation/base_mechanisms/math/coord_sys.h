// Local coordinate system of a body part, joint or target in world
// coordinates: the x, y and z axes and the origin as the columns 0 to 3 of an
// affine 3×4 matrix, so that the Matrix3x4 operations (points, vectors,
// inverse, products) apply directly.  Nothing keeps the axes orthonormal;
// whoever fills a coordinate system does that where it matters.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_COORD_SYS_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_COORD_SYS_H

#include "base/matrix.h"
#include "base/vector.h"

namespace NSModelFoundation {

class CoordSys : public Matrix3x4 {
 public:
  // All twelve elements zero (not the identity of a default Matrix3x4).
  CoordSys() : Matrix3x4(Matrix3x4::null()) {}
  // A copy of the twelve elements of `m`, e.g. of an inverse.
  CoordSys(const Matrix3x4& m) : Matrix3x4(m) {}  // NOLINT: same layout
  CoordSys(const Point3d& origin, const Vector3d& x_axis, const Vector3d& y_axis,
           const Vector3d& z_axis)
      : Matrix3x4(x_axis, y_axis, z_axis, origin - Point3d()) {}

  Point3d getOrigin() const { return Point3d() + getCol(3); }
  Vector3d getXAxis() const { return getCol(0); }
  Vector3d getYAxis() const { return getCol(1); }
  Vector3d getZAxis() const { return getCol(2); }

  // Replaces the origin; the axes stay.
  void setOrigin(const Point3d& origin) { setCol(3, origin); }
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_COORD_SYS_H
