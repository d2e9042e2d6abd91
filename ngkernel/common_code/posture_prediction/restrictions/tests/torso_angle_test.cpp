// The torso angle and the total lumbar curvature with their definition
// files and caches, the torso angle restriction with its alignment
// sub-restriction, and the names the stiff lumbar spine may hold.
//
// The caches are process-wide and keyed by gender name: every test uses
// genders named after itself.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/alignment_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/stiff_lumbar_spine_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/body_restriction_test_support.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using namespace restriction_testing;
using namespace NSKorvel;
using NSModelFoundation::BasicManikin;
using NSModelFoundation::ModelFile;
using NSModelFoundation::manikin_testing::MakeManikin;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The number, additional information and source of the KorvelException
// `f` throws; 0 when it throws none.
std::tuple<long, std::string, std::string> KError(const std::function<void()>& f) {
  try {
    f();
  } catch (const KorvelException& e) {
    return {e.getErrorNum() - KorvelException::kNumberOffset, e.getAddInfo(), e.getFile()};
  }
  return {0, "", ""};
}

// A master file of its own whose "MODEL_DEFINITION" is a private folder.
std::string WriteIni(const korvel_test::TempDir& dir) {
  return dir.write("korvelng.ini",
                   "RUNTIME \"$KORVEL_ROOT/runtime\"\n"
                   "ERR_MSG \"$RUNTIME/msg\"\n"
                   "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\n"
                   "MODEL_DEFINITION \"" +
                       dir.path() + "\"\n");
}

class TorsoAngleTest : public ::testing::Test {
 protected:
  TorsoAngleTest()
      : installation_(WriteIni(definitions_)),
        manikin_(MakeManikin()),
        gender_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    NSModelFoundation::NumericalParamFile::resetCache();
    setGender(*manikin_, gender_);
    ptn_ = &AddPoint(*manikin_, "Trunk", "PTN", Point3d(0, 0, 30));
  }

  static void setGender(BasicManikin& manikin, const std::string& gender) {
    manikin.getAttrList().addAttribute(
        new NSModelFoundation::StringAttr(NSModelFoundation::kAttrGender, gender), true);
  }
  // A definition file with the given top-node content.
  void writeDefinition(const std::string& gender, const std::string& suffix,
                       const std::string& body) {
    definitions_.write(gender + suffix,
                       "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" "
                       "PATCHLVL=\"0\"/>" +
                           body + "</KORVELModelNode>");
  }
  void writeRange(const std::string& gender, const std::string& suffix, double min, double max) {
    writeDefinition(gender, suffix,
                    "<BLimits MinimumDegrees=\"" + std::to_string(min) + "\" MaximumDegrees=\"" +
                        std::to_string(max) + "\"/>");
  }
  struct Entry {
    std::string name;
    double constant;
    double linear;
  };
  void writeJoints(const std::string& gender, const std::vector<Entry>& entries) {
    std::string body = "<BJoints>";
    for (const Entry& e : entries) {
      body += "<MTLCJoint DOFName=\"" + e.name + "\" ConstantCoefficient=\"" +
              std::to_string(e.constant) + "\" LinearCoefficient=\"" + std::to_string(e.linear) +
              "\"/>";
    }
    writeDefinition(gender, "_lumbarcurjoints.def", body + "</BJoints>");
  }
  // Moves "PTN" so that PTN - GHZ is `v` (the trunk's frame is the world's
  // in the zero posture).
  void placePTN(const Vector3d& v) {
    const auto& trunk =
        manikin_->getInnerModel().findRef<NSModelFoundation::AbstractBodyPart>("Trunk");
    const Point3d ghz = manikin_->getWorldCoordinates("GHZ");
    const Point3d origin = trunk.getCoordSys().getOrigin();
    ptn_->setLocalCoordinates(Point3d(ghz.x() + v.x() - origin.x(), ghz.y() + v.y() - origin.y(),
                                      ghz.z() + v.z() - origin.z()));
  }

  korvel_test::TempDir definitions_;
  korvel_test::KernelInstallation installation_;
  std::unique_ptr<BasicManikin> manikin_;
  std::string gender_;
  NSModelFoundation::BodyPoint* ptn_;
};

// ------------------------------------------------------------ torso angle

TEST_F(TorsoAngleTest, AngleOfTheTrunk) {
  struct Case {
    Vector3d v;
    double degrees;
  };
  for (const Case& c : {Case{Vector3d(1, 5, 1), 45.0}, Case{Vector3d(-1, 0, 1), -45.0},
                        Case{Vector3d(0, 0, 1), 0.0}, Case{Vector3d(1, 0, -1), 135.0},
                        Case{Vector3d(0, 3, 0), 0.0}}) {
    placePTN(c.v);
    double angle = 99;
    TorsoAngleCalcValue(*manikin_, angle);
    EXPECT_NEAR(angle, c.degrees * kDeg, 1e-12) << c.v.x() << " " << c.v.z();
  }
  auto bare = MakeManikin();
  setGender(*bare, gender_);
  EXPECT_EQ(KError([&] {
              double a;
              TorsoAngleCalcValue(*bare, a);
            }),
            std::make_tuple(35L, std::string("PTN"), std::string("TorsoAngle")));
}

TEST_F(TorsoAngleTest, RangesComeFromTheGendersFileOnce) {
  writeRange(gender_, "_torsoanglelimits.def", -10, 70);
  auto other = MakeManikin("Other");
  setGender(*other, gender_);
  double lower = 0, upper = 0;
  TorsoAngleGetLimits(*manikin_, lower, upper);
  EXPECT_DOUBLE_EQ(lower, -10 * kDeg);
  EXPECT_DOUBLE_EQ(upper, 70 * kDeg);
  // Read once: the same gender does not read the (changed) file again.
  writeRange(gender_, "_torsoanglelimits.def", -1, 1);
  TorsoAngleGetLimits(*other, lower, upper);
  EXPECT_DOUBLE_EQ(upper, 70 * kDeg);
  // Another gender reads its file; a failed read keeps the cache and the
  // next call reads again.
  const std::string second = gender_ + "2";
  setGender(*other, second);
  EXPECT_ANY_THROW(TorsoAngleGetLimits(*other, lower, upper));
  writeRange(second, "_torsoanglelimits.def", -20, 30);
  TorsoAngleGetLimits(*other, lower, upper);
  EXPECT_DOUBLE_EQ(lower, -20 * kDeg);
  // Back to the first gender: read again (now -1..1).
  TorsoAngleGetLimits(*manikin_, lower, upper);
  EXPECT_DOUBLE_EQ(upper, 1 * kDeg);

  auto bare = MakeManikin("Bare");
  EXPECT_EQ(std::get<0>(KError([&] { TorsoAngleGetLimits(*bare, lower, upper); })), 1);
  EXPECT_EQ(std::get<0>(KError([&] { TotalLumbarCurvatureGetJoints(*bare); })), 1);
  // A gender that would lead out of the folder is refused the same way.
  setGender(*bare, "../" + gender_);
  EXPECT_EQ(std::get<0>(KError([&] { TorsoAngleGetLimits(*bare, lower, upper); })), 1);
}

// While no file has been read, an empty gender name gets the defaults.
TEST_F(TorsoAngleTest, DefaultsWithoutAFile) {
  TorsoAngleLumbarCurvatureResetCaches();
  setGender(*manikin_, "");
  double lower = 0, upper = 0;
  TorsoAngleGetLimits(*manikin_, lower, upper);
  EXPECT_EQ(lower, -60 * kDeg);
  EXPECT_EQ(upper, 60 * kDeg);
  TotalLumbarCurvatureGetLimits(*manikin_, lower, upper);
  EXPECT_DOUBLE_EQ(lower, -32 * kDeg);
  EXPECT_DOUBLE_EQ(upper, 47 * kDeg);
  EXPECT_TRUE(TotalLumbarCurvatureGetJoints(*manikin_).empty());
  // After a gender's file, the empty name is a gender like any other.
  writeRange(gender_, "_torsoanglelimits.def", -10, 70);
  setGender(*manikin_, gender_);
  TorsoAngleGetLimits(*manikin_, lower, upper);
  setGender(*manikin_, "");
  EXPECT_ANY_THROW(TorsoAngleGetLimits(*manikin_, lower, upper));
  TorsoAngleLumbarCurvatureResetCaches();
}

// ------------------------------------------------ total lumbar curvature

TEST_F(TorsoAngleTest, CurvatureMapsTheListedDegreesOfFreedom) {
  writeRange(gender_, "_lumbarcurlimits.def", -32, 47);
  writeJoints(gender_, {{"LWS-y", 10, 0.5}, {"LWS-x", 0, 1.5}, {"LWS-y", 99, 99}});
  const TLCJointList joints = TotalLumbarCurvatureGetJoints(*manikin_);
  ASSERT_EQ(joints.size(), 2u);  // the second "LWS-y" is dropped
  EXPECT_EQ(joints.begin()->dofName, "LWS-x");
  const double t = 0.2;
  const auto values = TotalLumbarCurvatureGetDOFValues(*manikin_, t);
  EXPECT_DOUBLE_EQ(values.at("LWS-y"), 0.5 * t + 10 * kDeg);
  EXPECT_DOUBLE_EQ(values.at("LWS-x"), 1.5 * t);
  const auto derivatives = TotalLumbarCurvatureGetDOFDerivatives(*manikin_, t);
  EXPECT_EQ(derivatives, (std::map<std::string, double>{{"LWS-x", 1.5}, {"LWS-y", 0.5}}));
  // The current curvature is the mean: LWS-y at 40 degrees gives 60,
  // LWS-x at 30 degrees gives 20.
  DOF(*manikin_, "LWS-y").setCurrentValue(40 * kDeg);
  DOF(*manikin_, "LWS-x").setCurrentValue(30 * kDeg);
  double current = 0;
  TotalLumbarCurvatureCalcValue(*manikin_, current);
  EXPECT_NEAR(current, 40 * kDeg, 1e-12);
  // The names the stiff lumbar spine may hold.
  EXPECT_EQ(StiffLumbarSpineRestriction::getRelevantDOFNames(*manikin_),
            (std::set<std::string>{"LWS-x", "LWS-y"}));

  // A listed degree of freedom the manikin lacks.
  const std::string second = gender_ + "2";
  writeJoints(second, {{"LWS-x", 0, 1}, {"Lumbar9", 0, 1}});
  setGender(*manikin_, second);
  EXPECT_EQ(KError([&] { TotalLumbarCurvatureCalcValue(*manikin_, current); }),
            std::make_tuple(35L, std::string("Lumbar9"), std::string("TotalLumbarCurvature")));
}

TEST_F(TorsoAngleTest, CurvatureRangeIsNarrowedByTheLimits) {
  writeRange(gender_, "_lumbarcurlimits.def", -32, 47);
  // LWS-y in [-1, 1] rad; c = 10 degrees.  Limits chosen so that they map
  // to 0..20 degrees: lo = c + k * 0, hi = c + k * 20 degrees.
  DOF(*manikin_, "LWS-y").setLimits(10 * kDeg, 20 * kDeg);
  writeJoints(gender_, {{"LWS-y", 10, 0.5}});
  double lower = 0, upper = 0;
  TotalLumbarCurvatureGetLimits(*manikin_, lower, upper);
  EXPECT_NEAR(lower, 0.0, 1e-12);
  EXPECT_NEAR(upper, 20 * kDeg, 1e-12);
  // A negative factor swaps the mapped ends: (10 - 10) / -0.5 = 0 and
  // (20 - 10) / -0.5 = -20 degrees.
  const std::string negative = gender_ + "Neg";
  writeRange(negative, "_lumbarcurlimits.def", -32, 47);
  writeJoints(negative, {{"LWS-y", 10, -0.5}});
  setGender(*manikin_, negative);
  TotalLumbarCurvatureGetLimits(*manikin_, lower, upper);
  EXPECT_NEAR(lower, -20 * kDeg, 1e-12);
  EXPECT_NEAR(upper, 0.0, 1e-12);
  // Nothing left: 86.
  const std::string empty = gender_ + "Empty";
  writeRange(empty, "_lumbarcurlimits.def", 30, 47);
  writeJoints(empty, {{"LWS-y", 10, 0.5}});
  setGender(*manikin_, empty);
  EXPECT_EQ(KError([&] { TotalLumbarCurvatureGetLimits(*manikin_, lower, upper); }),
            std::make_tuple(86L, std::string(), std::string("TotalLumbarCurvature")));
}

// A factor of 0 and an empty list divide by nothing.
TEST_F(TorsoAngleTest, ZeroFactorsAndEmptyListsAreHarmless) {
  writeRange(gender_, "_lumbarcurlimits.def", -32, 47);
  DOF(*manikin_, "LWS-y").setLimits(10 * kDeg, 20 * kDeg);
  writeJoints(gender_, {{"LWS-x", 0, 2}, {"LWS-y", 5, 0}});
  EXPECT_DOUBLE_EQ(TotalLumbarCurvatureGetDOFValues(*manikin_, 0.3).at("LWS-y"), 5 * kDeg);
  EXPECT_EQ(TotalLumbarCurvatureGetDOFDerivatives(*manikin_, 0.3).at("LWS-y"), 0.0);
  double lower = 0, upper = 0;
  TotalLumbarCurvatureGetLimits(*manikin_, lower, upper);
  // LWS-x (+-3 rad, factor 2) narrows nothing; LWS-y is left out.
  EXPECT_DOUBLE_EQ(lower, -32 * kDeg);
  EXPECT_DOUBLE_EQ(upper, 47 * kDeg);
  DOF(*manikin_, "LWS-x").setCurrentValue(0.4);
  double current = 0;
  TotalLumbarCurvatureCalcValue(*manikin_, current);
  EXPECT_DOUBLE_EQ(current, 0.2);  // the mean of LWS-x alone

  const std::string none = gender_ + "None";
  writeRange(none, "_lumbarcurlimits.def", -5, 6);
  writeJoints(none, {});
  setGender(*manikin_, none);
  TotalLumbarCurvatureCalcValue(*manikin_, current);
  EXPECT_EQ(current, 0.0);
  TotalLumbarCurvatureGetLimits(*manikin_, lower, upper);
  EXPECT_DOUBLE_EQ(lower, -5 * kDeg);
  EXPECT_DOUBLE_EQ(upper, 6 * kDeg);
}

// A failed read of another gender's joint list leaves the cached list of
// the first gender intact.
TEST_F(TorsoAngleTest, AFailedJointReadKeepsTheCache) {
  writeJoints(gender_, {{"LWS-x", 0, 1}, {"LWS-y", 0, 1}});
  EXPECT_EQ(TotalLumbarCurvatureGetJoints(*manikin_).size(), 2u);
  const std::string broken = gender_ + "Broken";
  writeDefinition(broken, "_lumbarcurjoints.def",
                  "<BJoints><MTLCJoint DOFName=\"LWS-x\" LinearCoefficient=\"1\"/></BJoints>");
  auto other = MakeManikin("Other");
  setGender(*other, broken);
  EXPECT_ANY_THROW(TotalLumbarCurvatureGetJoints(*other));
  EXPECT_EQ(TotalLumbarCurvatureGetJoints(*manikin_).size(), 2u);
  // The broken gender is read again once its file is mended.
  writeJoints(broken, {{"LWS-z", 0, 1}});
  const TLCJointList joints = TotalLumbarCurvatureGetJoints(*other);
  ASSERT_EQ(joints.size(), 1u);
  EXPECT_EQ(joints.begin()->dofName, "LWS-z");
}

// ------------------------------------------- torso angle restriction

TEST_F(TorsoAngleTest, RestrictionAlignsGHZToPTN) {
  using namespace NSCommonCode::NSPosturePrediction;
  TorsoAngleRestriction r(0.3);
  std::list<Restriction*> subs = r.getSubRestrictions();
  ASSERT_EQ(subs.size(), 1u);
  auto* alignment = dynamic_cast<AlignmentRestriction*>(subs.front());
  ASSERT_NE(alignment, nullptr);
  EXPECT_EQ(alignment->getFirstPointName(), "GHZ");
  EXPECT_EQ(alignment->getSecondPointName(), "PTN");
  EXPECT_EQ(alignment->getDirection(), Vector3d(std::sin(0.3), 0, std::cos(0.3)));
  EXPECT_EQ(r.getStatus(manikin_.get()), 2);  // unbound
  EXPECT_TRUE(r.getValues().empty());
  EXPECT_EQ(r.getNumOfValues(), 0);
  EXPECT_FALSE(r.isRelevantForLowerHalf());
  EXPECT_EQ(alignment->getTolerance(), 1e-4);

  r.updateManRef(manikin_.get());
  ASSERT_EQ(r.getStatus(manikin_.get()), 0);
  // A trunk at 0.3 rad fulfils it, and the angle reads back.
  placePTN(Vector3d(std::sin(0.3), 0, std::cos(0.3)) * 40.0);
  EXPECT_TRUE(r.isFulfilled());
  double angle = 0;
  TorsoAngleCalcValue(*manikin_, angle);
  EXPECT_NEAR(angle, 0.3, 1e-12);
  placePTN(Vector3d(0, 0, 40));
  EXPECT_FALSE(r.isFulfilled());
  EXPECT_EQ(r.getInfluencingDOFs(), alignment->getInfluencingDOFs());

  // A new angle: one new sub-restriction, bound like the old one.
  r.updateTorsoAngle(0.5);
  subs = r.getSubRestrictions();
  ASSERT_EQ(subs.size(), 1u);
  alignment = dynamic_cast<AlignmentRestriction*>(subs.front());
  ASSERT_NE(alignment, nullptr);
  EXPECT_EQ(alignment->getDirection(), Vector3d(std::sin(0.5), 0, std::cos(0.5)));
  EXPECT_EQ(alignment->getStatus(manikin_.get()), 0);
  EXPECT_EQ(r.getStatus(manikin_.get()), 0);
  EXPECT_EQ(r.getTorsoAngle(), 0.5);

  // Without "PTN" the restriction cannot be used.
  auto bare = MakeManikin("Bare");
  r.updateManRef(bare.get());
  EXPECT_EQ(r.getStatus(bare.get()), 2);
  r.updateManRef(nullptr);
  EXPECT_EQ(r.getStatus(nullptr), 2);
}

TEST_F(TorsoAngleTest, RestrictionStoredFormCloneAndOrder) {
  using namespace NSCommonCode::NSPosturePrediction;
  TorsoAngleRestriction r(0.1);
  std::string xml = SaveToString(r, ModelFile::Plain);
  EXPECT_NE(xml.find("<BTorsoAngleRestriction TorsoAngle=\"0.10000000000000001\""),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("toBeUpdated"), std::string::npos);
  EXPECT_EQ(xml.find("Alignment"), std::string::npos);
  r.setToBeUpdated(true);
  for (ModelFile::StoreMethod method : {ModelFile::Plain, ModelFile::CodedZipped}) {
    std::unique_ptr<TorsoAngleRestriction> back = RoundTrip<TorsoAngleRestriction>(r, method);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getTorsoAngle(), 0.1);
    EXPECT_TRUE(back->toBeUpdated());
    ASSERT_EQ(back->getSubRestrictions().size(), 1u);
    back->updateManRef(manikin_.get());
    EXPECT_EQ(back->getStatus(manikin_.get()), 0);
  }
  // Restore into a bound restriction: a new sub-restriction for the stored
  // angle, bound to the same manikin.
  TorsoAngleRestriction bound(0.7);
  bound.updateManRef(manikin_.get());
  ModelFile file(xml, ModelFile::StringIO);
  bound.restore(file.getTopNode());
  EXPECT_EQ(bound.getTorsoAngle(), 0.1);
  EXPECT_FALSE(bound.toBeUpdated());
  const auto* alignment =
      dynamic_cast<const AlignmentRestriction*>(bound.getSubRestrictions().front());
  ASSERT_NE(alignment, nullptr);
  EXPECT_EQ(alignment->getDirection(), Vector3d(std::sin(0.1), 0, std::cos(0.1)));
  EXPECT_EQ(bound.getStatus(manikin_.get()), 0);

  // A clone owns a sub-restriction of its own, bound as the original's.
  std::unique_ptr<TorsoAngleRestriction> copy(bound.clone());
  ASSERT_EQ(copy->getSubRestrictions().size(), 1u);
  EXPECT_NE(copy->getSubRestrictions().front(), bound.getSubRestrictions().front());
  EXPECT_EQ(copy->getStatus(manikin_.get()), 0);
  EXPECT_EQ(copy->getSubRestrictions().front()->getValues(),
            bound.getSubRestrictions().front()->getValues());
  // Torso angle restrictions order by creation.
  EXPECT_TRUE(bound.lessThan(*copy));
  EXPECT_FALSE(copy->lessThan(bound));
  EXPECT_TRUE(r.lessThan(bound));
}

}  // namespace KORVEL_UNITY_ID
