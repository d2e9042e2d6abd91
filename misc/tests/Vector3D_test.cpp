/*
 * Pins down the arithmetic of vectors, flat points, angles and matrices, and how they are read
 * from text. Many comparisons are exact, so a change in the order of floating-point operations can
 * fail a test. ExpectVec compares a whole vector, and its callers pass a tolerance where square
 * roots or divisions round.
 */
#include "misc/autonom/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>

#include "misc/autonom/Angle3D.h"
#include "misc/autonom/Matrix4D.h"
#include "misc/tests/autonom_test_support.h"

namespace KORVEL_UNITY_ID {

// With the default tolerance of 0 the components must match exactly.
void ExpectVec(const CVector3D& v, double x, double y, double z, double tol = 0) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

TEST(Vector3D, Arithmetic) {
  const CVector3D a(1, 2, 3), b(4, 5, 6);
  // The bar is the cross product, with x = 2 * 6 - 3 * 5 = -3, and the star between two vectors is
  // the dot product, 4 + 10 + 18 = 32.
  ExpectVec(a | b, -3, 6, -3);
  EXPECT_EQ(a * b, 32);
  ExpectVec(2 * a - b, -2, -1, 0);
  ExpectVec(b / 4, 1, 1.25, 1.5);
  ExpectVec(-a, -1, -2, -3);
  CVector3D c = a;
  c += b;
  // A single number fills all three components: (5, 7, 9) becomes (4, 6, 8), then half of that.
  c -= CVector3D(1);
  c *= 0.5;
  ExpectVec(c, 2, 3, 4);
  c /= 2;
  ExpectVec(c, 1, 1.5, 2);
  EXPECT_EQ(CVector3D(1, 2, 2).length2(), 9);
  EXPECT_EQ(Length(CVector3D(1, 2, 2)), 3);
  // Exact comparison.
  EXPECT_NE(CVector3D(0.1 + 0.2, 0, 0), CVector3D(0.3, 0, 0));
  EXPECT_EQ(CVector3D(0.5, 0, 0), CVector3D(0.25 + 0.25, 0, 0));
  CVector3D fromBase;
  fromBase = CBase3D(7, 8, 9);
  ExpectVec(fromBase, 7, 8, 9);
}

TEST(Vector3D, NormalizeAndInvert) {
  const struct {
    CVector3D in;
    double length;
    CVector3D out;
  } table[] = {{{0, 0, 0}, 0, {0, 0, 0}},
               {{1e-16, 0, 0}, 1e-16, {1e-16, 0, 0}},
               {{3, 0, 4}, 5, {0.6, 0, 0.8}}};
  for (const auto& row : table) {
    CVector3D v = row.in;
    // normalize returns the length from before the call; at 1e-15 or less it still returns it but
    // does not divide.
    EXPECT_EQ(v.normalize(), row.length);
    if (row.length <= 1e-15) {
      EXPECT_EQ(v, row.in);  // left unchanged
    } else {
      ExpectVec(v, row.out.x, row.out.y, row.out.z, 1e-15);
    }
  }
  CVector3D n(0, 3, 4);
  EXPECT_EQ(Normalize(n), 5);
  EXPECT_NEAR(n.y, 0.6, 1e-15);

  CVector3D a(2, 0, 0);
  // invert takes the reciprocal of each component, leaves tiny ones alone, then normalizes in
  // place: (2, 0, 0) goes through (0.5, 0, 0) to (1, 0, 0).
  ExpectVec(a.invert(), 1, 0, 0);
  ExpectVec(a, 1, 0, 0);
  CVector3D b(0.5, 1e-8, 0);
  const CVector3D copy = b.invert();
  // 0.5 becomes 2 while 1e-8 is kept, so dividing by the length of about 2 leaves 5e-9.
  ExpectVec(b, 1, 5e-9, 0, 1e-15);
  EXPECT_EQ(copy, b);
  CVector3D c(-4, 1e-7, 0);
  c.invert();  // 1e-7 is inverted: its magnitude is not below the bound
  ExpectVec(c, -0.25 / std::hypot(0.25, 1e7), 1e7 / std::hypot(0.25, 1e7), 0, 1e-15);
}

// The x axis is an auxiliary axis crossed with z, and y is z crossed with x, giving a right-handed
// frame. For z = (0, 0, 1) the auxiliary axis is X, and X cross z is (0, -1, 0).
TEST(Vector3D, XYAxis) {
  const struct {
    CVector3D z, x, y;
  } table[] = {
      {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      // Neither x nor y strictly inside +-0.6: the auxiliary axis is Z.
      {{0.6, 0.8, 0}, {-0.8, 0.6, 0}, {0, 0, 1}},
  };
  for (const auto& row : table) {
    CVector3D x, y;
    row.z.XYAxis(x, y);
    ExpectVec(x, row.x.x, row.x.y, row.x.z, 1e-15);
    ExpectVec(y, row.y.x, row.y.y, row.y.z, 1e-15);
  }
}

TEST(Vector3D, FlatOperatorsAndHomogeneousTransform) {
  const t3DPoint p{1, 2, 3}, q{4, 6, 8};
  const t3DVector d = q - p;
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ((p + d).z, 8);
  EXPECT_EQ((-d).y, -4);
  const t3DVector c = t3DVector{1, 0, 0} ^ t3DVector { 0, 1, 0 };
  EXPECT_EQ(c.z, 1);
  t3DPoint h{2, 4, 6};
  h /= 2;
  EXPECT_EQ(h.z, 3);

  // The translation sits in the last column, so x = 1 + 10 = 11. The last row yields w; at 0 the
  // division is left out, while w = 2 below halves the result to 5.5.
  const double zeroW[4][4] = {{1, 0, 0, 10}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
  const t3DPoint a = zeroW * p;
  EXPECT_EQ(a.x, 11);
  EXPECT_EQ(a.y, 4);
  EXPECT_EQ(a.z, 3);
  const double twoW[4][4] = {{1, 0, 0, 10}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 2}};
  const t3DPoint b = twoW * p;
  EXPECT_EQ(b.x, 5.5);
  EXPECT_EQ(b.y, 2);
  EXPECT_EQ(b.z, 1.5);
}

TEST(Vector3D, TextForms) {
  autonom_test::File f = autonom_test::Text(
      "Vector3D 1 -2.5 3e2\nVector3D x 2 //c\n 3\nPoint 4 5 6\nAngle3D 1 2 3\n"
      "/* m */ M 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\nN 1\n");
  // All reads share one stream, and each starts where the last one stopped, failed ones included,
  // so their order matters.
  CVector3D v;
  EXPECT_EQ(v.readP(f.get()), ED_TRUE);
  ExpectVec(v, 1, -2.5, 300);
  EXPECT_EQ(v.readP(f.get()), ED_TRUE);
  ExpectVec(v, 0, 2, 3);                  // letters read as 0
  EXPECT_EQ(v.readP(f.get()), ED_FALSE);  // "Point" consumed, nothing else
  ExpectVec(v, 0, 2, 3);
  // read expects no name, so it picks up the three numbers left behind after "Point".
  EXPECT_EQ(v.read(f.get()), ED_TRUE);
  ExpectVec(v, 4, 5, 6);
  CAngle3D a(9, 9, 9);
  EXPECT_EQ(a.readP(f.get(), "Vector3D"), ED_FALSE);  // "Angle3D" consumed
  EXPECT_EQ(a.getGx(), 9);
  EXPECT_EQ(a.read(f.get()), ED_TRUE);
  EXPECT_EQ(a.getGz(), 3);
  CMatrix4D m;
  EXPECT_EQ(m.readP(f.get(), "M"), ED_TRUE);
  EXPECT_EQ(m.m[0][1], 2);
  EXPECT_EQ(m.m[3][3], 16);
  EXPECT_EQ(m.readP(f.get(), "M"), ED_FALSE);
}

TEST(Angle3D, UnitsAndArithmetic) {
  CAngle3D a(90, 0, 0);
  EXPECT_EQ(a.getGx(), 90);
  EXPECT_EQ(a.getBx(), 1.5707963267948966);
  a.setGy(-45);
  a += CAngle3D(10, 10, 10);
  a *= 2;
  // (90 + 10) * 2 = 200 is kept as it is; angles are not wrapped at 180. The G accessors work in
  // degrees, the B ones in radians.
  EXPECT_EQ(a.getGx(), 200);
  EXPECT_EQ(a.getGy(), -70);
  EXPECT_EQ(a.getGz(), 20);
  EXPECT_EQ((a + CAngle3D(1, 1, 1)).getGz(), 21);
  a.setG(1, 2, 3);
  EXPECT_EQ(a.getBz(), 3 * 0.017453292519943295);
}

}  // namespace KORVEL_UNITY_ID
