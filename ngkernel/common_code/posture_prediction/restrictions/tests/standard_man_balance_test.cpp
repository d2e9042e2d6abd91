// The balance and lumbar curvature restrictions on the installation's
// standard Man (x forward, y to the left, z up), with its shipped stance
// file and lumbar joint list; and the dense derivative rows of the
// restriction kinds the posture prediction reads, on the same body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_prediction/restrictions/alignment_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/balance_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/limit_surface_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/lumbar_curvature_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "testsupport/restriction_check.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSCommonCode::NSPosturePrediction::BalanceRestriction;
using NSKorvel::LumbarCurvatureRestriction;
using NSModelFoundation::BodyPoint;

constexpr double kDeg = 3.14159265358979323846 / 180;

class StandardManTest : public ::testing::Test {
 protected:
  StandardManTest() {
    NSModelFoundation::NumericalParamFile::resetCache();
    NSCommonCode::PostureModel::resetRegistry();
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
    manikin_ = std::make_unique<NSKorvel::KorvelManikin>("M", "Man");
    manikin_->getAttrList().addAttribute(
        new NSModelFoundation::StringAttr(NSModelFoundation::kAttrPostureModel, "steh"), true);
  }
  ~StandardManTest() override {
    NSCommonCode::PostureModel::resetRegistry();
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
  }

  Point3d world(const std::string& name) {
    const BodyPoint* p = manikin_->find<BodyPoint>(name);
    if (!p) throw std::runtime_error("no point " + name);
    return p->getWorldCoordinates();
  }
  void set(const std::string& dof, double degrees) {
    DOF(*manikin_, dof).setCurrentValue(degrees * kDeg);
  }

  // The shipped installation: the skin's masses with the fitted correction.
  korvel_test::StandardBodyInstallation installation_;
  std::unique_ptr<NSKorvel::KorvelManikin> manikin_;
};

// z of (b − a) × (c − b) on the ground plane: positive for a left turn.
double Turn(const Point3d& a, const Point3d& b, const Point3d& c) {
  return (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
}

TEST_F(StandardManTest, BalanceBindsToTheShippedFeet) {
  for (int foot : {BalanceRestriction::kLeftFoot, BalanceRestriction::kRightFoot,
                   BalanceRestriction::kBothFeet}) {
    SCOPED_TRACE(foot);
    BalanceRestriction r(foot);
    r.updateManRef(manikin_.get());
    ASSERT_EQ(r.getStatus(manikin_.get()), 0);
    EXPECT_EQ(r.getPhi(), 100.0);
    // No margin: the region is widened on every side, behind the heels too
    // (below), where the feet end.
    EXPECT_EQ(r.getMargin(), 0.0);
  }
  // The support segments run from the heel forward to the ball, on the
  // ground, the left foot on +y; end 2 is the back of the heel: no point of
  // the heel's skin rings lies behind it.
  for (const char* s : {"L", "R"}) {
    const Point3d heel = world(std::string("FU") + s + "_3_6");
    const Point3d ball =
        (world(std::string("FB") + s + "_0_5") + world(std::string("FB") + s + "_0_13")) * 0.5;
    EXPECT_GT(ball.x() - heel.x(), 100.0) << s;
    EXPECT_NEAR(ball.z(), heel.z(), 1.0) << s;
    int rings = 0;
    for (int ring = 0; ring <= 3; ++ring)
      for (int k = 1; k <= 16; ++k) {
        const std::string name =
            std::string("FU") + s + "_" + std::to_string(ring) + "_" + std::to_string(k);
        const BodyPoint* p = manikin_->find<BodyPoint>(name);
        if (!p) continue;
        ++rings;
        EXPECT_GE(p->getWorldCoordinates().x(), heel.x() - 0.5) << name;
      }
    EXPECT_GT(rings, 32) << s;
  }
  EXPECT_GT(world("FUL_3_6").y(), world("FUR_3_6").y());
}

// Standing, the centre of gravity lies between the feet: on the support of
// both feet, with the quadrilateral measure (not the disc of a non-convex
// stance), below phi inside the rear margin and well below phi without it.
// The margin moves only the heels' end of the region forward: the same
// centre of gravity's place along the feet is measured from the moved heels.
// Leaning far forward puts it ahead of the balls: above phi.
TEST_F(StandardManTest, BalanceHoldsStandingAndFailsLeaningFarForward) {
  BalanceRestriction both(BalanceRestriction::kBothFeet);
  both.updateManRef(manikin_.get());
  ASSERT_EQ(both.getStatus(manikin_.get()), 0);

  // Man's stance turns left at its three tested corners: the frame with
  // y to the left is the one measured mirrored.
  const Point3d e1l = (world("FBL_0_5") + world("FBL_0_13")) * 0.5;
  const Point3d e1r = (world("FBR_0_5") + world("FBR_0_13")) * 0.5;
  const Point3d e2l = world("FUL_3_6"), e2r = world("FUR_3_6");
  EXPECT_GT(Turn(e1l, e2l, e2r), 0);
  EXPECT_GT(Turn(e2l, e2r, e1r), 0);
  EXPECT_GT(Turn(e2r, e1r, e1l), 0);

  const double rear = both.getRearMargin();
  ASSERT_GT(rear, 0.0);
  const double standing = both.getValues()[0];
  EXPECT_TRUE(both.isComOnSupport());
  EXPECT_TRUE(both.isWithinMargin());
  const double u = both.getLastU();
  EXPECT_GT(u, 0.0);
  EXPECT_LT(u, 1.0);
  EXPECT_GT(both.getLastV(), 0.0);
  EXPECT_LT(both.getLastV(), 1.0);
  EXPECT_LT(standing, both.getPhi());

  both.setRearMarginOn(false);
  EXPECT_EQ(both.getRearMargin(), 0.0);
  const double unshrunk = both.getValues()[0];
  EXPECT_TRUE(both.isWithinMargin());
  EXPECT_LT(unshrunk, 0.5 * both.getPhi());
  EXPECT_LT(unshrunk, standing);
  // Man's feet are alike and mirrored: u runs along either foot's segment.
  const double length = (e1l - e2l).length();
  EXPECT_NEAR(u, (both.getLastU() * length - rear) / (length - rear), 1e-6);
  both.setRearMarginOn(true);

  // The whole body tilted forward by 30 degrees about the hip centre (the
  // root), the arms raised forward: the centre of gravity, near the hip
  // centre, comes to lie far ahead of the balls of the feet.
  set("GHZ-z", 30);
  for (const char* s : {"R", "L"}) set(std::string("GS") + s + "-z", 90);
  const Point3d cog = world(both.getMainCOGName());
  const double ball = std::max(world("FBL_0_5").x(), world("FBR_0_5").x());
  EXPECT_GT(cog.x() - ball, 100.0);
  const double lean = both.getValues()[0];
  EXPECT_FALSE(both.isWithinMargin());
  EXPECT_FALSE(both.isComOnSupport());
  EXPECT_GT(lean, both.getPhi() + 100.0);
  // One foot alone fails as well.
  BalanceRestriction left(BalanceRestriction::kLeftFoot);
  left.updateManRef(manikin_.get());
  EXPECT_GT(left.getValues()[0], left.getPhi());
}

TEST_F(StandardManTest, BalanceDerivativesMatchDifferences) {
  for (int foot : {BalanceRestriction::kLeftFoot, BalanceRestriction::kRightFoot,
                   BalanceRestriction::kBothFeet}) {
    SCOPED_TRACE(foot);
    BalanceRestriction r(foot);
    r.updateManRef(manikin_.get());
    ASSERT_EQ(r.getStatus(manikin_.get()), 0);
    // A few joints of the trunk and legs, small random postures about the
    // standing one and about a forward tilt of the whole body.
    DOFSet dofs;
    for (const char* name : {"GHUR-z", "GHUL-z", "GLK-z", "GLL-z", "GKNR-y", "GSR-z", "GHUL-x"}) {
      const DegreeOfFreedom dof = DOF(*manikin_, name);
      dof.setLimits(dof.getCurrentValue() - 10 * kDeg, dof.getCurrentValue() + 10 * kDeg);
      dofs.insert(dof);
    }
    const DOFSet influencing = r.getInfluencingDOFs();
    for (const DegreeOfFreedom& dof : dofs) EXPECT_EQ(influencing.count(dof), 1u) << dof.getName();
    korvel_test::RestrictionCheckOptions options;
    options.postures = 6;
    options.diff.abs_floor = 1e-2;
    // Standing (on the support) and tilted forward (outside it).
    for (double tilt : {0.0, 30.0}) {
      set("GHZ-z", tilt);
      r.getValues();
      // Standing, the centre of gravity is between the feet: within the
      // margin of both, not of one alone.
      EXPECT_EQ(r.isWithinMargin(), tilt == 0.0 && foot == BalanceRestriction::kBothFeet) << tilt;
      EXPECT_TRUE(korvel_test::DerivativesMatchValues(r, dofs, options)) << tilt;
    }
    set("GHZ-z", 0);
  }
}

// Each kind's dense rows (the hand's skin point on targets and above a
// limit plane, the hand's axes, the forearm's line, the balance) are its
// map's numbers and match central differences over the joints of the arm,
// the spine and the legs, in small random postures about a reach; the left
// knee moves none of the hand's rows, only the balance.
TEST_F(StandardManTest, DenseRowsOfTheRestrictionKindsAreTheMapsAndMatchDifferences) {
  ArchiveGuard archive;
  set("GSR-y", -40);
  set("GELR-y", -50);
  const Point3d hand = world("RG1R_0_6");
  auto& geometry = GeometryArchive::getInstance();
  geometry.addGeometryObject(new Point("pt", hand + Vector3d(40, -20, 30)));
  geometry.addGeometryObject(new Line("ln", Vector3d(1, 2, -0.5), hand + Vector3d(0, 30, 20)));
  geometry.addGeometryObject(
      new Plane("pl", Vector3d(0.6, 0, 0.8), 0.6 * hand.x() + 0.8 * hand.z() - 50));
  const auto* wrist = manikin_->find<BodyPoint>("GHAR");
  const auto* joint = dynamic_cast<const NSModelFoundation::Joint*>(wrist);
  ASSERT_TRUE(joint && joint->getSuccessorPtr());
  const std::string hand_part = joint->getSuccessorPtr()->getName();

  struct Case {
    const char* what;
    std::unique_ptr<Restriction> restriction;
  };
  Case cases[] = {
      {"target point", std::make_unique<TargetRestriction>("RG1R_0_6", "pt", false)},
      {"target line", std::make_unique<TargetRestriction>("RG1R_0_6", "ln", false)},
      {"target plane", std::make_unique<TargetRestriction>("RG1R_0_6", "pl", false)},
      {"limit along a direction",
       std::make_unique<LimitSurfaceRestriction>("RG1R_0_6", "pl", Vector3d(0, 0, 1), 10.0)},
      {"limit along the normal",
       std::make_unique<LimitSurfaceRestriction>("RG1R_0_6", "pl", false, 10.0)},
      {"direction parallel",
       std::make_unique<DirectionRestriction>(hand_part, DirectionRestriction::XAxis,
                                              Vector3d(1, 0, -1), DirectionRestriction::Parallel)},
      {"direction perpendicular", std::make_unique<DirectionRestriction>(
                                      hand_part, DirectionRestriction::ZAxis, Vector3d(1, 1, 0),
                                      DirectionRestriction::Perpendicular)},
      {"alignment", std::make_unique<AlignmentRestriction>("GELR", "GHAR", Vector3d(1, 0, 0))},
      {"balance", std::make_unique<BalanceRestriction>(BalanceRestriction::kBothFeet)},
  };
  DOFSet dofs;
  for (const char* name : {"GSR-x", "GSR-y", "GSR-z", "GELR-x", "GELR-y", "GHAR-y", "GHAR-z",
                           "GLK-z", "GLL-z", "GHUR-z", "GKNR-y", "GKNL-y"}) {
    const DegreeOfFreedom dof = DOF(*manikin_, name);
    dof.setLimits(dof.getCurrentValue() - 10 * kDeg, dof.getCurrentValue() + 10 * kDeg);
    dofs.insert(dof);
  }
  const std::vector<DegreeOfFreedom> sorted(dofs.begin(), dofs.end());
  const std::size_t knee = static_cast<std::size_t>(
      std::find(sorted.begin(), sorted.end(), DOF(*manikin_, "GKNL-y")) - sorted.begin());
  korvel_test::RestrictionCheckOptions options;
  options.postures = 4;
  options.diff.abs_floor = 1e-2;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restriction& r = *c.restriction;
    r.updateManRef(manikin_.get());
    r.updateGeomRef();
    ASSERT_EQ(r.getStatus(manikin_.get()), 0);
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(r, dofs, options));
    // Not a vacuous check: the rows move, and the left knee only the balance.
    const std::size_t k = static_cast<std::size_t>(r.getNumOfValues());
    std::vector<double> dense(k * sorted.size(), 0.0);
    r.addDenseDerivatives(sorted, dofs, 1.0, dense.data(), k);
    int moving = 0;
    for (double d : dense) moving += d != 0.0;
    EXPECT_GE(moving, 5);
    const bool knee_moves = std::any_of(dense.begin() + k * knee, dense.begin() + k * (knee + 1),
                                        [](double d) { return d != 0.0; });
    EXPECT_EQ(knee_moves, dynamic_cast<BalanceRestriction*>(&r) != nullptr);
  }
}

// The shipped list: "GLK-z" and "GLL-z" with no constant and the segmental
// shares 0.420168 and 0.579832.
TEST_F(StandardManTest, LumbarCurvatureUsesTheShippedJointList) {
  LumbarCurvatureRestriction r;
  r.updateManRef(manikin_.get());
  ASSERT_EQ(r.getStatus(manikin_.get()), 0);
  EXPECT_EQ(r.getReplacementDOF().getName(), "DOFReplacement-GLK-z-GLL-z");
  const std::vector<DegreeOfFreedom> expected{DOF(*manikin_, "GLK-z"), DOF(*manikin_, "GLL-z")};
  EXPECT_EQ(r.getReplacedDOFList(), expected);
  const double t = 0.3;
  const std::vector<double> values = r.calcReplacedDOFValues(t);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_NEAR(values[0], 0.420168 * t, 1e-12);
  EXPECT_NEAR(values[1], 0.579832 * t, 1e-12);
  const std::vector<double> slopes = r.calcReplacedDOFDerivatives(t);
  ASSERT_EQ(slopes.size(), 2u);
  EXPECT_NEAR(slopes[0], 0.420168, 1e-12);
  EXPECT_NEAR(slopes[1], 0.579832, 1e-12);
  // The range is the shipped -20 .. 47 degrees, inside what the joints
  // allow at their shares (GLL-z's extension of 11.6 at 0.579832: -20.006).
  double lower = 0, upper = 0;
  r.getReplacementDOF().getLimits(lower, upper);
  EXPECT_NEAR(lower, -20 * kDeg, 1e-12);
  EXPECT_NEAR(upper, 47 * kDeg, 1e-12);
  // Setting the curvature bends the two joints by their shares.
  r.setCurrentValue(0, t);
  EXPECT_NEAR(DOF(*manikin_, "GLK-z").getCurrentValue(), 0.420168 * t, 1e-12);
  EXPECT_NEAR(DOF(*manikin_, "GLL-z").getCurrentValue(), 0.579832 * t, 1e-12);
}

}  // namespace KORVEL_UNITY_ID
