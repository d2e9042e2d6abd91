// Axes of the 2D diagrams: the proposed tick values for value ranges, and
// what one axis draws (lines, ticks, labels, title, grid) in feedback mode.
#include "graphic/kdsdiagr2daxis.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphic/kdserror.h"
#include "graphic/tests/feedback_fixture.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

TEST(KdsDiagr2DAxisValues, RangesGiveStartEndAndStep) {
  struct Case {
    float min, max;
    int32_t result;
    float start, end, step;
  } cases[] = {
      {0, 100, 0, 0, 120, 20},
      {0, 300, 0, 0, 350, 50},
      {0, 7, 0, 0, 8, 1},
      {-3.5f, 3.5f, 0, -4, 4, 1},
      {-3, 3, 0, -4, 4, 1},          // a negative start always moves one step down
      {0, 0.5f, 0, 0, 0.5f, 0.05f},  // 0.5 / 0.05f truncates to 9
      {0, 0.2f, 0, 0, 1, 1},
      {10, 60, 0, 10, 70, 10},
      {5, 5, KDS_ERR_INVALID_CASE, 0, 0, 0},       // empty range
      {0, 200000, KDS_ERR_INVALID_CASE, 0, 0, 0},  // decade not handled
      {2, 1, KDS_ERR_INVALID_DATA, 0, 0, 0},
  };
  for (const Case& c : cases) {
    float start = -99, end = -99, step = -99;
    ASSERT_EQ(KDS_Diagr2D_ComputeAxisValues(c.min, c.max, &start, &end, &step), c.result)
        << c.min << ".." << c.max;
    if (c.result != 0) {
      EXPECT_EQ(start, -99);
      EXPECT_EQ(end, -99);
      EXPECT_EQ(step, -99);
      continue;
    }
    EXPECT_FLOAT_EQ(step, c.step) << c.min << ".." << c.max;
    EXPECT_FLOAT_EQ(start, c.start) << c.min << ".." << c.max;
    EXPECT_FLOAT_EQ(end, c.end) << c.min << ".." << c.max;
  }
}

TEST(KdsDiagr2DAxisValues, RangesThatAreNoNumbersWriteNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float bounds[][2] = {{nan, 1}, {0, nan}, {nan, nan}, {0, inf}, {-inf, 0}, {-inf, inf}};
  for (const auto& b : bounds) {
    float start = -99, end = -99, step = -99;
    EXPECT_EQ(KDS_Diagr2D_ComputeAxisValues(b[0], b[1], &start, &end, &step), KDS_ERR_INVALID_CASE)
        << b[0] << ".." << b[1];
    EXPECT_EQ(start, -99);
    EXPECT_EQ(end, -99);
    EXPECT_EQ(step, -99);
  }
}

class KdsDiagr2DAxis : public korvel_test::WorkstTest {
 protected:
  void SetUp() override {
    WorkstTest::SetUp();
    // 1 unit per pixel: world (x, y) is window (100 + x, 100 + y).
    ws_ = open3D(200, 200, 100);
  }
  // A horizontal axis of type 0 along y = 0 from -50 to 50, ticks -10..10
  // by 5, no decimals, tick length 3.
  static KDS_Diagr2DAxisDef Axis() {
    KDS_Diagr2DAxisDef a{};
    a.colour = CM_GetConstColor(CE_WHITE);
    a.start = -50;
    a.end = 50;
    a.firstTick = -10;
    a.lastTick = 10;
    a.tickStep = 5;
    a.crossFrom = -40;
    a.crossTo = 40;
    a.tickLength = 3;
    return a;
  }
  korvel_test::Drawn draw(const KDS_Diagr2DAxisDef& a, int32_t expected = 0) {
    return korvel_test::Feedback(
        ws_, [&] { EXPECT_EQ(KDS_IntUtil_Diagr2D_DrawOneAxis(&a, 7, 1, 1), expected); });
  }
  KDS_Workst ws_ = nullptr;
};

TEST_F(KdsDiagr2DAxis, TicksLabelsAndHiddenZero) {
  KDS_Diagr2DAxisDef a = Axis();
  // Labels "-10", "-5", "0", "5", "10": nine characters.
  auto d = draw(a);
  ASSERT_EQ(d.lines.size(), 1u + 5);
  EXPECT_EQ(d.bitmaps.size(), 9u);
  for (int i = 0; i < 5; ++i) {
    const auto& t = d.lines[1 + i];
    EXPECT_FLOAT_EQ(t[0][0], 100 - 10 + 5 * i);
    EXPECT_FLOAT_EQ(t[0][1], 100);  // from the axis line down by the tick length
    EXPECT_FLOAT_EQ(t[1][1], 97);
  }
  a.hideZero = 1;  // five ticks, four labels
  d = draw(a);
  EXPECT_EQ(d.lines.size(), 1u + 5);
  EXPECT_EQ(d.bitmaps.size(), 8u);
  // One decimal: "-10.0" and so on; the axis title after the axis end.
  a.hideZero = 0;
  a.decimals = 1;
  a.label = "Angle";
  d = draw(a);
  EXPECT_EQ(d.bitmaps.size(), 9u + 5 * 2 + 5);
  EXPECT_FLOAT_EQ(d.bitmaps[9 + 10][0], 100 + 50 + 2);  // "Angle" starts 2 px right of the end
  // Ticks outside the axis extent are skipped; an empty title counts as none.
  a.start = -5;
  a.end = 5;
  a.label = "";
  a.decimals = 0;
  d = draw(a);
  EXPECT_EQ(d.lines.size(), 1u + 3);
  EXPECT_EQ(d.bitmaps.size(), 2u + 1 + 1);
}

TEST_F(KdsDiagr2DAxis, NoTickLengthBoundariesGridAndUnknownType) {
  KDS_Diagr2DAxisDef a = Axis();
  a.tickLength = 0;
  a.label = "Angle";
  a.startBoundary = a.endBoundary = a.grid = 1;
  auto d = draw(a);
  EXPECT_EQ(d.bitmaps.size(), 0u);  // no tick labels, no title
  ASSERT_EQ(d.lines.size(), 2u + 1 + 5);
  EXPECT_FLOAT_EQ(d.lines[0][0][0], 50);  // start boundary across -40..40
  EXPECT_FLOAT_EQ(d.lines[0][0][1], 60);
  EXPECT_FLOAT_EQ(d.lines[0][1][1], 140);
  EXPECT_FLOAT_EQ(d.lines[2][0][0], 150);  // end boundary
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(d.lines[3 + i][0][0], 90 + 5 * i);  // grid at every tick
    EXPECT_FLOAT_EQ(d.lines[3 + i][0][1], 60);
    EXPECT_FLOAT_EQ(d.lines[3 + i][1][1], 140);
  }
  a.type = 4;
  d = draw(a, KDS_ERR_INVALID_AXISTYPE);
  EXPECT_EQ(d.lines.size(), 0u);
  EXPECT_EQ(d.bitmaps.size(), 0u);
  // A step of zero draws the first tick once instead of never ending.
  a = Axis();
  a.tickStep = 0;
  d = draw(a);
  EXPECT_EQ(d.lines.size(), 2u);
}

TEST_F(KdsDiagr2DAxis, CentredTicksAnchorTheLabelsAtTheSecondEnd) {
  KDS_Diagr2DAxisDef a = Axis();
  a.firstTick = a.lastTick = 5;  // one tick, label "5"
  a.position = 10;
  struct Case {
    int32_t type, centred;
    float w1, w2;  // the tick's cross coordinates
    float labelX, labelY;
  } cases[] = {
      {1, 0, 10, 13, 0, 13 + 2},  // above the axis, bottom 2 px over the tick's end
      {1, 1, 13, 7, 0, 7 + 2},    // centred: anchored at the lower end
      {3, 0, 13, 10, 10 + 2, 0},  // right of a vertical axis
      {3, 1, 13, 7, 7 + 2, 0},    // centred: anchored at the left end
  };
  for (const Case& c : cases) {
    a.type = c.type;
    a.centredTicks = c.centred;
    const auto d = draw(a);
    ASSERT_EQ(d.lines.size(), 2u);
    ASSERT_EQ(d.bitmaps.size(), 1u);
    const bool horizontal = c.type <= 1;
    const auto& t = d.lines[1];
    EXPECT_FLOAT_EQ(horizontal ? t[0][1] : t[0][0], 100 + c.w1) << c.type << c.centred;
    EXPECT_FLOAT_EQ(horizontal ? t[1][1] : t[1][0], 100 + c.w2) << c.type << c.centred;
    if (horizontal) {
      EXPECT_FLOAT_EQ(d.bitmaps[0][1], 100 + c.labelY) << c.type << c.centred;
    } else {
      EXPECT_FLOAT_EQ(d.bitmaps[0][0], 100 + c.labelX) << c.type << c.centred;
    }
  }
}

}  // namespace KORVEL_UNITY_ID
