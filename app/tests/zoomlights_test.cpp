// The default lights and the start scene: what the display holds after the
// set-up, that it happens once, and that a failed set-up is repeated.
#include "app/shell/zoomlights.h"

#include <vector>

#include "app/shell/kvgraphadmin.h"
#include "app/tests/shell_fixture.h"
#include "graphic/kdsinit.h"
#include "graphic/kdslight.h"
#include "platform/gl/testing/kgl_testing.h"

namespace {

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
  EXPECT_EQ(systems[0].owner, 1);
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

}  // namespace
