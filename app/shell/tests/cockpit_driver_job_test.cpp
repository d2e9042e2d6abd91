// The shipped cockpit driver example end to end: `scripts/run-job
// examples/cockpit_driver.tcl OUTDIR`.  Without the seat reference in the
// task the computation with pre-positioning is refused and says why; with
// the H-point fixed there it computes.  The computed posture is held
// against the cockpit as examples/data/README.md gives it (the rim a torus
// of 180 mm and 15 mm round (520, 0, 480), its axis tilted 25 degrees from
// the horizontal towards the driver, the H-point at the origin): the model
// data export's points and the thighs' skin triangles of the woman's model
// definition, read here.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

#include <gtest/gtest.h>

#include "app/shell/tests/startup_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::RepoDir;
using korvel_test::TempDir;

struct P3 {
  double x = 0, y = 0, z = 0;
};
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 operator*(double s, P3 a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(P3 a) { return std::sqrt(Dot(a, a)); }

// The rim of the README.
const double kPi = std::acos(-1.0);
const P3 kRimCentre{520.0, 0.0, 480.0};
const double kTilt = 25.0 * kPi / 180.0;
const P3 kRimAxis{-std::cos(kTilt), 0.0, std::sin(kTilt)};
constexpr double kMajor = 180.0, kMinor = 15.0;

// Distance of p from the torus surface (negative inside the tube).
double TorusDistance(P3 p) {
  const P3 d = p - kRimCentre;
  const double h = Dot(d, kRimAxis);
  const double rho = Norm(d - h * kRimAxis);
  return std::hypot(rho - kMajor, h) - kMinor;
}

// Closest distance of p to the triangle abc (the regions of the triangle's
// Voronoi diagram, as in Ericson's Real-Time Collision Detection, 5.1.5).
double TriangleDistance(P3 p, P3 a, P3 b, P3 c) {
  const P3 ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return Norm(p - a);
  const P3 bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return Norm(p - b);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return Norm(p - (a + (d1 / (d1 - d3)) * ab));
  const P3 cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return Norm(p - c);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return Norm(p - (a + (d2 / (d2 - d6)) * ac));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    return Norm(p - (b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b)));
  const double denom = 1.0 / (va + vb + vc);
  return Norm(p - (a + (vb * denom) * ab + (vc * denom) * ac));
}

// The named points of a model data export: "name<TAB>[text<TAB>]x y z".
std::map<std::string, P3> ExportedPoints(const std::string& text) {
  std::map<std::string, P3> points;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t tab = line.find('\t'), last = line.rfind('\t');
    if (tab == std::string::npos) continue;
    std::istringstream numbers(line.substr(last + 1));
    P3 p;
    if (!(numbers >> p.x >> p.y >> p.z)) continue;
    std::string name = line.substr(0, tab);
    name.erase(0, name.find_first_not_of(' '));
    points[name] = p;
  }
  return points;
}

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

class CockpitDriverJob : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new TempDir();
    code_ = korvel_test::RunJobScript({RepoDir() + "/examples/cockpit_driver.tcl", out_->path()});
  }
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(code_, 0) << "the job failed; its logs are in " << out_->path();
  }
  static TempDir* out_;
  static int code_;
};

TempDir* CockpitDriverJob::out_ = nullptr;
int CockpitDriverJob::code_ = -1;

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

// How near the rim's tube comes to the thighs' skin (negative: through
// it): the rim's middle circle sampled every half degree (1.6 mm apart)
// against every skin triangle of both thighs, less the tube's radius.
double ThighToRimClearance(const std::map<std::string, P3>& points) {
  const std::string definition =
      korvel_test::ReadFile(RepoDir() + "/runtime/model_definition/Woman.def");
  const std::regex triangle(
      "<MTriangle Parent=\"OS[RL]\" Vertex1=\"([^\"]+)\" Vertex2=\"([^\"]+)\" "
      "Vertex3=\"([^\"]+)\"");
  std::vector<std::array<P3, 3>> thighs;
  for (auto it = std::sregex_iterator(definition.begin(), definition.end(), triangle);
       it != std::sregex_iterator(); ++it) {
    std::array<P3, 3> t;
    bool all = true;
    for (int k = 0; k < 3; ++k) {
      const auto p = points.find((*it)[k + 1].str());
      all = all && p != points.end();
      if (all) t[k] = p->second;
    }
    if (all) thighs.push_back(t);
  }
  if (thighs.size() < 100u) return -1e9;  // not the thighs' skin
  const P3 u{0.0, 1.0, 0.0};
  const P3 v{kRimAxis.y * u.z - kRimAxis.z * u.y, kRimAxis.z * u.x - kRimAxis.x * u.z,
             kRimAxis.x * u.y - kRimAxis.y * u.x};
  double nearest = 1e9;
  for (int k = 0; k < 720; ++k) {
    const double phi = 2 * kPi * k / 720;
    const P3 s = kRimCentre + (kMajor * std::cos(phi)) * u + (kMajor * std::sin(phi)) * v;
    for (const auto& t : thighs) nearest = std::min(nearest, TriangleDistance(s, t[0], t[1], t[2]));
  }
  return nearest - kMinor;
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
