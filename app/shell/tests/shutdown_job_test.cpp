// The shutdown releases what a job leaves behind: the shipped example job
// without its last AutoAnalysisClear keeps the automatic analysis and its
// reports set up until the program ends.  The job runs and ends cleanly;
// in the sanitizer build the leak check of the program's exit makes
// anything not released a failure of the job.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/startup_fixture.h"
#include "base/process.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::RepoDir;
using korvel_test::TempDir;

// The example job without its last AutoAnalysisClear line.
std::string JobLeavingTheAnalysis() {
  std::ifstream in(RepoDir() + "/examples/seated_reach.tcl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t k = lines.size(); k-- > 0;)
    if (lines[k].find("[AutoAnalysisClear]") != std::string::npos) {
      lines.erase(lines.begin() + static_cast<long>(k));
      break;
    }
  std::string job;
  for (const std::string& line : lines) job += line + "\n";
  return job;
}

TEST(ShutdownJob, AnAnalysisLeftSetUpIsReleasedAtTheEnd) {
  TempDir out;
  const std::string job = JobLeavingTheAnalysis();
  const std::string full = TempDir::read(RepoDir() + "/examples/seated_reach.tcl");
  ASSERT_LT(job.size(), full.size()) << "the example clears the analysis at its end";
  const std::string file = out.write("job.tcl", job);

  const int code = korvel_test::RunJobScript({file, out.path() + "/run"});
  EXPECT_EQ(code, 0) << "the job's logs are in " << out.path() << "/run";
  // The analysis did run: its last reports are there.
  EXPECT_FALSE(TempDir::read(out.path() + "/run/seated_reach_joints.html").empty());
}

}  // namespace KORVEL_UNITY_ID
