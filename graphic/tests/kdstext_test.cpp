// Text: stroke metrics, the annotation box, and annotation pixels drawn in a
// window whose projection maps one unit to one pixel.
#include "graphic/kdstext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "graphic/kdserror.h"
#include "graphic/kdsglutfont.h"
#include "graphic/kdsinit.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Picture;
using korvel_test::ReadPicture;

class KdsText : public korvel_test::GlWindowTest {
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
  // Clears to black, runs `draw` in white, reads the picture.
  template <class F>
  Picture render(F draw) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    draw();
    glFinish();
    return ReadPicture(window_, KGL_BACK);
  }
};

// Lit pixels' bounding columns and rows; xmin > xmax when none.
struct Bounds {
  int xmin = 1 << 30, xmax = -1, ymin = 1 << 30, ymax = -1, lit = 0;
};
Bounds litBounds(const Picture& p) {
  Bounds b;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.at(x, y)[0] == 0) continue;
      ++b.lit;
      b.xmin = std::min(b.xmin, x);
      b.xmax = std::max(b.xmax, x);
      b.ymin = std::min(b.ymin, y);
      b.ymax = std::max(b.ymax, y);
    }
  }
  return b;
}

TEST(KdsTextStroke, MetricsAndUnknownFonts) {
  ASSERT_EQ(KDS_Init(0), 0);
  float w = -1, h = 0, d = 0;
  EXPECT_EQ(KDS_IntUtil_Text_InqExtent_Graph3D("", 0, &w, &h, &d), 0);
  EXPECT_EQ(w, 0);
  EXPECT_FLOAT_EQ(h, 119.05f);
  EXPECT_FLOAT_EQ(d, 33.33f);
  EXPECT_EQ(KDS_IntUtil_Text_InqExtent_Graph3D("MM", 1, &w, &h, &d), 0);
  EXPECT_FLOAT_EQ(w, 2 * kds_glutfont::strokeAdvance(1, 'M'));
  EXPECT_GT(w, 100);
  EXPECT_EQ(KDS_IntUtil_Text_InqExtent_Graph3D("A", 2, &w, &h, &d), KDS_ERR_INVALID_CASE);
  const float o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  EXPECT_EQ(KDS_IntUtil_Text_Print_Graph3D(o, x, y, z, 1, 1, 1, "A", 2), KDS_ERR_INVALID_CASE);
  EXPECT_EQ(KDS_End(), 0);
}

TEST_F(KdsText, NothingBeforeTheFontsAreBuilt) {
  const Picture p = render([] { EXPECT_EQ(KDS_IntUtil_Text_Print_Anno2D(20, 20, "Ag", 4), 0); });
  EXPECT_EQ(litBounds(p).lit, 0);
  EXPECT_EQ(KDS_IntUtil_Text_FontBase(4), 0u);
}

TEST_F(KdsText, AnnotationsLieInTheirBoxAndAlign) {
  ASSERT_EQ(KDS_IntUtil_Text_InitFont(window_), 0);
  const uint32_t base = KDS_IntUtil_Text_FontBase(0);
  ASSERT_NE(base, 0u);
  // A second build in the same share group finds the lists and keeps them.
  ASSERT_EQ(KDS_IntUtil_Text_InitFont(window_), 0);
  EXPECT_EQ(KDS_IntUtil_Text_FontBase(0), base);

  for (int font = 0; font < 5; ++font) {
    const char* text = "Hip = 500.0mm";
    float ox, oy, x0, y0, x1, y1;
    ASSERT_EQ(KDS_IntUtil_Text_InqExtent_Anno2D(60, 100, text, 0, 0, 1, 1, font, &ox, &oy, &x0, &y0,
                                                &x1, &y1),
              0);
    const int w = kds_glutfont::bitmapWidth(font, text, 13);
    const int h = kds_glutfont::bitmapHeight(font);
    EXPECT_FLOAT_EQ(ox, 62);
    EXPECT_FLOAT_EQ(oy, 100 - (h + 2));
    EXPECT_FLOAT_EQ(x1 - x0, w);
    EXPECT_FLOAT_EQ(y1 - y0, h);
    const Picture p = render([&] { KDS_IntUtil_Text_Print_Anno2D(ox, oy, text, font); });
    const Bounds b = litBounds(p);
    ASSERT_GT(b.lit, 20) << font;
    EXPECT_GE(b.xmin, x0) << font;
    EXPECT_LT(b.xmax, x1) << font;
    EXPECT_GE(b.ymin, y0) << font;
    EXPECT_LT(b.ymax, y1) << font;
  }
  float h = 0;
  EXPECT_EQ(KDS_IntUtil_Text_InqExtent_AnnoY(2, 1, &h), 0);
  EXPECT_FLOAT_EQ(h, 2.0f * kds_glutfont::bitmapHeight(1));

  // Centred and right-aligned 3D annotations start half and all of the
  // text's table width left of the raster position.
  std::string text = "Ag";
  while (kds_glutfont::bitmapWidth(2, text.c_str(), text.size()) % 2 != 0) text += "i";
  const int w = kds_glutfont::bitmapWidth(2, text.c_str(), text.size());
  const Bounds left =
      litBounds(render([&] { KDS_IntUtil_Text_Print_Anno3D(100, 100, 0, text.c_str(), 2, 0); }));
  const Bounds centred =
      litBounds(render([&] { KDS_IntUtil_Text_Print_Anno3D(100, 100, 0, text.c_str(), 2, 1); }));
  const Bounds right =
      litBounds(render([&] { KDS_IntUtil_Text_Print_Anno3D(100, 100, 0, text.c_str(), 2, 2); }));
  ASSERT_GT(left.lit, 0);
  EXPECT_EQ(centred.xmin, left.xmin - w / 2);
  EXPECT_EQ(right.xmin, left.xmin - w);
  EXPECT_EQ(centred.lit, left.lit);
  EXPECT_EQ(centred.ymin, left.ymin);
}

TEST_F(KdsText, GraphicTextFollowsItsFrame) {
  // "I" of the Roman stroke font is one vertical stroke: scaled by 0.5 and
  // laid along (0, 1) it becomes a horizontal line left of the position.
  const float pos[3] = {100, 50, 0}, a1[3] = {0, 1, 0}, a2[3] = {-1, 0, 0}, a3[3] = {0, 0, 1};
  const Bounds b = litBounds(render([&] {
    ASSERT_EQ(KDS_IntUtil_Text_Print_Graph3D(pos, a1, a2, a3, 0.5f, 0.5f, 1, "I", 0), 0);
  }));
  ASSERT_GT(b.lit, 20);
  EXPECT_LE(b.xmax, 101);
  EXPECT_GE(b.xmin, 100 - 0.5 * 119.05 - 1);
  EXPECT_LE(b.ymax - b.ymin, 6);  // one thin line
  EXPECT_GT(b.xmax - b.xmin, 40);
}

}  // namespace KORVEL_UNITY_ID
