// The track view (middle-button drags turn, zoom or pan the view; F3 picks
// a new centre) and the direction trackball, on the standard Man in the
// 800 x 600 workspace.
#include "app/toolkit/trackview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/tests/shell_fixture.h"
#include "graphic/kdsview.h"
#include "graphic/trackball.h"

namespace KORVEL_UNITY_ID {

struct ViewState {
  std::array<float, 4> window{};
  std::array<float, 3> centre{};
  std::array<float, 6> direction{};
  bool operator==(const ViewState& o) const {
    return window == o.window && centre == o.centre && direction == o.direction;
  }
};

class TrackViewTest : public WorkspaceSceneTest {
 protected:
  void TearDown() override {
    KV_SetTrackViewPreference(0);
    KV_TrackballDataDeInit();
    WorkspaceSceneTest::TearDown();
  }
  ViewState View() const {
    ViewState s;
    EXPECT_EQ(KDS_View_InqZoom(workspace_->view, s.window.data()), 0);
    EXPECT_EQ(KDS_View_InqCenter(workspace_->view, s.centre.data()), 0);
    EXPECT_EQ(KDS_View_InqDirection(workspace_->view, s.direction.data()), 0);
    return s;
  }
  DM_ID Canvas() const { return workspace_->input.canvas; }
  // A middle-button drag from (x0, y0) by one motion to (x1, y1), holding
  // `keys` (DM_MK_SHIFT, DM_MK_CONTROL); the release is left out.
  void MiddleDrag(int x0, int y0, int x1, int y1, DM_UInt keys = 0) {
    Mouse(Canvas(), DM_MSG_MBUTTONDOWN, x0, y0, keys);
    Mouse(Canvas(), DM_MSG_MOUSEMOVE, x1, y1, keys | DM_MK_MBUTTON);
  }
  void MiddleRelease(int x, int y) { Mouse(Canvas(), DM_MSG_MBUTTONUP, x, y, 0); }
  tAppCntxt* App() {
    tAppCntxt* c = nullptr;
    EXPECT_EQ(KV_AppCntxtGet(&c), 0);
    return c;
  }
};

// Which of the three a drag does, by the preference and the keys held.
TEST_F(TrackViewTest, TheModeRuleChoosesTurnZoomOrPan) {
  enum What { kTurn, kZoom, kPan };
  struct Case {
    int preference;
    DM_UInt keys;
    What what;
  };
  const Case cases[] = {
      {0, 0, kTurn},
      {0, DM_MK_CONTROL, kPan},
      {0, DM_MK_CONTROL | DM_MK_SHIFT, kZoom},
      {0, DM_MK_SHIFT, kTurn},
      {1, 0, kPan},
      {1, DM_MK_SHIFT, kZoom},
      {1, DM_MK_CONTROL, kTurn},
      {2, DM_MK_CONTROL | DM_MK_SHIFT, kTurn},
      {2, DM_MK_SHIFT, kTurn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "preference " << c.preference << " keys " << c.keys);
    KV_SetTrackViewPreference(c.preference);
    const ViewState before = View();
    MiddleDrag(400, 300, 430, 320, c.keys);
    const ViewState after = View();
    // Turning drives the trackball: the view looks along its rotation's
    // third row with its second row up.
    EXPECT_EQ(trackballIsActive(), c.what == kTurn ? 1 : 0);
    if (c.what == kTurn) {
      double R[16];
      trackballGetRotationMatrix(R);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(after.direction[k], R[8 + k], 1e-6);
        EXPECT_NEAR(after.direction[3 + k], R[4 + k], 1e-6);
      }
    }
    MiddleRelease(430, 320);
    EXPECT_EQ(after.direction != before.direction, c.what == kTurn);
    EXPECT_EQ(after.window != before.window, c.what == kZoom);
    EXPECT_EQ(after.centre != before.centre, c.what == kPan);
    EXPECT_EQ(trackballIsActive(), 0);  // the release ended the drag
  }
}

// Zooming by vertical motion: dy narrows (or widens) the window by dy at
// bottom and top, left and right keep the proportions; a motion beyond half
// the window counts as half of it.
TEST_F(TrackViewTest, VerticalMotionZoomsByItsPixels) {
  struct Case {
    int dy;
    float step;
  };
  const Case cases[] = {{10, 10}, {-10, -10}, {400, 300}, {-400, -300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    const ViewState before = View();
    ASSERT_GE(before.window[3], std::abs(c.step));
    const int y0 = c.dy > 0 ? 100 : 500;
    MiddleDrag(400, y0, 400, y0 + c.dy, DM_MK_CONTROL | DM_MK_SHIFT);
    MiddleRelease(400, y0 + c.dy);
    const ViewState after = View();
    const float q = static_cast<float>(kHeight) / kWidth;
    EXPECT_FLOAT_EQ(after.window[2], before.window[2] + c.step);
    EXPECT_FLOAT_EQ(after.window[3], before.window[3] - c.step);
    EXPECT_FLOAT_EQ(after.window[0], after.window[2] / q);
    EXPECT_FLOAT_EQ(after.window[1], after.window[3] / q);
    EXPECT_EQ(after.centre, before.centre);
  }
}

// Panning moves the centre by the world difference of the two window points
// less its part along the viewing direction.
TEST_F(TrackViewTest, PanMovesTheCentreByTheMappedDifference) {
  const ViewState before = View();
  const int dx = 40, dy = -25;
  float a[3], b[3];
  ASSERT_EQ(
      KDS_Workst_Map_X_to_World(workspace_->workstation, kWidth / 2 - dx, kHeight / 2 - dy, 0, a),
      0);
  ASSERT_EQ(KDS_Workst_Map_X_to_World(workspace_->workstation, kWidth / 2, kHeight / 2, 0, b), 0);
  double D[3], along = 0;
  for (int k = 0; k < 3; ++k) {
    D[k] = static_cast<double>(a[k]) - b[k];
    along += D[k] * before.direction[k];
  }
  const std::vector<unsigned char> shown = Picture();
  MiddleDrag(300, 300, 300 + dx, 300 + dy, DM_MK_CONTROL);
  MiddleRelease(300 + dx, 300 + dy);
  const ViewState after = View();
  // The picture follows the mouse: what was drawn at (x, y) is drawn at
  // (x + dx, y + dy) now.
  const std::vector<unsigned char> panned = Picture();
  int drawn = 0, moved = 0;
  for (int y = 60; y < kHeight - 60; ++y)
    for (int x = 60; x < kWidth - 60; ++x) {
      const unsigned char* p = &shown[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      if (std::equal(p, p + 3, shown.data())) continue;
      ++drawn;
      const unsigned char* q = &panned[(static_cast<std::size_t>(y + dy) * kWidth + (x + dx)) * 3];
      if (std::equal(p, p + 3, q)) ++moved;
    }
  EXPECT_GT(drawn, 5000);
  EXPECT_GT(moved, drawn * 95 / 100);
  double shift = 0;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(after.centre[k], before.centre[k] + D[k] - before.direction[k] * along, 0.05) << k;
    shift += std::abs(after.centre[k] - before.centre[k]);
  }
  EXPECT_GT(shift, 10);
  EXPECT_EQ(after.window, before.window);
  EXPECT_EQ(after.direction, before.direction);
}

// Special views (eyes, mirror, camera, diagram) do not move; a motion
// without the middle button ends the drag and gives the motion back; a
// workspace without extent stays as it is.
TEST_F(TrackViewTest, SpecialViewsAndEndedDragsDoNotMove) {
  tAppCntxt* app = App();
  ASSERT_NE(app, nullptr);
  app->workspace = &workspace_->input;
  workspace_->input.event = tWspInputEvent{KV_INPUT_PRESS, 0, 400, 300, 0, KV_BUTTON_MIDDLE, 0, 0};
  ASSERT_EQ(KV_TrackViewInit(app), 0);
  EXPECT_EQ(app->motion, KV_TrackViewMotion);
  const ViewState before = View();
  for (int type : {KV_WSP_SIGHT_LEFT, KV_WSP_MIRROR, KV_WSP_CAMERA, KV_WSP_DIAGRAM}) {
    workspace_->input.type = type;
    workspace_->input.event = tWspInputEvent{KV_INPUT_MOTION, 0x10, 470, 360, 0, 0, 0, 0};
    EXPECT_EQ(KV_TrackViewMotion(app), type);
    EXPECT_EQ(View(), before) << type;
  }
  workspace_->input.type = KV_WSP_3D;
  const int width = workspace_->clientWidth;
  workspace_->clientWidth = 0;
  EXPECT_EQ(KV_TrackViewMotion(app), 0);
  EXPECT_EQ(View(), before);
  workspace_->clientWidth = width;
  workspace_->input.event.state = 0;  // the button is up
  EXPECT_EQ(KV_TrackViewMotion(app), 0);
  EXPECT_NE(app->motion, KV_TrackViewMotion);
  EXPECT_EQ(View(), before);
  EXPECT_EQ(trackballIsActive(), 0);
  EXPECT_EQ(KV_TrackViewInit(nullptr), 3);
  EXPECT_EQ(KV_TrackViewDeInit(nullptr), 3);
}

// F3 starts picking the centre: a click on the Man makes the point hit
// there the centre (it then lies under the clicked pixel); a click in empty
// space leaves the view; either click returns to the selection.
TEST_F(TrackViewTest, F3PicksTheCentreOnTheManikinAndNotInEmptySpace) {
  int x = 0, y = 0;
  ASSERT_TRUE(Pixel(t3DPoint{0, 0, 1100}, &x, &y));  // the Man's chest
  KeyIn(workspace_, 114, true);
  EXPECT_EQ(workspace_->cursorState, 0);
  const ViewState before = View();
  Click(Canvas(), 10, 10);  // empty space
  EXPECT_EQ(View(), before);
  EXPECT_EQ(workspace_->cursorState, 1);

  KeyIn(workspace_, 114, true);
  Click(Canvas(), x, y);
  const ViewState after = View();
  EXPECT_NE(after.centre, before.centre);
  EXPECT_EQ(after.window, before.window);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ShellTest::Pixel(workspace_, after.centre.data(), &cx, &cy));
  EXPECT_NEAR(cx, kWidth / 2, 1);
  EXPECT_NEAR(cy, kHeight / 2, 1);
  EXPECT_LT(std::abs(after.centre[0]) + std::abs(after.centre[1]), 400);
  EXPECT_GT(after.centre[2], 700);
  // Back in the selection: a further click changes no view.
  Click(Canvas(), x, y);
  EXPECT_EQ(View(), after);
}

// The direction drag turns the record's axes by the trackball's rotation in
// the view frame, once, at the release.
int g_ended = 0;
void Ended(TrackballData*) { ++g_ended; }

TEST_F(TrackViewTest, DirectionDragTurnsTheAxesInTheViewFrame) {
  tAppCntxt* app = App();
  ASSERT_NE(app, nullptr);
  app->workspace = &workspace_->input;
  EXPECT_EQ(KV_TrackballDataInit(nullptr, Ended), 3);
  EXPECT_EQ(KV_TrackballDirectionBegin(app), 3);

  TrackballData data{};
  data.origin = {0, 0, 1000};
  data.xAxis = {1, 0, 0};
  data.yAxis = {0, 1, 0};
  data.zAxis = {0, 0, 1};
  ASSERT_EQ(KV_TrackballDataInit(&data, Ended), 0);
  EXPECT_TRUE(KV_TrackballDataIsInitialized());
  g_ended = 0;
  // Left-button drags go to the trackball while it is the mode (the
  // selection ended first).
  ASSERT_NE(app->exitMode, nullptr);
  app->exitMode(app);
  app->pressLeft = KV_TrackballDirectionBegin;
  app->releaseLeft = KV_TrackballDirectionEnd;
  app->exitMode = nullptr;
  Press(Canvas(), 400, 300);
  EXPECT_EQ(trackballIsActive(), 1);
  MoveTo(Canvas(), 440, 320);
  MoveTo(Canvas(), 480, 350);
  ASSERT_TRUE(KDS_KorSys_Exist(data.coordinateSystem));
  EXPECT_DOUBLE_EQ(data.xAxis.x, 1);  // the record keeps its axes while dragging
  Release(Canvas(), 480, 350);
  EXPECT_EQ(g_ended, 1);
  EXPECT_EQ(trackballIsActive(), 0);
  // A motion without the button after the release ends nothing again.
  workspace_->input.event.state = 0;
  EXPECT_EQ(KV_TrackballDirectionMove(app), 0);
  EXPECT_EQ(g_ended, 1);

  double R[16];
  trackballGetRotationMatrix(R);
  const t3DVector in[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const t3DVector out[3] = {data.xAxis, data.yAxis, data.zAxis};
  for (int k = 0; k < 3; ++k) {
    t3DVector a{}, b{}, expected{};
    KV_TrackballRotate_matrix4_t3DVector(&a, data.inverseViewMatrix, &in[k]);
    KV_TrackballRotate_matrix4_t3DVector(&b, R, &a);
    KV_TrackballRotate_matrix4_t3DVector(&expected, data.viewMatrix, &b);
    EXPECT_NEAR(out[k].x, expected.x, 1e-12) << k;
    EXPECT_NEAR(out[k].y, expected.y, 1e-12) << k;
    EXPECT_NEAR(out[k].z, expected.z, 1e-12) << k;
  }
  auto dot = [](const t3DVector& p, const t3DVector& q) {
    return p.x * q.x + p.y * q.y + p.z * q.z;
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(dot(out[i], out[j]), i == j ? 1 : 0, 1e-9);
  EXPECT_LT(dot(out[0], in[0]), 0.999);  // it did turn
  // The view matrix has the view frame's axes as columns: its third column
  // is the viewing direction.
  const ViewState v = View();
  EXPECT_NEAR(data.viewMatrix[2], v.direction[0], 1e-6);
  EXPECT_NEAR(data.viewMatrix[6], v.direction[1], 1e-6);
  EXPECT_NEAR(data.viewMatrix[10], v.direction[2], 1e-6);
  KDS_KorSys_Delete(&data.coordinateSystem);
}

}  // namespace KORVEL_UNITY_ID
