/*
 * Checks the matrix and quaternion classes against scipy, numpy, finite differences and
 * hand-computed values. Seeded random inputs go to a Python script as one flat list of numbers,
 * and its flat answer is compared entry by entry with the results computed here, so the layouts on
 * both sides must agree. Rotations are mostly compared as 3x3 blocks, because different angles or
 * quaternions of opposite sign can describe the same rotation. Angles passed as plain doubles are
 * radians, those in a CAngle3D degrees.
 */
#include "misc/autonom/Matrix4D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "misc/autonom/Angle3D.h"
#include "misc/autonom/Quaternion.h"
#include "misc/tests/autonom_test_support.h"

namespace KORVEL_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;

// Flattens the upper left 3x3 block row by row, so entry (r, c) lands at 3 * r + c. This is the
// layout that reshape(-1, 3, 3) expects and as_matrix delivers.
std::vector<double> Block(const CMatrix4D& m) {
  std::vector<double> v;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) v.push_back(m.m[r][c]);
  }
  return v;
}

// Compares exactly, without a tolerance: a rotation has to set the fourth row and column to those
// of the identity rather than compute them.
void ExpectRotationFrame(const CMatrix4D& m) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.m[i][3], 0);
    EXPECT_EQ(m.m[3][i], 0);
  }
  EXPECT_EQ(m.m[3][3], 1);
}

// The sixteen orders on seeded triples against scipy's extrinsic Euler
// rotations: order ABC is from_euler("abc", [angle of A, of B, of C]).
TEST(Matrix4D, EveryOrderAgainstScipy) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  const int n = 1000;
  std::vector<double> triples;
  for (int i = 0; i < 3 * n; ++i) triples.push_back(angle(rng));
  korvel_test::TempDir dir;
  const std::vector<double> peer = autonom_test::Python(
      dir,
      "from scipy.spatial.transform import Rotation as R\n"
      "a = data.reshape(-1, 3)\n"
      "idx = {'x': 0, 'y': 1, 'z': 2}\n"
      "orders = ['x','y','z','xy','yx','xz','zx','yz','zy','xyz','xzy','yxz','yzx','zxy','zyx']\n"
      "put([R.from_euler(o, a[:, [idx[c] for c in o]]).as_matrix() for o in orders])\n",
      triples);
  // Stops the test on a short answer, since the loops below index peer without a bounds check.
  ASSERT_EQ(peer.size(), size_t{15} * n * 9);
  double worst = 0;
  for (int type = 1; type <= 15; ++type) {
    for (int i = 0; i < n; ++i) {
      CMatrix4D m;
      m.createRotationMatrix(triples[3 * i], triples[3 * i + 1], triples[3 * i + 2],
                             static_cast<ERotationType>(type));
      const std::vector<double> b = Block(m);
      for (int k = 0; k < 9; ++k) {
        // The answer is ordered by type, then triple, then entry, with types counted from 1. For
        // type 2, triple 3 and entry 4 the index is (1 * 1000 + 3) * 9 + 4 = 9031. The list of
        // orders in the script must therefore follow the enumeration's values.
        worst = std::max(worst, std::fabs(b[k] - peer[((type - 1) * n + i) * 9 + k]));
      }
      if (i == 0) ExpectRotationFrame(m);
    }
  }
  EXPECT_LT(worst, 1e-12);

  // Type 0 is the identity; 16 and the degree overload.
  CMatrix4D m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // An unknown type leaves the matrix alone: entry (1, 2) keeps the 7 that the row-by-row
  // constructor put there.
  m.createRotationMatrix(0.1, 0.2, 0.3, static_cast<ERotationType>(16));
  EXPECT_EQ(m.m[1][2], 7);
  m.createRotationMatrix(0.1, 0.2, 0.3, VHC_UNDEFINED);
  EXPECT_EQ(Block(m), Block(CMatrix4D::identity()));
  ExpectRotationFrame(m);
  CMatrix4D zx;
  // Z is applied first, so the matrix is R_X * R_Z and its third row is (1, 0, 0). The reverse
  // product would give (0, 1, 0), which makes this a check of the order as well as of the degrees.
  zx.createRotationMatrix(CAngle3D(90, 0, 90), VHC_ZX);
  EXPECT_NEAR(zx.m[2][0], 1, 1e-15);
  EXPECT_NEAR(zx.m[2][1], 0, 1e-15);
  EXPECT_NEAR(zx.m[2][2], 0, 1e-15);
}

// The mask form is the product of the selected factors of R_Z R_Y R_X;
// its derivatives agree with central differences.
TEST(Matrix4D, MaskRotationsAndDerivatives) {
  const double a = 0.3, b = -1.1, c = 2.2;
  // Indexed by mask, where bit 4 selects X, bit 2 selects Y and bit 1 selects Z. Mask 5 is 4 + 1
  // and so stands for X followed by Z.
  const ERotationType byMask[8] = {VHC_UNDEFINED, VHC_Z,  VHC_Y,  VHC_YZ,
                                   VHC_X,         VHC_XZ, VHC_XY, VHC_XYZ};
  for (unsigned mask = 1; mask <= 7; ++mask) {
    CMatrix4D m, t;
    m.createRotationMatrix(a, b, c, mask);
    t.createRotationMatrix(a, b, c, byMask[mask]);
    const std::vector<double> mb = Block(m), tb = Block(t);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(mb[k], tb[k], 1e-15) << mask;
    ExpectRotationFrame(m);
  }
  CMatrix4D keep(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // The unsigned suffix picks the mask overload instead of the enumeration one. Masks outside 1 to
  // 7 write nothing: a rotation would have set the corner to 1 and a derivative to 0, but it stays
  // 16.
  keep.createRotationMatrix(a, b, c, 0u);
  keep.createRotationMatrix(a, b, c, 8u);
  keep.createRotationMatrixDerivation(a, b, c, 0u, 0);
  keep.createRotationMatrixDerivation(a, b, c, 9u, 0);
  EXPECT_EQ(keep.m[3][3], 16);

  // mask, index, the angle it selects (0 alpha, 1 beta, 2 gamma).
  const struct {
    unsigned mask;
    // An index whose own angle is not in the mask falls to the last selected angle. With mask 6 (X
    // and Y), index 2 means beta; with mask 3 (Y and Z), index 0 means gamma.
    int index, by;
  } table[] = {{7, 0, 0}, {7, 1, 1}, {7, 2, 2}, {7, 5, 2}, {3, 0, 2},
               {3, 1, 1}, {3, 2, 2}, {5, 0, 0}, {5, 1, 2}, {6, 0, 0},
               {6, 1, 1}, {6, 2, 1}, {4, 2, 0}, {2, 0, 1}, {1, 0, 2}};
  // The step balances two errors: truncation grows with h * h, about 1e-12, and rounding with
  // 1e-16 / h, about 1e-10. Both stay below the tolerance of 1e-9.
  const double h = 1e-6;
  for (const auto& row : table) {
    CMatrix4D d, plus, minus;
    d.createRotationMatrixDerivation(a, b, c, row.mask, row.index);
    double p[3] = {a, b, c}, q[3] = {a, b, c};
    p[row.by] += h;
    q[row.by] -= h;
    plus.createRotationMatrix(p[0], p[1], p[2], row.mask);
    minus.createRotationMatrix(q[0], q[1], q[2], row.mask);
    for (int r = 0; r < 4; ++r) {
      for (int col = 0; col < 4; ++col) {
        // The fourth row and column of a rotation are constant, so their derivative is 0,
        // including the corner that is 1 in the rotation itself.
        const double fd = r < 3 && col < 3 ? (plus.m[r][col] - minus.m[r][col]) / (2 * h) : 0.0;
        EXPECT_NEAR(d.m[r][col], fd, 1e-9) << row.mask << " " << row.index;
      }
    }
  }
}

TEST(Matrix4D, ShuffleMatrices) {
  CMatrix4D s;
  // Each argument describes one row: its size is the column counted from 1, its sign the sign of
  // the entry. Here -1 in second place puts -1 into row 1, column 0. The corner entry stays 0.
  s.createShuffleMatrix(2, -1, 3);
  const CMatrix4D expected(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(s.m[r][c], expected.m[r][c]);
  }
  // In place, rows of the block only: the same as the shuffle matrix times
  // the block.
  CMatrix4D m;
  m.createRotationMatrix(0.4, 0.5, 0.6, VHC_XYZ);
  // Markers outside the block, which the in-place shuffle must leave alone.
  m.m[0][3] = 7;
  m.m[3][0] = 8;
  CMatrix4D moved = m;
  // The new rows are minus the old third, the old first and minus the old second.
  moved.shuffleRotationMatrix(-3, 1, -2);
  CMatrix4D p;
  p.createShuffleMatrix(-3, 1, -2);
  const CMatrix4D product = p * m;
  for (int r = 0; r < 3; ++r) {
    // Exact equality holds because the factors are only 0, 1 and -1, which add no rounding. The
    // marker in the fourth row cannot leak into the product's block, since the shuffle matrix has
    // zeros in its fourth column.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(moved.m[r][c], product.m[r][c]);
  }
  EXPECT_EQ(moved.m[0][3], 7);
  EXPECT_EQ(moved.m[3][0], 8);
}

TEST(Matrix4D, InvertAndDeterminantAgainstNumpy) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> e(-3, 3);
  const int n = 50;
  std::vector<double> entries;
  for (int i = 0; i < 16 * n; ++i) entries.push_back(e(rng));
  korvel_test::TempDir dir;
  const std::vector<double> peer = autonom_test::Python(
      dir,
      "m = data.reshape(-1, 4, 4)\n"
      "put([np.concatenate([[np.linalg.det(x)], np.linalg.inv(x).ravel()]) for x in m])\n",
      entries);
  // Each matrix yields 17 numbers: the determinant at 17 * i, then the inverse row by row from 17
  // * i + 1.
  ASSERT_EQ(peer.size(), size_t{17} * n);
  for (int i = 0; i < n; ++i) {
    const double* v = &entries[16 * i];
    CMatrix4D m(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                v[13], v[14], v[15]);
    EXPECT_NEAR(m.determinant(), peer[17 * i], 1e-11 * std::max(1.0, std::fabs(peer[17 * i])));
    // Inverts a copy, because m itself is needed again for the adjugate below.
    const CMatrix4D inverse = CMatrix4D(m).invert();
    // A nearly singular matrix has large inverse entries with equally large rounding errors, so
    // the tolerance grows with the largest entry and never drops below 1e-10.
    double scale = 1;
    for (int k = 0; k < 16; ++k) scale = std::max(scale, std::fabs(peer[17 * i + 1 + k]));
    for (int k = 0; k < 16; ++k) {
      EXPECT_NEAR(inverse.m[k / 4][k % 4], peer[17 * i + 1 + k], 1e-10 * scale);
    }
    // The adjugate times the matrix is the determinant times the identity.
    const CMatrix4D adj = CMatrix4D(m).setAdjoint() * m;
    EXPECT_NEAR(adj.m[1][1], m.determinant(), 1e-10 * std::max(1.0, std::fabs(m.determinant())));
    EXPECT_NEAR(adj.m[1][2], 0, 1e-10 * std::max(1.0, std::fabs(m.determinant())));
  }
}

TEST(Matrix4D, VectorProductIgnoresTheTranslation) {
  CMatrix4D m;
  m.createRotationMatrix(0, 0, kPi / 2, VHC_Z);
  m.m[0][3] = 100;
  m.m[1][3] = 200;
  // A quarter turn about Z takes (1, 0, 5) to (0, 1, 5); adding the translation would give (100,
  // 201, 5).
  const CVector3D v = m * CVector3D(1, 0, 5);
  EXPECT_NEAR(v.x, 0, 1e-15);
  EXPECT_NEAR(v.y, 1, 1e-15);
  EXPECT_EQ(v.z, 5);
  // The default constructor yields the zero matrix, not the identity.
  const CMatrix4D zero;
  EXPECT_EQ(zero.m[2][2], 0);
}

// ---------------------------------------------------------------- quaternions

std::vector<double> Quat(const CQuaternion& q) { return {q.w, q.v.x, q.v.y, q.v.z}; }

// Seeded rotations plus half turns (the small-trace branch) about x, y, z
// and about skew axes.
std::vector<CMatrix4D> SeededRotations() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  std::vector<CMatrix4D> result;
  for (int i = 0; i < 1000; ++i) {
    CMatrix4D m;
    m.createRotationMatrix(angle(rng), angle(rng), angle(rng), VHC_XYZ);
    result.push_back(m);
  }
  const double axes[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, -2}, {3, -1, 1}};
  for (const auto& a : axes) {
    // A scalar part of 0 is the cosine of half of 180 degrees, so the vector part alone is the
    // axis. It has to be scaled to unit length: (0, 1, -2) is divided by the root of 5.
    CQuaternion q(0, a[0], a[1], a[2]);
    q = q / std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    CMatrix4D m;
    m.quaternionToMatrix(q);
    result.push_back(m);
  }
  return result;
}

TEST(Matrix4DQuaternion, MatrixConversionsAgainstScipy) {
  const std::vector<CMatrix4D> rotations = SeededRotations();
  std::vector<double> blocks;
  for (const CMatrix4D& m : rotations) {
    for (double v : Block(m)) blocks.push_back(v);
  }
  korvel_test::TempDir dir;
  // scipy orders (x, y, z, w); ours is (w, x, y, z).
  const std::vector<double> peer =
      autonom_test::Python(dir,
                           "from scipy.spatial.transform import Rotation as R\n"
                           "q = R.from_matrix(data.reshape(-1, 3, 3)).as_quat()\n"
                           "put(q[:, [3, 0, 1, 2]])\n",
                           blocks);
  ASSERT_EQ(peer.size(), 4 * rotations.size());
  for (size_t i = 0; i < rotations.size(); ++i) {
    CQuaternion q;
    q.matrixToQuaternion(rotations[i]);
    const std::vector<double> ours = Quat(q);
    // A quaternion and its negative are the same rotation, so the peer's sign is aligned through
    // the dot product before comparing components.
    const double sign = ours[0] * peer[4 * i] + ours[1] * peer[4 * i + 1] +
                                    ours[2] * peer[4 * i + 2] + ours[3] * peer[4 * i + 3] <
                                0
                            ? -1
                            : 1;
    // Near a half turn the trace branch divides by a small root: 1e-9.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ours[k], sign * peer[4 * i + k], 1e-9) << i;
    // And back.
    CMatrix4D back;
    back.quaternionToMatrix(q);
    const std::vector<double> b = Block(back), r = Block(rotations[i]);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(b[k], r[k], 1e-9);
    ExpectRotationFrame(back);
  }
  // The half turn about X.
  CMatrix4D half;
  half.createRotationMatrix(kPi, 0, 0, VHC_X);
  CVector3D v;
  // Starts at a value that no unit quaternion has, so an output that was not written would show.
  double w = 9;
  half.matrixToQuaternion(v, w);
  EXPECT_NEAR(w, 0, 1e-15);
  EXPECT_NEAR(v.x, 1, 1e-15);
  CMatrix4D id;
  id.quaternionToMatrix(CQuaternion(1, 0, 0, 0));
  EXPECT_EQ(Block(id), Block(CMatrix4D::identity()));
}

TEST(Matrix4DQuaternion, AnglesAndProducts) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> angle(-kPi, kPi);
  // Stays inside a quarter turn (1.5 < 1.5708), which keeps the second angle away from the gimbal
  // position tested separately below.
  std::uniform_real_distribution<double> middle(-1.5, 1.5);
  for (int i = 0; i < 200; ++i) {
    const double a = angle(rng), b = middle(rng), c = angle(rng);
    // angleToQuaternion is R_X R_Y R_Z, the order "ZYX".
    CQuaternion q;
    q.angleToQuaternion(a, b, c);
    CMatrix4D fromQ, zyx;
    fromQ.quaternionToMatrix(q);
    zyx.createRotationMatrix(a, b, c, VHC_ZYX);
    const std::vector<double> f = Block(fromQ), z = Block(zyx);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(f[k], z[k], 1e-12);
    // quaternionToAngle gives the "XYZ" angles of the quaternion's rotation.
    CMatrix4D xyz;
    xyz.createRotationMatrix(a, b, c, VHC_XYZ);
    CQuaternion p;
    p.matrixToQuaternion(xyz);
    const CVector3D back = p.quaternionToAngle();
    // The first angle is reported in a full turn starting at -90 degrees. A drawn angle of -2 lies
    // below that range and cannot come back as -2, hence the comparison of matrices instead of
    // angles.
    EXPECT_GE(back.x, -kPi / 2 - 1e-12);
    EXPECT_LE(back.x, 3 * kPi / 2 + 1e-12);
    CMatrix4D again;
    again.createRotationMatrix(back.x, back.y, back.z, VHC_XYZ);
    const std::vector<double> g = Block(again), x = Block(xyz);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(g[k], x[k], 1e-9);
  }
  // About Z alone the two invert each other; otherwise not (other order).
  CQuaternion q;
  q.angleToQuaternion(0, 0, 1.2);
  double a = 9, b = 9, c = 9;
  q.quaternionToAngle(a, b, c);
  EXPECT_NEAR(a, 0, 1e-15);
  EXPECT_NEAR(b, 0, 1e-15);
  EXPECT_NEAR(c, 1.2, 1e-15);
  q.angleToQuaternion(0.3, 0.4, 0.5);
  q.quaternionToAngle(a, b, c);
  EXPECT_GT(std::fabs(a - 0.3) + std::fabs(b - 0.4) + std::fabs(c - 0.5), 1e-3);
  // Gimbal position: beta = 90 degrees.
  CMatrix4D gimbal;
  // At beta = 90 degrees only the difference of alpha and gamma is determined. The conversion sets
  // gamma to exactly 0 and puts the whole turn into alpha.
  gimbal.createRotationMatrix(0.7, kPi / 2, 0, VHC_XYZ);
  q.matrixToQuaternion(gimbal);
  q.quaternionToAngle(a, b, c);
  // The sine is flat at 90 degrees: an error of 1e-16 in it moves the angle by about 1e-8, so the
  // tolerance is wider here.
  EXPECT_NEAR(b, kPi / 2, 1e-7);
  EXPECT_EQ(c, 0);
  EXPECT_NEAR(a, 0.7, 1e-7);

  // Hamilton product: i * j = k; scalars.
  const CQuaternion k = CQuaternion(0, 1, 0, 0) * CQuaternion(0, 0, 1, 0);
  // The parentheses around the expected vector keep the macro from splitting the braced list at
  // its commas.
  EXPECT_EQ(Quat(k), (std::vector<double>{0, 0, 0, 1}));
  EXPECT_EQ(Quat(2.0 * CQuaternion(1, 2, 3, 4) / 4.0), (std::vector<double>{0.5, 1, 1.5, 2}));
  EXPECT_EQ(Quat(CQuaternion(1, 2, 3, 4) + CQuaternion(1, 1, 1, 1)),
            (std::vector<double>{2, 3, 4, 5}));
  // A default quaternion is all zeros and therefore not the identity rotation, which has w = 1.
  EXPECT_EQ(Quat(CQuaternion()), (std::vector<double>{0, 0, 0, 0}));
}

TEST(Matrix4DQuaternion, SlerpAgainstScipy) {
  std::mt19937 rng(5);
  std::normal_distribution<double> g(0, 1);
  std::uniform_real_distribution<double> u(0, 1);
  const int n = 300;
  std::vector<double> input;
  std::vector<CQuaternion> q1s, q2s;
  std::vector<double> ts;
  for (int i = 0; i < n; ++i) {
    CQuaternion a(g(rng), g(rng), g(rng), g(rng)), b(g(rng), g(rng), g(rng), g(rng));
    // The product of two vectors is their dot product, so this divides by the length of all four
    // components.
    a = a / std::sqrt(a.w * a.w + a.v * a.v);
    b = b / std::sqrt(b.w * b.w + b.v * b.v);
    const double t = u(rng);
    q1s.push_back(a);
    q2s.push_back(b);
    ts.push_back(t);
    // Nine numbers per case in scipy's order, with w last in each quaternion and the parameter t
    // at the end.
    for (double v : {a.v.x, a.v.y, a.v.z, a.w, b.v.x, b.v.y, b.v.z, b.w, t}) input.push_back(v);
  }
  korvel_test::TempDir dir;
  const std::vector<double> peer =
      autonom_test::Python(dir,
                           "from scipy.spatial.transform import Rotation as R, Slerp\n"
                           "out = []\n"
                           "for row in data.reshape(-1, 9):\n"
                           "  s = Slerp([0, 1], R.from_quat([row[0:4], row[4:8]]))\n"
                           "  out.append(s([row[8]]).as_matrix()[0])\n"
                           "put(out)\n",
                           input);
  ASSERT_EQ(peer.size(), size_t{9} * n);
  for (int i = 0; i < n; ++i) {
    const CQuaternion r = interpolateLinear(q1s[i], q2s[i], ts[i]);
    EXPECT_NEAR(r.w * r.w + r.v * r.v, 1, 1e-12);
    CMatrix4D m;
    m.quaternionToMatrix(r);
    const std::vector<double> b = Block(m);
    // Comparing matrices makes the sign of the interpolated quaternion irrelevant.
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(b[k], peer[9 * i + k], 1e-10) << i;
  }
  // Ends, the shorter arc and opposite inputs.
  const CQuaternion a(0.8, 0.6, 0, 0), b(-0.6, 0, 0.8, 0);
  EXPECT_EQ(Quat(interpolateLinear(a, b, 0)), Quat(a));
  const std::vector<double> end = Quat(interpolateLinear(a, b, 1));
  // The dot product of a and b is 0.8 * -0.6 = -0.48. Being negative, it makes the interpolation
  // run to -b, the same rotation on the shorter arc. With c it is +0.48, and the end is c itself.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(end[k], -Quat(b)[k], 1e-15);
  const CQuaternion c(0.6, 0, 0.8, 0);
  const std::vector<double> endc = Quat(interpolateLinear(a, c, 1));
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(endc[k], Quat(c)[k], 1e-15);
  for (double t : {0.0, 0.3, 1.0}) {
    // Opposite quaternions are the same rotation, so the arc has length zero and the result is a
    // for each t. A division by the sine of that arc would give NaN and fail the comparison.
    const std::vector<double> r = Quat(interpolateLinear(a, a * -1.0, t));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(r[k], Quat(a)[k], 1e-15) << t;
  }
}

}  // namespace KORVEL_UNITY_ID
