// 3D diagrams: what each render pass draws for opaque and transparent
// backgrounds (feedback and pixels), area point filtering and the element
// operations, areas defined without a drawing context, text extents and the
// box.
#include "graphic/kdsdiagr3d.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/kdstext.h"
#include "graphic/tests/feedback_fixture.h"
#include "graphic/tests/workst_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::Drawn;
using korvel_test::Rgba;

std::array<float, 6> boxOf(const KDS_MinMaxBox& b) {
  return {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
}

class KdsDiagr3D : public korvel_test::WorkstTest {
 protected:
  void SetUp() override {
    WorkstTest::SetUp();
    // 1 unit per pixel: world (x, y) is pixel (100 + x, 100 + y).
    ws_ = open(KDS_WORKST_3D, 200, 200, &win_);
    KDS_ViewData3D d = korvel_test::FrontView(100, 200, 200);
    KDS_View v = nullptr;
    ASSERT_EQ(KDS_View_Create(KDS_VIEW_3D, &d, &v), KDS_OK);
    ASSERT_EQ(KDS_Workst_View(ws_, v), KDS_OK);
    ASSERT_EQ(KDS_Diagr3D_Create(&d_), KDS_OK);
    ASSERT_EQ(CM_CreateFromRGB(0, 1, 0, &green_), 0);
    ASSERT_EQ(CM_CreateFromRGB(0, 0, 1, &blue_), 0);
  }
  void TearDown() override {
    if (d_ != nullptr) {
      EXPECT_EQ(KDS_Diagr3D_Delete(&d_), KDS_OK);
    }
    CM_Destroy(&green_);
    CM_Destroy(&blue_);
    WorkstTest::TearDown();
  }
  void background(float alpha) {
    ColorMaterial* red = nullptr;
    ASSERT_EQ(CM_CreateFromRGBA(1, 0, 0, alpha, &red), 0);
    const KDS_Diagr3DBackgroundDef bg{
        red, {{-80, -80, -10}, {80, -80, -10}, {80, 80, -10}, {-80, 80, -10}}};
    EXPECT_EQ(KDS_Diagr3D_DrawBackground(d_, &bg), KDS_OK);
    CM_Destroy(&red);
  }
  // A green square [-20, 20]² at z 0 and a blue "T" at (40, 40).
  void elements() {
    ASSERT_EQ(KDS_IntUtil_Workst_Activeate(ws_), KDS_OK);
    const float sq[] = {-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, 20, 0};
    const KDS_Diagr3DAreaDef area{green_, 4, sq};
    ASSERT_EQ(KDS_Diagr3D_DrawArea(d_, 7, &area), KDS_OK);
    KDS_Diagr3DTextDef t = text("T");
    t.position[0] = t.position[1] = 40;
    ASSERT_EQ(KDS_Diagr3D_DrawText(d_, 3, &t), KDS_OK);
  }
  KDS_Diagr3DTextDef text(const char* s, int32_t font = 0) {
    return KDS_Diagr3DTextDef{blue_,     {0, 0, 0},          {1, 0, 0}, {0, 1, 0},
                              {0, 0, 1}, {0.1f, 0.1f, 0.1f}, font,      s};
  }
  Drawn drawn(int32_t pass) {
    return korvel_test::Feedback(ws_,
                                 [&] { EXPECT_EQ(KDS_IntUtil_Diagr3D_Draw(d_, pass), KDS_OK); });
  }
  int32_t areaCount(KDS_Diagr3DHandle d, int32_t key) {
    int32_t n = -1;
    EXPECT_EQ(KDS_IntUtil_Diagr3D_AreaInfo(d, key, &n, nullptr, 0, nullptr, nullptr), KDS_OK);
    return n;
  }
  KDS_Workst ws_ = nullptr;
  KglWindow* win_ = nullptr;
  KDS_Diagr3DHandle d_ = nullptr;
  ColorMaterial* green_ = nullptr;
  ColorMaterial* blue_ = nullptr;
};

// Background: 2 triangles; the square area: tessellated triangles; the
// text: stroke lines.
TEST_F(KdsDiagr3D, PassesByBackgroundTransparency) {
  elements();
  struct Case {
    float alpha;
    int32_t pass;
    bool background, elements;
  };
  const Case cases[] = {
      {1.0f, KDS_PASS_TRANSPARENT, false, false}, {1.0f, KDS_PASS_OPAQUE, true, true},
      {1.0f, KDS_PASS_SINGLE, true, true},        {0.5f, KDS_PASS_OPAQUE, false, true},
      {0.5f, KDS_PASS_TRANSPARENT, true, false},  {0.5f, KDS_PASS_SINGLE, true, true},
  };
  const Drawn alone = drawn(KDS_PASS_SINGLE);  // no background yet
  const size_t areaPolygons = alone.polygons.size();
  ASSERT_GE(areaPolygons, 2u);
  ASSERT_FALSE(alone.lines.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " pass " << c.pass);
    background(c.alpha);
    const Drawn d = drawn(c.pass);
    EXPECT_EQ(d.polygons.size(), (c.background ? 2 : 0) + (c.elements ? areaPolygons : 0));
    EXPECT_EQ(d.lines.size(), c.elements ? alone.lines.size() : 0u);
    if (c.background) {
      // The background lies at z -10: its vertices are the corners.
      bool found = false;
      for (const auto& p : d.polygons) {
        for (const auto& v : p)
          found = found || (std::fabs(v[0] - 20) < 0.01f && std::fabs(v[1] - 20) < 0.01f);
      }
      EXPECT_TRUE(found);
    }
  }
  // Without a background the transparent pass draws nothing at all.
  EXPECT_EQ(KDS_Diagr3D_DrawBackground(d_, nullptr), KDS_OK);
  const Drawn none = drawn(KDS_PASS_TRANSPARENT);
  EXPECT_TRUE(none.polygons.empty() && none.lines.empty());
}

// Through the render loop: a half-transparent red background blended over
// the workstation's dark blue, the green area drawn opaque in front.
TEST_F(KdsDiagr3D, RenderLoopBlendsTransparentBackground) {
  elements();
  background(0.5f);
  ASSERT_EQ(KDS_Diagr3D_Display(d_, ws_), KDS_OK);
  ASSERT_EQ(KDS_Diagr3D_Display(d_, ws_), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 1);
  EXPECT_EQ(KDS_Diagr3D_IsDisplayed(d_, ws_), 1);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  const korvel_test::Picture p = front(win_);
  EXPECT_EQ(p.at(100, 100), (Rgba{0, 255, 0, 255}));
  const Rgba blended = p.at(150, 60);
  EXPECT_NEAR(blended[0], 128, 2);
  EXPECT_EQ(blended[1], 0);
  EXPECT_NEAR(blended[2], 26, 2);
  EXPECT_EQ(p.at(190, 190), korvel_test::kDarkBlue);
  // Undisplayed: nothing but the workstation's background.
  ASSERT_EQ(KDS_Diagr3D_UnDisplay(d_, ws_), KDS_OK);
  EXPECT_EQ(KDS_IntUtil_Workst_NumGroups(ws_), 0);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  EXPECT_EQ(front(win_).at(100, 100), korvel_test::kDarkBlue);
}

TEST_F(KdsDiagr3D, AreaPointFilteringAndElementOperations) {
  ASSERT_EQ(KDS_IntUtil_Workst_Activeate(ws_), KDS_OK);
  struct Case {
    std::vector<float> points;
    int32_t result;
    int32_t kept;
  };
  const Case cases[] = {
      // a triangle with its first point repeated at the end
      {{0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0}, KDS_OK, 3},
      // the second point equals the first within 0.0005
      {{0, 0, 0, 0.0005f, 0.0005f, 0.0005f, 10, 0, 0, 0, 10, 0}, KDS_OK, 3},
      // a point equal to the one before the last kept one
      {{0, 0, 0, 10, 0, 0, 0, 0, 0, 10, 10, 0, 0, 10, 5}, KDS_OK, 4},
      // 0.001 apart is not equal
      {{0, 0, 0, 0.001f, 0, 0, 10, 0, 0}, KDS_OK, 3},
      // all points equal
      {{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, KDS_ERR_INVALID_DATA, 0},
      // two distinct points
      {{0, 0, 0, 5, 5, 5}, KDS_ERR_INVALID_DATA, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.size() / 3);
    const KDS_Diagr3DAreaDef def{green_, static_cast<int32_t>(c.points.size() / 3),
                                 c.points.data()};
    EXPECT_EQ(KDS_Diagr3D_DrawArea(d_, 1, &def), c.result);
    if (c.result == KDS_OK) {
      EXPECT_EQ(areaCount(d_, 1), c.kept);
    }
    KDS_Diagr3D_DrawArea(d_, 1, nullptr);
  }
  // Counts 0 and 2001 change nothing of the existing area.
  const float tri[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
  const KDS_Diagr3DAreaDef good{green_, 3, tri};
  ASSERT_EQ(KDS_Diagr3D_DrawArea(d_, 5, &good), KDS_OK);
  std::vector<float> many(3 * 2001, 1.0f);
  for (int32_t n : {0, 2001}) {
    const KDS_Diagr3DAreaDef bad{blue_, n, many.data()};
    EXPECT_EQ(KDS_Diagr3D_DrawArea(d_, 5, &bad), KDS_ERR_INVALID_DATA);
  }
  EXPECT_EQ(areaCount(d_, 5), 3);
  const Drawn tri3 = drawn(KDS_PASS_SINGLE);
  ASSERT_EQ(tri3.polygons.size(), 1u);
  // Removal: twice gives 1 the second time; texts alike.
  EXPECT_EQ(KDS_Diagr3D_DrawArea(d_, 5, nullptr), KDS_OK);
  EXPECT_EQ(KDS_Diagr3D_DrawArea(d_, 5, nullptr), KDS_NULL_POINTER_ASSIGNED);
  EXPECT_EQ(KDS_Diagr3D_DrawText(d_, 9, nullptr), KDS_NULL_POINTER_ASSIGNED);
  // Slots grow by four and freed slots are reused: six texts, one changed.
  for (int32_t key = 0; key < 6; ++key) {
    const KDS_Diagr3DTextDef t = text("A");
    ASSERT_EQ(KDS_Diagr3D_DrawText(d_, key, &t), KDS_OK);
  }
  const KDS_Diagr3DTextDef longer = text("AAA");
  ASSERT_EQ(KDS_Diagr3D_DrawText(d_, 2, &longer), KDS_OK);
  const Drawn six = drawn(KDS_PASS_SINGLE);
  const Drawn one = korvel_test::Feedback(ws_, [] {
    KDS_IntUtil_Text_Print_Graph3D(std::array<float, 3>{0, 0, 0}.data(),
                                   std::array<float, 3>{1, 0, 0}.data(),
                                   std::array<float, 3>{0, 1, 0}.data(),
                                   std::array<float, 3>{0, 0, 1}.data(), 0.1f, 0.1f, 0.1f, "A", 0);
  });
  EXPECT_EQ(six.lines.size(), 8 * one.lines.size());
  // A polygon above the static vertex buffer (200 points of a circle).
  std::vector<float> circle;
  for (int i = 0; i < 200; ++i) {
    const double t = 2 * M_PI * i / 200;
    circle.insert(circle.end(),
                  {static_cast<float>(50 * std::cos(t)), static_cast<float>(50 * std::sin(t)), 0});
  }
  const KDS_Diagr3DAreaDef round{green_, 200, circle.data()};
  ASSERT_EQ(KDS_Diagr3D_DrawArea(d_, 8, &round), KDS_OK);
  EXPECT_EQ(areaCount(d_, 8), 200);
  double area = 0;
  for (const auto& p : drawn(KDS_PASS_SINGLE).polygons) {
    if (p.size() != 3) continue;
    area += std::fabs((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) -
                      (p[2][0] - p[0][0]) * (p[1][1] - p[0][1])) /
            2;
  }
  EXPECT_NEAR(area, 200 * 50 * 50 * std::sin(2 * M_PI / 200) / 2, 1.0);
}

// An area defined while no context is current is compiled at the next draw
// of its own diagram; another diagram's draw leaves it pending.
TEST_F(KdsDiagr3D, AreasWithoutContextAreCompiledAtTheirDiagramsDraw) {
  KDS_Diagr3DHandle other = nullptr;
  ASSERT_EQ(KDS_Diagr3D_Create(&other), KDS_OK);
  kglMakeCurrent(nullptr, nullptr);
  const float sq[] = {-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, 20, 0};
  const float tri[] = {30, 30, 0, 60, 30, 0, 30, 60, 0};
  const KDS_Diagr3DAreaDef a{green_, 4, sq};
  const KDS_Diagr3DAreaDef b{blue_, 3, tri};
  ASSERT_EQ(KDS_Diagr3D_DrawArea(d_, 1, &a), KDS_OK);
  ASSERT_EQ(KDS_Diagr3D_DrawArea(other, 1, &b), KDS_OK);
  uint32_t listA = 0;
  uint32_t listB = 0;
  int32_t pending = 0;
  ASSERT_EQ(KDS_IntUtil_Diagr3D_AreaInfo(d_, 1, nullptr, nullptr, 0, &listA, &pending), KDS_OK);
  EXPECT_EQ(pending, 1);
  ASSERT_EQ(KDS_IntUtil_Diagr3D_AreaInfo(other, 1, nullptr, nullptr, 0, &listB, &pending), KDS_OK);
  EXPECT_EQ(pending, 1);
  ASSERT_EQ(KDS_Diagr3D_Display(d_, ws_), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  EXPECT_EQ(front(win_).at(100, 100), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(glIsList(listA), GL_TRUE);
  EXPECT_EQ(glIsList(listB), GL_FALSE);
  ASSERT_EQ(KDS_IntUtil_Diagr3D_AreaInfo(other, 1, nullptr, nullptr, 0, nullptr, &pending), KDS_OK);
  EXPECT_EQ(pending, 1);
  ASSERT_EQ(KDS_Diagr3D_Display(other, ws_), KDS_OK);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  EXPECT_EQ(front(win_).at(135, 135), (Rgba{0, 0, 255, 255}));
  ASSERT_EQ(KDS_IntUtil_Diagr3D_AreaInfo(other, 1, nullptr, nullptr, 0, nullptr, &pending), KDS_OK);
  EXPECT_EQ(pending, 0);
  // A deleted diagram's entry draws nothing and does not stop the loop.
  ASSERT_EQ(KDS_Diagr3D_Delete(&other), KDS_OK);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(KDS_Diagr3D_Exist(other), 0);
  ASSERT_EQ(KDS_Workst_Update(ws_), KDS_OK);
  const korvel_test::Picture p = front(win_);
  EXPECT_EQ(p.at(135, 135), korvel_test::kDarkBlue);
  EXPECT_EQ(p.at(100, 100), (Rgba{0, 255, 0, 255}));
}

TEST_F(KdsDiagr3D, TextExtents) {
  float width = 0, height = 0, depth = 0;
  ASSERT_EQ(KDS_IntUtil_Text_InqExtent_Graph3D("Ab", 0, &width, &height, &depth), KDS_OK);
  ASSERT_GT(width, 0);
  KDS_Diagr3DTextDef t = text("Ab");
  t.position[0] = 5;
  t.position[1] = 6;
  t.position[2] = 7;
  t.scale[0] = 2;
  t.scale[1] = 0.5f;
  KDS_MinMaxBox box{};
  ASSERT_EQ(KDS_Diagr3D_GetTextExtent(&t, &box), KDS_OK);
  EXPECT_FLOAT_EQ(boxOf(box)[0], 5);
  EXPECT_FLOAT_EQ(boxOf(box)[1], 5 + 2 * width);
  EXPECT_FLOAT_EQ(boxOf(box)[2], 6 - 0.5f * KDS_TEXT_STROKE_DEPTH);
  EXPECT_FLOAT_EQ(boxOf(box)[3], 6 + 0.5f * KDS_TEXT_STROKE_HEIGHT);
  EXPECT_FLOAT_EQ(boxOf(box)[4], 7);
  EXPECT_FLOAT_EQ(boxOf(box)[5], 7);
  // Not axis-aligned: 6, the box of the unrotated text all the same.
  t.dir3[2] = 2;
  KDS_MinMaxBox tilted{};
  EXPECT_EQ(KDS_Diagr3D_GetTextExtent(&t, &tilted), KDS_WARN_NOT_IMPLEMENTED);
  EXPECT_FLOAT_EQ(boxOf(tilted)[1], boxOf(box)[1]);
  EXPECT_FLOAT_EQ(boxOf(tilted)[2], boxOf(box)[2]);
  // Font 2: 44 with the box empty; null arguments: 1.
  t = text("Ab", 2);
  EXPECT_EQ(KDS_Diagr3D_GetTextExtent(&t, &box), KDS_ERR_INVALID_CASE);
  EXPECT_EQ(boxOf(box)[0], 1.0e20f);
  EXPECT_EQ(boxOf(box)[5], -1.0e20f);
  EXPECT_EQ(KDS_Diagr3D_GetTextExtent(nullptr, &box), KDS_NULL_POINTER_ASSIGNED);
}

TEST_F(KdsDiagr3D, BoxOfBackgroundAndAreasOnly) {
  const KDS_Diagr3DTextDef t = text("T");
  ASSERT_EQ(KDS_Diagr3D_DrawText(d_, 1, &t), KDS_OK);
  KDS_MinMaxBox box{1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f, 1.0e20f, -1.0e20f};
  EXPECT_EQ(KDS_Diagr3D_GetMinMaxBox(d_, &box), KDS_ERR_INVALID_CASE);
  EXPECT_EQ(boxOf(box)[0], 1.0e20f);
  ASSERT_EQ(KDS_IntUtil_Workst_Activeate(ws_), KDS_OK);
  const float tri[] = {-5, 1, 2, 10, -3, 4, 0, 10, -6};
  const KDS_Diagr3DAreaDef a{green_, 3, tri};
  ASSERT_EQ(KDS_Diagr3D_DrawArea(d_, 2, &a), KDS_OK);
  ASSERT_EQ(KDS_Diagr3D_GetMinMaxBox(d_, &box), KDS_OK);
  EXPECT_EQ(boxOf(box), (std::array<float, 6>{-5, 10, -3, 10, -6, 4}));
  background(1.0f);
  ASSERT_EQ(KDS_Diagr3D_GetMinMaxBox(d_, &box), KDS_OK);
  EXPECT_EQ(boxOf(box), (std::array<float, 6>{-80, 80, -80, 80, -10, 4}));
  // Handles: a foreign pointer is 25, before the start 8.
  int foreign = 0;
  auto* bad = reinterpret_cast<KDS_Diagr3DHandle>(&foreign);
  EXPECT_EQ(KDS_Diagr3D_GetMinMaxBox(bad, &box), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_Diagr3D_DrawArea(bad, 1, &a), KDS_ERR_INVALID_ID);
  EXPECT_EQ(KDS_Diagr3D_Display(bad, ws_), KDS_ERR_INVALID_ID);
}

TEST(KdsDiagr3DNotStarted, AnswersEightButBackgroundZero) {
  KDS_Diagr3DHandle d = nullptr;
  EXPECT_EQ(KDS_Diagr3D_Create(&d), KDS_ERR_NOT_INITIALIZED);
  EXPECT_EQ(KDS_Diagr3D_DrawBackground(d, nullptr), KDS_OK);
  EXPECT_EQ(KDS_Diagr3D_Exist(d), 0);
  EXPECT_EQ(KDS_Diagr3D_DrawText(d, 1, nullptr), KDS_ERR_NOT_INITIALIZED);
}

}  // namespace KORVEL_UNITY_ID
