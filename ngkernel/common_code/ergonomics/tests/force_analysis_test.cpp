// The joint-load analysis on the fixture manikin with the fixture strength
// files (testsupport/installation/force): the readers and their errors, the
// scale factor, weight and receding moments, maximum moments and maximum
// force, values against closed forms and derivatives against central
// differences.
#include "ngkernel/common_code/ergonomics/force_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/mass/body_part_volume.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/finite_diff.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/mass_test_doubles.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::ForceAnalysis;
using NSKorvel::KorvelManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::Joint;
using NSModelFoundation::SimpleBodyPart;

// Written out because M_PI is not part of standard C++.
constexpr double kPi = 3.14159265358979323846;
// The tests and strength files state angles in degrees, the degrees of freedom hold radians.
// Multiplying by kDeg converts: 60 * kDeg is about 1.0472.
constexpr double kDeg = kPi / 180.0;

// The number (without the offset) and the added text of the
// KorvelException `f` throws; 0 when it throws none.
std::pair<long, std::string> Error(const std::function<void()>& f) {
  // Only KorvelException is caught. An exception of another type leaves the helper, and gtest
  // reports it as a failure of the running test.
  try {
    f();
  } catch (const KorvelException& e) {
    // Taking off the offset leaves the small number that the tests compare with, such as 107 or
    // 129. The added text is a file path, a joint name or a gender, depending on the error.
    return {e.getErrorNum() - KorvelException::kNumberOffset, e.getAddInfo()};
  }
  return {0, ""};
}

// The finite-difference helper compares plain lists of doubles, so a vector result is flattened to
// x, y, z before it is passed on.
std::vector<double> Coords(const Vector3d& v) { return {v.x(), v.y(), v.z()}; }

// The columns are the axes of the part in world coordinates. The matrix times a vector therefore
// takes part coordinates to the world, and its transpose takes them back. It holds for the current
// posture only, so tests call it again after moving a joint.
Matrix3d Rotation(const SimpleBodyPart& part) {
  const auto& c = part.getCoordSys();
  return Matrix3d(c.getCol(0), c.getCol(1), c.getCol(2));
}

// Common ground of the tests: a private copy of the strength files, the fixture manikin as a man
// of group 18-60, and helpers to move joints by name. The ForceAnalysis is not a member, because
// its constructor reads the files and the person. Each test first writes its files and sets the
// person, then builds the analysis.
class ForceAnalysisTest : public ::testing::Test {
 protected:
  ForceAnalysisTest() : manikin_(std::make_unique<KorvelManikin>("M", "Fixture")) {
    // The masses follow the fixture's own body measures: they are taken
    // (and kept) while the manikin still has the fixture's gender.
    for (auto it = manikin_->begin<NSCommonCode::BodyPartCOG>();
         it != manikin_->end<NSCommonCode::BodyPartCOG>(); ++it) {
      // The result is dropped on purpose; the call is made so that the mass is computed now. It
      // has to stay ahead of setPerson below, which changes the gender.
      it->getMass();
    }
    // With this person the fixed scale factor is 1.98, the number that the expected moments
    // further down are multiplied by.
    setPerson("Man", "18-60");
  }

  // Gender and age group of the manikin.
  void setPerson(const std::string& gender, const std::string& age_group) {
    // Gender and age group are held in two separate attributes. An analysis built earlier is not
    // told of a change, so the tests call setPerson first and construct the analysis after it.
    manikin_->getAttrList().addAttribute(new NSModelFoundation::StringAttr("Gender", gender), true);
    auto* info = new NSKorvel::Typology::TypologyInfo;
    info->setAgeGroup(age_group);
    manikin_->getAttrList().addAttribute(
        new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info),
        true);
  }
  // Replaces a whole file in the private FORCE_DIR, so the shared fixture files stay untouched.
  // Call it before constructing the ForceAnalysis whose behaviour it should influence.
  void write(const std::string& file, const std::string& content) {
    installation_.write("FORCE_DIR", file, content);
  }
  Joint& joint(const std::string& name) { return manikin_->findRef<Joint>(name); }
  const DegreeOfFreedom& dof(const std::string& name) {
    // The joint's name is the part before the hyphen, while the lookup inside the joint takes the
    // full name: "KneeL-y" gives joint "KneeL" and degree of freedom "KneeL-y". The result of
    // findDOF is dereferenced directly, so the name must be one that the joint has.
    const std::string joint_name = name.substr(0, name.find('-'));
    return *joint(joint_name).findDOF(name);
  }
  // Takes degrees, unlike the setCurrentValue it calls: set("KneeL-y", -60) stores about -1.0472.
  void set(const std::string& name, double degrees) { dof(name).setCurrentValue(degrees * kDeg); }
  // A posture away from zero and from the limits.
  void bend() {
    set("GHZ-x", 10);
    set("GHZ-y", -15);
    set("GHZ-z", 20);
    set("HipL-x", 12);
    set("HipL-y", 25);
    set("HipL-z", -8);
    set("KneeL-y", -40);
    set("AnkleL-y", 15);
    set("LWS-x", 7);
    set("LWS-z", -11);
  }
  std::vector<std::string> postureDOFs() const {
    // Beside the left leg, the list holds degrees of freedom that move the whole manikin and those
    // of the right hip, which has no influence on the left leg. Derivative tests thus cover zero
    // results as well. LWS-y is listed although bend() does not set it.
    return {"GHZ-x",    "GHZ-y", "GHZ-z", "HipL-x", "HipL-y", "HipL-z", "KneeL-y",
            "AnkleL-y", "LWS-x", "LWS-y", "LWS-z",  "HipR-x", "HipR-y", "HipR-z"};
  }
  // Every joint angle of the manikin.
  std::vector<double> angles() {
    // A flat snapshot in the manikin's joint order. Two snapshots of the same manikin can be
    // compared element by element, which ErrorsLeaveThePostureAsItWas uses.
    std::vector<double> values;
    for (auto it = manikin_->begin<Joint>(); it != manikin_->end<Joint>(); ++it) {
      for (const DegreeOfFreedom& d : it->getDOFs()) values.push_back(d.getCurrentValue());
    }
    return values;
  }
  // Sets the named degree of freedom (radians) and evaluates `f`.
  korvel_test::ScalarToVector along(const std::string& name,
                                    std::function<std::vector<double>()> f) {
    // The name and the function are captured by value, because the parameters are gone by the time
    // the helper calls the lambda. The lambda leaves the degree of freedom at the value it was
    // given; it does not put the former angle back.
    return [this, name, f](double value) {
      dof(name).setCurrentValue(value);
      return f();
    };
  }

  // Members are constructed in the order of declaration and destroyed in reverse. The installation
  // must stay ahead of the manikin, so that it is in place when the manikin is created and still
  // there when it is destroyed.
  korvel_test::FixtureInstallation installation_{{"FORCE_DIR"}};
  std::unique_ptr<KorvelManikin> manikin_;
};

// ----------------------------------------------------------------- readers

TEST_F(ForceAnalysisTest, ReadersRefuseWhatDoesNotFollowTheLayouts) {
  // One malformed file per row. The error is given without the offset, as the helper Error returns
  // it.
  struct Case {
    const char* what;
    const char* file;
    const char* content;
    long error;
  };
  // A MaxMoments block reads: joint, sample count, three input flags (x y z), six limit flags (+y
  // +z -y -z +x -x), sleeve flag, then per sample the angles and values. "KneeL 1 0 0 0 1 0 1 0 0
  // 0 0 5 5" is one sample without inputs, +y and -y both 5. Layout errors give 107; samples that
  // read well but cannot be fitted give 70, such as eight points of a 3×3 grid lacking (2, 2).
  // 1e307 fails because the conversion to N·mm multiplies by 1000, beyond the largest double of
  // about 1.8e308.
  const Case cases[] = {
      {"negative count", "MaxMoments", "-1\n", 107},
      {"count beyond the data", "MaxMoments", "100000000\nKneeL 1\n", 107},
      {"count not a number", "RecMoments", "two\n", 107},
      {"unknown joint", "MaxMoments", "1\nElbow 1 0 0 0 1 0 1 0 0 0 0 5 5\n", 107},
      {"limits +y +z -y", "MaxMoments", "1\nKneeL 1 0 0 0 1 1 1 0 0 0 0 5 5 5\n", 107},
      {"sleeve angle without inputs", "MaxMoments", "1\nKneeL 1 0 0 0 1 0 1 0 0 0 1 5 5\n", 107},
      {"samples beyond the data", "MaxMoments", "1\nKneeL 1000 0 1 0 1 0 1 0 0 0 0 10 5 5\n", 107},
      {"negative samples", "MaxMoments", "1\nKneeL -3 0 1 0 1 0 1 0 0 0 0 10 5 5\n", 107},
      {"moment beyond the doubles", "MaxMoments", "1\nKneeL 1 0 0 0 1 0 1 0 0 0 0 1e307 5\n", 107},
      {"sample not a number", "MaxMoments", "1\nKneeL 1 0 1 0 1 0 1 0 0 0 0 10 5 x\n", 107},
      {"mirrored block before its reference", "MaxMoments",
       "2\nKneeR KneeL 1 0 0\nKneeL 1 0 0 0 1 0 1 0 0 0 0 5 5\n", 107},
      {"mirrored block of an unknown joint", "MaxMoments", "1\nKneeR Elbow 1 0 0\n", 107},
      {"axis 0 for a joint with a block", "PermInfo", "1\nHipL 0 2\n", 107},
      {"axis 4 for a joint with a block", "PermInfo", "1\nHipL 1 4\n", 107},
      {"PermInfo for an unknown joint", "PermInfo", "1\nElbow 1 2\n", 107},
      {"two components in one record", "RecMoments", "1\nKneeL 1 0 1 0 1 1 0 1 10 5\n", 107},
      {"three inputs", "RecMoments", "1\nKneeL 1 1 1 1 1 0 0 1 10 10 10 5\n", 107},
      {"unknown joint in RecMoments", "RecMoments", "1\nElbow 1 0 1 0 1 0 0 1 10 5\n", 107},
      {"truncated record", "RecMoments", "1\nKneeL 2 0 1 0 1 0 0 1 10\n", 107},
      {"two inputs with eight samples", "RecMoments",
       "1\nHipL 8 1 1 0 1 0 0 1\n0 0 1\n0 1 1\n0 2 1\n1 0 1\n1 1 1\n1 2 1\n2 0 1\n2 1 1\n", 70},
      {"duplicate samples", "MaxMoments", "1\nKneeL 2 0 1 0 1 0 1 0 0 0 0\n10 5 5\n10 6 6\n", 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the fixture files.
    for (const char* file : {"MaxMoments", "PermInfo", "RecMoments"}) {
      // All three files are restored, not just the one about to change, because the previous case
      // may have broken a different one and its error would then show up here.
      write(file,
            korvel_test::TempDir::read(korvel_test::FixtureInstallation::Dir() + "/force/" + file));
    }
    write(c.file, c.content);
    // Constructing the object is the whole test, as the constructor reads the files. Only the
    // number is compared; the added text is checked for two cases after the loop.
    EXPECT_EQ(Error([&] { ForceAnalysis(*manikin_, 0); }).first, c.error);
  }
  // A bad count names the file.
  write("MaxMoments", "-1\n");
  const auto bad = Error([&] { ForceAnalysis(*manikin_, 0); });
  EXPECT_EQ(bad.second, installation_.privateDir("FORCE_DIR") + "/MaxMoments");
  // A missing file: 108 with its path.
  std::remove((installation_.privateDir("FORCE_DIR") + "/RecMoments").c_str());
  // The file still holds the count -1 from the step above. A valid, empty MaxMoments keeps its
  // error 107 from taking the place of the 108 expected here.
  write("MaxMoments", "0\n");
  EXPECT_EQ(Error([&] { ForceAnalysis(*manikin_, 0); }),
            std::make_pair(108L, installation_.privateDir("FORCE_DIR") + "/RecMoments"));
}

TEST_F(ForceAnalysisTest, FixtureFilesGiveTheirModels) {
  ForceAnalysis analysis(*manikin_, 0);
  const ForceAnalysis::MaxMomentDescr* hip = analysis.findMaxMoments(joint("HipL"));
  ASSERT_NE(hip, nullptr);
  EXPECT_EQ(hip->nInputs, 2);
  // Seven outputs are the six limits plus the sleeve angle. The sleeve angle comes last, hence
  // index 6 below.
  EXPECT_EQ(hip->nOutputs, 7);
  EXPECT_EQ(hip->angleIndex, 6);
  // The files hold N·m and the model N·mm, so 130 in the file becomes 130000. The value is kept
  // without the scale factor; getMaxMaxMoment applies that.
  EXPECT_EQ(hip->maxValue, 130000.0);
  EXPECT_EQ(hip->limitFunction, &ForceAnalysis::maxMomentFromLimitsYZX);
  // PermInfo "2 -3": columns +y, -z and their cross product -x.
  EXPECT_EQ(hip->sleeveMatrix, Matrix3d(Vector3d(0, 1, 0), Vector3d(0, 0, -1), Vector3d(-1, 0, 0)));
  // A line for a joint without a block is not checked.
  EXPECT_EQ(analysis.findMaxMoments(joint("KneeR")), nullptr);

  const ForceAnalysis::MaxMomentDescr* mirrored = analysis.findMaxMoments(joint("HipR"));
  ASSERT_NE(mirrored, nullptr);
  // A mirrored joint has no samples of its own. It refers to the joint it mirrors and reports that
  // joint's largest value.
  EXPECT_EQ(mirrored->referenceJoint, &joint("HipL"));
  EXPECT_EQ(mirrored->maxValue, 130000.0);
  EXPECT_EQ(analysis.findMaxMoments(joint("LWS"))->limitFunction,
            &ForceAnalysis::maxMomentFromLimitsXY);
  EXPECT_EQ(analysis.findMaxMoments(joint("AnkleL"))->limitFunction,
            &ForceAnalysis::maxMomentFromLimitsYZ);
  // The largest value of the joint's block times the scale factor: 50 N·m gives 50000 * 1.98 =
  // 99000 N·mm.
  EXPECT_EQ(analysis.getMaxMaxMoment(joint("AnkleL")), 50000.0 * 1.98);
  // A joint without a block is an error here, whereas findMaxMoments answers the same situation
  // with a null pointer.
  EXPECT_EQ(Error([&] { analysis.getMaxMaxMoment(joint("GHZ")); }).first, 17);

  // Records: five samples of one input give a cubic, the knee's factor 1.5
  // on its y component.
  const auto knee = analysis.findRecMoments(joint("KneeL"));
  ASSERT_EQ(knee.size(), 1u);
  // The factor is held per component. Only y, which the knee's record describes, gets 1.5; a
  // component without a factor in the file keeps 1.
  EXPECT_EQ(knee[0]->factor[1], 1.5);
  EXPECT_EQ(knee[0]->factor[0], 1.0);
  // The bounds are the smallest and largest sampled angle, converted to radians. Beyond them the
  // value is held, as RecedingMomentDerivativesInsideAndBeyondTheSamples shows.
  EXPECT_DOUBLE_EQ(knee[0]->lowerBound[0], -120 * kDeg);
  EXPECT_DOUBLE_EQ(knee[0]->upperBound[0], 30 * kDeg);
}

TEST_F(ForceAnalysisTest, ARecordOfThreeSamplesIsAParabolaThroughThem) {
  // y = 2 - 3x + 5x² (N·m, x in radians) at 0°, 30°, 60°.
  auto f = [](double x) { return 2.0 - 3.0 * x + 5.0 * x * x; };
  // The numbers after the joint are: three samples, input flags 0 1 0 (the y angle), component
  // flags 0 1 0 (the y moment), factor 1.
  std::string text = "1\nKneeL 3 0 1 0 0 1 0 1\n";
  for (double deg : {0.0, 30.0, 60.0}) {
    // std::to_string writes six decimals, so a value can be off by 5e-7 N·m, which is 0.0005 N·mm.
    // Solving for the coefficients enlarges that to a few thousandths, which is why the tolerances
    // below are 0.01 and not near machine precision.
    text += std::to_string(deg) + " " + std::to_string(f(deg * kDeg)) + "\n";
  }
  write("RecMoments", text);
  ForceAnalysis analysis(*manikin_, 0);
  const auto records = analysis.findRecMoments(joint("KneeL"));
  ASSERT_EQ(records.size(), 1u);
  // The coefficients stand in rising powers of the angle in radians, with the moment in N·mm: the
  // constant 2 N·m is expected as 2000.
  const double* c = records[0]->coefficients->a[0];
  EXPECT_NEAR(c[0], 2000.0, 1e-2);
  EXPECT_NEAR(c[1], -3000.0, 1e-2);
  EXPECT_NEAR(c[2], 5000.0, 1e-2);
  // Three samples determine a parabola only. The cubic term has to be exactly zero and not merely
  // small, hence the comparison without tolerance.
  EXPECT_EQ(c[3], 0.0);  // degree 2
}

TEST_F(ForceAnalysisTest, ALaterBlockForAJointReplacesTheEarlierOne) {
  write("MaxMoments", "2\nKneeL 1 0 0 0 1 0 1 0 0 0 0 5 5\nKneeL 1 0 0 0 1 0 1 0 0 0 0 7 9\n");
  write("PermInfo", "0\n");
  ForceAnalysis analysis(*manikin_, 0);
  // The larger value of the second block counts: 9 N·m gives 9000 * 1.98 = 17820. Had the first
  // block been kept, the result would be 5000 * 1.98 = 9900.
  EXPECT_EQ(analysis.getMaxMaxMoment(joint("KneeL")), 9000.0 * 1.98);
}

TEST_F(ForceAnalysisTest, ScaleFactorFollowsSexAndAgeGroup) {
  const struct {
    const char* gender;
    const char* age;
    double factor;
  } table[] = {{"Man", "18-80", 1.98},   {"Woman", "18-55", 0.97}, {"Man", "18-29", 2.05},
               {"Woman", "18-25", 0.98}, {"Woman", "26-35", 0.97}, {"Man", "30-49", 2.05},
               {"Man", "50-70", 1.7},    {"Woman", "36-60", 0.93}};
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.gender) + " " + row.age);
    setPerson(row.gender, row.age);
    // A new analysis is built for each row, because gender and age group must be set before
    // construction to take effect.
    EXPECT_EQ(ForceAnalysis(*manikin_, 0).getScaleFactor(), row.factor);
  }
  setPerson("Child", "18-60");
  // An unknown gender is refused, and its text is handed on in the exception.
  EXPECT_EQ(Error([&] { ForceAnalysis(*manikin_, 0); }), std::make_pair(1L, std::string("Child")));
  setPerson("Man", "20-30");
  // "20-30" has the right form but no entry among the fixed factors, so construction fails rather
  // than taking a neighbouring group.
  EXPECT_EQ(Error([&] { ForceAnalysis(*manikin_, 0); }).first, 70);
  KorvelManikin plain("P", "Fixture");
  // The manikin gets a gender, so that the failure comes from the absent typology information and
  // not from the gender check. setPerson cannot be used, since it sets both.
  plain.getAttrList().addAttribute(new NSModelFoundation::StringAttr("Gender", "Woman"), true);
  EXPECT_EQ(Error([&] { ForceAnalysis(plain, 0); }).first, 70);  // no typology information
}

// strengthAgeGroup is static and needs neither manikin nor files, hence a plain TEST without the
// fixture.
TEST(ForceAnalysisStrengthAgeGroup, TypologyAgeGroupsTakeTheNearestPublishedGroup) {
  // The middle of the years against 18-25, 55-65 and above 65; the younger
  // group on a tie; nothing for children or a text of another form.
  const std::pair<const char*, const char*> table[] = {{"18-25", "18-25"},
                                                       {"18-29", "18-25"},
                                                       {"26-35", "18-25"},
                                                       {"30-49", "18-25"},
                                                       {"18-55", "18-25"},
                                                       {"18-60", "18-25"},
                                                       {"18-70", "55-65"},
                                                       {"18-80", "55-65"},
                                                       {"36-55", "55-65"},
                                                       {"50-70", "55-65"},
                                                       {"50-80", "55-65"},
                                                       {"66-80", "over65"},
                                                       {"70-70", "over65"},
                                                       {"60-70", "55-65"},
                                                       {"0-12", ""},
                                                       {"10-25", ""},
                                                       {"70-18", ""},
                                                       {"adult", ""},
                                                       {"18-", ""},
                                                       {"-25", ""},
                                                       {"18-25-30", ""},
                                                       {"1800-2500", ""},
                                                       {"", ""}};
  // Worked through for two rows: "18-60" has its middle at 39, which is 17.5 from 21.5 (group
  // 18-25) and 21 from 60 (group 55-65), so the younger group wins. "18-70" has its middle at 44,
  // 22.5 and 16 away, so the older one wins. An empty string stands for no group.
  for (const auto& [group, expected] : table) {
    EXPECT_EQ(ForceAnalysis::strengthAgeGroup(group), expected) << group;
  }
}

TEST_F(ForceAnalysisTest, WithoutTheFileOfItsGroupTheManikinTakesTheFixedFactors) {
  // "18-60" is the group 18-25, whose file the fixture does not hold.
  ForceAnalysis analysis(*manikin_, 0);
  // A missing group file is no error. The analysis falls back to the factor for gender and age
  // group and reports that it does not scale by body size.
  EXPECT_FALSE(analysis.isScaledByBodySize());
  EXPECT_EQ(analysis.getScaleFactor(), 1.98);
}

TEST_F(ForceAnalysisTest, ACopyAnswersLikeItsOriginalAfterTheOriginalIsGone) {
  bend();
  auto original = std::make_unique<ForceAnalysis>(*manikin_, 0);
  const Vector3d m(0.3, -0.5, 0.8);
  std::vector<double> expected;
  for (const char* name : {"HipL", "HipR", "KneeL", "AnkleL", "LWS"}) {
    // The original is evaluated before it is copied, so the copy is taken from an object that has
    // already interpolated. HipR is included because its model refers to that of another joint.
    expected.push_back(original->getMaximumMoment(joint(name), m));
  }
  const Vector3d receding = original->getRecedingMoment(joint("KneeL"), true);
  ForceAnalysis copy(*original);
  // From here on, anything in the copy that still pointed into the original would refer to freed
  // memory. The expected values therefore had to be collected before.
  original.reset();
  std::vector<double> actual;
  for (const char* name : {"HipL", "HipR", "KneeL", "AnkleL", "LWS"}) {
    actual.push_back(copy.getMaximumMoment(joint(name), m));
  }
  // Compared without tolerance: the copy has the same models and the posture has not moved, so the
  // results must agree to the last bit.
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(copy.getRecedingMoment(joint("KneeL"), true), receding);
}

// ---------------------------------------------------------- weight moments

TEST_F(ForceAnalysisTest, WeightMomentIsTheSumOfTheWeightsBeyondTheJoint) {
  // The sign convention in numbers: 10 kg weigh (0, 0, -98.1) N, the lever is (100, 0, 0) mm, and
  // force ^ lever gives (0, -98.1 * 100, 0) = (0, -9810, 0) N·mm. The force stands first in the
  // cross product, here and in the expected values of the later tests.
  EXPECT_EQ(ForceAnalysis::weightMoment(10.0, Vector3d(100, 0, 0)), Vector3d(0, -9810, 0));

  bend();
  ForceAnalysis analysis(*manikin_, 0);
  // Parts beyond each joint, written out for the fixture's left leg.
  const std::vector<std::pair<std::string, std::vector<std::string>>> beyond = {
      {"HipL", {"LThigh", "LShank", "LFoot"}},
      {"KneeL", {"LShank", "LFoot"}},
      {"AnkleL", {"LFoot"}}};
  for (const auto& entry : beyond) {
    SCOPED_TRACE(entry.first);
    const Point3d j = joint(entry.first).getWorldCoordinates();
    // Starts as the zero vector and collects one cross product per body part beyond the joint.
    Vector3d sum;
    int counted = 0;
    for (auto it = manikin_->begin<NSCommonCode::BodyPartCOG>();
         it != manikin_->end<NSCommonCode::BodyPartCOG>(); ++it) {
      // A centre of gravity is tied to its body part through the volume, whose parent is the part.
      const std::string part = it->getVolume().getParent().getName();
      for (const std::string& name : entry.second) {
        if (part != name) continue;
        const Vector3d r = it->getWorldCoordinates() - j;
        sum += Vector3d(0, 0, -9.81 * it->getMass()) ^ r;
        ++counted;
      }
    }
    // Guards the expected value itself. A name in the table that matches no part would leave a
    // weight out of the sum, and the comparison would fail without showing why.
    EXPECT_EQ(counted, static_cast<int>(entry.second.size()));
    const Vector3d moment = analysis.getForceBasedMoment(joint(entry.first));
    // Rules out that the comparison below passes because both sides are zero.
    EXPECT_GT(moment.length(), 1.0);
    EXPECT_NEAR((moment - sum).length(), 0.0, 1e-9 * sum.length());
  }
}

TEST_F(ForceAnalysisTest, WeightMomentDerivativesMatchCentralDifferences) {
  bend();
  ForceAnalysis analysis(*manikin_, 0);
  // The set names the degrees of freedom for which derivatives are wanted. The result must hold an
  // entry for each, including those without influence.
  NSModelFoundation::DOFSet dofs;
  for (const std::string& name : postureDOFs()) dofs.insert(dof(name));
  // With the structure held (the centres of gravity kept per joint) the
  // same, bit for bit, also after the posture has moved.
  ForceAnalysis held(*manikin_, 0);
  held.holdStructure(true);
  // HipL comes twice so that the held analysis has to answer for it again after another joint was
  // asked for and after the finite differences have moved the posture.
  for (const char* name : {"HipL", "KneeL", "HipL"}) {
    SCOPED_TRACE(name);
    const auto derivatives = analysis.getForceBasedMomentDerivatives(joint(name), dofs);
    // Map and vector are compared exactly: holding the structure may save work but must not change
    // a single bit of the result.
    EXPECT_EQ(held.getForceBasedMomentDerivatives(joint(name), dofs), derivatives);
    EXPECT_EQ(Coords(held.getForceBasedMoment(joint(name))),
              Coords(analysis.getForceBasedMoment(joint(name))));
    for (const std::string& d : postureDOFs()) {
      const auto found = derivatives.find(dof(d));
      ASSERT_NE(found, derivatives.end()) << d;
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          Coords(found->second),
          along(d, [&] { return Coords(analysis.getForceBasedMoment(joint(name))); }),
          dof(d).getCurrentValue(), d));
    }
  }
}

// --------------------------------------------------------- receding moments

TEST_F(ForceAnalysisTest, RecedingMomentRecoversACubicAndAppliesTheRecordFactor) {
  // 1 - 2x + 0.5x² + 0.25x³ (N·m) on the knee's y component, factor 1.5.
  auto f = [](double x) { return 1.0 - 2.0 * x + 0.5 * x * x + 0.25 * x * x * x; };
  // Six samples, more than the four a cubic needs. As they all lie on one cubic, the fit has to
  // give that cubic back.
  std::string text = "1\nKneeL 6 0 1 0 0 1 0 1.5\n";
  for (double deg : {-120.0, -90.0, -60.0, -30.0, 0.0, 30.0}) {
    char line[64];
    // Seventeen significant digits reproduce a double exactly when read back. With the six
    // decimals of std::to_string the tolerance of 1e-6 N·mm below could not be met.
    std::snprintf(line, sizeof line, "%.17g %.17g\n", deg, f(deg * kDeg));
    text += line;
  }
  write("RecMoments", text);
  ForceAnalysis analysis(*manikin_, 0);
  bend();
  // bend() puts the knee at -40°, between the samples at -60° and -30°, so the value checked is
  // interpolated and not read from the file.
  const double x = dof("KneeL-y").getCurrentValue();
  const Matrix3d c = Rotation(joint("KneeL").getSuccessorBodyPart());
  // The record describes the moment in the axes of the part after the joint, so it is turned to
  // the world by that part's rotation. In numbers: f(-40°) is about 2.555 N·m, so y is 2555 N·mm,
  // and about 3832 N·mm with the factor 1.5.
  const Vector3d expected = c * Vector3d(0, 1000.0 * f(x), 0);
  const Vector3d plain = analysis.getRecedingMoment(joint("KneeL"), false);
  EXPECT_NEAR((plain - expected).length(), 0.0, 1e-6);
  const Vector3d scaled = analysis.getRecedingMoment(joint("KneeL"), true);
  EXPECT_NEAR((scaled - expected * 1.5).length(), 0.0, 1e-6);
  // A joint without records has none.
  EXPECT_EQ(analysis.getRecedingMoment(joint("AnkleL"), true), Vector3d());
}

TEST_F(ForceAnalysisTest, RecedingMomentDerivativesInsideAndBeyondTheSamples) {
  ForceAnalysis analysis(*manikin_, 0);
  // Inside the samples (knee -120°..30°, hip ±40°), and beyond them.
  const std::vector<std::pair<std::string, double>> postures[] = {
      {{"KneeL-y", -40}, {"HipL-x", 12}, {"HipL-y", 25}},
      {{"KneeL-y", 60}, {"HipL-x", -50}, {"HipL-y", 45}}};
  // The first pass tests the derivative of the fitted polynomial. In the second the value is held
  // at the bound, and only the turning of the body part still changes the world vector.
  for (int beyond = 0; beyond < 2; ++beyond) {
    bend();
    // Applied after bend(), whose values for these angles it overrides; the other angles stay as
    // bend() set them.
    for (const auto& p : postures[beyond]) set(p.first, p.second);
    for (const char* name : {"KneeL", "HipL"}) {
      SCOPED_TRACE(std::string(name) + (beyond ? " beyond" : " inside"));
      ForceAnalysis::DOFVectorMap derivatives;
      // Each joint gets a fresh map with a zero for every wanted degree of freedom, so nothing is
      // carried over from the joint before.
      for (const std::string& d : postureDOFs()) derivatives[dof(d)] = Vector3d();
      Vector3d moment;
      analysis.getRecedingMoment(joint(name), moment, &derivatives, true);
      // The form with derivatives must give exactly the moment of the short form, as the finite
      // differences below are taken from the latter.
      EXPECT_EQ(moment, analysis.getRecedingMoment(joint(name), true));
      for (const std::string& d : postureDOFs()) {
        EXPECT_TRUE(korvel_test::MatchesCentralDifference(
            Coords(derivatives[dof(d)]),
            along(d, [&] { return Coords(analysis.getRecedingMoment(joint(name), true)); }),
            dof(d).getCurrentValue(), d));
      }
    }
  }
  // Beyond the samples the knee's value stays at the bound.
  set("KneeL-y", 60);
  // The rotation and the moment are read at 60° and at 30°, each after its own call of set. The
  // order matters, since both depend on the current posture.
  const Vector3d beyond = analysis.getRecedingMoment(joint("KneeL"), false);
  set("KneeL-y", 30);
  const Matrix3d c30 = Rotation(joint("KneeL").getSuccessorBodyPart());
  const Vector3d bound = analysis.getRecedingMoment(joint("KneeL"), false);
  set("KneeL-y", 60);
  const Matrix3d c60 = Rotation(joint("KneeL").getSuccessorBodyPart());
  Matrix3d back = c30;
  // The two world vectors differ because the shank has turned between them. The moment at the
  // bound is taken back into part axes with the transpose of c30 and out again with c60; then it
  // must equal the moment found at 60°.
  EXPECT_NEAR((beyond - c60 * (back.transpose() * bound)).length(), 0.0, 1e-9);
}

// ---------------------------------------------------------- maximum moments

TEST(ForceAnalysisLimits, LimitFunctionsInClosedForm) {
  // Tells the function at which position of the values each limit stands, in the order +y +z -y -z
  // +x -x. Here every limit stands at its own position.
  const int index[6] = {0, 1, 2, 3, 4, 5};
  const double v[6] = {10, 20, 30, 40, 50, 60};  // +y +z -y -z +x -x
  const double zero[6] = {0, 0, 0, 0, 0, 0};
  const double y_only[6] = {10, 0, 30, 0, 0, 0};
  // Limits +y -y +x -x for the XY function sit at outputs 0, 2, 4, 5.
  using F = ForceAnalysis;
  // The directions need not have unit length: (2, 0, 0) gives the same 50 as (1, 0, 0) would.
  // Between two axes the limits form an ellipse: for (0, 1, 1) each squared share is 0.5, so the
  // result is 1 / sqrt(0.5/400 + 0.5/100), about 12.65. Where a function has no limit for a
  // component, that component bears nothing: 45° off +y gives 10 * sqrt(2), and a direction made
  // of such components alone gives 1e10.
  const struct {
    const char* what;
    ForceAnalysis::LimitFunction f;
    const double* v;
    Vector3d u;
    double expected;
  } cases[] = {
      {"YZX +x", &F::maxMomentFromLimitsYZX, v, {2, 0, 0}, 50},
      {"YZX -x", &F::maxMomentFromLimitsYZX, v, {-1, 0, 0}, 60},
      {"YZX +y", &F::maxMomentFromLimitsYZX, v, {0, 3, 0}, 10},
      {"YZX +z", &F::maxMomentFromLimitsYZX, v, {0, 0, 1}, 20},
      {"YZX -y", &F::maxMomentFromLimitsYZX, v, {0, -1, 0}, 30},
      {"YZX -z", &F::maxMomentFromLimitsYZX, v, {0, 0, -1}, 40},
      {"YZX between +y and +z",
       &F::maxMomentFromLimitsYZX,
       v,
       {0, 1, 1},
       1.0 / std::sqrt(0.5 / 400 + 0.5 / 100)},
      {"YZ along x", &F::maxMomentFromLimitsYZ, v, {1, 0, 0}, 1e10},
      {"YZ +z", &F::maxMomentFromLimitsYZ, v, {0, 0, 2}, 20},
      {"YZ 45° above +y", &F::maxMomentFromLimitsYZ, v, {1, 1, 0}, 10 * std::sqrt(2.0)},
      {"XY +x", &F::maxMomentFromLimitsXY, v, {1, 0, 0}, 50},
      {"XY -x", &F::maxMomentFromLimitsXY, v, {-1, 0, 0}, 60},
      {"XY along z", &F::maxMomentFromLimitsXY, v, {0, 0, 1}, 1e10},
      {"Y (0, 1, 1)", &F::maxMomentFromLimitsY, y_only, {0, 1, 1}, 10 * std::sqrt(2.0)},
      {"Y -y", &F::maxMomentFromLimitsY, y_only, {0, -2, 0}, 30},
      {"Y along x", &F::maxMomentFromLimitsY, y_only, {1, 0, 0}, 1e10},
      {"zero limits on +y", &F::maxMomentFromLimitsYZX, zero, {0, 1, 0}, 0},
      {"zero limits on +z", &F::maxMomentFromLimitsYZX, zero, {0, 0, 1}, 0},
      {"zero limits between", &F::maxMomentFromLimitsYZX, zero, {0.2, 1, 1}, 0},
      {"zero limits, YZ", &F::maxMomentFromLimitsYZ, zero, {0, 1, 0}, 0},
      {"zero limits, XY", &F::maxMomentFromLimitsXY, zero, {1, 0, 0}, 0},
      {"zero limits, Y", &F::maxMomentFromLimitsY, zero, {0, 1, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Room for the derivatives by the three direction components and by up to seven outputs, the
    // six limits and the sleeve angle.
    double dU[3], dV[7];
    const double value = c.f(c.v, index, c.u, dU, dV);
    // The tolerance is relative for large values, such as 10 for the expected 1e10, and never
    // drops below 1e-9, so that the rows expecting 0 can pass.
    EXPECT_NEAR(value, c.expected, 1e-9 * std::max(1.0, c.expected));
    // On an axis or with limits of zero the formulas come close to dividing by zero. The
    // derivatives have to stay finite there as well, since they are handed on to callers.
    for (double d : dU) EXPECT_TRUE(std::isfinite(d));
  }
}

TEST_F(ForceAnalysisTest, ZeroLimitsGiveTheFloorAlsoOnAnAxis) {
  // One constant sample with all six limits present and all of them zero.
  write("MaxMoments", "1\nAnkleL 1 0 0 0 1 1 1 1 1 1 0 0 0 0 0 0 0\n");
  write("PermInfo", "0\n");
  ForceAnalysis analysis(*manikin_, 0);
  bend();
  const Matrix3d c = Rotation(joint("AnkleL").getSuccessorBodyPart());
  // Multiplying by the rotation puts the direction exactly on an axis of the foot, where two of
  // its three components vanish.
  for (const Vector3d& axis : {Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, -1)}) {
    // The result does not drop to zero but stops at 0.01 N·mm, with and without derivatives.
    EXPECT_EQ(analysis.getMaximumMoment(joint("AnkleL"), c * axis), 0.01);
    ForceAnalysis::DOFValueMap result;
    EXPECT_EQ(analysis.getMaximumMoment(joint("AnkleL"), c * axis, {}, result), 0.01);
    // At the floor the value no longer depends on the posture, so a derivative that is returned
    // has to be exactly zero.
    for (const auto& entry : result) EXPECT_EQ(entry.second, 0.0);
  }
}

TEST_F(ForceAnalysisTest, SleeveAxesAtSampledAnglesGiveTheFileValues) {
  ForceAnalysis analysis(*manikin_, 0);
  // The fixed factor for a man of group 18-60, the person set by the fixture.
  const double scale = 1.98;
  bend();
  // Knee at -60°: +y limit 90 N·m, no permutation, no sleeve angle.
  set("KneeL-y", -60);
  // Read after the knee was moved. A direction along an axis of the shank brings a single limit
  // into play, so the sample's value appears unmixed.
  const Matrix3d knee = Rotation(joint("KneeL").getSuccessorBodyPart());
  EXPECT_NEAR(analysis.getMaximumMoment(joint("KneeL"), knee * Vector3d(0, 1, 0)), 90000 * scale,
              1e-6);
  EXPECT_NEAR(analysis.getMaximumMoment(joint("KneeL"), knee * Vector3d(0, -1, 0)), 70000 * scale,
              1e-6);

  // Hip at (60°, 0°): sleeve angle 5°, so a = 55°, and the permutation
  // (+y, -z, -x): u = R(a)·Pᵀ·Cᵀ·m.  m along +z of the sleeve: +z limit 89.
  set("HipL-x", 60);
  set("HipL-y", 0);
  const Matrix3d hip = Rotation(joint("HipL").getSuccessorBodyPart());
  const Matrix3d p(Vector3d(0, 1, 0), Vector3d(0, 0, -1), Vector3d(-1, 0, 0));
  Matrix3d r = Matrix3d::rotX(55 * kDeg);
  const Matrix3d rT = r.transpose();
  // The inverse of the formula above: to obtain a chosen u in the sleeve, the direction is built
  // as m = C·P·R(a)ᵀ·u. With u = (0, 0, 1) only the +z limit of 89 N·m counts.
  EXPECT_NEAR(analysis.getMaximumMoment(joint("HipL"), hip * (p * (rT * Vector3d(0, 0, 1)))),
              89000 * scale, 1e-6);
  // The same sample seen along -x of the sleeve, where the limit is 39 N·m.
  EXPECT_NEAR(analysis.getMaximumMoment(joint("HipL"), hip * (p * (rT * Vector3d(-1, 0, 0)))),
              39000 * scale, 1e-6);

  // The right hip, mirrored in x and y, at (-60°, 60°) evaluates the left
  // model at (60°, -60°): +y limit 110, sleeve-angle output 0; its sleeve
  // angle is h·q − h·s with h = -1, so a = 60°; no permutation.
  set("HipR-x", -60);
  set("HipR-y", 60);
  const Matrix3d right = Rotation(joint("HipR").getSuccessorBodyPart());
  Matrix3d r60 = Matrix3d::rotX(60 * kDeg);
  // The permutation factor is absent because the right hip has none, so the direction is
  // C·R(60°)ᵀ·u alone.
  EXPECT_NEAR(
      analysis.getMaximumMoment(joint("HipR"), right * (r60.transpose() * Vector3d(0, 1, 0))),
      110000 * scale, 1e-6);
}

TEST_F(ForceAnalysisTest, MaximumMomentDerivativesMatchCentralDifferences) {
  ForceAnalysis analysis(*manikin_, 0);
  bend();
  set("HipR-x", -20);
  set("HipR-y", 30);
  set("HipR-z", 5);
  // One direction per joint, away from the quadrant borders of its limits.
  const std::vector<std::pair<std::string, Vector3d>> cases = {
      {"HipL", {0.3, -0.5, 0.8}},   // all six limits, sleeve angle, permutation
      {"HipR", {0.6, 0.2, -0.7}},   // mirrored
      {"AnkleL", {0.2, 0.7, 0.4}},  // +y +z -y -z, constants
      {"LWS", {0.5, 0.4, 0.3}},     // +y -y +x -x
      {"KneeL", {-0.3, 0.8, 0.2}},  // +y -y
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ForceAnalysis::DOFVectorMap direction;
    // A zero says that the moment direction stays fixed in the world when this degree of freedom
    // moves. The keys name the degrees of freedom to differentiate by.
    for (const std::string& d : postureDOFs()) direction[dof(d)] = Vector3d();
    ForceAnalysis::DOFValueMap result;
    const double value = analysis.getMaximumMoment(joint(c.first), c.second, direction, result);
    EXPECT_EQ(value, analysis.getMaximumMoment(joint(c.first), c.second));
    // Directions without a limit give values around 1e10, whose derivatives say nothing about the
    // limits. The bound makes sure the chosen direction is really limited.
    EXPECT_LT(value, 1e9);
    for (const std::string& d : postureDOFs()) {
      EXPECT_TRUE(korvel_test::MatchesCentralDifference(
          {result[dof(d)]},
          along(d,
                [&] {
                  return std::vector<double>{analysis.getMaximumMoment(joint(c.first), c.second)};
                }),
          dof(d).getCurrentValue(), d, {1e-5, 1e-6, 1e-3, 1e-6}));
    }
  }
  // A direction that turns with a degree of freedom: dm/dq enters.
  ForceAnalysis::DOFVectorMap direction{{dof("GHZ-z"), Vector3d(1, 2, 3)}};
  ForceAnalysis::DOFValueMap result;
  const Vector3d m(0.3, -0.5, 0.8);
  analysis.getMaximumMoment(joint("HipL"), m, direction, result);
  ForceAnalysis::DOFValueMap fixed;
  // The same derivative with a direction that does not turn. The difference of the two results is
  // just the share that comes from dm/dq.
  analysis.getMaximumMoment(joint("HipL"), m, {{dof("GHZ-z"), Vector3d()}}, fixed);
  const double h = 1e-6;
  // By the chain rule that share is the derivative of the maximum moment along (1, 2, 3), taken
  // here with the posture unchanged.
  const double numeric = (analysis.getMaximumMoment(joint("HipL"), m + Vector3d(1, 2, 3) * h) -
                          analysis.getMaximumMoment(joint("HipL"), m - Vector3d(1, 2, 3) * h)) /
                         (2 * h);
  EXPECT_NEAR(result[dof("GHZ-z")] - fixed[dof("GHZ-z")], numeric, 1e-4 * std::fabs(numeric));
}

TEST_F(ForceAnalysisTest, UnchangedAnglesInterpolateOnce) {
  ForceAnalysis analysis(*manikin_, 0);
  bend();
  const Vector3d m(0.3, -0.5, 0.8);
  const double first = analysis.getMaximumMoment(joint("HipL"), m);
  // The count goes up when the model is evaluated for new joint angles. The direction does not
  // enter the interpolation, so the two calls that follow leave the count at 1.
  EXPECT_EQ(analysis.getInterpolationCount(), 1);
  EXPECT_EQ(analysis.getMaximumMoment(joint("HipL"), Vector3d(0, 1, 0)) > 0, true);
  EXPECT_EQ(analysis.getMaximumMoment(joint("HipL"), m), first);
  EXPECT_EQ(analysis.getInterpolationCount(), 1);
  set("HipL-y", 26);
  analysis.getMaximumMoment(joint("HipL"), m);
  // One degree of change in one input angle is enough to make the kept outputs invalid.
  EXPECT_EQ(analysis.getInterpolationCount(), 2);
  ForceAnalysis::DOFValueMap result;
  analysis.getMaximumMoment(joint("HipL"), m, {}, result);  // derivatives always interpolate
  EXPECT_EQ(analysis.getInterpolationCount(), 3);
  // A joint without a block is reported as 129 with its name, not as 17, which getMaxMaxMoment
  // gives in the same situation.
  EXPECT_EQ(Error([&] { analysis.getMaximumMoment(joint("GHZ"), m); }),
            std::make_pair(129L, std::string("GHZ")));
}

TEST_F(ForceAnalysisTest, GridCoversTheSphere) {
  ForceAnalysis analysis(*manikin_, 0);
  bend();
  std::vector<std::vector<double>> grid;
  // Two rows by three columns. The columns run from the pole -z over (1, 0, 0) to the pole +z, and
  // both rows are expected to hold the same three values.
  analysis.getMaxMomentsOverGrid(joint("AnkleL"), 2, 3, grid);
  ASSERT_EQ(grid.size(), 2u);
  const Joint& ankle = joint("AnkleL");
  const double cap = analysis.getMaxMaxMoment(ankle);
  // The grid cuts its entries at the joint's largest moment. Otherwise directions with little or
  // no limit, where values reach 1e10, would dwarf the rest.
  const double expected[3] = {std::min(analysis.getMaximumMoment(ankle, Vector3d(0, 0, -1)), cap),
                              std::min(analysis.getMaximumMoment(ankle, Vector3d(1, 0, 0)), cap),
                              std::min(analysis.getMaximumMoment(ankle, Vector3d(0, 0, 1)), cap)};
  for (const auto& row : grid) {
    ASSERT_EQ(row.size(), 3u);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(row[j], expected[j], 1e-6 * expected[j]);
  }
  // One row or column lies at angle 0: direction (1, 0, 0).
  analysis.getMaxMomentsOverGrid(ankle, 1, 1, grid);
  EXPECT_NEAR(grid[0][0], expected[1], 1e-6 * expected[1]);
  // A grid without rows and a joint without a block are both refused with 17.
  EXPECT_EQ(Error([&] { analysis.getMaxMomentsOverGrid(ankle, 0, 3, grid); }).first, 17);
  EXPECT_EQ(Error([&] { analysis.getMaxMomentsOverGrid(joint("GHZ"), 2, 3, grid); }).first, 17);
}

// ------------------------------------------------------------ maximum force

class MaxForceTest : public ForceAnalysisTest {
 protected:
  // Constant limits, equal in every direction, for knee and ankle (N·m).
  void constantLimits(double knee, double ankle) {
    // With all six limits equal, the limit is the same in every direction, whatever the posture.
    // That is what allows analyticForce to work with the length of the moment alone.
    char text[256];
    std::snprintf(text, sizeof text,
                  "2\nKneeL 1 0 0 0 1 1 1 1 1 1 0 %g %g %g %g %g %g\n"
                  "AnkleL 1 0 0 0 1 1 1 1 1 1 0 %g %g %g %g %g %g\n",
                  knee, knee, knee, knee, knee, knee, ankle, ankle, ankle, ankle, ankle, ankle);
    // Must run before the analysis is constructed. Only knee and ankle get a block, so every other
    // joint counts as having no strength data.
    write("MaxMoments", text);
    write("PermInfo", "0\n");
  }
  // The force along u at the point at which |W + F·(u × r)| reaches M.
  double analyticForce(const std::string& name, const Vector3d& u, const Point3d& p, double m) {
    const Point3d j = joint(name).getWorldCoordinates();
    // Moment of the weights beyond the joint, added up independently of the analysis under test.
    Vector3d w;
    for (auto it = manikin_->begin<NSCommonCode::BodyPartCOG>();
         it != manikin_->end<NSCommonCode::BodyPartCOG>(); ++it) {
      const SimpleBodyPart& part = it->getVolume().getParent();
      const std::string n = part.getName();
      // Knows two joints only: for "KneeL" the shank and foot count, for any other name the foot
      // alone.
      const bool beyond = name == "KneeL" ? (n == "LShank" || n == "LFoot") : n == "LFoot";
      if (beyond) w += Vector3d(0, 0, -9.81 * it->getMass()) ^ (it->getWorldCoordinates() - j);
    }
    // The moment that a force of 1 N along u causes at the joint, in N·mm.
    const Vector3d c = u ^ (p - j);
    // |c|²F² + 2(w·c)F + |w|² − m² = 0, the positive root.
    const double a = c * c, b = 2 * (w * c), k = w * w - m * m;
    // As long as the weights alone stay below the limit, the constant term is negative and the two
    // roots have opposite signs. The positive one is then the sought force. The point must not lie
    // on the line through the joint along u, or the leading coefficient is zero.
    return (-b + std::sqrt(b * b - 4 * a * k)) / (2 * a);
  }
};

TEST_F(MaxForceTest, PassiveForceIsTheWeakestJointsForce) {
  constantLimits(40, 25);
  ForceAnalysis analysis(*manikin_, 0);
  bend();
  const BodyPoint& toe = manikin_->findRef<BodyPoint>("LToe");
  // Unit length, so that the closed form yields newtons directly.
  const Vector3d u = Vector3d(0.2, 1.0, -0.4) / Vector3d(0.2, 1.0, -0.4).length();
  // Starting at -1 makes the checks below fail if the call leaves one of the results unset.
  double passive = -1, active = -1;
  Vector3d difference;
  std::list<ForceAnalysis::PerJointMoments> rows;
  // A direction of length 5 gives the same forces as its unit vector.
  analysis.computeMaxForce(joint("KneeL"), toe, u * 5.0, passive, active, difference, rows);
  const Point3d p = toe.getWorldCoordinates();
  const double knee = analyticForce("KneeL", u, p, 40000 * 1.98);
  const double ankle = analyticForce("AnkleL", u, p, 25000 * 1.98);
  const double expected = std::min(knee, ankle);
  // The search stops once the load is within 0.5 % below the limit.
  const double lowest = std::min(analyticForce("KneeL", u, p, 0.995 * 40000 * 1.98),
                                 analyticForce("AnkleL", u, p, 0.995 * 25000 * 1.98));
  // The search starts at 10000 N. Only if the expected force lies below that does the test show
  // that the joints are the limit.
  ASSERT_LT(expected, 10000.0);
  EXPECT_LE(passive, expected * (1 + 1e-12));
  EXPECT_GE(passive, lowest * (1 - 1e-12));
  EXPECT_LT(lowest, expected);
  EXPECT_GE(active, 0.0);
  EXPECT_LE(active, passive);
  // The difference vector is the part of the passive force that the active one does not reach,
  // along the unit direction.
  EXPECT_NEAR((difference - u * (passive - active)).length(), 0.0, 1e-9);

  // Rows in chain order, in newton metres.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.front().joint, &joint("KneeL"));
  EXPECT_EQ(rows.back().joint, &joint("AnkleL"));
  for (const auto& row : rows) {
    // Load at the joint under the passive force: the weights beyond it plus force ^ lever. Rows
    // are in N·m, so they are multiplied by 1000 for the comparison.
    const Vector3d total = analysis.getForceBasedMoment(*row.joint) +
                           ((u * passive) ^ (p - row.joint->getWorldCoordinates()));
    EXPECT_NEAR((row.moment * 1000.0 - total).length(), 0.0, 1e-6 * total.length());
  }
  // The limit is reported with the scale factor: 40 * 1.98 = 79.2 N·m, and 49.5 N·m for the ankle.
  EXPECT_NEAR(rows.front().maxMoment, 40 * 1.98, 1e-9);
  EXPECT_NEAR(rows.back().maxMoment, 25 * 1.98, 1e-9);
}

TEST_F(MaxForceTest, JointsThatBearEverythingGiveTheStartForce) {
  // A million N·m per joint is far beyond what the start force can cause, so the search has
  // nothing to reduce.
  constantLimits(1e6, 1e6);
  ForceAnalysis analysis(*manikin_, 0);
  double passive, active;
  Vector3d difference;
  std::list<ForceAnalysis::PerJointMoments> rows;
  analysis.computeMaxForce(joint("KneeL"), manikin_->findRef<BodyPoint>("LToe"), Vector3d(0, 0, -1),
                           passive, active, difference, rows);
  EXPECT_EQ(passive, 10000.0);
  // Knee and ankle turn about y in the zero posture: a sideways force has
  // no active part, and its zero direction cuts nothing.
  analysis.computeMaxForce(joint("KneeL"), manikin_->findRef<BodyPoint>("LToe"), Vector3d(0, 3, 0),
                           passive, active, difference, rows);
  EXPECT_EQ(passive, 10000.0);
  EXPECT_EQ(active, 0.0);
  // With an active force of zero the whole passive force remains as difference. It lies along the
  // unit direction, so the length 3 of the argument does not show.
  EXPECT_EQ(difference, Vector3d(0, 10000, 0));
}

TEST_F(MaxForceTest, TraceLines) {
  constantLimits(1e6, 1e6);
  ForceAnalysis analysis(*manikin_, 1);
  const BodyPoint& toe = manikin_->findRef<BodyPoint>("LToe");
  // Each joint has one angle: its active force is the passive one
  // projected on the toe's motion w and back on the direction u = -z, of
  // size 10000·w_z²; w by a central difference of the toe's position.
  auto active = [&](const char* name) {
    // Angle and step are kept, as the lambda moves the joint itself and has to put it back before
    // the next joint is evaluated.
    const double q = dof(name).getCurrentValue(), h = 1e-6;
    dof(name).setCurrentValue(q + h);
    const Point3d plus = toe.getWorldCoordinates();
    dof(name).setCurrentValue(q - h);
    // Only the direction of the motion is used, so the division by 2h can be left out.
    const Vector3d motion = plus - toe.getWorldCoordinates();
    dof(name).setCurrentValue(q);
    const double z = motion.z() / motion.length();
    return 10000.0 * z * z;
  };
  const double knee = active("KneeL-y"), ankle = active("AnkleL-y");
  char expected[2048];
  // Joint names appear cut to four letters, "AnkleL" as "Ankl". The force points along -z, so the
  // components are negative while the sizes in parentheses are positive. The limits cut nothing,
  // so "orig." and "cutted" agree, and the final active force is the larger of the two joints'
  // values.
  std::snprintf(expected, sizeof expected,
                "Knee: orig. : maxPassForce = 0.0 0.0 -10000.0, maxActForce = 0.0 0.0 %.1f (%.1f)\n"
                "      cutted: maxPassForce = 0.0 0.0 -10000.0, maxActForce = 0.0 0.0 %.1f (%.1f)\n"
                "\n"
                "Ankl: orig. : maxPassForce = 0.0 0.0 -10000.0, maxActForce = 0.0 0.0 %.1f (%.1f)\n"
                "      cutted: maxPassForce = 0.0 0.0 -10000.0, maxActForce = 0.0 0.0 %.1f (%.1f)\n"
                "\n"
                "maxPassForce = 0.0 0.0 -10000.0\n"
                "maxActForce  = 0.0 0.0 %.1f\n"
                "\n"
                "%s\n\n",
                -knee, knee, -knee, knee, -ankle, ankle, -ankle, ankle, -std::max(knee, ankle),
                std::string(84, '-').c_str());
  double passive, actual_active;
  Vector3d difference;
  std::list<ForceAnalysis::PerJointMoments> rows;
  ::testing::internal::CaptureStdout();
  analysis.computeMaxForce(joint("KneeL"), toe, Vector3d(0, 0, -1), passive, actual_active,
                           difference, rows);
  const std::string text = ::testing::internal::GetCapturedStdout();
  // Makes sure that the text compares real numbers; a knee force of 0.0 would hide an error in the
  // projection.
  EXPECT_GT(knee, 100.0);
  EXPECT_EQ(text, expected);
  EXPECT_NEAR(actual_active, std::max(knee, ankle), 1e-9 * ankle);

  // Without verbosity, nothing.
  ForceAnalysis quiet(*manikin_, 0);
  ::testing::internal::CaptureStdout();
  // The same call with verbosity 0, captured separately so that the output of the first analysis
  // cannot mix in.
  quiet.computeMaxForce(joint("KneeL"), toe, Vector3d(0, 0, -1), passive, actual_active, difference,
                        rows);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(MaxForceTest, ErrorsLeaveThePostureAsItWas) {
  constantLimits(40, 25);
  ForceAnalysis analysis(*manikin_, 0);
  bend();
  double upper, lower;
  dof("AnkleL-y").getLimits(lower, upper);
  // The ankle is put on its upper limit, so that the search has to change an angle and there is
  // something to restore.
  dof("AnkleL-y").setCurrentValue(upper);  // moved inside the search
  // Taken after the ankle was moved. The later comparisons are exact, so angles must be put back
  // bit for bit.
  const std::vector<double> before = angles();
  double passive, active;
  Vector3d difference;
  std::list<ForceAnalysis::PerJointMoments> rows;
  const BodyPoint& toe = manikin_->findRef<BodyPoint>("LToe");
  EXPECT_EQ(Error([&] {
              // The direction is too short to be given unit length, which is refused with 12.
              analysis.computeMaxForce(joint("KneeL"), toe, Vector3d(1e-8, 0, 0), passive, active,
                                       difference, rows);
            }).first,
            12);
  EXPECT_EQ(angles(), before);
  EXPECT_EQ(Error([&] {
              analysis.computeMaxForce(joint("AnkleL"), manikin_->findRef<BodyPoint>("LAnkle"),
                                       Vector3d(0, 0, 1), passive, active, difference, rows);
            }).first,
            54);
  EXPECT_EQ(angles(), before);
  EXPECT_EQ(Error([&] {
              // constantLimits wrote no block for the hip, so a chain starting there fails with
              // 129 and the hip's name.
              analysis.computeMaxForce(joint("HipL"), toe, Vector3d(0, 1, 0), passive, active,
                                       difference, rows);
            }),
            std::make_pair(129L, std::string("HipL")));
  EXPECT_EQ(angles(), before);
  // A successful computation leaves it too.
  analysis.computeMaxForce(joint("KneeL"), toe, Vector3d(0, 1, 0), passive, active, difference,
                           rows);
  EXPECT_EQ(angles(), before);
}

}  // namespace KORVEL_UNITY_ID
