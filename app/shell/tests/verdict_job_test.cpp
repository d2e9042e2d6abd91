// The verdict of a job's automatic analysis names what the computed posture
// runs into.  The driver of the example cockpit (examples/data/README.md)
// is computed on the seat reference with her hand on the rim; then the
// wheel is moved 250 mm back and 300 mm down, into her lap, and the same
// task computed again.  The model data export of each posture is held
// against the rim as the README gives it (moved the same way), with the
// thighs' skin of the woman's model definition: the first posture is clear
// of it, the second passes through both thighs.  The header of the analysis,
// as CSV and as HTML, must say so where it gives the verdict.
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/shell/tests/cockpit_geometry.h"
#include "app/shell/tests/startup_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ReadFile;
using korvel_test::RepoDir;
using korvel_test::TempDir;
using namespace korvel_cockpit;

constexpr const char* kVerdictJob = R"(
proc check {what result} {
  if {$result ne "0"} { error "$what failed with result $result" }
}
set out $env(TEMP)
set posture [file join $env(KORVEL_ROOT) runtime data posture_models auto.pap]
check "creating the manikin" [CreateManikinFromTypology Driver 0 20601 20562 $posture 20322 \
    20163 0 0 0 0 20381 20402 20422 21041 0 2012 21404 Korvel]
set man $Korvel
check "importing the cockpit" [ImportIGES [file join $env(KORVEL_ROOT) examples data cockpit.igs]]
check "the seat reference" [DefineFixationRestriction PHPT {0.0, 0.0, 0.0}]
check "the hand on the rim" [DefineTargetRestriction RG1R_0_6 RIM(0)]
proc batch {name format} {
  global out
  check "clearing" [AutoAnalysisClear]
  check "the format" [AutoAnalysisSetTxtOutputFormat $format]
  check "the reports" [AutoAnalysisSetFilename [file join $out $name] -2]
  check "the manikin" [AutoAnalysisSetFilename Driver 20002]
  check "the task" [AutoAnalysisSetFilename Cockpit 20004]
  check "the header" [AutoAnalysisUseHeader]
}
batch csv Excel
check "computing on the seat" [CalculatePosture $man 0 0 1 1]
check "exporting" [ExportExp [file join $out clear.exp]]
check "analysing" [AutoAnalysisRunAll 1 1]
check "moving the wheel" [TranslateGeometry RIM -250.0 0.0 -300.0]
check "computing with the wheel in the lap" [CalculatePosture $man 0 0 1 1]
check "exporting" [ExportExp [file join $out through.exp]]
check "analysing" [AutoAnalysisRunAll 2 1]
check "writing" [AutoAnalysisGenResults]
batch html HTML
check "analysing" [AutoAnalysisRunAll 1 1]
check "writing" [AutoAnalysisGenResults]
check "releasing" [AutoAnalysisClear]
)";

// The rim's tube as near as it comes to the thighs' skin, for the wheel
// where the job put it: the points moved back by the wheel's shift.
double ThighClearance(const std::map<std::string, P3>& points, P3 shift) {
  std::map<std::string, P3> moved;
  for (const auto& [name, p] : points) moved[name] = p - shift;
  return ThighToRimClearance(moved);
}

// The verdict phrase of the n-th manikin in a header: from "Manikin<n>: "
// to the end of its line or the next manikin's phrase.
std::string Verdict(const std::string& header, int n) {
  const std::string key = "Manikin" + std::to_string(n) + ": ";
  const std::size_t at = header.find(key);
  if (at == std::string::npos) return "";
  std::size_t end = header.find_first_of("\n<;", at);
  const std::size_t next = header.find("Manikin" + std::to_string(n + 1) + ": ", at);
  if (next != std::string::npos && next < end) end = next;
  return header.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(VerdictJob, TheVerdictNamesWhatThePostureRunsInto) {
  TempDir dir, out;
  const std::string script = dir.write("verdict.tcl", kVerdictJob);
  ASSERT_EQ(korvel_test::RunJobScript({script, out.path()}), 0) << out.path();

  // The rim against the thighs, from the export: clear on the seat, through
  // both thighs with the wheel in the lap (10 mm either way for the
  // collision test's approximation of the body).
  const double seated = ThighClearance(ExportedPoints(ReadFile(out.file("clear.exp"))), {});
  const double lap =
      ThighClearance(ExportedPoints(ReadFile(out.file("through.exp"))), {-250.0, 0.0, -300.0});
  RecordProperty("SeatedThighToRimMm", std::to_string(seated));
  RecordProperty("LapThighToRimMm", std::to_string(lap));
  ASSERT_GT(seated, 10.0);
  ASSERT_LT(lap, -10.0);

  const std::string csv = ReadFile(out.file("csv_header.csv"));
  const std::string html = ReadFile(out.file("html_header.html"));
  const std::string touches = "the posture touches the environment: ";
  const std::string first = Verdict(csv, 1), second = Verdict(csv, 2), web = Verdict(html, 1);
  // On the seat the rim is clear (the cockpit may hold other things her
  // feet or seat touch).
  EXPECT_NE(first.find("task accomplished"), std::string::npos) << csv;
  EXPECT_EQ(first.find("RIM("), std::string::npos) << first;
  for (const std::string& verdict : {second, web}) {
    const std::size_t at = verdict.find(touches);
    ASSERT_NE(at, std::string::npos) << verdict << "\n" << csv << html;
    const std::string named = verdict.substr(at + touches.size());
    EXPECT_NE(named.find("Right thigh - RIM("), std::string::npos) << verdict;
    EXPECT_NE(named.find("Left thigh - RIM("), std::string::npos) << verdict;
    // The hand the task puts on the rim touches it by design.
    EXPECT_EQ(named.find("Right hand - RIM(0)"), std::string::npos) << verdict;
  }
}

}  // namespace KORVEL_UNITY_ID
