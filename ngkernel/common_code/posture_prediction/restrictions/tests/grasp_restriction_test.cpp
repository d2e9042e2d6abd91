// The grasp restriction on the fixture hands with grasp posture files in a
// private GRASP_POSTURE_PATH: names, held degrees of freedom, applying and
// testing the posture, stored form and order.
#include "ngkernel/common_code/posture_prediction/restrictions/grasp_restriction.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/fixture_hand.h"
#include "testsupport/kernel_installation.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSCommonCode::HandPosture;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;

std::string PostureFile(const std::vector<std::pair<std::string, double>>& values) {
  std::string text =
      "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
      "<BPosture><BDOFBackup-double->";
  for (const auto& v : values) {
    text += "<MDOFInfo Name=\"" + v.first + "\" Value=\"" + std::to_string(v.second) + "\"/>";
  }
  return text + "<MAttrList/></BDOFBackup-double-></BPosture></KORVELModelNode>";
}

class GraspRestrictionTest : public ::testing::Test {
 protected:
  GraspRestrictionTest()
      : installation_(
            ini_.write("korvelng.ini", "RUNTIME \"" + korvel_test::SourceDir() +
                                           "/runtime\"\n"
                                           "ERR_MSG \"$RUNTIME/msg\"\n"
                                           "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                           "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\n"
                                           "GRASP_POSTURE_PATH \"" +
                                           grasp_.path() + "\"\n")),
        manikin_(korvel_test::MakeFixtureHands()) {
    NSModelFoundation::NumericalParamFile::resetCache();
    // A name the hand lacks and one of the other hand are ignored.
    grasp_.write("RGP_GripWithHand.RDT", PostureFile({{"IndexR1-y", 1.2},
                                                      {"IndexR2-y", 0.9},
                                                      {"ThumbR1-x", 0.4},
                                                      {"IndexL1-y", 0.7},
                                                      {"NoSuchDOF", 3.0}}));
  }

  korvel_test::TempDir ini_;
  korvel_test::TempDir grasp_;
  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
};

TEST_F(GraspRestrictionTest, NamesRoundTripAndBadOnesAreCode6) {
  for (int g = 0; g < 29; ++g) {
    const std::string name = GraspRestriction::graspTypeToString(g);
    EXPECT_EQ(GraspRestriction::stringToGraspType(name), g) << name;
  }
  EXPECT_EQ(GraspRestriction::graspTypeToString(23), "GRIP_WITH_HAND");
  for (int h = 0; h < 2; ++h) {
    EXPECT_EQ(GraspRestriction::stringToHandType(GraspRestriction::handTypeToString(h)), h);
  }
  const std::pair<long, std::string> bad(50006, "GraspRestriction");
  EXPECT_EQ(PPError([] { GraspRestriction::graspTypeToString(29); }), bad);
  EXPECT_EQ(PPError([] { GraspRestriction::graspTypeToString(-1); }), bad);
  EXPECT_EQ(PPError([] { GraspRestriction::stringToGraspType("grip_with_hand"); }), bad);
  EXPECT_EQ(PPError([] { GraspRestriction::stringToHandType("BOTH_HANDS"); }), bad);
  EXPECT_EQ(PPError([] { GraspRestriction(2, HandPosture::Press); }), bad);
  EXPECT_EQ(PPError([] { GraspRestriction(1, static_cast<HandPosture::GraspType>(29)); }), bad);
  GraspRestriction r(1, HandPosture::Press);
  EXPECT_EQ(PPError([&] { r.updateGraspType(29); }), bad);
  EXPECT_EQ(r.getGraspType(), HandPosture::Press);
  Counter counter;
  r.addListener(&counter, Restriction::kRestrictionModified);
  r.updateGraspType(HandPosture::GripWithHand);
  EXPECT_EQ(r.getGraspType(), HandPosture::GripWithHand);
  EXPECT_EQ(counter.count, 1);
  r.removeListener(&counter);
}

TEST_F(GraspRestrictionTest, HoldsTheHandAndAppliesItsPosture) {
  GraspRestriction r(1, HandPosture::GripWithHand);
  EXPECT_EQ(r.getBodyObjectName(), "C_RHAND");
  EXPECT_EQ(r.getTolerance(), 0.5);  // the installed default
  const std::pair<long, std::string> unbound(50001, "GraspRestriction");
  EXPECT_EQ(PPError([&] { r.getFixedDOFs(); }), unbound);
  EXPECT_EQ(PPError([&] { r.applyFixedDOFs(); }), unbound);
  EXPECT_EQ(PPError([&] { r.isFulfilled(); }), unbound);
  EXPECT_EQ(PPError([&] { r.isRelevantForLowerHalf(); }),
            std::make_pair(50002L, std::string("GraspRestriction")));

  r.updateManRef(manikin_.get());
  ASSERT_EQ(r.getStatus(manikin_.get()), 0);
  EXPECT_EQ(r.getFixedDOFs(), (DOFSet{DOF(*manikin_, "IndexR1-y"), DOF(*manikin_, "IndexR2-y"),
                                      DOF(*manikin_, "ThumbR1-x")}));
  EXPECT_FALSE(r.isRelevantForLowerHalf());
  EXPECT_EQ(r.getNumOfValues(), 0);
  EXPECT_TRUE(r.getInfluencingDOFs().empty());

  r.setTolerance(0.01);
  EXPECT_FALSE(r.isFulfilled());
  r.applyFixedDOFs();
  EXPECT_DOUBLE_EQ(DOF(*manikin_, "IndexR1-y").getCurrentValue(), 1.2);
  EXPECT_DOUBLE_EQ(DOF(*manikin_, "ThumbR1-x").getCurrentValue(), 0.4);
  EXPECT_EQ(DOF(*manikin_, "IndexL1-y").getCurrentValue(), 0.0);
  r.applyFixedDOFs();  // again: the same posture
  EXPECT_TRUE(r.isFulfilled());
  // One finger 0.02 off at tolerance 0.01; the wrist is not in the file.
  DOF(*manikin_, "WristR-x").setCurrentValue(0.7);
  EXPECT_TRUE(r.isFulfilled());
  DOF(*manikin_, "IndexR2-y").setCurrentValue(0.92);
  EXPECT_FALSE(r.isFulfilled());
  r.setTolerance(0.05);
  EXPECT_TRUE(r.isFulfilled());

  // A missing posture file is the model file's error, not a verdict.
  GraspRestriction left(0, HandPosture::GripWithHand);
  left.updateManRef(manikin_.get());
  EXPECT_THROW(left.isFulfilled(), NSModelFoundation::BaseException);
  // A manikin without the hand leaves it inconsistent.
  auto no_hands = NSModelFoundation::manikin_testing::MakeManikin();
  r.updateManRef(no_hands.get());
  EXPECT_EQ(r.getStatus(no_hands.get()), 2);
}

TEST_F(GraspRestrictionTest, StoredFormOrderAndCopy) {
  GraspRestriction r(1, HandPosture::GripWithHand);
  r.setTolerance(0.25);
  const std::string xml = SaveToString(r, ModelFile::Plain);
  EXPECT_NE(xml.find("<BGraspRestriction"), std::string::npos) << xml;
  EXPECT_NE(xml.find("HandType=\"RIGHT_HAND\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("GraspType=\"GRIP_WITH_HAND\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<BBodyObjectDepRestriction-CompoundBodyPart-"), std::string::npos) << xml;
  for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    std::unique_ptr<GraspRestriction> back = RoundTrip<GraspRestriction>(r, method);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getHandType(), 1);
    EXPECT_EQ(back->getGraspType(), HandPosture::GripWithHand);
    EXPECT_EQ(back->getBodyObjectName(), "C_RHAND");
    EXPECT_EQ(back->getTolerance(), 0.25);
  }
  // An unknown grasp name fails, and restore then changes nothing.
  std::string bad = xml;
  bad.replace(bad.find("GRIP_WITH_HAND"), 14, "GRIP_WITH_FOOT");
  {
    std::string content = bad;
    ModelFile file(content, ModelFile::StringIO);
    EXPECT_THROW(std::unique_ptr<NSModelFoundation::Storable>(file.create(nullptr)),
                 NSModelFoundation::BaseException);
  }
  GraspRestriction other(0, HandPosture::Press);
  {
    std::string content = bad;
    ModelFile file(content, ModelFile::StringIO);
    EXPECT_EQ(PPError([&] { other.restore(file.getTopNode()); }).first, 50006);
  }
  EXPECT_EQ(other.getHandType(), 0);
  EXPECT_EQ(other.getGraspType(), HandPosture::Press);
  {
    std::string content = xml;
    ModelFile file(content, ModelFile::StringIO);
    other.restore(file.getTopNode());
  }
  EXPECT_EQ(other.getHandType(), 1);
  EXPECT_EQ(other.getGraspType(), HandPosture::GripWithHand);
  EXPECT_EQ(other.getBodyObjectName(), "C_RHAND");

  // Left before right whatever the grasp, then grasp type, then creation.
  GraspRestriction r23(1, HandPosture::GripWithHand), l28(0, HandPosture::SurroundWithHand),
      r3(1, HandPosture::Press), r23b(1, HandPosture::GripWithHand);
  std::set<const Restriction*, Restriction::LessRestrPointer> set{&r23b, &r3, &l28, &r23};
  EXPECT_EQ(std::vector<const Restriction*>(set.begin(), set.end()),
            (std::vector<const Restriction*>{&l28, &r3, &r23, &r23b}));
  StiffDOFRestriction stiff("x", 0);
  EXPECT_TRUE(r23.lessThan(stiff));  // by class name
  EXPECT_FALSE(stiff.lessThan(r23));

  r23.updateManRef(manikin_.get());
  std::unique_ptr<GraspRestriction> copy(r23.clone());
  EXPECT_EQ(copy->getStatus(manikin_.get()), 0);
  EXPECT_EQ(copy->getGraspType(), HandPosture::GripWithHand);
  EXPECT_EQ(copy->getFixedDOFs(), r23.getFixedDOFs());
  EXPECT_NE(copy->getSerial(), r23.getSerial());
}

}  // namespace KORVEL_UNITY_ID
