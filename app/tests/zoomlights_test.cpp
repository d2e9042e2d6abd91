// The default lights and the start scene: what the display holds after the
// set-up, that it happens once, and that a failed set-up is repeated.
#include "app/core/zoomlights.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/tests/shell_fixture.h"
#include "graphic/kdsinit.h"
#include "graphic/kdslight.h"
#include "graphic/kdsworkst.h"
#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

class StartSceneTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    korvel_test::UseSoftwareRendering();
    ASSERT_EQ(KDS_Init(0), 0);
    ASSERT_EQ(KV_GraphAdminInit(), 0);
  }
  void TearDown() override {
    KV_EndStartScene();
    KV_GraphAdminFree();
    KDS_End();
    ShellTest::TearDown();
  }
  static std::vector<tGACoorSys> CoorSystems() {
    std::vector<tGACoorSys> all;
    for (const void* r = KV_GraphAdminFirst(KV_GA_COORSYS); r; r = KV_GraphAdminNext(r))
      all.push_back(*static_cast<const tGACoorSys*>(r));
    return all;
  }
};

TEST_F(StartSceneTest, SetUpOnceWithTheWorldAxesAndTheEightLights) {
  ASSERT_EQ(KV_InitStartSceneOnce(), 0);
  const KDS_KorSys world = KV_GetWorldCoorSys();
  EXPECT_EQ(KDS_KorSys_Exist(world), 1);
  std::vector<tGACoorSys> systems = CoorSystems();
  ASSERT_EQ(systems.size(), 1u);
  EXPECT_EQ(systems[0].owner, 0) << "the world axes belong to no manikin";
  EXPECT_EQ(systems[0].graphID, KV_WORLD_COORSYS_GRAPHID);
  EXPECT_EQ(KDS_IntUtil_Light_GetDefMask(), 0xFFu);

  // The white lights move with the viewer; the red and green ones are
  // points fixed in the scene; the dim ones repeat the white directions.
  struct Expected {
    uint32_t mask;
    int32_t type, frame;
    float diffuse[3];
    float position[3];
  };
  const Expected expected[] = {
      {1, KDS_LIGHT_DIRECTIONAL, 0, {0.75f, 0.75f, 0.75f}, {-500, 1000, 1000}},
      {2, KDS_LIGHT_DIRECTIONAL, 0, {0.5f, 0.5f, 0.5f}, {1500, 2500, 300}},
      {4, KDS_LIGHT_DIRECTIONAL, 0, {0.7f, 0.7f, 0.7f}, {0, 50, 500}},
      {8, KDS_LIGHT_POSITIONAL, 1, {1, 0.1f, 0.1f}, {0, -50, 0}},
      {16, KDS_LIGHT_POSITIONAL, 1, {0.1f, 1, 0.1f}, {0, 50, 0}},
      {32, KDS_LIGHT_DIRECTIONAL, 0, {0.003125f, 0.003125f, 0.003125f}, {-500, 1000, 1000}},
      {64, KDS_LIGHT_DIRECTIONAL, 0, {0.003125f, 0.003125f, 0.003125f}, {1500, 2500, 300}},
      {128, KDS_LIGHT_DIRECTIONAL, 0, {0.003125f, 0.003125f, 0.003125f}, {0, 50, 500}},
  };
  for (const Expected& e : expected) {
    KDS_LightDef d{};
    ASSERT_EQ(KDS_Light_Get_Definition(e.mask, &d), 0) << e.mask;
    EXPECT_EQ(d.type, e.type) << e.mask;
    EXPECT_EQ(d.frame, e.frame) << e.mask;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(d.diffuse[k], e.diffuse[k]) << e.mask;
      EXPECT_FLOAT_EQ(d.position[k], e.position[k]) << e.mask;
    }
    if (e.type == KDS_LIGHT_POSITIONAL) {
      EXPECT_FLOAT_EQ(d.spotCutoff, 180) << e.mask;
      EXPECT_FLOAT_EQ(d.constantAttenuation, 1) << e.mask;
      EXPECT_FLOAT_EQ(d.linearAttenuation, 0) << e.mask;
    }
  }

  // A second call changes nothing; after the end the scene is set up anew.
  ASSERT_EQ(KV_InitStartSceneOnce(), 0);
  EXPECT_EQ(KV_GetWorldCoorSys(), world);
  EXPECT_EQ(CoorSystems().size(), 1u);
  ASSERT_EQ(KV_EndStartScene(), 0);
  EXPECT_TRUE(CoorSystems().empty());
  EXPECT_EQ(KV_GetWorldCoorSys(), nullptr);
  ASSERT_EQ(KV_InitStartSceneOnce(), 0);
  EXPECT_EQ(KDS_KorSys_Exist(KV_GetWorldCoorSys()), 1);
  EXPECT_EQ(CoorSystems().size(), 1u);
}

// Without a display nothing can be set up: the lights give 75, the scene 28
// with its message and no record; the next call, with the display, succeeds.
TEST_F(StartSceneTest, AFailedSetUpIsRepeated) {
  ASSERT_EQ(KDS_End(), 0);
  EXPECT_EQ(KV_SetDefaultLights(), 75);
  const int before = modals_;
  EXPECT_EQ(KV_InitStartSceneOnce(), 28);
  EXPECT_EQ(modals_, before + 1);
  EXPECT_EQ(KV_GetWorldCoorSys(), nullptr);
  EXPECT_TRUE(CoorSystems().empty());
  ASSERT_EQ(KDS_Init(0), 0);
  ASSERT_EQ(KV_InitStartSceneOnce(), 0);
  EXPECT_EQ(CoorSystems().size(), 1u);
  EXPECT_EQ(KDS_IntUtil_Light_GetDefMask(), 0xFFu);
}

// ---------------------------------------------------------------------------
// The rubber band over a workspace's picture.

using korvel_test::Picture;
using Pixels = std::vector<std::pair<int, int>>;  // (x, y from the top), sorted

// The pixels that `after` shows inverted against `before` (colour inverted,
// alpha kept); any pixel changed otherwise is a failure.
Pixels Inverted(const Picture& before, const Picture& after) {
  Pixels inverted;
  EXPECT_EQ(before.data.size(), after.data.size());
  if (before.data.size() != after.data.size()) return inverted;
  int odd = 0;
  for (int row = 0; row < before.height; ++row) {
    for (int x = 0; x < before.width; ++x) {
      const auto a = before.at(x, row), b = after.at(x, row);
      if (a == b) continue;
      if (b[0] == 255 - a[0] && b[1] == 255 - a[1] && b[2] == 255 - a[2] && b[3] == a[3])
        inverted.emplace_back(x, before.height - 1 - row);
      else if (++odd <= 5)
        ADD_FAILURE() << "pixel " << x << "," << before.height - 1 - row << " changed";
    }
  }
  std::sort(inverted.begin(), inverted.end());
  return inverted;
}

class RubberBandTest : public StartSceneTest {
 protected:
  void SetUp() override {
    StartSceneTest::SetUp();
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    DM_BindFunctions(kCanvas, 1, 0, 0, 0);
    KV_WspSetDisplayHooks(nullptr);
    ASSERT_EQ(KV_WorkspaceCreate(korvel_, 10, 10, &w_), 0);
    ASSERT_NE(w_->workstation, nullptr);
    window_ = static_cast<KglWindow*>(w_->nativeWindow);
    ASSERT_EQ(kglGetClientSize(window_, &width_, &height_), KGL_OK);
    ASSERT_GT(width_, 40);
    ASSERT_GT(height_, 40);
    // Something to draw over: the world axes on the background.
    ASSERT_EQ(KDS_KorSys_Display(KV_GetWorldCoorSys(), w_->workstation), 0);
    ASSERT_EQ(UpdateWorkspace(w_, KV_UPD_EVERYTHING), 0);
    ASSERT_EQ(KDS_SyncDoubleBuffer(w_->workstation), 0);
    picture_ = korvel_test::ReadPicture(window_, KGL_FRONT);
  }
  void TearDown() override {
    kglSetSwapHook(nullptr, nullptr);
    if (w_) DM_Destroy(w_->window, 0);
    StartSceneTest::TearDown();
  }
  Picture Front() const { return korvel_test::ReadPicture(window_, KGL_FRONT); }

  tWspContext* w_ = nullptr;
  KglWindow* window_ = nullptr;
  int width_ = 0, height_ = 0;
  Picture picture_;
};

TEST_F(RubberBandTest, AFrameInvertsItsOutlineAndTheSecondDrawingRestoresThePicture) {
  // The axes and the background: the inversion is checked on more than one
  // colour.
  std::vector<korvel_test::Rgba> colours;
  for (int row = 0; row < picture_.height; ++row)
    for (int x = 0; x < picture_.width; ++x)
      if (std::find(colours.begin(), colours.end(), picture_.at(x, row)) == colours.end())
        colours.push_back(picture_.at(x, row));
  EXPECT_GT(colours.size(), 1u);

  struct Case {
    int x, y, width, height;
    int left, top, right, bottom;  // the border's columns left .. right - 1, rows top .. bottom - 1
  };
  const int cx = width_ / 2, cy = height_ / 2;
  const Case cases[] = {
      {cx - 20, cy - 15, 40, 30, cx - 20, cy - 15, cx + 20, cy + 15},
      // Dragged up and to the left: the same rectangle from the other corner.
      {cx + 20, cy + 15, -40, -30, cx - 20, cy - 15, cx + 20, cy + 15},
      {cx + 20, cy - 15, -40, 30, cx - 20, cy - 15, cx + 20, cy + 15},
      {cx - 20, cy + 15, 40, -30, cx - 20, cy - 15, cx + 20, cy + 15},
      {cx, cy, 1, 1, cx, cy, cx + 1, cy + 1},
      {cx, cy, 0, 0, cx, cy, cx, cy},        // the frame of a press: nothing
      {cx, cy, 0, -25, cx, cy, cx, cy},      // no width: nothing
      {-10, -10, 30, 30, -10, -10, 20, 20},  // partly outside the drawing area
      {INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    Pixels expected;
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y < height_; ++y) {
        const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        if (in && (x == c.left || x == c.right - 1 || y == c.top || y == c.bottom - 1))
          expected.emplace_back(x, y);
      }
    ASSERT_EQ(KV_DrawFrame(w_, c.x, c.y, c.width, c.height), 0);
    EXPECT_EQ(Inverted(picture_, Front()), expected);
    ASSERT_EQ(KV_DrawFrame(w_, c.x, c.y, c.width, c.height), 0);
    EXPECT_EQ(Front().data, picture_.data);
  }
}

TEST_F(RubberBandTest, ALineInvertsItsPixelsAndTheSecondDrawingRestoresThePicture) {
  const int cx = width_ / 2, cy = height_ / 2;
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{cx - 30, cy, cx + 30, cy},
                        {cx, cy + 20, cx, cy - 20},
                        {cx - 20, cy - 20, cx + 20, cy + 20},
                        {cx + 25, cy - 7, cx - 25, cy + 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    ASSERT_EQ(KV_DrawLine(w_, c.x1, c.y1, c.x2, c.y2), 0);
    const Pixels line = Inverted(picture_, Front());
    const int steps = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1));
    EXPECT_EQ(static_cast<int>(line.size()), steps);
    EXPECT_TRUE(std::binary_search(line.begin(), line.end(), std::make_pair(c.x1, c.y1)));
    EXPECT_FALSE(std::binary_search(line.begin(), line.end(), std::make_pair(c.x2, c.y2)));
    // Every pixel lies on the segment, within half a pixel across it.
    const double dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    for (const auto& p : line) {
      const double across = std::abs((p.first - c.x1) * dy - (p.second - c.y1) * dx) /
                            std::max(std::abs(dx), std::abs(dy));
      EXPECT_LE(across, 0.5) << p.first << "," << p.second;
    }
    ASSERT_EQ(KV_DrawLine(w_, c.x1, c.y1, c.x2, c.y2), 0);
    EXPECT_EQ(Front().data, picture_.data);
  }
}

// The screen view learns of the band through the swap hook, after the band
// is in the front buffer.
TEST_F(RubberBandTest, TheSwapHookIsCalledWithTheBandInTheFrontBuffer) {
  struct Seen {
    int calls = 0;
    KglWindow* window = nullptr;
    std::size_t inverted = 0;
    const Picture* picture = nullptr;
  } seen;
  seen.picture = &picture_;
  kglSetSwapHook(
      [](KglWindow* window, void* data) {
        auto* s = static_cast<Seen*>(data);
        ++s->calls;
        s->window = window;
        s->inverted = Inverted(*s->picture, korvel_test::ReadPicture(window, KGL_FRONT)).size();
      },
      &seen);
  ASSERT_EQ(KV_DrawFrame(w_, 10, 10, 20, 10), 0);
  EXPECT_EQ(seen.window, window_);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.inverted, 2u * 20 + 2u * 8);
  ASSERT_EQ(KV_DrawLine(w_, 10, 30, 15, 30), 0);
  EXPECT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.inverted, 2u * 20 + 2u * 8 + 5);
}

// Without a window there is nothing to draw on: 1, and nothing is called.
TEST_F(RubberBandTest, WithoutAWindowNothingIsDrawn) {
  int calls = 0;
  kglSetSwapHook([](KglWindow*, void* data) { ++*static_cast<int*>(data); }, &calls);
  EXPECT_EQ(KV_DrawFrame(nullptr, 1, 1, 5, 5), 1);
  EXPECT_EQ(KV_DrawLine(nullptr, 1, 1, 5, 5), 1);
  void* native = w_->nativeWindow;
  w_->nativeWindow = nullptr;
  EXPECT_EQ(KV_DrawFrame(w_, 1, 1, 5, 5), 1);
  EXPECT_EQ(KV_DrawLine(w_, 1, 1, 5, 5), 1);
  w_->nativeWindow = native;
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Front().data, picture_.data);

  w_->xorContext = &calls;
  EXPECT_EQ(KV_FrameCreateXorGraphicContext(w_), 0);
  EXPECT_EQ(w_->xorContext, nullptr);
  EXPECT_EQ(KV_FrameCreateXorGraphicContext(nullptr), 3);
}

}  // namespace KORVEL_UNITY_ID
