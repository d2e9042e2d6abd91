// The virtual trackball: mapping, drags, composition, matrix round trips and
// the overlay's outline in pixels.
#include "graphic/trackball.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <random>

#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

Eigen::Matrix3d rotation() {
  double m[16];
  trackballGetRotationMatrix(m);
  Eigen::Matrix3d r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r(i, j) = m[4 * i + j];
  EXPECT_EQ(m[15], 1.0);
  EXPECT_EQ(m[3], 0.0);
  return r;
}

// The GUI's sequence for a drag in a 400 × 300 window.
void prepare() {
  trackballResetAll();
  trackballSetWindowSize(400, 300);
  trackballInit();
  trackballSetRadius(0.8f);
}

TEST(Trackball, QuarterTurnAboutY) {
  prepare();
  trackballBeginDrag(200, 150);
  trackballNewMouse(350, 150);  // (1, 0, 0): outside the ball, on its rim
  const Eigen::Matrix3d r = rotation();
  Eigen::Matrix3d expected;
  expected << 0, 0, 1, 0, 1, 0, -1, 0, 0;
  EXPECT_TRUE(r.isApprox(expected, 1e-12)) << r;
  // The matrix takes the press point on the ball to the current one.
  EXPECT_TRUE((r * Eigen::Vector3d(0, 0, 1)).isApprox(Eigen::Vector3d(1, 0, 0), 1e-12));
  // Pixels outside the window clamp: the same rotation.
  trackballNewMouse(1000, 150);
  EXPECT_TRUE(rotation().isApprox(expected, 1e-12));
  // The press pixel again: unchanged.
  trackballNewMouse(200, 150);
  EXPECT_TRUE(rotation().isApprox(expected, 1e-12));
  trackballEndDrag();
}

TEST(Trackball, TwoDragsCompose) {
  prepare();
  trackballBeginDrag(200, 150);
  trackballNewMouse(260, 120);
  const Eigen::Matrix3d first = rotation();
  trackballEndDrag();
  trackballBeginDrag(180, 170);
  trackballNewMouse(150, 100);
  const Eigen::Matrix3d both = rotation();
  trackballEndDrag();
  // The second drag alone, from the identity.
  prepare();
  trackballBeginDrag(180, 170);
  trackballNewMouse(150, 100);
  const Eigen::Matrix3d second = rotation();
  EXPECT_TRUE(both.isApprox(second * first, 1e-12));
  EXPECT_FALSE(both.isApprox(first, 1e-3));
  // Each drag maps its press point on the ball to its current point.
  auto ball = [](int x, int y) {
    double u = 2.0 * (x - 200) / 300, v = 2.0 * (150 - y) / 300;
    u /= 0.8f;  // the radius is a float
    v /= 0.8f;
    const double m = u * u + v * v;
    return m > 1 ? Eigen::Vector3d(u / std::sqrt(m), v / std::sqrt(m), 0)
                 : Eigen::Vector3d(u, v, std::sqrt(1 - m));
  };
  EXPECT_TRUE((second * ball(180, 170)).isApprox(ball(150, 100), 1e-12))
      << (second * ball(180, 170)).transpose() << " / " << ball(150, 100).transpose();
}

TEST(Trackball, RotationMatricesRoundTrip) {
  std::mt19937 random(70);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int lowTrace = 0;
  for (int n = 0; n < 1000; ++n) {
    Eigen::Matrix3d r;
    if (n % 4 == 0) {  // half turns and near them: trace -1, the second branch
      const Eigen::Vector3d axis = Eigen::Vector3d(unit(random), unit(random), unit(random));
      const double angle = M_PI - 1e-9 * (n % 8);
      r = Eigen::AngleAxisd(angle, axis.normalized()).toRotationMatrix();
    } else {
      r = Eigen::Quaterniond(unit(random), unit(random), unit(random), unit(random))
              .normalized()
              .toRotationMatrix();
    }
    if (r.trace() <= 1e-15) ++lowTrace;
    double m[16] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[4 * i + j] = r(i, j);
    m[15] = 1;
    trackballSetRadius(0.3f);
    trackballSetRotationMatrix(m);
    EXPECT_EQ(trackballGetRadius(), 0.8f);
    EXPECT_LT((rotation() - r).cwiseAbs().maxCoeff(), 1e-12) << n << "\n" << r;
  }
  EXPECT_GT(lowTrace, 200);
}

TEST(Trackball, FlagsCentreAndWindow) {
  EXPECT_EQ(trackballSetShowBall(2), 0);
  EXPECT_EQ(trackballGetShowBall(), 0);
  EXPECT_EQ(trackballSetShowBall(1), 1);
  EXPECT_EQ(trackballGetShowBall(), 1);
  EXPECT_EQ(trackballSetShowArcs(0), 0);
  EXPECT_EQ(trackballGetShowArcs(), 0);
  trackballSetActive(1);
  EXPECT_EQ(trackballIsActive(), 1);
  trackballSetActive(0);

  double c[4];
  trackballSetCenterw(1, 2, 3);
  trackballGetCenter(c);
  EXPECT_EQ(c[0], -1);
  EXPECT_EQ(c[1], -2);
  EXPECT_EQ(c[2], -3);
  EXPECT_EQ(c[3], 0);
  trackballResetAll();
  trackballGetCenter(c);
  EXPECT_EQ(c[2], 0);

  // A zero size keeps the previous window: no infinite coordinates.
  trackballSetWindowSize(400, 300);
  trackballSetWindowSize(0, 300);
  trackballSetWindowSize(400, 0);
  trackballSetCenter(350, 150);
  trackballGetCenter(c);
  EXPECT_EQ(c[0], 1.0);
  EXPECT_EQ(c[1], 0.0);
  trackballResetAll();
  trackballBeginDrag(200, 150);
  trackballNewMouse(260, 100);
  EXPECT_TRUE(rotation().allFinite());

  // Moving the centre by a screen step, rotated by the current rotation.
  trackballResetAll();
  trackballSetMoveStep(0.5f);
  trackballMoveCenter(40, -30);
  trackballGetCenter(c);
  EXPECT_DOUBLE_EQ(c[0], 1.0 * 40 / 400);
  EXPECT_DOUBLE_EQ(c[1], -1.0 * 30 / 300);
  const double quarter[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
  trackballSetRotationMatrix(quarter);
  trackballResetCenter();
  trackballMoveCenter(40, 0);
  trackballGetCenter(c);
  EXPECT_NEAR(c[0], 0, 1e-15);
  EXPECT_NEAR(c[2], -0.1, 1e-15);
}

TEST(Trackball, NewMouseWithoutAPressSaysSo) {
  prepare();
  trackballBeginDrag(200, 150);
  trackballEndDrag();
  testing::internal::CaptureStderr();
  trackballNewMouse(300, 150);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "ERROR!!! You have to call beginDrag before newMouse\n\n");
  EXPECT_FALSE(rotation().isApprox(Eigen::Matrix3d::Identity(), 1e-6));
}

class TrackballDraw : public korvel_test::GlWindowTest {};

TEST_F(TrackballDraw, OutlineLiesAtTheRadiusFromTheCentre) {
  prepare();
  trackballSetWindowSize(200, 200);
  trackballSetShowArcs(0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  trackballDraw();
  const korvel_test::Picture p = korvel_test::ReadPicture(window_, KGL_BACK);
  const double expectedRadius = 0.8 * 100;  // radius × half the window
  int onOutline = 0, onRing = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (p.at(x, y) != korvel_test::Rgba{255, 255, 255, 255}) continue;
      const double d = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
      if (std::abs(d - expectedRadius) <= 1.5) {
        ++onOutline;
      } else {
        EXPECT_LT(d, 4) << x << "," << y;  // the small centre ring
        ++onRing;
      }
    }
  }
  EXPECT_GT(onOutline, 400);  // about 2π × 80 pixels
  EXPECT_GT(onRing, 4);
  // The matrices and attributes come back as they were.
  GLint depth = 0;
  glGetIntegerv(GL_MATRIX_MODE, &depth);
  EXPECT_EQ(depth, GL_MODELVIEW);

  // While dragging, the arc in (0.5, 1, 1).
  trackballSetShowBall(0);
  trackballSetShowArcs(1);
  trackballBeginDrag(100, 100);
  trackballNewMouse(170, 100);
  glClear(GL_COLOR_BUFFER_BIT);
  trackballDraw();
  const korvel_test::Picture q = korvel_test::ReadPicture(window_, KGL_BACK);
  EXPECT_GT(q.count({128, 255, 255, 255}), 30);
  EXPECT_EQ(q.count({255, 255, 255, 255}), 0);
  trackballEndDrag();
}

}  // namespace KORVEL_UNITY_ID
