// The pelvis rotation and translation restrictions: the held degrees of
// freedom, applying and testing them, the stored form read by presence,
// restore against construction, and their order.
#include "ngkernel/common_code/posture_prediction/restrictions/pelvis_restriction.h"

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
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

class PelvisTest : public ::testing::Test {
 protected:
  PelvisTest() : manikin_(MakeManikin()) { NSModelFoundation::NumericalParamFile::resetCache(); }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(PelvisTest, HoldsOnlyTheChosenAxes) {
  PelvisRotationRestriction rotation(0.1, false, 0.2, true, 0.3, false);
  rotation.updateManRef(manikin_.get());
  ASSERT_EQ(rotation.getStatus(manikin_.get()), 0);
  const DOFSet fixed = rotation.getFixedDOFs();
  ASSERT_EQ(fixed.size(), 1u);
  EXPECT_EQ(fixed.begin()->getName(), "GHZ-y");
  const std::string xml = SaveToString(rotation, ModelFile::Plain);
  EXPECT_NE(xml.find(" Y=\"0.20000000000000001\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find(" X="), std::string::npos);
  EXPECT_EQ(xml.find(" Z="), std::string::npos);
  EXPECT_EQ(xml.find("toBeUpdated"), std::string::npos);
  EXPECT_NE(xml.find("<BBodyObjectDepRestriction-Joint- BodyObjectName=\"GHZ\""),
            std::string::npos);

  PelvisTranslationRestriction translation(10, true, 20, false, -30, true);
  translation.updateManRef(manikin_.get());
  std::set<std::string> names;
  for (const DegreeOfFreedom& dof : translation.getFixedDOFs()) names.insert(dof.getName());
  EXPECT_EQ(names, (std::set<std::string>{"Translation-x", "Translation-z"}));
  EXPECT_NE(SaveToString(translation, ModelFile::Plain)
                .find("<BBodyObjectDepRestriction-AbstractBodyPart- BodyObjectName=\"STE\""),
            std::string::npos);

  // No values of their own.
  EXPECT_TRUE(rotation.getValues().empty());
  EXPECT_TRUE(rotation.getBounds().empty());
  EXPECT_TRUE(rotation.getInfluencingDOFs().empty());
  EXPECT_EQ(rotation.getNumOfValues(), 0);
  EXPECT_EQ(rotation.getSqrError(), 0.0);
  EXPECT_EQ(rotation.getTolerance(), 1e-4);
  EXPECT_EQ(translation.getTolerance(), 0.5);
  EXPECT_EQ(translation.getScale(), 1.0);
  EXPECT_TRUE(rotation.isRelevantForLowerHalf());
  EXPECT_TRUE(translation.isRelevantForLowerHalf());

  // Nothing held: nothing fixed, always fulfilled.
  PelvisRotationRestriction none(1, false, 2, false, 3, false);
  none.updateManRef(manikin_.get());
  EXPECT_TRUE(none.getFixedDOFs().empty());
  EXPECT_TRUE(none.isFulfilled());
}

TEST_F(PelvisTest, AppliesAndTestsTheTargets) {
  PelvisTranslationRestriction r(10, true, 20, true, -30, true);
  r.updateManRef(manikin_.get());
  EXPECT_FALSE(r.isFulfilled());
  r.applyFixedDOFs();
  EXPECT_EQ(DOF(*manikin_, "Translation-x").getCurrentValue(), 10.0);
  EXPECT_EQ(DOF(*manikin_, "Translation-y").getCurrentValue(), 20.0);
  EXPECT_EQ(DOF(*manikin_, "Translation-z").getCurrentValue(), -30.0);
  r.setTolerance(1e-12);
  EXPECT_TRUE(r.isFulfilled());

  // Exactly the tolerance away is fulfilled, beyond it not.
  PelvisRotationRestriction rotation(0.5, true, 0, false, 0, false);
  rotation.updateManRef(manikin_.get());
  rotation.setTolerance(0.25);
  const DegreeOfFreedom x = DOF(*manikin_, "GHZ-x");
  x.setCurrentValue(0.75);
  EXPECT_TRUE(rotation.isFulfilled());
  x.setCurrentValue(0.25);
  EXPECT_TRUE(rotation.isFulfilled());
  x.setCurrentValue(0.75 + 1e-12);
  EXPECT_FALSE(rotation.isFulfilled());

  // A target beyond the limits (GHZ: +-4) is applied as the limit.
  PelvisRotationRestriction far(9, true, 0, false, 0, false);
  far.updateManRef(manikin_.get());
  far.applyFixedDOFs();
  EXPECT_EQ(x.getCurrentValue(), 4.0);
  EXPECT_FALSE(far.isFulfilled());
}

TEST_F(PelvisTest, UnboundErrorsNameTheClass) {
  PelvisRotationRestriction rotation(0, true, 0, true, 0, true);
  PelvisTranslationRestriction translation(0, true, 0, true, 0, true);
  const std::pair<long, std::string> rot1(50001, "PelvisRotationRestriction");
  const std::pair<long, std::string> tra1(50001, "PelvisTranslationRestriction");
  EXPECT_EQ(PPError([&] { rotation.getFixedDOFs(); }), rot1);
  EXPECT_EQ(PPError([&] { rotation.applyFixedDOFs(); }), rot1);
  EXPECT_EQ(PPError([&] { rotation.isFulfilled(); }), rot1);
  EXPECT_EQ(PPError([&] { translation.getFixedDOFs(); }), tra1);
  EXPECT_EQ(PPError([&] { translation.isFulfilled(); }), tra1);
  EXPECT_EQ(PPError([&] { rotation.isRelevantForLowerHalf(); }),
            std::make_pair(50002L, std::string("PelvisRotationRestriction")));
  EXPECT_EQ(PPError([&] { translation.isRelevantForLowerHalf(); }),
            std::make_pair(50002L, std::string("PelvisTranslationRestriction")));
}

TEST_F(PelvisTest, RoundTripsAndReadsAxesByPresence) {
  PelvisRotationRestriction r(0.1, true, -0.2, false, 0.3, true);
  r.setToBeUpdated(true);
  EXPECT_NE(SaveToString(r, ModelFile::Plain).find("toBeUpdated=\"1\""), std::string::npos);
  for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    std::unique_ptr<PelvisRotationRestriction> back =
        RoundTrip<PelvisRotationRestriction>(r, method);
    ASSERT_NE(back, nullptr);
    double x, y, z;
    bool fx, fy, fz;
    back->getRotation(x, y, z);
    back->isFixed(fx, fy, fz);
    // y was not held: not written, so the new restriction's target is 0.
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.1, 0.0, 0.3}));
    EXPECT_EQ(std::vector<bool>({fx, fy, fz}), std::vector<bool>({true, false, true}));
    EXPECT_TRUE(back->toBeUpdated());
  }
  PelvisTranslationRestriction t(1, false, 2, true, 3, false);
  std::unique_ptr<PelvisTranslationRestriction> tb =
      RoundTrip<PelvisTranslationRestriction>(t, ModelFile::CodedZipped);
  ASSERT_NE(tb, nullptr);
  double x, y, z;
  tb->getTranslation(x, y, z);
  EXPECT_EQ(y, 2.0);
  EXPECT_FALSE(tb->toBeUpdated());

  // Restoring a node without "X" into a restriction that held x at 5 keeps
  // the target 5 and drops the hold; building from the node gives 0.
  korvel_test::XmlDocument doc(
      "<BPelvisRotationRestriction Y=\"0.5\" toBeUpdated=\"7\">"
      "<BBodyObjectDepRestriction-Joint- BodyObjectName=\"GHZ\">"
      "<BRestriction State=\"1\" Condition=\"\" Dispersion=\"0\"/>"
      "</BBodyObjectDepRestriction-Joint-></BPelvisRotationRestriction>");
  const NSModelFoundation::IModelNode node(doc.element());
  PelvisRotationRestriction held(5, true, 0, false, 0, false);
  held.updateManRef(manikin_.get());
  held.restore(node);
  held.getRotation(x, y, z);
  bool fx, fy, fz;
  held.isFixed(fx, fy, fz);
  EXPECT_EQ(x, 5.0);
  EXPECT_EQ(y, 0.5);
  EXPECT_FALSE(fx);
  EXPECT_TRUE(fy);
  EXPECT_TRUE(held.toBeUpdated());
  EXPECT_EQ(held.getStatus(manikin_.get()), 2);  // unbound by restore
  PelvisRotationRestriction built(node, "");
  built.getRotation(x, y, z);
  EXPECT_EQ(x, 0.0);
}

TEST_F(PelvisTest, OrdersByHeldAxesThenTargets) {
  // Holding x comes first whatever the targets.
  PelvisRotationRestriction hx(9, true, 0, false, 0, false);
  PelvisRotationRestriction hy(-9, false, 0, true, 0, false);
  PelvisRotationRestriction hy_small(-9, false, -1, true, 0, false);
  PelvisRotationRestriction hy_small2(-9, false, -1, true, 0, false);
  PelvisRotationRestriction nothing(-100, false, 0, false, 0, false);
  PelvisTranslationRestriction translation(0, true, 0, true, 0, true);
  std::set<const Restriction*, Restriction::LessRestrPointer> set{
      &nothing, &hy_small2, &translation, &hy, &hx, &hy_small};
  EXPECT_EQ(
      std::vector<const Restriction*>(set.begin(), set.end()),
      (std::vector<const Restriction*>{&hx, &hy_small, &hy_small2, &hy, &nothing, &translation}));
  EXPECT_FALSE(hx.lessThan(hx));
  // A target that is not a number (from a file) sorts after every number.
  PelvisRotationRestriction nan(std::nan(""), true, 0, false, 0, false);
  PelvisRotationRestriction big(1e300, true, 0, false, 0, false);
  EXPECT_TRUE(big.lessThan(nan));
  EXPECT_FALSE(nan.lessThan(big));
  EXPECT_TRUE(hx.lessThan(nan));
  EXPECT_FALSE(nan.lessThan(nan));
}

}  // namespace KORVEL_UNITY_ID
