// Motion simulation runs on the installation's generated database (and
// changed copies of its model) through the function interface: the report's
// header, General section, part banners and footer for each calculation
// type; the in-betweening's frames and times; the manikin's posture kept
// after a successful part and restored after a failed one, its restrictions
// back in both cases; the engine-code table through exceptions raised from
// the progress callback; and end to end a user abort, an unknown target
// object, an empty trial key-frame table and a zero duration.
#include "dbbmotsim/MotionSimulation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/KeyFrameInterpretation.h"
#include "dbbmotsim/MotionAssessment.h"
#include "dbbmotsim/c_wrapper.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/motion_database_fixture.h"
#include "testsupport/motion_fixtures.h"

namespace motion_simulation_test {

// A task record of tracked strings, as the GUI builds it.
struct TaskRecord {
  tMSC_Task task{};
  TaskRecord(const std::string& target, const std::string& restrictionTarget,
             const std::string& restrictionName = "TARGET") {
    MSC_InitTask(&task);
    task.action = StrNewF2("REACH", __FILE__, __LINE__);
    task.strategy = StrNewF2("RIGHT_HAND", __FILE__, __LINE__);
    Fill(task.numSubStrategies, task.subStrategyTypes, task.subStrategyNames,
         {{"SPEED", "NORMAL"}});
    Fill(task.numEnvironment, task.environmentObjects, task.environmentGeometry,
         {{"TARGET", target}, {"SEAT", "S"}});
    Fill(task.numRestrictions, task.restrictionNames, task.restrictionObjects,
         {{restrictionName, restrictionTarget}});
    task.restrictionActive = static_cast<int*>(MemAlloc0F2(sizeof(int), __FILE__, __LINE__));
    task.restrictionActive[0] = 1;
  }
  ~TaskRecord() { MSC_FreeTask(&task); }
  static void Fill(int& count, char**& keys, char**& values,
                   const std::vector<std::pair<std::string, std::string>>& entries) {
    count = static_cast<int>(entries.size());
    keys = static_cast<char**>(MemAlloc0F2(sizeof(char*) * entries.size(), __FILE__, __LINE__));
    values = static_cast<char**>(MemAlloc0F2(sizeof(char*) * entries.size(), __FILE__, __LINE__));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      keys[i] = StrNewF2(entries[i].first.c_str(), __FILE__, __LINE__);
      values[i] = StrNewF2(entries[i].second.c_str(), __FILE__, __LINE__);
    }
  }
};

std::vector<int> g_progress;
int g_abortAt = -1;
int g_throwCode = 0;
bool g_throwOther = false;

int Record(int percentage) {
  g_progress.push_back(percentage);
  if (g_throwCode) throw NSAnimCore::BaseException("test", 1, g_throwCode, "injected");
  if (g_throwOther) throw std::runtime_error("injected");
  return g_abortAt >= 0 && static_cast<int>(g_progress.size()) > g_abortAt ? 1 : 0;
}

std::vector<std::array<double, 3>> Angles(long man) {
  tListObject object{};
  EXPECT_EQ(KVS_GetJointAngleList(man, &object.joints), KVSERR_OK);
  std::vector<std::array<double, 3>> angles;
  for (int i = 0; i < object.joints.count; ++i)
    angles.push_back(
        {object.joints.angles[i][0], object.joints.angles[i][1], object.joints.angles[i][2]});
  DestroyListObjectCont(&object, LT_JOINTS);
  return angles;
}

int FixationCount(long man) {
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tListObject joints{}, fixes{}, targets{}, limits{};
  EXPECT_EQ(KVS_GetRestrictions(man, &pelvis, &joints.restrictions, &grips, &fixes.restrictions,
                                &targets.restrictions, &limits.restrictions),
            KVSERR_OK);
  const int n = fixes.restrictions.count;
  for (tListObject* l : {&joints, &fixes, &targets, &limits})
    DestroyListObjectCont(l, LT_RESTRICTIONS);
  return n;
}

class Run : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    ASSERT_EQ(KGS_Init(), 0);
    man_ = Create("Man");
    ASSERT_GT(man_, 0);
    ASSERT_EQ(KVS_SetActiveManikin(man_), KVSERR_OK);
    // The reference skin points of the database's shoes.
    ASSERT_EQ(KVS_AttachShoes(man_, "Pelko"), KVSERR_OK);
    // The seat point and the 50th-percentile man's first recorded target.
    ASSERT_EQ(set_point(korvel_test::MotionStore::Make(GT_POINT, "S"), 1200, -150, 420), 0);
    ASSERT_EQ(set_point(korvel_test::MotionStore::Make(GT_POINT, "T"), 1600, -400, 770), 0);
    g_progress.clear();
    g_abortAt = -1;
    g_throwCode = 0;
    g_throwOther = false;
  }
  void TearDown() override {
    MSC_FreeActions(&actions_);
    MSC_DeleteMotionDatabase(&database_);
    AC_InterpretKeyFrames(NSAnimCore::KeyFrameIdentification(), 0, "");
    TW_DeInitInBetweening(man_);
    TW_ClearMapContainer(man_);
    EXPECT_EQ(KGS_End(), 0);
  }

  const MSC_MotionModel* Load(const korvel_test::MotionModelChanges* changes = nullptr) {
    MSC_FreeActions(&actions_);
    MSC_DeleteMotionDatabase(&database_);
    std::string path = korvel_test::SourceDir() + "/runtime/dbbmotsim/database/MotionDatabase.xml";
    if (changes)
      path = korvel_test::WriteMotionDatabaseFixture(temp_.path() + "/db" + std::to_string(++dbs_),
                                                     *changes);
    char* protocol = nullptr;
    EXPECT_EQ(MSC_LoadMotionDatabase(path.c_str(), &database_, &protocol), 0) << protocol;
    StrFreeF2(&protocol, __FILE__, __LINE__);
    actions_ = MSC_GetActions(database_);
    if (actions_.numActions != 1) return nullptr;
    return actions_.entries[0].models[0];
  }

  struct Outcome {
    int code = -1;
    std::string report;
    std::string path, motion, command;
  };
  Outcome Start(const MSC_MotionModel* model, int type, const std::string& target = "T",
                const std::string& restrictionTarget = "T",
                const std::string& restrictionName = "TARGET") {
    TaskRecord task(target, restrictionTarget, restrictionName);
    Outcome o;
    char* report = nullptr;
    tMSC_MotionSimulationResult result{};
    o.code = MSC_StartMotionSimulation(man_, &task.task, model, type, &report, &result, Record);
    o.report = report ? report : "";
    o.path = result.path ? result.path : "";
    o.motion = result.motionFile ? result.motionFile : "";
    o.command = result.commandFile ? result.commandFile : "";
    StrFreeF2(&report, __FILE__, __LINE__);
    MSC_FreeMotionSimulationResult(&result);
    return o;
  }

  korvel_test::ScopedEnv runtime_{"KORVEL_RT", korvel_test::SourceDir() + "/runtime"};
  long man_ = 0;
  int dbs_ = 0;
  MSC_MotionDatabase* database_ = nullptr;
  tMSC_Actions actions_{};
};

const char kFooter[] = "\n\n--------------------  End of Report --------------------\n";
const char kFailed[] = "*** ERROR: Last Simulation failed!\n";

TEST_F(Run, RegularMotionWithItsReportFramesAndTimes) {
  korvel_test::MotionModelChanges changes;
  changes.interpolatedPostures = 3;
  const MSC_MotionModel* model = Load(&changes);
  ASSERT_TRUE(model);
  // A user's fixation comes back after the run.
  long id = 0;
  ASSERT_EQ(KVS_DefineFixRestri(man_, "PHPT", 1200, -150, 420, 0, "", 0, &id), KVSERR_OK);
  const auto before = Angles(man_);
  korvel_test::ScopedEnv system("SYSTEM", std::string("test-rig"));
  const Outcome o = Start(model, 0);
  ASSERT_EQ(o.code, 0) << o.report;

  const std::regex header(
      "====================================\n= GENERAL MOTION SIMULATION REPORT =\n"
      "====================================\n\nKorvel V3\\.9\\.17\nDate: [0-9]{1,2}/[0-9]{1,2}/"
      "[0-9]{4}\nStart Time: [0-9]{1,2}:[0-9]{2}\nEnd Time: [0-9]{1,2}:[0-9]{2}\nAuthor: "
      "[^\n]+\nSystem: test-rig\n\n\n"
      "General\n========\n\n\tAction: REACH\n\tStrategy: RIGHT_HAND\n\tSubstrategy: SPEED "
      "\\(NORMAL\\)\n\tCalculation Type: Normal Calculation\n\n\n\n");
  const std::string head = o.report.substr(0, o.report.find("1.) Motion Selection\n"));
  EXPECT_TRUE(std::regex_match(head, header)) << o.report;
  // The installed model names its key postures: the trial's first and last
  // frame.
  EXPECT_NE(o.report.find("2.) Keyframes\n==============\n\n\n\t1. START (#0)\n\t2. END (#20)\n"),
            std::string::npos);
  EXPECT_EQ(o.report.find(kFailed), std::string::npos);
  EXPECT_EQ(o.report.substr(o.report.size() - std::strlen(kFooter)), kFooter);
  EXPECT_EQ(o.motion, "M50_T1.xml");
  EXPECT_EQ(o.command, "M50_T1_keys.csv");
  EXPECT_NE(o.path.find("M50"), std::string::npos);

  // The recorded trial has 21 frames, START the first and END the last: one
  // key frame each, 3 frames per key frame, the frame rate (n - 1) / 0.8 s.
  ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 21);
  for (long k = 1; k <= 21; ++k) {
    long frames = 0;
    ASSERT_EQ(TW_GetNumFramesForKeyFrame(man_, k, &frames), 0);
    EXPECT_EQ(frames, 3) << k;
  }
  const long n = TW_GetNumOfFrames(man_);
  double start = -1, rate = 0;
  long mode = 0;
  ASSERT_EQ(TW_GetTimeInformation(man_, &start, &rate, &mode), 0);
  EXPECT_EQ(mode, 1);
  EXPECT_DOUBLE_EQ(start, 0.0);
  EXPECT_NEAR(rate, (n - 1) / 0.8, 1e-9);

  // The manikin keeps the simulated posture; the progress rose to the end.
  EXPECT_NE(Angles(man_), before);
  EXPECT_EQ(FixationCount(man_), 1);
  ASSERT_FALSE(g_progress.empty());
  for (std::size_t i = 1; i < g_progress.size(); ++i) EXPECT_LE(g_progress[i - 1], g_progress[i]);
  EXPECT_LE(g_progress.back(), 100);
}

// The installed model as it stands: its key postures START and END name
// the trial's first and last frame, and every key frame gets one
// interpolated posture, so the motion plays between its recorded frames.
TEST_F(Run, TheInstalledModelNamesItsKeyPosturesAndInterpolates) {
  const MSC_MotionModel* model = Load();
  ASSERT_TRUE(model);
  const Outcome o = Start(model, 0);
  ASSERT_EQ(o.code, 0) << o.report;
  EXPECT_NE(o.report.find("\t1. START (#0)\n\t2. END (#20)\n"), std::string::npos) << o.report;
  ASSERT_EQ(TW_GetNumOfKeyFrames(man_), 21);
  for (long k = 1; k < 21; ++k) {
    long frames = 0;
    ASSERT_EQ(TW_GetNumFramesForKeyFrame(man_, k, &frames), 0);
    EXPECT_EQ(frames, 1) << k;
  }
  EXPECT_GT(TW_GetNumOfFrames(man_), 21);
}

// Key postures name the key frames the assessment needs.
korvel_test::MotionModelChanges NamedKeyFrames(bool withoutNeutral) {
  korvel_test::MotionModelChanges changes;
  changes.keyPostures =
      korvel_test::KeyPostureXml("START", "") + korvel_test::KeyPostureXml("END", "");
  changes.interpolatedPostures = 1;
  changes.withoutNeutral = withoutNeutral;
  return changes;
}

TEST_F(Run, CalculationTypesAndTheirBanners) {
  const auto changes = NamedKeyFrames(false);
  const MSC_MotionModel* model = Load(&changes);
  ASSERT_TRUE(model);
  const std::string a =
      "=====================================\n= PART A: Extracting Neutral Motion "
      "=\n=====================================\n\n\n\n";
  const std::string b =
      "======================================\n= PART B: Calculating regular "
      "Motion =\n======================================\n\n\n\n";
  Outcome o = Start(model, 1);
  EXPECT_EQ(o.code, 0) << o.report;
  EXPECT_NE(o.report.find("\tCalculation Type: Extract Neutral Motion\n\n\n\n1.) Motion Selection"),
            std::string::npos);
  EXPECT_EQ(o.report.find("PART A"), std::string::npos);
  EXPECT_EQ(o.motion, "N_M50.xml");
  // The neutral motion stays as key frames, trimmed to START ... END (9 frames).
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 9);

  o = Start(model, 2);
  EXPECT_EQ(o.code, 0) << o.report;
  const std::size_t at = o.report.find(a), bt = o.report.find(b);
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(bt, std::string::npos);
  EXPECT_LT(at, bt);
  EXPECT_NE(o.report.find("\tCalculation Type: Assessment\n\n\n" + a), std::string::npos);
  EXPECT_FALSE(AC_GetStoredMotion(0).keyFrameNames.empty());
  EXPECT_FALSE(AC_GetStoredMotion(1).keyFrameNames.empty());

  o = Start(model, 7);
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.report.find("\tCalculation Type: \n\n"), std::string::npos);
  EXPECT_EQ(o.report.find("1.) Motion Selection"), std::string::npos);
  EXPECT_EQ(o.report.find(kFailed), std::string::npos);
}

TEST_F(Run, WithoutNeutralMotion) {
  const auto changes = NamedKeyFrames(true);
  const MSC_MotionModel* model = Load(&changes);
  ASSERT_TRUE(model);
  EXPECT_EQ(MSC_NeutralMotionExists(model), 0);
  const char line[] = "*** INTERNAL ERROR: Neutral Motion Node not found in Database!\n\n";
  Outcome o = Start(model, 1);
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.report.find(line), std::string::npos);
  EXPECT_EQ(o.report.find("1.) Motion Selection"), std::string::npos);
  EXPECT_EQ(o.report.find(kFailed), std::string::npos);

  o = Start(model, 2);
  EXPECT_EQ(o.code, 0) << o.report;
  EXPECT_NE(o.report.find(std::string(line) + "\n1.) Motion Selection"), std::string::npos);
  EXPECT_EQ(o.report.find("PART"), std::string::npos);
  EXPECT_FALSE(AC_GetStoredMotion(0).keyFrameNames.empty());
  EXPECT_TRUE(AC_GetStoredMotion(1).keyFrameNames.empty());
}

// Each engine error raised while the part runs becomes its code; the
// manikin's posture and restrictions come back.
TEST_F(Run, EngineErrorsFromTheStagesBecomeTheirCodes) {
  const MSC_MotionModel* model = Load();
  ASSERT_TRUE(model);
  long id = 0;
  ASSERT_EQ(KVS_DefineFixRestri(man_, "PHPT", 1200, -150, 420, 0, "", 0, &id), KVSERR_OK);
  const auto before = Angles(man_);
  const std::pair<int, int> table[] = {{55, 5},  {56, 6},  {49, 7},  {63, 9},  {64, 10}, {59, 11},
                                       {61, 12}, {62, 13}, {60, 14}, {35, 15}, {65, 16}, {66, 17},
                                       {67, 18}, {68, 19}, {54, 8},  {70, 8}};
  for (const auto& [engine, code] : table) {
    SCOPED_TRACE(engine);
    g_throwCode = engine;
    const Outcome o = Start(model, 0);
    EXPECT_EQ(o.code, code);
    EXPECT_NE(o.report.find(kFailed), std::string::npos);
    EXPECT_EQ(Angles(man_), before);
    EXPECT_EQ(FixationCount(man_), 1);
  }
  g_throwCode = 0;
  g_throwOther = true;
  EXPECT_EQ(Start(model, 0).code, 2);
  EXPECT_EQ(AC_MapEngineErrorCode(0), 8);
}

TEST_F(Run, FailuresEndToEnd) {
  korvel_test::MotionModelChanges changes;
  changes.copyTables = true;
  const MSC_MotionModel* model = Load(&changes);
  ASSERT_TRUE(model);
  const std::string keys = temp_.path() + "/db1/reach/M50/M50_T1_keys.csv";
  const auto before = Angles(man_);

  // A user abort after a few reports.
  g_abortAt = 3;
  Outcome o = Start(model, 0);
  EXPECT_EQ(o.code, 5);
  EXPECT_NE(o.report.find(kFailed), std::string::npos);
  EXPECT_EQ(Angles(man_), before);
  g_abortAt = -1;

  // A target object the store does not hold: the selection cannot rate
  // the candidates by it.
  o = Start(model, 0, "NOPE", "NOPE");
  EXPECT_EQ(o.code, 17) << o.report;

  // START and END on one frame: no duration to spread the frames over.
  std::ofstream(keys) << "KeyFrameName,KeyFrameNumber\nSTART,5\nEND,5\n";
  o = Start(model, 0);
  EXPECT_EQ(o.code, 8) << o.report;
  EXPECT_NE(o.report.find(kFailed), std::string::npos);
  EXPECT_EQ(Angles(man_), before);

  // The trial's key-frame table without rows.
  std::ofstream(keys) << "KeyFrameName,KeyFrameNumber\n";
  o = Start(model, 0);
  EXPECT_EQ(o.code, 9) << o.report;
  EXPECT_EQ(Angles(man_), before);
}

// Key postures listed by key-frame number (unknown ones as #-1 first); the
// trajectory adaption's section; the key frames named from START on.
TEST_F(Run, KeyPosturesReportedAndNamed) {
  korvel_test::MotionModelChanges changes;
  changes.handTrajectory = true;
  changes.interpolatedPostures = 1;
  changes.keyPostures = korvel_test::KeyPostureXml("START", "") +
                        korvel_test::KeyPostureXml("END", "PMSR") +
                        korvel_test::KeyPostureXml("GRASP", "PMSR");
  const MSC_MotionModel* model = Load(&changes);
  ASSERT_TRUE(model);
  Outcome o = Start(model, 0);
  ASSERT_EQ(o.code, 0) << o.report;
  EXPECT_NE(o.report.find("2.) Keyframes\n==============\n\n\n\t1. GRASP (#-1)\n\t2. START "
                          "(#0)\n\t3. END (#20)\n\n\n\n"),
            std::string::npos)
      << o.report;
  // An unknown key posture stops the trajectory adaption.
  EXPECT_EQ(o.report.find("3.) Keyframe Postures"), std::string::npos);
  auto name = [&](long position) {
    char* text = nullptr;
    TW_GetKeyFrameName(man_, position, &text);
    std::string s = text ? text : "";
    StrFreeF2(&text, __FILE__, __LINE__);
    return s;
  };
  EXPECT_EQ(name(1), "START");
  EXPECT_EQ(name(21), "END");
  EXPECT_EQ(name(2), "");

  changes.keyPostures =
      korvel_test::KeyPostureXml("START", "") + korvel_test::KeyPostureXml("END", "PMSR", "PMSR");
  model = Load(&changes);
  ASSERT_TRUE(model);
  o = Start(model, 0);
  ASSERT_EQ(o.code, 0) << o.report;
  EXPECT_NE(o.report.find("\n3.) Keyframe Postures\n======================\n\n\na.) Key Posture "
                          "'START' (#0)\n-----------------------------\n\n\tBase Posture Model:  "),
            std::string::npos)
      << o.report;
  EXPECT_NE(o.report.find("\nb.) Key Posture 'END' (#20)\n"), std::string::npos);
  EXPECT_NE(o.report.find("\tPreadjustment Point: PMSR\n"), std::string::npos);
  EXPECT_NE(o.report.find("\t\t'PMSR' -> 'T'\n"), std::string::npos);
  EXPECT_NE(o.report.find("\tResult: "), std::string::npos);
}

// The inverse-kinematic adaption at a filter rate of 0 takes every frame.
TEST_F(Run, InverseKinematicsWithRateZero) {
  korvel_test::MotionModelChanges changes;
  changes.handTrajectory = true;
  changes.ikFrameFilterRate = 0;
  changes.interpolatedPostures = 1;
  const MSC_MotionModel* model = Load(&changes);
  ASSERT_TRUE(model);
  const Outcome o = Start(model, 0);
  ASSERT_EQ(o.code, 0) << o.report;
  EXPECT_NE(o.report.find("4.) Inverse Kinematic\n======================\n\n\n\tBase Posture "
                          "Model:  "),
            std::string::npos)
      << o.report;
  EXPECT_NE(o.report.find("\tPreadjustment Point: PMSR\n\tFrame Filter Rate:   1\n"
                          "\tTarget Restrictions:\n\t\t'PMSR' -> 'T' (END, #20)\n"
                          "\tBody Point Trajectory Restrictions:\n\t\tPMSR\n"),
            std::string::npos)
      << o.report;
  EXPECT_NE(o.report.find("\tJoint Fixations: none.\n"), std::string::npos);
  EXPECT_NE(o.report.find("\tFailed Frames: "), std::string::npos);
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 21);
}

// A restriction's target object the store does not hold (the selection
// rates by the role's object), met when the inverse-kinematic adaption
// defines it.
TEST_F(Run, UnknownTargetObjectOfARestriction) {
  korvel_test::MotionModelChanges changes;
  changes.restrictionName = "HAND_TARGET";
  changes.handTrajectory = true;
  changes.ikFrameFilterRate = 5;
  changes.interpolatedPostures = 1;
  const MSC_MotionModel* model = Load(&changes);
  ASSERT_TRUE(model);
  const auto before = Angles(man_);
  const Outcome o = Start(model, 0, "T", "NOPE", "HAND_TARGET");
  EXPECT_EQ(o.code, 15) << o.report;
  EXPECT_EQ(Angles(man_), before);
}

}  // namespace motion_simulation_test
