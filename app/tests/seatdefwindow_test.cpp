// The seat definition window: records written to the window read back, the
// range rules, and loading a definition file into the window (a file that
// fails to read leaves the window and the stiffness data as they were).
#include "app/vehicle/seatdefwindow.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <tcl.h>

#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"

namespace KORVEL_UNITY_ID {

// Fixture for tests that run against the real window. The stiffness models live outside the window
// in state shared by the whole program, so they are reset before and after each test; otherwise a
// model loaded by one test would still be defined in the next.
class SeatDefWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // A failed ASSERT in the base class only leaves its own SetUp. Without this check the window
    // would be set up on a shell that didn't start.
    if (HasFatalFailure()) return;
    KV_SeatStiffnessNew();
    ASSERT_EQ(0, KV_SeatDefInit());
  }
  void TearDown() override {
    KV_SeatStiffnessNew();
    ShellTest::TearDown();
  }
  static std::string Path(const char* name) { return ::testing::TempDir() + "seatdefwin_" + name; }
  // Complete records that pass validation up to the seat geometry; tests damage a copy. The
  // current set lies inside the ranges, for example 80 within 60 to 120. The range heightMM is
  // left unset on purpose, and so is the cushion angle of the list entry.
  static SeatDefRecords Sample() {
    SeatDefRecords r;
    SeatDefKinematics& k = r.kinematics;
    k.s1 = {0, 0, 0};
    k.s2 = {400, 0, 0};
    k.w1 = {0, 0, 300};
    k.w2 = {400, 0, 300};
    k.k = {100, 0, 320};
    k.l = {-20, 0, 320};
    k.s1Defined = k.s2Defined = k.w1Defined = k.w2Defined = k.kDefined = k.lDefined = 1;
    k.heightAdjustmentKind = 1;
    k.backCoupling = 1;
    SeatDefAdjustmentParameters& a = r.parameters;
    a.longitudinalMode = 1;
    a.frontTrackLength = 100;
    a.backTrackLength = 50;
    a.frontTrackLengthValid = a.backTrackLengthValid = 1;
    a.heightDegree = {90, 60, 120, 1, 1, 1, 1};
    a.backAngle = {20, 0, 40, 1, 1, 1, 1};
    a.cushionAngle = {10, 0, 20, 1, 1, 1, 1};
    a.heightUnit = 1;
    std::strcpy(r.names.backName, "BACK_FACE");
    std::strcpy(r.stiffness.backKey, "undefined");
    std::strcpy(r.stiffness.cushionKey, "user defined");
    std::strcpy(r.stiffness.cushionIdentifier, "CUSH");
    r.stiffness.backKeyKind = 1;
    r.stiffness.cushionKeyKind = 0;
    r.current = {25, 80, 22, 10, 1, 1, 1, 1, "driver"};
    r.list.push_back({1, 70, 3, 4, 1, 1, 1, 0, "first"});
    for (int i = 0; i < 4; ++i) r.preferences.layer[i] = 20 + i;
    return r;
  }
};

TEST_F(SeatDefWindowTest, RecordsWrittenToTheWindowReadBack) {
  KV_SeatDefWriteWindow(Sample());
  SeatDefRecords r;
  // Receives the name of the first undefined point when reading returns 1030.
  const char* label = nullptr;
  ASSERT_EQ(0, KV_SeatDefReadWindow(&r, &label));
  EXPECT_EQ(400.0, r.kinematics.w2.x);
  EXPECT_EQ(1, r.kinematics.backCoupling);
  EXPECT_EQ(1, r.kinematics.heightAdjustmentKind);
  EXPECT_EQ(1, r.parameters.longitudinalMode);
  EXPECT_EQ(50.0, r.parameters.backTrackLength);
  EXPECT_EQ(1, r.parameters.heightUnit);
  EXPECT_EQ(120.0, r.parameters.heightDegree.maximum);
  // The range that was never set must come back as unset and not as a range of zeros.
  EXPECT_EQ(0, r.parameters.heightMM.initialSet);
  EXPECT_STREQ("BACK_FACE", r.names.backName);
  EXPECT_STREQ("user defined", r.stiffness.cushionKey);
  EXPECT_EQ(0, r.stiffness.cushionKeyKind);
  EXPECT_STREQ("CUSH", r.stiffness.cushionIdentifier);
  EXPECT_EQ(1, r.stiffness.backKeyKind);
  EXPECT_EQ(1, r.current.longitudinalDefined);
  EXPECT_EQ(25.0, r.current.longitudinal);
  EXPECT_EQ(80.0, r.current.height);
  EXPECT_STREQ("driver", r.current.identifier);
  ASSERT_EQ(1u, r.list.size());
  // The list entry and its flags are rebuilt from the table in the window, where an undefined
  // value appears as "-", as the check of row 2, column 5 shows.
  EXPECT_STREQ("first", r.list[0].identifier);
  EXPECT_EQ(0, r.list[0].cushionAngleDefined);
  EXPECT_EQ(23, r.preferences.layer[3]);
  EXPECT_EQ("-", std::string(BdmGetStringIdx(
                     Id("W_KV_SeatDefinition.GB_Position.GB_ListAdjParameter.TF_List"), DMA_content,
                     2, 5)));

  // An undefined point: the first label in the order S1 … L.
  SeatDefRecords missing = Sample();
  missing.kinematics.lDefined = 0;
  missing.kinematics.s2Defined = 0;
  // Writing replaces the whole window, so the two points that were defined a moment ago must now
  // read as undefined.
  KV_SeatDefWriteWindow(missing);
  EXPECT_EQ(1030, KV_SeatDefReadWindow(&r, &label));
  EXPECT_STREQ("S2", label);
}

TEST_F(SeatDefWindowTest, RangeRules) {
  // The field which names the edited value: 0 initial, 1 minimum, 2 maximum. That value gives way
  // and the others stay: a minimum of 15 above the initial 10 becomes 10, a maximum of 65 below
  // the minimum 70 becomes 70. Angles are also held within -180 to 180, while millimetres have no
  // such limit. An initial value that isn't set takes no part, so it remains 0 beside a minimum of
  // 70.
  struct Case {
    const char* name;
    SeatDefAdjustmentRange range;
    int which;
    bool angle, degree;
    double initial, minimum, maximum;
  } cases[] = {
      {"back minimum -200", {0, -200, 40, 1, 0, 1, 1}, 1, true, false, 0, -180, 40},
      {"minimum above initial", {10, 15, 40, 1, 1, 1, 1}, 1, true, false, 10, 10, 40},
      {"height maximum below minimum", {0, 70, 65, 1, 0, 1, 1}, 2, true, true, 0, 70, 70},
      {"height degree over 180", {0, 60, 200, 1, 0, 1, 1}, 2, true, true, 0, 60, 180},
      {"millimetres unlimited", {0, -500, 900, 1, 0, 1, 1}, 1, false, false, 0, -500, 900},
      {"initial below minimum", {5, 10, 40, 1, 1, 1, 1}, 0, true, false, 10, 10, 40},
      {"initial above maximum", {50, 10, 40, 1, 1, 1, 1}, 0, true, false, 40, 10, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeatDefAdjustmentRange r = c.range;
    // Changes the range in place, which is why the loop works on a copy of the case.
    KV_SeatDefLimitRange(&r, c.which, c.angle, c.degree);
    EXPECT_EQ(c.initial, r.initial);
    EXPECT_EQ(c.minimum, r.minimum);
    EXPECT_EQ(c.maximum, r.maximum);
  }
  // Through the window: the edited minimum is written back and the slider
  // of the current set takes the range.
  DM_ID g = Id("W_KV_SeatDefinition.GB_Definition.GB_AdjustmentParameter.GB_BackAngle");
  BdmSetString(DM_PathToID(g, "ET_Minimum"), DMA_content, 0, "-200");
  BdmSetString(DM_PathToID(g, "ET_Maximum"), DMA_content, 0, "30");
  EXPECT_EQ(0, KV_SeatDefAdjDefParaMod(1, g));
  // The field shows the limited number with one decimal, not the text that was typed.
  EXPECT_STREQ("-180.0", BdmGetString(DM_PathToID(g, "ET_Minimum"), DMA_content, 0));
  EXPECT_TRUE(BdmGetBoolean(
      Id("W_KV_SeatDefinition.GB_Position.GB_CurrentAdjParameter.GB_BackAngle"), DMA_sensitive, 0));
}

TEST_F(SeatDefWindowTest, LoadingFillsTheWindowAndAFailedFileKeepsIt) {
  SeatDefRecords saved = Sample();
  // The file then carries a cushion model as well, so that loading has to fill the shared
  // stiffness data in addition to the window.
  saved.stiffness.springModel = 1;
  saved.cushionModel.defined = 1;
  saved.cushionModel.rows = saved.cushionModel.cols = 1;
  saved.cushionModel.degree = 3;
  saved.cushionModel.points.assign(1, std::vector<SeatStiffnessPoint>(1));
  saved.cushionModel.points[0][0].coefficients = {1, 2, 3};
  const std::string good = Path("good.ksd");
  // This is a plain definition text under a .ksd name; the loader accepts it as it does an
  // archive.
  ASSERT_EQ(0, KV_SeatDefWriteFile(good.c_str(), &saved));
  ASSERT_EQ(0, KV_SeatDefLoadKSD(good.c_str()));
  SeatDefRecords r;
  ASSERT_EQ(0, KV_SeatDefReadWindow(&r, nullptr));
  EXPECT_STREQ("driver", r.current.identifier);
  EXPECT_EQ(1, r.stiffness.springModel);
  EXPECT_EQ(1, KV_SeatStiffnessState().cushion.defined);

  // A file whose list is numbered wrongly: 1032 (not 0), and neither the
  // window nor the stiffness data change.
  std::ifstream in(good);
  std::stringstream text;
  text << in.rdbuf();
  std::string bad = text.str();
  // 28 is the length of the text being replaced. The numbering must begin at 1, so a single set
  // with the number 2 is refused.
  bad.replace(bad.find("[adjustment parameter set 1]"), 28, "[adjustment parameter set 2]");
  const std::string badPath = Path("bad.ksd");
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the loader opens it.
  std::ofstream(badPath) << bad;
  EXPECT_EQ(1032, KV_SeatDefLoadKSD(badPath.c_str()));
  // The good file defined this model, so a loader that cleared the data before it had read
  // everything would show 0 here.
  EXPECT_EQ(1, KV_SeatStiffnessState().cushion.defined);
  ASSERT_EQ(0, KV_SeatDefReadWindow(&r, nullptr));
  EXPECT_STREQ("driver", r.current.identifier);
  EXPECT_EQ(1u, r.list.size());
  EXPECT_EQ(293, KV_SeatDefLoadKSD(Path("none/missing.ksd").c_str()));

  // Deleting the definition empties the window and the stiffness data.
  EXPECT_EQ(0, KV_SeatDefDelete(0));
  // Without points the read ends with 1030, yet it also brings the list in r down from one entry
  // to none.
  ASSERT_EQ(1030, KV_SeatDefReadWindow(&r, nullptr));
  EXPECT_EQ(0u, r.list.size());
  EXPECT_EQ(0, KV_SeatStiffnessState().cushion.defined);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Applying validates in the order of the messages; without picked seat
// geometry it stops at 1034.
TEST_F(SeatDefWindowTest, ApplyValidatesTheWindow) {
  SeatDefRecords r = Sample();
  // The first of three stages: an undefined point is reported before anything else.
  r.kinematics.kDefined = 0;
  KV_SeatDefWriteWindow(r);
  EXPECT_EQ(1030, KV_SeatDefApply(0));
  r = Sample();
  r.parameters.backTrackLength = -5;
  KV_SeatDefWriteWindow(r);
  EXPECT_EQ(1056, KV_SeatDefApply(0));  // a negative track length
  // With complete records every check on the window's values passes, and the missing geometry is
  // what remains.
  KV_SeatDefWriteWindow(Sample());
  EXPECT_EQ(1034, KV_SeatDefApply(0));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Importing a point table: the model is fitted and shown; a refused table
// keeps the previous model.
TEST_F(SeatDefWindowTest, ImportedTableReplacesTheModelOnlyWhenRead) {
  // Builds the smallest table that can be read: type line, identifier, filler lines, then a line
  // with 100, 200 and 300 above one measured row. These stand over the third coordinates 99, 97
  // and 94, which start from 100, so the point gives way by 1, 3 and 6. One row with one point is
  // what the window shows as "1 x 1".
  std::ostringstream t;
  t << "KORVEL;seat back stiffness measurement;V1.0\nx\nSeat Identifier;;BACK-3\n";
  for (int i = 0; i < 9; ++i) t << "x\n";
  t << ";;;;;;;100;-;-;200;-;-;300;-;-\nx\n";
  t << "row;;0;0;100;0;0;99;0;0;97;0;0;94\n";
  const std::string good = Path("back.csv");
  std::ofstream(good) << t.str();
  // The first argument selects the model: 1 is the back, 2 the cushion.
  ASSERT_EQ(0, KV_SeatDefImportTable(1, good.c_str()));
  EXPECT_EQ(1, KV_SeatStiffnessState().back.defined);
  EXPECT_EQ(1, KV_SeatStiffnessState().back.rows);
  EXPECT_STREQ("BACK-3", BdmGetString(Id("W_KV_SeatBackStiffness.ET_Identifier"), DMA_content, 0));
  EXPECT_STREQ("1 x 1", BdmGetString(Id("W_KV_SeatBackStiffness.ET_Points"), DMA_content, 0));
  const std::string bad = Path("cushion.csv");
  // Only the type line of a back table. Read as a cushion it is the wrong type, 1041; read as a
  // back the type fits but the data is missing, 1042.
  std::ofstream(bad) << "KORVEL;seat back stiffness measurement;V1.0\n";
  EXPECT_EQ(1041, KV_SeatDefImportTable(2, bad.c_str()));
  EXPECT_EQ(1042, KV_SeatDefImportTable(1, bad.c_str()));
  // Two refused imports later the model of the good table is still in place.
  EXPECT_EQ("BACK-3", KV_SeatStiffnessState().back.identifier);
  EXPECT_EQ(1040, KV_SeatDefImportTable(1, Path("none/missing.csv").c_str()));
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// The macro command sets the window up and loads the file; the result is the
// loader's code.  Loading while a macro is recorded records the command.
TEST_F(SeatDefWindowTest, LoadSeatDefinitionCommandAndRecording) {
  const std::string good = Path("macro.ksd");
  const SeatDefRecords saved = Sample();
  // An archive this time and no plain text, so the command goes through the other format that the
  // loader accepts.
  ASSERT_EQ(0, KV_SeatDefWriteArchive(good.c_str(), saved, nullptr, nullptr));
  Tcl_Interp* interp = Tcl_CreateInterp();
  ASSERT_EQ(0, KV_MacroInstallBuiltins(interp));
  // The braces make Tcl take the path literally, so blanks or backslashes in the temporary
  // directory do no harm.
  const std::string script = "LoadSeatDefinition {" + good + "}";
  EXPECT_EQ(TCL_OK, Tcl_Eval(interp, script.c_str())) << Tcl_GetStringResult(interp);
  SeatDefRecords r;
  ASSERT_EQ(0, KV_SeatDefReadWindow(&r, nullptr));
  EXPECT_STREQ("driver", r.current.identifier);
  const std::string bad = Path("macro_bad.ksd");
  std::ofstream(bad) << "not a seat\n";
  Tcl_Eval(interp, ("LoadSeatDefinition {" + bad + "}").c_str());
  // The failure is read from the result text, where the command leaves the code of the loader; the
  // return value of Tcl_Eval isn't used.
  EXPECT_NE("0", std::string(Tcl_GetStringResult(interp)));
  Tcl_DeleteInterp(interp);

  // The calls with 0 and 3 enclose the recording. The load between them is a direct call and not
  // the macro command, so the loader itself must add the command with the path.
  KV_MacroControlRecording(0);
  EXPECT_EQ(0, KV_SeatDefLoadKSD(good.c_str()));
  KV_MacroControlRecording(3);
  const char* pending = KV_MacroRecordPending();
  ASSERT_TRUE(pending);
  EXPECT_NE(std::string::npos, std::string(pending).find("LoadSeatDefinition"));
  EXPECT_NE(std::string::npos, std::string(pending).find(good));
  // Drops the pending recording so that it isn't carried into later tests.
  KV_MacroRecordDiscard();
}

}  // namespace KORVEL_UNITY_ID
