// Keyboard work on a seat with nothing behind the back, end to end through
// `scripts/run-job`: the car driver's posture model, the H-point fixed at
// the origin, heels and balls of the feet on a floor 458.4 mm below it (a
// work chair's height, above the 127 to 405 mm of a car seat, SAE J1100
// Class A), and both grasp points on a keyboard's home row 300 mm ahead of
// the H-point and 720 mm above the floor.  Nothing in the task holds the
// trunk, so it may not recline: ISO 11226 accepts a backward trunk
// inclination only with full trunk support, and 0 to 20 degrees forward
// without it (as tabulated by Bijanzadeh et al. 2020, Table 2).  Measured
// here from the exported joint centres: the trunk line from the midpoint of
// the hip joints to C7/T1 against the vertical in the side view.
#include <cmath>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/shell/tests/cockpit_geometry.h"
#include "app/shell/tests/startup_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_cockpit::ExportedPoints;
using korvel_cockpit::Norm;
using korvel_cockpit::P3;
using korvel_test::TempDir;

constexpr double kFloorZ = -458.4;
const P3 kRightKey{300.0, -120.0, 261.6}, kLeftKey{300.0, 120.0, 261.6};

// The medium woman, the very short man and the very tall woman.
struct Body {
  const char* name;
  int sex, height;
};
constexpr Body kBodies[] = {
    {"W20383", 20562, 20383}, {"M20381", 20561, 20381}, {"W20385", 20562, 20385}};

std::string KeyboardJob() {
  std::string job =
      "proc check {what result} {\n"
      "  if {$result ne \"0\"} { error \"$what failed with result $result\" }\n"
      "}\n"
      "set posture [file join $env(KORVEL_ROOT) runtime data posture_models auto.pap]\n"
      "proc keyboard {name sex height} {\n"
      "  global posture Korvel env\n"
      "  check manikin [CreateManikinFromTypology Seat 0 20601 $sex $posture 20322 \\\n"
      "      20163 0 0 0 0 $height 20402 20422 21041 0 2012 21404 Korvel]\n"
      "  set man $Korvel\n"
      "  check heel [DefineFixationRestriction FUR_3_6 {420.0, -110.0, -458.4}]\n"
      "  check heel [DefineFixationRestriction FUL_3_6 {420.0, 110.0, -458.4}]\n"
      "  check ball [DefineFixationRestriction FBR_0_9 {600.0, -110.0, -458.4}]\n"
      "  check ball [DefineFixationRestriction FBL_0_9 {600.0, 110.0, -458.4}]\n"
      "  check seat [DefineFixationRestriction PHPT {0.0, 0.0, 0.0}]\n"
      "  check right [DefineFixationRestriction RG1R_0_6 {300.0, -120.0, 261.6}]\n"
      "  check left [DefineFixationRestriction RG1L_0_6 {300.0, 120.0, 261.6}]\n"
      "  check posture [CalculatePosture $man 0 0 1 1]\n"
      "  check export [ExportExp [file join $env(TEMP) $name.exp]]\n"
      "  check remove [DeleteManikin]\n"
      "}\n";
  for (const Body& b : kBodies)
    job += "keyboard " + std::string(b.name) + " " + std::to_string(b.sex) + " " +
           std::to_string(b.height) + "\n";
  return job;
}

// Every body sits upright or leans forward, within ISO 11226's acceptable
// 0 to 20 degrees, with both hands on the keys and the feet and H-point
// where the task holds them.  Upright is read to half a degree: the zones
// are stated in whole degrees.  (Each reclined 12 to 19 degrees before.)
TEST(SeatedKeyboardJob, WithNothingBehindTheBackTheTrunkDoesNotRecline) {
  TempDir dir;
  ASSERT_EQ(korvel_test::RunJobScript({dir.write("keyboard.tcl", KeyboardJob()), dir.file("out")}),
            0)
      << "logs in " << dir.path();
  for (const Body& b : kBodies) {
    SCOPED_TRACE(b.name);
    const std::map<std::string, P3> p =
        ExportedPoints(korvel_test::ReadFile(dir.file(std::string("out/") + b.name + ".exp")));
    for (const char* name :
         {"PHPT", "GHUR", "GHUL", "GHB", "RG1R_0_6", "RG1L_0_6", "FUR_3_6", "FUL_3_6"})
      ASSERT_TRUE(p.count(name)) << name << " not exported";
    EXPECT_LT(Norm(p.at("PHPT")), 1.0);
    EXPECT_LT(Norm(p.at("RG1R_0_6") - kRightKey), 1.0);
    EXPECT_LT(Norm(p.at("RG1L_0_6") - kLeftKey), 1.0);
    for (const char* heel : {"FUR_3_6", "FUL_3_6"}) EXPECT_NEAR(p.at(heel).z, kFloorZ, 1.0);
    const P3 hips = 0.5 * (p.at("GHUR") + p.at("GHUL"));
    const P3 trunk = p.at("GHB") - hips;
    const double forward = std::atan2(trunk.x, trunk.z) * 180.0 / korvel_cockpit::kPi;
    EXPECT_GE(forward, -0.5) << "the trunk reclines with nothing behind it";
    EXPECT_LE(forward, 20.0);
    RecordProperty(std::string(b.name) + "TrunkForwardDeg", std::to_string(forward));
  }
}

}  // namespace KORVEL_UNITY_ID
