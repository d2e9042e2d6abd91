// The direction restriction and the body-part binding it inherits: value
// table, exact derivatives for every axis and type, the constructor's
// checks, persistence and order.
#include "ngkernel/common_code/posture_prediction/restrictions/direction_restriction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/restriction_check.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::AbstractBodyPart;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

// Checks a restriction that compares one axis of a body part's frame with a direction. Each case
// names a part, an axis index, a direction and a type, binds it with updateManRef and then asks
// for values, derivatives or influencing degrees of freedom. With a unit direction, type 0 yields
// 1 minus the dot product of axis and direction, and type 1 yields that dot product squared.
// Binding has to come first, because these queries throw while no body part is bound. The fixture
// builds a new manikin per test, so a binding or posture does not carry over.
class DirectionTest : public ::testing::Test {
 protected:
  DirectionTest() : manikin_(MakeManikin()) { NSModelFoundation::NumericalParamFile::resetCache(); }

  // Declared before the manikin, so it is constructed first and destroyed last.
  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(DirectionTest, ValueTable) {
  // The trunk's frame is the world's in the zero posture.
  const auto& trunk = manikin_->getInnerModel().findRef<AbstractBodyPart>("Trunk");
  // The expected values below are worked out from the world axes, so the test stops here if the
  // frame is turned.
  ASSERT_EQ(trunk.getCoordSys().getZAxis(), Vector3d(0, 0, 1));
  struct Case {
    int axis;
    Vector3d direction;
    int type;
    double value;
  };
  // Examples: axis x with (1, 1, 0) has the dot product 0.7071, and type 1 squares it to 0.5. Axis
  // y with (0, -3, 0) gives -1, squared 1, so type 1 ignores the sense of the direction. Axis z
  // with (0, 0, -1) gives 1 - (-1) = 2, the largest type 0 value for a unit direction.
  const Case cases[] = {
      {2, Vector3d(0, 0, 1), 0, 0.0},  {2, Vector3d(0, 0, -1), 0, 2.0},
      {2, Vector3d(1, 0, 0), 0, 1.0},  {2, Vector3d(1, 0, 0), 1, 0.0},
      {2, Vector3d(0, 0, 5), 0, 0.0},  {0, Vector3d(1, 1, 0), 1, 0.5},
      {1, Vector3d(0, -3, 0), 1, 1.0}, {1, Vector3d(0, 1, 1), 0, 1.0 - std::sqrt(0.5)},
  };
  for (const Case& c : cases) {
    DirectionRestriction r("Trunk", c.axis, c.direction, c.type);
    r.updateManRef(manikin_.get());
    ASSERT_EQ(r.getStatus(manikin_.get()), 0);
    ASSERT_EQ(r.getValues().size(), 1u);
    EXPECT_NEAR(r.getValues()[0], c.value, 1e-15) << c.axis << " " << c.type;
    // The squared error is the value itself.
    EXPECT_EQ(r.getSqrError(), r.getValues()[0]);
  }
  // This one is never bound: bounds, value count and tolerance are available without a manikin.
  // The bounds {0, 0} ask for a value of 0, which means parallel for type 0 and perpendicular for
  // type 1.
  DirectionRestriction r("Trunk", 2, Vector3d(0, 0, 1), 0);
  EXPECT_EQ(r.getBounds(), (BoundVector{{0, 0}}));
  EXPECT_EQ(r.getNumOfValues(), 1);
  EXPECT_EQ(r.getTolerance(), 1e-4);
}

TEST_F(DirectionTest, ConstructorNormalisesAndChecks) {
  DirectionRestriction r("Trunk", 2, Vector3d(0, 0, 5), 0);
  EXPECT_EQ(r.getDirection(), Vector3d(0, 0, 1));
  // updateDirection normalises like the constructor: (3, 0, 4) has length 5 and becomes (0.6, 0,
  // 0.8).
  r.updateDirection(Vector3d(3, 0, 4));
  EXPECT_NEAR(r.getDirection().x(), 0.6, 1e-15);
  EXPECT_EQ(r.getDirection().y(), 0.0);
  EXPECT_NEAR(r.getDirection().z(), 0.8, 1e-15);
  // The pairs are axis and type. Each one breaks a single range, axis 0..2 or type 0..1, at its
  // lower or upper end.
  for (const auto& bad :
       {std::make_pair(3, 0), std::make_pair(-1, 0), std::make_pair(0, 2), std::make_pair(1, -1)}) {
    EXPECT_EQ(
        PPError([&] { DirectionRestriction("Trunk", bad.first, Vector3d(0, 0, 1), bad.second); }),
        (std::make_pair(50006L, std::string("DirectionRestriction"))));
  }
}

TEST_F(DirectionTest, DerivativesMatchDifferences) {
  NarrowTranslation(*manikin_);
  const DOFSet dofs = PostureDOFs(*manikin_);
  for (int axis = 0; axis < 3; ++axis) {
    for (int type = 0; type < 2; ++type) {
      // No component of (1, -2, 3) is zero and none equals another, so a mixed-up axis or
      // component changes the result.
      DirectionRestriction r("Trunk", axis, Vector3d(1, -2, 3), type);
      r.updateManRef(manikin_.get());
      EXPECT_TRUE(korvel_test::DerivativesMatchValues(r, dofs)) << axis << " " << type;
      // The gradient of the "squared error" is the value's derivative.
      const DerivativeMap d = r.getDerivatives(dofs);
      // getSqrError returns the plain value, so its gradient must not carry the factor 2 * value
      // that a true square would have.
      const GradientMap g = r.getSqrErrorDer(dofs);
      // With equal sizes, and at() throwing on a missing key, the loop below proves that both maps
      // hold the same degrees of freedom.
      ASSERT_EQ(g.size(), d.size());
      for (const auto& entry : d) EXPECT_EQ(g.at(entry.first), entry.second[0]);
    }
  }
  // A leg part, moved by the hip and the knee.
  DirectionRestriction shank("LShank", 2, Vector3d(1, 1, 0), 0);
  shank.updateManRef(manikin_.get());
  EXPECT_TRUE(korvel_test::DerivativesMatchValues(shank, dofs));
  const DerivativeMap d = shank.getDerivatives(dofs);
  // Two derivatives that are both zero would also match, so the knee's entry has to be non-zero.
  EXPECT_NE(d.at(DOF(*manikin_, "KneeL-y"))[0], 0.0);
}

// A part name that the manikin lacks is not rejected by the constructor or by updateManRef. It
// shows up as status 2, and queries that need the body part throw.
TEST_F(DirectionTest, UnboundAndLowerHalf) {
  DirectionRestriction r("Nowhere", 2, Vector3d(0, 0, 1), 0);
  EXPECT_EQ(PPError([&] { r.getValues(); }),
            (std::make_pair(50001L, std::string("DirectionRestriction"))));
  EXPECT_EQ(PPError([&] { r.getDerivatives({}); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.getInfluencingDOFs(); }).first, 50001);
  EXPECT_EQ(PPError([&] { r.isRelevantForLowerHalf(); }),
            (std::make_pair(50002L, std::string("DirectionRestriction"))));
  r.updateManRef(manikin_.get());
  EXPECT_EQ(r.getStatus(manikin_.get()), 2);
  DirectionRestriction bec("BEC", 0, Vector3d(1, 0, 0), 0);
  bec.updateManRef(manikin_.get());
  EXPECT_TRUE(bec.isRelevantForLowerHalf());
  DirectionRestriction trunk("Trunk", 0, Vector3d(1, 0, 0), 0);
  trunk.updateManRef(manikin_.get());
  EXPECT_FALSE(trunk.isRelevantForLowerHalf());
  const DOFSet influencing = trunk.getInfluencingDOFs();
  // Only joints that move the part count: LWS-x turns the trunk, while the left knee does not.
  EXPECT_EQ(influencing.count(DOF(*manikin_, "LWS-x")), 1u);
  EXPECT_EQ(influencing.count(DOF(*manikin_, "KneeL-y")), 0u);
}

TEST_F(DirectionTest, SavesAndRestoresItsElement) {
  DirectionRestriction r("Trunk", 1, Vector3d(0.1, 0.2, 0.3), 1);
  // 0.125 is exact in binary and differs from the default 1e-4, so an equal value after loading
  // must come from the file.
  r.setTolerance(0.125);
  const std::string xml = SaveToString(r, ModelFile::Plain);
  EXPECT_NE(xml.find("<BDirectionRestriction"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<BBodyObjectDepRestriction-AbstractBodyPart- BodyObjectName=\"Trunk\""),
            std::string::npos);
  EXPECT_NE(xml.find("Axis=\"1\""), std::string::npos);
  EXPECT_NE(xml.find("ApplicationType=\"1\""), std::string::npos);
  for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    std::unique_ptr<DirectionRestriction> back = RoundTrip<DirectionRestriction>(r, method);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getBodyObjectName(), "Trunk");
    EXPECT_EQ(back->getDirection(), r.getDirection());  // exact: "%.17g"
    EXPECT_EQ(back->getAxis(), 1);
    EXPECT_EQ(back->getApplicationType(), 1);
    EXPECT_EQ(back->getTolerance(), 0.125);
    EXPECT_EQ(back->getStatus(manikin_.get()), 2);  // unbound until bound
    back->updateManRef(manikin_.get());
    // r is bound here for the first time, so the first pass saves an unbound restriction and the
    // second a bound one.
    r.updateManRef(manikin_.get());
    EXPECT_EQ(back->getValues(), r.getValues());
  }

  // A stored direction keeps its length, and the type defaults to 0.
  korvel_test::XmlDocument doc(
      "<BDirectionRestriction D_X=\"0\" D_Y=\"0\" D_Z=\"5\" Axis=\"2\">"
      "<BBodyObjectDepRestriction-AbstractBodyPart- BodyObjectName=\"Trunk\">"
      "<BRestriction State=\"1\" Condition=\"\" Dispersion=\"0\"/>"
      "</BBodyObjectDepRestriction-AbstractBodyPart-></BDirectionRestriction>");
  const NSModelFoundation::IModelNode node(doc.element());
  std::unique_ptr<NSModelFoundation::Storable> created(DirectionRestriction::create(node, ""));
  auto& restored = dynamic_cast<DirectionRestriction&>(*created);
  EXPECT_EQ(restored.getDirection(), Vector3d(0, 0, 5));
  EXPECT_EQ(restored.getApplicationType(), 0);
  restored.updateManRef(manikin_.get());
  // The length enters the value: the dot product of (0, 0, 1) and (0, 0, 5) is 5, and 1 - 5 = -4,
  // below the range that a unit direction can reach.
  EXPECT_EQ(restored.getValues(), ValueVector{1.0 - 5.0});
  // An axis outside 0..2 from a file reads no column beyond the frame: the
  // axis counts as the zero vector.
  korvel_test::XmlDocument bad(
      "<BDirectionRestriction D_X=\"0\" D_Y=\"0\" D_Z=\"1\" Axis=\"7\" ApplicationType=\"1\">"
      "<BBodyObjectDepRestriction-AbstractBodyPart- BodyObjectName=\"Trunk\">"
      "<BRestriction State=\"1\"/>"
      "</BBodyObjectDepRestriction-AbstractBodyPart-></BDirectionRestriction>");
  DirectionRestriction far(NSModelFoundation::IModelNode(bad.element()), "");
  far.updateManRef(manikin_.get());
  EXPECT_EQ(far.getValues(), ValueVector{0.0});
  // The map has no entries at all, rather than entries holding zeros.
  EXPECT_TRUE(far.getDerivatives(PostureDOFs(*manikin_)).empty());
  // restore into a bound restriction of another type unbinds it.
  r.restore(node);
  EXPECT_EQ(r.getDirection(), Vector3d(0, 0, 5));
  EXPECT_EQ(r.getApplicationType(), 0);
  // The loop above had bound r to the trunk, so the null pointer is the work of restore.
  EXPECT_EQ(r.getBodyObject(), nullptr);
}

TEST_F(DirectionTest, OrderAndClone) {
  DirectionRestriction z("Trunk", 2, Vector3d(0, 0, 1), 0);
  DirectionRestriction x1("Trunk", 0, Vector3d(0, 0, 1), 1);
  DirectionRestriction x0("Trunk", 0, Vector3d(1, 0, 0), 0);
  DirectionRestriction x0b("Trunk", 0, Vector3d(0, 1, 0), 0);
  DirectionRestriction bec("BEC", 2, Vector3d(0, 0, 1), 1);
  // The pointers go in shuffled, so the order comes from the comparison alone. The part name
  // decides first, then the axis, then the type: x1 precedes z although its type is higher. x0 and
  // x0b tie on all three, and the one constructed first leads.
  std::set<const Restriction*, Restriction::LessRestrPointer> set{&z, &x1, &x0b, &bec, &x0};
  EXPECT_EQ(std::vector<const Restriction*>(set.begin(), set.end()),
            (std::vector<const Restriction*>{&bec, &x0, &x0b, &x1, &z}));

  z.updateManRef(manikin_.get());
  std::unique_ptr<DirectionRestriction> copy(z.clone());
  // The copy was never bound by itself: clone takes the binding over.
  EXPECT_EQ(copy->getBodyObject(), z.getBodyObject());
  EXPECT_EQ(copy->getStatus(manikin_.get()), 0);
  EXPECT_EQ(copy->getValues(), z.getValues());
  // Even an identical copy orders after its source, so a set keeps both.
  EXPECT_TRUE(z.lessThan(*copy));
}

}  // namespace KORVEL_UNITY_ID
