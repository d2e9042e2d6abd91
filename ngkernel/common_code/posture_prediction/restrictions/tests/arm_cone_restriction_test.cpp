// The restriction that keeps the upper arm out of the trunk and from behind
// the back, on the standard Man with the shipped cone: its file reader, the
// published bounds it holds (extension, adduction) on both arms, and exact
// derivatives against central differences.
#include "ngkernel/common_code/posture_prediction/restrictions/arm_cone_restriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "testsupport/restriction_check.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::NSPosturePrediction::ArmConeRestriction;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A definition file of the given element in a fresh folder.
std::string WriteCone(const std::string& name, const std::string& element) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korvel_armcone_" + name);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Test_armcone.def").string();
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KORVELModelNode>"
                         "<VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
                      << element << "</KORVELModelNode>\n";
  return path;
}

class ArmCone : public ::testing::Test {
 protected:
  ArmCone() : man_("M", "Man") {}
  const BodyPoint& point(const std::string& name) { return man_.findRef<BodyPoint>(name); }
  DegreeOfFreedom dof(const std::string& name) { return *man_.find<DegreeOfFreedom>(name); }
  // The restriction of one arm with the installed cone.
  ArmConeRestriction arm(char side) {
    const std::string s(1, side);
    return ArmConeRestriction(point("GS" + s), point("GEL" + s), point("GBB"), point("GHB"),
                              point("GSBR"), point("GSBL"), side, *cone_);
  }
  // Brings the arm into the cone, so that the check engages it, and back.
  void engage(const ArmConeRestriction& restriction, char side) {
    pose(side, 150, 20);
    EXPECT_FALSE(restriction.isFulfilled());
    ASSERT_TRUE(restriction.isEngaged());
    pose(side, 90, 0);
  }
  // The shoulder's angles (degrees), the girdle at rest.
  void pose(char side, double y, double z) {
    const std::string s(1, side);
    dof("GS" + s + "-y").setCurrentValue(y * kDeg);
    dof("GS" + s + "-z").setCurrentValue(z * kDeg);
  }

  korvel_test::StandardBodyInstallation installation_;
  NSKorvel::KorvelManikin man_;
  std::optional<ArmConeRestriction::Cone> cone_ = ArmConeRestriction::ofManikin(man_);
};

TEST_F(ArmCone, AValidFileIsReadAndAnUnusableOneRefused) {
  const std::optional<ArmConeRestriction::Cone> cone = ArmConeRestriction::read(
      WriteCone("valid",
                "<BArmCone AxisLateral=\"-3\" AxisForward=\"0\" AxisUp=\"4\" "
                "HalfAngleDegrees=\"60\" Source=\"x\"/>"));
  ASSERT_TRUE(cone.has_value());
  EXPECT_NEAR(cone->lateral, -0.6, 1e-12);
  EXPECT_NEAR(cone->up, 0.8, 1e-12);
  EXPECT_NEAR(cone->halfAngle, 60 * kDeg, 1e-12);
  EXPECT_FALSE(ArmConeRestriction::read("/nonexistent/Test_armcone.def").has_value());
  const struct {
    const char* name;
    const char* element;
  } refused[] = {
      {"zero",
       "<BArmCone AxisLateral=\"0\" AxisForward=\"0\" AxisUp=\"0\" HalfAngleDegrees=\"60\"/>"},
      {"wide",
       "<BArmCone AxisLateral=\"1\" AxisForward=\"0\" AxisUp=\"0\" HalfAngleDegrees=\"180\"/>"},
      {"none",
       "<BArmCone AxisLateral=\"1\" AxisForward=\"0\" AxisUp=\"0\" HalfAngleDegrees=\"0\"/>"},
      {"nan",
       "<BArmCone AxisLateral=\"nan\" AxisForward=\"0\" AxisUp=\"1\" HalfAngleDegrees=\"9\"/>"},
      {"missing", "<BArmCone AxisLateral=\"1\" AxisForward=\"0\" HalfAngleDegrees=\"60\"/>"},
      {"other", "<BTorsoAngleLimits MinimumDegrees=\"-60\" MaximumDegrees=\"60\"/>"},
  };
  for (const auto& r : refused)
    EXPECT_ANY_THROW(ArmConeRestriction::read(WriteCone(r.name, r.element))) << r.name;
}

// The standard body's arms hang at y = 90 with the thorax's frame: y past 90
// swings the humerus towards the other side (z = 0), backwards (z = 90) or
// across the front (z = -50).  The published extension is 60 and the
// adduction 30 to 45 (only in front of the trunk); horizontal adduction
// reaches 130.  Both arms alike.
TEST_F(ArmCone, TheArmKeepsThePublishedExtensionAndAdduction) {
  ASSERT_TRUE(cone_.has_value());
  const struct {
    double y, z;
    bool allowed;
  } cases[] = {
      {90, 0, true},          // hanging
      {60, 0, true},          // abducted
      {90 + 50, 90, true},    // extended 50
      {90 + 70, 90, false},   // extended 70
      {90 + 20, 0, true},     // adducted 20 in the frontal plane
      {90 + 50, 0, false},    // adducted 50: through the trunk
      {90 + 40, -30, true},   // adducted 40 across the front, 30 degrees forward
      {90 + 55, -30, false},  // adducted 55 across the front
      {90 + 80, -60, true},   // forward and 30 degrees inwards, below the shoulder
      {0, 120, true},         // horizontal adduction 120
      {0, 145, false},        // horizontal adduction 145
      {-60, 90, true},        // flexion 150
  };
  for (const char side : {'R', 'L'}) {
    const ArmConeRestriction restriction = arm(side);
    engage(restriction, side);
    for (const auto& c : cases) {
      pose(side, c.y, c.z);
      EXPECT_EQ(restriction.getValues()[0] >= 0.0, c.allowed)
          << side << " y " << c.y << " z " << c.z << ": " << restriction.getValues()[0];
      EXPECT_EQ(restriction.getSqrError() == 0.0, c.allowed);
    }
    pose(side, 90, 0);
  }
  // Mirror images: the same value on both sides.
  pose('R', 140, 30);
  pose('L', 140, 30);
  const ArmConeRestriction right = arm('R'), left = arm('L');
  EXPECT_FALSE(right.isFulfilled());
  EXPECT_FALSE(left.isFulfilled());
  EXPECT_NEAR(right.getValues()[0], left.getValues()[0], 1e-9);
}

// An arm that stays clear of the cone by more than the margin leaves it out
// of the computation (a constant value, no derivatives, fulfilled); one that
// comes within the margin, even outside the cone, engages it for good, and
// from then on a humerus a fraction of a degree inside is not fulfilled.
TEST_F(ArmCone, TheConeHoldsOnceTheArmComesNearIt) {
  ASSERT_TRUE(cone_.has_value());
  const ArmConeRestriction restriction = arm('R');
  pose('R', 160, 20);  // deep inside, but not yet checked
  EXPECT_GT(restriction.getValues()[0], 1.0);
  const NSModelFoundation::DOFSet moving = restriction.getInfluencingDOFs();
  for (const auto& [d, v] : restriction.getDerivatives(moving)) EXPECT_EQ(v[0], 0.0) << d.getName();
  // The stage's dense rows likewise: nothing is added to the block.
  EXPECT_TRUE(
      korvel_test::DenseRowsMatchMap(restriction, moving, restriction.getDerivatives(moving)));
  pose('R', 90 + 10, 0);  // 20 degrees clear: still out
  EXPECT_TRUE(restriction.isFulfilled());
  EXPECT_FALSE(restriction.isEngaged());
  pose('R', 90 + 25, 0);  // 5 degrees clear: engaged, and fulfilled
  EXPECT_TRUE(restriction.isFulfilled());
  ASSERT_TRUE(restriction.isEngaged());
  EXPECT_NEAR(restriction.getValues()[0], 5.0 * kDeg, 1.0 * kDeg);
  pose('R', 90 + 30.5, 0);  // half a degree inside
  EXPECT_LT(restriction.getValues()[0], 0.0);
  EXPECT_FALSE(restriction.isFulfilled());
  pose('R', 90, 0);  // hanging again: still engaged, with its real value
  EXPECT_TRUE(restriction.isFulfilled());
  EXPECT_GT(restriction.getValues()[0], 20.0 * kDeg);
  EXPECT_LT(restriction.getValues()[0], 35.0 * kDeg);
}

// A place is judged as the humerus pointed at it would be: towards a point
// on the humerus's line beyond the elbow, the angle outside the cone is the
// engaged value, in and out of the cone, on both sides, with the trunk
// turned and bent; engaged by hand and released, the cone is out of the
// computation again.  The shoulder's own place points nowhere.
TEST_F(ArmCone, APlaceIsJudgedAsTheHumerusPointingAtItWould) {
  ASSERT_TRUE(cone_.has_value());
  dof("GBL-z").setCurrentValue(20 * kDeg);
  dof("GBB-x").setCurrentValue(-10 * kDeg);
  for (const char side : {'R', 'L'}) {
    ArmConeRestriction restriction = arm(side);
    const std::string s(1, side);
    for (const auto& [y, z] : std::vector<std::pair<double, double>>{
             {90, 0}, {90 + 70, 90}, {90 + 50, 0}, {0, 145}, {-60, 90}}) {
      pose(side, y, z);
      const Point3d shoulder = point("GS" + s).getWorldCoordinates();
      const Point3d elbow = point("GEL" + s).getWorldCoordinates();
      const double towards = restriction.shortfallTowards(shoulder + 1.7 * (elbow - shoulder));
      restriction.setEngaged(true);
      EXPECT_NEAR(towards, restriction.getValues()[0], 1e-9) << side << " y " << y << " z " << z;
      restriction.setEngaged(false);
      EXPECT_EQ(restriction.getValues()[0], 3.14159265358979323846 - cone_->halfAngle);
    }
    EXPECT_EQ(restriction.shortfallTowards(point("GS" + s).getWorldCoordinates()),
              3.14159265358979323846);
    pose(side, 90, 0);
  }
}

// The derivatives by every degree of freedom that moves the six points (the
// trunk's turn moves the frame) are the value's central differences, and
// the squared error's gradient is 2 v dv where the arm is inside the cone.
TEST_F(ArmCone, DerivativesAreTheValuesCentralDifferences) {
  ASSERT_TRUE(cone_.has_value());
  const ArmConeRestriction restriction = arm('R');
  engage(restriction, 'R');
  pose('R', 150, 20);
  const double v = restriction.getValues()[0];
  ASSERT_LT(v, 0.0);
  const NSModelFoundation::DOFSet dofs = restriction.getInfluencingDOFs();
  EXPECT_TRUE(dofs.count(dof("GSBR-z")) == 1 && dofs.count(dof("GBB-x")) == 1);
  // A turn of the whole upper body moves frame and arm alike and changes
  // nothing: the derivatives that cancel are held to within 1e-9 (rel_tol
  // times a floor of 1e-3) instead of an exact zero.
  korvel_test::RestrictionCheckOptions options;
  options.diff.abs_floor = 1e-3;
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(restriction, dofs, options));
  for (const auto& [d, g] : restriction.getSqrErrorDer(dofs))
    EXPECT_NEAR(g, 2.0 * v * restriction.getDerivatives({d}).at(d)[0], 1e-12);
}

}  // namespace KORVEL_UNITY_ID
