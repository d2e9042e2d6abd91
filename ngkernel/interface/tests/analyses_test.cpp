// The analysis facades: the values of their enumerations, and what copying
// an owning handle does to the kernel object (a deep copy of a force
// analysis, a refused collision test, a semi-automatic grasp that cannot be
// copied) on the standard Man.
#include "ngkernel/interface/analyses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/common_code_exception.h"
#include "ngkernel/common_code/ergonomics/tests/man_force_installation.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::CollisionTest;
using NSCommonCode::HandPosture;
using NSCommonCode::NSPosturePrediction::SemiAutoGrasp;
using NSKorvel::ForceAnalysis;
using NSKorvel::NSInterface::ICollisionTest;
using NSKorvel::NSInterface::IForceAnalysis;
using NSKorvel::NSInterface::IHandPosture;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IPosturePrediction;
using NSKorvel::NSInterface::ISemiAutoGrasp;
using NSModelFoundation::Joint;
using NSModelFoundation::TriangleMesh;

using interface_test::ErrorOf;

// One triangle (world coordinates).
TriangleMesh Triangle(const Point3d& a, const Point3d& b, const Point3d& c) {
  TriangleMesh mesh;
  mesh.points = {a, b, c};
  mesh.triangles.push_back({});
  mesh.triangles.back().vertex2 = 1;
  mesh.triangles.back().vertex3 = 2;
  return mesh;
}

TEST(AnalysisEnumerations, HaveTheFlatInterfacesValues) {
  // The posture results in the order of the move diagnostics OK, internal
  // error, maximum iterations, task not fulfilled, self penetration.
  const std::vector<std::pair<IPosturePrediction::Result, int>> results = {
      {IPosturePrediction::POSTURE_COMPUTED, 0},
      {IPosturePrediction::INTERNAL_ERROR, 1},
      {IPosturePrediction::MAX_ITERATIONS_REACHED, 2},
      {IPosturePrediction::TASK_NOT_FULFILLED, 3},
      {IPosturePrediction::SELF_PENETRATION, 4}};
  for (const auto& [result, value] : results) EXPECT_EQ(static_cast<int>(result), value);

  EXPECT_EQ(static_cast<int>(IHandPosture::LEFT_HAND), 0);
  EXPECT_EQ(static_cast<int>(IHandPosture::RIGHT_HAND), 1);

  // Each grasp type, its number, and the kernel's grasp type of that number
  // (the kernel hand posture takes the number unchanged).
  struct Grasp {
    IHandPosture::GraspType type;
    int value;
    HandPosture::GraspType kernel;
  };
  const std::vector<Grasp> grasps = {
      {IHandPosture::MITTEN_LIKE_LONG, 0, HandPosture::StretchedHand},
      {IHandPosture::MITTEN_LIKE_FIRMLY, 1, HandPosture::GraspFirmly},
      {IHandPosture::MITTEN_LIKE_SOFTLY, 2, HandPosture::GraspSoftly},
      {IHandPosture::MITTEN_LIKE_PUSH, 3, HandPosture::Press},
      {IHandPosture::MITTEN_LIKE_PULL, 4, HandPosture::Pull},
      {IHandPosture::TOUCH_W_INDEXFINGER_1, 5, HandPosture::TouchWithIndexFingerA},
      {IHandPosture::TOUCH_W_INDEXFINGER_2, 6, HandPosture::TouchWithIndexFingerB},
      {IHandPosture::TOUCH_W_2_FINGERS_1, 7, HandPosture::TouchWithTwoFingersA},
      {IHandPosture::TOUCH_W_2_FINGERS_2, 8, HandPosture::TouchWithTwoFingersB},
      {IHandPosture::TOUCH_W_3_FINGERS_1, 9, HandPosture::TouchWithThreeFingersA},
      {IHandPosture::TOUCH_W_3_FINGERS_2, 10, HandPosture::TouchWithThreeFingersB},
      {IHandPosture::TOUCH_W_THUMB, 11, HandPosture::TouchWithThumb},
      {IHandPosture::TOUCH_W_HAND_1, 12, HandPosture::TouchWithHandA},
      {IHandPosture::TOUCH_W_HAND_2, 13, HandPosture::TouchWithHandB},
      {IHandPosture::TOUCH_W_HAND_3, 14, HandPosture::TouchWithHandC},
      {IHandPosture::GRASP_W_2_FINGERS_1, 15, HandPosture::GripWithTwoFingersA},
      {IHandPosture::GRASP_W_2_FINGERS_2, 16, HandPosture::GripWithTwoFingersB},
      {IHandPosture::GRASP_W_3_FINGERS_1, 17, HandPosture::GripWithThreeFingersA},
      {IHandPosture::GRASP_W_3_FINGERS_2, 18, HandPosture::GripWithThreeFingersB},
      {IHandPosture::GRASP_W_4_FINGERS_1, 19, HandPosture::GripWithFourFingersA},
      {IHandPosture::GRASP_W_4_FINGERS_2, 20, HandPosture::GripWithFourFingersB},
      {IHandPosture::GRASP_W_5_FINGERS_1, 21, HandPosture::GripWithFiveFingersA},
      {IHandPosture::GRASP_W_5_FINGERS_2, 22, HandPosture::GripWithFiveFingersB},
      {IHandPosture::GRASP_W_HAND, 23, HandPosture::GripWithHand},
      {IHandPosture::SURROUND_W_2_FINGERS, 24, HandPosture::SurroundWithTwoFingers},
      {IHandPosture::SURROUND_W_3_FINGERS, 25, HandPosture::SurroundWithThreeFingers},
      {IHandPosture::SURROUND_W_4_FINGERS, 26, HandPosture::SurroundWithFourFingers},
      {IHandPosture::SURROUND_W_5_FINGERS, 27, HandPosture::SurroundWithFiveFingers},
      {IHandPosture::SURROUND_W_HAND, 28, HandPosture::SurroundWithHand}};
  ASSERT_EQ(grasps.size(), 29u);
  for (const Grasp& g : grasps) {
    EXPECT_EQ(static_cast<int>(g.type), g.value);
    EXPECT_EQ(static_cast<int>(g.kernel), g.value);
  }

  // The grasp results as the kernel grasp returns them.
  EXPECT_EQ(static_cast<int>(ISemiAutoGrasp::GRASPED), 0);
  EXPECT_EQ(static_cast<int>(ISemiAutoGrasp::OUT_OF_REACH), 1);
  EXPECT_EQ(static_cast<int>(ISemiAutoGrasp::HAND_STEPS_FAILED), 2);
  EXPECT_EQ(static_cast<int>(ISemiAutoGrasp::NO_MANIKIN), 3);
}

// ---------------------------------------------------------------- force

class ForceAnalysisFacadeTest : public ::testing::Test {
 protected:
  IJoint joint(const std::string& name) { return IJoint(man_->find<Joint>(name), false); }
  // A joint of the Man for which the strength files hold no block.
  IJoint jointWithoutData() {
    std::istringstream names(ergonomics_testing::ManForceInstallation::strengthJoints());
    std::vector<std::string> with_data = {"GELR", "GKNR"};
    for (std::string name; names >> name;) with_data.push_back(name);
    for (auto it = man_->getInnerModel().begin<Joint>(); it != man_->getInnerModel().end<Joint>();
         ++it) {
      if (std::find(with_data.begin(), with_data.end(), it->getName()) == with_data.end()) {
        return IJoint(&*it, false);
      }
    }
    ADD_FAILURE() << "every joint has strength data";
    return IJoint(nullptr, false);
  }

  ergonomics_testing::ManForceInstallation installation_;
  std::unique_ptr<NSKorvel::KorvelManikin> man_ =
      ergonomics_testing::ManForceInstallation::makeMan();
};

// A copy owns an analysis of its own: it answers as the source did after
// the source and its analysis are gone; assignment makes another one.
TEST_F(ForceAnalysisFacadeTest, CopiesOwnCopiesThatOutliveTheSource) {
  IJoint elbow = joint("GELR");
  const Vector3d axis(0.0, 1.0, 0.0);
  auto source = std::make_unique<IForceAnalysis>(new ForceAnalysis(*man_, 0), true);
  const double max_max = source->getMaxMaxMoment(elbow);
  const double maximum = source->getMaximumMoment(elbow, axis);
  const Vector3d weight = source->getForceBasedMoment(elbow);
  ASSERT_GT(max_max, 0.0);
  ASSERT_GT(weight.length(), 0.0);

  IForceAnalysis copy(*source);
  ASSERT_NE(copy.getObject(), nullptr);
  EXPECT_NE(copy.getObject(), source->getObject());
  IForceAnalysis assigned(nullptr, false);
  assigned = copy;
  EXPECT_NE(assigned.getObject(), copy.getObject());
  EXPECT_NE(assigned.getObject(), nullptr);
  source.reset();

  for (const IForceAnalysis* analysis : {&copy, &assigned}) {
    EXPECT_DOUBLE_EQ(analysis->getMaxMaxMoment(elbow), max_max);
    EXPECT_DOUBLE_EQ(analysis->getMaximumMoment(elbow, axis), maximum);
  }
  const Vector3d again = copy.getForceBasedMoment(elbow);
  EXPECT_DOUBLE_EQ(again.x(), weight.x());
  EXPECT_DOUBLE_EQ(again.y(), weight.y());
  EXPECT_DOUBLE_EQ(again.z(), weight.z());

  // A non-owning handle shares.
  const IForceAnalysis shared(copy.getObject(), false);
  EXPECT_EQ(IForceAnalysis(shared).getObject(), copy.getObject());
}

TEST_F(ForceAnalysisFacadeTest, MissingDataAndMissingJointsAreReported) {
  const IForceAnalysis analysis(new ForceAnalysis(*man_, 0), true);
  IJoint without = jointWithoutData();
  ASSERT_TRUE(without.isValid());
  EXPECT_EQ(ErrorOf([&] { analysis.getMaxMaxMoment(without); }), 90017);
  IJoint none(nullptr, false);
  EXPECT_EQ(ErrorOf([&] { analysis.getMaxMaxMoment(none); }), 90014);
  EXPECT_EQ(ErrorOf([&] { analysis.getMaximumMoment(none, Vector3d(1, 0, 0)); }), 90014);
}

// ------------------------------------------------- collision test, grasp

class OwningAnalysisHandleTest : public ::testing::Test {
 protected:
  OwningAnalysisHandleTest() {
    NSModelFoundation::NumericalParamFile::resetCache();
    NSCommonCode::PostureModel::resetRegistry();
  }
  ~OwningAnalysisHandleTest() override { NSCommonCode::PostureModel::resetRegistry(); }

  // A collision test owning one mesh, so that two handles deleting it would
  // show as a double delete.
  static CollisionTest* TestWithMesh() {
    auto* test = new CollisionTest;
    test->addCollisionMesh(
        "Plate", new TriangleMesh(Triangle(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0))));
    return test;
  }
  // A grasp of the right hand of a small triangle in front of the Man.
  SemiAutoGrasp* NewGrasp() {
    return new SemiAutoGrasp(
        man_, 1, nullptr,
        Triangle(Point3d(400, -200, 1000), Point3d(410, -200, 1000), Point3d(400, -190, 1000)));
  }

  korvel_test::StandardBodyInstallation installation_;
  NSKorvel::KorvelManikin man_{"Adam", "Man"};
};

// An owning collision test cannot be copied or assigned from; the target of
// a refused assignment keeps its own test.  A non-owning one shares.
TEST_F(OwningAnalysisHandleTest, OwningCollisionTestIsNotCopiedNonOwningIsShared) {
  const ICollisionTest owning(TestWithMesh(), true);
  EXPECT_EQ(ErrorOf([&] { ICollisionTest copy(owning); }), 20003);
  ICollisionTest target(TestWithMesh(), true);
  CollisionTest* const own = target.getObject();
  EXPECT_EQ(ErrorOf([&] { target = owning; }), 20003);
  EXPECT_EQ(target.getObject(), own);
  const ICollisionTest& same = target;
  target = same;  // self-assignment of an owning handle does nothing
  EXPECT_EQ(target.getObject(), own);

  CollisionTest kept;
  const ICollisionTest shared(&kept, false);
  EXPECT_EQ(ICollisionTest(shared).getObject(), &kept);
  target = shared;  // deletes its own test, then shares
  EXPECT_EQ(target.getObject(), &kept);
}

// The kernel grasp cannot be copied: the copy constructor lets the kernel's
// exception through, assignment converts it after deleting the target's
// own grasp and leaves the target empty.
TEST_F(OwningAnalysisHandleTest, SemiAutoGraspCopiesFailAndAssignmentLeavesTheTargetEmpty) {
  const ISemiAutoGrasp source(NewGrasp(), true);
  try {
    ISemiAutoGrasp copy(source);
    ADD_FAILURE() << "copied";
  } catch (const NSCommonCode::CommonCodeException& e) {
    EXPECT_EQ(e.getErrorNum(), 30007);
  }

  auto target = std::make_unique<ISemiAutoGrasp>(NewGrasp(), true);
  EXPECT_EQ(ErrorOf([&] { *target = source; }), 30007);
  EXPECT_FALSE(target->isValid());
  target.reset();  // deletes nothing (the sanitizer build would see it)

  // A non-owning source is shared.
  const ISemiAutoGrasp shared(source.getObject(), false);
  ISemiAutoGrasp other(nullptr, false);
  other = shared;
  EXPECT_EQ(other.getObject(), source.getObject());
  EXPECT_EQ(ISemiAutoGrasp(shared).getObject(), source.getObject());
  EXPECT_TRUE(source.isValid());
}

}  // namespace KORVEL_UNITY_ID
