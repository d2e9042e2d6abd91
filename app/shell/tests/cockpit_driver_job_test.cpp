// The shipped cockpit driver example end to end: `scripts/run-job
// examples/cockpit_driver.tcl OUTDIR`.  Without the seat reference in the
// task the computation with pre-positioning is refused and says why; with
// the H-point fixed there it computes.  The computed posture is held
// against the cockpit as examples/data/README.md gives it (the rim a torus
// of 180 mm and 15 mm round (520, 0, 480), its axis tilted 25 degrees from
// the horizontal towards the driver, the H-point at the origin): the model
// data export's points and the thighs' skin triangles of the woman's model
// definition, read here.
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

#include <gtest/gtest.h>

#include "app/shell/tests/cockpit_geometry.h"
#include "app/shell/tests/startup_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::RepoDir;
using korvel_test::TempDir;

using namespace korvel_cockpit;

std::string LogsOf(const std::string& dir, const std::string& prefix) {
  std::string text;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0)
        text += korvel_test::ReadFile(dir + "/" + e->d_name);
    closedir(d);
  }
  return text;
}

struct CockpitDriverJobScript {
  static constexpr const char* kScript = "cockpit_driver.tcl";
};
using CockpitDriverJob = korvel_test::ExampleJobSuite<CockpitDriverJobScript>;

// Refused without the seat reference, with the reason on standard error.
TEST_F(CockpitDriverJob, WithoutTheSeatReferenceItSaysWhy) {
  const std::string out = LogsOf(out_->path(), "korvel_stdout");
  EXPECT_NE(out.find("RC without the seat reference = 408"), std::string::npos) << out;
  EXPECT_NE(out.find("RC computing the posture = 0"), std::string::npos) << out;
  const std::string err = LogsOf(out_->path(), "korvel_stderr");
  EXPECT_NE(err.find("CalculatePosture: the manikin cannot be pre-positioned: the task neither "
                     "fixes the pre-adjustment point \"PHPT\" nor gives it a target"),
            std::string::npos)
      << err;
}

// Pre-positioned on the seat reference: the H-point at the origin, the
// hand's grasp point on the rim, and the rim clear of both thighs.
TEST_F(CockpitDriverJob, TheDriverSitsOnTheSeatReferenceWithTheHandOnTheRim) {
  const std::map<std::string, P3> points =
      ExportedPoints(korvel_test::ReadFile(out_->file("cockpit_driver.exp")));
  ASSERT_TRUE(points.count("PHPT") && points.count("RG1R_0_6")) << points.size();
  // The fixation holds within the computation's tolerance, well under 1 mm.
  const P3 h = points.at("PHPT");
  EXPECT_LT(Norm(h), 1.0) << h.x << " " << h.y << " " << h.z;
  const double hand = TorusDistance(points.at("RG1R_0_6"));
  EXPECT_LT(std::fabs(hand), 1.0);
  const double clearance = ThighToRimClearance(points);
  EXPECT_GT(clearance, 0.0) << "the rim touches a thigh";
  RecordProperty("HandToRimMm", std::to_string(hand));
  RecordProperty("ThighToRimClearanceMm", std::to_string(clearance));
}

// The posture computed without pre-positioning and without the seat
// reference is reported as touching a thigh exactly when the rim passes
// through a thigh by the skin (a margin of 10 mm either way for the
// collision test's approximation of the body), naming the thigh and the
// rim but not the hand the task puts there; the seated posture is not
// reported.
TEST_F(CockpitDriverJob, APostureThroughTheRimIsReported) {
  const std::map<std::string, P3> points =
      ExportedPoints(korvel_test::ReadFile(out_->file("cockpit_free.exp")));
  ASSERT_TRUE(points.count("PHPT")) << points.size();
  const double clearance = ThighToRimClearance(points);
  RecordProperty("FreeThighToRimClearanceMm", std::to_string(clearance));
  const std::string out = LogsOf(out_->path(), "korvel_stdout");
  EXPECT_NE(out.find("RC without pre-positioning = 0"), std::string::npos) << out;
  const std::string err = LogsOf(out_->path(), "korvel_stderr");
  const std::size_t at = err.find("CalculatePosture: the posture touches the environment: ");
  const std::string reported =
      at == std::string::npos ? "" : err.substr(at, err.find('\n', at) - at);
  if (clearance < -10.0) {
    EXPECT_NE(reported.find("thigh - RIM("), std::string::npos) << clearance << "\n" << err;
  } else if (clearance > 10.0) {
    EXPECT_EQ(reported.find("thigh"), std::string::npos) << clearance << "\n" << err;
  }
  // The hand on the rim is what the task asks for, not reported; the seated
  // posture touches nothing else.
  EXPECT_EQ(reported.find("hand"), std::string::npos) << err;
  EXPECT_EQ(err.find("touches the environment", at == std::string::npos ? 0 : err.find('\n', at)),
            std::string::npos)
      << err;
}

}  // namespace KORVEL_UNITY_ID
