// Marker shapes by their pixels in a window whose projection maps one unit
// to one pixel, and the rebuild only on a changed view.
#include "graphic/kdsmarker.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "graphic/kdsinit.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Picture;

// The projection covers the window in pixel units, so marker sizes can be read directly as pixel
// distances. The base SetUp runs first, as the OpenGL calls need its window.
class KdsMarker : public korvel_test::GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    ASSERT_EQ(KDS_Init(0), 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width_, 0, height_, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  void TearDown() override {
    EXPECT_EQ(KDS_End(), 0);
    GlWindowTest::TearDown();
  }
  Picture draw(int32_t type, float scale = 1) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    // The middle of pixel 100 in both directions, so that thin lines fall clearly on one row or
    // column.
    const float at[3] = {100.5f, 100.5f, 0};
    EXPECT_EQ(KDS_IntUtil_Marker_Draw(at, type, scale), 0);
    glFinish();
    return korvel_test::ReadPicture(window_, KGL_BACK);
  }
  // White is drawn on black, so one channel is enough.
  static bool lit(const Picture& p, int x, int y) { return p.at(x, y)[0] != 0; }
};

TEST_F(KdsMarker, ShapesLieInTheViewPlane) {
  const float u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  // Size 20 puts the arm ends at about 120: pixel 115 is lit and 125 is not.
  ASSERT_EQ(KDS_IntUtil_Marker_Compute(u, v, 20, 1, 1, 1), 0);
  const Picture plus = draw(3);
  EXPECT_TRUE(lit(plus, 115, 100));
  EXPECT_TRUE(lit(plus, 100, 85));
  EXPECT_FALSE(lit(plus, 110, 110));
  EXPECT_FALSE(lit(plus, 125, 100));  // the arms end at the size
  const Picture cross = draw(1);
  EXPECT_TRUE(lit(cross, 110, 110));
  EXPECT_TRUE(lit(cross, 90, 110));
  EXPECT_FALSE(lit(cross, 115, 100));
  const Picture star = draw(4);
  EXPECT_TRUE(lit(star, 110, 110));
  EXPECT_TRUE(lit(star, 115, 100));
  const Picture circle = draw(2);
  EXPECT_TRUE(lit(circle, 100, 100));  // the centre point
  EXPECT_TRUE(lit(circle, 100, 120) || lit(circle, 100, 119));
  EXPECT_FALSE(lit(circle, 110, 100));
  // Scale 2 doubles the plus; type 5 draws nothing.
  const Picture twice = draw(3, 2);
  // At scale 2 the arm reaches about 140, so 135 is now lit.
  EXPECT_TRUE(lit(twice, 135, 100));
  EXPECT_EQ(draw(5).count({0, 0, 0, 0}), 200 * 200);
}

TEST_F(KdsMarker, RebuiltOnlyForANewViewOrSize) {
  const float u[3] = {1, 0, 0}, v[3] = {0, 1, 0}, u2[3] = {0, 1, 0}, v2[3] = {-1, 0, 0};
  // The test compares differences, as the counter may already have advanced.
  const int32_t before = KDS_IntUtil_Marker_BuildCount();
  KDS_IntUtil_Marker_Compute(u, v, 5, 1, 1, 1);
  KDS_IntUtil_Marker_Compute(u, v, 5, 2, 2, 2);  // the scale is not compared
  EXPECT_EQ(KDS_IntUtil_Marker_BuildCount(), before + 1);
  KDS_IntUtil_Marker_Compute(u, v, 6, 1, 1, 1);
  KDS_IntUtil_Marker_Compute(u2, v2, 6, 1, 1, 1);
  // The new size and the turned axes each cause one more build, which makes three.
  EXPECT_EQ(KDS_IntUtil_Marker_BuildCount(), before + 3);
}

}  // namespace KORVEL_UNITY_ID
