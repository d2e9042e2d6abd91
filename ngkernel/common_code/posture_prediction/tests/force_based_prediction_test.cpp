// The posture prediction with the force-based model "kraft" of the
// installation on the Man (test strength files of
// ergonomics/tests/man_force_installation.h): a seated reach under a
// downward force at the right hand; and the operations on single restrictions on a planar arm: target
// sampling, distance points, relative joint loads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ngkernel/common_code/ergonomics/force_based_posture_model.h"
#include "ngkernel/common_code/ergonomics/tests/man_force_installation.h"
#include "ngkernel/common_code/ergonomics/tests/seated_reach.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/planar_arm.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::ForceBasedPostureModel;
using NSCommonCode::PostureModel;
using NSCommonCode::NSPosturePrediction::BSplineSurface;
using NSCommonCode::NSPosturePrediction::FixedPointRestriction;
using NSCommonCode::NSPosturePrediction::ForceCouplingDefinition;
using NSCommonCode::NSPosturePrediction::ForceCouplingRestriction;
using NSCommonCode::NSPosturePrediction::GeometryArchive;
using NSCommonCode::NSPosturePrediction::PosturePrediction;
using NSCommonCode::NSPosturePrediction::RestrSet;
using NSCommonCode::NSPosturePrediction::TargetRestriction;
using NSModelFoundation::DegreeOfFreedom;

long ErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const NSModelFoundation::BaseException& e) {
    return e.getErrorNum();
  }
  return 0;
}

std::vector<double> Angles(NSModelFoundation::BasicManikin& manikin) {  // manikin order
  std::vector<double> out;
  for (auto it = manikin.begin<DegreeOfFreedom>(); it != manikin.end<DegreeOfFreedom>(); ++it) {
    out.push_back(it->getCurrentValue());
  }
  return out;
}

// ------------------------------------------------------------ seated reach

// The reach's result; the model's diagnostic lines are kept off the test's
// output.
ergonomics_testing::SeatedReach::Result Reach() {
  testing::internal::CaptureStdout();
  ergonomics_testing::SeatedReach::Result out;
  try {
    ergonomics_testing::SeatedReach reach;
    out = reach.run();
  } catch (const NSModelFoundation::BaseException& e) {
    testing::internal::GetCapturedStdout();
    throw std::runtime_error("error " + std::to_string(e.getErrorNum()) + " at " + e.getFile() +
                             ":" + std::to_string(e.getLine()));
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  testing::internal::GetCapturedStdout();
  return out;
}

TEST(ForceBasedPrediction, SeatedReachUnderADownwardForce) {
  // The stand-in mass (a box on the pelvis) keeps the many evaluations of
  // the prediction short; the loads come from the coupled forces.
  ergonomics_testing::ManForceInstallation installation(false);
  PostureModel::resetRegistry();
  const auto with = Reach();
  EXPECT_TRUE(with.code == 0 || with.code == 2) << with.code;
  EXPECT_TRUE(with.equilibration.valid);
  EXPECT_EQ(with.equilibration.couplings.size(), 4u);
  std::istringstream names(ergonomics_testing::ManForceInstallation::strengthJoints());
  std::string name;
  while (names >> name) {
    ASSERT_EQ(with.loads.count(name), 1u) << name;
    EXPECT_TRUE(std::isfinite(with.loads.at(name))) << name;
  }
  EXPECT_GT(with.loads.at("GELR"), 0.0);
  PostureModel::resetRegistry();
}

// ------------------------------------------------------- single restrictions

class SingleRestrictionTest : public ::testing::Test {
 protected:
  SingleRestrictionTest() : arm_(korvel_test::MakePlanarArm({300, 250})) {
    NSModelFoundation::NumericalParamFile::resetCache();
    task_.setManikin(arm_.get());
    // The plane (u, v) -> (u, v, 0) over [300, 600] x [-150, 150]; the tip
    // stands at (550, 0, 0).
    GeometryArchive::getInstance().addGeometryObject(
        new BSplineSurface("plane", 2, 2, {300, 300, 600, 600}, {-150, -150, 150, 150},
                           BSplineSurface::ControlNet{{{300, -150, 0}, {300, 150, 0}},
                                                      {{600, -150, 0}, {600, 150, 0}}},
                           BSplineSurface::WeightNet{}));
  }
  ~SingleRestrictionTest() override {
    GeometryArchive::getInstance().deleteGeometryObject("plane");
  }

  std::unique_ptr<TargetRestriction> onPlane() {
    auto r = std::make_unique<TargetRestriction>("Tip", "plane", false);
    r->updateManRef(arm_.get());
    r->updateGeomRef();
    return r;
  }
  std::vector<double> params(const TargetRestriction& r) {
    std::vector<double> out;
    for (const auto& d : r.getDOFs()) out.push_back(d.getCurrentValue());
    return out;
  }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<NSModelFoundation::BasicManikin> arm_;
  RestrSet task_;
};

TEST_F(SingleRestrictionTest, SamplingTheTargetParameters) {
  PosturePrediction prediction(&task_, nullptr);
  auto r = onPlane();
  ASSERT_EQ(r->getDOFs().size(), 2u);
  struct Case {
    int samples;
    std::vector<double> start, result;
  };
  // One sample: the middles.  Nine: the best cell midpoint of a 3 x 3 grid
  // (350, 450, 550 by -100, 0, 100).  Ten: still 3 x 3.  Four: 2 x 2, the
  // first of two equal errors.  None: unchanged.
  const Case cases[] = {{1, {310, 140}, {450, 0}},
                        {9, {310, 140}, {550, 0}},
                        {10, {310, 140}, {550, 0}},
                        {0, {310, 140}, {310, 140}},
                        {4, {310, 140}, {525, -75}}};
  for (const Case& c : cases) {
    r->getDOFs()[0].setCurrentValue(c.start[0]);
    r->getDOFs()[1].setCurrentValue(c.start[1]);
    prediction.sampleTargetParameters(*r, c.samples);
    EXPECT_EQ(params(*r), c.result) << c.samples;
  }
  // The installation's sample count (20: a 4 x 4 grid of 75 by 75 cells):
  // the first of the two midpoints next to the tip.
  prediction.sampleTargetParameters(*r);
  EXPECT_EQ(params(*r), (std::vector<double>{562.5, -37.5}));
  // Three parameters: code 2.
  r->setNumDOFs(3);
  EXPECT_EQ(ErrorNumber([&] { prediction.sampleTargetParameters(*r, 1); }), 50002);
  EXPECT_EQ(ErrorNumber([&] { prediction.sampleTargetParameters(*r, 9); }), 50002);
}

TEST_F(SingleRestrictionTest, DistancePointsMoveOnlyTargetParameters) {
  PosturePrediction prediction(&task_, nullptr);
  arm_->getInnerModel().findRef<DegreeOfFreedom>("J1-z").setCurrentValue(0.2);
  const std::vector<double> joints = Angles(*arm_);
  auto r = onPlane();
  const auto points = prediction.getTargetDistPoints(*r);
  EXPECT_EQ(Angles(*arm_), joints);
  const Point3d tip = arm_->getWorldCoordinates("Tip");
  EXPECT_EQ(points.first, tip);
  // The target side is on the plane, within the tolerance of the tip.
  EXPECT_LE(dist(points.first, points.second), r->getTolerance());
  EXPECT_EQ(points.second.z(), 0.0);

  // A coupling without a target, and one whose target is the plane.
  ForceCouplingRestriction free("Tip", "", ForceCouplingDefinition(Vector3d(0, 0, -1), 10.0));
  free.updateManRef(arm_.get());
  EXPECT_EQ(prediction.getForceCouplingDistPoints(free),
            std::make_pair(Point3d(0, 0, 0), Point3d(0, 0, 0)));
  ForceCouplingRestriction onTarget("Tip", "plane", ForceCouplingDefinition(1));
  onTarget.updateManRef(arm_.get());
  onTarget.updateGeomRef();
  const auto coupled = prediction.getForceCouplingDistPoints(onTarget);
  EXPECT_EQ(coupled.first, tip);
  EXPECT_LE(dist(coupled.first, coupled.second), r->getTolerance());
  EXPECT_EQ(Angles(*arm_), joints);

  FixedPointRestriction fixed("Tip", Point3d(1, 2, 3));
  fixed.updateManRef(arm_.get());
  EXPECT_EQ(prediction.getFixedPointDistPoints(fixed), std::make_pair(tip, Point3d(1, 2, 3)));
}

TEST_F(SingleRestrictionTest, RelativeJointLoadsNeedAForceBasedModel) {
  korvel_test::QuadraticPostureModel smooth("smooth", {{"J1-z", {0.0, 1.0}}});
  EXPECT_TRUE(PosturePrediction(&task_, &smooth).getRelativeJointLoads().empty());
  EXPECT_TRUE(PosturePrediction(nullptr, &smooth).getRelativeJointLoads().empty());
  ForceBasedPostureModel kraft("kraft");
  EXPECT_TRUE(PosturePrediction(nullptr, &kraft).getRelativeJointLoads().empty());
  RestrSet empty;
  EXPECT_EQ(ErrorNumber([&] { PosturePrediction(&empty, &kraft).getRelativeJointLoads(); }), 50052);
  // The arm is no system manikin: the model's own error.
  EXPECT_EQ(ErrorNumber([&] { PosturePrediction(&task_, &kraft).getRelativeJointLoads(); }), 40004);
}

}  // namespace KORVEL_UNITY_ID
