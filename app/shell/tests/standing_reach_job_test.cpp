// The shipped standing example end to end: `scripts/run-job -c
// examples/standing_reach.rc examples/standing_reach.tcl OUTDIR`.  The user
// configuration chooses the standing posture model for new manikins, which
// are pre-positioned by the right heel the task holds where she stands; the
// predicted reach is held against the acceptable zones of ISO 11226 /
// EN 1005-4 and the height of the head.  The reports are read here with a
// reader of their own (semicolon-separated lines).
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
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

// ---- Balance, from the model data export --------------------------------

// Calls `row(name, rest, line)` for each line of one section of a model
// data export, between "SECTION <name>" and "ENDSECTION"; `rest` reads the
// words after the line's first.
template <typename Row>
void EachSectionLine(const std::string& text, const std::string& section, Row row) {
  std::stringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    std::stringstream words(line);
    std::string first;
    words >> first;
    if (first == "SECTION") {
      std::string name;
      words >> name;
      inside = name == section;
      continue;
    }
    if (first == "ENDSECTION") inside = false;
    if (inside && !first.empty()) row(first, words, line);
  }
}

// One section of a model data export: "name x y z" (or "name value") lines.
std::map<std::string, std::vector<double>> ExportSection(const std::string& text,
                                                         const std::string& section) {
  std::map<std::string, std::vector<double>> rows;
  EachSectionLine(text, section, [&](const std::string& name, std::stringstream& words,
                                     const std::string&) {
    std::vector<double> values;
    for (double v; words >> v;) values.push_back(v);
    rows[name] = values;
  });
  return rows;
}

struct StandingXY {
  double x = 0, y = 0;
};

// The whole body's centre of gravity on the ground: the mass-weighted mean
// of the segments' centres.
StandingXY GroundCentreOfGravity(const std::string& text, double* mass) {
  const auto centres = ExportSection(text, "CENTRES_OF_GRAVITY");
  const auto masses = ExportSection(text, "MASS");
  double m = 0, x = 0, y = 0;
  for (const auto& [name, c] : centres) {
    const auto it = masses.find(name);
    if (c.size() != 3 || it == masses.end() || it->second.size() != 1) continue;
    m += it->second[0];
    x += it->second[0] * c[0];
    y += it->second[0] * c[1];
  }
  *mass = m;
  return m > 0 ? StandingXY{x / m, y / m} : StandingXY{};
}

// How far p lies outside the convex hull of the points (negative: inside,
// by its distance from the nearest edge).
double OutsideHull(std::vector<StandingXY> points, StandingXY p) {
  std::sort(points.begin(), points.end(), [](const StandingXY& a, const StandingXY& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  auto cross = [](StandingXY o, StandingXY a, StandingXY b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<StandingXY> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t start = hull.size();
    for (const StandingXY& q : points) {
      while (hull.size() >= start + 2 && cross(hull[hull.size() - 2], hull.back(), q) <= 0)
        hull.pop_back();
      hull.push_back(q);
    }
    hull.pop_back();
    std::reverse(points.begin(), points.end());
  }
  bool inside = hull.size() >= 3;
  double nearest = 1e18;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const StandingXY a = hull[i], b = hull[(i + 1) % hull.size()];
    const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
    if (cross(a, b, p) < 0) inside = false;
    const double t =
        len2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
    nearest = std::min(nearest, std::hypot(p.x - a.x - t * ex, p.y - a.y - t * ey));
  }
  return inside ? -nearest : nearest;
}

// The soles: the feet's skin points that stand on the floor upright (within
// 3 mm of it), where the reach put them.
std::vector<StandingXY> Soles(const std::string& upright, const std::string& reach) {
  const auto before = ExportSection(upright, "SKIN_POINTS");
  const auto after = ExportSection(reach, "SKIN_POINTS");
  std::vector<StandingXY> soles;
  for (const auto& [name, p] : before) {
    const bool foot = name.rfind("FU", 0) == 0 || name.rfind("FB", 0) == 0;
    const auto it = after.find(name);
    if (foot && p.size() == 3 && std::fabs(p[2]) < 3.0 && it != after.end() &&
        it->second.size() == 3)
      soles.push_back({it->second[0], it->second[1]});
  }
  return soles;
}

// Another body in the example's place: the typology's gender and body
// height codes and the H-point's height above the floor that puts its soles
// on it.
struct StandingBody {
  const char* gender;
  const char* height;
  const char* hPoint;
};

// The example's task with the right hand's point replaced (null: the
// example itself) and, with `body`, another body in the woman's place, run
// once for the tests below; the folder that holds its output.
const TempDir* StandingReachRun(const TempDir* example, const char* target,
                                const StandingBody* body = nullptr) {
  if (target == nullptr && body == nullptr) return example;
  static std::map<std::string, std::unique_ptr<TempDir>>* runs =
      new std::map<std::string, std::unique_ptr<TempDir>>;
  const std::string key =
      (body ? std::string(body->gender) + " " + body->height + " " : "") + (target ? target : "");
  auto it = runs->find(key);
  if (it != runs->end()) return it->second.get();
  std::string script = ReadFile(RepoDir() + "/examples/standing_reach.tcl");
  const std::string own = "{500.0, -182.0, 1271.0}";
  if (script.find(own) == std::string::npos) return nullptr;
  if (target != nullptr) script.replace(script.find(own), own.size(), target);
  if (body != nullptr) {
    const std::string woman = "0 20601 20562 $posture", place = "20322 20163 0 0 844 0 20383";
    if (script.find(woman) == std::string::npos || script.find(place) == std::string::npos)
      return nullptr;
    script.replace(script.find(woman), woman.size(),
                   std::string("0 20601 ") + body->gender + " $posture");
    script.replace(script.find(place), place.size(),
                   std::string("20322 20163 0 0 ") + body->hPoint + " 0 " + body->height);
  }
  TempDir source;
  auto job = std::make_unique<TempDir>();
  const std::string file = source.write("reach.tcl", script);
  if (korvel_test::RunJobScript(
          {"-c", RepoDir() + "/examples/standing_reach.rc", file, job->path()}) != 0)
    return nullptr;
  return runs->emplace(key, std::move(job)).first->second.get();
}

// The example and reaches of the same task beyond it: above the head, near
// the floor and to her right side.
const struct {
  const char* what;
  const char* target;
} kStandingReaches[] = {{"Example", nullptr},
                        {"AboveTheHead", "{250.0, -182.0, 1850.0}"},
                        {"NearTheFloor", "{400.0, -182.0, 150.0}"},
                        {"ToTheSide", "{0.0, -600.0, 1271.0}"}};

// Each posture keeps the whole body's centre of gravity over the soles, as
// the model data give the segments' centres and masses and the feet's skin
// (within a millimetre: the balance's tolerance).  Without the balance the
// first two leaned back 58 and 83 mm behind the heels, and the reach to the
// floor put it 300 mm beside the feet.
TEST_F(StandingReachJob, TheCentreOfGravityStaysOverTheFeet) {
  for (const auto& reach : kStandingReaches) {
    SCOPED_TRACE(reach.what);
    const TempDir* out = StandingReachRun(standing_, reach.target);
    ASSERT_NE(out, nullptr);
    const std::string upright = ReadFile(out->file("standing_reach_upright.exp"));
    const std::string computed = ReadFile(out->file("standing_reach.exp"));
    double mass = 0;
    const StandingXY cog = GroundCentreOfGravity(computed, &mass);
    EXPECT_GT(mass, 40.0) << "the export's segments make a whole body";
    const std::vector<StandingXY> soles = Soles(upright, computed);
    ASSERT_GT(soles.size(), 50u);
    const double outside = OutsideHull(soles, cog);
    RecordProperty(std::string("CogOutsideSolesMm") + reach.what, std::to_string(outside));
    EXPECT_LE(outside, 1.0) << "centre of gravity (" << cog.x << ", " << cog.y << ")";
    // The restriction report lists the balance over both feet.
    const std::string restrictions = ReadFile(out->file("standing_reach_restri.csv"));
    EXPECT_NE(restrictions.find("Balance\nLeft foot;Right foot;"), std::string::npos);
    EXPECT_NE(restrictions.find("\nActive;Active;"), std::string::npos) << restrictions;
  }
}

// Standing people keep their centre of gravity away from the edges of their
// support: healthy adults' functional limits of stability lie 20 to 59 %
// closer to the centre of stance than the anatomical boundaries (Forth,
// Fiedler & Paloski 2011, Gait & Posture 33:715).  The least share, 20 % of
// the way from the middle of the support segment (heel to the ball's middle,
// measured here on the upright export) to the heels, is the margin each
// posture keeps in front of the line through the back of the heels, to the
// balance's tolerance of a millimetre, its centre of gravity inside the
// soles' hull.  Before, the example and the reaches above the head and near
// the floor stood on the rear edge of the heels (0.0 to 0.1 mm inside).
// The margin is one behind the heels only: beside the feet the region ends
// at the heel-to-ball segments, which lie inside the soles (at the heel's
// outer corner less far than the margin).
TEST_F(StandingReachJob, TheCentreOfGravityKeepsAMarginInsideTheSoles) {
  for (const auto& reach : kStandingReaches) {
    SCOPED_TRACE(reach.what);
    const TempDir* out = StandingReachRun(standing_, reach.target);
    ASSERT_NE(out, nullptr);
    const std::string upright = ReadFile(out->file("standing_reach_upright.exp"));
    const std::string computed = ReadFile(out->file("standing_reach.exp"));
    const auto skin = ExportSection(upright, "SKIN_POINTS");
    double margin = 1e18;
    for (const char* side : {"R", "L"}) {
      const std::string s = side;
      const auto heel = skin.find("FU" + s + "_3_6"), outer = skin.find("FB" + s + "_0_5"),
                 inner = skin.find("FB" + s + "_0_13");
      ASSERT_TRUE(heel != skin.end() && outer != skin.end() && inner != skin.end());
      double length2 = 0;
      for (int k = 0; k < 3; ++k) {
        const double d = (outer->second[k] + inner->second[k]) / 2 - heel->second[k];
        length2 += d * d;
      }
      margin = std::min(margin, 0.2 * std::sqrt(length2) / 2);
    }
    EXPECT_GT(margin, 15.0) << "a fifth of half an adult's support segment";
    double mass = 0;
    const StandingXY cog = GroundCentreOfGravity(computed, &mass);
    const double inside = -OutsideHull(Soles(upright, computed), cog);
    RecordProperty(std::string("CogInsideSolesMm") + reach.what, std::to_string(inside));
    EXPECT_GT(inside, 0.0) << "centre of gravity (" << cog.x << ", " << cog.y << ")";
    // The distance in front of the heels' line, towards the balls.
    const auto after = ExportSection(computed, "SKIN_POINTS");
    const auto hr = after.find("FUR_3_6"), hl = after.find("FUL_3_6"), br = after.find("FBR_0_9");
    ASSERT_TRUE(hr != after.end() && hl != after.end() && br != after.end());
    const double lx = hl->second[0] - hr->second[0], ly = hl->second[1] - hr->second[1];
    const double nx = -ly / std::hypot(lx, ly), ny = lx / std::hypot(lx, ly);
    const double side = (br->second[0] - hr->second[0]) * nx + (br->second[1] - hr->second[1]) * ny;
    ASSERT_NE(side, 0.0);
    const double ahead =
        std::copysign(1.0, side) * ((cog.x - hr->second[0]) * nx + (cog.y - hr->second[1]) * ny);
    RecordProperty(std::string("CogAheadOfHeelsMm") + reach.what, std::to_string(ahead));
    EXPECT_GE(ahead, margin - 1.0) << "centre of gravity (" << cog.x << ", " << cog.y << ")";
    // The report's balance gives the margins kept.
    const std::string restrictions = ReadFile(out->file("standing_reach_restri.csv"));
    const std::string heading =
        "Margin in front of the heels (mm);Margin inside the feet's sides (mm)\n";
    const std::size_t at = restrictions.find(heading);
    ASSERT_NE(at, std::string::npos) << restrictions;
    const std::size_t row = at + heading.size();
    const std::vector<std::string> f =
        StandingFields(restrictions.substr(row, restrictions.find('\n', row) - row));
    double reported = 0;
    ASSERT_EQ(f.size(), 7u);
    ASSERT_TRUE(StandingNumber(f[5], &reported)) << f[5];
    EXPECT_NEAR(reported, margin, 0.5);
  }
}

// Standing people carry their weight over the middle of the foot, not on
// the heels: in quiet standing healthy adults' centre of pressure lies 31
// to 58 % of the foot's length in front of the hindmost point of the heel
// (Fujiwara et al. 2010, J Physiol Anthropol 29:197), and a reach forward
// moves it further forward, not back.  A reach 500 mm ahead of the right
// shoulder joint at its height (where each body's upright export puts it)
// keeps the centre of gravity at least the least of that, 31 % of the
// foot's length (its skin's extent in x on the upright export, the heel
// point at its back) in front of the heel points, and behind the balls'
// middles, for the smallest, medium and tallest woman and man.  Before, all
// six stood 7.7 % of the foot's length in front of the heels (17 to 21 mm),
// 151 to 191 mm behind the balls: the rear tenth of the support.
TEST_F(StandingReachJob, AReachForwardAtShoulderHeightStandsOverTheMiddleOfTheFeet) {
  const struct {
    const char* what;
    StandingBody body;
    const char* target;
  } reaches[] = {
      {"SmallWoman", {"20562", "20381", "779.4"}, "{502.6, -174.4, 1187.0}"},
      {"MediumWoman", {"20562", "20383", "843.9"}, "{500.0, -182.5, 1270.9}"},
      {"TallWoman", {"20562", "20385", "917.6"}, "{497.0, -191.6, 1366.4}"},
      {"SmallMan", {"20561", "20381", "834.3"}, "{502.6, -199.8, 1280.8}"},
      {"MediumMan", {"20561", "20383", "900.2"}, "{500.0, -207.7, 1369.0}"},
      {"TallMan", {"20561", "20385", "972.1"}, "{497.2, -216.3, 1464.9}"},
  };
  for (const auto& reach : reaches) {
    SCOPED_TRACE(reach.what);
    const TempDir* out = StandingReachRun(standing_, reach.target, &reach.body);
    ASSERT_NE(out, nullptr);
    const std::string upright = ReadFile(out->file("standing_reach_upright.exp"));
    const std::string computed = ReadFile(out->file("standing_reach.exp"));
    // The target lies 500 mm ahead of the shoulder joint, at its height.
    // (A skeleton point's line: its name, its description, x y z.)
    std::vector<double> shoulder;
    EachSectionLine(upright, "SKELETON_POINTS",
                    [&](const std::string& name, std::stringstream&, const std::string& line) {
                      if (name != "GSR") return;
                      std::stringstream words(line);
                      std::vector<std::string> all;
                      for (std::string w; words >> w;) all.push_back(w);
                      if (all.size() < 3) return;
                      for (std::size_t k = all.size() - 3; k < all.size(); ++k)
                        shoulder.push_back(std::strtod(all[k].c_str(), nullptr));
                    });
    ASSERT_EQ(shoulder.size(), 3u);
    double tx = 0, ty = 0, tz = 0;
    ASSERT_EQ(std::sscanf(reach.target, "{%lf, %lf, %lf}", &tx, &ty, &tz), 3);
    EXPECT_NEAR(tx - shoulder[0], 500.0, 1.0);
    EXPECT_NEAR(ty, shoulder[1], 1.0);
    EXPECT_NEAR(tz, shoulder[2], 1.0);
    const auto before = ExportSection(upright, "SKIN_POINTS");
    const auto after = ExportSection(computed, "SKIN_POINTS");
    double mass = 0;
    const StandingXY cog = GroundCentreOfGravity(computed, &mass);
    EXPECT_GT(mass, 40.0);
    EXPECT_LT(OutsideHull(Soles(upright, computed), cog), 0.0);
    for (const std::string s : {"R", "L"}) {
      double back = 1e18, front = -1e18;
      for (const auto& [name, p] : before) {
        if ((name.rfind("FU" + s, 0) != 0 && name.rfind("FB" + s, 0) != 0) || p.size() != 3)
          continue;
        back = std::min(back, p[0]);
        front = std::max(front, p[0]);
      }
      const double length = front - back;
      EXPECT_GT(length, 200.0) << "an adult's foot";
      const auto heel = after.find("FU" + s + "_3_6"), outer = after.find("FB" + s + "_0_5"),
                 inner = after.find("FB" + s + "_0_13");
      ASSERT_TRUE(heel != after.end() && outer != after.end() && inner != after.end());
      EXPECT_NEAR(before.at("FU" + s + "_3_6")[0], back, 0.5) << "the heel point is its back";
      const double ahead = cog.x - heel->second[0];
      RecordProperty(std::string("CogAheadOfHeelShare") + reach.what + s,
                     std::to_string(ahead / length));
      EXPECT_GE(ahead, 0.31 * length) << s << ": " << ahead << " mm of a " << length << " mm foot";
      EXPECT_LT(cog.x, (outer->second[0] + inner->second[0]) / 2) << s;
    }
  }
}

// Beside the feet the region ends at the feet's heel-to-ball segments (the
// stance file's points, the back of the heel near its outer edge and the
// middle of the ball), and the same least share of the same study keeps the
// centre of gravity inside them: each end of each segment moved towards the
// same end of the other foot's by a fifth of half their distance, after the
// heels have moved forward by the rear margin (all measured on the upright
// export), the centre of gravity lies inside both moved segments, to the
// balance's tolerance of a millimetre.  Before, the reach near the floor
// stood on the right foot's segment (0.0 mm), 12 mm inside the outer edge of
// the right sole, 91 % of the way from the middle of the stance to it.
TEST_F(StandingReachJob, TheCentreOfGravityKeepsAMarginInsideTheFeetsSides) {
  for (const auto& reach : kStandingReaches) {
    SCOPED_TRACE(reach.what);
    const TempDir* out = StandingReachRun(standing_, reach.target);
    ASSERT_NE(out, nullptr);
    const auto skin =
        ExportSection(ReadFile(out->file("standing_reach_upright.exp")), "SKIN_POINTS");
    auto at = [&](const std::string& name) {
      const auto it = skin.find(name);
      if (it == skin.end() || it->second.size() != 3) {
        ADD_FAILURE() << "no skin point " << name;
        return StandingXY{};
      }
      return StandingXY{it->second[0], it->second[1]};
    };
    auto towards = [](StandingXY from, StandingXY to, double m) {
      const double len = std::hypot(to.x - from.x, to.y - from.y);
      return StandingXY{from.x + (to.x - from.x) * m / len, from.y + (to.y - from.y) * m / len};
    };
    StandingXY ball[2], heel[2];
    const char* sides[2] = {"R", "L"};
    for (int k = 0; k < 2; ++k) {
      const std::string s = sides[k];
      const StandingXY outer = at("FB" + s + "_0_5"), inner = at("FB" + s + "_0_13"),
                       back = at("FU" + s + "_3_6");
      ball[k] = {(outer.x + inner.x) / 2, (outer.y + inner.y) / 2};
      heel[k] =
          towards(back, ball[k], 0.2 * std::hypot(ball[k].x - back.x, ball[k].y - back.y) / 2);
    }
    const double heels =
        0.2 * std::hypot(at("FUL_3_6").x - at("FUR_3_6").x, at("FUL_3_6").y - at("FUR_3_6").y) / 2;
    const double balls = 0.2 * std::hypot(ball[1].x - ball[0].x, ball[1].y - ball[0].y) / 2;
    EXPECT_GT(std::min(heels, balls), 15.0) << "a fifth of half an adult's stance";
    StandingXY kept[2][2];  // [foot][heel, ball]
    for (int k = 0; k < 2; ++k) {
      kept[k][0] = towards(heel[k], heel[1 - k], heels);
      kept[k][1] = towards(ball[k], ball[1 - k], balls);
    }
    double mass = 0;
    const StandingXY cog = GroundCentreOfGravity(ReadFile(out->file("standing_reach.exp")), &mass);
    double least = 1e18;
    for (int k = 0; k < 2; ++k) {
      // The distance from the kept segment towards the other foot.
      const StandingXY a = kept[k][0], b = kept[k][1];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      double nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
      if ((kept[1 - k][0].x - a.x) * nx + (kept[1 - k][0].y - a.y) * ny < 0) nx = -nx, ny = -ny;
      least = std::min(least, (cog.x - a.x) * nx + (cog.y - a.y) * ny);
    }
    RecordProperty(std::string("CogInsideSideMarginMm") + reach.what, std::to_string(least));
    EXPECT_GE(least, -1.0) << "centre of gravity (" << cog.x << ", " << cog.y << ")";
    // The report's balance gives the smaller of the two margins.
    const std::string restrictions = ReadFile(out->file("standing_reach_restri.csv"));
    const std::string heading = "Margin inside the feet's sides (mm)\n";
    const std::size_t found = restrictions.find(heading);
    ASSERT_NE(found, std::string::npos) << restrictions;
    const std::size_t row = found + heading.size();
    const std::vector<std::string> f =
        StandingFields(restrictions.substr(row, restrictions.find('\n', row) - row));
    double reported = 0;
    ASSERT_EQ(f.size(), 7u);
    ASSERT_TRUE(StandingNumber(f[6], &reported)) << f[6];
    EXPECT_NEAR(reported, std::min(heels, balls), 0.5);
  }
}

// The joint centres of a model data export: the "name<TAB>description<TAB>
// x y z" lines of its SKELETON_POINTS section (the description holds spaces).
std::map<std::string, StandingPoint> ExportSkeleton(const std::string& text) {
  std::map<std::string, StandingPoint> points;
  EachSectionLine(text, "SKELETON_POINTS", [&](const std::string& name, std::stringstream&,
                                               const std::string& line) {
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string::npos) return;
    std::stringstream numbers(line.substr(tab + 1));
    StandingPoint p;
    if (numbers >> p.x >> p.y >> p.z) points[name] = p;
  });
  return points;
}

// A pick 150 mm above the floor, 400 mm ahead, in front of the right
// shoulder, measured from the exported joint centres against the upright
// export: the head line (C0/C1 to the vertex) stays out of ISO 11226's
// awkward zone, at most 85 degrees forward of upright with no allowance for
// rounding (before: 85.1), the neck bends forward within its acceptable zone,
// and the thorax (T12/L1 to C7/T1) leans sideways within the acceptable
// +/-10 degrees (Bijanzadeh et al. 2020, Table 2).  Before, the four spinal
// joints each took the whole thoracic zone, bent the thorax 80 degrees
// forward and 13 degrees to the side, and the head, in line with the upper
// thorax, followed it.
TEST_F(StandingReachJob, APickNearTheFloorKeepsTheHeadOutOfItsAwkwardZone) {
  const TempDir* out = StandingReachRun(standing_, "{400.0, -182.0, 150.0}");
  ASSERT_NE(out, nullptr);
  auto upright = ExportSkeleton(ReadFile(out->file("standing_reach_upright.exp")));
  auto reach = ExportSkeleton(ReadFile(out->file("standing_reach.exp")));
  for (const char* name : {"GBL", "GBB", "GHB", "GKH", "PKSP"}) {
    ASSERT_TRUE(upright.count(name)) << name;
    ASSERT_TRUE(reach.count(name)) << name;
  }
  auto fromUpright = [&](double (*tilt)(const StandingPoint&, const StandingPoint&),
                         const char* a, const char* b) {
    return tilt(reach[a], reach[b]) - tilt(upright[a], upright[b]);
  };
  const double head = fromUpright(StandingSideTilt, "GKH", "PKSP");
  const double neck = head - fromUpright(StandingSideTilt, "GBB", "GHB");
  const double thoracicLateral = fromUpright(StandingFrontTilt, "GBL", "GHB");
  RecordProperty("HeadTiltNearTheFloorDeg", std::to_string(head));
  EXPECT_GT(head, 25.0) << "a pick from near the floor bends the head forward";
  EXPECT_LE(head, 85.0);
  EXPECT_GE(neck, 0.0 - kStandingZoneRounding);
  EXPECT_LE(neck, 25.0 + kStandingZoneRounding);
  EXPECT_LE(std::fabs(thoracicLateral), 10.0 + kStandingZoneRounding);
}

// A foot that stands on the floor keeps its whole sole on it: no skin point
// of either foot goes under the floor (by more than the half millimetre a
// held point may miss its place), and every point of the soles stays within
// 5 mm of it.  Held by heel and ball alone, the feet rolled about the line
// between them, the reach to the floor by 14 degrees: one edge of each sole
// 21 mm under the floor, the other 27 mm above it.
TEST_F(StandingReachJob, TheSolesStayOnTheFloor) {
  for (const auto& reach : kStandingReaches) {
    SCOPED_TRACE(reach.what);
    const TempDir* out = StandingReachRun(standing_, reach.target);
    ASSERT_NE(out, nullptr);
    const auto upright =
        ExportSection(ReadFile(out->file("standing_reach_upright.exp")), "SKIN_POINTS");
    const auto computed = ExportSection(ReadFile(out->file("standing_reach.exp")), "SKIN_POINTS");
    int feet = 0, soles = 0;
    for (const auto& [name, p] : computed) {
      if ((name.rfind("FU", 0) != 0 && name.rfind("FB", 0) != 0) || p.size() != 3) continue;
      ++feet;
      EXPECT_GE(p[2], -0.5) << name;
      const auto it = upright.find(name);
      if (it == upright.end() || it->second.size() != 3 || std::fabs(it->second[2]) >= 3.0)
        continue;
      ++soles;
      EXPECT_LE(std::fabs(p[2]), 5.0) << name << " on the sole";
    }
    EXPECT_GT(feet, 150) << "the export holds the feet's skin";
    EXPECT_GT(soles, 50) << "the soles stand on the floor upright";
  }
}

// The example's task without its feet: neither heel nor ball held, the
// hand's task as `task` gives it, computed without pre-positioning (the
// heel the standing model pre-positions by is not held); run once per task.
// Null when the example no longer reads as expected or the job fails.
const TempDir* LooseFeetRun(const std::string& task) {
  static std::map<std::string, std::unique_ptr<TempDir>>* runs =
      new std::map<std::string, std::unique_ptr<TempDir>>;
  if (auto it = runs->find(task); it != runs->end()) return it->second.get();
  std::string script = ReadFile(RepoDir() + "/examples/standing_reach.tcl");
  const std::pair<std::string, std::string> edits[] = {
      {"foreach point {FUR_3_6 FUL_3_6 FBR_0_9 FBL_0_9} {\n"
       "  check \"fixing $point\" [FixManPoint $man $point]\n}\n",
       ""},
      {"check \"fixing the right hand\" [DefineFixationRestriction RG1R_0_6 {500.0, -182.0, "
       "1271.0}]\n",
       task + "\n"},
      {"[CalculatePosture $man 0 0 1 1]", "[CalculatePosture $man 0 0 1 0]"},
  };
  for (const auto& [from, to] : edits) {
    const std::size_t at = script.find(from);
    if (at == std::string::npos) return nullptr;
    script.replace(at, from.size(), to);
  }
  TempDir source;
  auto job = std::make_unique<TempDir>();
  const std::string file = source.write("loose.tcl", script);
  if (korvel_test::RunJobScript(
          {"-c", RepoDir() + "/examples/standing_reach.rc", file, job->path()}) != 0)
    return nullptr;
  return runs->emplace(task, std::move(job)).first->second.get();
}

// A standing task that holds neither foot, computed without pre-positioning
// (the Automatic movement's "Compute without pre-positioning?" answered
// Yes), keeps the feet where they stand: every sole skin point that stood
// on the floor upright stays within 3 mm of it, the ankles and balls where
// they were, and the hand still reaches its point, measured in the export
// against the point the job gives.  Before, nothing held the body in space
// and the standing model carried it up to the point, the arm hanging: for
// the shelf at 1,400 mm the soles ended 560 mm above the floor.
TEST_F(StandingReachJob, ATaskThatHoldsNoFootKeepsTheFeetOnTheFloor) {
  const struct {
    const char* what;
    const char* task;
    const char* hand;
    double x, y, z;
  } cases[] = {
      {"Fixation", "check \"fixing the right hand\" [DefineFixationRestriction RG1R_0_6 "
                   "{500.0, -182.0, 1271.0}]",
       "RG1R_0_6", 500.0, -182.0, 1271.0},
      {"ShelfPoint",
       "check \"the shelf\" [CreatePoint 500.0 -200.0 1400.0 SHELF GlobalIndex LocalIndex]\n"
       "check \"the wrist on the shelf\" [DefineTargetRestriction GHAR SHELF]",
       "GHAR", 500.0, -200.0, 1400.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir* out = LooseFeetRun(c.task);
    ASSERT_NE(out, nullptr);
    const std::string upright = ReadFile(out->file("standing_reach_upright.exp"));
    const std::string computed = ReadFile(out->file("standing_reach.exp"));
    const auto before = ExportSection(upright, "SKIN_POINTS");
    const auto after = ExportSection(computed, "SKIN_POINTS");
    int soles = 0;
    double highest = -1e18;
    for (const auto& [name, p] : before) {
      if ((name.rfind("FU", 0) != 0 && name.rfind("FB", 0) != 0) || p.size() != 3 ||
          std::fabs(p[2]) >= 3.0)
        continue;
      const auto it = after.find(name);
      ASSERT_TRUE(it != after.end() && it->second.size() == 3) << name;
      ++soles;
      highest = std::max(highest, std::fabs(it->second[2]));
      EXPECT_LE(std::fabs(it->second[2]), 3.0) << name << " on the sole";
    }
    RecordProperty(std::string("SoleOffTheFloorMm") + c.what, std::to_string(highest));
    EXPECT_GT(soles, 50) << "the soles stand on the floor upright";
    auto skeletonBefore = ExportSkeleton(upright), skeletonAfter = ExportSkeleton(computed);
    for (const char* joint : {"GSPR", "GSPL", "GFBR", "GFBL"}) {
      ASSERT_TRUE(skeletonBefore.count(joint) && skeletonAfter.count(joint)) << joint;
      const StandingPoint a = skeletonBefore[joint], b = skeletonAfter[joint];
      EXPECT_LT(std::hypot(b.x - a.x, b.y - a.y, b.z - a.z), 3.0) << joint;
    }
    const bool skin = after.count(c.hand) != 0;
    StandingPoint hand;
    if (skin) {
      hand = {after.at(c.hand)[0], after.at(c.hand)[1], after.at(c.hand)[2]};
    } else {
      ASSERT_TRUE(skeletonAfter.count(c.hand)) << c.hand;
      hand = skeletonAfter[c.hand];
    }
    EXPECT_LT(std::hypot(hand.x - c.x, hand.y - c.y, hand.z - c.z), 1.0)
        << c.hand << " at (" << hand.x << ", " << hand.y << ", " << hand.z << ")";
  }
}

// The standard error logs of a job's output folder, joined.
std::string StandingStderr(const TempDir& out) {
  std::string log;
  if (DIR* d = opendir(out.path().c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("korvel_stderr", 0) == 0)
        log += ReadFile(out.file(e->d_name));
    closedir(d);
  }
  return log;
}

// A task the posture does not fulfil is named in the job's log, each
// restriction it misses with how far.  The example's hand held 1,200 mm
// ahead at 1 m lies beyond her reach within the body's coupled ranges (the
// hamstrings stop her hips' flexion while her knees are straight, the
// thoracic spine bends no further than its range): she keeps her balance
// and her feet where they stand, and her hand stops short of its point.
// The region the balance keeps the centre of gravity on is built here from
// the export as the stance files define it (each foot's segment from the
// back of the heel to the middle of the ball; its heel end moved forward by
// a fifth of half its length, then each end towards the other foot's by a
// fifth of half their distance, Forth, Fiedler & Paloski 2011).  The log
// names the hand's fixation with the hand's distance from its point in the
// export, and neither the balance nor a foot.  Before, it said only
// "fulfils 6 of its 7 restrictions".
TEST_F(StandingReachJob, AnUnfulfilledTaskNamesWhatItMissesAndHowFar) {
  const std::vector<double> target = {1200.0, -182.0, 1000.0};
  const TempDir* out = StandingReachRun(standing_, "{1200.0, -182.0, 1000.0}");
  ASSERT_NE(out, nullptr);
  const std::string upright = ReadFile(out->file("standing_reach_upright.exp"));
  const std::string computed = ReadFile(out->file("standing_reach.exp"));
  const auto before = ExportSection(upright, "SKIN_POINTS");
  const auto after = ExportSection(computed, "SKIN_POINTS");
  auto distance = [&](const std::string& name, const std::vector<double>& at) {
    return std::hypot(after.at(name)[0] - at[0], after.at(name)[1] - at[1],
                      after.at(name)[2] - at[2]);
  };
  // The feet's fixations are met: heels and balls where they stood.
  for (const char* name : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"}) {
    ASSERT_TRUE(after.count(name) && before.count(name)) << name;
    EXPECT_LT(distance(name, before.at(name)), 1.0) << name;
  }
  ASSERT_TRUE(after.count("RG1R_0_6"));
  const double missed = distance("RG1R_0_6", target);
  RecordProperty("HandShortMm", std::to_string(missed));
  ASSERT_GT(missed, 5.0) << "the hand reached its point";
  // The balance's region: ends 1 (the balls' middles) and 2 (the heels).
  auto xy = [&](const std::string& n) { return StandingXY{after.at(n)[0], after.at(n)[1]}; };
  auto mid = [](StandingXY a, StandingXY b) {
    return StandingXY{(a.x + b.x) / 2, (a.y + b.y) / 2};
  };
  auto towards = [](StandingXY from, StandingXY to, double by) {
    const double d = std::hypot(to.x - from.x, to.y - from.y);
    return StandingXY{from.x + (to.x - from.x) * by / d, from.y + (to.y - from.y) * by / d};
  };
  StandingXY e1r = mid(xy("FBR_0_5"), xy("FBR_0_13")), e1l = mid(xy("FBL_0_5"), xy("FBL_0_13"));
  StandingXY e2r = xy("FUR_3_6"), e2l = xy("FUL_3_6");
  e2r = towards(e2r, e1r, 0.2 * std::hypot(e1r.x - e2r.x, e1r.y - e2r.y) / 2);
  e2l = towards(e2l, e1l, 0.2 * std::hypot(e1l.x - e2l.x, e1l.y - e2l.y) / 2);
  const double balls = 0.2 * std::hypot(e1l.x - e1r.x, e1l.y - e1r.y) / 2;
  const double heels = 0.2 * std::hypot(e2l.x - e2r.x, e2l.y - e2r.y) / 2;
  const std::vector<StandingXY> region = {towards(e1r, e1l, balls), towards(e1l, e1r, balls),
                                          towards(e2l, e2r, heels), towards(e2r, e2l, heels)};
  double mass = 0;
  const StandingXY cog = GroundCentreOfGravity(computed, &mass);
  const double outside = OutsideHull(region, cog);
  RecordProperty("CogOutsideBalanceRegionMm", std::to_string(outside));
  EXPECT_LT(outside, 0.5) << "the centre of gravity (" << cog.x << ", " << cog.y
                          << ") leaves the support";

  const std::string log = StandingStderr(*out);
  const std::string head = "CalculatePosture: the task is not fulfilled: ";
  const std::size_t at = log.find(head);
  ASSERT_NE(at, std::string::npos) << log;
  const std::string said = log.substr(at, log.find('\n', at) - at);
  EXPECT_EQ(said.find("the balance"), std::string::npos) << said;
  for (const char* foot : {"FUR_3_6", "FUL_3_6", "FBR_0_9", "FBL_0_9"})
    EXPECT_EQ(said.find(foot), std::string::npos) << said;
  const std::string hand = "the fixation of RG1R_0_6 (";
  const std::size_t h = said.find(hand);
  ASSERT_NE(h, std::string::npos) << said;
  double reported = 0;
  ASSERT_TRUE(StandingNumber(
      said.substr(h + hand.size(), said.find(' ', h + hand.size()) - h - hand.size()), &reported))
      << said;
  EXPECT_NE(said.find("mm from its point)", h), std::string::npos) << said;
  EXPECT_NEAR(reported, missed, 1.0) << said;
}

}  // namespace KORVEL_UNITY_ID
