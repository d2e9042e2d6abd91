// The sight analysis window: the view through an eye, the two eye
// workspaces of the window aimed at the standard Man's fixation point, the
// user's zoom kept while the Man moves, and the framing brought back.
#include "app/toolkit/sightana.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/core/zoomlights.h"
#include "app/tests/shell_fixture.h"
#include "graphic/kdsview.h"
#include "ngkernel/flat_interface/kvs_func_sight.h"

namespace KORVEL_UNITY_ID {

TEST(SightEyeView, FramesTheCircleSeenFromTheEye) {
  struct Case {
    t3DPoint eye, fixation;
    t3DVector up;
    double radius, depth;
    int rc;
    float half, viewPlane, back, front;
    t3DVector viewUp;
  };
  const Case cases[] = {
      // 1000 from the eye, a circle of 100: the window -60 .. 60.
      {{0, 0, 1000}, {0, 0, 0}, {0, 1, 0}, 100, -1, 0, 60, 400, -1000, 990, {0, 1, 0}},
      {{1000, 0, 0}, {0, 0, 0}, {0, 0, 1}, 100, 5000, 0, 60, 400, -4010, 990, {0, 0, 1}},
      {{300, 400, 0}, {0, 0, 0}, {0, 0, 1}, 50, 0, 0, 60, -100, 490, 490, {0, 0, 1}},
      // An up vector off the perpendicular is made orthogonal to the sight.
      {{1000, 0, 0}, {0, 0, 0}, {1, 0, 1}, 100, -1, 0, 60, 400, -1000, 990, {0, 0, 1}},
      // Up along the line of sight (as the kernel's vector of the line):
      // the world's z, or y for an eye above the fixation point.
      {{-1000, 30, 0}, {0, 0, 0}, {1, 0, 0}, 100, -1, 0, 60, 400.45f, -1000, 990.45f, {0, 0, 1}},
      {{0, 0, 1000}, {0, 0, 0}, {0, 0, 3}, 100, -1, 0, 60, 400, -1000, 990, {0, 1, 0}},
      {{5, 5, 5}, {5, 5, 5}, {0, 0, 1}, 100, -1, 40, 0, 0, 0, 0, {}},     // eye at the fixation
      {{0, 0, 1e-7}, {0, 0, 0}, {0, 1, 0}, 100, -1, 40, 0, 0, 0, 0, {}},  // closer than 1e-6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.eye.x << "," << c.eye.y << "," << c.eye.z);
    tSightEyeView v{};
    ASSERT_EQ(KV_SightComputeEyeView(&c.eye, &c.fixation, &c.up, c.radius, c.depth, &v), c.rc);
    if (c.rc) continue;
    const double d = std::sqrt(c.eye.x * c.eye.x + c.eye.y * c.eye.y + c.eye.z * c.eye.z);
    const float half = static_cast<float>(600 * c.radius / d);
    EXPECT_NEAR(half, c.half, 0.06);
    EXPECT_FLOAT_EQ(v.window[0], -half);
    EXPECT_FLOAT_EQ(v.window[1], half);
    EXPECT_FLOAT_EQ(v.window[2], -half);
    EXPECT_FLOAT_EQ(v.window[3], half);
    EXPECT_NEAR(v.viewPlane, c.viewPlane, 0.01);
    EXPECT_FLOAT_EQ(v.backPlane, c.back);
    EXPECT_NEAR(v.frontPlane, c.front, 0.01);
    EXPECT_FLOAT_EQ(v.projRefPoint[2], static_cast<float>(d));
    EXPECT_FLOAT_EQ(v.normal[0], static_cast<float>(c.eye.x / d));
    EXPECT_FLOAT_EQ(v.normal[2], static_cast<float>(c.eye.z / d));
    EXPECT_NEAR(v.up[0], c.viewUp.x, 1e-6);
    EXPECT_NEAR(v.up[1], c.viewUp.y, 1e-6);
    EXPECT_NEAR(v.up[2], c.viewUp.z, 1e-6);
  }
  EXPECT_EQ(KV_SightComputeEyeView(nullptr, nullptr, nullptr, 1, 0, nullptr), 3);
}

class SightAnalysisTest : public WorkspaceSceneTest {
 protected:
  void TearDown() override {
    KVS_ResetVisCircleAngles();
    WorkspaceSceneTest::TearDown();
  }
  DM_ID Area(int eye) {
    return Id(eye == 0 ? "W_KV_SightAnalysis.GB_CAs.CA_LeftEye"
                       : "W_KV_SightAnalysis.GB_CAs.CA_RightEye");
  }
  tWspContext* Eye(int eye) {
    DM_Value v{};
    v.type = DT_pointer;
    if (!DM_GetValue(Area(eye), DMA_userdata, 0, &v, 0)) return nullptr;
    return static_cast<tWspContext*>(v.value.pointer);
  }
  // Opens the window as its menu item does.
  void Open() {
    ASSERT_EQ(KV_InitSightAnalysis(), 0);
    ASSERT_TRUE(DM_OpenWindow(Id("W_KV_SightAnalysis")));
    Pump();
    for (int eye = 0; eye < 2; ++eye) {
      ASSERT_NE(Eye(eye), nullptr);
      ASSERT_NE(Eye(eye)->workstation, nullptr);
      ASSERT_NE(Eye(eye)->view, nullptr);
    }
  }
  std::array<float, 4> Window(int eye) {
    std::array<float, 4> w{};
    EXPECT_EQ(KDS_View_InqZoom(Eye(eye)->view, w.data()), 0);
    return w;
  }
  std::array<float, 3> Centre(int eye) {
    std::array<float, 3> c{};
    EXPECT_EQ(KDS_View_InqCenter(Eye(eye)->view, c.data()), 0);
    return c;
  }
  // The framing of an eye from the kernel's values.
  float Half(int eye) {
    tAllEyesCoordInfo all{};
    tVisCircles circles{};
    long which = 0;
    EXPECT_EQ(KVS_GetAllEyesCoordInfo(man_, &all), 0);
    EXPECT_EQ(KVS_GetCurVisCircles(man_, &which, &circles), 0);
    const t3DPoint& e = eye == 0 ? all.leftEye : all.rightEye;
    const double d = std::sqrt((e.x - all.fixation.x) * (e.x - all.fixation.x) +
                               (e.y - all.fixation.y) * (e.y - all.fixation.y) +
                               (e.z - all.fixation.z) * (e.z - all.fixation.z));
    return static_cast<float>(600 * circles.radius[1] / d);
  }
  t3DPoint Fixation() {
    tAllEyesCoordInfo all{};
    EXPECT_EQ(KVS_GetAllEyesCoordInfo(man_, &all), 0);
    return all.fixation;
  }
};

// Without a manikin the window gets no workspaces.
class SightWithoutManikinTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
  }
  void TearDown() override {
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
};

TEST_F(SightWithoutManikinTest, NothingOpens) {
  EXPECT_EQ(KV_InitSightAnalysis(), 10);
  EXPECT_EQ(modals_, 1);
  EXPECT_EQ(KV_GetAllExistingWspCntxts(), nullptr);
  EXPECT_EQ(KV_UpdateInternalView(nullptr), 3);
  EXPECT_EQ(KV_SightAnaResetZoom(Id("W_KV_SightAnalysis.GB_CAs.CA_LeftEye")), 3);
}

// Each eye looks from its eye at the fixation point and frames the second
// vision circle; a second opening keeps the pair.
TEST_F(SightAnalysisTest, BothEyesLookAtTheFixationPoint) {
  Open();
  const int workspaces = KV_GetNumberOfPrintableWorkspaces();
  tAllEyesCoordInfo all{};
  ASSERT_EQ(KVS_GetAllEyesCoordInfo(man_, &all), 0);
  for (int eye = 0; eye < 2; ++eye) {
    SCOPED_TRACE(eye);
    EXPECT_EQ(Eye(eye)->input.type, eye == 0 ? 1 : 2);
    const std::array<float, 3> c = Centre(eye);
    EXPECT_NEAR(c[0], all.fixation.x, 0.01);
    EXPECT_NEAR(c[1], all.fixation.y, 0.01);
    EXPECT_NEAR(c[2], all.fixation.z, 0.01);
    int32_t type = 0;
    float projCentre[3] = {};
    ASSERT_EQ(KDS_View_InqProjCenter(Eye(eye)->view, &type, projCentre), 0);
    EXPECT_EQ(type, KDS_PROJ_PERSPECTIVE);
    // The eye lies at the projection centre.
    float eyePoint[3] = {};
    ASSERT_EQ(KDS_Workst_Map_View_to_World(Eye(eye)->workstation, projCentre[0], projCentre[1],
                                           projCentre[2], eyePoint),
              0);
    const t3DPoint& e = eye == 0 ? all.leftEye : all.rightEye;
    EXPECT_NEAR(eyePoint[0], e.x, 0.05);
    EXPECT_NEAR(eyePoint[1], e.y, 0.05);
    EXPECT_NEAR(eyePoint[2], e.z, 0.05);
    // The Man stands upright: the view's up is the world's up made
    // orthogonal to the line of sight.
    float direction[6] = {};
    ASSERT_EQ(KDS_View_InqDirection(Eye(eye)->view, direction), 0);
    EXPECT_NEAR(
        direction[0] * direction[3] + direction[1] * direction[4] + direction[2] * direction[5], 0,
        1e-5);
    EXPECT_GT(direction[5], 0.9);
    const std::array<float, 4> w = Window(eye);
    EXPECT_NEAR(w[3], Half(eye), 0.01);
    EXPECT_NEAR(w[2], -Half(eye), 0.01);
  }
  ASSERT_EQ(KV_InitSightAnalysis(), 0);
  EXPECT_EQ(KV_GetNumberOfPrintableWorkspaces(), workspaces);
  EXPECT_EQ(modals_, 0);
}

// What each eye shows: a segment of the scene through the fixation point
// is drawn at the middle of both eye views, where nothing was drawn before.
TEST_F(SightAnalysisTest, TheFixationPointIsDrawnAtTheMiddleOfBothEyes) {
  Open();
  auto drawnAtMiddle = [&](int eye) {
    const tWspContext* w = Eye(eye);
    const int width = w->clientWidth, height = w->clientHeight;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    EXPECT_EQ(KDS_Workst_GetPixelData(w->workstation, width, height, 1.0, 0, rgb.data()), 0);
    int drawn = 0;
    for (int y = height / 2 - 4; y <= height / 2 + 4; ++y)
      for (int x = width / 2 - 4; x <= width / 2 + 4; ++x)
        if (!std::equal(&rgb[(static_cast<std::size_t>(y) * width + x) * 3],
                        &rgb[(static_cast<std::size_t>(y) * width + x) * 3 + 3], rgb.data()))
          ++drawn;
    return drawn;
  };
  for (int eye = 0; eye < 2; ++eye) {
    ASSERT_GT(Eye(eye)->clientWidth, 40);
    EXPECT_EQ(drawnAtMiddle(eye), 0) << eye;
  }
  const t3DPoint f = Fixation();
  unsigned long local = 0, global = 0;
  long changed = 0;
  char* unique = nullptr;
  ASSERT_EQ(KGS_Create(GT_LINE_SEGMENT, 0, "S_Fixation", &changed, &local, &global, &unique), 0);
  StrFreeF2(&unique, __FILE__, __LINE__);
  const t3DPoint a{f.x, f.y - 100, f.z}, b{f.x, f.y + 100, f.z};
  ASSERT_EQ(set_LineSection(global, &a, &b), 0);
  long types[1] = {GT_LINE_SEGMENT};
  long ids[1] = {static_cast<long>(global)};
  const tGeoIDList typed{1, types, ids, nullptr};
  const tIDList none{0, nullptr};
  ASSERT_EQ(KV_AddObjectsToEnvironment(&typed, &none), 0);
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  for (int eye = 0; eye < 2; ++eye) EXPECT_GT(drawnAtMiddle(eye), 0) << eye;
}

// The macro command opens the window with both eyes aimed.
TEST_F(SightAnalysisTest, TheMacroCommandOpensTheWindow) {
  ASSERT_EQ(KV_MacroInitMacro(), 0);
  ASSERT_EQ(KV_MacroEvalCmds("if {[DlgSightAnalysis] != 0} { error refused }"), 0);
  Pump();
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_SightAnalysis"), DMA_visible, 0));
  for (int eye = 0; eye < 2; ++eye) {
    ASSERT_NE(Eye(eye), nullptr);
    ASSERT_NE(Eye(eye)->view, nullptr);
    EXPECT_NEAR(Centre(eye)[2], Fixation().z, 0.01);
  }
}

// A zoom survives the Man's move: the view follows the fixation point with
// the zoomed window; the reset brings the framing back.
TEST_F(SightAnalysisTest, AZoomSurvivesAMoveAndTheResetBringsTheFraming) {
  Open();
  const std::array<float, 4> framed = Window(0);
  ASSERT_EQ(KV_ZoomUpFix(Area(0)), 0);
  const std::array<float, 4> zoomed = Window(0);
  EXPECT_FLOAT_EQ(zoomed[3], framed[3] / 1.2f);
  const t3DAngle turn{0, 0, 20};
  ASSERT_EQ(KVS_MoveLineOfSight(man_, 0, AM_INCREMENTAL, &turn, AM_INCREMENTAL), 0);
  const t3DPoint moved = Fixation();
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  EXPECT_NEAR(Centre(0)[0], moved.x, 0.01);
  EXPECT_NEAR(Centre(0)[1], moved.y, 0.01);
  EXPECT_EQ(Window(0), zoomed);
  EXPECT_EQ(KV_SightAnaResetZoom(Area(0)), 0);
  EXPECT_EQ(Window(0), framed);
  EXPECT_EQ(modals_, 0);
}

// New vision circles: a shown window frames the new circle; a hidden one
// only forgets the framing, which the reset then lacks.
TEST_F(SightAnalysisTest, NewVisionCirclesReframeTheEyes) {
  Open();
  ASSERT_EQ(KVS_SetVisCircleAngles(2.5, 25, 50), 0);
  KV_ReInitSightAnalysis();
  EXPECT_NEAR(Window(1)[3], Half(1), 0.01);
  EXPECT_NEAR(Window(0)[3], Half(0), 0.01);
  ASSERT_TRUE(DM_CloseWindow(Id("W_KV_SightAnalysis")));
  ASSERT_EQ(KVS_SetVisCircleAngles(2.5, 10, 50), 0);
  KV_ReInitSightAnalysis();
  EXPECT_EQ(KV_SightAnaResetZoom(Area(0)), 1);
  EXPECT_EQ(KV_SightAnaResetZoom(Area(1)), 1);
}

}  // namespace KORVEL_UNITY_ID
