// The driver of the example cockpit (examples/data/cockpit.igs) across body
// heights: women and men, every 25 mm from the very short to the very tall
// body of each sex, and each sex's five typology bodies themselves, in the
// fuller driver task: both hands on the rim's face, the heels and the balls
// of both feet where SAM puts them, the H-point held at the seat reference
// and the pelvis square.  Neighbouring bodies sit alike: no angle of the
// posture jumps by more than 10 degrees from one body to the next.  The
// angles are measured from the model data export, read here: the knee,
// trunk-thigh, elbow and foot-calf angles and the torso's recline from the
// exported joint centres and skin points, and every joint angle that the
// export writes.
#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/undoredo.h"
#include "app/posture/restrdef.h"
#include "app/posture/restriction.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/tests/shell_fixture.h"
#include "base/memory.h"
#include "geom/cad_import.h"
#include "geom/kgs.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStepMm = 25.0;
constexpr double kLargestStepDeg = 10.0;
constexpr double kLargestSideDifferenceDeg = 1.0;

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(V3 a) { return std::sqrt(Dot(a, a)); }
double Between(V3 u, V3 v) {
  const double c = Dot(u, v) / (Norm(u) * Norm(v));
  return std::acos(std::max(-1.0, std::min(1.0, c))) * 180.0 / kPi;
}

// The wheel as examples/data/make_cockpit.cpp builds it: a torus of 180 mm
// and 15 mm round (520, 0, 480), its axis tilted 25 degrees from the
// horizontal towards the driver.  The distance of p from the torus.
double RimDistance(V3 p) {
  const double tilt = 25.0 * kPi / 180.0;
  const V3 axis{-std::cos(tilt), 0.0, std::sin(tilt)};
  const V3 w = p - V3{520.0, 0.0, 480.0};
  const double h = Dot(w, axis);
  const double radial = std::sqrt(std::max(0.0, Dot(w, w) - h * h));
  return std::fabs(std::hypot(radial - 180.0, h) - 15.0);
}

// What the model data export says of a posture: points by name (skeleton
// and skin points) and the three angles of every joint (degrees).
struct Export {
  std::map<std::string, V3> points;
  std::map<std::string, std::vector<double>> joints;
  double bodyHeight = 0.0;
  // The larger distance of a ball of the foot from its point (the task's).
  double ballMiss = 0.0;
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string f;
  while (std::getline(in, f, '\t')) out.push_back(f);
  return out;
}
std::string Trim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  const auto b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}
std::vector<double> Numbers(const std::vector<std::string>& fields, std::size_t from) {
  std::vector<double> out;
  for (std::size_t i = from; i < fields.size(); ++i) {
    std::stringstream in(fields[i]);
    double v = 0.0;
    while (in >> v) out.push_back(v);
  }
  return out;
}

Export ReadExport(const std::string& path) {
  Export e;
  std::ifstream in(path);
  std::string line, section;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.rfind("SECTION ", 0) == 0) {
      section = t.substr(8);
      continue;
    }
    if (t.rfind("ENDSECTION", 0) == 0) {
      section.clear();
      continue;
    }
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 2) continue;
    const std::string name = Trim(f[0]);
    if (section == "SKELETON_POINTS" || section == "SKIN_POINTS") {
      // Skeleton points carry a description before the coordinates.
      const std::vector<double> n = Numbers(f, section == "SKELETON_POINTS" ? 2 : 1);
      if (n.size() >= 3) e.points[name] = {n[n.size() - 3], n[n.size() - 2], n[n.size() - 1]};
    } else if (section == "JOINTS") {
      const std::vector<double> n = Numbers(f, 1);
      if (n.size() == 6) e.joints[name] = {n[3], n[4], n[5]};
    } else if (section == "BODY_DIMENSIONS" && name == "Body height") {
      const std::vector<double> n = Numbers(f, 1);
      if (!n.empty()) e.bodyHeight = n.front();
    }
  }
  return e;
}

// The inner angles of the driving tables (180 straight), both sides, and the
// torso line's recline from the vertical in the side view.
std::map<std::string, double> DrivingAngles(const Export& e) {
  auto p = [&](const std::string& n) {
    const auto it = e.points.find(n);
    EXPECT_NE(it, e.points.end()) << n;
    return it == e.points.end() ? V3{} : it->second;
  };
  std::map<std::string, double> a;
  const V3 torso = p("GHB") - p("GHZ");
  for (const char* s : {"R", "L"}) {
    const std::string S = s;
    const V3 hip = p("GHU" + S), knee = p("GKN" + S), ankle = p("GSP" + S);
    const V3 shoulder = p("GS" + S), elbow = p("GEL" + S), wrist = p("GHA" + S);
    a["knee " + S] = Between(hip - knee, ankle - knee);
    a["trunk-thigh " + S] = Between(torso, knee - hip);
    a["elbow " + S] = Between(shoulder - elbow, wrist - elbow);
    a["foot-calf " + S] = Between(knee - ankle, p("FB" + S + "_0_9") - p("FU" + S + "_3_6"));
  }
  a["torso recline"] = std::atan2(-torso.x, torso.z) * 180.0 / kPi;
  return a;
}

// Where the task puts the feet: SAM, the Seating Accommodation Model
// (Flannagan, Manary, Schneider & Reed 1998, SAE Technical Paper 980651,
// Eq. 8), gives the mean H-point distance aft of the ball of foot for
// stature S, seat height H30 h, cushion angle p and transmission t:
//   mu = 16.83 + 0.433 S - 0.24 h - 2.19 p + 0.41 w - 18.2 t,
// w the horizontal distance of the wheel's centre from the ball of foot.
// The cockpit's H-point is the origin and its wheel centre lies 520 mm
// ahead, so w = mu - 520; h 300 mm, p 14 degrees, t 0 (automatic).  The
// balls lie mu ahead of the H-point, the foot line (heel to ball, the
// manikin's own length d) rises 45 degrees from the heel on the floor
// H30 below the H-point, the feet 130 mm either side of the centre line.
struct Feet {
  V3 rightHeel, rightBall, leftHeel, leftBall;
};
Feet SamFeet(double stature, double footLine) {
  const double h30 = 300.0, cushion = 14.0, transmission = 0.0, wheelX = 520.0;
  const double base = 16.83 + 0.433 * stature - 0.24 * h30 - 2.19 * cushion - 18.2 * transmission;
  const double mu = (base - 0.41 * wheelX) / (1.0 - 0.41);
  const double line = 45.0 * kPi / 180.0;
  const double heelX = mu - footLine * std::cos(line);
  const double ballZ = -h30 + footLine * std::sin(line);
  return {{heelX, -130.0, -h30}, {mu, -130.0, ballZ}, {heelX, 130.0, -h30}, {mu, 130.0, ballZ}};
}

std::string Coordinates(V3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "{%.3f, %.3f, %.3f}", p.x, p.y, p.z);
  return text;
}

class DriverHeightSweep : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(KV_InitUndoRedo(10, nullptr, nullptr), 0);
    ASSERT_EQ(KVS_Init(), KVSERR_OK);
    ASSERT_EQ(KGS_Init(), 0);
    interp_ = Tcl_CreateInterp();
    ASSERT_EQ(KV_MacroInstallBuiltins(interp_), 0);
    // Deleting the manikins asks first: yes.
    PressBox(1);
    const std::string root = KORVEL_SOURCE_DIR;
    tGeoIDList objects{0, nullptr, nullptr, nullptr};
    tIDList groups{0, nullptr};
    ASSERT_EQ(
        KGS_ImportIGESFile((root + "/examples/data/cockpit.igs").c_str(),
                           logs_.file("iges.log").c_str(), nullptr, nullptr, &objects, &groups),
        0);
    for (long* ids : {objects.types, objects.localIDs, objects.globalIDs, groups.ids})
      MemFreeF2(&ids, __FILE__, __LINE__);
  }
  void TearDown() override {
    KV_DeInitRestrict();
    Tcl_DeleteInterp(interp_);
    KV_MacroRecordDiscard();
    KV_DeInitUndoRedo();
    EXPECT_EQ(KGS_End(), 0);
    EXPECT_EQ(KVS_End(), KVSERR_OK);
    ShellTest::TearDown();
  }
  std::string Eval(const std::string& script) {
    const int rc = Tcl_Eval(interp_, script.c_str());
    return rc == TCL_OK ? Tcl_GetStringResult(interp_)
                        : std::string("error: ") + Tcl_GetStringResult(interp_);
  }
  V3 Point(long man, const char* name) {
    long id = 0;
    EXPECT_EQ(KVS_MapName2Id(man, MPM_BODYPOINT, name, &id), KVSERR_OK) << name;
    t3DPoint p{};
    EXPECT_EQ(KVS_GetBodyPointCoords(man, id, &p), KVSERR_OK) << name;
    return {p.x, p.y, p.z};
  }
  // A manikin of the sex in the typology class `height` (TH_), medium waist
  // and torso, USA, all ages, 2012, as the example's job makes it.
  long Create(long sex, long height) {
    EXPECT_EQ(Eval("DeleteAllManikins"), "0");
    const std::string root = KORVEL_SOURCE_DIR;
    EXPECT_EQ(Eval("CreateManikinFromTypology Driver 0 20601 " + std::to_string(sex) + " {" + root +
                   "/runtime/data/posture_models/auto.pap} 20322 20163 0 0 0 0 " +
                   std::to_string(height) + " 20402 20422 21041 0 2012 21404 Korvel"),
              "0");
    const long man = std::atol(Tcl_GetVar(interp_, "Korvel", 0));
    // Pre-positioned by the H-point, as the program's options set it.
    EXPECT_EQ(KVS_SetPreAdjustmentPoint(man, "PHPT"), KVSERR_OK);
    return man;
  }
  double Stature(long man) {
    tManState state{};
    EXPECT_EQ(KVS_GetManState(man, &state), KVSERR_OK);
    kvsFreeString(&state.shoeModel);
    return state.leadMeasures[0];
  }
  // The same body with the stature `kph` (mm), its waist and torso classes
  // kept.
  void SetStature(long man, double kph) {
    tManState state{};
    ASSERT_EQ(KVS_GetManState(man, &state), KVSERR_OK);
    kvsFreeString(&state.shoeModel);
    state.shoeModel = nullptr;
    state.leadMeasures[0] = kph;
    const tTypologyChoice choice{TCT_VALUES, TCT_TYPOLOGY, TCT_TYPOLOGY};
    ASSERT_EQ(KVS_SetLeadMeas(man, &state, &choice), KVSERR_OK);
  }
  // The driver's task on the current manikin, computed with pre-positioning
  // and exported; the export as read here.
  Export Drive(long man, const std::string& name) {
    const double d = Norm(Point(man, "FBR_0_9") - Point(man, "FUR_3_6"));
    const Feet feet = SamFeet(Stature(man), d);
    EXPECT_EQ(Eval("DefineTargetRestriction RG1R_0_6 RIM(0)"), "0");
    EXPECT_EQ(Eval("DefineTargetRestriction RG1L_0_6 RIM(0)"), "0");
    EXPECT_EQ(Eval("DefineFixationRestriction FUR_3_6 " + Coordinates(feet.rightHeel)), "0");
    EXPECT_EQ(Eval("DefineFixationRestriction FBR_0_9 " + Coordinates(feet.rightBall)), "0");
    EXPECT_EQ(Eval("DefineFixationRestriction FUL_3_6 " + Coordinates(feet.leftHeel)), "0");
    EXPECT_EQ(Eval("DefineFixationRestriction FBL_0_9 " + Coordinates(feet.leftBall)), "0");
    EXPECT_EQ(Eval("DefinePelvisRestriction 0 1 1 0 0 0"), "0");
    EXPECT_EQ(Eval("DefineFixationRestriction PHPT {0.0, 0.0, 0.0}"), "0");
    EXPECT_EQ(Eval("CalculatePosture $Korvel 0 0 1 1"), "0");
    const std::string file = logs_.file(name + ".exp");
    EXPECT_EQ(Eval("ExportExp {" + file + "}"), "0");
    Export e = ReadExport(file);
    // The task as the export shows it: the hands on the rim, the H-point on
    // the seat reference, the heels on their points.
    for (const char* hand : {"RG1R_0_6", "RG1L_0_6"}) {
      EXPECT_TRUE(e.points.count(hand)) << hand;
      EXPECT_LT(RimDistance(e.points[hand]), 1.0) << hand;
    }
    EXPECT_LT(Norm(e.points["PHPT"]), 1.0);
    EXPECT_LT(Norm(e.points["FUR_3_6"] - feet.rightHeel), 1.0);
    EXPECT_LT(Norm(e.points["FUL_3_6"] - feet.leftHeel), 1.0);
    e.ballMiss = std::max(Norm(e.points["FBR_0_9"] - feet.rightBall),
                          Norm(e.points["FBL_0_9"] - feet.leftBall));
    return e;
  }

  korvel_test::StandardBodyInstallation installation_;
  korvel_test::TempDir logs_;
  Tcl_Interp* interp_ = nullptr;
};

// The difference of two angles in degrees, the shorter way round.
double AngleStep(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

TEST_F(DriverHeightSweep, NeighbouringBodiesSitAlike) {
  for (const long sex : {long{GENDER_WOMAN}, long{GENDER_MAN}}) {
    // The statures: the five typology bodies and every 25 mm between the
    // shortest and the tallest.
    std::vector<std::pair<double, long>> bodies;  // stature, class (0: by value)
    for (long height = TH_VERY_SHORT_BODY_HEIGHT; height <= TH_VERY_TALL_BODY_HEIGHT; ++height)
      bodies.emplace_back(Stature(Create(sex, height)), height);
    const double shortest = bodies.front().first, tallest = bodies.back().first;
    for (double s = shortest + kStepMm; s < tallest; s += kStepMm) {
      const bool near = std::any_of(bodies.begin(), bodies.end(),
                                    [&](const auto& b) { return std::fabs(b.first - s) < 0.5; });
      if (!near) bodies.emplace_back(s, 0);
    }
    std::sort(bodies.begin(), bodies.end());
    std::vector<Export> exports;
    for (const auto& [stature, height] : bodies) {
      const std::string name = std::to_string(sex) + "_" + std::to_string(std::lround(stature));
      SCOPED_TRACE(name);
      const long man = Create(sex, height != 0 ? height : TH_MEDIUM_BODY_HEIGHT);
      if (height == 0) SetStature(man, stature);
      exports.push_back(Drive(man, name));
      EXPECT_NEAR(exports.back().bodyHeight, stature, 1.0);
      // One row per body: its angles from the joint centres.
      std::printf("| %s %.0f |", sex == GENDER_MAN ? "man" : "woman", stature);
      for (const auto& [angle, value] : DrivingAngles(exports.back()))
        std::printf(" %s %.1f |", angle.c_str(), value);
      std::printf(" ball misses its point by %.2f mm |", exports.back().ballMiss);
      std::printf("\n");
      // The task is symmetric, and so is the body: both sides sit alike.
      const std::map<std::string, double> angles = DrivingAngles(exports.back());
      for (const char* angle : {"knee ", "trunk-thigh ", "elbow ", "foot-calf "}) {
        const std::string side = angle;
        EXPECT_NEAR(angles.at(side + "L"), angles.at(side + "R"), kLargestSideDifferenceDeg)
            << side;
      }
    }
    double largest = 0.0;
    std::string where;
    for (std::size_t i = 1; i < exports.size(); ++i) {
      const Export &a = exports[i - 1], &b = exports[i];
      const std::string pair = std::to_string(std::lround(a.bodyHeight)) + " to " +
                               std::to_string(std::lround(b.bodyHeight)) + " mm, sex " +
                               std::to_string(sex);
      SCOPED_TRACE(pair);
      EXPECT_LE(b.bodyHeight - a.bodyHeight, kStepMm + 1e-6);
      const std::map<std::string, double> from = DrivingAngles(a), to = DrivingAngles(b);
      for (const auto& [angle, value] : from) {
        EXPECT_LE(std::fabs(to.at(angle) - value), kLargestStepDeg)
            << angle << ": " << value << " then " << to.at(angle);
      }
      // Every joint angle of the export, also between the shortest women,
      // whose ankles cannot tilt their feet up to SAM's balls (their tasks
      // are not accomplished) and sit with the ankles at their limits; but
      // the fingers' and thumbs': each closes round the rim until its skin
      // touches, and a segment that touches where its joint is open stays
      // open while the next body's closes to its limit.
      ASSERT_EQ(a.joints.size(), b.joints.size());
      for (const auto& [joint, values] : a.joints) {
        if (joint.size() == 4 && joint[0] == 'G' &&
            std::string("ZMRKD").find(joint[1]) != std::string::npos && joint[2] >= '1' &&
            joint[2] <= '3')
          continue;
        const auto it = b.joints.find(joint);
        ASSERT_NE(it, b.joints.end()) << joint;
        for (std::size_t k = 0; k < 3; ++k) {
          const double step = AngleStep(values[k], it->second[k]);
          EXPECT_LE(step, kLargestStepDeg)
              << joint << " angle " << k + 1 << ": " << values[k] << " then " << it->second[k];
          if (step > largest) {
            largest = step;
            where = joint + " angle " + std::to_string(k + 1) + ", " + pair;
          }
        }
      }
    }
    std::printf("largest joint angle step: %.1f degrees (%s)\n", largest, where.c_str());
  }
}

}  // namespace KORVEL_UNITY_ID
