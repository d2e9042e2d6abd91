// The database-based motion simulation window on the standard Man: the
// installation's motion database and changed copies of it as menus and
// rows, the geometry checks before a start, a simulation end to end with
// its key frames in the in-between animation and its report, the report's
// invalidation, quiet mode, task files written and read back (and refused
// in part), the neutral-motion file, the manual stores and a database that
// does not parse.
#include "app/motion/dbbmotionsimulation.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/autonomy/textdisplay.h"
#include "app/core/kvupdate.h"
#include "app/core/kvutil.h"
#include "app/core/options.h"
#include "app/motion/inbetween.h"
#include "app/tests/geoenv_fixture.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/selectutil.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/motion_database_fixture.h"
#include "testsupport/scoped_env.h"

namespace dbbmotionsimulation_test {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

constexpr const char* kShipped = KORVEL_SOURCE_DIR "/runtime/dbbmotsim/database/MotionDatabase.xml";

class DBBMSTest : public GeoEnvTest {
 protected:
  void SetUp() override {
    GeoEnvTest::SetUp();
    if (HasFatalFailure()) return;
    KV_DBBMSResetModule();
    KV_InBetweenResetModule();
    static const DM_FuncMap kFunctions[] = {
        {"KV_HandleNextInBetweenFrame", Next, nullptr},
        {"KV_ControlInBetween", OneInt<KV_ControlInBetween>, nullptr},
    };
    DM_BindFunctions(kFunctions, 2, 0, 0, 0);
    ASSERT_EQ(KVS_AttachShoes(man_, "Pelko"), KVSERR_OK);
    // The seat point and the 50th-percentile man's first recorded target.
    MakeAt("S", 1200, -150, 420);
    MakeAt("T", 1600, -400, 770);
    answer_ = [this](DM_ID box) { Record(box); };
  }
  void TearDown() override {
    answer_ = nullptr;
    KV_DBBMSResetModule();
    KV_InBetweenResetModule();
    TW_DeleteAllKeyFrames(man_);
    TW_DeInitInBetweening(man_);
    GeoEnvTest::TearDown();
  }
  static DM_Boolean Next(DM_UInt, const DM_Value*, DM_Value* retval) {
    const int rc = KV_HandleNextInBetweenFrame();
    if (retval) {
      retval->type = DT_integer;
      retval->value.integer = rc;
    }
    return DM_TRUE;
  }
  static void MakeAt(const char* name, double x, double y, double z) {
    ScopedGeoObject p;
    p.r.type = GT_POINT;
    p.r.data.point = t3DPoint{x, y, z};
    long global = 0, local = 0;
    EXPECT_EQ(KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p.r, 0, &global, &local, name, 0), 0);
  }
  // The text of every message box shown, and the answer: button `press_`.
  void Record(DM_ID box) {
    if (box == Id("W_KV_FileSelect")) {
      BdmSetString(DM_PathToID(box, "ET_Path"), DMA_content, 0, typed_.c_str());
      DM_QueueEvent(DM_PathToID(box, "PB_Ok"), DM_EV_select, 0);
      return;
    }
    std::string text;
    const int count = BdmGetInteger(box, DMA_childcount, 0);
    for (int k = 1; k <= count; ++k) {
      DM_ID c = BdmGetObject(box, DMA_child, static_cast<DM_UInt>(k));
      if (BdmGetClass(c) == DMC_statictext) text += BdmGetStringEx(c, DMA_text, 0, 0);
    }
    if (const DM_ID info = DM_PathToID(box, "CB_InfoText"))
      if (tick_) BdmSetBoolean(info, DMA_active, 0, 1);
    boxes_.push_back(text);
    DM_QueueEvent(DM_PathToID(box, ("PB_Button" + std::to_string(press_)).c_str()), DM_EV_select,
                  0);
  }
  DM_ID W(const std::string& path) { return Id(("W_KV_DBBMotionSimulation." + path).c_str()); }
  static std::vector<std::string> Items(DM_ID menu) {
    std::vector<std::string> items;
    for (int k = 1, n = BdmGetInteger(menu, DMA_itemcount, 0); k <= n; ++k)
      items.push_back(BdmGetStringEx(menu, DMA_content, static_cast<DM_UInt>(k), 0));
    return items;
  }
  static std::vector<DM_ID> Rows(DM_ID group) {
    std::vector<DM_ID> rows;
    for (int k = 1, n = BdmGetInteger(group, DMA_childcount, 0); k <= n; ++k)
      rows.push_back(BdmGetObject(group, DMA_child, static_cast<DM_UInt>(k)));
    return rows;
  }
  static DM_ID ValueObject(DM_ID object, DM_Attribute attr, std::uint16_t type) {
    DM_Value v{};
    v.type = type;
    return DM_GetValue(object, attr, 0, &v, 0) ? v.value.object : 0;
  }
  static std::string Field(DM_ID row, const char* path) {
    return BdmGetStringEx(DM_PathToID(row, path), DMA_content, 0, 0);
  }
  static void SetField(DM_ID row, const char* path, const std::string& text) {
    BdmSetString(DM_PathToID(row, path), DMA_content, 0, text.c_str());
  }
  // The options' user-defined database.
  void UseDatabase(const std::string& path) {
    const std::string box = "W_KV_Options.GB_OptManModel.GB_MotionDatabase.";
    BdmSetInteger(Id((box + "MT_MotionDatabase").c_str()), DMA_activeitem, 0, 2);
    BdmSetString(Id((box + "ET_Path").c_str()), DMA_content, 0, path.c_str());
  }
  // The shipped database with further rules and sub-strategies.
  std::string ChangedDatabase() {
    std::string xml = TempDir::read(kShipped);
    const std::string rules =
        "<LIMIT_RESTRICTION KeyFrameName=\"END\" BodyPointName=\"PHPT\" RestrictionName=\"FLOOR\" "
        "ObjectDescription=\"Floor\" TaskDescription=\"Stay above the floor\" "
        "LimitDistance=\"0\" LimitDirection=\"0, 0, 1\"/>"
        "<FIXATION_RESTRICTION KeyFrameName=\"START\" BodyPointName=\"PHPT\" "
        "RestrictionName=\"HIP\" ObjectDescription=\"Hip point\" TaskDescription=\"Hip stays\"/>";
    xml.insert(xml.find("</TASK_DEFINITION>"), rules);
    const std::string more =
        "<SUBSTRATEGY_RANGE Type=\"HAND\"><SUBSTRATEGY Name=\"RIGHT\" /><SUBSTRATEGY Name=\"LEFT\" "
        "/><SUBSTRATEGY Name=\"RIGHT\" /></SUBSTRATEGY_RANGE>"
        "<SUBSTRATEGY_RANGE Type=\"SPEED\"><SUBSTRATEGY Name=\"FAST\" /></SUBSTRATEGY_RANGE>";
    xml.insert(xml.find("<ENVIRONMENTAL_DEFINITION>"), more);
    return dir_.write("Changed.xml", xml);
  }
  // Both roles and the target restriction on the scene's points.
  void BindGeometry(const std::string& target = "T") {
    const auto env = Rows(W("GB_Environment"));
    ASSERT_EQ(env.size(), 2u);
    SetField(env[0], "GB_GeoObjSel.ET_Name", target);
    SetField(env[1], "GB_GeoObjSel.ET_Name", "S");
    const auto res = Rows(W("GB_Restrictions"));
    ASSERT_EQ(res.size(), 1u);
    SetField(res[0], "GB_GeoObjSel.ET_Name", target);
  }

  TempDir dir_;
  ScopedEnv runtime_{"KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime"};
  ScopedEnv profile_{"USERPROFILE", dir_.path()};
  std::vector<std::string> boxes_;
  int press_ = 1;
  bool tick_ = false;
  std::string typed_;  // the path typed into a file selection
};

// The installation's database as menus and rows, then a changed copy from
// the options: sub-strategy types and values sorted and once, the
// fixation row read-only with its body point, rows without texts left out.
TEST_F(DBBMSTest, MenusAndRowsFollowTheMotionModel) {
  ASSERT_EQ(KV_DBBMSInit(), 0);
  EXPECT_EQ(Items(W("GB_MotionDataBase.MT_Action")), std::vector<std::string>{"REACH"});
  EXPECT_EQ(Items(W("GB_MotionDataBase.MT_Strategy")), std::vector<std::string>{"RIGHT_HAND"});
  auto subs = Rows(W("GB_MotionDataBase.GB_SubStrategies"));
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(Field(subs[0], "ET_Type"), "SPEED");
  EXPECT_EQ(Items(DM_PathToID(subs[0], "MT_Name")), std::vector<std::string>{"NORMAL"});
  auto env = Rows(W("GB_Environment"));
  ASSERT_EQ(env.size(), 2u);
  EXPECT_EQ(Field(env[0], "ET_Name"), "TARGET");
  EXPECT_EQ(Field(env[0], "ET_Description"), "Reach target");
  EXPECT_EQ(Field(env[1], "ET_Name"), "SEAT");
  EXPECT_TRUE(BdmGetBoolean(W("GB_Environment"), DMA_visible, 0));
  // The control rule has no texts: one row, the target rule's.
  auto res = Rows(W("GB_Restrictions"));
  ASSERT_EQ(res.size(), 1u);
  EXPECT_EQ(Field(res[0], "ET_RestrictionName"), "TARGET");
  EXPECT_EQ(Field(res[0], "ET_TaskDescription"), "Right hand to the target");
  EXPECT_EQ(BdmGetInteger(res[0], DMA_userdata, 0), 0);
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(res[0], "GB_GeoObjSel.PB_Select"), DMA_visible, 0));
  for (const char* b : {"PB_Start", "PB_Open", "PB_SaveAs"})
    EXPECT_TRUE(BdmGetBoolean(W(b), DMA_sensitive, 0)) << b;
  EXPECT_TRUE(BdmGetBoolean(W("GB_NeutralMotion"), DMA_visible, 0));
  EXPECT_TRUE(BdmGetBoolean(W("PB_ExtractNeutralMotion"), DMA_sensitive, 0)) << "neutral motion";

  // Before a start: a row without geometry, then an unknown name.
  EXPECT_EQ(KV_DBBMSSimulationValid(), 1534);
  EXPECT_EQ(KV_DBBMSStart(0, nullptr, 1), 1500);
  BindGeometry("NOWHERE");
  boxes_.clear();
  EXPECT_EQ(KV_DBBMSStart(0, nullptr, 1), 155);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("NOWHERE"), std::string::npos) << boxes_[0];
  EXPECT_LE(TW_GetNumOfKeyFrames(man_), 0) << "nothing ran";

  UseDatabase(ChangedDatabase());
  ASSERT_EQ(KV_DBBMSMotionDatabaseChanged("announced"), 0);
  subs = Rows(W("GB_MotionDataBase.GB_SubStrategies"));
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(Field(subs[0], "ET_Type"), "HAND");
  EXPECT_EQ(Items(DM_PathToID(subs[0], "MT_Name")), (std::vector<std::string>{"LEFT", "RIGHT"}));
  EXPECT_EQ(Field(subs[1], "ET_Type"), "SPEED");
  EXPECT_EQ(Items(DM_PathToID(subs[1], "MT_Name")), (std::vector<std::string>{"FAST", "NORMAL"}));
  res = Rows(W("GB_Restrictions"));
  ASSERT_EQ(res.size(), 3u);
  EXPECT_EQ(Field(res[1], "ET_RestrictionName"), "FLOOR");
  EXPECT_EQ(BdmGetInteger(res[1], DMA_userdata, 0), 1);
  EXPECT_EQ(Field(res[2], "ET_RestrictionName"), "HIP");
  EXPECT_EQ(BdmGetInteger(res[2], DMA_userdata, 0), 2);
  const DM_ID fixed = DM_PathToID(res[2], "GB_GeoObjSel.ET_Name");
  EXPECT_EQ(Field(res[2], "GB_GeoObjSel.ET_Name"), "PHPT");
  EXPECT_FALSE(BdmGetBoolean(fixed, DMA_editable, 0));
  EXPECT_EQ(ValueObject(fixed, DMA_bgc, DT_color), Id("KV_ET_RO_Background"));
  EXPECT_FALSE(BdmGetBoolean(DM_PathToID(res[2], "GB_GeoObjSel.PB_Select"), DMA_visible, 0));
  EXPECT_EQ(Rows(W("GB_Environment")).size(), 2u) << "the old rows are gone";
  // A file chosen in the options' path selection is announced: the shipped
  // database again.
  const DM_ID path = Id("W_KV_Options.GB_OptManModel.GB_MotionDatabase.ET_Path");
  BdmSetInteger(path, DMA_userdata, 0, 1);  // a file
  typed_ = kShipped;
  ASSERT_EQ(KV_OptionsEditPath(path), 0);
  EXPECT_EQ(Rows(W("GB_Restrictions")).size(), 1u);
  UseDatabase(ChangedDatabase());
  ASSERT_EQ(KV_DBBMSMotionDatabaseChanged("announced"), 0);

  // A finished pick starts the next row's: both roles, the target and the
  // limit (each with its type mask); the fixation row ends the chain.
  env = Rows(W("GB_Environment"));
  res = Rows(W("GB_Restrictions"));
  ASSERT_EQ(res.size(), 3u);
  std::vector<DM_ID> chain = {env[0], env[1], res[0], res[1]};
  ASSERT_EQ(KV_GeometryNameSelectInitSel(DM_PathToID(chain[0], "GB_GeoObjSel")), 0);
  const int masks[] = {0x3FFF00, 0x3FFF00, 0x3FFF00, 0xAC000};
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const DM_ID sel = DM_PathToID(chain[k], "GB_GeoObjSel");
    EXPECT_EQ(KV_GeometryNameSelectIsInit(sel), 1) << k;
    auto* r = static_cast<tGeoNameSelectRecord*>(KV_SelectUtilGetRecord(sel));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mask, masks[k]) << k;
    r->name("T", r->user);
    EXPECT_EQ(KV_GeometryNameSelectIsInit(sel), 0) << k;
  }
  for (DM_ID row : Rows(W("GB_Restrictions")))
    EXPECT_EQ(KV_GeometryNameSelectIsInit(DM_PathToID(row, "GB_GeoObjSel")), 0);
}

// A start on the Man with TARGET at a recorded target: key frames in the
// in-between table, frame 1 shown, the engine's report; moving geometry
// makes it no longer valid; a quiet start keeps the report and asks
// nothing; the question before replacing key frames and its
// do-not-show-again box.
TEST_F(DBBMSTest, AStartShowsTheMotionAndKeepsTheReport) {
  ASSERT_EQ(KV_DBBMSInit(), 0);
  BindGeometry();
  ASSERT_EQ(KV_DBBMSStart(0, nullptr, 0), 0) << KV_DBBMSGetReport();
  Pump();
  const long keys = TW_GetNumOfKeyFrames(man_);
  ASSERT_GT(keys, 1);
  const DM_ID table = Id("W_KV_AnimationInBetween.GB_PostureTable.TF_PostureTable");
  EXPECT_EQ(BdmGetInteger(table, DMA_rowcount, 0), keys + 1);
  EXPECT_TRUE(BdmGetBoolean(Id("W_KV_AnimationInBetween"), DMA_visible, 0));
  EXPECT_EQ(KV_InBetweenGetCurrentFrame(), 1);
  const std::string report = KV_DBBMSGetReport();
  EXPECT_EQ(report.find("= GENERAL MOTION SIMULATION REPORT ="), 37u) << report.substr(0, 200);
  EXPECT_NE(report.find("1.) Motion Selection"), std::string::npos);
  EXPECT_EQ(KV_DBBMSSimulationValid(), 0);
  ASSERT_NE(KV_DBBMSGetAssessmentResult(), nullptr);
  EXPECT_TRUE(boxes_.empty()) << boxes_[0];

  // The report window: title, monospaced, the text as it stands.
  ASSERT_EQ(KV_DBBMSShowReport(), 0);
  DM_ID shown = 0;
  for (DM_ID w : Rows(korvel_))
    if (BdmGetClass(w) == DMC_window && BdmGetBoolean(w, DMA_visible, 0) &&
        BdmGetStringEx(w, DMA_title, 0, 0) == std::string("Motion simulation report"))
      shown = w;
  ASSERT_NE(shown, 0u);
  EXPECT_EQ(Field(shown, "ET_Text"), report);
  EXPECT_EQ(ValueObject(DM_PathToID(shown, "ET_Text"), DMA_font, DT_font), Id("FontMonospaced"));
  EXPECT_TRUE(BdmGetBoolean(DM_PathToID(shown, "PB_SaveAs"), DMA_visible, 0));

  // Moving geometry: no longer valid.
  KV_UpdateAnalysis(KV_UPD_GEOMETRY);
  EXPECT_EQ(KV_DBBMSSimulationValid(), 1535);
  boxes_.clear();
  EXPECT_EQ(KV_DBBMSShowReport(), 0);
  EXPECT_EQ(boxes_.size(), 1u);

  // Quiet: no question although key frames exist, the report stays, the
  // result names the recorded motion.
  boxes_.clear();
  tMSC_MotionSimulationResult result{};
  EXPECT_EQ(KV_DBBMSStart(2, &result, 1), 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(KV_DBBMSSimulationValid(), 1535);
  ASSERT_NE(result.motionFile, nullptr);
  EXPECT_NE(std::string(result.motionFile).find(".xml"), std::string::npos);
  MSC_FreeMotionSimulationResult(&result);
  // The quiet run's assessment is the one the module's own fetch computes
  // from the same stored motions, not the earlier run's.
  const tMSC_AssessmentResult* quietly = KV_DBBMSGetAssessmentResult();
  ASSERT_NE(quietly, nullptr);
  const double quietTotal = quietly->totalRating;
  const int quietStatus = quietly->status;
  KV_DBBMSFetchAssessment();
  ASSERT_NE(KV_DBBMSGetAssessmentResult(), nullptr);
  EXPECT_EQ(quietTotal, KV_DBBMSGetAssessmentResult()->totalRating);
  EXPECT_EQ(quietStatus, KV_DBBMSGetAssessmentResult()->status);

  // Key frames exist: No declines (118); Yes with the box ticked runs and
  // later starts no longer ask.
  press_ = 2;
  EXPECT_EQ(KV_DBBMSStart(0, nullptr, 0), 118);
  EXPECT_EQ(boxes_.size(), 1u);
  press_ = 1;
  tick_ = true;
  EXPECT_EQ(KV_DBBMSStart(0, nullptr, 0), 0);
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(KV_DBBMSStart(0, nullptr, 0), 0);
  EXPECT_EQ(boxes_.size(), 2u) << "not asked again";
  EXPECT_EQ(KV_DBBMSSimulationValid(), 0);
}

// A task saved as ".mtd" and loaded into an emptied window comes back;
// saving over it asks first; tasks the database does not offer are
// refused with the name, an unknown role loads the rest.
TEST_F(DBBMSTest, TaskFilesRoundTripAndRefuseWhatIsNotOffered) {
  ASSERT_EQ(KV_DBBMSInit(), 0);
  BindGeometry();
  const auto res = Rows(W("GB_Restrictions"));
  BdmSetBoolean(DM_PathToID(res[0], "CB_Active"), DMA_active, 0, 0);
  ASSERT_EQ(KV_DBBMSSaveTask(dir_.file("walk").c_str()), 0);
  const std::string file = dir_.file("walk.mtd");
  const std::string saved = TempDir::read(file);
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(KV_DBBMSSaveTask(file.c_str()), 0);
  EXPECT_EQ(boxes_.size(), 1u) << "asked before overwriting";

  ASSERT_EQ(KV_DBBMSMotionDatabaseChanged(nullptr), 0);  // empty rows again
  EXPECT_EQ(Field(Rows(W("GB_Environment"))[0], "GB_GeoObjSel.ET_Name"), "");
  ASSERT_EQ(KV_DBBMSOpenTask(file.c_str()), 0);
  auto env = Rows(W("GB_Environment"));
  EXPECT_EQ(Field(env[0], "GB_GeoObjSel.ET_Name"), "T");
  EXPECT_EQ(Field(env[1], "GB_GeoObjSel.ET_Name"), "S");
  auto rows = Rows(W("GB_Restrictions"));
  EXPECT_EQ(Field(rows[0], "GB_GeoObjSel.ET_Name"), "T");
  EXPECT_FALSE(BdmGetBoolean(DM_PathToID(rows[0], "CB_Active"), DMA_active, 0));

  struct Case {
    const char* from;
    const char* to;
    int rc;
    const char* named;  // in the message
  } cases[] = {
      {"REACH", "WALK", 1530, "WALK"},       {"RIGHT_HAND", "LEFT_HAND", 1531, "LEFT_HAND"},
      {"NORMAL", "FAST", 1532, "FAST"},      {"SPEED", "PACE", 1533, "SPEED"},
      {"SEAT", "CHAIR", 0, "changed_CHAIR"},  // partly: the rest is loaded
  };
  for (const Case& c : cases) {
    std::string text = saved;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::strlen(c.from), c.to);
    const std::string changed = dir_.write(std::string("changed_") + c.to + ".mtd", text);
    boxes_.clear();
    EXPECT_EQ(KV_DBBMSOpenTask(changed.c_str()), c.rc) << c.from;
    ASSERT_EQ(boxes_.size(), 1u) << c.from;
    EXPECT_NE(boxes_[0].find(c.named), std::string::npos) << boxes_[0];
  }
  EXPECT_EQ(Field(Rows(W("GB_Environment"))[0], "GB_GeoObjSel.ET_Name"), "T") << "partly loaded";
  boxes_.clear();
  EXPECT_EQ(KV_DBBMSOpenTask(dir_.file("missing.mtd").c_str()), 13);
  EXPECT_EQ(boxes_.size(), 1u);
}

// The neutral motion from a key-frame file: no name, a file that does not
// load, one without named key frames (the user's own key frames stay),
// then a simulated motion's file chosen in the field, stored quietly.
// Stores by hand: nothing to store, then both slots make the internal test
// a valid simulation; type 2 with the file computes the task's motion only.
TEST_F(DBBMSTest, NeutralMotionFileAndManualStores) {
  // The assessment compares named key frames: the model's START and END
  // become key postures.
  korvel_test::MotionModelChanges changes;
  changes.keyPostures =
      korvel_test::KeyPostureXml("START", "") + korvel_test::KeyPostureXml("END", "PMSR", "PMSR");
  UseDatabase(korvel_test::WriteMotionDatabaseFixture(dir_.file("db"), changes));
  ASSERT_EQ(KV_DBBMSInit(), 0);
  BindGeometry();
  EXPECT_EQ(KV_DBBMSStoreMotion(0), 1538);
  BdmSetBoolean(W("GB_NeutralMotion.CB_Description"), DMA_active, 0, 1);
  EXPECT_EQ(KV_DBBMSStart(0, nullptr, 0), 1540);
  BdmSetString(W("GB_NeutralMotion.ET_Filename"), DMA_content, 0, dir_.file("none.kfr").c_str());
  EXPECT_EQ(KV_DBBMSStart(0, nullptr, 0), 1541);
  ASSERT_EQ(KV_InBetweenMaskInit(1), 0);
  ASSERT_EQ(KV_InBetweenGrabPosture(2), 0);
  ASSERT_EQ(KV_InBetweenGrabPosture(2), 0);
  const std::string plain = dir_.file("plain.kfr");
  ASSERT_EQ(TW_SaveKeyFrames(man_, plain.c_str(), 1), 0);
  BdmSetString(W("GB_NeutralMotion.ET_Filename"), DMA_content, 0, plain.c_str());
  EXPECT_EQ(KV_DBBMSStart(0, nullptr, 0), 1542) << "no named key frames";
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 2) << "the user's key frames are kept";

  // A simulated motion: stored by hand as the regular one and saved as the
  // neutral motion's file.
  BdmSetBoolean(W("GB_NeutralMotion.CB_Description"), DMA_active, 0, 0);
  ASSERT_EQ(KV_DBBMSStart(0, nullptr, 1), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(KV_DBBMSStoreMotion(0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Motion 0 stored for Motion Assessment.\n");
  EXPECT_EQ(KV_DBBMSSimulationValid(), 1534) << "one store is no test yet";
  const std::string neutral = dir_.file("neutral.kfr");
  ASSERT_EQ(TW_SaveKeyFrames(man_, neutral.c_str(), 1), 0);
  TW_DeleteAllKeyFrames(man_);
  KV_InBetweenUpdateMask(man_);
  ASSERT_EQ(KV_InBetweenGrabPosture(2), 0);

  // Chosen in the field: checked quietly, the project directory follows.
  BdmSetBoolean(W("GB_NeutralMotion.CB_Description"), DMA_active, 0, 1);
  typed_ = neutral;
  boxes_.clear();
  ASSERT_EQ(KV_SelectETFilename(W("GB_NeutralMotion")), 0);
  EXPECT_EQ(BdmGetStringEx(W("GB_NeutralMotion.ET_Filename"), DMA_content, 0, 0), neutral);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 1);
  EXPECT_EQ(std::string(KV_DBBMSGetProjectPath()), dir_.path() + "/");
  ASSERT_EQ(TW_LoadKeyFrames(man_, neutral.c_str(), -2), 0);
  EXPECT_EQ(KV_DBBMSStoreMotion(1), 0);
  EXPECT_STREQ(KV_DBBMSGetReport(), "[Internal Test of Motion Assessment]");
  EXPECT_EQ(KV_DBBMSSimulationValid(), 0);

  ASSERT_EQ(KV_DBBMSStart(2, nullptr, 0), 0) << KV_DBBMSGetReport();
  EXPECT_NE(std::string(KV_DBBMSGetReport()).find("Calculation Type: Normal Calculation"),
            std::string::npos);
  ASSERT_NE(KV_DBBMSGetAssessmentResult(), nullptr);
  EXPECT_EQ(KV_DBBMSGetAssessmentResult()->status, 0) << "both motions compared";
}

// A database that does not parse: message 1506, its protocol in a text
// window, the window closed, no database.
TEST_F(DBBMSTest, ABrokenDatabaseShowsItsParsingProtocol) {
  ASSERT_EQ(DM_OpenWindow(Id("W_KV_DBBMotionSimulation")), DM_TRUE);
  UseDatabase(dir_.write(
      "Broken.xml",
      "<KORVELMotionDatabase><VersionInfoNode VERSION=\"1\" REVISION=\"0\" PATCHLVL=\"0\" />"
      "<MOTION_DATABASE><ACTION Name=\"X\"><MOTION_MODEL /></ACTION></MOTION_DATABASE>"
      "</KORVELMotionDatabase>"));
  EXPECT_EQ(KV_DBBMSInit(), 1);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("Broken.xml"), std::string::npos) << boxes_[0];
  EXPECT_FALSE(BdmGetBoolean(Id("W_KV_DBBMotionSimulation"), DMA_visible, 0));
  EXPECT_TRUE(Items(W("GB_MotionDataBase.MT_Action")).empty());
  EXPECT_FALSE(BdmGetBoolean(W("PB_Start"), DMA_sensitive, 0));
  DM_ID protocol = 0;
  for (DM_ID w : Rows(korvel_))
    if (BdmGetClass(w) == DMC_window && BdmGetBoolean(w, DMA_visible, 0) &&
        BdmGetStringEx(w, DMA_title, 0, 0) == std::string("Motion database: parsing protocol"))
      protocol = w;
  ASSERT_NE(protocol, 0u);
  EXPECT_FALSE(Field(protocol, "ET_Text").empty());
  // No file configured: 1504 from the window, nothing when announced.
  UseDatabase("  ");
  boxes_.clear();
  EXPECT_EQ(KV_DBBMSInit(), 1);
  EXPECT_EQ(KV_DBBMSMotionDatabaseChanged(""), 1);
  EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace dbbmotionsimulation_test
