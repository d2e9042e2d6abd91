// The drag-link chain handle on the standard Man: the chain check, the
// restrictions built per element, the weights that reach the solver,
// dragging the right wrist, targets handed on per element, failures that
// free what was built, and the refusal to copy.
#include "ngkernel/interface/inverse_kinematics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::NSPosturePrediction::DirectionRestriction;
using NSCommonCode::NSPosturePrediction::FixedPointRestriction;
using NSCommonCode::NSPosturePrediction::GeometryArchive;
using NSCommonCode::NSPosturePrediction::Restriction;
using NSCommonCode::NSPosturePrediction::StiffDOFRestriction;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::IBodyPoint;
using NSKorvel::NSInterface::IInverseKinematics;
using NSKorvel::NSInterface::IJoint;
using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::Joint;

using Element = IInverseKinematics::DragLinkChainElement;
using Target = IInverseKinematics::DragLinkChainTarget;
using Key = std::pair<int, IInverseKinematics::RestrictionType>;

constexpr double kPi = 3.14159265358979323846;

using interface_test::ErrorOf;

class InverseKinematicsFacadeTest : public ::testing::Test {
 protected:
  InverseKinematicsFacadeTest() {
    NSModelFoundation::NumericalParamFile::resetCache();
    NSCommonCode::PostureModel::resetRegistry();
  }
  ~InverseKinematicsFacadeTest() override {
    NSCommonCode::PostureModel::resetRegistry();
    NSModelFoundation::NumericalParamFile::resetCache();
  }

  BodyPoint& point(const std::string& name) { return man_.findRef<BodyPoint>(name); }
  IJoint joint(const std::string& name) { return IJoint(&man_.findRef<Joint>(name), false); }
  Element element(const std::string& point_name, int mask, bool fix, double angle = kPi / 2,
                  double distance = 1.0) {
    Element e;
    e.bodyPoint = IBodyPoint(&point(point_name), false);
    e.directionMask = mask;
    e.fixPoint = fix;
    e.angleTolerance = angle;
    e.distanceTolerance = distance;
    return e;
  }
  IInverseKinematics chain(const IJoint& start, const std::list<Element>& elements,
                           const std::map<std::string, double>& weights = {},
                           const std::map<std::string, double>& dispersions = {},
                           bool use_model = false) {
    return IInverseKinematics(facade_, start, elements, weights, dispersions, use_model, false);
  }

  korvel_test::StandardBodyInstallation installation_;
  KorvelManikin man_{"Adam", "Man"};
  Manikin facade_{&man_, false};
  const IJoint no_joint_{nullptr, false};
};

TEST_F(InverseKinematicsFacadeTest, TheChainMustHangBelowTheStartJoint) {
  struct Row {
    const char* start;  // "" for a handle without a joint
    const char* point;
    int error;
  };
  const Row rows[] = {
      {"GSR", "GHAR", 0},      // wrist below its shoulder
      {"GSR", "GELR", 0},      // elbow below its shoulder
      {"GSR", "GHAL", 30001},  // the other arm
      {"GELR", "GSR", 30001},  // above the start joint
      {"", "GHAL", 0},         // no joint: no check
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.start) + " " + row.point);
    const IJoint start = *row.start ? joint(row.start) : no_joint_;
    std::string text;
    EXPECT_EQ(ErrorOf(
                  [&] {
                    IInverseKinematics ik(facade_, start, {element(row.point, 0, true)}, {}, {},
                                          false, false);
                  },
                  &text),
              row.error);
    if (row.error != 0) {
      EXPECT_EQ(text, "Ungueltige Kette");
    }
  }
}

TEST_F(InverseKinematicsFacadeTest, TheStartJointHoldsTheDegreesOfFreedomAboveIt) {
  man_.findRef<DegreeOfFreedom>("GLK-y").setCurrentValue(0.1);
  const IInverseKinematics with_joint = chain(joint("GSR"), {element("GHAR", 0, true)});
  std::map<std::string, double> held;
  for (Restriction& r : *with_joint.getRestrictionSet()) {
    if (auto* stiff = dynamic_cast<StiffDOFRestriction*>(&r))
      held[stiff->getDOFName()] = stiff->getValue();
  }
  std::map<std::string, double> expected;
  for (const DegreeOfFreedom& dof :
       man_.findRef<Joint>("GSR").getInfluencingDOFs(DegreeOfFreedom::kPosture)) {
    expected[dof.getName()] = dof.getCurrentValue();
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(expected.count("GLK-y"), 1u);
  EXPECT_EQ(held, expected);
  EXPECT_EQ(held.count("GSR-y"), 0u);  // the shoulder itself moves the wrist

  const IInverseKinematics without = chain(no_joint_, {element("GHAR", 0, true)});
  EXPECT_EQ(without.getRestrictionSet()->size(), 1u);
}

TEST_F(InverseKinematicsFacadeTest, EachElementGetsTheRestrictionsItAsksFor) {
  struct Row {
    double angle;
    double tolerance;  // 1 - cos(angle)
  };
  for (const Row row : {Row{kPi / 2, 1.0}, Row{kPi / 3, 0.5}}) {
    SCOPED_TRACE(row.angle);
    const IInverseKinematics ik =
        chain(no_joint_, {element("GHAR", 7, true, row.angle, 2.5), element("GELR", 0, false),
                          element("GELR", 2, false, row.angle)});
    std::vector<Key> keys;
    for (const auto& entry : ik.getRestrictions()) keys.push_back(entry.first);
    const std::vector<Key> expected_keys = {{0, IInverseKinematics::FIXED_POINT},
                                            {0, IInverseKinematics::TANGENT_DIRECTION},
                                            {0, IInverseKinematics::NORMAL_DIRECTION},
                                            {0, IInverseKinematics::BINORMAL_DIRECTION},
                                            {2, IInverseKinematics::NORMAL_DIRECTION}};
    EXPECT_EQ(keys, expected_keys);
    EXPECT_EQ(ik.getRestrictionSet()->size(), expected_keys.size());

    const auto* fixed = dynamic_cast<FixedPointRestriction*>(
        ik.getRestrictions().at({0, IInverseKinematics::FIXED_POINT}));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getBodyObjectName(), "GHAR");
    EXPECT_EQ(fixed->getTolerance(), 2.5);
    EXPECT_EQ(fixed->getScale(), 2.5);
    for (const auto& entry : ik.getRestrictions()) {
      if (entry.first.second == IInverseKinematics::FIXED_POINT) continue;
      const auto* direction = dynamic_cast<DirectionRestriction*>(entry.second);
      ASSERT_NE(direction, nullptr);
      const std::string& element_point = entry.first.first == 0 ? "GHAR" : "GELR";
      EXPECT_EQ(direction->getBodyObjectName(), point(element_point).getParent().getName());
      EXPECT_EQ(direction->getAxis(), entry.first.second - 1);
      EXPECT_EQ(direction->getApplicationType(), DirectionRestriction::Parallel);
      EXPECT_NEAR(direction->getTolerance(), row.tolerance, 1e-15);
      EXPECT_NEAR(direction->getScale(), row.tolerance, 1e-15);
    }
  }
}

TEST_F(InverseKinematicsFacadeTest, KnownWeightAndDispersionNamesReachTheSolver) {
  man_.getAttrList().addAttribute(
      new NSModelFoundation::StringAttr(NSModelFoundation::kAttrPostureModel, "auto"), true);
  const IInverseKinematics ik =
      chain(joint("GSR"), {element("GHAR", 0, true)}, {{"NoSuchDOF", 9.0}, {"GELR-y", 0.25}},
            {{"GSR-y", 7.0}, {"Nothing", 3.0}}, true);
  const auto* reference = ik.getObject()->getReferenceInformations();
  ASSERT_NE(reference, nullptr);  // the probability-based model steers
  int j = 0, seen = 0;
  for (const DegreeOfFreedom& dof : ik.getObject()->getDOFs()) {
    if (dof.getName() == "GELR-y") {
      EXPECT_EQ(reference->weights(j), 0.25);
      ++seen;
    }
    if (dof.getName() == "GSR-y") {
      EXPECT_EQ(reference->inverseDispersions(j), 7.0);
      ++seen;
    }
    ++j;
  }
  EXPECT_EQ(seen, 2);

  // Without the switch the model is not used.
  const IInverseKinematics no_model = chain(joint("GSR"), {element("GHAR", 0, true)});
  EXPECT_EQ(no_model.getObject()->getReferenceInformations(), nullptr);
}

TEST_F(InverseKinematicsFacadeTest, DraggingTheRightWristReachesTheTarget) {
  const double tolerance = 1.0;
  IInverseKinematics ik = chain(joint("GSR"), {element("GHAR", 0, true, kPi / 2, tolerance)});
  const Point3d shoulder = point("GSR").getWorldCoordinates();
  const Point3d wrist = point("GHAR").getWorldCoordinates();
  Target target;
  target.position = wrist + Vector3d(150, -50, 200);
  ASSERT_LT((target.position - shoulder).length(), (wrist - shoulder).length());  // reachable
  EXPECT_EQ(ik.computeCompletePosture({target}), IInverseKinematics::FULFILLED);
  EXPECT_LE((point("GHAR").getWorldCoordinates() - target.position).length(), tolerance);
  // The shoulder stays where it was: what moves it is held.
  EXPECT_LT((point("GSR").getWorldCoordinates() - shoulder).length(), 1e-9);
}

TEST_F(InverseKinematicsFacadeTest, TargetsGoToTheirElementsAndMissingOnesKeepTheOldOnes) {
  IInverseKinematics ik = chain(
      no_joint_, {element("GHAR", 1, true), element("GELR", 0, false), element("GELR", 0, true)});
  auto fixed = [&](int i) {
    return static_cast<FixedPointRestriction*>(
        ik.getRestrictions().at({i, IInverseKinematics::FIXED_POINT}));
  };
  auto* tangent = static_cast<DirectionRestriction*>(
      ik.getRestrictions().at({0, IInverseKinematics::TANGENT_DIRECTION}));
  Target first, second, third, extra;
  first.position = point("GHAR").getWorldCoordinates();
  first.tangentDirection = Vector3d(0, 3, 4);
  second.position = Point3d(1, 2, 3);  // element 1 has no restriction
  third.position = point("GELR").getWorldCoordinates();
  extra.position = Point3d(7, 7, 7);  // beyond the elements
  ik.computeCompletePosture({first, second, third, extra});
  EXPECT_EQ(fixed(0)->getFixedPoint(), first.position);
  EXPECT_EQ(fixed(2)->getFixedPoint(), third.position);
  EXPECT_NEAR((tangent->getDirection() - Vector3d(0, 0.6, 0.8)).length(), 0, 1e-12);

  Target moved = first;
  moved.position = first.position + Vector3d(0, 0, 10);
  moved.tangentDirection = Vector3d(1, 0, 0);
  ik.computeCompletePosture({moved});
  EXPECT_EQ(fixed(0)->getFixedPoint(), moved.position);
  EXPECT_EQ(tangent->getDirection(), Vector3d(1, 0, 0));
  EXPECT_EQ(fixed(2)->getFixedPoint(), third.position);  // kept
}

// A constructor that fails after building part of the chain leaves nothing
// behind (run under the sanitizer build).  A restriction set listens to the
// geometry archive until it is deleted, which keeps a forgotten set
// reachable for the leak checker, so the archive's listeners are checked.
TEST_F(InverseKinematicsFacadeTest, AFailingConstructorFreesWhatItBuilt) {
  GeometryArchive& archive = GeometryArchive::getInstance();
  ASSERT_FALSE(archive.hasListeners());
  {
    const IInverseKinematics built = chain(joint("GSR"), {element("GHAR", 0, true)});
    EXPECT_TRUE(archive.hasListeners());  // the check can see a set
  }
  EXPECT_FALSE(archive.hasListeners());
  struct Row {
    const char* what;
    std::list<Element> elements;
    int error;
  };
  Element no_point = element("GHAR", 0, true);
  no_point.bodyPoint = IBodyPoint(nullptr, false);
  const Row rows[] = {
      {"distance 0", {element("GHAR", 7, true), element("GELR", 0, true, kPi / 2, 0.0)}, 50043},
      {"negative distance", {element("GHAR", 0, true, kPi / 2, -1.0)}, 50043},
      {"angle 0", {element("GHAR", 0, true), element("GHAR", 1, false, 0.0)}, 50043},
      {"no body point", {element("GHAR", 0, true), no_point}, 90011},
      {"nothing to move", {element("GHAR", 0, false)}, 130002},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ErrorOf([&] { chain(joint("GSR"), row.elements); }), row.error);
    EXPECT_FALSE(archive.hasListeners());
  }
}

TEST_F(InverseKinematicsFacadeTest, HandlesAreNeitherCopiedNorAssigned) {
  IInverseKinematics built = chain(joint("GSR"), {element("GHAR", 0, true)});
  IInverseKinematics other(nullptr, false);
  std::string text;
  EXPECT_EQ(ErrorOf([&] { IInverseKinematics copy(built); }, &text), 20003);
  EXPECT_EQ(text, "Trying to create an uncreateable object");
  EXPECT_EQ(ErrorOf([&] { IInverseKinematics copy(other); }), 20003);
  auto* solver = built.getObject();
  EXPECT_EQ(ErrorOf([&] { other = built; }), 20003);
  EXPECT_EQ(ErrorOf([&] { built = other; }), 20003);
  EXPECT_EQ(built.getObject(), solver);
  EXPECT_EQ(other.getObject(), nullptr);
  const IInverseKinematics& same = built;
  built = same;  // does nothing
  EXPECT_EQ(built.getObject(), solver);
}

}  // namespace KORVEL_UNITY_ID
