// Saved manikin states on the standard Man: which parts a save keeps and a
// restore brings back, copies, the undo entry with its redo, the scoped
// helper, and the choice of the active manikin.
#include "app/core/manstate.h"

#include <string>

#include "app/core/undoredo.h"
#include "app/shell/macrocmd.h"
#include "app/tests/shell_fixture.h"
#include "base/memory.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

class ManStateTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GELR", &elbow_), KVSERR_OK);
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "GHZ", &root_), KVSERR_OK);
  }
  void TearDown() override {
    KV_DeInitUndoRedo();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  double Elbow() {
    t3DAngle a = {0, 0, 0};
    EXPECT_EQ(KVS_GetJointAngles(man_, elbow_, &a), KVSERR_OK);
    return a[0];
  }
  void BendElbow(double angle) {
    const t3DAngle a = {angle, 0, 0};
    ASSERT_EQ(KVS_MoveJoint(man_, elbow_, &a, AM_ABSOLUTE), KVSERR_OK);
  }
  t3DPoint Root() {
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, root_, &p), KVSERR_OK);
    return p;
  }
  void Move(double dx) {
    const t3DPoint v{dx, 0, 0};
    ASSERT_EQ(KVS_TranslateManikin(man_, AM_INCREMENTAL, &v, root_), KVSERR_OK);
  }
  // Whether the H-point is fixed (probed by removing the fix and putting it
  // back).
  bool HPointFixed() {
    if (KV_CmdUnfixHPoint(man_) != 0) return false;
    EXPECT_EQ(KV_CmdFixHPoint(man_), 0);
    return true;
  }
  long SkinPointState(const std::string& name) {
    long state = 0, nameState = 0;
    char* individual = nullptr;
    EXPECT_EQ(KVS_GetSkinPointState(man_, name.c_str(), &state, &nameState, &individual),
              KVSERR_OK);
    if (individual) kvsFreeString(&individual);
    return state;
  }
  std::string FirstSkinPoint() {
    tListObject skin{};
    EXPECT_EQ(KVS_GetSkinPoints(man_, &skin.idPoints), KVSERR_OK);
    std::string name;
    if (skin.idPoints.count > 0) {
      char* text = nullptr;
      EXPECT_EQ(KVS_MapId2Name(man_, MPM_SKINPOINT, skin.idPoints.ids[1], OF_GENERIC, &text),
                KVSERR_OK);
      name = text ? text : "";
      kvsFreeString(&text);
    }
    DestroyListObjectCont(&skin, LT_POINTS_AND_IDS);
    return name;
  }

  korvel_test::StandardBodyInstallation installation_;
  long man_ = 0, elbow_ = 0, root_ = 0;
};

// Posture and position saved (9): a restore with every bit brings back
// only those; what was not saved (a fix restriction) stays as it is now.
TEST_F(ManStateTest, OnlySavedPartsComeBack) {
  BendElbow(30);
  const t3DPoint before = Root();
  tKvManState state{};
  ASSERT_EQ(KV_SaveManState(&state, KV_MS_POSTURE | KV_MS_POSITION), 0);
  EXPECT_EQ(state.flags, 9);
  EXPECT_NE(state.joints, nullptr);
  EXPECT_NE(state.position, nullptr);
  EXPECT_EQ(state.restrictions, nullptr);

  BendElbow(70);
  Move(250);
  ASSERT_EQ(KV_CmdFixHPoint(man_), 0);
  ASSERT_EQ(KV_RestoreManState(&state, KV_MS_ALL), 0);
  EXPECT_NEAR(Elbow(), 30, 1e-9);
  const t3DPoint after = Root();
  EXPECT_NEAR(after.x, before.x, 1e-6);
  EXPECT_NEAR(after.y, before.y, 1e-6);
  EXPECT_NEAR(after.z, before.z, 1e-6);
  EXPECT_TRUE(HPointFixed());

  // Selected but absent parts and unselected present ones are skipped.
  BendElbow(50);
  ASSERT_EQ(KV_RestoreManState(&state, KV_MS_POSITION), 0);
  EXPECT_NEAR(Elbow(), 50, 1e-9);
  EXPECT_EQ(KV_FreeManState(&state), 0);
  EXPECT_EQ(state.joints, nullptr);
}

// Every part: restrictions and active skin points added after the save are
// gone after the restore; a copy restores the same.
TEST_F(ManStateTest, AllPartsAndCopies) {
  const std::string point = FirstSkinPoint();
  ASSERT_FALSE(point.empty());
  ASSERT_EQ(SkinPointState(point), SPS_INACTIVE);
  tKvManState state{};
  ASSERT_EQ(KV_SaveManState(&state, KV_MS_ALL), 0);
  tKvManState copy{};
  ASSERT_EQ(KV_CopyManState(&state, &copy), 0);
  EXPECT_EQ(copy.flags, KV_MS_ALL);
  EXPECT_EQ(copy.undoName, nullptr);
  ASSERT_EQ(KV_FreeManState(&state), 0);  // the copy owns its own parts

  ASSERT_EQ(KVS_SetSkinPointState(man_, SPAM_SPECIFIED, point.c_str(), SPS_ACTIVE), KVSERR_OK);
  ASSERT_EQ(KV_CmdFixHPoint(man_), 0);
  BendElbow(45);
  ASSERT_EQ(KV_RestoreManState(&copy, KV_MS_ALL), 0);
  EXPECT_EQ(SkinPointState(point), SPS_INACTIVE);
  EXPECT_FALSE(HPointFixed());
  EXPECT_NEAR(Elbow(), 0, 1e-9);
  KV_FreeManState(&copy);
}

// The undo entry puts the saved state back and files the state it replaced
// as the redo entry; twice in a row alternates.
TEST_F(ManStateTest, UndoAndRedoAlternate) {
  BendElbow(20);
  auto* state = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
  ASSERT_EQ(KV_SaveManState(state, KV_MS_POSTURE), 0);
  BendElbow(80);
  ASSERT_EQ(KV_UseManStateForUndo(state, "TX_KV_JointMove"), 0);
  EXPECT_EQ(state->undoName, std::string("TX_KV_JointMove"));
  ASSERT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_NEAR(Elbow(), 20, 1e-9);
  EXPECT_EQ(KV_RedoCount(), 1);
  ASSERT_EQ(KV_Redo(1), 0);
  EXPECT_NEAR(Elbow(), 80, 1e-9);
  ASSERT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_NEAR(Elbow(), 20, 1e-9);
}

// The helper saves when made; registered it is one undo entry, dropped it
// frees its state (the sanitizer build checks that).
TEST_F(ManStateTest, UndoHelperOwnsItsStateUntilRegistered) {
  BendElbow(10);
  { UndoHelper dropped(KV_MS_POSTURE, "TX_KV_JointMove"); }
  EXPECT_EQ(KV_UndoCount(), 0);
  {
    UndoHelper helper(KV_MS_POSTURE, "TX_KV_JointMove");
    BendElbow(60);
    EXPECT_EQ(helper.registerUndo(), 0);
    EXPECT_EQ(helper.registerUndo(), 0);  // handed over once
  }
  ASSERT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_NEAR(Elbow(), 10, 1e-9);
}

TEST_F(ManStateTest, NoActiveManikin) {
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  long active = 0;
  ASSERT_TRUE(KVS_GetActiveManikin(&active) != KVSERR_OK || active <= 0);
  tKvManState state{};
  EXPECT_EQ(KV_SaveManState(&state, KV_MS_POSTURE), 1);
  EXPECT_EQ(state.flags, 0);
  KV_FreeManState(&state);
}

// Identifiers <= 0 give 43, unknown ones 1001, each with an error message.
TEST_F(ManStateTest, SetActiveManikin) {
  long other = 0;
  ASSERT_EQ(korvel_test::CreateTypologyManikin("Other", &other), KVSERR_OK);
  ASSERT_EQ(KV_SetActiveManikin(man_, 1), 0);
  long active = 0;
  ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
  EXPECT_EQ(active, man_);
  struct Case {
    long id;
    int result;
  };
  for (const Case c : {Case{0, 43}, Case{-5, 43}, Case{man_ + other + 12345, 1001}}) {
    const int modals = modals_;
    EXPECT_EQ(KV_SetActiveManikin(c.id, 0), c.result) << c.id;
    EXPECT_EQ(modals_, modals + 1) << c.id;
    ASSERT_EQ(KVS_GetActiveManikin(&active), KVSERR_OK);
    EXPECT_EQ(active, man_);
  }
}

}  // namespace KORVEL_UNITY_ID
