// The alignment restriction: its value table, exact derivatives (also for
// coinciding points), binding, the operations it refuses and its order.
#include "ngkernel/common_code/posture_prediction/restrictions/alignment_restriction.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/restriction_check.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

class AlignmentTest : public ::testing::Test {
 protected:
  AlignmentTest() : manikin_(MakeManikin()) {
    NSModelFoundation::NumericalParamFile::resetCache();
    first_ = &AddPoint(*manikin_, "BEC", "P1", Point3d(0, 0, 0));
    second_ = &AddPoint(*manikin_, "BEC", "P2", Point3d(0, 0, 2));
  }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
  BodyPoint* first_;
  BodyPoint* second_;
};

TEST_F(AlignmentTest, ValueTable) {
  // Both points on BEC, whose frame is the world's in the zero posture: the
  // local offset is the world vector from P1 to P2.
  const Point3d origin = first_->getWorldCoordinates();
  struct Case {
    Vector3d direction;
    Point3d second;
    double value;
  };
  const Case cases[] = {
      {Vector3d(0, 0, 1), Point3d(0, 0, 2), 0.0},
      {Vector3d(0, 0, 1), Point3d(1, 0, 0), 1000.0},
      {Vector3d(0, 0, 1), Point3d(0, 0, -1), 2000.0},
      // Not normalised: 1000 * (1 - 2 cos 0).
      {Vector3d(0, 0, 2), Point3d(0, 0, 3), -1000.0},
      // 45 degrees.
      {Vector3d(1, 0, 0), Point3d(1, 5, 1) - Vector3d(0, 5, 0), 1000.0 * (1 - std::sqrt(0.5))},
  };
  for (const Case& c : cases) {
    AlignmentRestriction r("P1", "P2", c.direction);
    r.updateManRef(manikin_.get());
    second_->setLocalCoordinates(c.second);
    const Point3d p2 = second_->getWorldCoordinates();
    ASSERT_NEAR(p2.x() - origin.x(), c.second.x(), 1e-12);
    ASSERT_NEAR(p2.z() - origin.z(), c.second.z(), 1e-12);
    ASSERT_EQ(r.getValues().size(), 1u);
    EXPECT_NEAR(r.getValues()[0], c.value, 1e-9) << c.second.x() << " " << c.second.z();
  }
  AlignmentRestriction r("P1", "P2", Vector3d(0, 0, 1));
  r.updateManRef(manikin_.get());
  second_->setLocalCoordinates(Point3d(0, 0, 2));
  EXPECT_EQ(r.getBounds(), (BoundVector{{0, 0}}));
  EXPECT_EQ(r.getNumOfValues(), 1);
  EXPECT_TRUE(r.isFulfilled());
  second_->setLocalCoordinates(Point3d(1, 0, 0));
  EXPECT_FALSE(r.isFulfilled());
}

// Coinciding points give the right-angle value and no slope instead of 0/0.
TEST_F(AlignmentTest, CoincidingPointsGiveTheRightAngleValue) {
  second_->setLocalCoordinates(first_->getLocalCoordinates());
  AlignmentRestriction r("P1", "P2", Vector3d(0, 0, 1));
  r.updateManRef(manikin_.get());
  ASSERT_EQ(r.getValues().size(), 1u);
  EXPECT_EQ(r.getValues()[0], 1000.0);
  const DOFSet dofs = PostureDOFs(*manikin_);
  for (const auto& entry : r.getDerivatives(dofs)) {
    ASSERT_EQ(entry.second.size(), 1u);
    EXPECT_EQ(entry.second[0], 0.0) << entry.first.getName();
  }
}

TEST_F(AlignmentTest, DerivativesMatchDifferences) {
  NarrowTranslation(*manikin_);
  const DOFSet dofs = PostureDOFs(*manikin_);
  // The values are a thousand times a cosine: the floor of the comparison
  // scales with them (translations move both points alike, so their exact
  // derivative 0 meets a difference quotient of rounding noise).
  korvel_test::RestrictionCheckOptions options;
  options.diff.abs_floor = 1e-2;
  for (const Vector3d& direction :
       {Vector3d(0, 0, 1), Vector3d(std::sin(0.3), 0, std::cos(0.3)), Vector3d(1, -2, 0.5)}) {
    AlignmentRestriction r("GHZ", "Head", direction);
    r.updateManRef(manikin_.get());
    ASSERT_EQ(r.getStatus(manikin_.get()), 0);
    EXPECT_TRUE(korvel_test::DerivativesMatchValues(r, dofs, options));
  }
  // Points on different branches: the trunk and the left shank.
  AlignmentRestriction legs("Head", "LAnkle", Vector3d(0, 1, 0));
  legs.updateManRef(manikin_.get());
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(legs, dofs, options));
  // Every degree of freedom that moves either point, and only posture ones.
  const DOFSet influencing = legs.getInfluencingDOFs();
  EXPECT_EQ(influencing.count(DOF(*manikin_, "LWS-x")), 1u);
  EXPECT_EQ(influencing.count(DOF(*manikin_, "KneeL-y")), 1u);
  EXPECT_EQ(influencing.count(DOF(*manikin_, "KneeR-y")), 0u);
  for (const DegreeOfFreedom& dof : influencing) {
    EXPECT_EQ(dof.getType(), DegreeOfFreedom::kPosture) << dof.getName();
  }
}

TEST_F(AlignmentTest, BindingAndItsErrors) {
  AlignmentRestriction r("GHZ", "Nowhere", Vector3d(0, 0, 1));
  EXPECT_EQ(PPError([&] { r.getValues(); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.getDerivatives({}); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.getInfluencingDOFs(); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.isRelevantForLowerHalf(); }),
            (std::make_pair(50002L, std::string("AlignmentRestriction"))));
  r.updateManRef(manikin_.get());
  EXPECT_EQ(r.getStatus(manikin_.get()), 2);
  EXPECT_EQ(PPError([&] { r.getValues(); }).first, 50001);

  // Lower half: a point on "STE" or "BEC" (of this fixture, whose legs are
  // no "C_LLEG"/"C_RLEG") in either place.
  AlignmentRestriction legs("Head", "LAnkle", Vector3d(0, 0, 1));
  legs.updateManRef(manikin_.get());
  EXPECT_EQ(legs.getStatus(manikin_.get()), 0);
  EXPECT_FALSE(legs.isRelevantForLowerHalf());
  AlignmentRestriction second("Head", "P1", Vector3d(0, 0, 1));
  second.updateManRef(manikin_.get());
  EXPECT_TRUE(second.isRelevantForLowerHalf());
  AlignmentRestriction first("GHZ", "Head", Vector3d(0, 0, 1));
  first.updateManRef(manikin_.get());
  EXPECT_TRUE(first.isRelevantForLowerHalf());
  legs.updateManRef(nullptr);
  EXPECT_EQ(legs.getStatus(nullptr), 2);
}

TEST_F(AlignmentTest, LivesInMemoryOnly) {
  AlignmentRestriction r("GHZ", "Head", Vector3d(0, 0, 1));
  EXPECT_EQ(PPError([&] { SaveToString(r, ModelFile::Plain); }).first, 50002);
  EXPECT_EQ(PPError([&] { delete r.clone(); }).first, 50002);
  korvel_test::XmlDocument doc(
      "<BAlignmentRestriction><BRestriction State=\"1\" Condition=\"\" Dispersion=\"0\"/>"
      "</BAlignmentRestriction>");
  const NSModelFoundation::IModelNode node(doc.element());
  EXPECT_EQ(PPError([&] { r.restore(node); }).first, 50002);
  EXPECT_EQ(PPError([&] { delete AlignmentRestriction::create(node, ""); }),
            (std::make_pair(50063L, std::string("AlignmentRestriction"))));
  EXPECT_EQ(r.getTolerance(), 1e-4);
}

TEST_F(AlignmentTest, OrdersByPointNamesThenCreation) {
  AlignmentRestriction a("GHZ", "Head", Vector3d(0, 0, 1));
  AlignmentRestriction b("GHZ", "Head", Vector3d(1, 0, 0));
  AlignmentRestriction c("GHZ", "PTN", Vector3d(0, 0, 1));
  AlignmentRestriction d("Head", "Z", Vector3d(0, 0, 1));
  std::set<const Restriction*, Restriction::LessRestrPointer> set{&c, &b, &d, &a};
  EXPECT_EQ(std::vector<const Restriction*>(set.begin(), set.end()),
            (std::vector<const Restriction*>{&a, &b, &c, &d}));
  EXPECT_FALSE(a.lessThan(a));
}

}  // namespace KORVEL_UNITY_ID
