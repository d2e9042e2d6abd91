// The shipped standing example end to end: `scripts/run-job -c
// examples/standing_reach.rc examples/standing_reach.tcl OUTDIR`.  The user
// configuration chooses the standing posture model for new manikins, which
// are pre-positioned by the right heel the task holds where she stands; the
// predicted reach is held against the acceptable zones of ISO 11226 /
// EN 1005-4 and the height of the head.  The reports are read here with a
// reader of their own (semicolon-separated lines).
#include <dirent.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/startup_fixture.h"
#include "base/process.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ReadFile;
using korvel_test::RepoDir;
using korvel_test::TempDir;

std::vector<std::string> StandingFields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, ';');) fields.push_back(f);
  return fields;
}

bool StandingNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  return end && *end == '\0' && std::isfinite(*value);
}

struct StandingPoint {
  double x = 0, y = 0, z = 0;
};

// The skeleton points of a coordinates report by short name.
std::map<std::string, StandingPoint> StandingSkeleton(const std::string& path) {
  std::map<std::string, StandingPoint> points;
  std::stringstream in(ReadFile(path));
  bool inSkeleton = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "Skeleton points") inSkeleton = true;
    if (line == "Skin points") break;
    const std::vector<std::string> f = StandingFields(line);
    StandingPoint p;
    if (inSkeleton && f.size() >= 5 && StandingNumber(f[2], &p.x) && StandingNumber(f[3], &p.y) &&
        StandingNumber(f[4], &p.z))
      points[f[0]] = p;
  }
  return points;
}

// The value of a "Key;value;" line of a report; empty when there is none.
std::string StandingLine(const std::string& path, const std::string& key) {
  std::stringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> f = StandingFields(line);
    if (f.size() >= 2 && f[0] == key) return f[1];
  }
  return "";
}

constexpr double kStandingPi = 3.14159265358979323846;

// The turn of the line a→b from the upward vertical, in the side view
// (forward, +x, positive) or the front view (to the body's right, −y,
// positive), in degrees.
double StandingSideTilt(const StandingPoint& a, const StandingPoint& b) {
  return std::atan2(b.x - a.x, b.z - a.z) * 180.0 / kStandingPi;
}
double StandingFrontTilt(const StandingPoint& a, const StandingPoint& b) {
  return std::atan2(-(b.y - a.y), b.z - a.z) * 180.0 / kStandingPi;
}

// The zones of ISO 11226:2000 / EN 1005-4 outside their "awkward" zones
// (the neutral zone, or neutral and moderate where there is a moderate
// zone), degrees, as Bijanzadeh et al. 2020 (J Occup Med Toxicol 15:36),
// Table 2, tabulate them.
struct StandingZone {
  const char* measure;
  double lower, upper;
};
constexpr StandingZone kStandingZones[] = {
    {"trunk inclination", 0, 60},        {"thoracic spine inclination", 0, 60},
    {"thoracic spine lateral", -20, 20}, {"head tilt", 0, 85},
    {"head lateral tilt", -10, 10},      {"neck flexion", 0, 25},
    {"neck lateral flexion", -10, 10},
};
// The zones are whole degrees: an angle within half a degree of a bound
// rounds to it.  (The reports give coordinates to 0.01 mm, angles to better
// than a tenth of a degree.)
constexpr double kStandingZoneRounding = 0.5;

class StandingReachJob : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standing_ = new TempDir();
    car_ = new TempDir();
    standingCode_ =
        korvel_test::RunJobScript({"-c", RepoDir() + "/examples/standing_reach.rc",
                                   RepoDir() + "/examples/standing_reach.tcl", standing_->path()});
    // The same job without the user configuration: the installation's model.
    carCode_ =
        korvel_test::RunJobScript({RepoDir() + "/examples/standing_reach.tcl", car_->path()});
  }
  static void TearDownTestSuite() {
    delete standing_;
    delete car_;
    standing_ = car_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(standingCode_, 0) << "the job failed; its logs are in " << standing_->path();
  }
  static TempDir* standing_;
  static TempDir* car_;
  static int standingCode_, carCode_;
};

TempDir* StandingReachJob::standing_ = nullptr;
TempDir* StandingReachJob::car_ = nullptr;
int StandingReachJob::standingCode_ = -1;
int StandingReachJob::carCode_ = -1;

TEST_F(StandingReachJob, TheUserConfigurationChoosesThePostureModel) {
  for (const char* stem : {"standing_reach_upright", "standing_reach"})
    EXPECT_EQ(StandingLine(standing_->file(std::string(stem) + "_header.csv"), "Posture model"),
              "Standing")
        << stem;
  // Without it the manikin is a car driver, pre-positioned by the H-point,
  // which the standing task does not hold: the job stops at the computation
  // and says why.
  EXPECT_EQ(StandingLine(car_->file("standing_reach_upright_header.csv"), "Posture model"),
            "Car driver");
  EXPECT_NE(carCode_, 0) << car_->path();
  std::string err;
  if (DIR* d = opendir(car_->path().c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("korvel_stderr_", 0) == 0)
        err += ReadFile(car_->path() + "/" + e->d_name);
    closedir(d);
  }
  EXPECT_NE(err.find("cannot be pre-positioned: the task neither fixes the pre-adjustment point "
                     "\"PHPT\""),
            std::string::npos)
      << err;
}

TEST_F(StandingReachJob, TheHandReachesThePointWithTheFeetWhereTheyStood) {
  const std::string restrictions = standing_->file("standing_reach_restri.csv");
  for (const char* name : {"RG1R_0_6", "FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"}) {
    std::stringstream in(ReadFile(restrictions));
    bool found = false;
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> f = StandingFields(line);
      double distance = 0;
      if (f.size() >= 7 && f[0] == name) {
        found = true;
        ASSERT_TRUE(StandingNumber(f[5], &distance)) << line;
        EXPECT_LT(distance, 1.0) << line;
        EXPECT_EQ(f[6], "Active") << line;
      }
    }
    EXPECT_TRUE(found) << name;
  }
}

// The predicted reach keeps trunk and neck within the acceptable zones and
// the head within 5 % of her standing height of where it was upright.  The
// zones allow no backward lean of trunk, thorax or head; the standing model
// rates each joint by itself, so what leans them back a little is the
// spinal joints' small extensions together and the turn and side bend of
// the thorax (a twist followed by a side bend tilts the thoracic line in the
// side view too).  The head check is the test below.
TEST_F(StandingReachJob, TheReachIsAcceptable) {
  auto upright = StandingSkeleton(standing_->file("standing_reach_upright_coords.csv"));
  auto reach = StandingSkeleton(standing_->file("standing_reach_coords.csv"));
  for (const char* name : {"GHZ", "GBB", "GHB", "GKH", "PKSP", "PFSR"}) {
    ASSERT_TRUE(upright.count(name)) << name;
    ASSERT_TRUE(reach.count(name)) << name;
  }
  // Upright, every measure is zero (to the reports' precision).
  EXPECT_NEAR(StandingSideTilt(upright["GHZ"], upright["GHB"]), 0.0, 0.01);
  EXPECT_NEAR(StandingSideTilt(upright["GKH"], upright["PKSP"]), 0.0, 0.01);

  auto& p = reach;
  const double thoracic = StandingSideTilt(p["GBB"], p["GHB"]);
  const double thoracicLateral = StandingFrontTilt(p["GBB"], p["GHB"]);
  const double head = StandingSideTilt(p["GKH"], p["PKSP"]);
  const double headLateral = StandingFrontTilt(p["GKH"], p["PKSP"]);
  const std::map<std::string, double> measured = {
      {"trunk inclination", StandingSideTilt(p["GHZ"], p["GHB"])},
      {"thoracic spine inclination", thoracic},
      {"thoracic spine lateral", thoracicLateral},
      {"head tilt", head},
      {"head lateral tilt", headLateral},
      {"neck flexion", head - thoracic},
      {"neck lateral flexion", headLateral - thoracicLateral},
  };
  for (const StandingZone& zone : kStandingZones) {
    const double angle = measured.at(zone.measure);
    EXPECT_GE(angle, zone.lower - kStandingZoneRounding) << zone.measure;
    EXPECT_LE(angle, zone.upper + kStandingZoneRounding) << zone.measure;
  }
}

// The reach keeps the head up: the vertex stays within 5 % of the standing
// height (without the model's optimisation the trunk tipped back until the
// head dropped by a third of it).
TEST_F(StandingReachJob, TheHeadStaysWithinFivePercentOfTheStature) {
  auto upright = StandingSkeleton(standing_->file("standing_reach_upright_coords.csv"));
  auto reach = StandingSkeleton(standing_->file("standing_reach_coords.csv"));
  for (const char* name : {"PKSP", "PFSR"}) {
    ASSERT_TRUE(upright.count(name)) << name;
    ASSERT_TRUE(reach.count(name)) << name;
  }
  const double stature = upright["PKSP"].z - upright["PFSR"].z;
  EXPECT_GT(stature, 1500.0);
  EXPECT_LT(std::fabs(reach["PKSP"].z - upright["PKSP"].z), 0.05 * stature)
      << "vertex upright " << upright["PKSP"].z << ", reaching " << reach["PKSP"].z;
}

}  // namespace KORVEL_UNITY_ID
