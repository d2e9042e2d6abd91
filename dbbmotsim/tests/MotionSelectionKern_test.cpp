// The selection kernel on a small fixture database: which rows the
// criteria accept (tolerances, text comparison, links), the similarity
// levels and their order, the funnel counts, the neutral tables, the
// failures, the winner against Python's computation over the same files,
// the report section byte by byte and the loading of the chosen motion.
#include "dbbmotsim/MotionSelectionKern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>

#include "dbbmotsim/BaseException.h"
#include "dbbmotsim/MotionSelection.h"
#include "dbbmotsim/MotionSimulationTask.h"
#include "dbbmotsim/tests/model_xml.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "testsupport/external_tools.h"
#include "testsupport/motion_fixtures.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using namespace NSAnimCore;

// Six candidate rows; t5 names a subject the subjects table lacks.
const char kTrials[] =
    "Trial,Subject,X,Tag,Path,Motion\n"
    "t1,s1,9.5,10.0,p1,m1.xml\n"
    "t2,s2,10.5,10,p2,m2.xml\n"
    "t3,s3,10.51,10,p3,m3.xml\n"
    "t4,s1,10,10,p4,m4.xml\n"
    "t5,s9,10.2,10,p5,m5.xml\n"
    "t6,s2,10.5,x,p6,m6.xml\n";
const char kSubjects[] =
    "Id,Height,Gender\n"
    "s1,1750,MALE\n"
    "s2,1800,FEMALE\n"
    "s3,1700,MALE\n";
const char kNeutral[] =
    "Trial,Subject,X,Tag,Path,Motion\n"
    "n1,s1,0,10,np1,n1.xml\n"
    "n2,s2,0,10,np2,n2.xml\n";

SelectionParameter Sel(const std::string& table, const std::string& column, double tolerance,
                       double value, const std::string& text, int type = MotionSelection::DESIGN,
                       bool ignoreNeutral = false) {
  return {table, column, tolerance, value, text, type, ignoreNeutral};
}

SimilarityParameter Sim(const std::string& table, const std::string& column, double value,
                        double sigma = 1, double weight = 1, bool ignoreNeutral = false) {
  return {table, column, sigma, weight, value, ignoreNeutral};
}

int g_calls = 0;
int g_abortAfter = -1;
int Progress(int) { return g_abortAfter >= 0 && ++g_calls > g_abortAfter ? 1 : 0; }

class SelectionKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.write("db/trials.csv", kTrials);
    temp_.write("db/subjects.csv", kSubjects);
    temp_.write("db/N_trials.csv", kNeutral);
    // Only there to be loaded for the neutral motion's SUBJECT result.
    temp_.write("db/N_subjects.csv", "Id,Height\ns1,1\ns2,2\n");
    p_.database.path = "db";
    p_.database.fileExtension = "csv";
    p_.database.frameDuration = 0.04;
    p_.baseDirectory = temp_.path() + "/";
    p_.objectiveTable = "trials";
    p_.objectiveColumn = "X";
    p_.neutralPrefix = "N_";
    p_.results = {{"trials", "Trial", MotionSelection::TRIAL},
                  {"trials", "Path", MotionSelection::PATH},
                  {"trials", "Motion", MotionSelection::MOTION_FILE},
                  {"subjects", "Height", MotionSelection::SUBJECT}};
    p_.links = {{"trials", "Subject", "subjects", "Id"}};
    AC_SetMotionSelectionProgressCallback(nullptr);
    AC_SetMotionSelectionProgressRange(0, 0);
  }
  void TearDown() override { AC_SetMotionSelectionProgressCallback(nullptr); }

  tSelectionResult Run(bool neutral = false) {
    report_.str("");
    return AC_CreateReferenceMotionSelection(&p_, neutral, report_);
  }
  // The candidates' labels as the report lists them.
  std::vector<std::string> Listed() const {
    std::vector<std::string> labels;
    std::istringstream in(report_.str());
    std::string line;
    while (std::getline(in, line))
      if (line.find("Similarity Level: ") != std::string::npos)
        labels.push_back(line.substr(1, line.find(',') - 1));
    return labels;
  }

  korvel_test::TempDir temp_;
  MotionSelectionParameters p_;
  std::ostringstream report_;
};

TEST_F(SelectionKernel, CriteriaAcceptRowsByToleranceTextAndLinks) {
  const struct {
    std::vector<SelectionParameter> selections;
    std::vector<std::string> accepted;  // in table order (the level is X)
    const char* design;
  } cases[] = {
      {{Sel("trials", "X", 0.5, 10, "10")}, {"t1", "t2", "t4", "t5", "t6"}, "5 (83 %)"},
      {{Sel("trials", "X", 0, 10, "10")}, {"t4"}, "1 (17 %)"},
      // As text the cell 10.0 is not 10.
      {{Sel("trials", "Tag", -1, 0, "10")}, {"t2", "t3", "t4", "t5"}, "4 (67 %)"},
      // t5's subject is missing: its check ends at the linked criterion and
      // keeps the verdict so far, even though the later criterion fails.
      {{Sel("subjects", "Gender", -1, 0, "MALE"), Sel("trials", "Tag", -1, 0, "none")},
       {"t5"},
       "0 (0 %)"},
      {{Sel("trials", "Tag", -1, 0, "x"), Sel("subjects", "Gender", -1, 0, "MALE")}, {}, "0 (0 %)"},
  };
  for (const auto& c : cases) {
    p_.selections = c.selections;
    p_.similarities = {Sim("trials", "X", 0)};
    const auto map = Run();
    std::vector<std::string> listed = Listed();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.accepted) << report_.str();
    EXPECT_EQ(map.at("DESIGN"), c.design) << report_.str();
    EXPECT_EQ(map.at("ERROR CODE"), c.accepted.empty() ? "no selection found" : "success");
  }
}

TEST_F(SelectionKernel, FunnelCountsEachTypeOnlyAfterTheLowerOnes) {
  p_.selections = {Sel("trials", "X", 0.5, 10, "10"),
                   Sel("subjects", "Gender", -1, 0, "MALE", MotionSelection::MANIKIN)};
  p_.similarities = {Sim("trials", "X", 0)};
  const auto map = Run();
  // DESIGN: t1 t2 t4 t5 t6; of them MANIKIN: t1, t4 and t5 (its link ends
  // the check before the gender: 0 of 1 MANIKIN criteria met).
  EXPECT_EQ(map.at("DESIGN"), "5 (83 %)");
  EXPECT_EQ(map.at("MANIKIN"), "2 (33 %)");
  EXPECT_EQ(map.at("STRATEGY"), "2 (33 %)");
  EXPECT_EQ(map.at("SUBSTRATEGY"), "2 (33 %)");
}

TEST_F(SelectionKernel, LevelsOrderTiesAndTheWinner) {
  // Levels |X - 10|: t1 0.5, t2 0.5, t3 0.51, t4 0, t5 0.2, t6 0.5.
  p_.similarities = {Sim("trials", "X", 10)};
  auto map = Run();
  EXPECT_EQ(map.at("TRIAL"), "t4");
  EXPECT_EQ(map.at("SIMILARITY LEVEL"), "0.00");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"t3", "t1", "t2", "t6", "t5", "t4"}));
  p_.maximise = true;
  map = Run();
  EXPECT_EQ(map.at("TRIAL"), "t3");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"t4", "t5", "t1", "t2", "t6", "t3"}));
  // Equal best levels: the upper row wins.
  p_.similarities = {Sim("trials", "X", 10, 1, 1)};
  p_.selections = {Sel("trials", "X", 0, 10.5, "10.5")};
  map = Run();
  EXPECT_EQ(map.at("TRIAL"), "t2");
  EXPECT_EQ(map.at("PATH"), "p2");
  EXPECT_EQ(map.at("SUBJECT"), "1800");  // through the link
}

TEST_F(SelectionKernel, SkippedLinkedSimilarityAndLevelsThatAreNotNumbers) {
  // Height only: t5's subject is missing, so its weight sum is 0 and its
  // level not a number; with the X criterion too, t5 gets X's level alone.
  p_.similarities = {Sim("subjects", "Height", 1790, 10, 1), Sim("trials", "X", 10, 1, 3)};
  auto map = Run();
  std::istringstream lines(report_.str());
  std::string line;
  while (std::getline(lines, line))
    if (line.find("\tt5,") == 0) {
      EXPECT_NE(line.find("Level: 0.2"), std::string::npos) << line;
    }
  // Only the linked criterion: t5 (and a second such row) never win and are
  // listed first; the finite best row wins.
  temp_.write("db/trials.csv", std::string(kTrials) + "t7,s8,10,10,p7,m7.xml\n");
  p_.similarities = {Sim("subjects", "Height", 1790, 10, 1)};
  for (bool maximise : {false, true}) {
    p_.maximise = maximise;
    map = Run();
    const auto listed = Listed();
    ASSERT_EQ(listed.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 2),
              (std::vector<std::string>{"t5", "t7"}));
    EXPECT_EQ(map.at("TRIAL"), maximise ? "t3" : "t2");
    EXPECT_NE(report_.str().find("nan"), std::string::npos);
  }
}

TEST_F(SelectionKernel, WithoutSimilarityTheFirstAcceptedRowWins) {
  p_.selections = {Sel("trials", "Tag", -1, 0, "10")};
  auto map = Run();
  EXPECT_EQ(map.at("TRIAL"), "t2");
  EXPECT_EQ(map.at("SIMILARITY LEVEL"), "1000000.00");
  EXPECT_NE(report_.str().find("\n0 selected of 6 total Motions (0%). \n"), std::string::npos)
      << report_.str();
  EXPECT_TRUE(Listed().empty());
  p_.maximise = true;
  EXPECT_EQ(Run().at("SIMILARITY LEVEL"), "-1000000.00");
}

TEST_F(SelectionKernel, NeutralMotionTablesAndIgnoredCriteria) {
  p_.selections = {Sel("trials", "Tag", -1, 0, "none", MotionSelection::DESIGN, true),
                   Sel("subjects", "Gender", -1, 0, "FEMALE", MotionSelection::MANIKIN)};
  p_.similarities = {Sim("trials", "X", 10, 1, 1, true), Sim("subjects", "Height", 1750, 10)};
  auto map = Run(true);
  // N_trials is the objective table; the subjects are looked up plain.
  EXPECT_EQ(map.at("ERROR CODE"), "success");
  EXPECT_EQ(map.at("TRIAL"), "n2");
  EXPECT_EQ(map.at("PATH"), "np2");
  EXPECT_EQ(map.at("SIMILARITY LEVEL"), "2.50");  // (0 + 50 / 10) / 2
  EXPECT_EQ(map.at("SUBJECT"), "1800");
  // Without a criterion on subjects its plain table is not loaded: the
  // linked result is left out.
  p_.selections.pop_back();
  p_.similarities.pop_back();
  map = Run(true);
  EXPECT_EQ(map.at("TRIAL"), "n1");
  EXPECT_EQ(map.count("SUBJECT"), 0u);
  // A result table without its prefixed file fails the neutral run.
  p_.results.push_back({"extra", "E", MotionSelection::COMMAND_FILE});
  temp_.write("db/extra.csv", "E\ne1\n");
  EXPECT_EQ(Run(true).at("ERROR CODE"), "error loading csv-tables");
}

TEST_F(SelectionKernel, Failures) {
  EXPECT_EQ(AC_CreateReferenceMotionSelection(nullptr, false, report_).at("ERROR CODE"),
            "no valid motion selection extraction");
  EXPECT_TRUE(report_.str().empty());
  p_.selections = {Sel("missing", "X", 1, 0, "0")};
  EXPECT_EQ(Run().at("ERROR CODE"), "error loading csv-tables");
  EXPECT_TRUE(report_.str().empty());
  p_.selections.clear();
  p_.results = {{"subjects", "Id", MotionSelection::SUBJECT}};
  EXPECT_EQ(Run().at("ERROR CODE"), "target-table not found");

  SetUp();
  p_.similarities = {Sim("trials", "X", 10)};
  AC_SetMotionSelectionProgressCallback(Progress);
  AC_SetMotionSelectionProgressRange(60, 40);
  g_calls = 0;
  g_abortAfter = 3;
  try {
    Run();
    ADD_FAILURE();
  } catch (const BaseException& e) {
    EXPECT_EQ(e.getErrorCode(), 55);
    EXPECT_EQ(e.getMessage(), "user abort in AC_CreateReferenceMotionSelection()");
    EXPECT_EQ(e.getSourceFile(), "MotionSelectionKern");
  }
  g_abortAfter = -1;
  EXPECT_EQ(Run().at("ERROR CODE"), "success");
}

TEST_F(SelectionKernel, WinnerAndLevelAgreeWithPython) {
  p_.selections = {Sel("trials", "X", 0.6, 10, "10")};
  p_.similarities = {Sim("trials", "X", 10.2, 0.3, 2), Sim("subjects", "Height", 1720, 40, 0.5)};
  const auto map = Run();
  const std::string script = R"(
import csv, sys
d = sys.argv[1]
trials = list(csv.DictReader(open(d + '/trials.csv')))
subjects = {r['Id']: r for r in csv.DictReader(open(d + '/subjects.csv'))}
best = None
for r in trials:
    if abs(float(r['X']) - 10) > 0.6: continue
    s = abs(float(r['X']) - 10.2) * 2 / 0.3; w = 2
    if r['Subject'] in subjects:
        s += abs(float(subjects[r['Subject']]['Height']) - 1720) * 0.5 / 40; w += 0.5
    if best is None or s / w < best[1]: best = (r['Trial'], s / w)
print('%s %.2f' % best)
)";
  std::string out;
  ASSERT_EQ(korvel_test::RunToolWithOutput({"/usr/bin/python3", "-c", script, temp_.path() + "/db"},
                                           &out),
            0);
  EXPECT_EQ(map.at("TRIAL") + " " + map.at("SIMILARITY LEVEL") + "\n", out);
}

class ReferenceMotion : public kvs_test::KvsSession {
 protected:
  void SetUp() override {
    man_ = Create("Reference");
    ASSERT_GT(man_, 0);
    temp_.write("db/trials.csv",
                "Trial,Path,Motion,Gender,X\nt1,p1,missing.xml,MALE,3\nt2,p2,m.xml,MALE,1.25\n");
    temp_.write("db/N_trials.csv", "Trial,Path,Motion,Gender,X\nn1,np,n.xml,MALE,0\n");
    temp_.write("db/np/.keep", "");
    temp_.write("db/p2/.keep", "");
    korvel_test::WriteFixtureMotion(man_, temp_.file("db/np/n.xml"), 5, true);
    korvel_test::WriteFixtureMotion(man_, temp_.file("db/p2/m.xml"), 9, true);
    const std::string xml =
        "<MOTION_SELECTION>"
        "<DATABASE_ACCESS Path='db' FileExtension='csv' FrameDuration='0.04'/>"
        "<RESULT Table='trials' Name='Trial' Type='TRIAL'/>"
        "<RESULT Table='trials' Name='Path' Type='PATH'/>"
        "<RESULT Table='trials' Name='Motion' Type='MOTION_FILE'/>"
        "<RESULT_NEUTRAL Prefix='N_'/>"
        "<OBJECTIVE Table='trials' Name='X' Optimum='MIN'/>"
        "<SELECTION Table='trials' Name='Gender' Tolerance='' IgnoreNeutral='NO'>"
        "<EXTRACTION Type='TEXT' Source='' Extract='MALE'/></SELECTION>"
        "<SELECTION Table='trials' Name='X' Tolerance='5'>"
        "<EXTRACTION Type='CONSTANT' Source='' Extract='2.5'/></SELECTION>"
        "<SIMILARITY Table='trials' Name='X' Sigma='0.5' Weight='2' IgnoreNeutral='YES'>"
        "<EXTRACTION Type='CONSTANT' Source='' Extract='2.5'/></SIMILARITY>"
        "</MOTION_SELECTION>";
    motion_test::ModelXml doc(xml);
    selection_ = std::make_unique<MotionSelection>(doc.node());
    extraction_ = std::make_unique<MotionSelectionExtraction>(
        task_, temp_.path() + "/", std::vector<MotionModel::Geometry>{},
        MotionSelection::tDesignParameters{}, *selection_, MotionSelection::tRestrictions{});
  }
  void TearDown() override {
    TW_DeInitInBetweening(man_);
    TW_ClearMapContainer(man_);
  }

  korvel_test::TempDir temp_;
  long man_ = 0;
  MotionSimulationTask task_;
  std::unique_ptr<MotionSelection> selection_;
  std::unique_ptr<MotionSelectionExtraction> extraction_;
};

TEST_F(ReferenceMotion, ReportSectionAndTheLoadedMotion) {
  std::ostringstream report;
  const tReferenceMotion motion = AC_SelectReferenceMotion(man_, *extraction_, false, report);
  const std::string expected =
      "1.) Motion Selection\n=====================\n\n\n"
      "a.) Selection Criteria\n-----------------------\n\n"
      "\ttrials: MALE\n"
      "\ttrials: 2.5\n\n\n"
      "b.) Similarity Criteria\n------------------------\n\n"
      "\tX:             Sigma:   0.5, Weight: 2\n\n\n"
      "c.) Selected Motions\n---------------------\n\n"
      "\tt2,       Similarity Level: 2.5  \n"
      "\tt1,       Similarity Level: 1    \n"
      "\n2 selected of 2 total Motions (1e+02%). \n\n\n"
      "d.) Final Selected Motion: \n---------------------------\n\n"
      "\tTrial:            't1'\n"
      "\tPath:             '" +
      temp_.path() +
      "/db/p1'\n"
      "\tMotion File:      'missing.xml'\n"
      "\tCommand File:     ''\n"
      "\tSimilarity Level: 1.00\n\n\n\n";
  EXPECT_EQ(report.str(), expected);
  EXPECT_EQ(motion.information.at("ERROR CODE"), "couldn't load reference motion file");
  EXPECT_EQ(motion.information.at("TRIAL"), "t1");
}

TEST_F(ReferenceMotion, TheChosenMotionIsLoaded) {
  // Without the far row t1 the regular motion is t2's; its trajectories are
  // recorded.  The neutral motion (criteria ignored) is loaded as key frames.
  temp_.write("db/trials.csv", "Trial,Path,Motion,Gender,X\nt2,p2,m.xml,MALE,1.25\n");
  std::ostringstream report;
  tReferenceMotion motion = AC_SelectReferenceMotion(man_, *extraction_, false, report);
  EXPECT_EQ(motion.information.at("ERROR CODE"), "success");
  EXPECT_FALSE(motion.movement.jointTrajectories.empty());
  EXPECT_NEAR(motion.movement.duration, 8 * 0.04, 1e-9);

  report.str("");
  motion = AC_SelectReferenceMotion(man_, *extraction_, true, report);
  EXPECT_EQ(motion.information.at("ERROR CODE"), "success");
  EXPECT_EQ(motion.information.at("TRIAL"), "n1");
  EXPECT_EQ(TW_GetNumOfKeyFrames(man_), 3);
  EXPECT_TRUE(motion.movement.jointTrajectories.empty());
  // The neutral report lists only the criteria not ignored for it.
  EXPECT_NE(report.str().find("\ttrials: MALE\n\n\n"), std::string::npos) << report.str();
  EXPECT_EQ(report.str().find("Sigma:"), std::string::npos);
}

}  // namespace KORVEL_UNITY_ID
