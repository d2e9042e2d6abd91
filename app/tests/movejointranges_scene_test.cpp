// The range mode of the move-joint window on the standard Man: limits typed
// into the window, the copy and keep-symmetrical controls, the close button,
// and the optimal-angles table's jumps into the window and the rotation.
#include <cstdlib>
#include <string>

#include "app/core/optsections.h"
#include "app/posture/motionranges.h"
#include "app/posture/movejointwin.h"
#include "app/posture/optangle.h"
#include "app/posture/rotman.h"
#include "app/tests/manikinops_fixture.h"
#include "base/host.h"
#include "base/str.h"
#include "misc/cfg_internal.h"
#include "misc/tools/lumbar_symmetry.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

// The window's and the menu's calls, bound as the program binds them.
template <int (*F)(int)>
DM_Boolean IntCall(DM_UInt argc, const DM_Value* argv, DM_Value*) {
  int value = 0;
  if (argc > 0 && argv[0].type == DT_integer) value = static_cast<int>(argv[0].value.integer);
  if (argc > 0 && argv[0].type == DT_string && argv[0].value.string)
    value = std::atoi(argv[0].value.string);
  F(value);
  return DM_TRUE;
}
const DM_FuncMap kCalls[] = {
    {"KV_MoveJointSelectInit", IntCall<KV_MoveJointSelectInit>, nullptr},
    {"KV_MotionRangesButtonPressed", IntCall<KV_MotionRangesButtonPressed>, nullptr},
};

class MoveJointRangesTest : public ManikinOpsTest {
 protected:
  void SetUp() override {
    ManikinOpsTest::SetUp();
    if (HasFatalFailure()) return;
    KV_MotionRangesReset();
    // This process's user is made the installation user: the range
    // controls show for experts only.
    char login[80] = "";
    BaseGetUserName(login, sizeof login);
    profile_.write("runtime/instuser.log", std::string(login) + "\n");
    cfg_detail::reset();
    KV_OptionsResetState();
    {
      ScopedEnv env("KORVEL_RT_PROFILE", profile_.path());
      ASSERT_EQ(KV_OptionsAmIExpertUser(), 1);
    }
    ASSERT_EQ(KV_MoveJointInit(), 0);
  }
  void TearDown() override {
    KV_MoveJointSelectCancel();
    KV_RotateManClose();
    KV_MotionRangesReset();
    cfg_detail::reset();
    KV_OptionsResetState();
    ManikinOpsTest::TearDown();
  }
  DM_ID W(const std::string& path) {
    return DM_DialogPathToID(korvel_, 0, ("W_KV_MoveJoint." + path).c_str());
  }
  DM_ID Limit(const char* kind, char axis) {
    return W(std::string("GB_Box.") + axis + "_Box.ET_" + kind + axis);
  }
  std::string Content(DM_ID o) { return BdmGetStringEx(o, DMA_content, 0, 0); }
  bool Visible(DM_ID o) { return BdmGetBoolean(o, DMA_visible, 0) != 0; }
  long Joint(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &id), KVSERR_OK) << name;
    return id;
  }
  t3DDof Limits(const char* name) {
    t3DDof d{};
    EXPECT_EQ(KVS_GetJointAngleLimits(man_, Joint(name), &d), KVSERR_OK);
    return d;
  }
  double AngleX(const char* name) {
    t3DAngle a{};
    EXPECT_EQ(KVS_GetJointAngles(man_, Joint(name), &a), KVSERR_OK);
    return a[0];
  }
  tMoveJointInfo Info() {
    tMoveJointInfo i{};
    KV_MoveJointGetInfo(&i);
    return i;
  }
  // Picks the joint in the workspace as the selection hands it over.
  int Pick(const char* name) {
    KDS_InputElem picked{};
    picked.kind = KDS_INPUT_MANIKIN;
    picked.payload.manikin.name = const_cast<char*>(name);
    KDS_InputList list{1, &picked};
    return KV_MoveJointPick(&list);
  }
  // The limit entry typed as a user does: its text, then its callback.
  int Type(const char* kind, char axis, const char* text, int code) {
    BdmSetString(Limit(kind, axis), DMA_content, 0, text);
    return KV_MoveJointETChanged(code);
  }
  TempDir profile_;
};

// The appearance: the range controls only in mode 1, with the status text
// of the current status; the plain mode hides them and refuses limit codes.
TEST_F(MoveJointRangesTest, ModesShowOrHideTheRangeControls) {
  KV_MotionRangesSetStatus(2);
  ASSERT_EQ(KV_MoveJointSelectInit(1), 0);
  const DM_ID shown[] = {Limit("Min", 'X'),
                         Limit("Max", 'Z'),
                         W("GB_MinMaxCopyBtn"),
                         W("GB_Misc"),
                         W("GB_Misc.PB_Reset"),
                         W("PB_Open"),
                         W("PB_Save"),
                         W("ST_Status"),
                         W("GB_Misc.MT_Flexibility"),
                         W("GB_Misc.CB_JointKeepSymetrical")};
  for (std::size_t i = 0; i < sizeof shown / sizeof shown[0]; ++i) {
    ASSERT_NE(shown[i], 0u) << i;
    EXPECT_TRUE(Visible(shown[i])) << i;
  }
  EXPECT_EQ(std::string(BdmGetStringEx(W("ST_Status"), DMA_text, 0, 0)),
            Text("TX_KV_MRStatusLoaded"));
  // The reset reads integer user data from the flexibility menu.
  const DM_ID menu = W("GB_Misc.MT_Flexibility");
  ASSERT_GT(BdmGetInteger(menu, DMA_itemcount, 0), 0);
  DM_Value v{};
  ASSERT_TRUE(DM_GetValue(menu, DMA_userdata, 1, &v, 0));
  EXPECT_EQ(v.type, DT_integer);

  ASSERT_EQ(KV_MoveJointSelectInit(0), 0);
  for (std::size_t i = 0; i < sizeof shown / sizeof shown[0]; ++i)
    EXPECT_FALSE(Visible(shown[i])) << i;
  ASSERT_EQ(KV_MoveJointSetJoint("GSL"), 0);
  const double upper = Limits("GSL").dofLimits[0][1];
  // Only 11..13 and 21..23 are limit entries; 14 is nobody's.
  EXPECT_EQ(KV_MoveJointETChanged(14), 1);
  EXPECT_EQ(Limits("GSL").dofLimits[0][1], upper);
}

// A limit typed into ET_MaxX narrows the range below the current angle:
// the kernel moves the joint, information 36 tells so, and the window shows
// the new limit and angle without an undo step of its own.
TEST_F(MoveJointRangesTest, TypedLimitNarrowsTheRangeAndMovesTheJoint) {
  long outside = 0;
  ASSERT_EQ(KVS_SetJointAngleLimits(man_, Joint("GSL"), DOF_X, -60, 60, &outside), KVSERR_OK);
  ASSERT_EQ(KV_MoveJointSelectInit(1), 0);
  ASSERT_EQ(Pick("GSL"), 0);
  ASSERT_NE(KV_MotionRangesCurrent(), nullptr);
  EXPECT_EQ(KV_MotionRangesCurrent()->generic, "GSL");
  EXPECT_EQ(Content(Limit("Max", 'X')), "60.0");
  // The joint to 40 through the window's angle entry.
  BdmSetString(W("GB_Box.X_Box.ET_AngleX"), DMA_content, 0, "40");
  ASSERT_EQ(KV_MoveJointETChanged(1), 0);
  ASSERT_NEAR(AngleX("GSL"), 40, 1e-6);
  boxes_.clear();

  EXPECT_EQ(Type("Max", 'X', "10", 21), 0);
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][1], 10);
  EXPECT_LE(AngleX("GSL"), 10 + 1e-9);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_INFO_36"));
  EXPECT_EQ(Content(Limit("Max", 'X')), "10.0");
  // The window took the joint again: its range and angle are the new ones.
  EXPECT_DOUBLE_EQ(Info().upper[0], 10);
  EXPECT_LE(Info().angle[0], 10 + 1e-9);
  EXPECT_EQ(KV_MotionRangesGetStatus(), 1);
  EXPECT_DOUBLE_EQ(KV_MotionRangesCurrent()->limits.dofLimits[0][1], 10);

  // Lower above upper: 349, the record and the entry restored.
  boxes_.clear();
  EXPECT_EQ(Type("Min", 'X', "20", 11), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, Text("TX_KV_ERR_349"));
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][0], -60);
  EXPECT_EQ(Content(Limit("Min", 'X')), "-60.0");

  // The copy button takes the angle into the lower limit.
  BdmSetString(W("GB_Box.X_Box.ET_AngleX"), DMA_content, 0, "-5");
  ASSERT_EQ(KV_MoveJointETChanged(1), 0);
  EXPECT_EQ(KV_MotionRangesButtonPressed(11), 0);
  EXPECT_DOUBLE_EQ(Limits("GSL").dofLimits[0][0], -5);
  EXPECT_EQ(Content(Limit("Min", 'X')), "-5.0");
}

// The keep-symmetrical check box, through its button code, makes a typed
// limit set the mirrored joint as the symmetry says.
TEST_F(MoveJointRangesTest, KeepSymmetricalSetsTheMirroredJoint) {
  int flags[3] = {0, 0, 0};
  ASSERT_EQ(SYM_GetSymmetricalInfo(man_, "GSL", flags), 0);
  ASSERT_EQ(KV_MoveJointSelectInit(1), 0);
  ASSERT_EQ(KV_MoveJointSetJoint("GSL"), 0);
  ASSERT_NE(KV_MotionRangesCurrent(), nullptr);  // the typed joint is the current record
  const double rightUpper = Limits("GSR").dofLimits[0][1];
  // Unticked: the other side stays.
  ASSERT_EQ(Type("Max", 'X', "31", 21), 0);
  EXPECT_DOUBLE_EQ(Limits("GSR").dofLimits[0][1], rightUpper);

  BdmSetBoolean(W("GB_Misc.CB_JointKeepSymetrical"), DMA_active, 0, 1);
  ASSERT_EQ(KV_MotionRangesButtonPressed(3), 0);
  ASSERT_EQ(Type("Min", 'X', "-10", 11), 0);
  ASSERT_EQ(Type("Max", 'X', "30", 21), 0);
  const t3DDof right = Limits("GSR");
  EXPECT_DOUBLE_EQ(right.dofLimits[0][0], flags[0] ? -30 : -10);
  EXPECT_DOUBLE_EQ(right.dofLimits[0][1], flags[0] ? 10 : 30);
}

// Close ends the mode through the window: no mode, window hidden, arcs gone.
TEST_F(MoveJointRangesTest, CloseEndsTheMode) {
  ASSERT_EQ(KV_MoveJointSelectInit(1), 0);
  ASSERT_EQ(KV_MoveJointSetJoint("GSL"), 0);
  ASSERT_EQ(Info().modeRuns, 1);
  const DM_ID window = DM_DialogPathToID(korvel_, 0, "W_KV_MoveJoint");
  ASSERT_TRUE(Visible(window));
  EXPECT_EQ(KV_MotionRangesButtonPressed(2), 0);
  EXPECT_EQ(Info().modeRuns, 0);
  EXPECT_EQ(Info().arcCount, 0);
  EXPECT_FALSE(Visible(window));
}

// The dialog's own actions: the Posture menu's item and the options'
// flexibility "Edit..." open the range mode, its Close button ends it.
TEST_F(MoveJointRangesTest, MenuItemAndEditButtonOpenCloseEnds) {
  for (const char* path : {"W_KV_Main.ME_Posture.MI_RangesOfMotion",
                           "W_KV_Options.GB_OptManModel.GB_Flexibility.PB_Edit"}) {
    const DM_ID opener = Id(path);
    ASSERT_NE(opener, 0u) << path;
    BdmSetBoolean(opener, DMA_sensitive, 0, 1);
    DM_BindFunctions(kCalls, sizeof kCalls / sizeof kCalls[0], 0, 0, 0);
    ASSERT_TRUE(DM_QueueEvent(opener, DM_EV_select, 0)) << path;
    DM_EventLoop(1);
    EXPECT_EQ(Info().modeRuns, 1) << path;
    EXPECT_TRUE(Visible(Limit("Max", 'X'))) << path;
    ASSERT_TRUE(DM_QueueEvent(W("PB_Close"), DM_EV_select, 0));
    DM_EventLoop(1);
    EXPECT_EQ(Info().modeRuns, 0) << path;
    EXPECT_FALSE(Visible(DM_DialogPathToID(korvel_, 0, "W_KV_MoveJoint"))) << path;
  }
}

// The optimal-angles table's jumps with the real tools: a joint opens the
// plain move-joint window set to it, the model start the rotation.
TEST_F(MoveJointRangesTest, OptimalAnglesJumpToTheWindowAndTheRotation) {
  KV_OptimalAnglesSetTools({KV_RotateManikin, KV_MoveJointSelectInit, KV_MoveJointSetJoint});
  ASSERT_EQ(KV_OptimalAnglesMoveJoint(Joint("GSL")), 0);
  EXPECT_EQ(Info().modeRuns, 1);
  EXPECT_EQ(Info().joint, Joint("GSL"));
  EXPECT_TRUE(Visible(DM_DialogPathToID(korvel_, 0, "W_KV_MoveJoint")));
  EXPECT_FALSE(Visible(Limit("Min", 'X')));
  KV_MoveJointSelectCancel();

  tListObject list{};
  ASSERT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
  long start = -1;
  for (long i = 0; i < list.joints.count && start < 0; ++i) {
    char* name = nullptr;
    ASSERT_EQ(KVS_MapId2Name(man_, MPM_JOINT, list.joints.ids[i], OF_GENERIC, &name), KVSERR_OK);
    long flag = 0;
    EXPECT_EQ(KVS_IsModelStart(man_, name, &flag), KVSERR_OK);
    StrFreeF2(&name, __FILE__, __LINE__);
    if (flag) start = list.joints.ids[i];
  }
  DestroyListObjectCont(&list, LT_JOINTS);
  ASSERT_NE(start, -1);
  ASSERT_EQ(KV_RotateRunning(), 0);
  EXPECT_EQ(KV_OptimalAnglesMoveJoint(start), 0);
  EXPECT_EQ(KV_RotateRunning(), 1);
  EXPECT_TRUE(Visible(DM_DialogPathToID(korvel_, 0, "W_KV_RotateManikin")));
  EXPECT_EQ(KV_RotateManClose(), 0);
}

}  // namespace KORVEL_UNITY_ID
