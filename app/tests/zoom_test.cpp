// The zoom of the workspaces: fixed steps, the rectangle zoom with its undo,
// fill workspace and its depth clipping, and the workspace keys, on the
// standard Man in the 800 x 600 workspace.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/core/clipplane.h"
#include "app/core/zoomlights.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/coordentry.h"
#include "graphic/kdsview.h"
#include "graphic/kdsworkst.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

struct ViewState {
  std::array<float, 4> window{};
  std::array<float, 3> centre{};
  std::array<float, 6> direction{};
  std::array<float, 3> planes{};
  bool operator==(const ViewState& o) const {
    return window == o.window && centre == o.centre && direction == o.direction &&
           planes == o.planes;
  }
  bool operator!=(const ViewState& o) const { return !(*this == o); }
};

// The box the display hooks below report for every manikin (no environment).
KDS_MinMaxBox g_box{};
int FakeManikinBox(KDS_Workst, int, KDS_MinMaxBox* box) {
  *box = g_box;
  return 0;
}
int NoBox(KDS_Workst, int, KDS_MinMaxBox*) { return 1; }

class ZoomTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    if (HasFatalFailure()) return;
    hooks_ = *KV_WspGetDisplayHooks();
  }
  void TearDown() override {
    KV_WspSetDisplayHooks(&hooks_);
    KV_ClipPlaneSetWsp3DPlanes(10, 15000);
    KV_ClipPlaneSetWsp3DProjectDistance(7500);
    WorkspaceSceneTest::TearDown();
  }
  ViewState View() const {
    ViewState s;
    EXPECT_EQ(KDS_View_InqZoom(workspace_->view, s.window.data()), 0);
    EXPECT_EQ(KDS_View_InqCenter(workspace_->view, s.centre.data()), 0);
    EXPECT_EQ(KDS_View_InqDirection(workspace_->view, s.direction.data()), 0);
    EXPECT_EQ(KDS_View_InqPlanes(workspace_->view, s.planes.data()), 0);
    return s;
  }
  DM_ID Canvas() const { return workspace_->input.canvas; }
  // Reports `box` for the manikins and nothing else.
  void UseBox(const KDS_MinMaxBox& box) {
    g_box = box;
    tWspDisplayHooks hooks = hooks_;
    hooks.manikinBox = FakeManikinBox;
    hooks.environmentBox = NoBox;
    KV_WspSetDisplayHooks(&hooks);
  }
  // Looks along -x with z up (parallel projection).
  void LookAlongMinusX() {
    const float direction[6] = {1, 0, 0, 0, 0, 1};
    ASSERT_EQ(KDS_View_NewDirection(workspace_->view, direction), 0);
    ASSERT_EQ(UpdateWorkspace(workspace_, KV_UPD_VIEW), 0);
  }
  // The Man's box as the display gives it.
  KDS_MinMaxBox ManBox() {
    KDS_MinMaxBox box{};
    EXPECT_EQ(hooks_.manikinBox(workspace_->workstation, manGraph_, &box), 0);
    return box;
  }
  tWspDisplayHooks hooks_{};
};

// The 800 x 600 example: a drag from (100, 100) to (300, 400) becomes the
// frame (100, 100) .. (300, 250); the window shrinks by 200 / 800 and the
// centre moves to the middle of the frame's corners on the view plane.
TEST_F(ZoomTest, TheDraggedFrameKeepsTheProportionsAndZoomsIntoIt) {
  ASSERT_EQ(workspace_->clientWidth, kWidth);
  ASSERT_EQ(workspace_->clientHeight, kHeight);
  float a[3], b[3];
  ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, 100, 100, a), 0);
  ASSERT_EQ(KV_GetWorldCoordinatesOnViewPlane(workspace_, 300, 250, b), 0);
  const ViewState before = View();
  ASSERT_EQ(KV_ZoomInit(Canvas()), 0);
  EXPECT_EQ(KV_ZoomModeActive(workspace_), 1);
  EXPECT_EQ(workspace_->cursorState, 0);
  // While dragging, the frame shows inverted on the screen: its outline
  // runs over the columns 100 .. 299 and the rows 100 .. 249.
  auto* window = static_cast<KglWindow*>(workspace_->nativeWindow);
  ASSERT_EQ(KDS_SyncDoubleBuffer(workspace_->workstation), 0);
  const korvel_test::Picture shown = korvel_test::ReadPicture(window, KGL_FRONT);
  Press(Canvas(), 100, 100);
  MoveTo(Canvas(), 200, 250);
  MoveTo(Canvas(), 300, 400);
  const korvel_test::Picture framed = korvel_test::ReadPicture(window, KGL_FRONT);
  int left = kWidth, right = -1, top = kHeight, bottom = -1, changed = 0;
  for (int row = 0; row < shown.height; ++row)
    for (int x = 0; x < shown.width; ++x) {
      const korvel_test::Rgba a = shown.at(x, row), b = framed.at(x, row);
      if (a == b) continue;
      ++changed;
      EXPECT_EQ(b[0], 255 - a[0]);
      const int y = shown.height - 1 - row;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  EXPECT_EQ(left, 100);
  EXPECT_EQ(right, 299);
  EXPECT_EQ(top, 100);
  EXPECT_EQ(bottom, 249);
  EXPECT_EQ(changed, 2 * 200 + 2 * 150 - 4);
  Release(Canvas(), 300, 400);
  EXPECT_EQ(KV_ZoomModeActive(workspace_), 0);
  EXPECT_EQ(workspace_->cursorState, 1);
  const ViewState after = View();
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(after.window[k], before.window[k] * 0.25f) << k;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(after.centre[k], (a[k] + b[k]) / 2, 0.01) << k;
  EXPECT_EQ(after.direction, before.direction);
  EXPECT_EQ(KV_ZoomInit(0), 3);
  EXPECT_EQ(KV_ZoomUpFix(0), 3);
  EXPECT_EQ(KV_ZoomDownFix(0), 3);
  EXPECT_EQ(KV_ZoomFillWsp(0, 1, 0, 0), 3);
}

// A frame less than 6 pixels wide or high zooms nothing (the frame follows
// the drawing area's proportions 0.75, also when dragged up and left).
TEST_F(ZoomTest, FramesBelowSixPixelsZoomNothing) {
  struct Case {
    int x, y;  // the drag's end from (100, 100)
    bool zooms;
  };
  const Case cases[] = {
      {106, 104, false},  // 5 x 4
      {107, 105, false},  // 7 x 5
      {108, 106, true},   // 8 x 6
      {92, 94, true},     // 8 x 6 up and left
      {100, 300, false},  // no width: no height either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const ViewState before = View();
    ASSERT_EQ(KV_ZoomInit(Canvas()), 0);
    Drag(Canvas(), 100, 100, c.x, c.y, 0, 1);
    EXPECT_EQ(View() != before, c.zooms);
    EXPECT_EQ(KV_ZStackEmpty(&workspace_->zoomStack), c.zooms ? 0 : 1);
    EXPECT_EQ(KV_ZoomModeActive(workspace_), 0);
    KV_ZStackClear(&workspace_->zoomStack);
  }
}

// Two rectangle zooms are undone by two steps out, each restoring the view
// before it; the third step zooms out by 1.2.  A step in and a step out
// restore the window.
TEST_F(ZoomTest, StepsOutUndoRectangleZoomsThenZoomOut) {
  const ViewState start = View();
  ASSERT_EQ(KV_ZoomUpFix(Canvas()), 0);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(View().window[k], start.window[k] / 1.2f);
  ASSERT_EQ(KV_ZoomDownFix(Canvas()), 0);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(View().window[k], start.window[k], 1e-3);

  const ViewState first = View();
  ASSERT_EQ(KV_ZoomInit(Canvas()), 0);
  Drag(Canvas(), 200, 150, 600, 450);
  const ViewState second = View();
  ASSERT_FALSE(second == first);
  ASSERT_EQ(KV_ZoomInit(Canvas()), 0);
  Drag(Canvas(), 100, 100, 500, 400);
  ASSERT_FALSE(View() == second);
  ASSERT_EQ(KV_ZoomDownFix(Canvas()), 0);
  EXPECT_EQ(View(), second);
  ASSERT_EQ(KV_ZoomDownFix(Canvas()), 0);
  EXPECT_EQ(View(), first);
  ASSERT_EQ(KV_ZoomDownFix(Canvas()), 0);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(View().window[k], first.window[k] * 1.2f);
  EXPECT_EQ(View().centre, first.centre);
}

// The keys of the workspace: "+" and the up arrow zoom in, "-" and the down
// arrow out; "M" fills with the manikins.
TEST_F(ZoomTest, TheWorkspaceKeysZoomAndFill) {
  struct Case {
    DM_UInt key;
    bool virtualKey;
    float factor;
  };
  const Case cases[] = {
      {'+', false, 1 / 1.2f}, {38, true, 1 / 1.2f}, {'-', false, 1.2f}, {40, true, 1.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const ViewState before = View();
    KeyIn(workspace_, c.key, c.virtualKey);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(View().window[k], before.window[k] * c.factor, 1e-3 * std::abs(before.window[k]));
  }
  const KDS_MinMaxBox box = ManBox();
  KeyIn(workspace_, 'm');
  const ViewState filled = View();
  EXPECT_NEAR(filled.centre[0], (box.xmin + box.xmax) / 2, 0.01);
  EXPECT_NEAR(filled.centre[2], (box.zmin + box.zmax) / 2, 0.01);
}

// Fill on the standard Man: every corner of his box lies in the window, the
// governing half-extent 1.05 times the box's; seen from the side his
// picture keeps the margin of 5 per cent above and below.
TEST_F(ZoomTest, FillFitsTheManWithItsMargin) {
  const KDS_MinMaxBox box = ManBox();
  ASSERT_EQ(KV_ZoomFillWsp(Canvas(), 1, 0, 0), 0);
  const ViewState v = View();
  float umax = 0, vmax = 0;
  for (int k = 0; k < 8; ++k) {
    const float corner[3] = {(k & 1) ? box.xmax : box.xmin, (k & 2) ? box.ymax : box.ymin,
                             (k & 4) ? box.zmax : box.zmin};
    float u = 0, w = 0, d = 0;
    ASSERT_EQ(KDS_Workst_Map_World_to_View(workspace_->workstation, corner, &u, &w, &d), 0);
    EXPECT_GT(u, v.window[0]);
    EXPECT_LT(u, v.window[1]);
    EXPECT_GT(w, v.window[2]);
    EXPECT_LT(w, v.window[3]);
    umax = std::max(umax, std::abs(u));
    vmax = std::max(vmax, std::abs(w));
  }
  const bool byHeight = v.window[3] / vmax < v.window[1] / umax;
  EXPECT_NEAR(byHeight ? v.window[3] : v.window[1], 1.05f * (byHeight ? vmax : umax), 0.5);
  EXPECT_NEAR(v.window[3] / v.window[1], 0.75, 1e-4);

  // From the side (parallel projection) the box's height is the Man's.
  LookAlongMinusX();
  ASSERT_EQ(KV_ZoomFillWsp(Canvas(), 1, 0, 0), 0);
  const std::vector<unsigned char> with = Picture();
  ASSERT_EQ(hooks_.displayManikin(workspace_->workstation, manGraph_, 0), 0);
  ASSERT_EQ(UpdateWorkspace(workspace_, KV_UPD_VIEW), 0);
  const std::vector<unsigned char> without = Picture();
  int top = kHeight, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
      if (!std::equal(&with[i], &with[i + 3], &without[i])) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  const double margin = kHeight * (1 - 1 / 1.05) / 2;  // 14.3 pixels
  EXPECT_NEAR(top, margin, 2.5);
  EXPECT_NEAR(kHeight - 1 - bottom, margin, 2.5);
}

// A scene flat in one axis, or none at all, changes nothing; so does a
// drawing area without extent.
TEST_F(ZoomTest, FlatOrEmptyScenesChangeNothing) {
  const ViewState before = View();
  UseBox(KDS_MinMaxBox{-100, 100, -100, 100, 50, 50});
  EXPECT_EQ(KV_ZoomFillWsp(Canvas(), 3, 1, 1), 0);
  EXPECT_EQ(View(), before);
  EXPECT_EQ(KV_ZoomFillWsp(Canvas(), 2, 1, 1), 0);  // the environment has no box here
  EXPECT_EQ(View(), before);
  UseBox(KDS_MinMaxBox{-100, 100, -100, 100, 0, 1800});
  workspace_->clientWidth = 0;
  EXPECT_EQ(KV_ZoomFillWsp(Canvas(), 1, 1, 1), 0);
  EXPECT_EQ(KV_ZoomUpFix(Canvas()), 0);
  EXPECT_EQ(View(), before);
  workspace_->clientWidth = kWidth;
  EXPECT_EQ(modals_, 0);
}

// The depth clipping of fill, looking along -z so that the box's depth is
// its z extent: with the planes (front, back) and the depth, the new
// planes and the message that tells them; with "adjust" 0 nothing is set
// or shown.
TEST_F(ZoomTest, FillAdjustsTheClipPlanesToTheSceneDepth) {
  struct Case {
    double front, back, depth;
    int message;
    double newFront, newBack;
  };
  const Case cases[] = {
      {10, 15000, 1000, 0, 10, 15000},         // 7490 + 500 fits in 14990
      {5000, 15000, 6000, 250, 4509, 15000},   // 10490 > 10000: the front moves
      {5000, 15000, 16000, 252, 10, 16011},    // both move
      {10, 15000, 16000, 251, 10, 16011},      // the front is at its minimum already
      {5000, 15000, 200000, 253, 10, 100000},  // deeper than the limits
      {10, 100000, 200000, 0, 10, 100000},     // at the limits already
  };
  const float down[6] = {0, 0, 1, 0, 1, 0};
  for (int adjust : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "adjust " << adjust << " depth " << c.depth << " planes "
                                      << c.front << " " << c.back);
      ASSERT_EQ(KV_ClipPlaneSetWsp3DPlanes(c.front, c.back), 0);
      ASSERT_EQ(KDS_View_NewDirection(workspace_->view, down), 0);
      UseBox(KDS_MinMaxBox{-200, 200, -300, 300, 0, static_cast<float>(c.depth)});
      modals_ = 0;
      PressBox(1);
      ASSERT_EQ(KV_ZoomFillWsp(Canvas(), 1, 1, adjust), 0);
      answer_ = nullptr;
      double front = 0, back = 0;
      KV_ClipPlaneGetFrontPlane(1, &front);
      KV_ClipPlaneGetBackPlane(1, &back);
      if (adjust == 1) {
        EXPECT_EQ(modals_, c.message ? 1 : 0);
        EXPECT_DOUBLE_EQ(front, c.newFront);
        EXPECT_DOUBLE_EQ(back, c.newBack);
        if (c.message) {
          std::string text;
          for (const std::string& line : shown_.lines) text += line + " ";
          const std::string wanted =
              std::to_string(static_cast<long>(c.message == 251 ? c.newBack : c.newFront));
          EXPECT_NE(text.find(wanted), std::string::npos) << text;
        }
      } else {
        EXPECT_EQ(modals_, 0);
        EXPECT_DOUBLE_EQ(front, c.front);
        EXPECT_DOUBLE_EQ(back, c.back);
      }
      KV_ClipPlaneSetWsp3DProjectDistance(7500);
    }
  }
}

// Fill empties the zoom stack: the next step out zooms out.
TEST_F(ZoomTest, FillForgetsTheRectangleZooms) {
  ASSERT_EQ(KV_ZoomInit(Canvas()), 0);
  Drag(Canvas(), 200, 150, 600, 450);
  ASSERT_EQ(KV_ZStackEmpty(&workspace_->zoomStack), 0);
  ASSERT_EQ(KV_ZoomFillWsp(Canvas(), 1, 0, 0), 0);
  EXPECT_EQ(KV_ZStackEmpty(&workspace_->zoomStack), 1);
  const ViewState filled = View();
  ASSERT_EQ(KV_ZoomDownFix(Canvas()), 0);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(View().window[k], filled.window[k] * 1.2f);
}

}  // namespace KORVEL_UNITY_ID
