// The restriction that keeps two hands apart, on the standard Man: which
// points lie on a hand, the palm's thickness from the skin, the value and
// its squared error, and exact derivatives against central differences.
#include "ngkernel/common_code/posture_prediction/restrictions/hand_separation_restriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "testsupport/restriction_check.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::NSPosturePrediction::GeomDepRestriction;
using NSCommonCode::NSPosturePrediction::HandSeparationRestriction;
using NSCommonCode::NSPosturePrediction::ParametrizedGeometryObject;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;

class HandSeparation : public ::testing::Test {
 protected:
  HandSeparation() : man_("M", "Man") {}
  const BodyPoint& point(const std::string& name) { return man_.findRef<BodyPoint>(name); }

  korvel_test::StandardBodyInstallation installation_;
  NSKorvel::KorvelManikin man_;
};

// Grasp points and palm skin lie on their own hand only; a point of the
// forearm or the pelvis on neither.
TEST_F(HandSeparation, APointIsOnTheHandItsBodyPartBelongsTo) {
  const struct {
    const char* name;
    bool right, left;
  } cases[] = {{"RG1R_0_6", true, false}, {"RG1L_0_6", false, true}, {"HAR_0_1", true, false},
               {"ZG3L_0_1", false, true}, {"UAR_0_1", false, false}, {"PHPT", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(HandSeparationRestriction::onHand(point(c.name), 'R'), c.right) << c.name;
    EXPECT_EQ(HandSeparationRestriction::onHand(point(c.name), 'L'), c.left) << c.name;
  }
}

// The palm is thinner than it is broad (the distance between its skin
// points at the knuckles of the index and the little finger) and as thick
// on both sides.
TEST_F(HandSeparation, ThePalmsThicknessIsItsLeastWidth) {
  const double right = HandSeparationRestriction::handThickness(man_, 'R');
  const double left = HandSeparationRestriction::handThickness(man_, 'L');
  const double breadth =
      (point("ZG1R_0_1").getWorldCoordinates() - point("KG1R_0_1").getWorldCoordinates()).length();
  EXPECT_GT(right, 15.0);
  EXPECT_LT(right, 0.75 * breadth);
  EXPECT_NEAR(left, right, 0.5);
}

// The value is the distance less the least one; only a shortfall counts as
// error; the derivatives are the values' central differences.
TEST_F(HandSeparation, ValueErrorAndDerivatives) {
  const BodyPoint &right = point("RG1R_0_6"), &left = point("RG1L_0_6");
  const double apart = (right.getWorldCoordinates() - left.getWorldCoordinates()).length();
  ASSERT_GT(apart, 100.0);
  const HandSeparationRestriction near(right, left, apart - 40.0), far(right, left, apart + 10.0);
  EXPECT_NEAR(near.getValues()[0], 40.0, 1e-9);
  EXPECT_TRUE(near.isFulfilled());
  EXPECT_EQ(near.getSqrError(), 0.0);
  EXPECT_NEAR(far.getValues()[0], -10.0, 1e-9);
  EXPECT_FALSE(far.isFulfilled());
  EXPECT_NEAR(far.getSqrError(), 100.0, 1e-6);
  const NSModelFoundation::DOFSet dofs = far.getInfluencingDOFs();
  ASSERT_FALSE(dofs.empty());
  // One value, a length difference of points half a metre from the body's
  // root: a floor of 1 mm per radian for the derivatives that cancel out.
  korvel_test::RestrictionCheckOptions options;
  options.diff.abs_floor = 1.0;
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(far, dofs, options));
  // The squared error's gradient: 2 v dv where short, 0 where not.
  for (const auto& [dof, g] : far.getSqrErrorDer(dofs))
    EXPECT_NEAR(g, 2.0 * -10.0 * far.getDerivatives({dof}).at(dof)[0], 1e-9);
  for (const auto& [dof, g] : near.getSqrErrorDer(dofs)) EXPECT_EQ(g, 0.0);
}

// With the hip joints as the body's sides, a second value is the left
// point's lead over the right one along the line from the right hip joint
// to the left: positive for the upright body's grasp points, negative (and
// an error) for the same points with their roles swapped, that is crossed;
// the distance's value is unchanged.  Its derivatives, the turn of the hip
// line among them, are its central differences.
TEST_F(HandSeparation, TheSideOrderAlongTheHipLine) {
  const BodyPoint &right = point("RG1R_0_6"), &left = point("RG1L_0_6");
  const BodyPoint &rightHip = point("GHUR"), &leftHip = point("GHUL");
  const auto along = [&](const BodyPoint& a, const BodyPoint& b) {
    const Vector3d hips = leftHip.getWorldCoordinates() - rightHip.getWorldCoordinates();
    return ((b.getWorldCoordinates() - a.getWorldCoordinates()) * hips) / hips.length();
  };
  const double apart = (right.getWorldCoordinates() - left.getWorldCoordinates()).length();
  ASSERT_GT(along(right, left), 100.0);
  const HandSeparationRestriction ordered(right, left, 40.0, rightHip, leftHip),
      crossed(left, right, 40.0, rightHip, leftHip);
  ASSERT_EQ(ordered.getNumOfValues(), 2);
  ASSERT_EQ(ordered.getBounds().size(), 2u);
  EXPECT_NEAR(ordered.getValues()[0], apart - 40.0, 1e-9);
  EXPECT_NEAR(ordered.getValues()[1], along(right, left), 1e-9);
  EXPECT_TRUE(ordered.isFulfilled());
  EXPECT_EQ(ordered.getSqrError(), 0.0);
  EXPECT_NEAR(crossed.getValues()[0], apart - 40.0, 1e-9);
  EXPECT_NEAR(crossed.getValues()[1], -along(right, left), 1e-9);
  EXPECT_FALSE(crossed.isFulfilled());
  EXPECT_NEAR(crossed.getSqrError(), along(right, left) * along(right, left), 1e-6);
  const NSModelFoundation::DOFSet dofs = crossed.getInfluencingDOFs();
  ASSERT_FALSE(dofs.empty());
  korvel_test::RestrictionCheckOptions options;
  options.diff.abs_floor = 1.0;
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(crossed, dofs, options));
  for (const auto& [dof, g] : crossed.getSqrErrorDer(dofs))
    EXPECT_NEAR(g, 2.0 * crossed.getValues()[1] * crossed.getDerivatives({dof}).at(dof)[1], 1e-9);
}

// The hand's breadth is the palm's greatest width, the distance across
// its knuckles at least, and wider than the palm is thick.
TEST_F(HandSeparation, ThePalmsBreadthIsItsGreatestWidth) {
  const double right = HandSeparationRestriction::handBreadth(man_, 'R');
  const double knuckles =
      (point("ZG1R_0_1").getWorldCoordinates() - point("KG1R_0_1").getWorldCoordinates()).length();
  EXPECT_GE(right, knuckles - 1.0);
  EXPECT_GT(right, 1.5 * HandSeparationRestriction::handThickness(man_, 'R'));
  EXPECT_NEAR(HandSeparationRestriction::handBreadth(man_, 'L'), right, 0.5);
}

// Given the middle of the object both hands hold, the two values after the
// distance are each point's offset on its own side of that middle along
// the hip line, less the offset asked for: a middle between the upright
// body's grasp points leaves both on their sides; one beyond the left
// point puts the left point on the wrong side (an error).  Their
// derivatives, the hip line's turn among them, are their central
// differences.
TEST_F(HandSeparation, EachPointOnItsOwnSideOfTheObjectsMiddle) {
  const BodyPoint &right = point("RG1R_0_6"), &left = point("RG1L_0_6");
  const BodyPoint &rightHip = point("GHUR"), &leftHip = point("GHUL");
  const Vector3d hips = leftHip.getWorldCoordinates() - rightHip.getWorldCoordinates();
  const Vector3d u = hips / hips.length();
  const Point3d r = right.getWorldCoordinates(), l = left.getWorldCoordinates();
  const Point3d between = 0.5 * (r + l);
  const double half = ((l - r) * u) / 2.0;
  ASSERT_GT(half, 50.0);
  const HandSeparationRestriction sides(right, left, 40.0, rightHip, leftHip, between, 30.0);
  const Point3d beyond = l + u * 20.0;
  const HandSeparationRestriction wrong(right, left, 40.0, rightHip, leftHip, beyond, 30.0);
  ASSERT_EQ(sides.getNumOfValues(), 3);
  ASSERT_EQ(sides.getBounds().size(), 3u);
  EXPECT_TRUE(sides.keepsSidesOfMiddle());
  EXPECT_NEAR(sides.getValues()[0], (r - l).length() - 40.0, 1e-9);
  EXPECT_NEAR(sides.getValues()[1], half - 30.0, 1e-9);
  EXPECT_NEAR(sides.getValues()[2], half - 30.0, 1e-9);
  EXPECT_TRUE(sides.isFulfilled());
  EXPECT_NEAR(wrong.getValues()[1], 2.0 * half + 20.0 - 30.0, 1e-9);
  EXPECT_NEAR(wrong.getValues()[2], -20.0 - 30.0, 1e-9);
  EXPECT_FALSE(wrong.isFulfilled());
  EXPECT_NEAR(wrong.getSqrError(), 50.0 * 50.0, 1e-6);
  korvel_test::RestrictionCheckOptions options;
  options.diff.abs_floor = 1.0;
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(wrong, wrong.getInfluencingDOFs(), options));
}

// A tube of radius 15 mm round the y axis through the origin: bent round
// it on a 180 mm circle in the x-y plane (a wheel's rim), or straight from
// y -300 to 300 (a bar).  (u, v) in [0, 2 pi] x [0, 2 pi].
class Tube : public ParametrizedGeometryObject {
 public:
  explicit Tube(bool ring) : ParametrizedGeometryObject(ring ? "Ring" : "Bar"), ring_(ring) {}
  NSCommonCode::NSPosturePrediction::ValueVector dispatchValues(
      const GeomDepRestriction&) const override {
    return {};
  }
  NSCommonCode::NSPosturePrediction::DerivativeMap dispatchDerivatives(
      const GeomDepRestriction&, const NSCommonCode::NSPosturePrediction::DOFSet&) const override {
    return {};
  }
  Point3d getMidPoint() const override { return Point3d(0, 0, 0); }
  void computeBoundingBox(double& x0, double& x1, double& y0, double& y1, double& z0,
                          double& z1) const override {
    x0 = y0 = -195, x1 = y1 = 195, z0 = -15, z1 = 15;
  }
  int getParamDimension() const override { return 2; }
  void getParamLimits(int, double& lower, double& upper) const override {
    lower = 0.0, upper = 2.0 * std::acos(-1.0);
  }
  Point3d evalAt(const std::vector<double>& p) const override {
    if (!ring_)
      return Point3d(15 * std::cos(p[1]), 300 * (p[0] / std::acos(-1.0) - 1), 15 * std::sin(p[1]));
    const double r = 180 + 15 * std::cos(p[1]);
    return Point3d(r * std::cos(p[0]), r * std::sin(p[0]), 15 * std::sin(p[1]));
  }
  Vector3d evalDerAt(const std::vector<double>&, int) const override { return Vector3d(0, 0, 0); }

 private:
  bool ring_;
};

// How far an object's middle lies from the object tells a ring (a wheel's
// rim, its middle the tube's inner radius away) from a bar through its
// middle (its radius away), each within its samples' spacing.
TEST(HandSeparationObjects, TheMiddleOfARingLiesFarFromItAndABarsOnIt) {
  const Tube ring(true), bar(false);
  const auto ringBox = HandSeparationRestriction::boxOf(ring);
  ASSERT_TRUE(ringBox.has_value());
  EXPECT_NEAR(ringBox->second.x() - ringBox->first.x(), 390.0, 0.5);
  const Point3d middle = 0.5 * (ringBox->first + ringBox->second);
  EXPECT_NEAR(HandSeparationRestriction::sampledDistance(ring, middle), 165.0, 1.0);
  EXPECT_NEAR(HandSeparationRestriction::sampledDistance(bar, Point3d(0, 0, 0)), 15.0, 10.0);
  EXPECT_NEAR(HandSeparationRestriction::sampledDistance(ring, Point3d(195, 0, 0)), 0.0, 1e-9);
}

}  // namespace KORVEL_UNITY_ID
