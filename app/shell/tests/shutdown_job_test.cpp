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

namespace {

using korvel_test::RepoDir;
using korvel_test::TempDir;

std::string BuildDir() {
  std::string program = KORVEL_GUI_PROGRAM;
  for (int i = 0; i < 2; ++i) program = program.substr(0, program.rfind('/'));
  return program;
}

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

  std::vector<std::string> words = {"/usr/bin/env", "-i", "PATH=/usr/bin:/bin",
                                    "KORVEL_BUILD_DIR=" + BuildDir()};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) words.push_back(std::string(name) + "=" + value);
  words.push_back(RepoDir() + "/scripts/run-job");
  words.push_back(file);
  words.push_back(out.path() + "/run");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  int code = -1;
  ASSERT_EQ(PrcSpawn(argv.data(), PRC_WAIT, &code), 0);
  EXPECT_EQ(code, 0) << "the job's logs are in " << out.path() << "/run";
  // The analysis did run: its last reports are there.
  EXPECT_FALSE(TempDir::read(out.path() + "/run/seated_reach_joints.html").empty());
}

}  // namespace
