// The strength files of the repository's installation (runtime/data/force/)
// read by the force analysis on the standard Man: the maximum moments of
// hip, knee and ankle follow the lower-limb torque model of Anderson,
// Madigan & Nussbaum 2007, evaluated here from the committed coefficient
// table on its own, for the 50th percentile Man of the shipped typology.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/ergonomics/force_analysis.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/standard_body_installation.h"

namespace {

using NSKorvel::ForceAnalysis;
using NSKorvel::KorvelManikin;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::Joint;

constexpr double kDeg = M_PI / 180.0;

// Anderson et al.'s active isometric torque (N·m) of the men aged 18-25:
// c1 · m · 9.81 · H · cos(c2 (θ − c3)), θ in radians in the model's
// convention, the coefficients from the committed source table.
double Anderson(const std::string& joint, const std::string& direction, double mass, double stature,
                double theta) {
  std::map<std::string, double> c;
  for (const auto& row : korvel_test::ReadSourceTable("anderson2007_strength.csv")) {
    if (row.at("joint") == joint && row.at("direction") == direction && row.at("sex") == "male" &&
        row.at("age_group_years") == "18-25") {
      c[row.at("parameter")] = std::stod(row.at("value"));
    }
  }
  EXPECT_EQ(c.count("c1") + c.count("c2") + c.count("c3"), 3u) << joint << " " << direction;
  return c["c1"] * mass * 9.81 * stature * std::cos(c["c2"] * (theta - c["c3"]));
}

TEST(ShippedStrength, FiftiethPercentileManFollowsTheAndersonModel) {
  korvel_test::StandardBodyInstallation installation;
  KorvelManikin man("M", "Man");
  const auto row = korvel_test::TypologyRow("Man18-70.typology", "322");
  man.getBMAdmin().adjustManikin(row);
  auto* info = new NSKorvel::Typology::TypologyInfo;
  info->setAgeGroup("18-70");
  man.getAttrList().addAttribute(
      new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
  double mass = 0;
  for (const auto& r : korvel_test::ReadSourceTable("ansur2_weight_regression.csv")) {
    if (r.at("gender") == "Man") mass = std::stod(r.at("weight_322_kg"));
  }
  ASSERT_GT(mass, 50.0);
  const double stature = row.at("KPH") / 1000.0;
  ForceAnalysis analysis(man, 0);

  struct Case {
    const char* joint;
    const char* dof;
    double degrees;     // kernel angle of the degree of freedom
    double sign;        // +1 flexion (dorsiflexion), −1 extension
    const char* model;  // Anderson's joint
    const char* direction;
    double theta;  // Anderson's angle, degrees
  };
  const Case cases[] = {
      {"GKNR", "GKNR-y", 60, -1, "knee", "extension", 60},
      {"GKNR", "GKNR-y", 30, +1, "knee", "flexion", 30},
      {"GKNL", "GKNL-y", 60, -1, "knee", "extension", 60},
      {"GHUR", "GHUR-z", 30, +1, "hip", "flexion", 30},
      {"GHUL", "GHUL-z", 60, -1, "hip", "extension", 60},
      {"GSPR", "GSPR-z", 90, -1, "ankle", "extension", 0},
      {"GSPL", "GSPL-z", 80, +1, "ankle", "flexion", -10},
  };
  for (const Case& c : cases) {
    DegreeOfFreedom& dof = man.findRef<DegreeOfFreedom>(c.dof);
    const double keep = dof.getCurrentValue();
    // The axis the degree of freedom turns about, from the turn of the
    // part's frame by a small step of it: the sum of e_k x e'_k over the
    // frame's axes is 2 sin(step) times the axis.  Each of these degrees of
    // freedom flexes (dorsiflexes) in its positive direction.
    const Joint& joint = man.findRef<Joint>(c.joint);
    auto axisOfFrame = [&](int k) { return joint.getSuccessorBodyPart().getCoordSys().getCol(k); };
    dof.setCurrentValue((c.degrees + 1) * kDeg);
    const Vector3d after[3] = {axisOfFrame(0), axisOfFrame(1), axisOfFrame(2)};
    dof.setCurrentValue(c.degrees * kDeg);
    Vector3d turn;
    for (int k = 0; k < 3; ++k) turn += axisOfFrame(k) ^ after[k];
    ASSERT_NEAR(turn.length(), 2 * std::sin(kDeg), 1e-9) << c.dof;
    const Vector3d axis = turn / turn.length() * c.sign;
    const double expected = 1000.0 * Anderson(c.model, c.direction, mass, stature, c.theta * kDeg);
    EXPECT_NEAR(analysis.getMaximumMoment(joint, axis), expected, 1e-9 * expected)
        << c.dof << " " << c.direction << " at " << c.degrees;
    dof.setCurrentValue(keep);
  }
  // The knee extensors at 60 degrees of flexion are the stronger pair.
  EXPECT_GT(Anderson("knee", "extension", mass, stature, 60 * kDeg),
            Anderson("knee", "flexion", mass, stature, 60 * kDeg));
  // Upper limbs and trunk have no data.
  EXPECT_EQ(analysis.findMaxMoments(man.findRef<Joint>("GELR")), nullptr);
  EXPECT_EQ(analysis.findMaxMoments(man.findRef<Joint>("GLK")), nullptr);
}

}  // namespace
