// The posture computation without the window: CalculatePosture in an
// interpreter over the standard Man reaches a fixed hand point and is
// undoable; the diagnostic table; the neutral posture; the model checks.
#include "app/shell/automove.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <tcl.h>

#include "app/core/undoredo.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

// Computes postures through the CalculatePosture macro command and measures the outcome on the
// manikin's body points. Task() fixes the feet and hip and sets a goal for the right hand; the
// command then moves the manikin, and At() and Distance() tell how close the hand came. The
// restrictions must be defined before the command runs, and the undo stack must be set up before
// that. Other tests check the diagnostic codes, the neutral posture, the macro recording and the
// model switches.
class AutoMoveTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_, GENDER_MAN, TH_MEDIUM_BODY_HEIGHT,
                                                 AGE_ALL, 2012, 72, NATION_GERMANY),
              KVSERR_OK);
    ASSERT_EQ(KVS_SetPostureModel(man_, PM_STANDING), KVSERR_OK);
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
  }
  void TearDown() override {
    Tcl_DeleteInterp(interp_);
    // Drops a recording that a test left open when it stopped early, so that the next test does
    // not add to it.
    KV_MacroRecordDiscard();
    KV_DeInitUndoRedo();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  std::string Eval(const std::string& script) {
    const int rc = Tcl_Eval(interp_, script.c_str());
    const std::string result = Tcl_GetStringResult(interp_);
    return rc == TCL_OK ? result : "error: " + result;
  }
  t3DPoint At(const char* name) {
    long id = 0;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a point. After a failure the function carries on, so the returned
    // point is then meaningless.
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }
  static double Distance(const t3DPoint& a, const t3DPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
  }
  // Feet and hip point fixed where they are, the right hand's grasp point
  // fixed at a point in front of the body; returns that point.
  t3DPoint Task() {
    for (const char* point : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"})
      EXPECT_EQ(Eval(std::string("FixManPoint 0 ") + point), "0");
    const t3DPoint hand = At("RG1R_0_6");
    // The offset is about 296 long (the root of 250² + 50² + 150²), well above the 200 that the
    // first test demands as a real movement.
    const t3DPoint goal{hand.x + 250, hand.y - 50, hand.z + 150};
    char script[200];
    // Rounding to one decimal shifts the goal by at most 0.05 on each axis, under 0.09 in all,
    // which the tolerance of 1.0 absorbs.
    std::snprintf(script, sizeof script, "DefineFixationRestriction RG1R_0_6 {%.1f, %.1f, %.1f}",
                  goal.x, goal.y, goal.z);
    EXPECT_EQ(Eval(script), "0");
    return goal;
  }

  korvel_test::StandardBodyInstallation installation_;
  long man_ = 0;
  Tcl_Interp* interp_ = nullptr;
};

TEST_F(AutoMoveTest, CalculatePostureReachesTheFixedHandPointAndIsUndoable) {
  // Taken before the start point is measured, so that the hand's way and the undo check both refer
  // to the same posture.
  ASSERT_EQ(KV_SetNeutralPosture(man_), 0);
  const t3DPoint before = At("RG1R_0_6");
  const t3DPoint goal = Task();
  ASSERT_GT(Distance(before, goal), 200);
  // Counted after Task(), so steps made while defining the restrictions do not enter the
  // comparison.
  const int undo = KV_UndoCount();
  EXPECT_EQ(Eval("CalculatePosture 0 1 0 1 0"), "0");
  EXPECT_LT(Distance(At("RG1R_0_6"), goal), 1.0);
  EXPECT_EQ(KV_GetAutoMoveState(), 0);
  ASSERT_EQ(KV_UndoCount(), undo + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  // One undo step must bring back the whole posture. The tolerance is far tighter than for the
  // goal, because this restores stored values and does not search for a solution.
  EXPECT_LT(Distance(At("RG1R_0_6"), before), 1e-6);
}

TEST_F(AutoMoveTest, SeatInteractionAndBadArgumentsComputeNothing) {
  const t3DPoint goal = Task();
  const t3DPoint before = At("RG1R_0_6");
  // With the seat: no seat is defined (888); a malformed switch (1); too few
  // arguments (1006).
  const std::pair<const char*, const char*> cases[] = {{"CalculatePosture 0 1 0 1 0 1", "888"},
                                                       {"CalculatePosture 0 1 x 1 0", "1"},
                                                       {"CalculatePosture 0 1 0 1", "1006"}};
  for (const auto& [script, expected] : cases) {
    EXPECT_EQ(Eval(script), expected) << script;
    // Each refused call must leave the hand where it was, even though a complete set of
    // restrictions is waiting to be solved.
    EXPECT_LT(Distance(At("RG1R_0_6"), before), 1e-9) << script;
    EXPECT_EQ(KV_GetAutoMoveState(), 0) << script;
  }
  // Pre-positioning without a pre-adjustment point is refused by the kernel.
  EXPECT_EQ(Eval("CalculatePosture 0 1 0 1 1"), "408");
  EXPECT_EQ(KV_GetAutoMoveState(), 0);
  // Only a nonzero sixth argument brings in the seat: 1 gave 888 above, while 0 behaves like the
  // call with five.
  EXPECT_EQ(Eval("CalculatePosture 0 1 0 1 0 0"), "0");  // a zero sixth argument computes
  EXPECT_LT(Distance(At("RG1R_0_6"), goal), 1.0);
}

TEST_F(AutoMoveTest, RecordingWritesTheSwitchesAsZeroOrOne) {
  Task();
  ASSERT_EQ(KV_MacroControlRecording(0), 0);
  // 7 and -1 both count as on. The macro must hold them as 1, so that a replay does not depend on
  // the number first typed.
  EXPECT_EQ(Eval("CalculatePosture 0 7 0 -1 0"), "0");
  const char* pending = KV_MacroRecordPending();
  // Copied before recording ends, so the checks do not rely on the pointer staying valid; a null
  // pointer becomes an empty text and fails them.
  const std::string text = pending ? pending : "";
  KV_MacroControlRecording(3);
  EXPECT_NE(text.find("GetKorvelID"), std::string::npos) << text;
  EXPECT_NE(text.find("set FaceBound 1"), std::string::npos) << text;
  EXPECT_NE(text.find("set SelfColl 0"), std::string::npos) << text;
  EXPECT_NE(text.find("set OptComfort 1"), std::string::npos) << text;
  EXPECT_NE(text.find("set PrePosition 0"), std::string::npos) << text;
  // The recorded call uses the variables set before it, so a reader of the macro can change a
  // switch by its name.
  EXPECT_NE(text.find("CalculatePosture $Korvel $FaceBound $SelfColl $OptComfort $PrePosition"),
            std::string::npos)
      << text;
}

// Result 0 does not mean that the restrictions are met: MD_TASK_NOT_FULFILLED and
// MD_NO_IMPROVEMENT give it too. A flag of 0 matches no listed diagnosis and gives 23, like an
// internal error.
TEST_F(AutoMoveTest, DiagnosticsGiveTheirResults) {
  const struct {
    long diag;
    int result;
  } cases[] = {{MD_OK, 0},
               {MD_FINISHED, 0},
               {MD_ABORTED, 118},
               {MD_INTERNAL_ERROR, 23},
               {MD_TASK_NOT_FULFILLED, 0},
               {MD_TASK_TOO_COMPLEX, 1},
               {MD_UNKNOWN, 1},
               {MD_NO_IMPROVEMENT, 0},
               {MD_PREPOSITION_IMPOSSIBLE, 408},
               {0, 23}};
  for (const auto& c : cases) EXPECT_EQ(KV_AutoMoveEvaluateDiagFlag(c.diag), c.result) << c.diag;
}

TEST_F(AutoMoveTest, NeutralPostureTakesTheOptimalAngles) {
  long elbow = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
  const t3DAngle bent = {0, 0, 0};
  // Moves the joint to zero angles first, so that the neutral posture has to set it again.
  ASSERT_EQ(KVS_MoveJoint(man_, elbow, &bent, AM_ABSOLUTE), KVSERR_OK);
  ASSERT_EQ(KV_SetNeutralPosture(man_), 0);
  t3DAngle now{}, optimal{}, base{};
  ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &now), KVSERR_OK);
  ASSERT_EQ(KVS_GetOptimalAngles(man_, elbow, &optimal, &base), KVSERR_OK);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(now[i], optimal[i], 1e-9);
  // An id that belongs to no manikin must be reported, not ignored.
  EXPECT_NE(KV_SetNeutralPosture(man_ + 12345), 0);
}

// Needs no kernel or manikin, so it runs without the fixture.
TEST(AutoMoveModels, StandingModelsAndTheForceModelSwitch) {
  for (long m : {PM_STANDING_RIGHT, PM_STANDING_LEFT, PM_STANDING, PM_STANDING_SYMMETR})
    EXPECT_EQ(KV_IsStandingPostureModel(m), 1) << m;
  EXPECT_EQ(KV_IsStandingPostureModel(PM_UNKNOWN), 0);
  {
    korvel_test::ScopedEnv env("KORVEL_FORCE_BASED_POSTURE_MODEL_ENABLED", "1");
    EXPECT_EQ(KV_ForcePostureModelIsEnabled(), 1);
  }
  {
    korvel_test::ScopedEnv env("KORVEL_FORCE_BASED_POSTURE_MODEL_ENABLED", "1234567890");
    // The same process gave 1 a moment ago, so the variable must be read on each call and not
    // remembered. A value that merely starts with 1 does not switch the model on.
    EXPECT_EQ(KV_ForcePostureModelIsEnabled(), 0);
  }
  korvel_test::ScopedEnv env("KORVEL_FORCE_BASED_POSTURE_MODEL_ENABLED", std::nullopt);
  EXPECT_EQ(KV_ForcePostureModelIsEnabled(), 0);
}

}  // namespace KORVEL_UNITY_ID
