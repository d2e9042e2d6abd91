// A target on a geometry group: the seated driver of the cockpit example
// (examples/data/cockpit.igs, whose steering wheel RIM arrives as a group
// of the faces of a torus and a spoke) puts his right hand on the wheel,
// through the batch command and through the task editor's functions.  The
// hand is held against the wheel as the cockpit's generator builds it.
#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/analysis/kvautoresult.h"
#include "app/core/kvdlgutil.h"
#include "app/core/undoredo.h"
#include "app/posture/restrdef.h"
#include "app/posture/restriction.h"
#include "app/posture/restrutil.h"
#include "app/shell/automove.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"
#include "base/memory.h"
#include "geom/cad_import.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

// The wheel as examples/data/make_cockpit.cpp builds it: a torus round the
// centre, its axis tilted 25 degrees from the horizontal towards the
// driver, fused with a spoke cylinder along y through the centre.
constexpr double kWheelCentre[3] = {520.0, 0.0, 480.0};
constexpr double kWheelMajor = 180.0, kWheelMinor = 15.0, kSpokeRadius = 12.0;
// The target restriction's tolerance (runtime/numerical_params/bw.par).
constexpr double kTolerance = 0.5;

// The distance of p from the wheel's surface: from the torus, or from the
// spoke's mantle where p lies beside the spoke.
double WheelDistance(const t3DPoint& p) {
  const double tilt = 25.0 * std::acos(-1.0) / 180.0;
  const double axis[3] = {-std::cos(tilt), 0.0, std::sin(tilt)};
  const double w[3] = {p.x - kWheelCentre[0], p.y - kWheelCentre[1], p.z - kWheelCentre[2]};
  const double h = w[0] * axis[0] + w[1] * axis[1] + w[2] * axis[2];
  const double radial = std::sqrt(std::max(0.0, w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - h * h));
  const double torus = std::fabs(std::hypot(radial - kWheelMajor, h) - kWheelMinor);
  double spoke = std::numeric_limits<double>::infinity();
  if (std::fabs(w[1]) <= kWheelMajor) spoke = std::fabs(std::hypot(w[0], w[2]) - kSpokeRadius);
  return std::min(torus, spoke);
}

class GroupTargetTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KGS_Init(), 0);
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
    // The cockpit example's driver: a medium man of the USA seated in the
    // car driver's posture, his H-point at the origin and held there with
    // his feet.
    const std::string root = KORVEL_SOURCE_DIR;
    ASSERT_EQ(Eval("CreateManikinFromTypology Driver 0 20601 20561 {" + root +
                   "/runtime/data/posture_models/auto.pap} 20322 20163 0 0 0 0 20383 20402 "
                   "20422 21041 0 2012 21404 Korvel"),
              "0");
    man_ = std::atol(Tcl_GetVar(interp_, "Korvel", 0));
    ASSERT_GT(man_, 0);
    ASSERT_EQ(Eval("FixHPoint $Korvel"), "0");
    for (const char* point : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"})
      ASSERT_EQ(Eval(std::string("FixManPoint $Korvel ") + point), "0");
    // The cockpit into the geometry store, as the import command reads it.
    tGeoIDList objects{0, nullptr, nullptr, nullptr};
    tIDList groups{0, nullptr};
    ASSERT_EQ(
        KGS_ImportIGESFile((root + "/examples/data/cockpit.igs").c_str(),
                           logs_.file("iges.log").c_str(), nullptr, nullptr, &objects, &groups),
        0);
    for (long* ids : {objects.types, objects.localIDs, objects.globalIDs, groups.ids})
      MemFreeF2(&ids, __FILE__, __LINE__);
    // The hand starts far from the wheel.
    ASSERT_GT(WheelDistance(Hand()), 100.0);
  }
  void TearDown() override {
    KV_DeInitRestrict();
    Tcl_DeleteInterp(interp_);
    KV_MacroRecordDiscard();
    KV_DeInitUndoRedo();
    EXPECT_EQ(KGS_End(), 0);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  std::string Eval(const std::string& script) {
    const int rc = Tcl_Eval(interp_, script.c_str());
    return rc == TCL_OK ? Tcl_GetStringResult(interp_)
                        : std::string("error: ") + Tcl_GetStringResult(interp_);
  }
  t3DPoint Hand() {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "RG1R_0_6", &id), KVSERR_OK);
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man_, id, &p), KVSERR_OK);
    return p;
  }
  // The kernel's target line of the restriction: defined and fulfilled.
  void ExpectFulfilledLine(long id) {
    tListObject lines{};
    ASSERT_EQ(
        KVS_CalcTargetLines(man_, AT_LINK_CHAIN, TLT_ALL, SPF_GRID_SEARCH, &lines.targetLines),
        KVSERR_OK);
    int found = 0;
    const auto* entries = static_cast<const tTargetLine*>(lines.targetLines.lines);
    for (int i = 0; i < lines.targetLines.count; ++i) {
      if (entries[i].restrictionId != id) continue;
      ++found;
      EXPECT_EQ(entries[i].status, TLS_OK);
      EXPECT_TRUE(entries[i].fulfilled);
      EXPECT_LE(WheelDistance(entries[i].targetPoint), 1e-3) << "the line ends on the wheel";
    }
    DestroyListObjectCont(&lines, LT_TARGET_LINES);
    EXPECT_EQ(found, 1);
  }

  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir logs_;
  Tcl_Interp* interp_ = nullptr;
  long man_ = 0;
};

// The batch job's way: the target defined by its command, the posture by
// CalculatePosture.
TEST_F(GroupTargetTest, TheBatchCommandsPutTheHandOnTheWheel) {
  ASSERT_EQ(Eval("DefineTargetRestriction RG1R_0_6 RIM"), "0");
  EXPECT_EQ(Eval("CalculatePosture $Korvel 0 0 1 0"), "0");
  EXPECT_LE(WheelDistance(Hand()), kTolerance);
  long count = 0, plusOne = 0;
  ASSERT_EQ(KVS_GetNumRestrictions(man_, RT_TARGET_POINT, &count, &plusOne), KVSERR_OK);
  ASSERT_EQ(count, 1);
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tListObject joints{}, fixes{}, targets{}, limits{};
  ASSERT_EQ(KVS_GetRestrictions(man_, &pelvis, &joints.restrictions, &grips, &fixes.restrictions,
                                &targets.restrictions, &limits.restrictions),
            KVSERR_OK);
  const long id = static_cast<const tTargetRestri*>(targets.restrictions.entries)[0].id;
  for (tListObject* list : {&joints, &fixes, &targets, &limits})
    DestroyListObjectCont(list, LT_RESTRICTIONS);
  ExpectFulfilledLine(id);
}

// The task editor's way: the group handed to the kernel, the row defined,
// the posture computed by the window's driver.
TEST_F(GroupTargetTest, TheTaskEditorsFunctionsPutTheHandOnTheWheel) {
  for (int kind : {0, 1, 2, 3, 9, 10}) ASSERT_EQ(ResUtil_EmptyTable(kind), 0) << kind;
  DM_ID table = 0;
  ASSERT_EQ(ResUtil_GetTableFieldId(0, &table), 0);
  ASSERT_EQ(ResUtil_InsertGeometryIntoKvs(man_, "RIM"), 0);
  long id = -1;
  ASSERT_EQ(ResUtil_DefineTargetRestr(table, 2, man_, RT_TARGET_POINT, "RG1R_0_6", "RIM", &id), 0);
  ASSERT_NE(id, -1);
  tAnimParam options{};
  options.comfortOpt = COMFORT_OPT_ON;
  options.selfPenetration = RESTR_INACTIVE;
  options.forceMode = FB_DISABLED;
  options.prepositionMode = PS_PREPOSITION_OFF;
  long diag = 0;
  EXPECT_EQ(KV_AutoMove(man_, &options, &diag, 0, 1, 1), 0);
  EXPECT_LE(WheelDistance(Hand()), kTolerance);
  ExpectFulfilledLine(id);
}

// The hand on the wheel, computed first with the H-point and feet held on
// the seat and the torso held by the seat's back at the angle the driver's
// posture gives it, then with them free and without pre-positioning: the
// free posture runs into the wheel (the collision test's contacts, the
// status line's text).  The results window's cell of that run names them
// with its verdict; that of the seated run does not name the wheel.
TEST_F(GroupTargetTest, TheResultsWindowNamesWhatThePostureRunsInto) {
  const std::string body = logs_.file("driver.bdm"), task = logs_.file("wheel.res");
  ASSERT_EQ(Eval("DefineTargetRestriction RG1R_0_6 RIM(0)"), "0");
  double low = 0, high = 0, torso = 0;
  long state = 0, back = -1;
  ASSERT_EQ(KVS_GetTorsoAngleData(man_, &low, &high, &torso, &state), KVSERR_OK);
  ASSERT_EQ(KVS_DefineTorsoAngleRestri(man_, torso, "", &back), KVSERR_OK);
  ASSERT_EQ(Eval("AutoAnalysisClear"), "0");
  ASSERT_EQ(Eval("AutoAnalysisSetFilename {" + body + "} 20002"), "0");
  ASSERT_EQ(Eval("AutoAnalysisSetFilename {" + task + "} 20004"), "0");
  ASSERT_EQ(Eval("CalculatePosture $Korvel 0 0 1 0"), "0");
  EXPECT_EQ(std::string(KV_AutoMoveEnvironmentContacts()).find("RIM("), std::string::npos);
  ASSERT_EQ(Eval("AutoAnalysisRunAll 1 1"), "0");
  tIDList backs{1, &back};
  ASSERT_EQ(KVS_DelTorsoAngleRestri(man_, &backs), KVSERR_OK);
  ASSERT_EQ(Eval("UnfixHPoint $Korvel"), "0");
  for (const char* point : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"})
    ASSERT_EQ(Eval(std::string("UnfixManPoint $Korvel ") + point), "0");
  ASSERT_EQ(Eval("CalculatePosture $Korvel 0 0 1 0"), "0");
  const std::string contacts = KV_AutoMoveEnvironmentContacts();
  RecordProperty("Contacts", contacts);
  ASSERT_FALSE(contacts.empty()) << "the free posture runs into the wheel";
  ASSERT_EQ(Eval("AutoAnalysisRunAll 2 1"), "0");
  ASSERT_EQ(KV_AutoAnalysisFillResults(2, 1), 0);
  const DM_ID table = KV_FindObject("W_KV_AutoAnalysisResult.TF_Results");
  ASSERT_NE(table, 0u);
  auto cell = [&](int r, int c) {
    const char* t =
        BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), static_cast<DM_UInt>(c));
    return std::string(t ? t : "");
  };
  const char* text = KV_GetStringFromISA("TX_KV_TouchesEnvironment");
  ASSERT_NE(text, nullptr);
  const std::string touches = text;
  EXPECT_EQ(cell(2, 2).find("RIM("), std::string::npos) << cell(2, 2);
  EXPECT_NE(cell(3, 2).find(touches + " " + contacts), std::string::npos) << cell(3, 2);
  ASSERT_EQ(Eval("AutoAnalysisClear"), "0");
}

}  // namespace KORVEL_UNITY_ID
