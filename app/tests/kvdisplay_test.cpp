// The display behind the workspaces: the scene fixture's Man and geometry
// drawn in the headless workspace (pixels), the records behind the graph
// identifiers, the shade hooks, and hooks after the display has ended.
#include "app/core/kvdisplay.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/dumpws.h"
#include "app/core/movejoint.h"
#include "app/tests/shell_fixture.h"
#include "testsupport/png_file.h"

namespace KORVEL_UNITY_ID {

using DisplayScene = WorkspaceSceneTest;

// The Man's chest and every object stand drawn in the picture; hiding the
// Man clears his pixels and keeps the geometry's, taking environment 1 off
// the workstation clears the geometry's.
TEST_F(DisplayScene, ManikinAndGeometryAreDrawnAndTakenOff) {
  const t3DPoint chest{0, 0, 900};
  const t3DPoint objects[] = {kPoint, kSegment[0], kSegment[1], kCurve[0], kCurve[3], kGroupPoint};
  auto drawn = [&](const t3DPoint& p) {
    int x = 0, y = 0;
    EXPECT_TRUE(Pixel(p, &x, &y));
    EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << " " << y;
    return DrawnNear(Picture(), x, y, 2) > 0;
  };
  EXPECT_TRUE(drawn(chest));
  for (const t3DPoint& p : objects) EXPECT_TRUE(drawn(p)) << p.x << " " << p.y << " " << p.z;
  // The tool bar shows the button that hides him.
  EXPECT_TRUE(BdmGetBoolean(
      DM_DialogPathToID(test_, workspace_->window, "GB_Tools.I_ManikinInvisible"), DMA_visible, 0));
  KV_WspManikinSetDisplay(workspace_, 0);
  EXPECT_FALSE(drawn(chest));
  for (const t3DPoint& p : objects) EXPECT_TRUE(drawn(p));
  EXPECT_TRUE(BdmGetBoolean(
      DM_DialogPathToID(test_, workspace_->window, "GB_Tools.I_ManikinVisible"), DMA_visible, 0));
  ASSERT_EQ(KV_WspGetDisplayHooks()->displayEnvironment(workspace_->workstation, env_, 0), 0);
  for (const t3DPoint& p : objects) EXPECT_FALSE(drawn(p));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// No workspace (a batch run): the picture of DumpWorkspaces draws the Man
// through his display record and the loaded geometry through environment 1.
class DisplayBatch : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    korvel_test::UseSoftwareRendering();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KDS_Init(0), 0);
    ASSERT_EQ(KV_GraphAdminInit(), 0);
    ASSERT_EQ(KGS_Init(), 0);
    ASSERT_EQ(KV_DisplayInstall(), 0);
  }
  void TearDown() override {
    KV_DisplayEnd();
    KV_EndStartScene();
    KV_GraphAdminFree();
    EXPECT_EQ(KDS_End(), 0);
    KGS_End();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    for (const std::string& f : files_) std::remove(f.c_str());
    ShellTest::TearDown();
  }
  std::string File(const std::string& name) {
    files_.push_back(::testing::TempDir() + "kvdisplay_" + std::to_string(getpid()) + "_" + name);
    return files_.back();
  }
  std::vector<std::string> files_;
};

TEST_F(DisplayBatch, PictureShowsTheManikinsRecord) {
  tManDefinition definition{GENDER_MAN, MODEL_M0597};
  tManCreationParams typology{};
  typology.mode = MDT_TYPOLOGY;
  typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
  typology.typologyCorpulence = TC_MEDIUM_WAIST;
  typology.typologyProportion = TP_MEDIUM_TORSO;
  typology.ageGroup = AGE_ALL;
  typology.nation = NATION_USA;
  typology.accelerationYear = 2012;
  long man = 0;
  ASSERT_EQ(KV_CreateManikin("Man", &definition, &typology, "", &man), 0);
  int graph = 0;
  ASSERT_EQ(KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph), 0);
  ASSERT_NE(KV_DisplayManikinRecord(graph), nullptr);
  const std::string png = File("man.png");
  ASSERT_EQ(KV_CmdDumpAllWorkspaces(png.c_str()), 0);
  const korvel_test::Png picture = korvel_test::ReadPng(png);
  ASSERT_TRUE(picture.ok);
  int foreground = 0;
  for (std::size_t k = 0; k + 2 < picture.rgb.size(); k += 3)
    if (picture.rgb[k] != 0 || picture.rgb[k + 1] != 0 || picture.rgb[k + 2] != 51) ++foreground;
  EXPECT_GT(foreground, 10000);

  // A second picture after a joint moved shows the new posture.
  long elbow = 0;
  ASSERT_EQ(KVS_MapName2Id(man, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
  ASSERT_EQ(KV_MoveJointPerformMove(man, elbow, 4.05, -71.9, 0), 0);
  const std::string moved = File("moved.png");
  ASSERT_EQ(KV_CmdDumpAllWorkspaces(moved.c_str()), 0);
  const korvel_test::Png second = korvel_test::ReadPng(moved);
  ASSERT_TRUE(second.ok);
  int changed = 0;
  for (std::size_t k = 0; k < picture.rgb.size(); ++k) changed += picture.rgb[k] != second.rgb[k];
  EXPECT_GT(changed, 200);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// A moved joint is drawn where it went: the picture changes after the
// move's workspace update.
TEST_F(DisplayScene, MovedJointIsRedrawn) {
  long elbow = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
  const std::vector<unsigned char> before = Picture();
  ASSERT_EQ(KV_MoveJointPerformMove(man_, elbow, 4.05, -71.9, 0), 0);
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  const std::vector<unsigned char> after = Picture();
  int changed = 0;
  for (std::size_t k = 0; k < before.size(); k += 3)
    if (!std::equal(&before[k], &before[k] + 3, &after[k])) ++changed;
  EXPECT_GT(changed, 200);
}

// The shade hooks set the mode of every workstation that shows the record
// and of those that show it later; unknown identifiers have no record.
TEST_F(DisplayScene, ShadeModesAndUnknownIdentifiers) {
  const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
  KDS_Manikin man = KV_DisplayManikinRecord(manGraph_);
  ASSERT_NE(man, nullptr);
  int mode = -1;
  ASSERT_EQ(hooks->getManikinShade(manGraph_, &mode), 0);
  EXPECT_EQ(mode, 1);  // shaded at first
  ASSERT_EQ(hooks->setManikinShade(manGraph_, 0), 0);
  int32_t shown = -1;
  ASSERT_EQ(KDS_Manikin_GetShadeMode(man, workspace_->workstation, &shown), 0);
  EXPECT_EQ(shown, 0);
  EXPECT_NE(hooks->setManikinShade(manGraph_, 2), 0);
  ASSERT_EQ(hooks->setEnvironmentShade(env_, 1), 0);
  // A second workspace shows the Man wireframe and the environment shaded.
  tWspContext* second = nullptr;
  ASSERT_EQ(KV_WorkspaceCreate(test_, 0, 0, &second), 0);
  ASSERT_EQ(KDS_Manikin_GetShadeMode(man, second->workstation, &shown), 0);
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(
      KDS_Environ_GetShadeMode(KV_DisplayEnvironmentRecord(env_), second->workstation, &shown), 0);
  EXPECT_EQ(shown, 1);
  int on = -1;
  ASSERT_EQ(hooks->getEnvironmentShade(env_, &on), 0);
  EXPECT_EQ(on, 1);

  const int unknown = 9999;
  int displayed = -1;
  EXPECT_EQ(hooks->displayManikin(workspace_->workstation, unknown, 1), 25);
  EXPECT_EQ(hooks->manikinDisplayed(workspace_->workstation, unknown, &displayed), 25);
  EXPECT_EQ(displayed, 0);
  EXPECT_EQ(hooks->displayEnvironment(workspace_->workstation, unknown, 1), 25);
  EXPECT_EQ(KV_DisplayManikinRecord(unknown), nullptr);
  EXPECT_EQ(KV_DisplayEnvObjectRecord(unknown), nullptr);
  EXPECT_EQ(KV_DisplayManikinDelete(unknown), 25);
}

// After the end every record is gone and the hooks are taken away; a
// display that has ended makes no records.
TEST_F(DisplayScene, EndTakesRecordsAndHooksAway) {
  const int object = GraphOf(GT_POINT, point_);
  ASSERT_NE(object, 0);
  KV_DisplayEnd();
  EXPECT_EQ(KV_WspGetDisplayHooks()->displayManikin, nullptr);
  EXPECT_EQ(KV_DisplayManikinRecord(manGraph_), nullptr);
  EXPECT_EQ(KV_DisplayEnvironmentRecord(env_), nullptr);
  EXPECT_EQ(KV_DisplayEnvObjectRecord(object), nullptr);
  // The workspaces update without the hooks.
  UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  while (tWspContext* w = KV_GetAllExistingWspCntxts()) DM_Destroy(w->window, 0);
  ASSERT_EQ(KDS_End(), 0);
  int graph = -1;
  EXPECT_EQ(KV_DisplayManikinCreate(man_, &graph), 8);
  EXPECT_EQ(graph, 0);
  EXPECT_EQ(KV_DisplayInstall(), 8);
  ASSERT_EQ(KDS_Init(0), 0);  // for the fixture's end
}

}  // namespace KORVEL_UNITY_ID
