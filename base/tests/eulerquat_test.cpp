#include "base/eulerquat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/matfunc.h"
#include "base/matrix.h"

namespace KORVEL_UNITY_ID {

void ToArray(const Matrix4d& m, double* a) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a[4 * r + c] = m.getElem(r, c);
}

// The matrix of an angle triple: Rz(γ)·Ry(β)·Rx(α).
void TripleMatrix(const double* t, double* m) {
  double ry[16], rx[16];
  MAT_MakeRotz(m, t[2]);
  MAT_MulMat(m, MAT_MakeRoty(ry, t[1]));
  MAT_MulMat(m, MAT_MakeRotx(rx, t[0]));
}

double MaxDiff(const double* a, const double* b) {
  double d = 0;
  for (int i = 0; i < 16; ++i) d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

TEST(EulerAngles, KnownMatrices) {
  const int modes[] = {MAT_EULER_FIRST, MAT_EULER_SMALLEST, MAT_EULER_PRINCIPAL};
  for (int mode : modes) {
    double m[16], out[3] = {9, 9, 9};
    MAT_MakeIdentity(m);
    ASSERT_EQ(MAT_RotMat2EulerAngle(m, out, mode), 1) << mode;
    for (double a : out) EXPECT_NEAR(a, 0, 1e-15) << mode;
  }
  double m[16], out[3];
  ToArray(Matrix4d::rotZYX(0.3, 0.2, 0.1), m);
  ASSERT_EQ(MAT_RotMat2EulerAngle(m, out, MAT_EULER_FIRST), 1);
  EXPECT_NEAR(out[0], 0.1, 1e-14);
  EXPECT_NEAR(out[1], 0.2, 1e-14);
  EXPECT_NEAR(out[2], 0.3, 1e-14);
}

TEST(EulerAngles, RandomTriplesAreReproduced) {
  std::mt19937 gen(11);
  // |β| < 1.4 keeps |m20| = |sin β| below 0.99, outside the gimbal branch,
  // whose snapping to ±90° is checked separately.
  std::uniform_real_distribution<double> full(-M_PI, M_PI), half(-1.4, 1.4);
  for (int i = 0; i < 200; ++i) {
    const double t[3] = {full(gen), half(gen), full(gen)};
    for (int mode : {MAT_EULER_FIRST, MAT_EULER_SMALLEST, MAT_EULER_PRINCIPAL}) {
      double m[16], out[3], back[16];
      TripleMatrix(t, m);
      ASSERT_EQ(MAT_RotMat2EulerAngle(m, out, mode), 1) << t[0] << " " << t[1] << " " << t[2];
      TripleMatrix(out, back);
      // The acceptance tolerance is 0.01 per element.
      EXPECT_LT(MaxDiff(m, back), 0.01) << mode << ": " << t[0] << " " << t[1] << " " << t[2];
      if (mode == MAT_EULER_PRINCIPAL) {
        EXPECT_LE(std::fabs(out[1]), M_PI / 2);
        EXPECT_LE(std::fabs(out[0]), M_PI);
        EXPECT_LE(std::fabs(out[2]), M_PI);
      }
    }
  }
}

TEST(EulerAngles, GimbalLock) {
  // β = +90°: m20 = −1; only α is recovered, γ is 0.
  const double t[3] = {0.4, M_PI / 2, 0};
  double m[16], out[3];
  TripleMatrix(t, m);
  ASSERT_EQ(MAT_RotMat2EulerAngle(m, out, MAT_EULER_FIRST), 1);
  EXPECT_NEAR(out[0], 0.4, 1e-12);
  EXPECT_DOUBLE_EQ(out[1], M_PI / 2);
  EXPECT_EQ(out[2], 0);
  // β = −90° with α beyond 90°: the second candidate is taken.
  const double t2[3] = {2.5, -M_PI / 2, 0};
  TripleMatrix(t2, m);
  ASSERT_EQ(MAT_RotMat2EulerAngle(m, out, MAT_EULER_FIRST), 1);
  EXPECT_DOUBLE_EQ(out[1], -M_PI / 2);
  double back[16];
  TripleMatrix(out, back);
  EXPECT_LT(MaxDiff(m, back), 1e-12);
  // γ in the lock is absorbed into α: Rz(0.3)·Ry(π/2)·Rx(0.5) = Ry(π/2)·Rx(0.2).
  const double t3[3] = {0.5, M_PI / 2, 0.3};
  TripleMatrix(t3, m);
  ASSERT_EQ(MAT_RotMat2EulerAngle(m, out, MAT_EULER_PRINCIPAL), 1);
  EXPECT_NEAR(out[0], 0.2, 1e-12);
}

TEST(EulerAngles, RoundingAboveOneIsClampedInPlace) {
  double m[16];
  MAT_MakeRoty(m, -M_PI / 2);
  m[8] = 1.0000000001;
  double out[3] = {7, 7, 7};
  EXPECT_EQ(MAT_RotMat2EulerAngle(m, out, MAT_EULER_FIRST), 1);
  EXPECT_EQ(m[8], 1.0);
  EXPECT_DOUBLE_EQ(out[1], -M_PI / 2);
}

TEST(EulerAngles, ScaledRotationFails) {
  double m[16], out[3];
  ToArray(Matrix4d::rotZYX(0.3, 0.2, 0.1) * 2.0, m);
  m[15] = 1;
  for (int mode : {MAT_EULER_FIRST, MAT_EULER_SMALLEST, MAT_EULER_PRINCIPAL}) {
    double copy[16];
    MAT_CopyMatrix(copy, m);
    EXPECT_EQ(MAT_RotMat2EulerAngle(copy, out, mode), 0);
    for (double a : out) EXPECT_EQ(a, 2 * M_PI);
  }
  // A failing gimbal case writes only β.
  double g[16];
  MAT_MakeIdentity(g);
  g[8] = -1;    // m20
  g[1] = 0;     // m01: φ = 0, cos φ = 1
  g[2] = -0.5;  // m02 far from both candidates' cosines
  double o[3] = {5, 5, 5};
  EXPECT_EQ(MAT_RotMat2EulerAngle(g, o, MAT_EULER_FIRST), 0);
  EXPECT_EQ(o[0], 5);
  EXPECT_DOUBLE_EQ(o[1], M_PI / 2);
  EXPECT_EQ(o[2], 5);
}

TEST(Quaternion, KnownCases) {
  // π about x: trace −1 takes the second branch.
  double m[16], w, v[3];
  MAT_MakeRotx(m, M_PI);
  MAT_RotMat2Quat(&w, v, m);
  EXPECT_NEAR(w, 0, 1e-15);
  EXPECT_NEAR(v[0], 1, 1e-15);
  EXPECT_NEAR(v[1], 0, 1e-15);
  EXPECT_NEAR(v[2], 0, 1e-15);
  const double a = 0.7, q[3] = {0, 0, std::sin(a / 2)};
  double qm[16], rz[16];
  MAT_Quat2RotMat(qm, std::cos(a / 2), q);
  EXPECT_LT(MaxDiff(qm, MAT_MakeRotz(rz, a)), 1e-15);
}

TEST(Quaternion, RoundTripOnRandomRotations) {
  std::mt19937 gen(3);
  std::normal_distribution<double> n(0, 1);
  for (int i = 0; i < 500; ++i) {
    // A uniformly random unit quaternion, its matrix, and back.
    double q[4] = {n(gen), n(gen), n(gen), n(gen)};
    double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (double& c : q) c /= len;
    // Half of the cases near a half-turn, where the trace is near −1.
    if (i % 2) {
      q[0] *= 1e-3;
      len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
      for (double& c : q) c /= len;
    }
    double m[16], w, v[3], back[16];
    MAT_Quat2RotMat(m, q[0], q + 1);
    MAT_RotMat2Quat(&w, v, m);
    EXPECT_NEAR(w * w + v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1, 1e-6);
    MAT_Quat2RotMat(back, w, v);
    EXPECT_LT(MaxDiff(m, back), 1e-6) << i;
  }
}

}  // namespace KORVEL_UNITY_ID
