/*
 * Implements the vector operations that need more than one arithmetic step, homogeneous addition
 * and stream output. The layout is checked at compile time, so an added data member or virtual
 * method in Vector3d or Point3d stops the build.
 */
#include "base/vector.h"

#include <ostream>
#include <type_traits>

// Arrays of points and vectors are handed to the plain functions as arrays of
// three doubles.
static_assert(sizeof(Vector3d) == 3 * sizeof(double), "Vector3d must be three doubles");
static_assert(sizeof(Point3d) == 3 * sizeof(double), "Point3d must be three doubles");
static_assert(std::is_standard_layout<Vector3d>::value && std::is_standard_layout<Point3d>::value,
              "plain layout");

Vector3d& Vector3d::normalize() {
  double len = length();
  if (len != 0.0) *this *= 1.0 / len;
  return *this;
}

double Vector3d::angle(const Vector3d& u) const {
  // Rounding can push the quotient for parallel vectors slightly past 1, where acos would return
  // NaN, hence the clamping below.
  double c = (*this * u) / (length() * u.length());
  // A NaN passes both tests unchanged: a zero vector gives NaN.
  if (c < -1.0) c = -1.0;
  if (c > 1.0) c = 1.0;
  return std::acos(c);
}

bool Vector3d::collinear(const Vector3d& u) const { return (*this ^ u).length() < 1e-6; }

Vector4d Vector4d::operator+(const Vector4d& b) const {
  if (w_ == 1.0 && b.w_ == 1.0) return Vector4d(x_ + b.x_, y_ + b.y_, z_ + b.z_, 1.0);
  // Counting a zero w as 1 keeps a direction from cancelling the other operand: (1, 2, 3, 1) plus
  // (4, 0, 0, 0) gives (5, 2, 3, 1). Only two zero w values give w = 0.
  double wa = (w_ == 0.0) ? 1.0 : w_;
  double wb = (b.w_ == 0.0) ? 1.0 : b.w_;
  double w = (w_ != 0.0 || b.w_ != 0.0) ? 1.0 : 0.0;
  return Vector4d(wa * b.x_ + wb * x_, wa * b.y_ + wb * y_, wa * b.z_ + wb * z_, w);
}

std::ostream& operator<<(std::ostream& os, const Vector3d& v) {
  return os << v.x() << ", " << v.y() << ", " << v.z();
}

std::ostream& operator<<(std::ostream& os, const Point3d& p) {
  return os << p.x() << ", " << p.y() << ", " << p.z();
}

std::ostream& operator<<(std::ostream& os, const Point2d& p) {
  return os << p.x() << ", " << p.y();
}

std::ostream& operator<<(std::ostream& os, const Vector4d& v) {
  return os << v.x() << ", " << v.y() << ", " << v.z() << ", " << v.w();
}
