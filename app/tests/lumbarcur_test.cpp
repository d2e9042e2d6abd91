// The torso posture on the standard Man: the slider mapping, the lumbar
// curvature window (fields, refusals, questions, undo), the four lumbar
// curvature modes and their report data, the torso angle window and its arc
// against the closed form, and the task editor's torso angle fields.
#include "app/analysis/lumbarcur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/posture/optangle.h"
#include "app/posture/restriction.h"
#include "app/shell/autoanalysis.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/torsoangle.h"
#include "graphic/kdsarc.h"
#include "misc/report/analysis_reports.h"
#include "misc/tools/lumbar_symmetry.h"
#include "ngkernel/flat_interface/kvs.h"

namespace KORVEL_UNITY_ID {

// Drives the torso posture dialogs of the standard manikin as a user would and compares the
// kernel's state with the dialog's fields. A test writes a field or slider, calls the handler
// itself, then reads the result back from the kernel, the window, the undo count or the noted
// message boxes. The dialog code keeps state between calls, so the fixture resets it before and
// after each test. The tolerance of 0.05 applies where the kernel reaches a posture from a
// requested value; fields are compared as formatted text.
constexpr double kPi = 3.141592653589793;

// The tests share `messages_`, which grows until a test clears it, and `button_`, which decides
// how the next box is answered. Set `button_` before the call that opens the box.
class LumbarCurTest : public WorkspaceSceneTest {
 protected:
  void SetUp() override {
    WorkspaceSceneTest::SetUp();
    // A fatal failure in the base class's SetUp only leaves that function, so it is checked here
    // before the missing scene is used.
    if (HasFatalFailure()) return;
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    KV_LumbarCurvatureResetState();
    KV_OptimalAnglesResetState();
    // Every message box: its text noted, then button `button_` pressed.
    answer_ = [this](DM_ID box) {
      std::string text;
      const int count = BdmGetInteger(box, DMA_childcount, 0);
      // Child indices start at 1, so the loop runs up to and including `count`.
      for (int k = 1; k <= count; ++k) {
        DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
        if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
      }
      messages_.push_back(text);
      DM_QueueEvent(DM_PathToID(box, ("PB_Button" + std::to_string(button_)).c_str()), DM_EV_select,
                    0);
    };
  }
  void TearDown() override {
    // The dialog state, the update registry and the undo list go before the base class takes down
    // the scene they were used with.
    KV_LumbarCurvatureResetState();
    KV_OptimalAnglesResetState();
    KV_ClearUpdateRegistry();
    KV_DeInitUndoRedo();
    WorkspaceSceneTest::TearDown();
  }
  std::string Text(const char* path) {
    const char* t = BdmGetString(Id(path), DMA_content, 0);
    return t ? t : "";
  }
  void Type(const char* path, const char* text) { BdmSetString(Id(path), DMA_content, 0, text); }
  // Sets the slider's position alone; the test calls the scroll handler itself afterwards.
  void Slide(const char* path, int position) {
    KV_SetIntegerNoRule(Id(path), KV_GetUserAttribute(".curvalue"), 0, position);
  }
  static std::string Dlg(const char* name) {
    const char* t = KV_GetStringFromISA(name);
    return t ? t : "";
  }
  // Looks for the dialog's text inside each noted box text, so other static texts of the same box
  // do no harm. It covers everything noted since the last clear; a test expecting the same message
  // twice must clear `messages_` in between.
  bool Shown(const char* name) {
    const std::string want = Dlg(name);
    for (const std::string& m : messages_)
      if (m.find(want) != std::string::npos) return true;
    return false;
  }
  // Returns minimum, maximum and current curvature through pointers because ASSERT macros need a
  // void function. A failure here leaves only this helper, and the calling test goes on.
  void TL(double* mn, double* mx, double* v) {
    long s = 0;
    ASSERT_EQ(KVS_GetTLCData(man_, mn, mx, v, &s), KVSERR_OK);
  }
  // The counterpart of TL for the torso angle; `state` may be null when the caller has no use for
  // it.
  void Torso(double* mn, double* mx, double* v, long* state = nullptr) {
    long s = 0;
    ASSERT_EQ(KVS_GetTorsoAngleData(man_, mn, mx, v, &s), KVSERR_OK);
    if (state) *state = s;
  }
  // Takes one of the kernel's list functions, so a single helper counts every kind of restriction.
  // The count is copied before the list's contents are destroyed.
  int Count(long (*list)(long, tRestrictionList*)) {
    tRestrictionList l{};
    EXPECT_EQ(list(man_, &l), KVSERR_OK);
    const int n = l.count;
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&l), LT_RESTRICTIONS);
    return n;
  }
  // Flattens the joint angles to three numbers per joint, so two postures can be compared with a
  // plain ==.
  std::vector<double> Angles() {
    tJointAngleList l{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &l), KVSERR_OK);
    std::vector<double> a;
    for (int i = 0; i < l.count; ++i) a.insert(a.end(), l.angles[i], l.angles[i] + 3);
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&l), LT_JOINTS);
    return a;
  }
  // Bends the lumbar joints beyond the curvature's maximum.
  void OverBend() {
    double mn = 0, mx = 0, v = 0;
    TL(&mn, &mx, &v);
    long joints[4];
    double z[4];
    // Asks for the joint angles belonging to the maximum curvature, as a base to go beyond.
    ASSERT_EQ(KVS_CalcTLCJointZAngles(man_, mx, joints, z), KVSERR_OK);
    for (int i = 0; i < 4; ++i) {
      // An entry of -1 stands for no joint and is skipped.
      if (joints[i] == -1) continue;
      t3DAngle a = {};
      ASSERT_EQ(KVS_GetJointAngles(man_, joints[i], &a), KVSERR_OK);
      // Only the third component changes. The added 3 takes the sign of the angle, so the bend
      // grows in either direction: 10 becomes 19 and -10 becomes -19.
      a[2] = 1.6 * z[i] + (z[i] >= 0 ? 3 : -3);
      ASSERT_EQ(KVS_MoveJoint(man_, joints[i], &a, AM_ABSOLUTE), KVSERR_OK);
    }
    TL(&mn, &mx, &v);
    // The tests using this helper rely on the curvature really being above the maximum, so that is
    // checked here.
    ASSERT_GT(v, mx);
  }
  std::vector<std::string> messages_;
  int button_ = 1;  // 1 OK, 2 Cancel
};

// The mode functions as the program binds them (the shell core's tests
// have no binding table).
template <int (*F)(int)>
DM_Boolean Bound(DM_UInt argc, const DM_Value* argv, DM_Value* retval) {
  // A missing or non-integer argument counts as 0, the value that switches a mode off.
  const int rc = F(argc > 0 && argv[0].type == DT_integer ? argv[0].value.integer : 0);
  if (retval) {
    retval->type = DT_integer;
    retval->value.integer = rc;
  }
  // The call itself counts as successful even when F fails; F's code reaches the rule only through
  // `retval`.
  return DM_TRUE;
}

constexpr const char* kTL = "W_KV_SetLumbarCurvature.ET_EingabeTL";
constexpr const char* kTorsoField = "W_KV_SetLumbarCurvature.ET_EingabeTorsoWinkel";
constexpr const char* kGroup = "W_KV_Restriction.GB_TorsoPosture";

TEST(LumbarSliderMapping, PositionsAndValues) {
  struct Case {
    double value;
    int position;
  } cases[] = {{-20, 0}, {40, 1000}, {10, 500}, {-19.99, 0}, {39.99, 999}};
  // The range of 60 is spread over 1000 steps, so 10 gives 30 / 60 * 1000 = 500. Fractions are cut
  // off, not rounded: 39.99 gives 999.83 and so 999, which keeps the end position for the maximum
  // itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(KV_LumbarSliderPosition(c.value, -20, 40, 0, 1000), c.position);
  }
  EXPECT_EQ(KV_LumbarSliderValue(1000, -20, 40, 0, 1000), 40.0);
  // Positions outside the slider's range are held at the nearer limit, here 1200 at 40 and below
  // -5 at -20.
  EXPECT_EQ(KV_LumbarSliderValue(1200, -20, 40, 0, 1000), 40.0);
  EXPECT_EQ(KV_LumbarSliderValue(0, -20, 40, 0, 1000), -20.0);
  EXPECT_EQ(KV_LumbarSliderValue(-5, -20, 40, 0, 1000), -20.0);
  EXPECT_DOUBLE_EQ(KV_LumbarSliderValue(250, -20, 40, 0, 1000), -5.0);
  // The slider need not start at 0: 150 lies a quarter of the way from 100 to 300, so the value is
  // -20 + 0.25 * 60 = -5.
  EXPECT_DOUBLE_EQ(KV_LumbarSliderValue(150, -20, 40, 100, 300), -5.0);
}

// The window's fields and limits, the slider at its maximum, a refused
// value, and one undo entry only for an opening with changes.
TEST_F(LumbarCurTest, WindowMovesTheManikin) {
  ASSERT_EQ(KV_LumbarCurvatureOpen(), 0);
  // The standard posture has to open without questions, otherwise the checks below would start
  // from a corrected posture.
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_SetLumbarCurvature"), DMA_visible, 0));
  double mn = 0, mx = 0, v = 0;
  TL(&mn, &mx, &v);
  char t[40];
  // The field shows two decimals, the limit labels one, hence the different formatting below.
  StrFromDoubleDP(t, sizeof t, v, 2);
  EXPECT_EQ(Text(kTL), t);
  StrFromDoubleDP(t, sizeof t, mx, 1);
  EXPECT_EQ(
      std::string(BdmGetStringEx(Id("W_KV_SetLumbarCurvature.ST_MaxWertKyphotic"), DMA_text, 0, 0)),
      t);
  ASSERT_EQ(KV_LumbarCurvatureClose(), 0);
  EXPECT_EQ(KV_UndoCount(), 0) << "no change, no entry";

  // Taken after the first, unchanged opening and compared again once the single undo has run.
  const std::vector<double> before = Angles();
  ASSERT_EQ(KV_LumbarCurvatureOpen(), 0);
  Slide("W_KV_SetLumbarCurvature.SB_ReglerTL", 1000);
  ASSERT_EQ(KV_LumbarCurvatureSBScroll(1), 0);
  StrFromDoubleDP(t, sizeof t, mx, 2);
  EXPECT_EQ(Text(kTL), t);
  TL(&mn, &mx, &v);
  EXPECT_NEAR(v, mx, 0.05);

  // One above the maximum must be refused. The slider still stands at its end, so the field has to
  // return to the maximum.
  StrFromDoubleDP(t, sizeof t, mx + 1, 2);
  Type(kTL, t);
  ASSERT_EQ(KV_LumbarCurvatureETChanged(1), 0);
  EXPECT_TRUE(Shown("TX_KV_ERR_43"));
  StrFromDoubleDP(t, sizeof t, mx, 2);
  EXPECT_EQ(Text(kTL), t) << "set back from the slider";

  Type(kTL, "abc");
  // Without clearing, the message from the refused number above would satisfy the next check.
  messages_.clear();
  ASSERT_EQ(KV_LumbarCurvatureETChanged(1), 0);
  EXPECT_TRUE(Shown("TX_KV_ERR_43"));

  // A quarter of the way into the range, well away from both limits and from the slider's present
  // position.
  const double target = mn + 0.25 * (mx - mn);
  StrFromDoubleDP(t, sizeof t, target, 2);
  Type(kTL, t);
  ASSERT_EQ(KV_LumbarCurvatureETChanged(1), 0);
  TL(&mn, &mx, &v);
  EXPECT_NEAR(v, target, 0.05);

  ASSERT_EQ(KV_LumbarCurvatureSetDefault(), 0);
  double def = 0;
  KV_LumbarCurvatureGetDefTL(&def);
  TL(&mn, &mx, &v);
  EXPECT_NEAR(v, def, 0.05);

  ASSERT_EQ(KV_LumbarCurvatureClose(), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_SetLumbarCurvature"), DMA_visible, 0));
  // The slider, the typed value and the default were three changes, but one opening of the window
  // gives one entry.
  ASSERT_EQ(KV_UndoCount(), 1);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_EQ(Angles(), before);
}

// A curvature beyond its limits asks question 57: OK moves the manikin to
// the limit, Cancel leaves it and closes the window.
TEST_F(LumbarCurTest, CurvatureOutsideItsLimits) {
  OverBend();
  const std::vector<double> bent = Angles();
  button_ = 2;
  // Cancelling question 57 makes the opening return 1, whereas cancelling the pelvis question in
  // the next test returns 0.
  EXPECT_EQ(KV_LumbarCurvatureOpen(), 1);
  EXPECT_TRUE(Shown("TX_KV_QUE_57"));
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_SetLumbarCurvature"), DMA_visible, 0));
  EXPECT_EQ(Angles(), bent);

  button_ = 1;
  // Question 57 was already noted by the cancelled opening, so it is cleared to prove that it is
  // asked again.
  messages_.clear();
  ASSERT_EQ(KV_LumbarCurvatureOpen(), 0);
  EXPECT_TRUE(Shown("TX_KV_QUE_57"));
  double mn = 0, mx = 0, v = 0;
  TL(&mn, &mx, &v);
  EXPECT_NEAR(v, mx, 0.05);
  ASSERT_EQ(KV_LumbarCurvatureClose(), 0);
  // The move to the limit counts as a change although nothing was edited in the window; the
  // cancelled opening added no entry.
  EXPECT_EQ(KV_UndoCount(), 1);
}

// A tilted pelvis asks question 56; Cancel restores the posture.
TEST_F(LumbarCurTest, PelvisCorrection) {
  // Gives origin and angles of the start element as six numbers, so position and tilt are compared
  // together.
  auto pelvis = [&] {
    t3DPoint o{};
    t3DAngle a = {};
    EXPECT_EQ(KVS_GetStartElementCoordSys(man_, &o, &a), KVSERR_OK);
    return std::vector<double>{o.x, o.y, o.z, a[0], a[1], a[2]};
  };
  {
    t3DPoint o{};
    t3DAngle a = {};
    ASSERT_EQ(KVS_GetStartElementCoordSys(man_, &o, &a), KVSERR_OK);
    // The angles are in radians, so the tilt of 20 degrees is written as about 0.349.
    a[1] = 20 * kPi / 180;
    ASSERT_EQ(KVS_SetStartElementCoordSys(man_, &o, &a), KVSERR_OK);
  }
  // Read back from the kernel instead of using the values written, so the exact comparison after
  // Cancel is not disturbed by a conversion in between.
  const std::vector<double> tilted = pelvis();
  button_ = 2;
  EXPECT_EQ(KV_LumbarCurvatureOpen(), 0);
  EXPECT_TRUE(Shown("TX_KV_QUE_56"));
  EXPECT_EQ(pelvis(), tilted) << "Cancel restores the saved posture";
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_SetLumbarCurvature"), DMA_visible, 0));
  button_ = 1;
  ASSERT_EQ(KV_LumbarCurvatureOpen(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_SetLumbarCurvature"), DMA_visible, 0));
  EXPECT_NE(pelvis(), tilted);
  ASSERT_EQ(KV_LumbarCurvatureClose(), 0);
  EXPECT_EQ(KV_UndoCount(), 1) << "the correction is a change";
}

// The four modes through the task editor's rule, with the report record.
TEST_F(LumbarCurTest, Modes) {
  ASSERT_EQ(KV_LumbarCurvatureOpen(), 0);
  ASSERT_EQ(KV_InitRestrict(), 0);
  // The window's field is the source of the value expected in the report further down.
  const std::string tl = Text(kTL);
  // Fetches a fresh record at each call, so every check sees the mode set just before it.
  auto report = [&] {
    tKVLumbarData d{};
    EXPECT_EQ(KV_GetTLCDataForReport(&d), 0);
    return d;
  };
  static const DM_FuncMap kModes[] = {
      {"KV_LumbarCurFixJointsForMove", Bound<KV_LumbarCurFixJointsForMove>, nullptr},
      {"KV_LumbarCurvatureFuzzy", Bound<KV_LumbarCurvatureFuzzy>, nullptr},
      {"KV_LumbarCurvatureOptimize", Bound<KV_LumbarCurvatureOptimize>, nullptr}};
  // The rule TLCSetMode calls these functions by name, so they must be bound before its first
  // call.
  DM_BindFunctions(kModes, 3, 0, 0, 0);
  auto rule = [&](int mode) {
    DM_Value arg{};
    arg.type = DT_integer;
    arg.value.integer = mode;
    DM_Value out{};
    out.type = DT_integer;
    // Preset to -1, so a rule that returns nothing cannot pass for the success value 0.
    out.value.integer = -1;
    EXPECT_TRUE(DM_CallRule(korvel_, "TLCSetMode", 1, &arg, &out)) << DM_ErrMsgText(DM_E_RULE, 0);
    return static_cast<int>(out.value.integer);
  };
  // The user-defined optimal angles hold every joint; the model stays.
  long model = 0;
  ASSERT_EQ(KVS_GetPostureModel(man_, &model), KVSERR_OK);
  ASSERT_NE(model, PM_USERDEF);
  ASSERT_EQ(KV_OptimalAnglesUpdate(), 0);
  ASSERT_EQ(KV_OptimalAnglesApply(), 0);
  // Applying the optimal angles may change the posture model, so the first one is put back; the
  // last part of the test expects exactly this model again.
  ASSERT_EQ(KVS_SetPostureModel(man_, model), KVSERR_OK);
  EXPECT_EQ(report().mode, 0);
  BdmSetBoolean(Id((std::string(kGroup) + ".GB_LumbarCurvature.GB_TLCOnOff.RB_On").c_str()),
                DMA_active, 0, 1);
  ASSERT_EQ(rule(1), 0);
  EXPECT_EQ(Count(KVS_GetLumbSpineFixRestri), 1);
  EXPECT_EQ(report().mode, 1);
  double value = 0;
  // The report is compared with the number parsed from the field's two-decimal text, not with the
  // kernel's unrounded curvature.
  ASSERT_EQ(StrToDouble(tl.c_str(), &value), 0);
  EXPECT_DOUBLE_EQ(report().value, value);
  // The batch hands the same setting to the restriction reports.
  ASSERT_EQ(KV_AutoAnalysisSetTLCData(), 0);
  const auto* handed = static_cast<const tKVLumbarData*>(KV_GetTLCData());
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(handed->on, 1);
  EXPECT_EQ(handed->mode, 1);
  EXPECT_DOUBLE_EQ(handed->value, value);
  // Withdraws the handed record, so later code does not find this test's setting.
  KV_SetTLCData(nullptr);

  // Goes from mode 1 straight to 3 without passing 0; the rule itself has to switch the earlier
  // mode off.
  ASSERT_EQ(rule(3), 0);
  EXPECT_EQ(Count(KVS_GetLumbSpineFixRestri), 0) << "the fixed mode was switched off";
  EXPECT_EQ(Count(KVS_GetLumbCurvRestri), 1);
  EXPECT_EQ(report().mode, 3);

  ASSERT_EQ(rule(2), 0);
  EXPECT_EQ(Count(KVS_GetLumbCurvRestri), 0);
  EXPECT_TRUE(Shown("TX_KV_INFO_49"));
  long fuzzy = 0;
  ASSERT_EQ(KVS_GetPostureModel(man_, &fuzzy), KVSERR_OK);
  // Fuzzy mode works through user-defined optimal angles, so the kernel's posture model changes
  // along with it.
  EXPECT_EQ(fuzzy, PM_USERDEF);
  EXPECT_EQ(report().mode, 2);

  ASSERT_EQ(rule(0), 0);
  long back = 0;
  ASSERT_EQ(KVS_GetPostureModel(man_, &back), KVSERR_OK);
  EXPECT_EQ(back, model) << "the earlier posture model is set back";
  EXPECT_EQ(report().mode, 0);
  EXPECT_EQ(Text((std::string(kGroup) + ".GB_LumbarCurvature.ET_LumbarCurvature").c_str()), "---");
  EXPECT_EQ(report().value, 0.0);
}

// Fuzzy under a user-defined model: the earlier optimal angles come back;
// message 49 is not shown again once its box was ticked.
TEST_F(LumbarCurTest, FuzzyUnderUserDefinedModel) {
  ASSERT_EQ(KV_LumbarCurvatureOpen(), 0);
  double mn = 0, mx = 0, v = 0, tmn = 0, tmx = 0, torso = 0;
  TL(&mn, &mx, &v);
  Torso(&tmn, &tmx, &torso);
  ASSERT_EQ(KV_OptimalAnglesUpdate(), 0);
  // Moves to a fifth of the curvature range before applying, so the user-defined optimal angles
  // differ from those the later fuzzy step takes at four fifths.
  ASSERT_EQ(KV_LumbarCurvatureSet(man_, mn + 0.2 * (mx - mn), torso), 0);
  TL(&mn, &mx, &v);
  ASSERT_EQ(KV_OptimalAnglesApply(), 0);
  long model = 0;
  ASSERT_EQ(KVS_GetPostureModel(man_, &model), KVSERR_OK);
  ASSERT_EQ(model, PM_USERDEF);
  long joints[4];
  double z[4];
  // Called for the joint numbers; the angles in `z` are not used afterwards.
  ASSERT_EQ(KVS_CalcTLCJointZAngles(man_, v, joints, z), KVSERR_OK);
  t3DAngle first{}, base{};
  ASSERT_EQ(KVS_GetOptimalAngles(man_, joints[0], &first, &base), KVSERR_OK);
  // The info box's check box ticked.
  answer_ = [this](DM_ID box) {
    messages_.push_back("box");
    const int count = BdmGetInteger(box, DMA_childcount, 0);
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_checkbox) BdmSetBoolean(c, DMA_active, 0, 1);
    }
    DM_QueueEvent(DM_PathToID(box, "PB_Button1"), DM_EV_select, 0);
  };
  ASSERT_EQ(KV_LumbarCurvatureSet(man_, mn + 0.8 * (mx - mn), torso), 0);
  ASSERT_EQ(KV_LumbarCurvatureFuzzy(1), 0);
  EXPECT_EQ(messages_.size(), 1u);
  t3DAngle changed{};
  ASSERT_EQ(KVS_GetOptimalAngles(man_, joints[0], &changed, &base), KVSERR_OK);
  // Proves that fuzzy mode did overwrite the optimal angle; otherwise the restore check below
  // would pass without anything having been restored.
  EXPECT_GT(std::fabs(changed[2] - first[2]), 1e-6);
  ASSERT_EQ(KV_LumbarCurvatureFuzzy(0), 0);
  t3DAngle restored{};
  ASSERT_EQ(KVS_GetOptimalAngles(man_, joints[0], &restored, &base), KVSERR_OK);
  EXPECT_NEAR(restored[2], first[2], 1e-9);
  ASSERT_EQ(KV_LumbarCurvatureFuzzy(1), 0);
  EXPECT_EQ(messages_.size(), 1u) << "message 49 stays away";
}

TEST_F(LumbarCurTest, ClearAllClosesAndRemoves) {
  ASSERT_EQ(KV_LumbarCurvatureOpen(), 0);
  ASSERT_EQ(KV_LumbarCurFixJointsForMove(1), 0);
  ASSERT_EQ(KV_LumbarCurvatureOptimize(1), 0);
  // One call has to remove both kinds of restriction, close the window and blank the task editor's
  // field.
  ASSERT_EQ(KV_LumbarCurvatureNew(), 0);
  EXPECT_EQ(Count(KVS_GetLumbSpineFixRestri), 0);
  EXPECT_EQ(Count(KVS_GetLumbCurvRestri), 0);
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_SetLumbarCurvature"), DMA_visible, 0));
  EXPECT_EQ(Text((std::string(kGroup) + ".GB_LumbarCurvature.ET_LumbarCurvature").c_str()), "---");
}

// The arc against the closed form for three torso angles; showing twice
// replaces it; hiding removes it.
TEST_F(LumbarCurTest, TorsoAngleArc) {
  auto point = [&](const char* name) {
    long id = 0;
    t3DPoint p{};
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK);
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  };
  // The angles cover the limit case 0 and both signs, since the arc's ends and style depend on the
  // sign.
  for (double angle : {0.0, 30.0, -15.0}) {
    SCOPED_TRACE(angle);
    ASSERT_EQ(KV_LumbarCurvatureSetTorsoAngle(man_, angle), 0);
    // The expected arc is built from the angle the manikin really took, which may differ slightly
    // from the requested one.
    double mn = 0, mx = 0, a = 0;
    Torso(&mn, &mx, &a);
    ASSERT_NEAR(a, angle, 0.05);
    ASSERT_EQ(KV_TorsoAngleShow(1), 0);
    KDS_CircleDef c{};
    int style[2] = {-1, -1}, graph = 0;
    ASSERT_TRUE(KV_TorsoAngleArcRecord(&c, style, &graph));
    const t3DPoint centre = point("GHZ"), p = point("PTN");
    // The arc lies in the x-z plane through the centre, so a difference in y does not enter the
    // radius.
    EXPECT_DOUBLE_EQ(c.radius, std::hypot(p.x - centre.x, p.z - centre.z));
    // The arc's angle is counted from the x axis towards z, so upright is 90 degrees. A torso
    // angle of 30 gives 60 degrees, and -15 gives 105.
    const double from = (90 - a) * kPi / 180;
    // The start must not lie beyond the end, so the ends swap with the sign: 60 to 90 degrees for
    // 30, but 90 to 105 for -15. At 0 both ends fall near 90 and the arc still has a record.
    if (angle >= 0) {
      EXPECT_DOUBLE_EQ(c.start, from);
      EXPECT_DOUBLE_EQ(c.end, kPi / 2);
      EXPECT_EQ(style[0], 0);
      EXPECT_EQ(style[1], 2);
    } else {
      EXPECT_DOUBLE_EQ(c.start, kPi / 2);
      EXPECT_DOUBLE_EQ(c.end, from);
      EXPECT_EQ(style[0], 1);
      EXPECT_EQ(style[1], 1);
    }
    EXPECT_EQ(c.centre[0], centre.x);
    EXPECT_EQ(c.centre[1], centre.y);
    EXPECT_EQ(c.centre[2], centre.z);
    EXPECT_EQ((std::vector<double>(c.axis1, c.axis1 + 3)), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ((std::vector<double>(c.axis2, c.axis2 + 3)), (std::vector<double>{0, 0, 1}));
    KDS_Arc3DHandle record = KV_DisplayArc3DRecord(graph);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(KDS_Arc3D_IsDisplayed(record, workspace_->workstation), 1);
    // Showing again replaces the arc.
    ASSERT_EQ(KV_TorsoAngleShow(1), 0);
    int again = 0;
    // Null is accepted for outputs not wanted; the return value alone tells whether an arc exists.
    ASSERT_TRUE(KV_TorsoAngleArcRecord(nullptr, nullptr, &again));
    EXPECT_NE(again, graph);
    EXPECT_EQ(KV_DisplayArc3DRecord(graph), nullptr) << "the first arc is gone";
    ASSERT_EQ(KV_TorsoAngleShow(0), 0);
    EXPECT_FALSE(KV_TorsoAngleArcRecord(nullptr, nullptr, nullptr));
    EXPECT_EQ(KV_DisplayArc3DRecord(again), nullptr);
  }
}

// The torso angle window: the slider, a refused value, and undo only
// after changes.
TEST_F(LumbarCurTest, TorsoAngleWindow) {
  ASSERT_EQ(KV_TorsoAngleInit(), 0);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_SetTorsoAngle"), DMA_visible, 0));
  ASSERT_EQ(KV_TorsoAngleClose(), 0);
  EXPECT_EQ(KV_UndoCount(), 0);
  ASSERT_EQ(KV_TorsoAngleInit(), 0);
  double mn = 0, mx = 0, a = 0;
  Torso(&mn, &mx, &a);
  // Position 0 is the lower end, so the manikin has to go to its minimum torso angle.
  Slide("W_KV_SetTorsoAngle.SB_TorsoAngle", 0);
  ASSERT_EQ(KV_TorsoAngleScroll(), 0);
  Torso(&mn, &mx, &a);
  EXPECT_NEAR(a, mn, 0.05);
  char t[40];
  StrFromDoubleDP(t, sizeof t, mx + 5, 2);
  Type("W_KV_SetTorsoAngle.ET_TorsoAngle", t);
  // A refused value returns the message number 43 here, while the lumbar window's edit handler
  // returns 0 after showing the same message.
  EXPECT_EQ(KV_TorsoAngleEdit(), 43);
  EXPECT_TRUE(Shown("TX_KV_ERR_43"));
  StrFromDoubleDP(t, sizeof t, a, 2);
  EXPECT_EQ(Text("W_KV_SetTorsoAngle.ET_TorsoAngle"), t) << "refilled from the manikin";
  Type("W_KV_SetTorsoAngle.ET_TorsoAngle", "10");
  ASSERT_EQ(KV_TorsoAngleEdit(), 0);
  Torso(&mn, &mx, &a);
  EXPECT_NEAR(a, 10, 0.05);
  ASSERT_EQ(KV_TorsoAngleClose(), 0);
  // The scroll and the accepted edit together give one entry; the refused value adds none.
  EXPECT_EQ(KV_UndoCount(), 1);
}

// The task editor's torso angle fields: the clamp with and without message
// 367, clearing, the state, and two restrictions in the task.
TEST_F(LumbarCurTest, TorsoAngleFields) {
  ASSERT_EQ(KV_InitRestrict(), 0);
  const std::string g = std::string(kGroup) + ".GB_TorsoAngle.";
  const std::string fix = g + "GB_TorsoAngleValues.ET_FixTorsoAngle";
  const std::string dist = g + "GB_TorsoAngleValues.ET_TorsoAngleDistance";
  const std::string state = g + "MT_TorsoAngleState";
  double mn = 0, mx = 0, a = 0;
  Torso(&mn, &mx, &a);
  EXPECT_NE(std::string(BdmGetStringEx(
                Id((g + "GB_TorsoAngleValues.ST_FixedValueDegreeLimit").c_str()), DMA_text, 0, 0)),
            "");
  // Gives the angle of the last restriction in the list, or -1e9, far from any real angle, when
  // there is none. The value is read before the list is destroyed.
  auto target = [&] {
    tRestrictionList l{};
    EXPECT_EQ(KVS_GetTorsoAngleRestri(man_, &l), KVSERR_OK);
    const double v = l.count ? static_cast<tTorsoAngleRestri*>(l.entries)[l.count - 1].angle : -1e9;
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&l), LT_RESTRICTIONS);
    return v;
  };
  // Offsets count from the maximum; subtracting mx - mn moves the case to the minimum. Values
  // 0.004 outside a limit are clamped silently, those 0.006 outside with the message. Rounding to
  // two decimals shifts a limit by at most 0.005, so a limit typed as displayed stays within that
  // margin.
  struct Case {
    double offset;
    bool message;
  } cases[] = {
      {0.004, false}, {0.006, true}, {-0.004 - (mx - mn), false}, {-0.006 - (mx - mn), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    messages_.clear();
    char t[40];
    // Four decimals keep the offset visible; the rounding of at most 0.00005 is too small to move
    // a case across the message's threshold.
    std::snprintf(t, sizeof t, "%.4f", mx + c.offset);
    Type(fix.c_str(), t);
    ASSERT_EQ(KV_FixTorsoAngleModified(), 0);
    EXPECT_EQ(Shown("TX_KV_ERR_367"), c.message);
    // Stays at 1 through all four cases, so editing with a single restriction replaces it instead
    // of adding another.
    EXPECT_EQ(Count(KVS_GetTorsoAngleRestri), 1);
    const double want = c.offset > 0 ? mx : mn;
    EXPECT_NEAR(target(), want, 1e-9);
    // The distance is shown without sign, as the gap between the manikin's present angle and the
    // clamped value.
    StrFromDoubleDP(t, sizeof t, std::fabs(a - want), 2);
    EXPECT_EQ(Text(dist.c_str()), t);
    EXPECT_TRUE(BdmGetBoolean(Id(state.c_str()), DMA_sensitive, 0));
  }
  Type(fix.c_str(), "x");
  EXPECT_EQ(KV_FixTorsoAngleModified(), 1);
  EXPECT_TRUE(Shown("TX_KV_ERR_8002"));

  // The second entry of the state menu blanks the distance, and the first brings it back without
  // the fixed value being typed again.
  BdmSetInteger(Id(state.c_str()), DMA_activeitem, 0, 2);
  ASSERT_EQ(KV_UpdateTorsoAngleState(), 0);
  EXPECT_EQ(Text(dist.c_str()), "---");
  BdmSetInteger(Id(state.c_str()), DMA_activeitem, 0, 1);
  ASSERT_EQ(KV_UpdateTorsoAngleState(), 0);
  EXPECT_NE(Text(dist.c_str()), "---");

  // An empty field is a request to remove the restriction, not an error like the text above, and
  // it returns 0.
  Type(fix.c_str(), "");
  ASSERT_EQ(KV_FixTorsoAngleModified(), 0);
  EXPECT_EQ(Count(KVS_GetTorsoAngleRestri), 0);
  EXPECT_FALSE(BdmGetBoolean(Id(state.c_str()), DMA_sensitive, 0));
  EXPECT_EQ(Text(fix.c_str()).find_first_not_of(' '), std::string::npos) << "blank";

  // Two restrictions: the edit keeps both and defines a third.
  long id = 0;
  // The list is empty at this point, so the two definitions here and the edit make three.
  ASSERT_EQ(KVS_DefineTorsoAngleRestri(man_, 5, "", &id), KVSERR_OK);
  ASSERT_EQ(KVS_DefineTorsoAngleRestri(man_, 6, "", &id), KVSERR_OK);
  Type(fix.c_str(), "7");
  EXPECT_EQ(KV_FixTorsoAngleModified(), 0);
  EXPECT_EQ(Count(KVS_GetTorsoAngleRestri), 3);
  EXPECT_EQ(Text(fix.c_str()), "7.00");

  ASSERT_EQ(KV_CurTorsoAngleAsFixedValue(), 0);
  EXPECT_EQ(Count(KVS_GetTorsoAngleRestri), 4) << "a longer list is not changed";
  // The fixed value has just been taken from the present angle, so no distance remains.
  EXPECT_EQ(Text(dist.c_str()), "0.00");
}

TEST_F(LumbarCurTest, TorsoPostureReportData) {
  tTorsoPostureReportData d{};
  int lumbarValid = 0, torsoValid = 0;
  double torso = 0;
  // Each value comes with its own validity flag, to be checked before the value is used.
  ASSERT_EQ(KV_GetPlainTorsoPostureDataForReport(&d, &lumbarValid, &torso, &torsoValid), 0);
  double mn = 0, mx = 0, v = 0;
  Torso(&mn, &mx, &v);
  EXPECT_EQ(torsoValid, 1);
  // Compared exactly: the report has to pass on the kernel's numbers unrounded, unlike the
  // two-decimal fields.
  EXPECT_EQ(torso, v);
  TL(&mn, &mx, &v);
  EXPECT_EQ(lumbarValid, 1);
  EXPECT_EQ(d.lumbarCurvature, v);
}

}  // namespace KORVEL_UNITY_ID
