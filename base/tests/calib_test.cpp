// Calibration against the closed-form least-squares fit and the edge cases of
// the input checks.
#include "base/calib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#ifdef KORVEL_HAVE_EIGEN
#include <Eigen/Dense>
#endif

#include "base/matfunc.h"
#include "base/wrunit.h"

namespace KORVEL_UNITY_ID {

using Pts = std::vector<t3DPoint>;

t3DPoint Apply(const double* m, const t3DPoint& p) {
  double r[3];
  const double v[3] = {p.x, p.y, p.z};
  MAT_MulMV(r, m, v);
  return {r[0], r[1], r[2]};
}

double Dist(const t3DPoint& a, const t3DPoint& b) {
  return std::sqrt(std::pow(a.x - b.x, 2) + std::pow(a.y - b.y, 2) + std::pow(a.z - b.z, 2));
}

// P = T(t)·Rz(30°)·Q: Q carried onto P by a known rigid motion.
struct Known {
  Pts p, q;
  double m[16];
};

Known RigidSet(double scale) {
  Known k;
  k.q = {{0, 0, 0}, {100, 0, 0}, {0, 80, 0}, {0, 0, 60}, {50, 40, 30}};
  double rz[16], t[16];
  const double tv[3] = {10, 0, 0};
  MAT_MakeTranslation(t, tv);
  MAT_MakeRotz(rz, M_PI / 6);
  MAT_MulMat(t, rz);
  MAT_CopyMatrix(k.m, t);
  for (const t3DPoint& q : k.q) {
    t3DPoint p = Apply(k.m, q);
    k.p.push_back({p.x * scale, p.y * scale, p.z * scale});
  }
  return k;
}

TEST(Calibration, RigidMotionScaleAndDirections) {
  {  // rotation and translation, scale exactly 1
    const Known k = RigidSet(1.0);
    double m[16], s = -1;
    ASSERT_EQ(MAT_CalcCalibration(5, 0, k.p.data(), k.q.data(), 0.03, m, &s), 0);
    EXPECT_EQ(s, 1.0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], k.m[i], 1e-6) << i;
    int level = -1;
    WRUNIT_GetMessageLevel(&level);
    EXPECT_EQ(level, 0);
  }
  {  // Q = P / 2: scale 2 and M·Qi = Pi
    Known k = RigidSet(1.0);
    Pts half;
    for (const t3DPoint& p : k.p) half.push_back({p.x / 2, p.y / 2, p.z / 2});
    double m[16], s = -1;
    ASSERT_EQ(MAT_CalcCalibration(5, 0, k.p.data(), half.data(), 0.03, m, &s), 0);
    EXPECT_DOUBLE_EQ(s, 2.0);
    for (size_t i = 0; i < half.size(); ++i) EXPECT_LT(Dist(Apply(m, half[i]), k.p[i]), 1e-6);
  }
  {  // distances within 3 %: scale 1
    Known k = RigidSet(1.02);
    double m[16], s = -1;
    ASSERT_EQ(MAT_CalcCalibration(5, 0, k.p.data(), k.q.data(), 0.03, m, &s), 0);
    EXPECT_EQ(s, 1.0);
  }
  {  // direction mode with the axes of two frames
    double r[16];
    const double axis[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    MAT_MakeRot(r, axis, 0.7);
    const Pts q = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Pts p;
    for (const t3DPoint& d : q) p.push_back(Apply(r, d));
    double m[16], s = -1;
    ASSERT_EQ(MAT_CalcCalibration(3, 1, p.data(), q.data(), 0.03, m, &s), 0);
    EXPECT_EQ(s, 1.0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], r[i], 1e-6) << i;
  }
}

// What a refused call allocated is released on its way out: LeakSanitizer
// checks that in the sanitizer build.
TEST(Calibration, RefusedInputsLeaveNothingBehind) {
  const Known k = RigidSet(1.0);
  Pts close = k.p;
  close[3] = {close[1].x + 1e-7, close[1].y, close[1].z};
  Pts line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}};
  Pts lineQ = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}};
  Pts off = k.p;  // one point moved: a single pair 10 % off
  off[4] = {off[4].x * 1.25, off[4].y * 1.25, off[4].z * 1.25};
  const Pts zeroDirs = {{1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  struct Case {
    const char* name;
    int n, mode;
    const Pts *p, *q;
    int result;
    double tol = 0.03;
  };
  const Pts lineQ5 = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {35, 0, 0}, {70, 0, 0}};
  const std::vector<Case> cases = {
      {"two points", 2, 0, &k.p, &k.q, 7},
      {"close points", 5, 0, &close, &k.q, 5},
      {"collinear", 4, 0, &line, &lineQ, 8},
      {"distances disagree", 5, 0, &off, &k.q, 9},
      {"parallel directions", 3, 1, &zeroDirs, &zeroDirs, 8},
      // Q on a line while P spans a plane (a tolerance that lets it pass the
      // distance check): no frame for Q.
      {"no frame", 5, 0, &k.p, &lineQ5, 10, 10.0},
  };
  for (const Case& c : cases) {
    double m[16], s = -7;
    for (double& v : m) v = -3;
    EXPECT_EQ(MAT_CalcCalibration(c.n, c.mode, c.p->data(), c.q->data(), c.tol, m, &s), c.result)
        << c.name;
    EXPECT_EQ(s, -7) << c.name;
    for (double v : m) EXPECT_EQ(v, -3) << c.name;
  }
}

#ifdef KORVEL_HAVE_EIGEN
// Closed form: the scale as the calibration defines it (mean ratio of the
// pairwise distances), the rotation by Kabsch's SVD with the sign of the
// determinant corrected, t = cP − s·R·cQ.
TEST(Calibration, NoisySetsAgreeWithTheClosedForm) {
  std::mt19937 rng(2106);
  std::uniform_real_distribution<double> coord(-300.0, 300.0), angle(-M_PI, M_PI);
  std::normal_distribution<double> noise(0.0, 0.05);
  for (int trial = 0; trial < 8; ++trial) {
    const int n = 6 + 7 * trial;
    const double truth = trial % 2 ? 1.0 : 1.5;
    double rot[16], rx[16], ry[16];
    MAT_MakeRotz(rot, angle(rng));
    MAT_MulMat(rot, MAT_MakeRoty(ry, 0.5 * angle(rng)));
    MAT_MulMat(rot, MAT_MakeRotx(rx, angle(rng)));
    Pts p(n), q(n);
    for (int i = 0; i < n; ++i) {
      q[i] = {coord(rng), coord(rng), coord(rng)};
      const t3DPoint r = Apply(rot, q[i]);
      p[i] = {truth * r.x + 40 + noise(rng), truth * r.y - 25 + noise(rng),
              truth * r.z + 7 + noise(rng)};
    }
    double m[16], s = 0;
    ASSERT_EQ(MAT_CalcCalibration(n, 0, p.data(), q.data(), 0.03, m, &s), 0) << trial;

    double ratio = 0;
    int pairs = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) ratio += Dist(p[i], p[j]) / Dist(q[i], q[j]), ++pairs;
    double sc = ratio / pairs;
    bool scaled = false;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        scaled |= std::fabs(Dist(p[i], p[j]) - Dist(q[i], q[j])) > 0.03 * Dist(q[i], q[j]);
    if (!scaled) sc = 1.0;
    EXPECT_DOUBLE_EQ(s, sc);

    Eigen::Vector3d cp = Eigen::Vector3d::Zero(), cq = Eigen::Vector3d::Zero();
    for (int i = 0; i < n; ++i) {
      cp += Eigen::Vector3d(p[i].x, p[i].y, p[i].z);
      cq += Eigen::Vector3d(q[i].x, q[i].y, q[i].z);
    }
    cp /= n;
    cq /= n;
    Eigen::Matrix3d h = Eigen::Matrix3d::Zero();
    for (int i = 0; i < n; ++i)
      h += (Eigen::Vector3d(q[i].x, q[i].y, q[i].z) - cq) *
           (Eigen::Vector3d(p[i].x, p[i].y, p[i].z) - cp).transpose();
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(h, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
    d(2, 2) = (svd.matrixV() * svd.matrixU().transpose()).determinant() < 0 ? -1.0 : 1.0;
    const Eigen::Matrix3d r = svd.matrixV() * d * svd.matrixU().transpose();
    const Eigen::Vector3d t = cp - sc * r * cq;
    double worst = 0;
    for (int i = 0; i < n; ++i) {
      const Eigen::Vector3d ref = sc * r * Eigen::Vector3d(q[i].x, q[i].y, q[i].z) + t;
      const t3DPoint got = Apply(m, q[i]);
      worst = std::max(worst, (ref - Eigen::Vector3d(got.x, got.y, got.z)).norm());
    }
    EXPECT_LT(worst, 1e-3) << "trial " << trial << " n " << n;
  }
}
#endif

}  // namespace KORVEL_UNITY_ID
