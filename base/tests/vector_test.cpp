#include "base/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace KORVEL_UNITY_ID {

void ExpectVec(const Vector3d& v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v.x(), x);
  EXPECT_DOUBLE_EQ(v.y(), y);
  EXPECT_DOUBLE_EQ(v.z(), z);
}

TEST(Vector3d, ArithmeticAndCrossProduct) {
  ExpectVec(Vector3d(1, 2, 3) ^ Vector3d(4, 5, 6), -3, 6, -3);
  ExpectVec(Vector3d(1, 0, 0) ^ Vector3d(0, 1, 0), 0, 0, 1);
  Vector3d v(1, 2, 3);
  v ^= Vector3d(4, 5, 6);
  ExpectVec(v, -3, 6, -3);
  EXPECT_DOUBLE_EQ(Vector3d(1, 2, 3) * Vector3d(4, 5, 6), 32);
  // A scalar divided by a vector divides each component by the scalar.
  ExpectVec(2 / Vector3d(4, 6, 8), 2, 3, 4);
  ExpectVec(Vector3d(4, 6, 8) / 2, 2, 3, 4);
  ExpectVec(3 * Vector3d(1, 2, 3), 3, 6, 9);
  ExpectVec(-Vector3d(1, -2, 3), -1, 2, -3);
  EXPECT_DOUBLE_EQ(Vector3d(3, 0, 4).length(), 5);
  EXPECT_DOUBLE_EQ(Vector3d(3, 0, 4).sqrlen(), 25);
}

TEST(Vector3d, NormalizeKeepsZeroVector) {
  Vector3d zero;
  zero.normalize();
  ExpectVec(zero, 0, 0, 0);
  Vector3d v(3, 0, 4);
  ExpectVec(v.normalize(), 0.6, 0, 0.8);
}

TEST(Vector3d, AngleIsClampedAndNaNForZero) {
  // For this vector the unclamped cosine rounds to 1 + 2e-16.
  Vector3d v(0.1 * 16, 0.3, 0.7);
  EXPECT_EQ(v.angle(v), 0.0);
  EXPECT_DOUBLE_EQ(Vector3d(1, 0, 0).angle(Vector3d(-1, 0, 0)), M_PI);
  EXPECT_DOUBLE_EQ(Vector3d(1, 0, 0).angle(Vector3d(0, 2, 0)), M_PI / 2);
  EXPECT_TRUE(std::isnan(Vector3d().angle(Vector3d(1, 0, 0))));
}

TEST(Vector3d, CollinearUsesAbsoluteCrossLength) {
  struct Case {
    Vector3d a, b;
    bool collinear;
  } cases[] = {
      {{1, 0, 0}, {-5, 0, 0}, true},
      {{0.0001, 0, 0}, {0, 0.0001, 0}, true},   // cross product length 1e-8
      {{1000, 0, 0}, {1000, 0.001, 0}, false},  // cross product length 1
      {{0, 0, 0}, {1, 2, 3}, true},
      {{1, 0, 0}, {0, 1, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a.collinear(c.b), c.collinear) << c.a << " / " << c.b;
}

TEST(Point3d, PointAndVectorArithmetic) {
  Point3d p(1, 2, 3), q(4, 6, 8);
  Vector3d d = q - p;  // a point minus a point is a vector
  ExpectVec(d, 3, 4, 5);
  Point3d moved = p - Vector3d(1, 1, 1);  // a point minus a vector is a point
  EXPECT_EQ(moved, Point3d(0, 1, 2));
  EXPECT_EQ(Vector3d(1, 1, 1) + p, Point3d(2, 3, 4));
  EXPECT_EQ(p + q, Point3d(5, 8, 11));
  EXPECT_DOUBLE_EQ(p * Vector3d(1, 1, 1), 6);
  EXPECT_DOUBLE_EQ(Vector3d(1, 0, 0) * p, 1);
  EXPECT_EQ(2 * p, Point3d(2, 4, 6));
  EXPECT_EQ(p / 2, Point3d(0.5, 1, 1.5));
  EXPECT_DOUBLE_EQ(dist(p, q), std::sqrt(50.0));
  EXPECT_DOUBLE_EQ(sqrDist(p, q), 50);
  p += Vector3d(1, 0, 0);
  p -= Point3d(0, 2, 0);
  EXPECT_EQ(p, Point3d(2, 0, 3));
}

TEST(Vector4d, HomogeneousSum) {
  struct Case {
    Vector4d a, b, expected;
  } cases[] = {
      {Vector4d(), Vector4d(Vector3d(1, 2, 3)), {1, 2, 3, 1}},  // point + direction
      {{1, 2, 3, 0}, {1, 1, 1, 0}, {2, 3, 4, 0}},               // two directions
      {{1, 1, 1, 2}, {1, 1, 1, 3}, {5, 5, 5, 1}},               // cross-weighted
      {{1, 2, 3, 1}, {1, 1, 1, 1}, {2, 3, 4, 1}},               // two points
  };
  for (const Case& c : cases) {
    Vector4d sum = c.a + c.b;
    Vector4d acc = c.a;
    acc += c.b;
    for (const Vector4d& r : {sum, acc}) {
      EXPECT_DOUBLE_EQ(r.x(), c.expected.x());
      EXPECT_DOUBLE_EQ(r.y(), c.expected.y());
      EXPECT_DOUBLE_EQ(r.z(), c.expected.z());
      EXPECT_DOUBLE_EQ(r.w(), c.expected.w());
    }
  }
  Vector4d s = Vector4d(1, 2, 3, 4) * 2;
  EXPECT_EQ(s.x(), 2);
  EXPECT_EQ(s.z(), 6);
  EXPECT_EQ(s.w(), 4);
  EXPECT_EQ(Vector4d(Point3d(1, 2, 3)).w(), 1);
}

TEST(Point, HomogeneousConversions) {
  EXPECT_EQ(Point3d(Vector4d(2, 4, 6, 2)), Point3d(1, 2, 3));
  EXPECT_EQ(Point2d(Vector3d(2, 4, 2)), Point2d(1, 2));
  EXPECT_TRUE(std::isinf(Point3d(Vector4d(1, 0, 0, 0)).x()));
  Point2d a(1, 2);
  a += Point2d(1, 1);
  a *= 2;
  EXPECT_EQ(a, Point2d(4, 6));
  EXPECT_DOUBLE_EQ(a * Point2d(1, 1), 10);
}

TEST(VectorOutput, ComponentsSeparatedByCommaBlank) {
  std::ostringstream os;
  os << Vector3d(1, 2.5, -3) << '|' << Point3d(1, 2, 3) << '|' << Point2d(4, 5) << '|'
     << Vector4d();
  EXPECT_EQ(os.str(), "1, 2.5, -3|1, 2, 3|4, 5|0, 0, 0, 1");
}

}  // namespace KORVEL_UNITY_ID
