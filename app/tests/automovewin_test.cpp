// The automatic-movement window on the seated reach (hip point and feet
// fixed, the right hand's grasp point held ahead of the hip): a start
// computes what KV_AutoMove computes and is one undo step; stops before and
// during the computation; the pre-positioning question; the restriction
// states against counts made here from the kernel's lists; the result files
// against lines formatted here from the kernel's values; the equilibrium
// field after computations with the force-based posture model.
#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/kvdlgutil.h"
#include "app/core/undoredo.h"
#include "app/posture/restriction.h"
#include "app/posture/restrutil.h"
#include "app/shell/automove.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/shell/restrstate.h"
#include "app/tests/shell_fixture.h"
#include "base/baseutils.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_failure.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

DM_Boolean StopFn(DM_UInt, const DM_Value*, DM_Value* retval) {
  KV_StopAutoMove();
  if (retval) retval->type = DT_void;
  return DM_TRUE;
}

class AutMovWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    static const DM_FuncMap kStop[] = {{"KV_StopAutoMove", StopFn, nullptr}};
    DM_BindFunctions(kStop, 1, 0, 0, 0);
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    ASSERT_EQ(KVS_SetPostureModel(man_, PM_CAR), KVSERR_OK);
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
    for (const char* box : {"CB_ConsiderSeatInteraction", "CB_CheckSelfPenetration",
                            "CB_OptComfort", "CB_PrePosition"})
      Check(box, std::strcmp(box, "CB_OptComfort") == 0);
    answer_ = [this](DM_ID box) { Answer(box); };
  }
  void TearDown() override {
    Tcl_DeleteInterp(interp_);
    KV_MacroRecordDiscard();
    KV_DeInitUndoRedo();
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  std::string Eval(const std::string& script) {
    const int rc = Tcl_Eval(interp_, script.c_str());
    return rc == TCL_OK ? Tcl_GetStringResult(interp_) : "error";
  }
  void Check(const char* box, bool on) {
    BdmSetBoolean(Id((std::string("W_KV_AutomaticMovement.GB_Options.") + box).c_str()), DMA_active,
                  0, on ? 1 : 0);
  }
  bool Checked(const char* box) {
    return BdmGetBoolean(Id((std::string("W_KV_AutomaticMovement.GB_Options.") + box).c_str()),
                         DMA_active, 0);
  }
  // Every message box: its text lines kept, "Yes" pressed where there is
  // one, else the first button.
  void Answer(DM_ID box) {
    std::string text;
    const int count = BdmGetInteger(box, DMA_childcount, 0);
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
    }
    messages_.push_back(text);
    int press = 1;
    for (int k = 1; k <= 5; ++k) {
      DM_ID b = DM_PathToID(box, ("PB_Button" + std::to_string(k)).c_str());
      if (b && BdmGetBoolean(b, DMA_visible, 0) &&
          std::string(BdmGetStringEx(b, DMA_text, 0, 0)) == answerText_)
        press = k;
    }
    DM_QueueEvent(DM_PathToID(box, ("PB_Button" + std::to_string(press)).c_str()), DM_EV_select, 0);
  }
  // The pre-positioning question with its reason, as the dialog file words it.
  static std::string Asked(const std::string& why) {
    std::string text = Text("TX_KV_QUE_72");
    const std::size_t at = text.find("%1%");
    return at == std::string::npos ? text : text.replace(at, 3, why);
  }
  static std::string Text(const char* name) {
    const char* text = KV_GetStringFromISA(name);
    return text ? text : "";
  }
  // The stop button pressed in the n-th pass of the event loop from now.
  void StopAtPass(int n) {
    DM_ID window = T("W_StopPasses"), counter = T("W_StopPasses.ST_Passes");
    BdmSetInteger(window, DMA_userdata, 0, n);
    BdmSetInteger(counter, DMA_userdata, 0, 0);
    DM_QueueExtEvent(counter, 0, 7302, nullptr, 0);
  }
  int Passes() { return BdmGetInteger(T("W_StopPasses.ST_Passes"), DMA_userdata, 0); }

  t3DPoint At(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }
  // The seated reach's task.
  void SeatedReach() {
    ASSERT_EQ(Eval("FixHPoint 0"), "0");
    for (const char* point : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"})
      ASSERT_EQ(Eval(std::string("FixManPoint 0 ") + point), "0");
    ASSERT_EQ(Eval("DefineFixationRestriction RG1R_0_6 {400.0, -250.0, 350.0}"), "0");
  }
  // Every joint's angles, in the kernel's order.
  std::vector<double> Posture() {
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(man_, &list.joints), KVSERR_OK);
    std::vector<double> angles;
    for (int i = 0; i < list.joints.count; ++i)
      for (int k = 0; k < 3; ++k) angles.push_back(list.joints.angles[i][k]);
    DestroyListObjectCont(&list, LT_JOINTS);
    t3DPoint hip = At("PHPT");
    angles.insert(angles.end(), {hip.x, hip.y, hip.z});
    return angles;
  }
  static bool Bitwise(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  }
  std::string Status() {
    return BdmGetStringEx(Id("W_KV_AutomaticMovement.ET_Status"), DMA_content, 0, 0);
  }
  bool Locked() {
    return !BdmGetBoolean(Id("W_KV_AutomaticMovement.PB_Start"), DMA_sensitive, 0) ||
           BdmGetBoolean(Id("W_KV_AutomaticMovement.PB_Stop"), DMA_sensitive, 0);
  }

  korvel_test::StandardBodyInstallation installation_;
  long man_ = 0;
  Tcl_Interp* interp_ = nullptr;
  std::vector<std::string> messages_;
  std::string answerText_ = "Yes";
};

TEST_F(AutMovWindowTest, AStartComputesWhatAutoMoveComputesAsOneUndoStepAndRecordsIt) {
  SeatedReach();
  const std::vector<double> start = Posture();
  const int undo = KV_UndoCount();
  ASSERT_EQ(KV_MacroControlRecording(0), 0);
  EXPECT_EQ(KV_StartAutoMove(), 0);
  const char* pending = KV_MacroRecordPending();
  const std::string recorded = pending ? pending : "";
  KV_MacroControlRecording(3);
  const std::vector<double> computed = Posture();
  EXPECT_FALSE(Bitwise(start, computed));
  EXPECT_EQ(KV_GetAutoMoveState(), 0);
  EXPECT_FALSE(Locked());
  EXPECT_TRUE(messages_.empty());
  const std::size_t id = recorded.find("GetKorvelID"), calc = recorded.find("CalculatePosture");
  EXPECT_NE(id, std::string::npos) << recorded;
  EXPECT_NE(calc, std::string::npos) << recorded;
  EXPECT_LT(id, calc);
  // Face bound on, no self-penetration test, comfort on, no pre-positioning.
  for (const char* line :
       {"set FaceBound 1", "set SelfColl 0", "set OptComfort 1", "set PrePosition 0"})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << "\n" << recorded;

  ASSERT_EQ(KV_UndoCount(), undo + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  EXPECT_TRUE(Bitwise(Posture(), start));

  tAnimParam options{};
  options.comfortOpt = COMFORT_OPT_ON;
  options.selfPenetration = RESTR_INACTIVE;
  options.forceMode = FB_ENABLED;
  options.prepositionMode = PS_PREPOSITION_OFF;
  long diag = 0;
  BdmSetString(Id("W_KV_AutomaticMovement.ET_Status"), DMA_content, 0, "before");
  EXPECT_EQ(KV_AutoMove(man_, &options, &diag, 0, 0, 0), 0);
  EXPECT_TRUE(Bitwise(Posture(), computed));
  EXPECT_EQ(Status(), "before") << "without update no status";
  EXPECT_EQ(KV_UndoCount(), undo) << "nor an undo step";
}

// A restriction the kernel cannot use (its geometry is missing) takes no
// part in the computation: the status says so instead of "computed", and
// the fulfilment counts do not read it as fulfilled.
TEST_F(AutMovWindowTest, ARestrictionLeftOutIsReportedNotComputed) {
  SeatedReach();
  EXPECT_EQ(KV_StartAutoMove(), 0);
  const std::string plain = Status();
  long id = -1;
  ASSERT_EQ(KVS_DefineTargetRestri(man_, "PHPT", "NOSUCH", "", 0.0, &id), KVSERR_OK);
  EXPECT_EQ(KV_CountInconsistentRestrictions(man_), 1);
  EXPECT_EQ(KV_StartAutoMove(), 0);
  std::string expected = Text("TX_KV_POSC_14");
  expected.replace(expected.find("%1%"), 3, "1");
  EXPECT_EQ(Status(), expected);
  EXPECT_NE(plain, expected);
}

// Stop in the 5th pass (before the 20 the start runs) and in the 25th (in
// the abort function's passes during the kernel's iterations).
TEST_F(AutMovWindowTest, StopsBeforeAndDuringTheComputation) {
  SeatedReach();
  const std::vector<double> start = Posture();
  const int undo = KV_UndoCount();
  StopAtPass(5);
  EXPECT_EQ(KV_StartAutoMove(), 0);
  EXPECT_EQ(Passes(), 5);
  EXPECT_TRUE(Bitwise(Posture(), start));
  EXPECT_EQ(KV_UndoCount(), undo);
  EXPECT_FALSE(Locked());
  EXPECT_EQ(KV_GetAutoMoveState(), 0);
  EXPECT_TRUE(messages_.empty());

  StopAtPass(25);
  EXPECT_EQ(KV_StartAutoMove(), 118);
  EXPECT_EQ(Passes(), 25);
  EXPECT_EQ(KV_UndoCount(), undo);
  EXPECT_EQ(Status(), Text("TX_KV_POSC_4"));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], Text("TX_KV_ERR_118"));
  EXPECT_FALSE(Locked());
  EXPECT_EQ(KV_GetAutoMoveState(), 0);
}

// Yes: computed once more without pre-positioning; No: nothing computed
// and nothing more said.  The tick stays as the user set it.
TEST_F(AutMovWindowTest, PrePositioningImpossibleAskedAndAnswered) {
  SeatedReach();
  for (const char* answer : {"No", "Yes"}) {
    answerText_ = answer;
    messages_.clear();
    Check("CB_PrePosition", true);
    const std::vector<double> start = Posture();
    const bool yes = answerText_ == "Yes";
    EXPECT_EQ(KV_StartAutoMove(), yes ? 0 : 408) << answer;
    ASSERT_EQ(messages_.size(), 1u) << answer;
    EXPECT_EQ(messages_[0], Asked("no pre-adjustment point is set"));
    EXPECT_TRUE(Checked("CB_PrePosition")) << answer;
    EXPECT_EQ(Bitwise(Posture(), start), !yes) << answer;
    EXPECT_FALSE(Locked()) << answer;
    EXPECT_EQ(KV_GetAutoMoveState(), 0) << answer;
  }
}

// The automatic analysis's verdict follows the computation: a posture
// computed onto its task is accomplished; a stopped computation and one
// whose pre-positioning failed are not, though the posture they leave (the
// computed one) fulfils every restriction.  The report header is read as
// the text it is.
TEST_F(AutMovWindowTest, OnlyAComputedPostureIsReportedAccomplished) {
  KV_SetGetStringFunc(KV_GetStringFromISA);
  korvel_test::TempDir dir;
  ASSERT_EQ(Eval("AutoAnalysisClear"), "0");
  ASSERT_EQ(Eval("AutoAnalysisSetTxtOutputFormat Excel"), "0");
  ASSERT_EQ(Eval("AutoAnalysisSetFilename {" + dir.file("runs") + "} -2"), "0");
  ASSERT_EQ(Eval("AutoAnalysisSetFilename Man 20002"), "0");
  ASSERT_EQ(Eval("AutoAnalysisSetFilename Reach 20004"), "0");
  ASSERT_EQ(Eval("AutoAnalysisUseHeader"), "0");
  SeatedReach();
  const t3DPoint goal{400.0, -250.0, 350.0};
  auto left = [&] {
    const t3DPoint p = At("RG1R_0_6");
    return std::sqrt((p.x - goal.x) * (p.x - goal.x) + (p.y - goal.y) * (p.y - goal.y) +
                     (p.z - goal.z) * (p.z - goal.z));
  };
  ASSERT_EQ(KV_StartAutoMove(), 0);
  ASSERT_LT(left(), 1.0) << "the hand is at its fix point";
  ASSERT_EQ(Eval("AutoAnalysisRunAll 1 1"), "0");
  StopAtPass(25);
  ASSERT_EQ(KV_StartAutoMove(), 118);
  ASSERT_EQ(Eval("AutoAnalysisRunAll 2 1"), "0");
  answerText_ = "No";
  Check("CB_PrePosition", true);
  const std::vector<double> before = Posture();
  ASSERT_EQ(KV_StartAutoMove(), 408);
  ASSERT_TRUE(Bitwise(Posture(), before)) << "nothing was computed";
  ASSERT_LT(left(), 1.0);
  ASSERT_EQ(Eval("AutoAnalysisRunAll 3 1"), "0");
  ASSERT_EQ(Eval("AutoAnalysisGenResults"), "0");
  std::ifstream in(dir.file("runs_header.csv"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  KV_SetGetStringFunc(nullptr);
  const std::string man = Text("TX_KV_Manikin");
  EXPECT_NE(header.find(man + "1: " + Text("TX_KV_Accomplished")), std::string::npos) << header;
  EXPECT_NE(header.find(man + "2: " + Text("TX_KV_NotAccomplished")), std::string::npos) << header;
  EXPECT_NE(header.find(man + "3: " + Text("TX_KV_PrePositionFailed")), std::string::npos)
      << header;
  EXPECT_EQ(header.find(man + "2: " + Text("TX_KV_Accomplished")), std::string::npos) << header;
  EXPECT_EQ(header.find(man + "3: " + Text("TX_KV_Accomplished")), std::string::npos) << header;
}

// The question says why the manikin cannot be pre-positioned: no point, a
// point the manikin lacks, the H-point without its seat reference (only the
// hand is held).  With the H-point fixed at the seat reference point the
// same start pre-positions and computes: no question, the box stays
// ticked until the posture is computed, the H-point where it was fixed.
TEST_F(AutMovWindowTest, PrePositioningSaysWhyOrPrePositionsOnTheSeatReference) {
  ASSERT_EQ(Eval("DefineFixationRestriction RG1R_0_6 {400.0, -250.0, 350.0}"), "0");
  // The question names the points in the user's words.
  const struct {
    const char* point;
    const char* why;
    const char* asked;
  } kCases[] = {
      {"", "no pre-adjustment point is set", "no pre-adjustment point is set"},
      {"NOPOINT", "the pre-adjustment point \"NOPOINT\" is not a body point of the manikin",
       "the pre-adjustment point \"NOPOINT\" is not a body point of the manikin"},
      {"PHPT",
       "the task neither fixes the pre-adjustment point \"PHPT\" nor gives it a target; the task "
       "places \"RG1R_0_6\" (the H-point has no seat reference: fix it at the seat reference "
       "point, or choose one of the points the task places as the pre-adjustment point in "
       "Posture > Pre-adjustment point...)",
       "the task neither fixes the pre-adjustment point, the H-point (PHPT), nor gives it a "
       "target; the task places \"RG1R_0_6\" (the H-point has no seat reference: fix it at the "
       "seat reference point, or choose one of the points the task places as the pre-adjustment "
       "point in Posture > Pre-adjustment point...)"},
  };
  answerText_ = "No";
  for (const auto& c : kCases) {
    messages_.clear();
    ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, c.point), KVSERR_OK);
    Check("CB_PrePosition", true);
    EXPECT_EQ(KV_StartAutoMove(), 408) << c.point;
    ASSERT_EQ(messages_.size(), 1u) << c.point;
    EXPECT_EQ(messages_[0], Asked(c.asked));
    EXPECT_TRUE(Checked("CB_PrePosition")) << c.point;
    EXPECT_STREQ(KV_AutoMovePrePositionReason(), c.why);
  }
  // The seat reference: the H-point fixed where it is, 40 mm ahead of and
  // 30 mm above its place now (the manikin starts away from it).
  const t3DPoint was = At("PHPT");
  char fix[160];
  std::snprintf(fix, sizeof fix, "DefineFixationRestriction PHPT {%.3f, %.3f, %.3f}", was.x + 40.0,
                was.y, was.z + 30.0);
  ASSERT_EQ(Eval(fix), "0");
  messages_.clear();
  Check("CB_PrePosition", true);
  EXPECT_EQ(KV_StartAutoMove(), 0);
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  EXPECT_STREQ(KV_AutoMovePrePositionReason(), "");
  const t3DPoint now = At("PHPT");
  EXPECT_NEAR(now.x, was.x + 40.0, 0.5);
  EXPECT_NEAR(now.y, was.y, 0.5);
  EXPECT_NEAR(now.z, was.z + 30.0, 0.5);
}

// A standing man reaching to a box: the task aims his right hand's grasp
// point at the middle of the box's top.  He is pre-positioned by his right
// heel, the point the options give a standing manikin in place of the
// H-point (OptionsWindowTest).  With nothing holding his feet the question
// says to fix them; with them fixed where he stands the same start
// pre-positions and computes with no question, the feet where they stood
// and the hand on the box.  The H-point chosen all the same is refused with
// the same advice and the choice of the point.
TEST_F(AutMovWindowTest, AStandingReachToABoxPrePositionsByTheFeetWhereHeStands) {
  ASSERT_EQ(KVS_SetPostureModel(man_, PM_STANDING), KVSERR_OK);
  ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, "FUR_3_6"), KVSERR_OK);
  const t3DPoint hip = At("PHPT");
  kvs_geometry_object top{};
  top.name = const_cast<char*>("BOX_TOP");
  top.type = GT_POINT;
  top.data.point = {hip.x + 450.0, hip.y - 200.0, hip.z + 150.0};
  long object = -1, id = -1;
  ASSERT_EQ(KVS_DefineTargetRestriObject(man_, &top, &object), KVSERR_OK);
  ASSERT_EQ(KVS_DefineTargetRestri(man_, "RG1R_0_6", "BOX_TOP", "", 0.0, &id), KVSERR_OK);
  answerText_ = "No";
  Check("CB_PrePosition", true);
  EXPECT_EQ(KV_StartAutoMove(), 408);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0],
            Asked("the task neither fixes the pre-adjustment point \"FUR_3_6\" nor gives it a "
                  "target; the task places \"RG1R_0_6\" (a standing manikin is pre-positioned by "
                  "his feet: fix them where he stands)"));

  const char* const feet[] = {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"};
  std::vector<t3DPoint> stood;
  for (const char* foot : feet) {
    stood.push_back(At(foot));
    ASSERT_EQ(Eval(std::string("FixManPoint 0 ") + foot), "0") << foot;
  }
  messages_.clear();
  Check("CB_PrePosition", true);
  EXPECT_EQ(KV_StartAutoMove(), 0);
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  for (std::size_t k = 0; k < stood.size(); ++k) {
    const t3DPoint now = At(feet[k]);
    EXPECT_NEAR(now.x, stood[k].x, 0.5) << feet[k];
    EXPECT_NEAR(now.y, stood[k].y, 0.5) << feet[k];
    EXPECT_NEAR(now.z, stood[k].z, 0.5) << feet[k];
  }
  const t3DPoint hand = At("RG1R_0_6");
  EXPECT_NEAR(hand.x, top.data.point.x, 1.0);
  EXPECT_NEAR(hand.y, top.data.point.y, 1.0);
  EXPECT_NEAR(hand.z, top.data.point.z, 1.0);

  ASSERT_EQ(KVS_SetPreAdjustmentPoint(man_, "PHPT"), KVSERR_OK);
  messages_.clear();
  Check("CB_PrePosition", true);
  EXPECT_EQ(KV_StartAutoMove(), 408);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(
      messages_[0],
      Asked(
          "the task neither fixes the pre-adjustment point, the H-point (PHPT), nor "
          "gives it a target; the task places \"RG1R_0_6\", \"FUR_3_6\", \"FUL_3_6\", \"FBR_0_9\", "
          "\"FBL_0_9\" (a standing manikin is pre-positioned by his feet: fix them where "
          "he stands and choose one of them as the pre-adjustment point in Posture > "
          "Pre-adjustment point...)"));
}

TEST_F(AutMovWindowTest, SeatInteractionAndNoManikinGiveTheirMessages) {
  SeatedReach();
  Check("CB_ConsiderSeatInteraction", true);
  const std::vector<double> start = Posture();
  // No seat is defined: its message, nothing computed.
  EXPECT_EQ(KV_StartAutoMove(), 888);
  ASSERT_FALSE(messages_.empty());
  // The task fixes the hip joint point: asked first (the default answer goes on).
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0], Text("TX_KV_QUE_200"));
  EXPECT_EQ(messages_[1], Text("TX_KV_ERR_888"));
  EXPECT_TRUE(Bitwise(Posture(), start));
  // Anything but Yes to the question: nothing computed, no error.
  answerText_ = "No";
  messages_.clear();
  EXPECT_EQ(KV_StartAutoMove(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], Text("TX_KV_QUE_200"));
  EXPECT_TRUE(Bitwise(Posture(), start));
  EXPECT_FALSE(Locked());
  answerText_ = "Yes";
  EXPECT_FALSE(Locked());
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  messages_.clear();
  EXPECT_EQ(KV_StartAutoMove(), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], Text("TX_KV_ERR_10"));
  EXPECT_EQ(KV_SetDefaultPosture(), 0);
}

TEST_F(AutMovWindowTest, DefaultPostureIsOneUndoStep) {
  SeatedReach();
  ASSERT_EQ(KV_StartAutoMove(), 0);
  const std::vector<double> computed = Posture();
  const int undo = KV_UndoCount();
  EXPECT_EQ(KV_SetDefaultPosture(), 0);
  EXPECT_FALSE(Bitwise(Posture(), computed));
  ASSERT_EQ(KV_UndoCount(), undo + 1);
  ASSERT_EQ(KV_Undo(1), 0);
  // The posture alone is saved (as angles), not the place: to rounding.
  const std::vector<double> back = Posture();
  ASSERT_EQ(back.size(), computed.size());
  for (std::size_t i = 0; i < back.size(); ++i) EXPECT_NEAR(back[i], computed[i], 1e-9) << i;
}

// ---- Restriction states ----------------------------------------------------

class RestrictionStatesTest : public AutMovWindowTest {
 protected:
  DM_ID Table() { return Id("W_KV_AutomaticMovement.TF_RestrictionType"); }
  std::string Cell(int row, int col) {
    return BdmGetStringIdxEx(Table(), DMA_content, static_cast<DM_UInt>(row),
                             static_cast<DM_UInt>(col), 0);
  }
  int Rows() { return BdmGetInteger(Table(), DMA_rowcount, 0); }
  DM_ID Colour(DM_ID table, int row, int col) {
    return BdmGetColorIdx(table, DMA_bgc, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
  }
  // Fulfilled and unfulfilled target lines per table row, counted here.
  std::pair<int, int> Lines(std::initializer_list<long> types) {
    tListObject lines{};
    EXPECT_EQ(
        KVS_CalcTargetLines(man_, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines.targetLines),
        KVSERR_OK);
    int yes = 0, no = 0;
    const auto* entries = static_cast<const tTargetLine*>(lines.targetLines.lines);
    for (int i = 0; i < lines.targetLines.count; ++i) {
      bool wanted = false;
      for (long t : types) wanted |= entries[i].lineType == t;
      if (!wanted) continue;
      (entries[i].fulfilled && entries[i].status == TLS_OK ? yes : no)++;
    }
    DestroyListObjectCont(&lines, LT_TARGET_LINES);
    return {yes, no};
  }
};

TEST_F(RestrictionStatesTest, ColumnsTwoToFourAgainstTheKernelsLists) {
  SeatedReach();
  // A limit surface the hand must stay below.
  ASSERT_EQ(KVS_SetPostureModel(man_, PM_CAR), KVSERR_OK);
  ASSERT_EQ(KV_UpdateAutomaticMovement(), 0);
  ASSERT_EQ(KV_UpdateRestrictionStates(), 0);
  EXPECT_EQ(Rows(), 9);

  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tListObject joints{}, fixes{}, targets{}, limits{};
  ASSERT_EQ(KVS_GetRestrictions(man_, &pelvis, &joints.restrictions, &grips, &fixes.restrictions,
                                &targets.restrictions, &limits.restrictions),
            KVSERR_OK);
  int activeFixes = 0, pelvisAxes = 0;
  for (int i = 0; i < fixes.restrictions.count; ++i)
    if (static_cast<tFixRestri*>(fixes.restrictions.entries)[i].state == RESTR_ACTIVE)
      ++activeFixes;
  for (const tPelvisDOFRestri* r : {&pelvis.rotation, &pelvis.translation})
    if (r->state == RESTR_ACTIVE)
      for (long axis : r->fixed) pelvisAxes += axis ? 1 : 0;
  for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                      &grips.right.condition, &grips.left.condition})
    if (*text) StrFreeF2(text, __FILE__, __LINE__);
  for (tListObject* l : {&joints, &fixes, &targets, &limits})
    DestroyListObjectCont(l, LT_RESTRICTIONS);
  ASSERT_EQ(activeFixes, 6);  // the hip point is one

  const auto fixLines = Lines({TLT_FIXATION});
  EXPECT_EQ(Cell(4, 2), std::to_string(activeFixes));
  EXPECT_EQ(Cell(4, 3), std::to_string(fixLines.first));
  EXPECT_EQ(Cell(4, 4), std::to_string(fixLines.second));
  EXPECT_EQ(fixLines.second, 1);  // the hand is not there yet
  EXPECT_EQ(Colour(Table(), 4, 4), Id("KV_Error_Color"));
  EXPECT_EQ(Cell(7, 2), std::to_string(pelvisAxes));
  EXPECT_EQ(Cell(7, 3), std::to_string(pelvisAxes));
  EXPECT_EQ(Cell(7, 4), "0");
  for (int row : {2, 3, 5, 6, 8, 9}) {
    for (int col : {2, 3, 4}) EXPECT_EQ(Cell(row, col), "0") << row << " " << col;
    EXPECT_EQ(Colour(Table(), row, 4), Id("KV_TF_Background")) << row;
  }
  int total = 0, fulfilled = 0;
  ASSERT_EQ(KV_GetCurrentTaskStateAutoMove(&total, &fulfilled), 0);
  EXPECT_EQ(total, fixLines.first + fixLines.second);
  EXPECT_EQ(fulfilled, fixLines.first);

  // After the computation everything holds and the red goes.
  ASSERT_EQ(KV_StartAutoMove(), 0);
  EXPECT_EQ(Cell(4, 3), "6");
  EXPECT_EQ(Cell(4, 4), "0");
  EXPECT_EQ(Colour(Table(), 4, 4), Id("KV_TF_Background"));
}

// The window opened over an empty task, which then gets its fixed points
// (typed into the task editor): the counts after an update and after a
// computation show them active, not 0 active beside 6 fulfilled.
TEST_F(RestrictionStatesTest, TheActiveColumnFollowsATaskChangedWhileTheWindowIsOpen) {
  ASSERT_EQ(KVS_SetPostureModel(man_, PM_CAR), KVSERR_OK);
  ASSERT_EQ(KV_UpdateAutomaticMovement(), 0);
  EXPECT_EQ(Cell(4, 2), "0");
  SeatedReach();
  ASSERT_EQ(KV_UpdateRestrictionStates(), 0);
  EXPECT_EQ(Cell(4, 2), "6");
  EXPECT_EQ(std::stoi(Cell(4, 3)) + std::stoi(Cell(4, 4)), 6);
  EXPECT_EQ(Cell(2, 2), "0");
  ASSERT_EQ(KV_StartAutoMove(), 0);
  EXPECT_EQ(Cell(4, 2), "6");
  EXPECT_EQ(Cell(4, 3), "6");
  // A fixed point taken out after the computation leaves the count.
  ASSERT_EQ(Eval("UnfixManPoint 0 FBL_0_9"), "0");
  ASSERT_EQ(KV_UpdateRestrictionStates(), 0);
  EXPECT_EQ(Cell(4, 2), "5");
}

// Rows of the fixed-point table: the unfulfilled hand point in the error
// colour, the fulfilled hip point and the input row not.
TEST_F(RestrictionStatesTest, UnfulfilledRowsOfTheTaskEditorAreMarked) {
  SeatedReach();
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tListObject joints{}, fixes{}, targets{}, limits{};
  ASSERT_EQ(KVS_GetRestrictions(man_, &pelvis, &joints.restrictions, &grips, &fixes.restrictions,
                                &targets.restrictions, &limits.restrictions),
            KVSERR_OK);
  long hand = -1, heel = -1;
  for (int i = 0; i < fixes.restrictions.count; ++i) {
    const auto& fix = static_cast<tFixRestri*>(fixes.restrictions.entries)[i];
    if (std::strcmp(fix.bodyPointName, "RG1R_0_6") == 0) hand = fix.id;
    if (std::strcmp(fix.bodyPointName, "FUR_3_6") == 0) heel = fix.id;
  }
  for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                      &grips.right.condition, &grips.left.condition})
    if (*text) StrFreeF2(text, __FILE__, __LINE__);
  for (tListObject* l : {&joints, &fixes, &targets, &limits})
    DestroyListObjectCont(l, LT_RESTRICTIONS);
  ASSERT_GE(hand, 0);
  ASSERT_GE(heel, 0);

  DM_ID fix = 0;
  ASSERT_EQ(ResUtil_GetTableFieldId(RESUTIL_TF_FIX, &fix), 0);
  ASSERT_EQ(ResUtil_SetNumOfRows(fix, 4, 0), 0);
  ASSERT_EQ(ResUtil_SetRestrictId(RESUTIL_TF_FIX, fix, 2, heel), 0);
  ASSERT_EQ(ResUtil_SetRestrictType(RESUTIL_TF_FIX, fix, 2, RT_POINT_FIXATION), 0);
  ASSERT_EQ(ResUtil_SetRestrictId(RESUTIL_TF_FIX, fix, 3, hand), 0);
  ASSERT_EQ(ResUtil_SetRestrictType(RESUTIL_TF_FIX, fix, 3, RT_POINT_FIXATION), 0);
  ASSERT_EQ(ResUtil_SetRestrictId(RESUTIL_TF_FIX, fix, 4, -1), 0);
  ASSERT_EQ(KV_UpdateAutomaticMovement(), 0);
  ASSERT_EQ(KV_UpdateRestrictionStates(), 0);
  int cols = 0;
  ResUtil_GetNumOfCols(fix, &cols);
  for (int col = 1; col <= cols; ++col) {
    EXPECT_EQ(Colour(fix, 3, col), Id("KV_Error_Color")) << col;
    EXPECT_EQ(Colour(fix, 2, col), Id("KV_TF_Background")) << col;
    EXPECT_NE(Colour(fix, 4, col), Id("KV_Error_Color")) << col;
  }
  // Kinds without marks.
  tRestrictTfState joint{RESUTIL_TF_JOINT, RT_JOINT_FIXATION, -1, Id("KV_Error_Color")};
  EXPECT_EQ(KV_RestrictUpdateTfStates(&joint), 1);
  tRestrictTfState missing{RESUTIL_TF_FIX, RT_POINT_FIXATION, hand + 1000, Id("KV_Error_Color")};
  EXPECT_EQ(KV_RestrictUpdateTfStates(&missing), 1);
}

// The optional rows by posture model and the force-coupling switch; a
// balance on both feet not fulfilled.
TEST_F(RestrictionStatesTest, OptionalRowsAndTheBalanceRow) {
  struct Case {
    long model;
    bool force;
    int rows;
  };
  for (const Case& c : {Case{PM_CAR, false, 9}, Case{PM_STANDING, false, 10},
                        Case{PM_CAR, true, 10}, Case{PM_STANDING, true, 11}}) {
    korvel_test::ScopedEnv env("KORVEL_FORCE_BASED_POSTURE_MODEL_ENABLED",
                               c.force ? std::optional<std::string>("1") : std::nullopt);
    ASSERT_EQ(KVS_SetPostureModel(man_, c.model), KVSERR_OK);
    ASSERT_EQ(KV_UpdateAutomaticMovement(), 0);
    EXPECT_EQ(Rows(), c.rows) << c.model << " " << c.force;
    if (c.force) {
      EXPECT_EQ(Cell(10, 1), Text("TX_KV_ForceCoupling"));
    }
    if (c.rows > 9 + (c.force ? 1 : 0)) {
      EXPECT_EQ(Cell(c.rows, 1), Text("TX_KV_Balance"));
    }
    EXPECT_EQ(Cell(9, 1), "Lumbar spine and torso");
    EXPECT_FALSE(
        std::string(BdmGetStringEx(Id("W_KV_AutomaticMovement.ST_PostureModel"), DMA_text, 0, 0))
            .empty());
  }

  // Both feet, the manikin leaning far forward: not in balance.
  ASSERT_EQ(KVS_SetPostureModel(man_, PM_STANDING), KVSERR_OK);
  long balance = 0;
  ASSERT_EQ(KVS_DefineBalanceRestri(man_, FT_BOTH_FEET, "", &balance), KVSERR_OK);
  long hip = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GHUR", &hip), KVSERR_OK);
  for (const char* joint : {"GHUR", "GHUL"}) {
    ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, joint, &hip), KVSERR_OK);
    t3DAngle bent{};
    ASSERT_EQ(KVS_GetJointAngles(man_, hip, &bent), KVSERR_OK);
    bent[2] += 100;
    ASSERT_EQ(KVS_MoveJoint(man_, hip, &bent, AM_ABSOLUTE), KVSERR_OK);
  }
  long balanced = 1;
  ASSERT_EQ(KVS_IsFulfilled(man_, balance, &balanced), KVSERR_OK);
  ASSERT_EQ(balanced, 0);
  ASSERT_EQ(KV_UpdateAutomaticMovement(), 0);
  ASSERT_EQ(KV_UpdateRestrictionStates(), 0);
  EXPECT_EQ(Cell(10, 2), "2");
  EXPECT_EQ(Cell(10, 3), "0");
  EXPECT_EQ(Cell(10, 4), "2");
  EXPECT_EQ(Colour(Table(), 10, 4), Id("KV_Error_Color"));

  // A second balance restriction is an error.
  long second = 0;
  ASSERT_EQ(KVS_DefineBalanceRestri(man_, FT_LEFT_FOOT, "", &second), KVSERR_OK);
  messages_.clear();
  EXPECT_EQ(KV_UpdateAutomaticMovement(), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("more than one Balance Restrictions defined!"), std::string::npos);
}

// ---- Result files ----------------------------------------------------------

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string F(const char* format, double a, double b, double c) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

TEST_F(AutMovWindowTest, ResultFilesHaveOneHeaderAndOneLinePerComputation) {
  static const char* const kPoints[] = {
      "GHZ",  "GHUR", "GLK",  "GHUL", "PHPT", "GLL",  "GBL",  "GBB",  "GHB",  "PTN",  "GHH",
      "GBRK", "GKH",  "POBE", "GSBR", "GSBL", "GSR",  "GELR", "GHAR", "GD1R", "GZ1R", "GM1R",
      "GR1R", "GK1R", "GD2R", "GD3R", "PDSR", "GZ2R", "GZ3R", "PZSR", "GM2R", "GM3R", "PMSR",
      "GR2R", "GR3R", "PRSR", "GK2R", "GK3R", "PKSR", "GSL",  "GELL", "GHAL", "GD1L", "GZ1L",
      "GM1L", "GR1L", "GK1L", "GD2L", "GD3L", "PDSL", "GZ2L", "GZ3L", "PZSL", "GM2L", "GM3L",
      "PMSL", "GR2L", "GR3L", "PRSL", "GK2L", "GK3L", "PKSL", "PKSP", "GAUM", "GAUR", "GAUL",
      "PFIX", "GKNR", "GSPR", "GFBR", "PFSR", "GKNL", "GSPL", "GFBL", "PFSL"};
  static const char* const kJoints[] = {
      "GHZ",  "GHUR", "GLK",  "GHUL", "GLL",  "GBL",  "GBB",  "GHB",  "GHH",  "GBRK",
      "GKH",  "GSBR", "GSBL", "GSR",  "GELR", "GHAR", "GD1R", "GZ1R", "GM1R", "GR1R",
      "GK1R", "GD2R", "GD3R", "GZ2R", "GZ3R", "GM2R", "GM3R", "GR2R", "GR3R", "GK2R",
      "GK3R", "GSL",  "GELL", "GHAL", "GD1L", "GZ1L", "GM1L", "GR1L", "GK1L", "GD2L",
      "GD3L", "GZ2L", "GZ3L", "GM2L", "GM3L", "GR2L", "GR3L", "GK2L", "GK3L", "GAUM",
      "GKNR", "GSPR", "GFBR", "GKNL", "GSPL", "GFBL"};
  korvel_test::TempDir dir;
  const std::string points = dir.file("points.csv"), joints = dir.file("joints.csv"),
                    discomfort = dir.file("discomfort.csv");
  // The joint file named through a reference.
  korvel_test::ScopedEnv folder("AUTMOV_TEST_DIR", dir.path());
  korvel_test::ScopedEnv e1("KORVEL_AUTO_MOVE_PRINT_BODY_POINT_COORDINATES", points);
  korvel_test::ScopedEnv e2("KORVEL_AUTO_MOVE_PRINT_JOINT_ANGLES",
                            std::string("%AUTMOV_TEST_DIR%/joints.csv"));
  korvel_test::ScopedEnv e3("KORVEL_WRITE_DISCOMFORT", discomfort);
  SeatedReach();
  ASSERT_EQ(KV_StartAutoMove(), 0);

  auto expectedPoints = [&] {
    std::string header, line;
    for (const char* name : kPoints) {
      header += std::string(name) + ";;;";
      if (!line.empty()) line += "; ";
      line += F("%.1f; %.1f; %.1f", At(name).x, At(name).y, At(name).z);
    }
    return std::make_pair(header, line);
  };
  auto expectedJoints = [&] {
    std::string header, line;
    for (const char* name : kJoints) {
      header += std::string(name) + ";;;";
      if (!line.empty()) line += "; ";
      long id = 0;
      t3DAngle a{};
      t3DDof dof{};
      if (KVS_MapName2Id(man_, MPM_JOINT, name, &id) != KVSERR_OK) {
        line += "[unknown]; [unknown]; [unknown]";
        continue;
      }
      EXPECT_EQ(KVS_GetJointAngles(man_, id, &a), KVSERR_OK);
      EXPECT_EQ(KVS_GetJointAngleLimits(man_, id, &dof), KVSERR_OK);
      char field[64];
      for (int d = 0; d < 3; ++d) {
        if (dof.dofExists[d])
          std::snprintf(field, sizeof field, d < 2 ? "%.1f; " : "%.1f", a[d]);
        else
          std::snprintf(field, sizeof field, "%s", d < 2 ? " ; " : " ");
        line += field;
      }
    }
    return std::make_pair(header, line);
  };
  auto expectedDiscomfort = [&] {
    tComfort comfort{};
    EXPECT_EQ(KVS_CalcComfort(man_, &comfort), KVSERR_OK);
    std::string line;
    char field[64];
    for (long i = 0; i < comfort.count; ++i) {
      std::snprintf(field, sizeof field, "%.1f;", comfort.regions[i]);
      line += field;
    }
    line += F("%.1f;%.1f;%.1f", comfort.health, comfort.comfort, comfort.fatigue);
    if (comfort.regions) MemFreeF2(reinterpret_cast<void**>(&comfort.regions), __FILE__, __LINE__);
    return line;
  };

  const auto p1 = expectedPoints();
  const auto j1 = expectedJoints();
  const std::string d1 = expectedDiscomfort();
  auto lines = ReadLines(points);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], p1.first);
  EXPECT_EQ(lines[1], p1.second);
  lines = ReadLines(joints);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], j1.first);
  EXPECT_EQ(lines[1], j1.second);
  lines = ReadLines(discomfort);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Neck;Shoulders;Back;Buttocks;Left Leg;Right Leg;Left Arm;Right Arm;"
            "Health Index;Discomfort Feeling;Fatigue");
  EXPECT_EQ(lines[1], d1);

  // A second computation from another start appends one line to each.
  ASSERT_EQ(KV_SetNeutralPosture(man_), 0);
  ASSERT_EQ(Eval("DefineFixationRestriction RG1R_0_6 {450.0, -200.0, 300.0}"), "0");
  ASSERT_EQ(KV_StartAutoMove(), 0);
  lines = ReadLines(points);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], p1.first);
  EXPECT_EQ(lines[1], p1.second);
  EXPECT_EQ(lines[2], expectedPoints().second);
  EXPECT_EQ(ReadLines(joints).size(), 3u);
  EXPECT_EQ(ReadLines(joints)[2], expectedJoints().second);
  EXPECT_EQ(ReadLines(discomfort).size(), 3u);
  EXPECT_EQ(ReadLines(discomfort)[2], expectedDiscomfort());

  // KV_AutoMove writes the posture files too, without the window.
  tAnimParam options{};
  options.comfortOpt = COMFORT_OPT_ON;
  options.selfPenetration = RESTR_INACTIVE;
  options.forceMode = FB_ENABLED;
  options.prepositionMode = PS_PREPOSITION_OFF;
  long diag = 0;
  ASSERT_EQ(KV_AutoMove(man_, &options, &diag, 0, 0, 0), 0);
  EXPECT_EQ(ReadLines(points).size(), 4u);
  EXPECT_EQ(ReadLines(joints).size(), 4u);
  EXPECT_EQ(ReadLines(discomfort).size(), 3u);  // the equilibrium display writes it
}

// A file that cannot be made is reported and the computation goes on.
TEST_F(AutMovWindowTest, AResultFileThatCannotBeMadeLeavesTheComputation) {
  korvel_test::ScopedEnv e1("KORVEL_AUTO_MOVE_PRINT_BODY_POINT_COORDINATES",
                            std::string("/nonexistent-dir/points.csv"));
  SeatedReach();
  testing::internal::CaptureStdout();
  EXPECT_EQ(KV_StartAutoMove(), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("*** ERROR creating/opening File '/nonexistent-dir/points.csv'"),
            std::string::npos)
      << out;
}

// The equilibration file from a record made here: couplings sorted by
// name, partner, with partner before without; one missing from the record
// with zero vectors; one header, one line per record.
TEST_F(AutMovWindowTest, EquilibrationFileSortsTheCouplingsAndAppends) {
  korvel_test::TempDir dir;
  const std::string path = dir.file("equilibrium.csv");
  korvel_test::ScopedEnv env("KORVEL_WRITE_EQUILIBRATION_RESULT", path);
  tForceCouplingDef constant{};
  constant.couplingType = 21780;
  constant.force.constant.direction = {0, 0, -1};
  constant.force.constant.value = 20;
  tForceCouplingDef normal{};
  normal.couplingType = 21781;
  normal.force.variable.directionType = 21791;
  tForceCouplingDef adhesion = normal;
  adhesion.couplingType = 21782;
  struct Def {
    const char* point;
    const char* partner;
    const tForceCouplingDef* def;
    const char* label;
    long id;
  } defs[] = {{"RG1R_0_6", "Table", &adhesion, "RG1R_0_6 -> Table (var. adh.)", 0},
              {"FUR_3_6", nullptr, &constant, "FUR_3_6 (const)", 0},
              {"RG1R_0_6", "Floor", &normal, "RG1R_0_6 -> Floor (var. normal)", 0},
              {"RG1R_0_6", nullptr, &constant, "RG1R_0_6 (const)", 0},
              {"FUL_3_6", "Floor", &normal, "FUL_3_6 -> Floor (var. normal)", 0}};
  for (Def& d : defs)
    ASSERT_EQ(KVS_DefineForceCouplingRestri(man_, d.point, d.partner, d.def, "", &d.id), KVSERR_OK);
  // The record knows the first four.
  long ids[4];
  t3DVector forces[4], moments[4];
  for (int i = 0; i < 4; ++i) {
    ids[i] = defs[i].id;
    forces[i] = {i + 1.25, -2.0 * i, 0.05 * i};
    moments[i] = {-0.5 * i, 10.0 + i, 3.0};
  }
  tEquilibrationInfo info{1, 0, {1.04, -2.5, 3.0}, {0.0, 4.25, -6.0}, 4, ids, forces, moments};

  auto quad = [](const t3DVector& v) {
    char text[200];
    std::snprintf(text, sizeof text, "%.1f;%.1f;%.1f;%.1f;", v.x, v.y, v.z,
                  std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    return std::string(text);
  };
  const int order[] = {4, 1, 2, 0, 3};
  const t3DVector zero{0, 0, 0};
  std::string labels, data;
  for (int k : order) labels += std::string(defs[k].label) + ";;;;";
  for (int k : order) data += quad(k < 4 ? forces[k] : zero);
  data += quad(info.resultingForce);
  for (int k : order) data += quad(k < 4 ? moments[k] : zero);
  data += quad(info.resultingMoment);
  std::string units;
  for (int k = 0; k < 12; ++k) units += "u;v;w;norm;";
  const std::vector<std::string> header = {"FORCES" + std::string(24, ';') + "MOMENTS",
                                           labels + "TOTAL;;;;" + labels + "TOTAL;;;;", units};

  testing::internal::CaptureStdout();
  ASSERT_EQ(KV_AutoMoveWriteEquilibrationResult(man_, &info), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(lines[k], header[k]) << k;
  EXPECT_EQ(lines[3], data);
  EXPECT_NE(out.find("  1. FUL_3_6 -> Floor (var. normal): 0.0 0.0 0.0   (0.0)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("writing equilibration result to '" + path + "'"), std::string::npos);

  forces[0].x = 99.0;
  ASSERT_EQ(KV_AutoMoveWriteEquilibrationResult(man_, &info), 0);
  lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], data);
  EXPECT_NE(lines[4], data);
  // An invalid record writes nothing.
  info.equilibrationUsed = 0;
  ASSERT_EQ(KV_AutoMoveWriteEquilibrationResult(man_, &info), 0);
  EXPECT_EQ(ReadLines(path).size(), 5u);
  EXPECT_EQ(KV_AutoMoveWriteEquilibrationResult(man_, nullptr), 3);
}

// While the task editor is hidden the window loads and empties its tables
// through the operations the editor installs; shown, it leaves them.  The
// force-based posture model enlarges the window once enabled.
int g_inits = 0, g_deinits = 0, g_lines = 0, g_deinitResult = 0;
TEST_F(AutMovWindowTest, TheTaskEditorsTablesWhileItIsHiddenAndTheForceModelLayout) {
  const tKvAutMovTaskEditorOps ops{[] { return ++g_inits, 0; },
                                   [] { return ++g_deinits, g_deinitResult; },
                                   [] { return ++g_lines, 0; }};
  KV_AutoMoveSetTaskEditorOps(&ops);
  DM_ID editor = Id("W_KV_Restriction");
  BdmSetBoolean(editor, DMA_visible, 0, 0);
  EXPECT_EQ(KV_UpdateAutmovRestrictions(), 0);
  EXPECT_EQ(KV_UpdateAutmovTargetLines(), 0);  // not from an internal update
  KV_AutoMoveSetInternalUpdateFlag(1);
  EXPECT_EQ(KV_UpdateAutmovTargetLines(), 0);
  KV_AutoMoveSetInternalUpdateFlag(0);
  EXPECT_EQ(KV_CloseAutomaticMovement(), 0);
  g_deinitResult = 5;
  EXPECT_EQ(KV_CloseAutomaticMovement(), 23);
  EXPECT_EQ(std::make_tuple(g_inits, g_deinits, g_lines), std::make_tuple(1, 2, 1));
  BdmSetBoolean(editor, DMA_visible, 0, 1);
  EXPECT_EQ(KV_UpdateAutmovRestrictions(), 0);
  EXPECT_EQ(KV_CloseAutomaticMovement(), 0);
  KV_AutoMoveSetInternalUpdateFlag(1);
  EXPECT_EQ(KV_UpdateAutmovTargetLines(), 0);
  KV_AutoMoveSetInternalUpdateFlag(0);
  EXPECT_EQ(std::make_tuple(g_inits, g_deinits, g_lines), std::make_tuple(1, 2, 1));
  KV_AutoMoveSetTaskEditorOps(nullptr);
  BdmSetBoolean(editor, DMA_visible, 0, 0);
  EXPECT_EQ(KV_CloseAutomaticMovement(), 0);

  DM_ID window = Id("W_KV_AutomaticMovement");
  DM_ID balance = Id("W_KV_AutomaticMovement.ET_BalanceResult");
  const int height = BdmGetInteger(window, DMA_height, 0);
  {
    korvel_test::ScopedEnv env("KORVEL_FORCE_BASED_POSTURE_MODEL_ENABLED", std::nullopt);
    EXPECT_EQ(KV_EnableForceBasedPostureModelInGUI(), 0);
    EXPECT_EQ(BdmGetInteger(window, DMA_height, 0), height);
    EXPECT_FALSE(BdmGetBoolean(balance, DMA_visible, 0));
  }
  korvel_test::ScopedEnv env("KORVEL_FORCE_BASED_POSTURE_MODEL_ENABLED", std::string("1"));
  EXPECT_EQ(KV_EnableForceBasedPostureModelInGUI(), 0);
  EXPECT_GT(BdmGetInteger(window, DMA_height, 0), height);
  EXPECT_TRUE(BdmGetBoolean(balance, DMA_visible, 0));
}

// The force-based posture model on the standing Man, both feet held and
// 50 N pressing down at the right hand.  This installation's copy of the
// kernel's parameters judges the equilibrium within 0.5 in force and
// moment (the shipped 0.001 is finer than the solver's accuracy here), so
// that free supports under the feet balance the load; a load alone never
// is balanced.
class EquilibriumFieldTest : public AutMovWindowTest {
 protected:
  void Task(bool supported) {
    ASSERT_EQ(KVS_DelAllRestrictions(man_), KVSERR_OK);
    for (const char* point : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"})
      ASSERT_EQ(Eval(std::string("FixManPoint 0 ") + point), "0");
    tForceCouplingDef load{};
    load.couplingType = RESUTIL_FC_CONST;
    load.force.constant.direction = t3DVector{0, 0, -1};
    load.force.constant.value = 50;
    long id = -1;
    ASSERT_EQ(KVS_DefineForceCouplingRestri(man_, "RG1R_0_6", nullptr, &load, "", &id), KVSERR_OK);
    if (!supported) return;
    tForceCouplingDef support{};
    support.couplingType = RESUTIL_FC_VAR_ADHESION;
    support.force.variable.directionType = RESUTIL_FC_DIR_NONE;
    for (const char* point : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"})
      ASSERT_EQ(KVS_DefineForceCouplingRestri(man_, point, nullptr, &support, "", &id), KVSERR_OK)
          << point;
  }
  // The kernel's record of the last computation.
  tEquilibrationInfo Record() {
    tListObject object{};
    EXPECT_EQ(KVS_GetEquilibrationInfo(man_, &object.equilibration), KVSERR_OK);
    const tEquilibrationInfo info = object.equilibration;
    DestroyListObjectCont(&object, LT_EQUILIBRATION_INFO);
    return info;  // the flags and totals only
  }
  static std::string Shown(const std::string& pattern, const tEquilibrationInfo& info) {
    const t3DVector& f = info.resultingForce;
    const t3DVector& m = info.resultingMoment;
    std::string text = pattern;
    text.replace(text.find("%1%"), 3, F("%.1f %.1f %.1f", f.x, f.y, f.z));
    text.replace(text.find("%2%"), 3, F("%.1f %.1f %.1f", m.x, m.y, m.z));
    return text;
  }
  DM_ID FieldId() { return Id("W_KV_AutomaticMovement.ET_BalanceResult"); }
  std::string Field() { return BdmGetStringEx(FieldId(), DMA_content, 0, 0); }
  DM_ID Background() {
    DM_Value v{};
    v.type = DT_color;
    return DM_GetValue(FieldId(), DMA_bgc, 0, &v, 0) ? v.value.object : 0;
  }

  korvel_test::StandardBodyInstallation loose_{false,
                                               {{"EquilibrationRestriction.Tolerance", "0.5"}}};
};

// After each computation the field shows the kernel's total force and
// moment, red while out of balance; a model without equilibrium empties it;
// an equilibrium that cannot be read is said so.
TEST_F(EquilibriumFieldTest, TheFieldShowsTheKernelsEquilibrium) {
  korvel_test::ScopedEnv force("KORVEL_FORCE_BASED_POSTURE_MODEL_ENABLED", std::string("1"));
  Check("CB_OptComfort", false);
  const DM_ID plain = Id("KV_ET_STATUS_Background"), red = Id("BaseGui_Color_Red");
  ASSERT_NE(plain, red);
  const std::string pattern = Text("TX_KV_EquilibrationInfo");
  struct Case {
    const char* name;
    long model;
    bool supported;
    bool used, balanced;
  };
  for (const Case& c : {Case{"a load alone", PM_FORCE, false, true, false},
                        Case{"supported", PM_FORCE, true, true, true},
                        Case{"a load alone again", PM_FORCE, false, true, false},
                        Case{"a model without equilibrium", PM_STANDING, true, false, false}}) {
    SCOPED_TRACE(c.name);
    Task(c.supported);
    ASSERT_EQ(KVS_SetPostureModel(man_, c.model), KVSERR_OK);
    ASSERT_EQ(KV_StartAutoMove(), 0);
    const tEquilibrationInfo info = Record();
    ASSERT_EQ(info.equilibrationUsed != 0, c.used);
    ASSERT_EQ(info.equilibrationFulfilled != 0, c.balanced);
    EXPECT_EQ(Field(), c.used ? Shown(pattern, info) : "");
    EXPECT_EQ(Background(), c.used && !c.balanced ? red : plain);
    if (c.used && !c.balanced) {
      EXPECT_LT(info.resultingForce.z, -500.0) << "the body's weight and the load, unsupported";
      // A longer text is cut to 99 characters.
      const DM_ID text = Id("TX_KV_EquilibrationInfo");
      const std::string longer = "%1% | %2% | " + std::string(120, 'x');
      BdmSetString(text, DMA_text, 0, longer.c_str());
      EXPECT_EQ(KV_AutoMoveShowEquilibration(man_), 0);
      BdmSetString(text, DMA_text, 0, pattern.c_str());
      EXPECT_EQ(Field(), Shown(longer, info).substr(0, 99));
      EXPECT_EQ(KV_AutoMoveShowEquilibration(man_), 0);
      EXPECT_EQ(Field(), Shown(pattern, info));
    }
  }

  // Without the kernel there is no equilibrium to read.
  BdmSetColor(FieldId(), DMA_bgc, 0, red);
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  EXPECT_EQ(KV_AutoMoveShowEquilibration(man_), 1);
  EXPECT_EQ(Field(), Text("TX_KV_InternalEquiInfError"));
  EXPECT_EQ(Background(), plain);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

}  // namespace KORVEL_UNITY_ID
