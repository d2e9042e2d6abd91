// Drawing attributes read back from OpenGL, and the HLS conversion against
// hand-computed colours.
#include "graphic/kdsattr.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "graphic/kdsinit.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

// Tests of this fixture run between KDS_Init and KDS_End, inside the lifetime of the window of the
// base fixture. The order matters at both ends: the window comes first and goes last, so KDS_End
// still has it.
class KdsAttr : public korvel_test::GlWindowTest {
 protected:
  void SetUp() override {
    GlWindowTest::SetUp();
    ASSERT_EQ(KDS_Init(0), 0);
  }
  void TearDown() override {
    EXPECT_EQ(KDS_End(), 0);
    GlWindowTest::TearDown();
  }
};

struct LineState {
  GLboolean stipple;
  GLint pattern;
  GLfloat width;
  GLfloat colour[4];
};

// Reads the state at the moment of the call, so take a new copy after each setter. The pattern is
// filled in even while stippling is off and means something only when stipple is set.
LineState lineState() {
  LineState s{};
  s.stipple = glIsEnabled(GL_LINE_STIPPLE);
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &s.pattern);
  glGetFloatv(GL_LINE_WIDTH, &s.width);
  glGetFloatv(GL_CURRENT_COLOR, s.colour);
  return s;
}

// Plain arithmetic, so no window fixture. For {200, 0.75, 0.5} the upper level is 0.75 + 0.5 -
// 0.375 = 0.875 and the lower 1.5 - 0.875 = 0.625; green falls between them: 0.625 + 0.25 * (240 -
// 200) / 60 = 0.7916667.
TEST(KdsAttrHls, PrimariesGreyAndHueWrap) {
  struct Case {
    float h, l, s, r, g, b;
  } cases[] = {
      {0, 0.5f, 1, 1, 0, 0},
      {120, 0.5f, 1, 0, 1, 0},
      {240, 0.5f, 1, 0, 0, 1},
      {77, 0.3f, 0, 0.3f, 0.3f, 0.3f},
      {40, 0.5f, 1, 1, 0.6666667f, 0},  // between red and yellow
      {200, 0.75f, 0.5f, 0.625f, 0.7916667f, 0.875f},
  };
  for (const Case& c : cases) {
    // -1 lies outside the range of a colour component, so an output left unwritten fails the
    // comparison.
    float r = -1, g = -1, b = -1;
    EXPECT_EQ(KDS_IntUtil_Attr_HLS_To_RGB(c.h, c.l, c.s, &r, &g, &b), 0);
    EXPECT_NEAR(r, c.r, 1e-6) << c.h;
    EXPECT_NEAR(g, c.g, 1e-6) << c.h;
    EXPECT_NEAR(b, c.b, 1e-6) << c.h;
  }
  float a[3], w[3];
  // 400 is 40 plus a full turn, so both calls must give the same colour.
  KDS_IntUtil_Attr_HLS_To_RGB(400, 0.4f, 0.8f, &a[0], &a[1], &a[2]);
  KDS_IntUtil_Attr_HLS_To_RGB(40, 0.4f, 0.8f, &w[0], &w[1], &w[2]);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(a[i], w[i]);
}

TEST_F(KdsAttr, LineTypesWidthsAndNullColours) {
  const ColorMaterial* green = CM_GetConstColor(CE_GREEN);
  // Types 0 and 7 both give a solid line and return 0; their pattern of 0 is a filler that is not
  // compared.
  struct Case {
    int32_t type;
    bool stipple;
    GLint pattern;
  } cases[] = {
      {1, true, 0x00FF}, {2, true, 0x0101}, {3, true, 0x087F}, {0, false, 0}, {7, false, 0}};
  for (const Case& c : cases) {
    KDS_PolylineAttr a{green, c.type, 3.0f};
    ASSERT_EQ(KDS_IntUtil_Attr_SetPolyline(&a), 0);
    const LineState s = lineState();
    EXPECT_EQ(s.stipple == GL_TRUE, c.stipple) << c.type;
    if (c.stipple) {
      EXPECT_EQ(s.pattern, c.pattern) << c.type;
    }
    EXPECT_EQ(s.width, 3.0f);
    EXPECT_EQ(s.colour[1], 1.0f);
    EXPECT_EQ(s.colour[0], 0.0f);
  }
  // Width 0 or below keeps the width; a null colour sets nothing at all.
  KDS_PolylineAttr keep{green, 1, 0.0f};
  // Type 1 also turns stippling back on after type 7 switched it off; the null colour check below
  // needs that.
  KDS_IntUtil_Attr_SetPolyline(&keep);
  EXPECT_EQ(lineState().width, 3.0f);
  // Type 0 and width 5 both differ from the current state, so a definition applied in part would
  // show.
  KDS_PolylineAttr none{nullptr, 0, 5.0f};
  EXPECT_EQ(KDS_IntUtil_Attr_SetPolyline(&none), 1);
  EXPECT_EQ(lineState().stipple, GL_TRUE);
  EXPECT_EQ(lineState().width, 3.0f);
  // Markers: colour, stipple off, width 1.
  KDS_PolymarkerAttr m{CM_GetConstColor(CE_RED), 3, 7.0f / 3};
  EXPECT_EQ(KDS_IntUtil_Attr_SetPolymarker(&m), 0);
  LineState s = lineState();
  EXPECT_EQ(s.stipple, GL_FALSE);
  EXPECT_EQ(s.width, 1.0f);
  EXPECT_EQ(s.colour[0], 1.0f);
  EXPECT_EQ(KDS_IntUtil_Attr_SetPolymarkCol(nullptr), 1);
  // Annotation text sets no colour.
  KDS_AnnoTextAttr t{CM_GetConstColor(CE_BLUE)};
  EXPECT_EQ(KDS_IntUtil_Attr_SetAnnoText(&t), 0);
  // Still the red of the marker above.
  EXPECT_EQ(lineState().colour[0], 1.0f);
  EXPECT_EQ(KDS_IntUtil_Attr_SetFillAreaCol(CM_GetConstColor(CE_BLUE)), 0);
  EXPECT_EQ(lineState().colour[2], 1.0f);
  // The shared colour lives between start and end of the display.
  float r, g, b;
  ASSERT_EQ(CM_GetRGB(KDS_IntUtil_Attr_SharedColour(), &r, &g, &b), 0);
  EXPECT_FLOAT_EQ(r, 0.8f);
  EXPECT_FLOAT_EQ(g, 0.2f);
}

}  // namespace KORVEL_UNITY_ID
