// The data-set commands in an interpreter over the standard Man: round trips
// of every kind through the options' private directories, the public
// directory as the fall-back, short names of the older commands, the
// failures, the model-data export read back section by section, DeleteFile
// and the belt regression test hook.
#include "app/shell/datasetcmd.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <tcl.h>

#include "app/core/kvdlgutil.h"
#include "app/core/options.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvmancheck.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

class DataSetCmdTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KGS_Init(), 0);
    ASSERT_EQ(korvel_test::CreateTypologyManikin("Man", &man_), KVSERR_OK);
    for (const char* var : {"MSSPDATP", "RESTRIP", "RFDATENP", "ARCHIVP"})
      env_.push_back(std::make_unique<ScopedEnv>(var, private_.path()));
    for (const char* var : {"MSSPDAT", "RESTRI", "RFDATEN", "ARCHIV"})
      env_.push_back(std::make_unique<ScopedEnv>(var, public_.path()));
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
  }
  void TearDown() override {
    Tcl_DeleteInterp(interp_);
    KV_MacroRecordDiscard();
    KV_MacroSetState(MACRO_STATE_IDLE);
    KV_EBTD_SetRegressionTest(nullptr);
    SetKorvelBranchSolution(0);
    EXPECT_EQ(KGS_End(), 0);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  std::string Eval(const std::string& script) {
    const int rc = Tcl_Eval(interp_, script.c_str());
    const std::string result = Tcl_GetStringResult(interp_);
    return rc == TCL_OK ? result : "error: " + result;
  }
  // A Tcl word for a path.
  static std::string Word(const std::string& text) { return "{" + text + "}"; }
  long Joint(const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man_, MPM_JOINT, name, &id), KVSERR_OK) << name;
    return id;
  }
  void Bend(double angle) {
    t3DAngle a = {angle, 0, 0};
    ASSERT_EQ(KVS_MoveJoint(man_, Joint("GELR"), &a, AM_ABSOLUTE), KVSERR_OK);
  }
  // The whole posture as bytes, so that a comparison is bitwise.
  std::string Posture(long manikin) {
    tListObject list{};
    EXPECT_EQ(KVS_GetJointAngleList(manikin, &list.joints), KVSERR_OK);
    std::string bytes(reinterpret_cast<const char*>(list.joints.angles),
                      sizeof(t3DAngle) * list.joints.count);
    DestroyListObjectCont(&list, LT_JOINTS);
    return bytes;
  }
  double Height(long manikin) {
    tManState state{};
    EXPECT_EQ(KVS_GetManState(manikin, &state), KVSERR_OK);
    kvsFreeString(&state.shoeModel);
    return state.leadMeasures[0];
  }
  int Fixes() {
    tRestrictionList fixes{}, joints{}, targets{}, limits{};
    tPelvisRestrictions pelvis{};
    tGripRestrictions grips{};
    EXPECT_EQ(KVS_GetRestrictions(man_, &pelvis, &joints, &grips, &fixes, &targets, &limits),
              KVSERR_OK);
    const int count = fixes.count;
    for (tRestrictionList* l : {&fixes, &joints, &targets, &limits}) {
      tListObject o{};
      o.restrictions = *l;
      DestroyListObjectCont(&o, LT_RESTRICTIONS);
    }
    for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                        &grips.right.condition, &grips.left.condition})
      if (*text) StrFreeF2(text, __FILE__, __LINE__);
    return count;
  }
  int RefPoints() {
    tIDList ids{};
    EXPECT_EQ(KVS_GetRefPoints(man_, &ids), KVSERR_OK);
    const int count = ids.count;
    MemFreeF2(&ids.ids, nullptr, 0);
    return count;
  }

  korvel_test::StandardBodyInstallation installation_;
  TempDir private_, public_, other_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  long man_ = 0;
  Tcl_Interp* interp_ = nullptr;
};

TEST_F(DataSetCmdTest, PostureRoundTripsThroughThePrivateDirectory) {
  Bend(0.4);
  const std::string saved = Posture(man_);
  EXPECT_EQ(Eval("SavePostureSetNew study"), "0");
  EXPECT_TRUE(Exists(private_.file("study.pos")));
  Bend(0.1);
  ASSERT_NE(Posture(man_), saved);
  EXPECT_EQ(Eval("OpenPostureSetNew study"), "0");
  EXPECT_EQ(Posture(man_), saved);

  // On a fresh manikin too (the job's saved posture is read back so).
  long fresh = 0;
  ASSERT_EQ(korvel_test::CreateTypologyManikin("Fresh", &fresh), KVSERR_OK);
  ASSERT_EQ(KVS_SetActiveManikin(fresh), KVSERR_OK);
  ASSERT_NE(Posture(fresh), saved);
  EXPECT_EQ(Eval("OpenPostureSetNew study.pos"), "0");  // with the extension given
  EXPECT_EQ(Posture(fresh), saved);
}

TEST_F(DataSetCmdTest, TheOptionsWindowChoosesThePrivateDirectory) {
  // The path typed into the options window is where the next save goes.
  DM_ID field = KV_FindObject("W_KV_Options.GB_OptPrivatePath.GB_EditPrivManData.ET_Path");
  ASSERT_NE(field, 0u);
  BdmSetString(field, DMA_content, 0, other_.path().c_str());
  KV_OptionsChanged(0);
  Bend(0.4);
  const std::string saved = Posture(man_);
  EXPECT_EQ(Eval("SavePostureSetNew chosen"), "0");
  EXPECT_TRUE(Exists(other_.file("chosen.pos")));
  EXPECT_FALSE(Exists(private_.file("chosen.pos")));
  Bend(0.1);
  EXPECT_EQ(Eval("OpenPostureSetNew chosen"), "0");
  EXPECT_EQ(Posture(man_), saved);
}

TEST_F(DataSetCmdTest, EveryKindSavesIntoItsDirectoryAndLoadsBack) {
  long ref = 0, state = 0;
  ASSERT_EQ(KVS_CreateBPRefPoint(man_, "PHPT", const_cast<char*>("MarkH"), &ref, &state),
            KVSERR_OK);
  ASSERT_EQ(Eval("FixManPoint 0 PHPT"), "0");
  const struct {
    const char* kind;
    const char* file;
  } kinds[] = {
      {"BodyDimensions", "k.bodydims"}, {"Posture", "k.pos"},
      {"Restrictions", "k.tsk"},        {"SkinPoints", "k.skinpts"},
      {"GeometryArchive", "k.SAT"},     {"ReferencePoints", "k.refpts"},
  };
  for (const auto& k : kinds) {
    EXPECT_EQ(Eval(std::string("Save") + k.kind + "SetNew k"), "0") << k.kind;
    EXPECT_TRUE(Exists(private_.file(k.file))) << k.file;
    EXPECT_EQ(Eval(std::string("Open") + k.kind + "SetNew k"), "0") << k.kind;
  }
  // The task and the reference points came back from their files.
  EXPECT_EQ(Fixes(), 1);
  EXPECT_EQ(Eval("UnfixManPoint 0 PHPT"), "0");
  ASSERT_EQ(Fixes(), 0);
  EXPECT_EQ(Eval("OpenRestrictionsSetNew k"), "0");
  EXPECT_EQ(Fixes(), 1);
  EXPECT_EQ(RefPoints(), 1);
}

// What is saved is not listed as unsaved: the manikin's data sets once they
// are saved, the environment while it is as its archive was saved or opened
// into an empty environment.  The environment counts with no manikin too.
TEST_F(DataSetCmdTest, WhatIsSavedIsNotListedAsUnsaved) {
  const long kinds[] = {DST_BODYMEAS, DST_POSTURE, DST_GEOMETRY};
  auto unsaved = [&] {
    long listed[3] = {0, 0, 0};
    int count = -1;
    EXPECT_EQ(KV_ListUnsavedDatasets(3, kinds, listed, &count), 0);
    return std::vector<long>(listed, listed + std::max(count, 0));
  };
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  Bend(20.0);
  EXPECT_EQ(unsaved(), (std::vector<long>{DST_POSTURE, DST_GEOMETRY}));
  for (const char* kind : {"BodyDimensions", "Posture", "GeometryArchive"})
    ASSERT_EQ(Eval(std::string("Save") + kind + "SetNew u"), "0") << kind;
  EXPECT_EQ(unsaved(), std::vector<long>{});
  char* name = nullptr;
  ASSERT_EQ(KV_GetGeoDataSetName(&name), 0);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name), private_.file("u.SAT"));
  StrFreeF2(&name, __FILE__, __LINE__);

  // Opened into an empty environment the archive is its file; added to
  // other geometry it is a change.
  const struct {
    int before, after;
  } opens[] = {{KV_GEOSTAT_EMPTY, KV_GEOSTAT_SAVED}, {KV_GEOSTAT_MODIFIED, KV_GEOSTAT_MODIFIED}};
  for (const auto& o : opens) {
    KV_SetGeoStat(o.before, nullptr);
    ASSERT_EQ(Eval("OpenGeometryArchiveSetNew u"), "0");
    int status = 0;
    KV_GetGeoStat(&status);
    EXPECT_EQ(status, o.after) << o.before;
  }
  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(unsaved(), std::vector<long>{DST_GEOMETRY});
  KV_SetGeoStat(KV_GEOSTAT_EMPTY, nullptr);
  EXPECT_EQ(unsaved(), std::vector<long>{});
}

TEST_F(DataSetCmdTest, BodyDimensionsLoadOntoAnotherManikin) {
  EXPECT_EQ(Eval("SaveBodyDimensionsSetNew medium"), "0");
  long tall = 0;
  ASSERT_EQ(korvel_test::CreateTypologyManikin("Tall", &tall, GENDER_MAN, TH_TALL_BODY_HEIGHT),
            KVSERR_OK);
  ASSERT_EQ(KVS_SetActiveManikin(tall), KVSERR_OK);
  ASSERT_GT(Height(tall), Height(man_) + 10);
  EXPECT_EQ(Eval("OpenBodyDimensionsSetNew medium"), "0");
  EXPECT_EQ(Height(tall), Height(man_));
}

TEST_F(DataSetCmdTest, LoadsFallBackToThePublicDirectoryAndOlderCommandsTakeShortNames) {
  Bend(0.4);
  const std::string saved = Posture(man_);
  const std::string shared = public_.file("SHARED.pos");
  ASSERT_EQ(KVS_SaveDataSet(man_, shared.c_str(), DST_POSTURE), KVSERR_OK);
  Bend(0.1);
  // Not in the private directory: the public one has it.
  EXPECT_EQ(Eval("OpenPostureSetNew SHARED"), "0");
  EXPECT_EQ(Posture(man_), saved);

  // The older command: DirType 0 is the private directory, another value
  // the public one; the name is cut to eight characters and upper-cased.
  Bend(0.1);
  EXPECT_NE(Eval("OpenPostureSet shared 0"), "0");
  EXPECT_NE(Posture(man_), saved);
  EXPECT_EQ(Eval("OpenPostureSet shared 1"), "0");
  EXPECT_EQ(Posture(man_), saved);
  Bend(0.1);
  const std::string bent = Posture(man_);
  ASSERT_EQ(KVS_SaveDataSet(man_, private_.file("LONGNAME.pos").c_str(), DST_POSTURE), KVSERR_OK);
  Bend(0.4);
  EXPECT_EQ(Eval("OpenPostureSet longnamewithmore 0"), "0");
  EXPECT_EQ(Posture(man_), bent);

  // Body dimensions open by path with 2.
  const std::string dims = other_.file("any name.bodydims");
  ASSERT_EQ(KVS_SaveDataSet(man_, dims.c_str(), DST_BODYMEAS), KVSERR_OK);
  EXPECT_EQ(Eval("OpenBodyDimensionsSet " + Word(dims) + " 2"), "0");
  EXPECT_EQ(Eval("OpenPostureSet " + Word(dims) + " 2"),
            "3002");                                  // 2 is the global directory there
  EXPECT_EQ(Eval("OpenPostureSet SHARED x"), "1");    // malformed
  EXPECT_EQ(Eval("OpenPostureSet {a b} 0"), "3002");  // no data-set name
}

TEST_F(DataSetCmdTest, FailuresKeepTheManikinAndSayWhy) {
  Bend(0.4);
  const std::string before = Posture(man_);
  EXPECT_NE(Eval("OpenPostureSetNew missing"), "0");
  EXPECT_EQ(Posture(man_), before);
  EXPECT_EQ(Eval("SavePostureSetNew {}"), "3002");
  EXPECT_EQ(Eval("SavePostureSetNew a b"), "1006");
  {
    ScopedEnv unset("MSSPDATP", std::nullopt);
    EXPECT_EQ(Eval("SavePostureSetNew study"), "3002");
  }
  // Paths with a directory part are taken as given.
  EXPECT_EQ(Eval("SavePostureSetNew " + Word(other_.file("there"))), "0");
  EXPECT_TRUE(Exists(other_.file("there.pos")));
  EXPECT_NE(Eval("SavePostureSetNew " + Word(other_.file("no/such/dir/x"))), "0");

  SetKorvelBranchSolution(4);  // the demonstrator saves nothing
  EXPECT_EQ(Eval("SavePostureSetNew demo"), "10501");
  EXPECT_FALSE(Exists(private_.file("demo.pos")));
  SetKorvelBranchSolution(0);

  ASSERT_EQ(KVS_DeleteManikin(man_), KVSERR_OK);
  EXPECT_EQ(Eval("SavePostureSetNew study"), "10");
  EXPECT_EQ(Eval("OpenPostureSetNew there"), "10");
  EXPECT_EQ(Eval("ExportExp out"), "10");
  // The geometry needs no manikin.
  EXPECT_EQ(Eval("SaveGeometryArchiveSetNew env"), "0");
  EXPECT_EQ(KV_NGSaveDataSet(20003 + 1000, "x"), 402);
  EXPECT_EQ(KV_FileSelFileOpen("X", DST_POSTURE, 20323), 403);
}

// A data set is enciphered: without the cipher settings nothing is written,
// the kernel's code is the result, and the message box (the File menu saves
// through here too) names the file, both settings and where they are read
// from.
TEST_F(DataSetCmdTest, ASaveWithoutCipherSettingsNamesThem) {
  ScopedEnv key("KORVEL_MODEL_KEY", std::nullopt);
  ScopedEnv iv("KORVEL_MODEL_IV", std::nullopt);
  for (const auto& [type, file] : {std::pair<long, const char*>{DST_BODYMEAS, "NoCipher.bodydims"},
                                   {DST_POSTURE, "NoCipher.pos"}}) {
    SCOPED_TRACE(file);
    shown_ = {};
    PressBox(1);
    EXPECT_NE(KV_NGSaveDataSet(type, "NoCipher"), 0);
    EXPECT_FALSE(Exists(private_.file(file)));
    std::string text;
    for (const std::string& line : shown_.lines) text += line + " ";
    for (const char* word : {file, "KORVEL_MODEL_KEY", "KORVEL_MODEL_IV", "environment"})
      EXPECT_NE(text.find(word), std::string::npos) << word << " in: " << text;
  }
}

// The export file's sections, by name, as lists of lines.
std::map<std::string, std::vector<std::string>> Sections(const std::string& path,
                                                         std::string* head) {
  std::ifstream in(path);
  std::map<std::string, std::vector<std::string>> sections;
  std::string line, current;
  for (int n = 0; n < 3 && std::getline(in, line); ++n) *head += line + "\n";
  while (std::getline(in, line)) {
    if (line.rfind("SECTION ", 0) == 0) {
      current = line.substr(8);
      sections[current];
    } else if (line.rfind("ENDSECTION ", 0) == 0) {
      EXPECT_EQ(line.substr(11), current);
      current.clear();
    } else {
      EXPECT_FALSE(current.empty()) << line;
      sections[current].push_back(line);
    }
  }
  return sections;
}

TEST_F(DataSetCmdTest, ExportExpWritesEverySectionOfTheActiveManikin) {
  Bend(0.4);
  const std::string stem = other_.file("study");
  EXPECT_EQ(Eval("ExportExp " + Word(stem)), "0");
  std::string head;
  const auto sections = Sections(stem + ".exp", &head);
  EXPECT_EQ(head, "KORVEL_MODEL_DATA_EXPORT_FILE V2.00        \n\n\n");
  for (const char* name :
       {"SKELETON_POINTS", "JOINTS", "JOINTS_COORDINATE_SYSTEMS", "BODY_ELEMENT_COORDINATE_SYSTEMS",
        "SKIN_POINTS", "MARKER", "CENTRES_OF_GRAVITY", "MASS", "BODY_DIMENSIONS"})
    EXPECT_EQ(sections.count(name), 1u) << name;

  // The elbow's line carries its angles as the kernel has them.
  t3DAngle angles{};
  ASSERT_EQ(KVS_GetJointAngles(man_, Joint("GELR"), &angles), KVSERR_OK);
  bool found = false;
  for (const std::string& line : sections.at("JOINTS")) {
    std::istringstream words(line);
    std::string name;
    double v[6];
    words >> name >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
    if (name != "GELR") continue;
    found = true;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[3 + i], angles[i], 5e-4) << i;
  }
  EXPECT_TRUE(found);
  // The hip point among the skeleton points, where the kernel has it.
  long hip = 0;
  ASSERT_EQ(KVS_MapName2Id(man_, MPM_BODYPOINT, "PHPT", &hip), KVSERR_OK);
  t3DPoint at{};
  ASSERT_EQ(KVS_GetBodyPointCoords(man_, hip, &at), KVSERR_OK);
  int hips = 0;
  for (const std::string& line : sections.at("SKELETON_POINTS")) {
    std::istringstream fields(line);
    std::string generic, individual, coords;
    std::getline(fields, generic, '\t');
    std::getline(fields, individual, '\t');
    std::getline(fields, coords);
    if (generic.find_first_not_of(' ') == std::string::npos ||
        generic.substr(generic.find_first_not_of(' ')) != "PHPT")
      continue;
    ++hips;
    std::istringstream xyz(coords);
    double x = 0, y = 0, z = 0;
    xyz >> x >> y >> z;
    EXPECT_NEAR(x, at.x, 5e-4);
    EXPECT_NEAR(y, at.y, 5e-4);
    EXPECT_NEAR(z, at.z, 5e-4);
  }
  EXPECT_EQ(hips, 1);

  // ".exp" given is not doubled; a name without a directory goes to the
  // current directory.
  EXPECT_EQ(Eval("ExportExp " + Word(other_.file("given.exp"))), "0");
  EXPECT_TRUE(Exists(other_.file("given.exp")));
  EXPECT_FALSE(Exists(other_.file("given.exp.exp")));
  EXPECT_EQ(Eval("ExportExp " + Word(other_.file("missing/x"))), "1");
  EXPECT_EQ(Eval("ExportExp {}"), "3002");
}

TEST_F(DataSetCmdTest, DeleteFileRemovesOnlyRegularFilesAndAnswersZero) {
  EXPECT_EQ(Eval("SavePostureSetNew gone"), "0");
  const std::string file = private_.file("gone.pos");
  ASSERT_TRUE(Exists(file));
  EXPECT_EQ(Eval("DeleteFile " + Word(file)), "0");
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(KV_DeleteDataSet(file.c_str()), 2);
  // A directory stays, and the command still answers 0.
  EXPECT_EQ(Eval("DeleteFile " + Word(other_.path())), "0");
  EXPECT_TRUE(Exists(other_.path()));
  EXPECT_EQ(KV_DeleteDataSet(""), 3002);
}

int g_calls = 0;
std::string g_first, g_second;
int g_count = 0;
int RegressionTest(const char* first, const char* second, int count) {
  ++g_calls;
  g_first = first;
  g_second = second ? second : "<null>";
  g_count = count;
  return 7;
}

TEST_F(DataSetCmdTest, BeltRegressionTestCallsTheRegisteredTest) {
  EXPECT_EQ(Eval("BeltRegressionTest a"), "0");  // none registered
  KV_EBTD_SetRegressionTest(RegressionTest);
  const struct {
    const char* script;
    const char* second;
    int count;
  } cases[] = {
      {"BeltRegressionTest a", "<null>", 1}, {"BeltRegressionTest a b", "b", 1},
      {"BeltRegressionTest a b 5", "b", 5},  {"BeltRegressionTest a b 0", "b", 1},
      {"BeltRegressionTest a b -3", "b", 1}, {"BeltRegressionTest a b many", "b", 1},
  };
  for (const auto& c : cases) {
    g_calls = 0;
    EXPECT_EQ(Eval(c.script), "7") << c.script;
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_first, "a");
    EXPECT_EQ(g_second, c.second) << c.script;
    EXPECT_EQ(g_count, c.count) << c.script;
  }
}

TEST_F(DataSetCmdTest, RecordedFileCommandsReplay) {
  KV_MacroControlRecording(0);
  ASSERT_EQ(KV_MacroRecordMode(), 1);
  const std::string odd = "odd $name [x]";
  ASSERT_EQ(KV_NGSaveDataSet(DST_POSTURE, odd.c_str()), 0);
  ASSERT_EQ(KV_NGLoadDataSet(DST_POSTURE, odd.c_str()), 0);
  const std::string pending = KV_MacroRecordPending() ? KV_MacroRecordPending() : "";
  KV_MacroControlRecording(3);
  KV_MacroRecordDiscard();
  EXPECT_THAT(pending, ::testing::HasSubstr("SavePostureSetNew $FileName \n"));
  EXPECT_THAT(pending, ::testing::HasSubstr("OpenPostureSetNew $FileName \n"));
  ASSERT_EQ(::unlink(private_.file(odd + ".pos").c_str()), 0);
  Bend(0.1);
  // Replayed: the file is saved again under exactly the odd name.
  EXPECT_EQ(Eval(pending), "0");
  EXPECT_TRUE(Exists(private_.file(odd + ".pos")));
}

}  // namespace KORVEL_UNITY_ID
