// The body-object restriction over joints, body parts and compound body
// parts: class names, binding by name, influencing degrees of freedom, the
// lower-half test and the persisted name.
#include "ngkernel/common_code/posture_prediction/restrictions/body_object_dep_restriction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/tests/restriction_test_support.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::AbstractBodyPart;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::CompoundBodyPart;
using NSModelFoundation::Joint;
using NSModelFoundation::manikin_testing::MakeManikin;

// The smallest restriction over T: no values.
template <class T>
class On : public BodyObjectDepRestriction<T> {
 public:
  explicit On(const std::string& name) : BodyObjectDepRestriction<T>(name, "", "") {}
  // The value, derivative and bound overrides are empty to agree with getNumOfValues() returning
  // 0, so the tests see just what the base class does with names and binding.
  ValueVector getValues() const override { return {}; }
  DerivativeMap getDerivatives(const DOFSet&) const override { return {}; }
  BoundVector getBounds() const override { return {}; }
  int getNumOfValues() const override { return 0; }
  On* clone() const override { return new On(*this); }
  bool lessThan(const Restriction& other) const override {
    // The base class depends on T, so without "this->" the compiler would not look for the
    // inherited function there.
    return this->lessRestrOfDifferentTypes(other);
  }
};

class BodyObjectDepTest : public ::testing::Test {
 protected:
  BodyObjectDepTest() : manikin_(MakeManikin()) {}
  // Declared before manikin_, so it is set up before MakeManikin() runs and torn down after the
  // manikin is gone.
  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(BodyObjectDepTest, ClassNamesOfTheFourInstances) {
  // These strings also reach model files: the element tag is the letter B followed by this name,
  // trailing dash included, as the XML in the last test shows.
  EXPECT_EQ(BodyObjectDepRestriction<NSModelFoundation::BodyPoint>::getClassName(),
            "BodyObjectDepRestriction-BodyPoint-");
  EXPECT_EQ(BodyObjectDepRestriction<Joint>::getClassName(), "BodyObjectDepRestriction-Joint-");
  EXPECT_EQ(BodyObjectDepRestriction<AbstractBodyPart>::getClassName(),
            "BodyObjectDepRestriction-AbstractBodyPart-");
  EXPECT_EQ(BodyObjectDepRestriction<CompoundBodyPart>::getClassName(),
            "BodyObjectDepRestriction-CompoundBodyPart-");
}

TEST_F(BodyObjectDepTest, BindsTheirObjectTypeByName) {
  On<Joint> knee("KneeL");
  On<Joint> not_a_joint("Head");
  On<AbstractBodyPart> pelvis("BEC");
  On<CompoundBodyPart> leg("LeftLeg");
  On<CompoundBodyPart> part_is_no_compound("BEC");
  // The element type is spelled out because the addresses have different pointer types, from which
  // a braced list could not deduce one.
  for (Restriction* r : std::initializer_list<Restriction*>{&knee, &not_a_joint, &pelvis, &leg,
                                                            &part_is_no_compound}) {
    r->updateManRef(manikin_.get());
  }
  EXPECT_EQ(knee.getBodyObject(), manikin_->find<Joint>("KneeL"));
  // Without this line the comparison above would also pass if both sides were null.
  EXPECT_NE(knee.getBodyObject(), nullptr);
  EXPECT_EQ(not_a_joint.getBodyObject(), nullptr);
  // A name that finds no Joint leaves the pointer null instead of throwing; the failure shows up
  // as status 2.
  EXPECT_EQ(not_a_joint.getStatus(manikin_.get()), 2);
  EXPECT_NE(pelvis.getBodyObject(), nullptr);
  EXPECT_NE(leg.getBodyObject(), nullptr);
  EXPECT_EQ(part_is_no_compound.getBodyObject(), nullptr);

  // The knee moves with the hip, not with its own angle; the leg with the hip.
  const DegreeOfFreedom knee_y = manikin_->getInnerModel().findRef<DegreeOfFreedom>("KneeL-y");
  const DegreeOfFreedom hip_x = manikin_->getInnerModel().findRef<DegreeOfFreedom>("HipL-x");
  EXPECT_EQ(knee.getInfluencingDOFs().count(hip_x), 1u);
  EXPECT_EQ(leg.getInfluencingDOFs().count(hip_x), 1u);
  EXPECT_EQ(knee.getInfluencingDOFs().count(knee_y), 0u);
  // Lower half: the hip's part and the pelvis are in it, the knee and the
  // leg compound (not named so) are not.
  On<Joint> hip("HipL");
  // The hip was created after the binding loop, so it has to be bound by itself before the query.
  hip.updateManRef(manikin_.get());
  EXPECT_TRUE(hip.isRelevantForLowerHalf());
  EXPECT_FALSE(knee.isRelevantForLowerHalf());
  EXPECT_TRUE(pelvis.isRelevantForLowerHalf());
  EXPECT_FALSE(leg.isRelevantForLowerHalf());

  EXPECT_EQ(PPError([&] { not_a_joint.getInfluencingDOFs(); }).first, 50001);
  // Both queries throw while the object is unbound, with different codes. The name reported here
  // lacks the "-Joint-" suffix that getClassName() adds.
  EXPECT_EQ(PPError([&] { not_a_joint.isRelevantForLowerHalf(); }),
            std::make_pair(50002L, std::string("BodyObjectDepRestriction")));
  // Passing null drops the binding, so no pointer into the manikin remains.
  knee.updateManRef(nullptr);
  EXPECT_EQ(knee.getBodyObject(), nullptr);
}

TEST_F(BodyObjectDepTest, SavesTheNameAndRestoresUnbound) {
  On<Joint> knee("KneeL");
  knee.updateManRef(manikin_.get());
  korvel_test::XmlDocument doc(
      "<BBodyObjectDepRestriction-Joint- BodyObjectName=\"InnerModel.KneeR\">"
      "<BRestriction State=\"0\" Dispersion=\"1.5\"/></BBodyObjectDepRestriction-Joint->");
  // restore() takes over the new name but does not look it up: although a manikin was bound
  // before, the object stays null until updateManRef() runs again.
  knee.restore(doc.root());
  EXPECT_EQ(knee.getBodyObjectName(), "InnerModel.KneeR");
  EXPECT_EQ(knee.getBodyObject(), nullptr);
  EXPECT_EQ(knee.getStateFlags(), Restriction::kGeomConsistent);
  EXPECT_EQ(knee.getDispersion(), 1.5);
  knee.updateManRef(manikin_.get());
  // The qualified name "InnerModel.KneeR" resolves to the same object as plain "KneeR".
  EXPECT_EQ(knee.getBodyObject(), manikin_->find<Joint>("KneeR"));

  // An element that cannot be read keeps name and settings.
  korvel_test::XmlDocument bad(
      "<BBodyObjectDepRestriction-Joint- BodyObjectName=\"KneeL\">"
      "<BRestriction State=\"1\" Tolerance=\"-1\"/></BBodyObjectDepRestriction-Joint->");
  // The outer element has the same form as the good one, so reading fails in the nested element.
  // The name KneeL must therefore not be committed before the nested part has been read.
  EXPECT_EQ(PPError([&] { knee.restore(bad.root()); }).first, 50043);
  EXPECT_EQ(knee.getBodyObjectName(), "InnerModel.KneeR");
  EXPECT_EQ(knee.getDispersion(), 1.5);
  knee.updateManRef(manikin_.get());

  const std::string xml = SaveToString(knee, NSModelFoundation::ModelFile::Plain);
  // The closing bracket is part of the search text, so the name must be the element's sole
  // attribute.
  EXPECT_NE(xml.find("<BBodyObjectDepRestriction-Joint- BodyObjectName=\"InnerModel.KneeR\">"),
            std::string::npos)
      << xml;
}

}  // namespace KORVEL_UNITY_ID
