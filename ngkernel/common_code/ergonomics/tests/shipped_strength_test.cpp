// The strength files of the repository's installation (runtime/data/force/)
// read by the force analysis on the standard bodies: the maximum moments of
// hip, knee and ankle follow the lower-limb torque model of Anderson,
// Madigan & Nussbaum 2007 for the body's sex and age group, scaled by its
// own weight times stature, the model evaluated here from the committed
// coefficient table on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/ergonomics/force_analysis.h"
#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::ForceAnalysis;
using NSKorvel::KorvelManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::Joint;

constexpr double kStrengthDeg = M_PI / 180.0;

// Anderson et al.'s active isometric torque per N·m of body weight times
// stature: c1 · cos(c2 (θ − c3)), θ in radians in the model's convention,
// the coefficients of the sex and age group from the committed source
// table.
double StrengthNormalised(const std::string& sex, const std::string& age, const std::string& joint,
                          const std::string& direction, double theta) {
  std::map<std::string, double> c;
  for (const auto& row : korvel_test::ReadSourceTable("anderson2007_strength.csv")) {
    if (row.at("joint") == joint && row.at("direction") == direction && row.at("sex") == sex &&
        row.at("age_group_years") == age) {
      c[row.at("parameter")] = std::stod(row.at("value"));
    }
  }
  EXPECT_EQ(c.count("c1") + c.count("c2") + c.count("c3"), 3u)
      << sex << " " << age << " " << joint << " " << direction;
  return c["c1"] * std::cos(c["c2"] * (theta - c["c3"]));
}

// A standard body of the gender, adjusted to the typology row, whose
// typology information names the age group.
std::unique_ptr<KorvelManikin> StrengthBody(const std::string& gender, const std::string& row_code,
                                            const std::string& age_group) {
  auto manikin = std::make_unique<KorvelManikin>("M", gender);
  manikin->getBMAdmin().adjustManikin(
      korvel_test::TypologyRow(gender + "18-70.typology", row_code));
  auto* info = new NSKorvel::Typology::TypologyInfo;
  info->setAgeGroup(age_group);
  manikin->getAttrList().addAttribute(
      new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
  return manikin;
}

double StrengthBodyMass(const KorvelManikin& manikin) {
  double mass = 0;
  for (auto it = manikin.begin<NSCommonCode::BodyPartCOG>();
       it != manikin.end<NSCommonCode::BodyPartCOG>(); ++it) {
    mass += it->getMass();
  }
  return mass;
}

// The analysis's maximum moment (N·mm) of the joint about the axis its
// degree of freedom turns about at `degrees`, flexing (sign +1) or
// extending (−1).
double StrengthMoment(KorvelManikin& manikin, ForceAnalysis& analysis,
                      const std::string& joint_name, const std::string& dof_name, double degrees,
                      double sign) {
  DegreeOfFreedom& dof = manikin.findRef<DegreeOfFreedom>(dof_name);
  const double keep = dof.getCurrentValue();
  // The axis from the turn of the part's frame by a small step: the sum of
  // e_k x e'_k over the frame's axes is 2 sin(step) times the axis.  Each
  // of these degrees of freedom flexes (dorsiflexes) in its positive
  // direction.
  const Joint& joint = manikin.findRef<Joint>(joint_name);
  auto axisOfFrame = [&](int k) { return joint.getSuccessorBodyPart().getCoordSys().getCol(k); };
  dof.setCurrentValue((degrees + 1) * kStrengthDeg);
  const Vector3d after[3] = {axisOfFrame(0), axisOfFrame(1), axisOfFrame(2)};
  dof.setCurrentValue(degrees * kStrengthDeg);
  Vector3d turn;
  for (int k = 0; k < 3; ++k) turn += axisOfFrame(k) ^ after[k];
  EXPECT_NEAR(turn.length(), 2 * std::sin(kStrengthDeg), 1e-9) << dof_name;
  const double moment = analysis.getMaximumMoment(joint, turn / turn.length() * sign);
  dof.setCurrentValue(keep);
  return moment;
}

TEST(ShippedStrength, EachSexAndAgeGroupFollowsItsOwnModelScaledByWeightTimesStature) {
  korvel_test::StandardBodyInstallation installation;
  struct Case {
    const char* gender;
    const char* age_group;  // of the typology
    const char* sex;        // the model's
    const char* age;        // the model's
    const char* joint;
    const char* dof;
    double degrees;  // kernel angle of the degree of freedom
    double sign;     // +1 flexion (dorsiflexion), −1 extension
    const char* model_joint;
    const char* direction;
    double theta;  // the model's angle, degrees
  };
  const Case cases[] = {
      {"Woman", "18-25", "female", "18-25", "GKNR", "GKNR-y", 60, -1, "knee", "extension", 60},
      {"Woman", "18-29", "female", "18-25", "GHUL", "GHUL-z", 30, +1, "hip", "flexion", 30},
      {"Woman", "50-70", "female", "55-65", "GKNL", "GKNL-y", 60, -1, "knee", "extension", 60},
      {"Woman", "66-80", "female", ">65", "GSPR", "GSPR-z", 90, -1, "ankle", "extension", 0},
      {"Man", "18-29", "male", "18-25", "GKNR", "GKNR-y", 60, -1, "knee", "extension", 60},
      {"Man", "18-29", "male", "18-25", "GKNR", "GKNR-y", 30, +1, "knee", "flexion", 30},
      {"Man", "18-29", "male", "18-25", "GHUL", "GHUL-z", 60, -1, "hip", "extension", 60},
      {"Man", "18-29", "male", "18-25", "GSPL", "GSPL-z", 80, +1, "ankle", "flexion", -10},
      // The general population's group: its middle, 44, lies nearest 55-65.
      {"Man", "18-70", "male", "55-65", "GKNR", "GKNR-y", 60, -1, "knee", "extension", 60},
      {"Man", "66-80", "male", ">65", "GHUR", "GHUR-z", 30, +1, "hip", "flexion", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gender) + " " + c.age_group + " " + c.dof + " " + c.direction);
    auto body = StrengthBody(c.gender, "322", c.age_group);
    const double mass = StrengthBodyMass(*body);
    const double stature =
        korvel_test::TypologyRow(std::string(c.gender) + "18-70.typology", "322").at("KPH") /
        1000.0;
    ForceAnalysis analysis(*body, 0);
    ASSERT_TRUE(analysis.isScaledByBodySize());
    const double expected =
        1000.0 * mass * 9.81 * stature *
        StrengthNormalised(c.sex, c.age, c.model_joint, c.direction, c.theta * kStrengthDeg);
    // The kernel measures the body's stature; the row gives it to 0.1 %.
    EXPECT_NEAR(StrengthMoment(*body, analysis, c.joint, c.dof, c.degrees, c.sign), expected,
                1e-3 * expected);
  }
}

TEST(ShippedStrength, TheWomanKneeExtensionIsTheWomenModelNotAScaledMan) {
  // The 50th percentile Woman aged 18-25, knee at 60 degrees of flexion:
  // about 165 N·m for her ~67 kg and 1.63 m, where a fixed fraction of the
  // Man's moments gave 118 N·m.
  korvel_test::StandardBodyInstallation installation;
  auto woman = StrengthBody("Woman", "322", "18-25");
  ForceAnalysis analysis(*woman, 0);
  const double moment = StrengthMoment(*woman, analysis, "GKNR", "GKNR-y", 60, -1) / 1000.0;
  EXPECT_GT(moment, 150.0);
  EXPECT_LT(moment, 180.0);
}

TEST(ShippedStrength, A95thPercentileManIsStrongerByHisWeightTimesStature) {
  korvel_test::StandardBodyInstallation installation;
  auto median = StrengthBody("Man", "322", "18-29");
  auto tall = StrengthBody("Man", "522", "18-29");
  const double ratio =
      StrengthBodyMass(*tall) * korvel_test::TypologyRow("Man18-70.typology", "522").at("KPH") /
      (StrengthBodyMass(*median) * korvel_test::TypologyRow("Man18-70.typology", "322").at("KPH"));
  ASSERT_GT(ratio, 1.1);
  ForceAnalysis small(*median, 0), large(*tall, 0);
  EXPECT_NEAR(large.getScaleFactor() / small.getScaleFactor(), ratio, 1e-3 * ratio);
  for (const auto& [joint, dof, degrees, sign] :
       {std::make_tuple("GKNR", "GKNR-y", 60.0, -1.0), std::make_tuple("GHUL", "GHUL-z", 30.0, 1.0),
        std::make_tuple("GSPR", "GSPR-z", 90.0, -1.0)}) {
    SCOPED_TRACE(dof);
    const double a = StrengthMoment(*median, small, joint, dof, degrees, sign);
    const double b = StrengthMoment(*tall, large, joint, dof, degrees, sign);
    EXPECT_NEAR(b / a, ratio, 1e-3 * ratio);
  }
}

TEST(ShippedStrength, UpperLimbsAndTrunkHaveNoData) {
  korvel_test::StandardBodyInstallation installation;
  auto man = StrengthBody("Man", "322", "18-70");
  ForceAnalysis analysis(*man, 0);
  EXPECT_EQ(analysis.findMaxMoments(man->findRef<Joint>("GELR")), nullptr);
  EXPECT_EQ(analysis.findMaxMoments(man->findRef<Joint>("GLK")), nullptr);
}

}  // namespace KORVEL_UNITY_ID
