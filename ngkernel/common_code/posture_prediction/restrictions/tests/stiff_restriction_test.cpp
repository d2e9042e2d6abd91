// The stiff DOF, stiff joint and stiff lumbar spine restrictions: binding,
// the held degrees of freedom and their values, the codes of their misuse,
// stored forms and orders.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_joint_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_lumbar_spine_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSKorvel::StiffLumbarSpineRestriction;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

class StiffTest : public ::testing::Test {
 protected:
  StiffTest() : manikin_(MakeManikin()) { NSModelFoundation::NumericalParamFile::resetCache(); }

  template <class R>
  std::vector<const Restriction*> Sorted(std::initializer_list<const R*> list) {
    std::set<const Restriction*, Restriction::LessRestrPointer> set(list.begin(), list.end());
    return std::vector<const Restriction*>(set.begin(), set.end());
  }

  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

// ------------------------------------------------------------- stiff DOF

TEST_F(StiffTest, StiffDOFHoldsItsDegreeOfFreedom) {
  StiffDOFRestriction r("KneeL-y", 0.5);
  EXPECT_EQ(r.getStatus(manikin_.get()), 2);
  const std::pair<long, std::string> unbound(50001, "StiffDOFRestriction");
  EXPECT_EQ(PPError([&] { r.getFixedDOFs(); }), unbound);
  EXPECT_EQ(PPError([&] { r.applyFixedDOFs(); }), unbound);
  r.updateManRef(manikin_.get());
  ASSERT_EQ(r.getStatus(manikin_.get()), 0);
  const DegreeOfFreedom knee = DOF(*manikin_, "KneeL-y");
  EXPECT_EQ(r.getFixedDOFs(), DOFSet{knee});
  r.applyFixedDOFs();
  EXPECT_EQ(knee.getCurrentValue(), 0.5);
  EXPECT_TRUE(r.getValues().empty());
  EXPECT_TRUE(r.getInfluencingDOFs().empty());
  EXPECT_EQ(r.getNumOfValues(), 0);
  EXPECT_TRUE(r.isFulfilled());
  EXPECT_TRUE(r.isRelevantForLowerHalf());
  EXPECT_EQ(r.getTolerance(), 1.0);

  // Beyond the limits (knee: +-2.5) the nearest limit is applied.
  StiffDOFRestriction far("KneeL-y", -7.0);
  far.updateManRef(manikin_.get());
  far.applyFixedDOFs();
  EXPECT_EQ(knee.getCurrentValue(), -2.5);

  // Unknown names, also behind an unknown owner, leave it unbound.
  for (const char* name : {"NoSuchDOF", "Nobody.KneeL-y"}) {
    StiffDOFRestriction missing(name, 0);
    missing.updateManRef(manikin_.get());
    EXPECT_EQ(missing.getStatus(manikin_.get()), 2) << name;
  }
  r.updateManRef(nullptr);
  EXPECT_EQ(PPError([&] { r.applyFixedDOFs(); }), unbound);
}

TEST_F(StiffTest, StiffDOFStoredFormAndOrder) {
  StiffDOFRestriction r("HipL-x", -0.25);
  const std::string xml = SaveToString(r, ModelFile::Plain);
  EXPECT_NE(xml.find("<BStiffDOFRestriction"), std::string::npos) << xml;
  EXPECT_NE(xml.find("Name=\"HipL-x\""), std::string::npos);
  EXPECT_NE(xml.find("Value=\"-0.25\""), std::string::npos);
  for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    std::unique_ptr<StiffDOFRestriction> back = RoundTrip<StiffDOFRestriction>(r, method);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getDOFName(), "HipL-x");
    EXPECT_EQ(back->getValue(), -0.25);
    EXPECT_EQ(back->getStatus(manikin_.get()), 2);
  }
  // Restore unbinds a bound restriction.
  StiffDOFRestriction bound("KneeL-y", 1);
  bound.updateManRef(manikin_.get());
  std::string content = xml;
  ModelFile file(content, ModelFile::StringIO);
  bound.restore(file.getTopNode());
  EXPECT_EQ(bound.getDOFName(), "HipL-x");
  EXPECT_EQ(bound.getStatus(manikin_.get()), 2);

  // By name whatever the values, then by value.
  StiffDOFRestriction a9("a", 9), b1("b", 1), a1("a", 1), a1b("a", 1);
  EXPECT_EQ(Sorted<StiffDOFRestriction>({&b1, &a1b, &a9, &a1}),
            (std::vector<const Restriction*>{&a1, &a1b, &a9, &b1}));
}

// ----------------------------------------------------------- stiff joint

TEST_F(StiffTest, StiffJointNeedsOneValuePerDegreeOfFreedom) {
  StiffJointRestriction r("HipL", {0.1, 0.2});
  const std::pair<long, std::string> unbound(50001, "StiffJointRestriction");
  EXPECT_EQ(PPError([&] { r.getFixedDOFs(); }), unbound);
  EXPECT_EQ(PPError([&] { r.applyFixedDOFs(); }), unbound);
  EXPECT_EQ(PPError([&] { r.isFulfilled(); }), unbound);
  r.updateManRef(manikin_.get());
  ASSERT_EQ(r.getStatus(manikin_.get()), 0);
  EXPECT_EQ(r.getFixedDOFs(),
            (DOFSet{DOF(*manikin_, "HipL-x"), DOF(*manikin_, "HipL-y"), DOF(*manikin_, "HipL-z")}));
  const std::pair<long, std::string> count(50005, "StiffJointRestriction");
  EXPECT_EQ(PPError([&] { r.applyFixedDOFs(); }), count);
  EXPECT_EQ(PPError([&] { r.isFulfilled(); }), count);
  EXPECT_EQ(DOF(*manikin_, "HipL-x").getCurrentValue(), 0.0);

  r.updateJointValues({0.1, 0.2, 9.0});
  r.applyFixedDOFs();
  EXPECT_EQ(DOF(*manikin_, "HipL-x").getCurrentValue(), 0.1);
  EXPECT_EQ(DOF(*manikin_, "HipL-y").getCurrentValue(), 0.2);
  EXPECT_EQ(DOF(*manikin_, "HipL-z").getCurrentValue(), 3.0);  // clamped
  // The value beyond the limit cannot be held.
  EXPECT_FALSE(r.isFulfilled());
  r.updateJointValues({0.1, 0.2, 3.0});
  EXPECT_TRUE(r.isFulfilled());
  r.setTolerance(0.5);
  DOF(*manikin_, "HipL-y").setCurrentValue(0.7);
  EXPECT_TRUE(r.isFulfilled());
  DOF(*manikin_, "HipL-y").setCurrentValue(0.7 + 1e-9);
  EXPECT_FALSE(r.isFulfilled());
  EXPECT_EQ(StiffJointRestriction("HipL", {}).getTolerance(), 1e-4);
  EXPECT_TRUE(r.getValues().empty());
  EXPECT_TRUE(r.getInfluencingDOFs().empty());
}

TEST_F(StiffTest, StiffJointStoredForm) {
  StiffJointRestriction r("KneeR", {0.5, -1.25, 2});
  std::string xml = SaveToString(r, ModelFile::Plain);
  for (const char* part :
       {"<BStiffJointRestriction", "<MJointValues", "ValueCount=\"3\"", "V0=\"0.5\"",
        "V1=\"-1.25\"", "V2=\"2\"", "<BBodyObjectDepRestriction-Joint- BodyObjectName=\"KneeR\""}) {
    EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
  }
  EXPECT_EQ(xml.find("toBeUpdated"), std::string::npos);
  std::unique_ptr<StiffJointRestriction> back =
      RoundTrip<StiffJointRestriction>(r, ModelFile::Plain);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getJointValues(), (std::vector<double>{0.5, -1.25, 2}));
  EXPECT_FALSE(back->toBeUpdated());

  r.setToBeUpdated(true);
  back = RoundTrip<StiffJointRestriction>(r, ModelFile::CodedZipped);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->toBeUpdated());
  EXPECT_EQ(back->getBodyObjectName(), "KneeR");
  EXPECT_EQ(back->getJointValues().size(), 3u);

  // A count the values do not back is the reader's error, not a huge list.
  korvel_test::XmlDocument doc(
      "<BStiffJointRestriction><MJointValues ValueCount=\"2000000000\" V0=\"1\"/>"
      "<BBodyObjectDepRestriction-Joint- BodyObjectName=\"KneeR\">"
      "<BRestriction State=\"1\"/></BBodyObjectDepRestriction-Joint-></BStiffJointRestriction>");
  const NSModelFoundation::IModelNode node(doc.element());
  EXPECT_THROW(StiffJointRestriction(node, ""), NSModelFoundation::ModelBaseException);
  EXPECT_THROW(r.restore(node), NSModelFoundation::ModelBaseException);
  EXPECT_EQ(r.getJointValues().size(), 3u);
}

TEST_F(StiffTest, StiffJointOrder) {
  StiffJointRestriction b("B", {0}), a12("A", {1, 2}), a13("A", {1, 3}), a1("A", {1}),
      a1b("A", {1});
  EXPECT_EQ(Sorted<StiffJointRestriction>({&b, &a13, &a1b, &a12, &a1}),
            (std::vector<const Restriction*>{&a1, &a1b, &a12, &a13, &b}));
  // Lists that agree over their common length order the shorter first, so
  // that no creation order makes a cycle: {1, 3}, {1}, {1, 2} created in
  // this order.
  StiffJointRestriction x("A", {1, 3}), y("A", {1}), z("A", {1, 2});
  const StiffJointRestriction* all[] = {&x, &y, &z};
  for (const auto* p : all) {
    EXPECT_FALSE(p->lessThan(*p));
    for (const auto* q : all) {
      if (p->lessThan(*q)) {
        EXPECT_FALSE(q->lessThan(*p));
      }
      for (const auto* r : all) {
        if (p->lessThan(*q) && q->lessThan(*r)) {
          EXPECT_TRUE(p->lessThan(*r));
        }
      }
    }
  }
  EXPECT_EQ(Sorted<StiffJointRestriction>({&x, &y, &z}),
            (std::vector<const Restriction*>{&y, &z, &x}));
}

// ---------------------------------------------------- stiff lumbar spine

TEST_F(StiffTest, StiffLumbarSpineBindsEveryNameOrNone) {
  StiffLumbarSpineRestriction r({{"LWS-z", 0.3}, {"LWS-x", 0.1}});
  EXPECT_EQ(r.getNames(), (std::vector<std::string>{"LWS-x", "LWS-z"}));
  EXPECT_EQ(r.getFixedValues(), (std::vector<double>{0.1, 0.3}));
  r.updateManRef(manikin_.get());
  ASSERT_EQ(r.getStatus(manikin_.get()), 0);
  EXPECT_EQ(r.getFixedDOFs(), (DOFSet{DOF(*manikin_, "LWS-x"), DOF(*manikin_, "LWS-z")}));
  EXPECT_TRUE(r.getInfluencingDOFs().empty());
  r.applyFixedDOFs();
  EXPECT_EQ(DOF(*manikin_, "LWS-x").getCurrentValue(), 0.1);
  EXPECT_EQ(DOF(*manikin_, "LWS-z").getCurrentValue(), 0.3);
  EXPECT_TRUE(r.isFulfilled());
  EXPECT_TRUE(r.isRelevantForLowerHalf());

  const std::pair<long, std::string> unbound(50001, "StiffLumbarSpineRestriction");
  // First name missing: nothing bound.
  StiffLumbarSpineRestriction first({{"A-missing", 0}, {"LWS-x", 0}});
  first.updateManRef(manikin_.get());
  EXPECT_EQ(first.getStatus(manikin_.get()), 2);
  EXPECT_EQ(PPError([&] { first.getInfluencingDOFs(); }), unbound);
  EXPECT_EQ(PPError([&] { first.getFixedDOFs(); }), unbound);
  // Second name missing: one bound, still inconsistent, not applicable.
  StiffLumbarSpineRestriction second({{"LWS-x", 0.2}, {"Z-missing", 0}});
  second.updateManRef(manikin_.get());
  EXPECT_EQ(second.getStatus(manikin_.get()), 2);
  EXPECT_EQ(PPError([&] { second.applyFixedDOFs(); }), unbound);
  EXPECT_EQ(DOF(*manikin_, "LWS-x").getCurrentValue(), 0.1);
  // Unbinding forgets everything.
  r.updateManRef(nullptr);
  EXPECT_EQ(PPError([&] { r.getFixedDOFs(); }), unbound);
}

TEST_F(StiffTest, StiffLumbarSpineStoredFormAndOrder) {
  StiffLumbarSpineRestriction r({{"LWS-x", 0.1}, {"LWS-y", -0.2}});
  std::string xml = SaveToString(r, ModelFile::Plain);
  const std::size_t x = xml.find("<MFixedDOFs Name=\"LWS-x\" Value=\"0.10000000000000001\"/>");
  const std::size_t y = xml.find("<MFixedDOFs Name=\"LWS-y\" Value=\"-0.20000000000000001\"/>");
  EXPECT_NE(x, std::string::npos) << xml;
  EXPECT_NE(y, std::string::npos);
  EXPECT_LT(x, y);
  for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    std::unique_ptr<StiffLumbarSpineRestriction> back =
        RoundTrip<StiffLumbarSpineRestriction>(r, method);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getNames(), r.getNames());
    EXPECT_EQ(back->getFixedValues(), r.getFixedValues());
    EXPECT_EQ(back->getStatus(manikin_.get()), 2);
  }
  r.updateManRef(manikin_.get());
  ModelFile file(xml, ModelFile::StringIO);
  r.restore(file.getTopNode());
  EXPECT_EQ(r.getStatus(manikin_.get()), 2);

  // Fewer names first, then name and value index by index.
  StiffLumbarSpineRestriction one({{"Z", 5}}), ax1({{"A", 1}, {"X", 1}}), ax0({{"A", 1}, {"X", 0}}),
      b({{"B", 0}, {"C", 0}}), ax0b({{"A", 1}, {"X", 0}});
  EXPECT_EQ(Sorted<StiffLumbarSpineRestriction>({&b, &ax1, &ax0b, &one, &ax0}),
            (std::vector<const Restriction*>{&one, &ax0, &ax0b, &ax1, &b}));
}

}  // namespace KORVEL_UNITY_ID
