// Small value classes for 3D and 2D coordinate arithmetic: Vector3d (a
// direction or displacement), Point3d (a position), Point2d (a position in a
// plane) and Vector4d (homogeneous coordinates).
//
// Vector3d and Point3d have exactly the layout of three doubles (x, y, z), the
// layout of the plain t3DPoint, so arrays of them can be handed to the MAT_
// functions.  None of the classes checks its operands: division by zero and
// the like follow floating-point arithmetic.  Angles are in radians.
#ifndef KORVEL_BASE_VECTOR_H
#define KORVEL_BASE_VECTOR_H

#include <cmath>
#include <iosfwd>

class Point3d;
class Vector4d;

class Vector3d {
 public:
  // (0, 0, 0).
  Vector3d() : x_(0.0), y_(0.0), z_(0.0) {}
  Vector3d(double x, double y, double z) : x_(x), y_(y), z_(z) {}

  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }

  Vector3d& operator+=(const Vector3d& u) {
    x_ += u.x_;
    y_ += u.y_;
    z_ += u.z_;
    return *this;
  }
  Vector3d& operator-=(const Vector3d& u) {
    x_ -= u.x_;
    y_ -= u.y_;
    z_ -= u.z_;
    return *this;
  }
  Vector3d& operator*=(double s) {
    x_ *= s;
    y_ *= s;
    z_ *= s;
    return *this;
  }
  Vector3d& operator/=(double s) {
    x_ /= s;
    y_ /= s;
    z_ /= s;
    return *this;
  }
  // This vector becomes this × u.
  Vector3d& operator^=(const Vector3d& u) { return *this = *this ^ u; }

  Vector3d operator+(const Vector3d& u) const { return Vector3d(x_ + u.x_, y_ + u.y_, z_ + u.z_); }
  Vector3d operator-(const Vector3d& u) const { return Vector3d(x_ - u.x_, y_ - u.y_, z_ - u.z_); }
  // The point p moved by this vector.
  Point3d operator+(const Point3d& p) const;
  Vector3d operator-() const { return Vector3d(-x_, -y_, -z_); }
  // Dot product.
  double operator*(const Vector3d& u) const { return x_ * u.x_ + y_ * u.y_ + z_ * u.z_; }
  Vector3d operator*(double s) const { return Vector3d(x_ * s, y_ * s, z_ * s); }
  Vector3d operator/(double s) const { return Vector3d(x_ / s, y_ / s, z_ / s); }
  // Cross product this × u.
  Vector3d operator^(const Vector3d& u) const {
    return Vector3d(y_ * u.z_ - z_ * u.y_, z_ * u.x_ - x_ * u.z_, x_ * u.y_ - y_ * u.x_);
  }
  // Exact componentwise equality.
  bool operator==(const Vector3d& u) const { return x_ == u.x_ && y_ == u.y_ && z_ == u.z_; }

  double length() const { return std::sqrt(sqrlen()); }
  double sqrlen() const { return x_ * x_ + y_ * y_ + z_ * z_; }
  // Scales the vector to length 1 in place; a vector of length exactly 0 stays
  // unchanged.  Returns the vector.
  Vector3d& normalize();
  // Angle between this vector and u in [0, π]; the cosine is clamped to
  // [-1, 1].  A zero-length operand gives NaN.
  double angle(const Vector3d& u) const;
  // True when |this × u| < 1e-6 (absolute, unnormalised: antiparallel and
  // zero vectors count as collinear).
  bool collinear(const Vector3d& u) const;

 private:
  double x_, y_, z_;
};

// s * v is v scaled by s.
inline Vector3d operator*(double s, const Vector3d& v) { return v * s; }
// s / v divides each component of v by s (the same as v / s).
inline Vector3d operator/(double s, const Vector3d& v) { return v / s; }

class Point3d {
 public:
  // The origin.
  Point3d() : x_(0.0), y_(0.0), z_(0.0) {}
  Point3d(double x, double y, double z) : x_(x), y_(y), z_(z) {}
  // (x/w, y/w, z/w) of the homogeneous vector; w is not tested.
  explicit Point3d(const Vector4d& h);

  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }

  Point3d& operator+=(const Point3d& q) {
    x_ += q.x_;
    y_ += q.y_;
    z_ += q.z_;
    return *this;
  }
  Point3d& operator+=(const Vector3d& v) {
    x_ += v.x();
    y_ += v.y();
    z_ += v.z();
    return *this;
  }
  Point3d& operator-=(const Point3d& q) {
    x_ -= q.x_;
    y_ -= q.y_;
    z_ -= q.z_;
    return *this;
  }
  Point3d& operator-=(const Vector3d& v) {
    x_ -= v.x();
    y_ -= v.y();
    z_ -= v.z();
    return *this;
  }
  Point3d& operator*=(double s) {
    x_ *= s;
    y_ *= s;
    z_ *= s;
    return *this;
  }
  Point3d& operator/=(double s) {
    x_ /= s;
    y_ /= s;
    z_ /= s;
    return *this;
  }

  Point3d operator+(const Point3d& q) const { return Point3d(x_ + q.x_, y_ + q.y_, z_ + q.z_); }
  Point3d operator+(const Vector3d& v) const { return Point3d(x_ + v.x(), y_ + v.y(), z_ + v.z()); }
  // The vector from q to this point.
  Vector3d operator-(const Point3d& q) const { return Vector3d(x_ - q.x_, y_ - q.y_, z_ - q.z_); }
  // This point moved by -v.
  Point3d operator-(const Vector3d& v) const { return Point3d(x_ - v.x(), y_ - v.y(), z_ - v.z()); }
  Point3d operator*(double s) const { return Point3d(x_ * s, y_ * s, z_ * s); }
  Point3d operator/(double s) const { return Point3d(x_ / s, y_ / s, z_ / s); }
  // Dot product of the components.
  double operator*(const Vector3d& v) const { return x_ * v.x() + y_ * v.y() + z_ * v.z(); }
  // Exact componentwise equality.
  bool operator==(const Point3d& q) const { return x_ == q.x_ && y_ == q.y_ && z_ == q.z_; }

 private:
  double x_, y_, z_;
};

inline Point3d operator*(double s, const Point3d& p) { return p * s; }
inline double operator*(const Vector3d& v, const Point3d& p) { return p * v; }
inline Point3d Vector3d::operator+(const Point3d& p) const { return p + *this; }

// Distance and squared distance between two points.
inline double sqrDist(const Point3d& p, const Point3d& q) { return (p - q).sqrlen(); }
inline double dist(const Point3d& p, const Point3d& q) { return (p - q).length(); }

class Point2d {
 public:
  // (0, 0).
  Point2d() : x_(0.0), y_(0.0) {}
  Point2d(double x, double y) : x_(x), y_(y) {}
  // (x/z, y/z): the vector read as homogeneous 2D coordinates; z is not tested.
  explicit Point2d(const Vector3d& h) : x_(h.x() / h.z()), y_(h.y() / h.z()) {}

  double x() const { return x_; }
  double y() const { return y_; }

  Point2d& operator+=(const Point2d& b) {
    x_ += b.x_;
    y_ += b.y_;
    return *this;
  }
  Point2d& operator-=(const Point2d& b) {
    x_ -= b.x_;
    y_ -= b.y_;
    return *this;
  }
  Point2d& operator*=(double s) {
    x_ *= s;
    y_ *= s;
    return *this;
  }
  Point2d& operator/=(double s) {
    x_ /= s;
    y_ /= s;
    return *this;
  }
  Point2d operator+(const Point2d& b) const { return Point2d(x_ + b.x_, y_ + b.y_); }
  Point2d operator-(const Point2d& b) const { return Point2d(x_ - b.x_, y_ - b.y_); }
  // Dot product.
  double operator*(const Point2d& b) const { return x_ * b.x_ + y_ * b.y_; }
  Point2d operator*(double s) const { return Point2d(x_ * s, y_ * s); }
  Point2d operator/(double s) const { return Point2d(x_ / s, y_ / s); }
  bool operator==(const Point2d& b) const { return x_ == b.x_ && y_ == b.y_; }

 private:
  double x_, y_;
};

inline Point2d operator*(double s, const Point2d& a) { return a * s; }

class Vector4d {
 public:
  // (0, 0, 0, 1): the origin as a homogeneous point.
  Vector4d() : x_(0.0), y_(0.0), z_(0.0), w_(1.0) {}
  Vector4d(double x, double y, double z, double w) : x_(x), y_(y), z_(z), w_(w) {}
  // A direction: w = 0.
  explicit Vector4d(const Vector3d& v) : x_(v.x()), y_(v.y()), z_(v.z()), w_(0.0) {}
  // A position: w = 1.
  explicit Vector4d(const Point3d& p) : x_(p.x()), y_(p.y()), z_(p.z()), w_(1.0) {}

  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  double w() const { return w_; }

  // x, y and z scaled; w unchanged.
  Vector4d operator*(double s) const { return Vector4d(x_ * s, y_ * s, z_ * s, w_); }
  Vector4d& operator*=(double s) {
    x_ *= s;
    y_ *= s;
    z_ *= s;
    return *this;
  }
  // Homogeneous sum: a point plus a direction is the moved point, two
  // directions give a direction, two points (w = 1) add componentwise with
  // w = 1; other w values are cross-weighted (a zero w counts as 1) and the
  // result carries w = 1.
  Vector4d operator+(const Vector4d& b) const;
  Vector4d& operator+=(const Vector4d& b) { return *this = *this + b; }

 private:
  double x_, y_, z_, w_;
};

inline Vector4d operator*(double s, const Vector4d& a) { return a * s; }

inline Point3d::Point3d(const Vector4d& h)
    : x_(h.x() / h.w()), y_(h.y() / h.w()), z_(h.z() / h.w()) {}

// Stream output: the components separated by ", " in the stream's own
// formatting, no brackets, no line end.
std::ostream& operator<<(std::ostream& os, const Vector3d& v);
std::ostream& operator<<(std::ostream& os, const Point3d& p);
std::ostream& operator<<(std::ostream& os, const Point2d& p);
std::ostream& operator<<(std::ostream& os, const Vector4d& v);

#endif  // KORVEL_BASE_VECTOR_H
