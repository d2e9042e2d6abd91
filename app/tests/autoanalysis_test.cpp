// The automatic-analysis macro commands in an interpreter over the standard
// Man: a small batch writes its joint-angle table as CSV, read back here;
// the name kinds, formats and error records.
#include "app/shell/autoanalysis.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <tcl.h>

#include "app/analysis/angleana.h"
#include "app/analysis/distana.h"
#include "app/core/kvupdate.h"
#include "app/shell/macrocmd.h"
#include "app/tests/shell_fixture.h"
#include "geom/kgs.h"
#include "misc/report/auto_analysis.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

// Runs the automatic-analysis commands as a macro would, through a Tcl interpreter, and checks
// their return codes, the run records and the CSV files they write. The fixture starts the kernel,
// creates one manikin and installs the commands; Eval() turns each command's outcome into a
// string. A batch first sets the format, the names and what to analyse, then runs, and only then
// generates the reports. The batch state lives outside the interpreter, so it is cleared before
// and after use.
class AutoAnalysisCmdTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_, GENDER_MAN, TH_MEDIUM_BODY_HEIGHT,
                                                 AGE_ALL, 2012, 72, NATION_GERMANY),
              KVSERR_OK);
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
  }
  void TearDown() override {
    // Needs the interpreter, so it comes before Tcl_DeleteInterp(); without it the records would
    // still be there for the next test.
    Eval("AutoAnalysisClear");
    Tcl_DeleteInterp(interp_);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  std::string Eval(const std::string& script) {
    const int rc = Tcl_Eval(interp_, script.c_str());
    const std::string result = Tcl_GetStringResult(interp_);
    // The commands report their own failures as a number in a normal result, such as "1006". The
    // prefix marks errors raised by Tcl itself, so the two cannot be confused.
    return rc == TCL_OK ? result : "error: " + result;
  }

  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir temp_;
  long man_ = 0;
  Tcl_Interp* interp_ = nullptr;
};

TEST_F(AutoAnalysisCmdTest, ABatchWritesItsJointAnglesAsCsv) {
  long elbow = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_JOINT, "GELR", &elbow), KVSERR_OK);
  // The elbow bent to the middle of its first degree of freedom.
  t3DDof limits{};
  ASSERT_EQ(KVS_GetJointAngleLimits(man_, elbow, &limits), KVSERR_OK);
  int dof = 0;
  while (dof < 3 && !limits.dofExists[dof]) ++dof;
  // Stops here if the joint has no degree of freedom, since dof would then be 3 and index past the
  // angles.
  ASSERT_LT(dof, 3);
  t3DAngle angles{};
  ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &angles), KVSERR_OK);
  // With limits of 0 and 140, for example, this gives 70.37. The odd fraction makes it unlikely
  // that another cell of the table holds the same text.
  angles[dof] = (limits.dofLimits[dof][0] + limits.dofLimits[dof][1]) / 2 + 0.37;
  ASSERT_EQ(KVS_MoveJoint(man_, elbow, &angles, AM_ABSOLUTE), KVSERR_OK);
  // Read back because the report is compared with the angle the kernel holds, which need not be
  // exactly the one requested.
  ASSERT_EQ(KVS_GetJointAngles(man_, elbow, &angles), KVSERR_OK);
  const std::string out = temp_.file("batch");
  // The path goes in as a variable. The braces in the script keep $out unexpanded until eval, so a
  // path with spaces stays one word.
  Tcl_SetVar(interp_, "out", out.c_str(), 0);
  // Nine commands give nine results, so a failing one shows by its position in the list. The
  // number after each name chooses its use: -2 the output files, 20002 the manikin name, 20004 the
  // task name.
  EXPECT_EQ(Eval("set r {}\n"
                 "foreach c {{AutoAnalysisClear} {AutoAnalysisSetTxtOutputFormat Excel}\n"
                 "  {AutoAnalysisSetFilename $out -2} {AutoAnalysisAddBP JOINTANGLES GELR}\n"
                 "  {AutoAnalysisSetFilename ManA 20002} {AutoAnalysisSetFilename TaskA 20004}\n"
                 "  {SetTLCDataForReport} {AutoAnalysisRunAll 1 1} {AutoAnalysisGenResults}} {\n"
                 "  lappend r [eval $c]\n"
                 "}\n"
                 "set r"),
            "0 0 0 0 0 0 0 0 0");
  const std::string csv = korvel_test::TempDir::read(out + "_joints.csv");
  char value[32];
  std::snprintf(value, sizeof value, "%.2f", angles[dof]);
  // "0.00" would be found in almost any table, so the search below would prove nothing for a zero
  // angle.
  ASSERT_STRNE(value, "0.00");
  EXPECT_NE(csv.find(value), std::string::npos) << value << "\n" << csv;
  ASSERT_EQ(KV_AutoAnalysisRecordCount(), 1);
  EXPECT_EQ(KV_AutoAnalysisRecord(0)->bodyDimensions, "ManA");
  EXPECT_EQ(KV_AutoAnalysisRecord(0)->task_file, "TaskA");
  EXPECT_EQ(KV_AutoAnalysisRecord(0)->errorCode, 0);
}

TEST_F(AutoAnalysisCmdTest, NamesFormatsAndErrorRecords) {
  EXPECT_EQ(Eval("AutoAnalysisClear"), "0");
  EXPECT_EQ(Eval("AutoAnalysisSetTxtOutputFormat HTML"), "0");
  EXPECT_EQ(Eval("AutoAnalysisSetTxtOutputFormat Word"), "1");
  // The rejected "Word" must leave the format that HTML set.
  EXPECT_EQ(KV_AutoAnaGetTxtOutputFormat(), 2);
  EXPECT_EQ(Eval("AutoAnalysisSetFilename ManA 20002"), "0");
  // The empty name is reported with 14 but still stored, which is why the later run fails with the
  // same code.
  EXPECT_EQ(Eval("AutoAnalysisSetFilename {} 20004"), "14");
  EXPECT_EQ(Eval("AutoAnalysisSetFilename x 20003"), "2");
  // 20003 is a number without a meaning here and gives 2, while "y" is not a number and gives 1.
  EXPECT_EQ(Eval("AutoAnalysisSetFilename x y"), "1");
  EXPECT_EQ(Eval("AutoAnalysisRunAll 1 1"), "14");  // the task name was emptied
  EXPECT_EQ(Eval("AutoAnalysisAddBP NOSUCHKIND GELR"), "1");
  EXPECT_EQ(Eval("AutoAnalysisSetErrorcode 2 3 6"), "0");
  EXPECT_EQ(Eval("AutoAnalysisRunAll 1"), "1006");
  // The single record comes from AutoAnalysisSetErrorcode, with manikin 2, task 3 and code 6. The
  // two refused runs added none.
  ASSERT_EQ(KV_AutoAnalysisRecordCount(), 1);
  EXPECT_EQ(KV_AutoAnalysisRecord(0)->manikin, 2);
  EXPECT_EQ(KV_AutoAnalysisRecord(0)->task, 3);
  EXPECT_EQ(KV_AutoAnalysisRecord(0)->errorCode, 6);
  EXPECT_EQ(Eval("AutoAnalysisClear"), "0");
  EXPECT_EQ(KV_AutoAnalysisRecordCount(), 0);
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  // With the only manikin deleted, a run has nothing to work on and returns 10.
  EXPECT_EQ(Eval("AutoAnalysisRunAll 1 1"), "10");
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// With the distance and angle switches a run hands the distance and angle
// analyses' current values to the reports.
TEST_F(AutoAnalysisCmdTest, ARunTakesTheDistancesAndAngles) {
  ASSERT_EQ(KGS_Init(), 0);
  KV_AngleAnaReset();
  // The two directions are perpendicular, which gives the 90.00 looked for in the angle file.
  ASSERT_EQ(KV_AngleAnaAppend("RIGHT", "[1; 0; 0]", "[0; 1; 0]"), 0);
  // The batch later names the same two points in AutoAnalysisDefineDistance, and the report shows
  // the entry's label, HIPHEAD.
  ASSERT_EQ(KV_DistAnaInsert("HIPHEAD", "PHPT", "GHZ"), 0);
  const std::string out = temp_.file("batch");
  Tcl_SetVar(interp_, "out", out.c_str(), 0);
  EXPECT_EQ(Eval("set r {}\n"
                 "foreach c {{AutoAnalysisClear} {AutoAnalysisSetTxtOutputFormat Excel}\n"
                 "  {AutoAnalysisSetFilename $out -2} {AutoAnalysisDefineDistance PHPT GHZ}\n"
                 "  {AutoAnalysisUseAngles}\n"
                 "  {AutoAnalysisSetFilename ManA 20002} {AutoAnalysisSetFilename TaskA 20004}\n"
                 "  {SetTLCDataForReport} {AutoAnalysisRunAll 1 1} {AutoAnalysisGenResults}} {\n"
                 "  lappend r [eval $c]\n"
                 "}\n"
                 "set r"),
            "0 0 0 0 0 0 0 0 0 0");
  const std::string angles = korvel_test::TempDir::read(out + "_angles.csv");
  EXPECT_NE(angles.find("90.00"), std::string::npos) << angles;
  const std::string distances = korvel_test::TempDir::read(out + "_dist.csv");
  EXPECT_NE(distances.find("HIPHEAD"), std::string::npos) << distances;
  // The angle and distance tables and the update registry are not part of the fixture, so the test
  // empties them itself before it ends the geometry kernel.
  KV_AngleAnaReset();
  KV_DistAnaClearTable();
  KV_ClearUpdateRegistry();
  KGS_End();
}

}  // namespace KORVEL_UNITY_ID
