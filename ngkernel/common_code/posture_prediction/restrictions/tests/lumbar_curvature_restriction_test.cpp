// The lumbar curvature restriction on the fixture manikin with a joint list
// of its own: the replacement's name, range and mappings, binding to other
// manikins, the saved form and the missing copy.
#include "ngkernel/common_code/posture_prediction/restrictions/lumbar_curvature_restriction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/mass_test_doubles.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using NSKorvel::LumbarCurvatureRestriction;

const char* const kHeader =
    "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>";

class LumbarCurvatureTest : public ::testing::Test {
 protected:
  LumbarCurvatureTest() : installation_({"MODEL_DEFINITION"}) {
    NSModelFoundation::NumericalParamFile::resetCache();
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
    // A and B of the list: k 0.5 and 1.5, c 0 and 0.1 rad (in degrees in
    // the file); the range -20 .. 30 degrees.
    writeJoints("LWS-y", "LWS-x");
    installation_.write("MODEL_DEFINITION", "Fixture_lumbarcurlimits.def",
                        std::string(kHeader) +
                            "<BLimits MinimumDegrees=\"-20\" MaximumDegrees=\"30\"/>"
                            "</KORVELModelNode>");
    manikin_ = std::make_unique<NSKorvel::KorvelManikin>("M", "Fixture");
  }
  ~LumbarCurvatureTest() override { NSKorvel::TorsoAngleLumbarCurvatureResetCaches(); }

  // The joint list with `second` (k 1.5, c 0.1 rad) before `first` (k 0.5,
  // c 0) in the file.
  void writeJoints(const std::string& second, const std::string& first) {
    installation_.write("MODEL_DEFINITION", "Fixture_lumbarcurjoints.def",
                        std::string(kHeader) + "<BJoints><MTLCJoint DOFName=\"" + second +
                            "\" ConstantCoefficient=\"5.729577951308232\" "
                            "LinearCoefficient=\"1.5\"/><MTLCJoint DOFName=\"" +
                            first +
                            "\" ConstantCoefficient=\"0\" LinearCoefficient=\"0.5\"/></BJoints>"
                            "</KORVELModelNode>");
    NSKorvel::TorsoAngleLumbarCurvatureResetCaches();
  }

  korvel_test::FixtureInstallation installation_;
  std::unique_ptr<NSKorvel::KorvelManikin> manikin_;
};

TEST_F(LumbarCurvatureTest, ReplacesTheJointListByOneCurvature) {
  LumbarCurvatureRestriction r;
  EXPECT_EQ(r.getStatus(manikin_.get()), 2);
  EXPECT_TRUE(r.calcReplacedDOFValues(0.2).empty());
  r.updateManRef(manikin_.get());
  ASSERT_EQ(r.getStatus(manikin_.get()), 0);
  EXPECT_EQ(r.getReplacementDOF().getName(), "DOFReplacement-LWS-x-LWS-y");
  EXPECT_EQ(r.getReplacementDOF().getType(), DegreeOfFreedom::kPosture);
  const std::vector<DegreeOfFreedom> expected{DOF(*manikin_, "LWS-x"), DOF(*manikin_, "LWS-y")};
  EXPECT_EQ(r.getReplacedDOFList(), expected);
  EXPECT_EQ(r.getFixedDOFs(), DOFSet(expected.begin(), expected.end()));
  const std::vector<double> values = r.calcReplacedDOFValues(0.2);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_NEAR(values[0], 0.1, 1e-12);
  EXPECT_NEAR(values[1], 0.4, 1e-12);
  EXPECT_EQ(r.calcReplacedDOFDerivatives(0.2), (std::vector<double>{0.5, 1.5}));
  double lower = 0, upper = 0, t_lower = 0, t_upper = 0;
  r.getReplacementDOF().getLimits(lower, upper);
  NSKorvel::TotalLumbarCurvatureGetLimits(*manikin_, t_lower, t_upper);
  EXPECT_EQ(lower, t_lower);
  EXPECT_EQ(upper, t_upper);
  EXPECT_LT(lower, 0.0);
  // Setting the curvature sets the joints.
  r.setCurrentValue(0, 0.2);
  EXPECT_NEAR(DOF(*manikin_, "LWS-y").getCurrentValue(), 0.4, 1e-12);
  // The mapping is read anew from the files at every call.
  writeJoints("LWS-z", "LWS-x");
  EXPECT_NEAR(r.calcReplacedDOFValues(0.2)[1], 0.4, 1e-12);
  EXPECT_EQ(r.getReplacedDOFList()[1], DOF(*manikin_, "LWS-y"));
}

TEST_F(LumbarCurvatureTest, BindingNeedsAKorvelManikinWithEveryListedJoint) {
  LumbarCurvatureRestriction r;
  r.updateManRef(manikin_.get());
  const std::string name = r.getReplacementDOF().getName();
  // A joint the manikin lacks: inconsistent, the earlier replacement stays.
  writeJoints("LWS-q", "LWS-x");
  r.updateManRef(manikin_.get());
  EXPECT_EQ(r.getStatus(manikin_.get()), 2);
  EXPECT_EQ(r.getReplacementDOF().getName(), name);
  // A plain manikin is no KorvelManikin.
  std::unique_ptr<NSModelFoundation::BasicManikin> plain =
      NSModelFoundation::manikin_testing::MakeManikin();
  writeJoints("LWS-y", "LWS-x");
  r.updateManRef(plain.get());
  EXPECT_EQ(r.getStatus(plain.get()), 2);
  EXPECT_EQ(r.getManikin(), nullptr);
  r.updateManRef(nullptr);
  EXPECT_EQ(r.getManikin(), nullptr);
  r.updateManRef(manikin_.get());
  EXPECT_EQ(r.getStatus(manikin_.get()), 0);
}

TEST_F(LumbarCurvatureTest, SavedFormAndNoCopy) {
  LumbarCurvatureRestriction r;
  r.setTolerance(0.5);
  r.updateManRef(manikin_.get());
  const std::string saved = SaveToString(r, NSModelFoundation::ModelFile::Plain);
  EXPECT_NE(saved.find("LumbarCurvatureRestriction><BDOFReplacementRestriction><BRestriction"),
            std::string::npos)
      << saved;
  std::unique_ptr<LumbarCurvatureRestriction> back =
      RoundTrip<LumbarCurvatureRestriction>(r, NSModelFoundation::ModelFile::Plain);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getTolerance(), 0.5);
  EXPECT_EQ(back->getStatus(manikin_.get()), 2);
  EXPECT_TRUE(back->getReplacedDOFList().empty());
  back->updateManRef(manikin_.get());
  EXPECT_EQ(back->getStatus(manikin_.get()), 0);
  // Restoring unbinds.
  korvel_test::XmlDocument xml(
      "<LumbarCurvatureRestriction><BDOFReplacementRestriction><BRestriction State='1'/>"
      "</BDOFReplacementRestriction></LumbarCurvatureRestriction>");
  r.restore(xml.root());
  EXPECT_EQ(r.getManikin(), nullptr);
  EXPECT_EQ(r.getStatus(manikin_.get()), 2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(r.clone(), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind(
                "Method LumbarCurvatureRestriction::clone not yet implemented in file "
                "LumbarCurvatureRestriction, line ",
                0),
            0u);
}

}  // namespace KORVEL_UNITY_ID
