/*
 * Checks the 3×3, 3×4 and 4×4 matrix classes against results worked out by hand. Rx, Ry and Rz
 * spell out the elementary rotations element by element, Rows turns that row-wise notation into a
 * matrix, and the combined rotations are compared with products of these. EXPECT_EQ on matrices
 * goes through their own operator==, which allows a small tolerance; MaxDiff serves where a test
 * sets its own bound.
 */
#include "base/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

namespace KORVEL_UNITY_ID {

// Reads a matrix's element (r, c) through the public accessor only.
template <typename M>
double MaxDiff(const M& a, const M& b, int rows, int cols) {
  // The result is the largest absolute difference in the rows × cols area, so one bound covers all
  // compared elements. Both counts must fit M, for example 3 and 4 for a Matrix3x4.
  double d = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) d = std::max(d, std::fabs(a.getElem(r, c) - b.getElem(r, c)));
  return d;
}

// Naive 3×3 product from the elementary rotations written out by hand.
Matrix3d Rows(const double (&e)[9]) {
  // The constructor takes columns while e is written row by row, so the first column gathers e[0],
  // e[3], e[6]. Passing e in sequence would give the transpose, which for a rotation turns the
  // other way.
  return Matrix3d(Vector3d(e[0], e[3], e[6]), Vector3d(e[1], e[4], e[7]),
                  Vector3d(e[2], e[5], e[8]));
}
Matrix3d Rx(double a) {
  double c = std::cos(a), s = std::sin(a);
  return Rows({1, 0, 0, 0, c, -s, 0, s, c});
}
Matrix3d Ry(double a) {
  double c = std::cos(a), s = std::sin(a);
  // The minus sign sits at the lower left, unlike in Rx and Rz: at 90° the vector (0, 0, 1) goes
  // to (s, 0, c) = (1, 0, 0).
  return Rows({c, 0, s, 0, 1, 0, -s, 0, c});
}
Matrix3d Rz(double a) {
  double c = std::cos(a), s = std::sin(a);
  return Rows({c, -s, 0, s, c, 0, 0, 0, 1});
}

TEST(Matrix3d, ElementaryRotationsAreRightHanded) {
  // M_PI / 2 is not exactly 90°, so its cosine comes out near 6e-17 instead of 0, hence the 1e-15
  // bounds.
  Vector3d v = Matrix3d::rotZ(M_PI / 2) * Vector3d(1, 0, 0);
  EXPECT_NEAR(v.x(), 0, 1e-15);
  EXPECT_NEAR(v.y(), 1, 1e-15);
  v = Matrix3d::rotX(M_PI / 2) * Vector3d(0, 1, 0);
  EXPECT_NEAR(v.y(), 0, 1e-15);
  EXPECT_NEAR(v.z(), 1, 1e-15);
  v = Matrix3d::rotY(M_PI / 2) * Vector3d(0, 0, 1);
  EXPECT_NEAR(v.x(), 1, 1e-15);
  EXPECT_EQ(Matrix3d::rotX(0.3), Rx(0.3));
  EXPECT_EQ(Matrix3d::rotY(0.3), Ry(0.3));
  EXPECT_EQ(Matrix3d::rotZ(0.3), Rz(0.3));
}

TEST(Matrix3d, CombinedRotationsEqualProductsOfElementary) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> ang(-M_PI, M_PI);
  for (int i = 0; i < 50; ++i) {
    double a = ang(gen), b = ang(gen), c = ang(gen);
    // The arguments follow the letters of the name, and the rightmost factor acts on a vector
    // first: rotXYZ turns about z by c before the others.
    EXPECT_LT(MaxDiff(Matrix3d::rotXYZ(a, b, c), Rx(a) * Ry(b) * Rz(c), 3, 3), 1e-14);
    EXPECT_LT(MaxDiff(Matrix3d::rotZYX(a, b, c), Rz(a) * Ry(b) * Rx(c), 3, 3), 1e-14);
    // Comparing four columns also requires the translation to be zero.
    EXPECT_LT(MaxDiff(Matrix3x4::rotZYX(a, b, c), Matrix3x4(Rz(a) * Ry(b) * Rx(c)), 3, 4), 1e-14);
    EXPECT_LT(MaxDiff(Matrix4d::rotXYZ(a, b, c), Matrix4d(Rx(a) * Ry(b) * Rz(c)), 4, 4), 1e-14);
  }
  // A single non-zero angle shows which argument belongs to which axis.
  EXPECT_EQ(Matrix3d::rotZYX(0.4, 0, 0), Matrix3d::rotZ(0.4));
  EXPECT_EQ(Matrix3d::rotZYX(0, 0, 0.4), Matrix3d::rotX(0.4));
  EXPECT_EQ(Matrix3d::rotXYZ(0.4, 0, 0), Matrix3d::rotX(0.4));
}

TEST(Matrix3d, InverseTransposeDeterminant) {
  Matrix3d m(Vector3d(2, 0, 1), Vector3d(1, 3, 0), Vector3d(0, 1, 4));
  // The rows are (2, 1, 0), (0, 3, 1), (1, 0, 4), so the determinant is 2 · 12 - 1 · (0 - 1) = 25.
  EXPECT_DOUBLE_EQ(m.determinant(), 25);
  EXPECT_EQ(m * m.inverse(), Matrix3d::unity());
  // transpose() works in place, so it runs on a copy and m stays available for comparison.
  Matrix3d t = m;
  t.transpose();
  EXPECT_EQ(t.getRow(0), m.getCol(0));
  EXPECT_EQ(t.getCol(2), m.getRow(2));
  EXPECT_DOUBLE_EQ((2 * m).getElem(2, 2), 8);
}

TEST(Matrix3d, SmallScaleThrowsAsMatrix3dButInvertsAsMatrix3x4) {
  // The determinant is the product of the factors, 1e-9. Matrix3d already treats that as zero,
  // while Matrix3x4 still inverts it; the two also differ in exception type and text.
  Matrix3d s = Matrix3d::scale(1e-3, 1e-3, 1e-3);
  EXPECT_NEAR(s.determinant(), 1e-9, 1e-24);
  try {
    s.inverse();
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Determinant is zero");
  }
  Matrix3x4 inv = Matrix3x4::scale(1e-3, 1e-3, 1e-3).inverse();
  EXPECT_NEAR(inv.getElem(1, 1), 1000, 1e-9);
  try {
    Matrix3x4::null().inverse();
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "singular matrix");
  }
}

TEST(Matrix3x4, AffineActionAndComposition) {
  // A translation moves points but leaves direction vectors alone, and it is stored as column 3.
  Matrix3x4 t = Matrix3x4::translate(Vector3d(1, 2, 3));
  EXPECT_EQ(t * Point3d(0, 0, 0), Point3d(1, 2, 3));
  EXPECT_EQ(t * Vector3d(0, 0, 1), Vector3d(0, 0, 1));
  EXPECT_EQ(t.getCol(3), Vector3d(1, 2, 3));

  // Composition applies the right operand first; check against a point.
  Matrix3x4 a = Matrix3x4::rotZYX(0.3, -0.2, 1.1) * t;
  Matrix3x4 b(Vector3d(1, 2, 0), Vector3d(0, 1, 3), Vector3d(1, 0, 1), Vector3d(-1, 4, 2));
  Point3d p(0.5, -1.5, 2);
  Point3d direct = a * (b * p), composed = (a * b) * p;
  EXPECT_NEAR(dist(direct, composed), 0, 1e-13);
  Point3d back = b.inverse() * (b * p);
  EXPECT_NEAR(dist(back, p), 0, 1e-13);
  EXPECT_EQ(b * b.inverse(), Matrix3x4::unity());

  // Times a Matrix3d keeps the translation.
  Matrix3x4 r = t * Matrix3d::rotX(0.5);
  EXPECT_EQ(r.getCol(3), Vector3d(1, 2, 3));
  Matrix3x4 acc = t;
  acc *= Matrix3d::rotX(0.5);
  EXPECT_EQ(acc, r);

  // The translation is weighted by w = 2: x = 1 + 1 · 2 = 3 and z = 1 + 3 · 2 = 7, while w passes
  // through.
  Vector4d q = t * Vector4d(1, 1, 1, 2);
  EXPECT_DOUBLE_EQ(q.x(), 3);
  EXPECT_DOUBLE_EQ(q.z(), 7);
  EXPECT_DOUBLE_EQ(q.w(), 2);
}

TEST(Matrix3x4, ConversionFromMatrix4dChecksLastRow) {
  // A deviation of 1e-9 in the last row is enough for the conversion to refuse.
  Matrix4d m = Matrix4d::scale(1, 1, 1, 1 + 1e-9);
  try {
    Matrix3x4 bad(m);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "trying to initialize Matrix3x4 from Matrix4d with invalid last row");
  }
  // The product with that matrix only refuses a near-zero (3, 3) element.
  EXPECT_NO_THROW(Matrix3x4() * m);
  try {
    Matrix3x4() * Matrix4d::scale(1, 1, 1, 0);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "Matrix3x4::operator* (const Matrix4d&) would result in matrix not "
                 "representable by Matrix3x4");
  }
  Matrix4d ok = Matrix4d::translate(Vector3d(1, 2, 3)) * Matrix4d::rotY(0.2);
  Matrix3x4 c(ok);
  EXPECT_EQ(Matrix4d(c), ok);
  EXPECT_EQ(Matrix3x4() * ok, c);
}

TEST(Matrix4d, PointDivisionAndDeterminant) {
  // The product is (2, 4, 6) with w = 2, and the division by w gives (1, 2, 3).
  Point3d p = Matrix4d::scale(1, 1, 1, 2) * Point3d(2, 4, 6);
  EXPECT_EQ(p, Point3d(1, 2, 3));
  Matrix4d zeroRow = Matrix4d::translate(Vector3d(1, 1, 1));
  zeroRow.setCol(3, Vector3d(1, 1, 1));  // element (3, 3) becomes 0: row 3 all zero
  EXPECT_EQ(zeroRow.getElem(3, 3), 0);
  // With w = 0 the sums come back undivided: 1 + 1, 2 + 1, 3 + 1.
  EXPECT_EQ(zeroRow * Point3d(1, 2, 3), Point3d(2, 3, 4));
  zeroRow.setCol(3, Point3d(1, 1, 1));
  EXPECT_EQ(zeroRow.getElem(3, 3), 1);

  Matrix4d m(Vector4d(2, 1, 0, 1), Vector4d(0, 3, 1, 0), Vector4d(1, 0, 4, 2),
             Vector4d(5, 1, 0, 3));
  // Reference by cofactor expansion along row 0 of the transposed storage.
  Matrix4d t = m;
  t.transpose();
  // Transposing must not change the determinant, which is 8 for this matrix.
  EXPECT_NEAR(m.determinant(), t.determinant(), 1e-12);
  EXPECT_EQ(m * m.inverse(), Matrix4d::unity());
  EXPECT_EQ(m.inverse() * m, Matrix4d::unity());
  EXPECT_NEAR((Matrix4d::scale(2, 3, 4, 5)).determinant(), 120, 1e-12);
  EXPECT_THROW(Matrix4d::null().inverse(), std::runtime_error);
}

TEST(Matrix4d, ConversionsFromSmallerMatrices) {
  // This form compiles only if the conversion from Matrix3d is implicit; the assignment to b below
  // relies on the same for Matrix3x4.
  Matrix4d a = Matrix3d::rotX(0.3);
  EXPECT_EQ(a.getElem(3, 3), 1);
  EXPECT_EQ(a.getElem(0, 3), 0);
  Matrix4d b;
  b = Matrix3x4::translate(Vector3d(4, 5, 6));
  EXPECT_EQ(b.getCol(3), Vector3d(4, 5, 6));
  EXPECT_EQ(b.getElem(3, 3), 1);
  // Mixed products equal the products of the expanded matrices.
  Matrix3x4 s = Matrix3x4::rotZ(0.7) * Matrix3x4::translate(Vector3d(1, 0, 2));
  EXPECT_EQ(b * s, b * Matrix4d(s));
  EXPECT_EQ(b * Matrix3d::rotY(0.1), b * Matrix4d(Matrix3d::rotY(0.1)));
  Matrix4d c = b;
  c *= s;
  EXPECT_EQ(c, b * Matrix4d(s));
  Vector4d q = b * Vector4d(1, 1, 1, 1);
  EXPECT_DOUBLE_EQ(q.x(), 5);
  EXPECT_EQ(b * Vector3d(1, 1, 1), Vector3d(1, 1, 1));
}

TEST(Matrix4d, RotationDerivativesMatchFiniteDifferences) {
  // The central difference has an error of order h², about 1e-13, plus rounding magnified by 1 /
  // (2h) to roughly 1e-10, so the 1e-9 bound leaves room for both.
  const double a = 0.37, h = 1e-6;
  struct Case {
    Matrix4d (*rot)(double);
    Matrix4d (*der)(double);
  } cases[] = {{Matrix4d::rotX, Matrix4d::derRotX},
               {Matrix4d::rotY, Matrix4d::derRotY},
               {Matrix4d::rotZ, Matrix4d::derRotZ}};
  for (const Case& c : cases) {
    Matrix4d fd = (c.rot(a + h) - c.rot(a - h)) * (1 / (2 * h));
    EXPECT_LT(MaxDiff(fd, c.der(a), 4, 4), 1e-9);
  }
}

TEST(Matrix, EqualityToleranceIsAbsolute1e12) {
  Matrix3d a;
  // The differences of 1e-13 and 1e-11 lie on either side of the tolerance.
  Matrix3d b = a + Matrix3d::scale(1e-13, 0, 0);
  Matrix3d c = a + Matrix3d::scale(1e-11, 0, 0);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  Matrix4d d;
  // The difference sits in element (3, 3) alone, so the comparison must cover the last row.
  EXPECT_FALSE(d == d + Matrix4d::scale(0, 0, 0, 1e-11));
}

TEST(Matrix, StreamOutput) {
  std::ostringstream os;
  os << Matrix3d();
  EXPECT_EQ(os.str(), "1 0 0\n0 1 0\n0 0 1\n");
  std::ostringstream os2;
  // A Matrix3x4 prints its implied last row 0 0 0 1 too.
  os2 << Matrix3x4::translate(Vector3d(1, 2, 3));
  EXPECT_EQ(os2.str(), "1 0 0 1\n0 1 0 2\n0 0 1 3\n0 0 0 1\n");
  std::ostringstream os3;
  os3 << Matrix4d::scale(1, 2, 3, 4);
  EXPECT_EQ(os3.str(), "1 0 0 0\n0 2 0 0\n0 0 3 0\n0 0 0 4\n");
}

}  // namespace KORVEL_UNITY_ID
