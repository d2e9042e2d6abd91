// Standing and seated reaches against published human ranges of motion and
// reach.  Each job is the shipped standing example (`-c
// examples/standing_reach.rc`) with another body and target, or a shipped
// example itself; every posture is read back from its model data export
// with a reader of its own: the joint angles of its JOINTS section against
// the published ranges of runtime/data/sources/joints.csv (the table the
// standard bodies are built from, not the kernel's files), and the joint
// centres against published figures typed in here: the sternoclavicular
// joint elevates about 45 degrees and depresses about 10 (Neumann 2010),
// and the neck extends about 75.
#include <dirent.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/tests/joint_ranges.h"
#include "app/shell/tests/startup_fixture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ReadFile;
using korvel_test::RepoDir;
using korvel_test::TempDir;

using korvel_rom::ExpectWithinRanges;
using korvel_rom::ReadPublishedRanges;
using korvel_rom::ReadRomExport;
using korvel_rom::RomBetween;
using korvel_rom::RomDot;
using korvel_rom::RomExport;
using korvel_rom::RomNorm;
using korvel_rom::RomRanges;
using korvel_rom::RomV;

// The ranges a standing job's body moves within: its sex's published
// ranges, and where the middle mobility set that its body takes gives one
// (runtime/data/flexibility/Damon50thPercentile.flex, radians), that: the
// same published means pooled over both sexes (a man's knee extends 1.3
// degrees there, against 1.0 for men alone).
RomRanges ReadStandingBodysRanges(const std::string& sex) {
  RomRanges ranges = ReadPublishedRanges(sex);
  std::stringstream in(ReadFile(RepoDir() + "/runtime/data/flexibility/Damon50thPercentile.flex"));
  const auto attribute = [](const std::string& line, const std::string& name) {
    const std::size_t at = line.find(" " + name + "=\"");
    if (at == std::string::npos) return std::string();
    const std::size_t from = at + name.size() + 3;
    return line.substr(from, line.find('"', from) - from);
  };
  int read = 0;
  for (std::string line; std::getline(in, line);) {
    const std::string dof = attribute(line, "Name"), lo = attribute(line, "Lower"),
                      hi = attribute(line, "Upper");
    if (dof.empty() || lo.empty() || hi.empty()) continue;
    ++read;
    const double degrees = 180.0 / 3.14159265358979323846;
    ranges[dof] = {std::strtod(lo.c_str(), nullptr) * degrees,
                   std::strtod(hi.c_str(), nullptr) * degrees};
  }
  EXPECT_GT(read, 20) << "the mobility set was not read";
  return ranges;
}

// The clavicle (sternoclavicular joint to shoulder joint) raised above the
// perpendicular of the upper thoracic line (T6/T7 to C7/T1), degrees.
double ClavicleElevation(RomExport& e) {
  return 90.0 - RomBetween(e.points["GSR"] - e.points["GSBR"], e.points["GHB"] - e.points["GBB"]);
}
// A clavicle's depression ("R" or "L"): degrees below the perpendicular of
// the upper thoracic line.
double ClavicleDepression(RomExport& e, const std::string& side) {
  return RomBetween(e.points["GS" + side] - e.points["GSB" + side],
                    e.points["GHB"] - e.points["GBB"]) -
         90.0;
}
// The head line (C0/C1 to the vertex) against the upper thoracic line.
double HeadOnThorax(RomExport& e) {
  return RomBetween(e.points["PKSP"] - e.points["GKH"], e.points["GHB"] - e.points["GBB"]);
}

// What the report header says of the task.
std::string Verdict(const std::string& header) {
  const std::string text = ReadFile(header);
  if (text.find("task not accomplished") != std::string::npos) return "not accomplished";
  if (text.find("task accomplished") != std::string::npos) return "accomplished";
  return "";
}

struct RomCase {
  const char* name;
  const char* sex;  // "man" or "woman"
  long sexCode;     // the typology's sex
  const char* hz;   // the H-point height that puts the soles on the floor
  const char* target;
};
constexpr RomCase kRomCases[] = {
    {"man_overhead", "man", 20561, "900.1", "100.0, -208.0, 2250.0"},
    {"woman_side", "woman", 20562, "844", "0.0, -600.0, 1271.0"},
    {"woman_out_of_reach", "woman", 20562, "844", "1500.0, -182.0, 1000.0"},
    {"woman_low", "woman", 20562, "844", "400.0, -182.0, 300.0"},
    {"man_low", "man", 20561, "900.1", "400.0, -182.0, 300.0"},
    {"woman_low_mid", "woman", 20562, "844", "400.0, 0.0, 300.0"},
    {"man_low_mid", "man", 20561, "900.1", "400.0, 0.0, 300.0"},
    {"woman_front", "woman", 20562, "844", "500.0, -182.0, 1271.0"},
    {"woman_high", "woman", 20562, "844", "250.0, -182.0, 1850.0"},
};

// Cross-body reaches: the right hand 590 mm to the left of the feet's
// middle, low and at shoulder height, for the woman and the man.
constexpr RomCase kCrossBodyCases[] = {
    {"woman_across_low", "woman", 20562, "844", "0.0, 590.0, 900.0"},
    {"woman_across_high", "woman", 20562, "844", "400.0, 590.0, 1271.0"},
    {"man_across_low", "man", 20561, "900.1", "0.0, 590.0, 900.0"},
    {"man_across_mid", "man", 20561, "900.1", "200.0, 590.0, 900.0"},
};

// The forward target out of the man's reach too; the woman's is among the
// cases above.
constexpr RomCase kManOutOfReach{"man_out_of_reach", "man", 20561, "900.1",
                                 "1500.0, -182.0, 1000.0"};

// The medium body of the sex standing flat-footed, the feet held, the right
// hand's grasping point on the target, exported upright and after.
std::string StandingJob(const RomCase& c) {
  return std::string(
             "proc check {what result} {\n"
             "  if {$result ne \"0\"} { error \"$what failed with result $result\" }\n"
             "}\n"
             "set out $env(TEMP)\n"
             "set posture [file join $env(KORVEL_ROOT) runtime data posture_models "
             "steh.pap]\n"
             "check create [CreateManikinFromTypology Rom 0 20601 ") +
         std::to_string(c.sexCode) + " $posture 20322 20163 0 0 " + c.hz +
         " 0 20383 20402 20422 21041 0 2012 21404 Korvel]\n"
         "set man $Korvel\n"
         "check upright [ExportExp [file join $out upright.exp]]\n"
         "foreach point {FUR_3_6 FUL_3_6 FBR_0_9 FBL_0_9} { check $point [FixManPoint $man "
         "$point] }\n"
         "check hand [DefineFixationRestriction RG1R_0_6 {" +
         c.target +
         "}]\n"
         "check posture [CalculatePosture $man 0 0 1 1]\n"
         "check reach [ExportExp [file join $out reach.exp]]\n"
         "check clear [AutoAnalysisClear]\n"
         "check csv [AutoAnalysisSetTxtOutputFormat Excel]\n"
         "check name [AutoAnalysisSetFilename [file join $out reach] -2]\n"
         "check manikin [AutoAnalysisSetFilename Rom 20002]\n"
         "check task [AutoAnalysisSetFilename Rom 20004]\n"
         "check header [AutoAnalysisUseHeader]\n"
         "check restrictions [AutoAnalysisUseRestrictions]\n"
         "check run [AutoAnalysisRunAll 1 1]\n"
         "check results [AutoAnalysisGenResults]\n";
}

class JointRangesJob : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    std::vector<RomCase> cases(std::begin(kRomCases), std::end(kRomCases));
    cases.push_back(kManOutOfReach);
    cases.insert(cases.end(), std::begin(kCrossBodyCases), std::end(kCrossBodyCases));
    for (const RomCase& c : cases) {
      const std::string job = dir_->file(std::string(c.name) + ".tcl");
      dir_->write(std::string(c.name) + ".tcl", StandingJob(c));
      codes_[c.name] = korvel_test::RunJobScript(
          {"-c", RepoDir() + "/examples/standing_reach.rc", job, dir_->file(c.name)});
    }
    codes_["standing_example"] = korvel_test::RunJobScript(
        {"-c", RepoDir() + "/examples/standing_reach.rc",
         RepoDir() + "/examples/standing_reach.tcl", dir_->file("standing_example")});
    codes_["seated_example"] = korvel_test::RunJobScript(
        {RepoDir() + "/examples/seated_reach.tcl", dir_->file("seated_example")});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static RomExport Read(const std::string& run, const char* stem) {
    EXPECT_EQ(codes_[run], 0) << "the job failed; its logs are in " << dir_->file(run);
    return ReadRomExport(dir_->file(run + "/" + stem + ".exp"));
  }
  static const RomCase& Case(const std::string& name) {
    for (const RomCase& c : kRomCases)
      if (name == c.name) return c;
    if (name == kManOutOfReach.name) return kManOutOfReach;
    for (const RomCase& c : kCrossBodyCases)
      if (name == c.name) return c;
    return kRomCases[0];
  }
  static inline TempDir* dir_ = nullptr;
  static inline std::map<std::string, int> codes_;
};

// Every degree of freedom with a published range stays inside it, in every
// reach, accomplished or not (the drivers of the cockpit example: the
// example's own test, CockpitDriverJob, which runs it once for all its checks).
// Among them the shoulder girdle (before: the
// clavicle elevated by 100 degrees in the overhead reach), the neck and
// the head's flexion (before: the head folded back onto the back).
TEST_F(JointRangesJob, EveryExportedJointAngleStaysWithinItsPublishedRange) {
  const RomRanges man = ReadPublishedRanges("man"), woman = ReadPublishedRanges("woman");
  // Among them the small joints: the fingers' and thumb's sideways motions,
  // the thumb's turn, the eyes and the toes (before: the kernel's own 180
  // degrees each way).
  for (const char* dof :
       {"GSBR-y", "GSBL-y", "GSBR-z", "GSBL-z", "GHB-z", "GHH-z", "GKH-z", "GHB-x", "GHH-y", "GBB-y",
        "GKNR-y", "GZ1R-z", "GM1L-z", "GR1R-z", "GK1L-z", "GD1R-z", "GD1L-x", "GAUM-x", "GAUM-z", "GFBR-z",
        "GFBL-z"})
    EXPECT_TRUE(man.count(dof) && woman.count(dof)) << dof << " has no published range";
  // The girdle both ways (elevation and depression, protraction and
  // retraction; before: protraction open, 52 to 88 degrees in the standing
  // reaches) and the toes both ways (the great toe's base joint: 70 degrees
  // of extension, 45 of flexion).
  for (const char* dof : {"GSBR-y", "GSBL-y", "GSBR-z", "GSBL-z", "GFBR-z", "GFBL-z"})
    for (const RomRanges* ranges : {&man, &woman})
      if (ranges->count(dof))
        EXPECT_TRUE(std::isfinite(ranges->at(dof).first) && std::isfinite(ranges->at(dof).second))
            << dof << " is open on one side";
  for (const RomCase& c : kRomCases) {
    const RomExport e = Read(c.name, "reach");
    EXPECT_GT(ExpectWithinRanges(e, std::string(c.sex) == "man" ? man : woman, c.name), 60);
  }
  // The shipped examples: the standing woman, the seated man.
  EXPECT_GT(ExpectWithinRanges(Read("standing_example", "standing_reach"), woman, "standing"), 60);
  EXPECT_GT(ExpectWithinRanges(Read("seated_example", "seated_reach"), man, "seated"), 60);
}

// The clavicle rises against the upper thorax no more than the
// sternoclavicular joint's published 45 degrees of elevation from where it
// stood upright (before: 83 to 87 degrees in the side and overhead reaches).
TEST_F(JointRangesJob, TheShoulderGirdleRisesNoMoreThanTheSternoclavicularJoint) {
  for (const RomCase& c : kRomCases) {
    RomExport upright = Read(c.name, "upright"), reach = Read(c.name, "reach");
    EXPECT_LE(ClavicleElevation(reach) - ClavicleElevation(upright), 45.0 + 0.5) << c.name;
  }
}

// Nor does either clavicle drop below where it stood upright, its neutral
// posture, by more than the joint's published 10 degrees of depression
// (Neumann 2010).  Before: in the reach at shoulder height in front of the
// woman the right clavicle fell about 40 degrees, the shoulder joint sinking
// under the sternoclavicular joint.
TEST_F(JointRangesJob, TheShoulderGirdleDropsNoFartherThanTheSternoclavicularJoint) {
  for (const RomCase& c : kRomCases) {
    RomExport upright = Read(c.name, "upright"), reach = Read(c.name, "reach");
    for (const char* side : {"R", "L"})
      EXPECT_LE(ClavicleDepression(reach, side) - ClavicleDepression(upright, side), 10.0 + 0.5)
          << c.name << " " << side;
  }
}

// The medium man cannot grip at 2,250 mm flat-footed: the report says so,
// and the export shows the grip short of the target, as high as he reaches:
// within the men of his stature (ANSUR II, the 1,178 men of 1,730 to 1,780
// mm: acromial height plus acromion-radiale length plus forearm length to
// the centre of grip, mean 2,124 mm, largest 2,225).  Before: "accomplished",
// the clavicle raised by 100 degrees; then the grip ending at 2,236 mm, the
// girdle protracted beyond its range.
TEST_F(JointRangesJob, TheManCannotGripAtTwoMetresTwoHundredAndFifty) {
  const RomCase& c = Case("man_overhead");
  RomExport reach = Read(c.name, "reach");
  EXPECT_EQ(Verdict(dir_->file(std::string(c.name) + "/reach_header.csv")), "not accomplished");
  const RomV target{100.0, -208.0, 2250.0};
  ASSERT_TRUE(reach.points.count("RG1R_0_6"));
  EXPECT_GT(RomNorm(reach.points["RG1R_0_6"] - target), 5.0);
  EXPECT_LT(reach.points["RG1R_0_6"].z, 2250.0 - 5.0);
  EXPECT_GE(reach.points["RG1R_0_6"].z, 2120.0);
  EXPECT_LE(reach.points["RG1R_0_6"].z, 2225.0);
  // His feet stayed on the floor where they stood.
  RomExport upright = Read(c.name, "upright");
  for (const char* point : {"FUR_3_6", "FBR_0_9", "FUL_3_6", "FBL_0_9"})
    EXPECT_LT(RomNorm(reach.points[point] - upright.points[point]), 1.0) << point;
}

// A side target 418 mm from the woman's shoulder, which her straight arm of
// 564 mm reaches, is taken without a shrug worth the name: the clavicle
// rises by less than a third of its range (before: 83 degrees).
TEST_F(JointRangesJob, TheWomanTakesASideTargetWithinHerArmsReachWithoutAShrug) {
  const RomCase& c = Case("woman_side");
  RomExport upright = Read(c.name, "upright"), reach = Read(c.name, "reach");
  EXPECT_EQ(Verdict(dir_->file(std::string(c.name) + "/reach_header.csv")), "accomplished");
  EXPECT_LT(RomNorm(reach.points["RG1R_0_6"] - RomV{0.0, -600.0, 1271.0}), 1.0);
  EXPECT_LT(ClavicleElevation(reach) - ClavicleElevation(upright), 15.0);
}

// A target out of reach in front of the woman and the man: the verdict
// says so, the arm reaches for it as far as it goes, and the body does not
// pay for the last millimetres with every joint at the end of its range.
// The hand lies no more than 5 mm farther from the target than the
// farthest point the arm reaches along the line to it from where the
// shoulder joint stands: the shoulder's distance to the target less the
// upper arm, the forearm and the wrist to the grip, all from the export's
// joint centres.  (The bounds before, 323.3 and 217.9 mm, were the
// program's own nearest, with the girdle protracted far beyond a human's.)
// The head keeps to the neck's published extension (about 75 degrees of
// the three neck joints together, and of the head line against the upper
// thoracic line from where it stood upright), the thorax stays square
// within ISO 11226's acceptable +/-10 degrees of side bend, and no
// exported angle leaves its published range; nor is the head thrown back
// beyond the neck's 75 degrees against the thoracic line from T12/L1 to
// C7/T1.  Before: every neck joint at the end of its range and the head
// line 85 degrees back against the thorax, in both; then, with the neck's
// joints inside their ranges, still 79 and 85 degrees back against the
// thoracic line.
TEST_F(JointRangesJob, OutOfReachTheHeadKeepsToTheNecksRange) {
  for (const char* name : {"woman_out_of_reach", "man_out_of_reach"}) {
    const RomCase& c = Case(name);
    RomExport upright = Read(c.name, "upright"), reach = Read(c.name, "reach");
    EXPECT_EQ(Verdict(dir_->file(std::string(c.name) + "/reach_header.csv")), "not accomplished")
        << c.name;
    ASSERT_TRUE(reach.points.count("RG1R_0_6")) << c.name;
    std::stringstream target(c.target);
    RomV t;
    char comma = 0;
    target >> t.x >> comma >> t.y >> comma >> t.z;
    for (const char* point : {"GSR", "GELR", "GHAR"})
      ASSERT_TRUE(reach.points.count(point)) << c.name << " " << point;
    const double arm = RomNorm(reach.points["GELR"] - reach.points["GSR"]) +
                       RomNorm(reach.points["GHAR"] - reach.points["GELR"]) +
                       RomNorm(reach.points["RG1R_0_6"] - reach.points["GHAR"]);
    EXPECT_LE(RomNorm(reach.points["RG1R_0_6"] - t), RomNorm(t - reach.points["GSR"]) - arm + 5.0)
        << c.name;
    double extension = 0.0;
    for (const char* joint : {"GHB", "GHH", "GKH"}) {
      ASSERT_TRUE(reach.joints.count(joint)) << c.name << " " << joint;
      extension -= std::min(0.0, reach.joints[joint][2]);
    }
    EXPECT_LE(extension, 75.0 + 0.5) << c.name;
    EXPECT_LE(HeadOnThorax(reach) - HeadOnThorax(upright), 75.0) << c.name;
    // The neck against the thorax as a whole, the line from T12/L1 to
    // C7/T1, in the side view: the head line's (C1 to the crown) change of
    // forward inclination from upright, less the thoracic line's.
    const auto lean = [](RomExport& e, const char* from, const char* to) {
      const RomV v = e.points[to] - e.points[from];
      return std::atan2(v.x, v.z) * 180.0 / 3.14159265358979323846;
    };
    ASSERT_TRUE(reach.points.count("PKSP")) << c.name;
    const double neck = (lean(reach, "GKH", "PKSP") - lean(upright, "GKH", "PKSP")) -
                        (lean(reach, "GBL", "GHB") - lean(upright, "GBL", "GHB"));
    EXPECT_GE(neck, -75.0) << c.name;
    const RomV thorax = reach.points["GHB"] - reach.points["GBL"];
    EXPECT_LE(std::fabs(std::atan2(-thorax.y, thorax.z) * 180.0 / 3.14159265358979323846), 10.0)
        << c.name;
    EXPECT_GT(ExpectWithinRanges(reach, ReadStandingBodysRanges(c.sex), c.name), 60);
  }
}

// A target 300 mm above the floor, 400 mm ahead, in front of the right
// shoulder: woman and man bend their knees and keep the thorax square, its
// line (T12/L1 to C7/T1) leaning sideways in the front view within ISO
// 11226's acceptable +/-10 degrees (Bijanzadeh et al. 2020, Table 2).
// Before: the woman's knees straight and her thorax 61 degrees to the side,
// the man's 45 degrees.
void ExpectKneesBentAndThoraxSquare(RomExport& reach, const char* name) {
  const RomV thorax = reach.points["GHB"] - reach.points["GBL"];
  EXPECT_LE(std::fabs(std::atan2(-thorax.y, thorax.z) * 180.0 / 3.14159265358979323846), 10.0)
      << name;
  for (const auto& [hip, knee, ankle] : {std::array<const char*, 3>{"GHUR", "GKNR", "GSPR"},
                                         std::array<const char*, 3>{"GHUL", "GKNL", "GSPL"}})
    EXPECT_LT(RomBetween(reach.points[hip] - reach.points[knee],
                         reach.points[ankle] - reach.points[knee]),
              170.0)
        << name << " " << knee;
}

TEST_F(JointRangesJob, APickFromLowInFrontBendsTheKneesAndKeepsTheThoraxSquare) {
  for (const char* name : {"woman_low", "man_low"}) {
    RomExport reach = Read(name, "reach");
    ExpectKneesBentAndThoraxSquare(reach, name);
  }
}

// The same pick in the mid-plane, in front of the navel: the right hand
// crosses to the middle, and the thorax must not get it there by bending
// sideways.  Before: the man's thorax leaning 50 degrees to the right, its
// side bend at the in-vitro specimens' 54 degrees.
TEST_F(JointRangesJob, APickFromLowInTheMidPlaneBendsTheKneesAndKeepsTheThoraxSquare) {
  for (const char* name : {"woman_low_mid", "man_low_mid"}) {
    RomExport reach = Read(name, "reach");
    ExpectKneesBentAndThoraxSquare(reach, name);
  }
}

// The directions a person's upper arm does not take against the thorax,
// bounded by the circle on the sphere through three published ones: 60
// degrees of extension (AAOS norms, Norkin & White Table A.1), 130 of
// horizontal adduction from the arm abducted at shoulder level, and 30 of
// adduction in the frontal plane (Kapandji, 30 to 45).  A direction is
// (lateral, forward, up) in the thorax; the result is the angle (degrees)
// by which the humerus lies outside the cap that the circle bounds away
// from the hanging arm, negative inside it.
double OutsideTheArmsExcludedCap(const RomV& humerus) {
  const auto unit = [](double phi, double theta) {
    const double p = phi * 3.14159265358979323846 / 180.0,
                 t = theta * 3.14159265358979323846 / 180.0;
    return RomV{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), -std::cos(t)};
  };
  const RomV a = unit(-90.0, 60.0), b = unit(130.0, 90.0), c = unit(180.0, 30.0);
  const RomV u = b - a, v = c - a;
  RomV axis{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  if (RomDot(axis, a) < 0.0) axis = RomV{} - axis;
  double half = RomBetween(axis, a);
  // The cap that holds the hanging arm is the free side.
  if (RomBetween(axis, RomV{0.0, 0.0, -1.0}) < half) {
    axis = RomV{} - axis;
    half = 180.0 - half;
  }
  return RomBetween(axis, humerus) - half;
}

// The hand crosses the body to a target 590 mm to the left of the feet's
// middle, low and at shoulder height: the task is met and each humerus,
// from the exported shoulder and elbow joint centres in the thorax's frame
// (up from T6/T7 to C7/T1, left from the right sternoclavicular joint to
// the left one), stays out of the directions above.  Before: the right
// humerus 9 to 19 degrees inside them, swung medially through the trunk.
// Nor does the trunk pay for it: the thorax's line (T12/L1 to C7/T1) leans
// sideways within ISO 11226's acceptable +/-10 degrees (with the cone held
// only from where the arm came near it, the man's reach at hip height bent
// it 21.5 degrees; solved again with the cone held from the start and the
// girdle within its range, the woman's and the man's reach at hip height
// leaned 12.9 and 10.7, where held within 10 both meet the task at no
// higher price).
TEST_F(JointRangesJob, ACrossBodyReachKeepsTheUpperArmsOutOfTheTrunk) {
  for (const RomCase& c : kCrossBodyCases) {
    RomExport reach = Read(c.name, "reach");
    EXPECT_EQ(Verdict(dir_->file(std::string(c.name) + "/reach_header.csv")), "accomplished")
        << c.name;
    std::stringstream target(c.target);
    RomV t;
    char comma = 0;
    target >> t.x >> comma >> t.y >> comma >> t.z;
    ASSERT_TRUE(reach.points.count("RG1R_0_6")) << c.name;
    EXPECT_LT(RomNorm(reach.points["RG1R_0_6"] - t), 1.0) << c.name;
    for (const char* point : {"GBB", "GBL", "GHB", "GSBR", "GSBL", "GSR", "GELR", "GSL", "GELL"})
      ASSERT_TRUE(reach.points.count(point)) << c.name << " " << point;
    const RomV thorax = reach.points["GHB"] - reach.points["GBL"];
    EXPECT_LE(std::fabs(std::atan2(-thorax.y, thorax.z) * 180.0 / 3.14159265358979323846), 10.0)
        << c.name;
    RomV up = reach.points["GHB"] - reach.points["GBB"];
    up = RomV{up.x / RomNorm(up), up.y / RomNorm(up), up.z / RomNorm(up)};
    RomV left = reach.points["GSBL"] - reach.points["GSBR"];
    const double along = RomDot(left, up);
    left = RomV{left.x - along * up.x, left.y - along * up.y, left.z - along * up.z};
    left = RomV{left.x / RomNorm(left), left.y / RomNorm(left), left.z / RomNorm(left)};
    const RomV forward{left.y * up.z - left.z * up.y, left.z * up.x - left.x * up.z,
                       left.x * up.y - left.y * up.x};
    for (const char* side : {"R", "L"}) {
      const RomV arm =
          reach.points[std::string("GEL") + side] - reach.points[std::string("GS") + side];
      const double lateral = (*side == 'R' ? -1.0 : 1.0) * RomDot(arm, left);
      const double outside =
          OutsideTheArmsExcludedCap(RomV{lateral, RomDot(arm, forward), RomDot(arm, up)});
      // The export's three decimals over a humerus of about 300 mm.
      EXPECT_GE(outside, -0.1) << c.name << " " << side;
    }
  }
}

}  // namespace KORVEL_UNITY_ID
