// A manikin seated by its H-point keeps its pelvis square to the seat: the
// standard Man sits with his H-point held and reaches forward across his
// body, and the pelvis's turn and sideways tilt are measured from the hip
// joint centres in the world (the line from the right to the left hip joint
// against the y axis), not from its degrees of freedom.  Left free, the
// pelvis turns and tilts by some 20 degrees for this reach.  Every shipped
// seated posture model holds it; a task with a pelvis rotation restriction
// decides for itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/pelvis_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "testsupport/standard_body_installation.h"
#include "testsupport/standard_man_task.h"

namespace KORVEL_UNITY_ID {

using namespace NSCommonCode::NSPosturePrediction;
using korvel_test::kManDeg;
using korvel_test::ManTask;
using NSCommonCode::PostureModel;

class SeatedPelvis : public ::testing::Test {
 protected:
  SeatedPelvis() : installation_(true) {
    NSModelFoundation::NumericalParamFile::resetCache();
    PostureModel::resetRegistry();
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
  }
  ~SeatedPelvis() override {
    PostureModel::resetRegistry();
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
    NSModelFoundation::NumericalParamFile::resetCache();
  }
  korvel_test::StandardBodyInstallation installation_;
};

// The Man seated (hips and knees 90 degrees flexed, the rest the model's
// neutral posture) with the model `model`, his H-point held where it is,
// the pre-adjustment point; the right grasping point across the body,
// 450 mm forward of the right shoulder, 450 mm to its left and 50 mm below
// it.
ManTask SeatedReach(const std::string& model_name) {
  ManTask t;
  t.man = std::make_unique<NSKorvel::KorvelManikin>("M", "Man");
  PostureModel& model = *PostureModel::find(model_name);
  model.setNeutralPosture(*t.man);
  for (const char* side : {"R", "L"}) {
    t.dof(std::string("GHU") + side + "-z").setCurrentValue(90 * kManDeg);
    t.dof(std::string("GKN") + side + "-y").setCurrentValue(90 * kManDeg);
  }
  const std::string seated = "Seated-" + model_name;
  auto& postures = PostureModel::getPreAdjustmentPostureList();
  if (!postures.contains(seated))
    postures.add(seated, new NSModelFoundation::Posture(*t.man, false));
  t.attribute(NSModelFoundation::kAttrPostureModel, model_name);
  t.attribute(NSModelFoundation::kAttrPreadjustmentPosture, seated);
  t.attribute(NSModelFoundation::kAttrPreadjustmentPoint, NSModelFoundation::kHPointName);
  t.task = std::make_unique<RestrSet>();
  t.task->setManikin(t.man.get());
  t.fix(NSModelFoundation::kHPointName);
  t.shoulder = t.world("GSR");
  t.hand = new FixedPointRestriction("RG1R_0_6", t.shoulder + Vector3d(450, 450, -50));
  t.task->addRestriction(t.hand);
  for (Restriction& r : *t.task) r.setTolerance(korvel_test::kManTolerance);
  return t;
}

// The pelvis's turn about the vertical and its sideways tilt, in degrees,
// from the hip joint centres.
struct Square {
  double yaw, roll;
};
Square PelvisOf(const ManTask& t) {
  const Vector3d across = t.world("GHUL") - t.world("GHUR");
  return {std::atan2(-across.x(), across.y()) / kManDeg,
          std::atan2(across.z(), std::hypot(across.x(), across.y())) / kManDeg};
}

TEST_F(SeatedPelvis, EverySeatedModelKeepsThePelvisSquareToTheSeat) {
  for (const char* model : {"auto", "h30", "h30_250", "h30_350"}) {
    SCOPED_TRACE(model);
    ManTask t = SeatedReach(model);
    PosturePrediction pp(t.task.get(), PostureModel::find(model));
    const int result = pp.computeCompletePosture();
    EXPECT_TRUE(result == 0 || result == 2) << result;
    EXPECT_LT((t.world("RG1R_0_6") - t.hand->getFixedPoint()).length(), 1.0);
    const Square p = PelvisOf(t);
    EXPECT_LE(std::fabs(p.yaw), 5.0);
    EXPECT_LE(std::fabs(p.roll), 5.0);
  }
}

// A pelvis rotation restriction is the task's word on the pelvis: holding
// only its forward tilt leaves the turn and the sideways tilt to the
// computation, and the far reach turns the pelvis; holding all three keeps
// the turn the restriction names.
TEST_F(SeatedPelvis, APelvisRotationRestrictionDecides) {
  {
    ManTask t = SeatedReach("auto");
    const double tilt = t.dof("GHZ-z").getCurrentValue();
    t.task->addRestriction(new PelvisRotationRestriction(0, false, 0, false, tilt, true));
    PosturePrediction pp(t.task.get(), PostureModel::find("auto"));
    pp.computeCompletePosture();
    EXPECT_GT(std::fabs(PelvisOf(t).yaw), 5.0);
  }
  {
    ManTask t = SeatedReach("auto");
    t.task->addRestriction(new PelvisRotationRestriction(-10 * kManDeg, true, 0, true,
                                                         t.dof("GHZ-z").getCurrentValue(), true));
    PosturePrediction pp(t.task.get(), PostureModel::find("auto"));
    pp.computeCompletePosture();
    EXPECT_NEAR(std::fabs(PelvisOf(t).yaw), 10.0, 0.5);
  }
}

}  // namespace KORVEL_UNITY_ID
