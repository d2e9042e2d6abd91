// The shipped example job end to end: `scripts/run-job
// examples/seated_reach.tcl OUTDIR` runs the program with no screen, and
// what it writes agrees with the same study computed here directly through
// the kernel's C interface.  The reports are read by an independent reader
// (seated_reach_check.py: python3 csv and html.parser).
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/startup_fixture.h"
#include "base/process.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"
#include "testsupport/seated_reach_study.h"
#include "testsupport/standard_body_installation.h"

namespace {

using korvel_test::RepoDir;
using korvel_test::TempDir;

// The build directory of the program these tests were built with.
std::string BuildDir() {
  std::string program = KORVEL_GUI_PROGRAM;
  for (int i = 0; i < 2; ++i) program = program.substr(0, program.rfind('/'));
  return program;
}

int Spawn(const std::vector<std::string>& words) {
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  int code = -1;
  if (PrcSpawn(argv.data(), PRC_WAIT, &code) != 0) return -1;
  return code;
}

// A number in JSON that reads back as the same double.
std::string Exact(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The direct study's values for the checker.
std::string ExpectedJson(const korvel_test::SeatedReachResult& r) {
  std::string json = "{\"joints\": {";
  for (std::size_t i = 0; i < r.joints.size(); ++i) {
    json += (i ? ", \"" : "\"") + r.jointNames[i] + "\": [";
    for (int k = 0; k < 3; ++k)
      json += std::string(k ? ", " : "") + (r.movable[i][k] ? Exact(r.angles[i][k]) : "null");
    json += "]";
  }
  json += "}, \"points\": {";
  for (std::size_t i = 0; i < r.points.size(); ++i)
    json += (i ? ", \"" : "\"") + r.pointNames[i] + "\": [" + Exact(r.points[i].x) + ", " +
            Exact(r.points[i].y) + ", " + Exact(r.points[i].z) + "]";
  json += "}, \"comfort\": [";
  for (std::size_t i = 0; i < r.comfort.size(); ++i) json += (i ? ", " : "") + Exact(r.comfort[i]);
  return json + "]}\n";
}

class SeatedReachJob : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new TempDir();
    // A clean environment: run-job sets up the installation itself.
    code_ = Spawn({"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "KORVEL_BUILD_DIR=" + BuildDir(),
                   RepoDir() + "/scripts/run-job", RepoDir() + "/examples/seated_reach.tcl",
                   out_->path()});
  }
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(code_, 0) << "the job failed; its logs are in " << out_->path();
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    const std::string error = korvel_test::RunSeatedReachStudy(RepoDir(), &direct_);
    ASSERT_EQ(error, "");
  }
  void TearDown() override { KVS_End(); }

  static TempDir* out_;
  static int code_;
  korvel_test::StandardBodyInstallation installation_;
  korvel_test::SeatedReachResult direct_;
};

TempDir* SeatedReachJob::out_ = nullptr;
int SeatedReachJob::code_ = -1;

TEST_F(SeatedReachJob, TheDirectStudyReachesThePoint) {
  const korvel_test::SeatedReachTask task;
  EXPECT_LT(std::hypot(direct_.handAt.x - task.reach.x, direct_.handAt.y - task.reach.y,
                       direct_.handAt.z - task.reach.z),
            1.0);
}

TEST_F(SeatedReachJob, ReportsAgreeWithTheDirectStudy) {
  const std::string expected = out_->file("expected.json");
  {
    std::FILE* f = std::fopen(expected.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(ExpectedJson(direct_).c_str(), f);
    std::fclose(f);
  }
  EXPECT_EQ(Spawn({"/usr/bin/python3", RepoDir() + "/app/shell/tests/seated_reach_check.py",
                   out_->path(), expected}),
            0);
}

}  // namespace
