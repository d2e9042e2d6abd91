// Discomfort ratings on the fixture manikin with the fixture definition
// (testsupport/installation/discomfort/fixture.comf) and files written by
// the tests: body-part terms at their thresholds, bounds, health pieces,
// the refusals while reading, listing order and the kept instance.
#include "ngkernel/common_code/ergonomics/discomfort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/ergonomics/discomfort_exception.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/math/degree_of_freedom.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::ProbabilityBasedPostureModel;
using NSKorvel::Discomfort;
using NSKorvel::DiscomfortException;
using NSModelFoundation::DegreeOfFreedom;

constexpr double kPi = 3.14159265358979323846;

// The number and added text of the kernel exception `f` throws; 0 for none.
std::pair<long, std::string> Error(const std::function<void()>& f) {
  try {
    f();
  } catch (const DiscomfortException& e) {
    return {e.getErrorNum(), e.getAddInfo()};
  } catch (const NSCommonCode::PostureModelException& e) {
    return {e.getErrorNum(), e.getAddInfo()};
  }
  return {0, ""};
}

std::string ComfFile(const std::string& functions) {
  return "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>"
         "<MDiscomfort>" +
         functions + "</MDiscomfort></KORVELModelNode>";
}

std::string BodyPart(const std::string& name, double constPart, const std::string& dofs = "") {
  return "<MDiscomfort::BodyPartFunc ConstPart=\"" + std::to_string(constPart) +
         "\"><BDiscomfort::Func Name=\"" + name + "\"/>" + dofs + "</MDiscomfort::BodyPartFunc>";
}

std::string Range(double lower, double upper) {
  return "<MRange Lower=\"" + std::to_string(lower) + "\" Upper=\"" + std::to_string(upper) +
         "\" CoeffConst=\"1\" CoeffLinear=\"0\" CoeffSquare=\"0\" CoeffCube=\"0\"/>";
}

std::string Health(const std::string& ranges) {
  return "<MDiscomfort::HealthFunc><BDiscomfort::Func Name=\"H\"/>"
         "<MJoint Name=\"HipL\" Weight=\"1\" OffsetDegrees=\"0\">" +
         ranges + "</MJoint></MDiscomfort::HealthFunc>";
}

class DiscomfortTest : public ::testing::Test {
 protected:
  DiscomfortTest()
      : installation_({"DISCOMFORT"}),
        manikin_(std::make_unique<NSKorvel::KorvelManikin>("M", "Fixture")),
        model_("fixture"),
        other_("other") {
    NSModelFoundation::NumericalParamFile::resetCache();
    Discomfort::resetInstance();
    const ProbabilityBasedPostureModel::Points points = {{-1, 1}, {0, 0}, {1, 1}};
    model_.setProbFunction("HipL-y", points, 0.2);
    // The knee's optimum is its upper limit.
    double lo = 0.0, hi = 0.0;
    dof("KneeL-y").getLimits(lo, hi);
    model_.setProbFunction("KneeL-y", points, hi);
    other_.setProbFunction("HipL-y", points, 0.0);
  }
  ~DiscomfortTest() override { Discomfort::resetInstance(); }

  const DegreeOfFreedom& dof(const std::string& name) {
    return *manikin_->getInnerModel().find<DegreeOfFreedom>(name);
  }
  void write(const std::string& model, const std::string& text) {
    installation_.write("DISCOMFORT", model + ".comf", text);
  }
  // Reads `text` as the discomfort of the model "other".
  const Discomfort& read(const std::string& text) {
    write("other", text);
    return *Discomfort::getInstance(other_);
  }

  korvel_test::FixtureInstallation installation_;
  std::unique_ptr<NSKorvel::KorvelManikin> manikin_;
  ProbabilityBasedPostureModel model_;
  ProbabilityBasedPostureModel other_;
};

// One degree of freedom's term at the thresholds of the relative deviation.
TEST(DiscomfortTerm, Thresholds) {
  const Discomfort::BodyPartFunc::_dummy f{2.0, 3.0, 2.0, 5.0, 3.0};
  struct Case {
    const char* what;
    double v, o, lower, upper, term;
  };
  const Case cases[] = {
      {"at the optimum", 0.3, 0.3, -1.0, 1.0, 0.0},
      {"at an optimum on the upper limit", 1.0, 1.0, -1.0, 1.0, 0.0},
      {"at an optimum on the lower limit", -1.0, -1.0, -1.0, 1.0, 0.0},
      {"just below 0.1", 0.0999, 0.0, -1.0, 1.0, 0.0999 * 2.0},
      {"at 0.1, positive side", 0.1, 0.0, -1.0, 1.0, 0.01 * 3.0 + 2.0 * 0.1},
      {"negative side", -0.5, 0.0, -2.0, 1.0, 0.015625 * 5.0 + 2.0 * 0.5},
      {"at the limit", 1.0, 0.0, -1.0, 1.0, 3.0 + 2.0},
  };
  for (const Case& c : cases) {
    const double term = Discomfort::BodyPartFunc::term(f, c.v, c.o, c.lower, c.upper);
    EXPECT_TRUE(std::isfinite(term)) << c.what;
    EXPECT_DOUBLE_EQ(term, c.term) << c.what;
  }
}

TEST_F(DiscomfortTest, FixtureValuesAtTheOptimumAndAway) {
  const Discomfort& comfort = *Discomfort::getInstance(model_);
  const Discomfort::Func* legs = comfort.find("Legs");
  const Discomfort::Func* hips = comfort.find("Hips");
  ASSERT_NE(legs, nullptr);
  ASSERT_NE(hips, nullptr);
  // At the optimum the body-part value is the constant part; the knee
  // stands at its optimum on its limit and adds 0 (no NaN).
  dof("HipL-y").setCurrentValue(0.2);
  double lo = 0.0, hi = 0.0;
  dof("KneeL-y").getLimits(lo, hi);
  dof("KneeL-y").setCurrentValue(hi);
  EXPECT_EQ(legs->eval(*manikin_), 0.5);
  // Away from it the value grows on both sides.
  dof("HipL-y").getLimits(lo, hi);
  dof("HipL-y").setCurrentValue(0.2 + 0.5 * (hi - 0.2));
  const double up = legs->eval(*manikin_);
  dof("HipL-y").setCurrentValue(0.2 + 0.5 * (lo - 0.2));
  const double down = legs->eval(*manikin_);
  EXPECT_GT(up, 0.5);
  EXPECT_GT(down, 0.5);
  // Health at y = 0, z = offset: c = 1, clamped to the highest upper bound
  // 0.9: (0.9 + 2 * 0.81) * weight 2.
  dof("HipL-y").setCurrentValue(0.0);
  dof("HipL-z").setCurrentValue(30.0 * kPi / 180.0);
  EXPECT_NEAR(hips->eval(*manikin_), 2.0 * (0.9 + 2.0 * 0.81), 1e-12);
  // c in the first piece (constant 1): cos(z - 30°) cos(y) below 0.2.
  dof("HipL-y").setCurrentValue(1.4);
  EXPECT_DOUBLE_EQ(hips->eval(*manikin_), 2.0);
}

TEST_F(DiscomfortTest, ValuesAreBoundedAndNamesAreChecked) {
  // Bounds of discomfort.par: 0 and 10; the scale is 1.
  const std::string hip =
      "<MDOF Name=\"HipL-y\" RegrCoeff=\"1\" PosExpFactor=\"1\" PosExponent=\"1\" "
      "NegExpFactor=\"1\" NegExponent=\"1\"/>";
  const Discomfort& comfort =
      read(ComfFile(BodyPart("Low", -3.0) + BodyPart("High", 50.0) + BodyPart("In", 4.0, hip) +
                    BodyPart("Missing", 0.0,
                             "<MDOF Name=\"Nope-y\" RegrCoeff=\"1\" PosExpFactor=\"1\" "
                             "PosExponent=\"1\" NegExpFactor=\"1\" NegExponent=\"1\"/>") +
                    BodyPart("Uncovered", 0.0,
                             "<MDOF Name=\"LWS-x\" RegrCoeff=\"1\" PosExpFactor=\"1\" "
                             "PosExponent=\"1\" NegExpFactor=\"1\" NegExponent=\"1\"/>") +
                    "<MDiscomfort::HealthFunc><BDiscomfort::Func Name=\"NoJoint\"/>"
                    "<MJoint Name=\"Nope\" Weight=\"1\" OffsetDegrees=\"0\">" +
                    Range(-1, 0) + Range(0, 1) + "</MJoint></MDiscomfort::HealthFunc>"));
  dof("HipL-y").setCurrentValue(0.0);
  EXPECT_EQ(comfort.find("Low")->eval(*manikin_), 0.0);
  EXPECT_EQ(comfort.find("High")->eval(*manikin_), 10.0);
  EXPECT_EQ(comfort.find("In")->eval(*manikin_), 4.0);
  EXPECT_EQ(Error([&] { comfort.find("Missing")->eval(*manikin_); }),
            std::make_pair(80005L, std::string("Nope-y")));
  EXPECT_EQ(Error([&] { comfort.find("Uncovered")->eval(*manikin_); }).first, 40003);
  EXPECT_EQ(Error([&] { comfort.find("NoJoint")->eval(*manikin_); }).first, 80005);
}

TEST_F(DiscomfortTest, ReadingRefusesWhatIsNoDefinition) {
  struct Case {
    const char* what;
    std::string text;
    long error;
    std::string info;
  };
  const std::string path = installation_.privateDir("DISCOMFORT") + "/other.comf";
  const Case cases[] = {
      {"three ranges", ComfFile(Health(Range(-1, 0) + Range(0, 0.5) + Range(0.5, 1))), 80006,
       "HipL"},
      {"one range", ComfFile(Health(Range(-1, 1))), 80006, "HipL"},
      {"a gap", ComfFile(Health(Range(-1, 0.2) + Range(0.3, 1))), 80006, "HipL"},
      {"a reversed range", ComfFile(Health(Range(0.5, -1) + Range(0.5, 1))), 80006, "HipL"},
      {"a member that is no function", ComfFile("<MDiscomfort/>"), 80001, ""},
      {"a top that is no discomfort",
       "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>" +
           BodyPart("Top", 1.0) + "</KORVELModelNode>",
       80002, path},
  };
  for (const Case& c : cases) {
    write("other", c.text);
    Discomfort::resetInstance();
    EXPECT_EQ(Error([&] { Discomfort::getInstance(other_); }), std::make_pair(c.error, c.info))
        << c.what;
  }
  // Touching ranges and overlapping ones are accepted.
  EXPECT_NO_THROW(read(ComfFile(Health(Range(0.2, 1) + Range(-1, 0.2)))));
  Discomfort::resetInstance();
  EXPECT_NO_THROW(read(ComfFile(Health(Range(-1, 0.5) + Range(0.2, 1)))));
}

// A class function of the hip's flexion, neutral at 10 degrees: classes
// "+" 0-20: 1, 20-40: 4, > 40: 9, "-" 0-15: 2 only.
std::string Classes(const std::string& classes, const std::string& dof = "HipL-y") {
  return "<MDiscomfort::ClassFunc><BDiscomfort::Func Name=\"C\"/><MDOF Name=\"" + dof +
         "\" NeutralDegrees=\"10\">" + classes + "</MDOF></MDiscomfort::ClassFunc>";
}
std::string Class(const char* side, double from, double to, double score) {
  std::string text = "<MClass Side=\"" + std::string(side) + "\" From=\"" + std::to_string(from) +
                     "\" Score=\"" + std::to_string(score) + "\"";
  if (std::isfinite(to)) text += " To=\"" + std::to_string(to) + "\"";
  return text + "/>";
}

// The score of the class the deviation from the neutral position lies in,
// unscaled and unbounded; a bound belongs to the lower class, and deviations
// beyond a closed last class keep its score.
TEST_F(DiscomfortTest, AClassFunctionScoresTheClassOfTheDeviation) {
  const Discomfort& comfort =
      read(ComfFile(Classes(Class("+", 0, 20, 1) + Class("+", 20, 40, 4) +
                            Class("+", 40, HUGE_VAL, 9) + Class("-", 0, 15, 2))));
  const auto& f = dynamic_cast<const Discomfort::ClassFunc&>(*comfort.find("C"));
  EXPECT_EQ(f.getDOF(), "HipL-y");
  const struct {
    double degrees, score;
  } cases[] = {{10, 1},  {30, 1},  {30.001, 4}, {50, 4}, {50.5, 9},
               {120, 9}, {9.9, 2}, {-5, 2},     {-40, 2}};
  const DegreeOfFreedom& hip = dof("HipL-y");
  double lo = 0.0, hi = 0.0;
  hip.getLimits(lo, hi);
  for (const auto& c : cases) {
    const double radians = c.degrees * kPi / 180.0;
    if (radians < lo || radians > hi) continue;
    hip.setCurrentValue(radians);
    EXPECT_EQ(f.eval(*manikin_), c.score) << c.degrees;
    EXPECT_EQ(f.score(c.degrees - 10), c.score) << c.degrees;
  }
  // A side without classes scores as the class at the neutral position.
  Discomfort::resetInstance();
  const Discomfort& one = read(ComfFile(Classes(Class("-", 0, 15, 2) + Class("-", 15, 30, 6))));
  EXPECT_EQ(dynamic_cast<const Discomfort::ClassFunc&>(*one.find("C")).score(25), 2);
  EXPECT_EQ(dynamic_cast<const Discomfort::ClassFunc&>(*one.find("C")).score(-25), 6);
  Discomfort::resetInstance();
  EXPECT_EQ(Error([&] {
              read(ComfFile(Classes(Class("+", 0, 20, 1), "Nope-y"))).find("C")->eval(*manikin_);
            }),
            std::make_pair(80005L, std::string("Nope-y")));
}

// Classes that do not run from the neutral position without a gap are
// refused while reading, with the function's name.
TEST_F(DiscomfortTest, ReadingRefusesClassesThatDoNotTile) {
  const std::string two = "<MDOF Name=\"HipL-y\" NeutralDegrees=\"0\"/>";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no class", Classes("")},
      {"not from 0", Classes(Class("+", 5, 20, 1))},
      {"a gap", Classes(Class("+", 0, 20, 1) + Class("+", 25, 40, 2))},
      {"an overlap", Classes(Class("+", 0, 20, 1) + Class("+", 15, 40, 2))},
      {"an open class before another", Classes(Class("+", 0, HUGE_VAL, 1) + Class("+", 20, 40, 2))},
      {"an empty class", Classes(Class("+", 0, 0, 1))},
      {"no side", Classes("<MClass Side=\"x\" From=\"0\" To=\"1\" Score=\"1\"/>")},
      {"two degrees of freedom", "<MDiscomfort::ClassFunc><BDiscomfort::Func Name=\"C\"/>" + two +
                                     two + "</MDiscomfort::ClassFunc>"},
  };
  for (const auto& c : cases) {
    write("other", ComfFile(c.text));
    Discomfort::resetInstance();
    EXPECT_EQ(Error([&] { Discomfort::getInstance(other_); }),
              std::make_pair(80006L, std::string("C")))
        << c.what;
  }
}

TEST_F(DiscomfortTest, FunctionsAreListedInFileOrderAndALaterDOFReplaces) {
  const auto dofText = [](double regr) {
    return "<MDOF Name=\"HipL-y\" RegrCoeff=\"" + std::to_string(regr) +
           "\" PosExpFactor=\"0\" PosExponent=\"1\" NegExpFactor=\"0\" NegExponent=\"1\"/>";
  };
  const Discomfort& comfort =
      read(ComfFile(BodyPart("Zeta", 1.0) + Health(Range(-1, 0) + Range(0, 1)) +
                    BodyPart("Alpha", 0.0, dofText(1.0) + dofText(7.0)) + BodyPart("Mid", 3.0)));
  std::vector<std::string> names;
  for (const auto& f : comfort) names.push_back(f->getName());
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "H", "Alpha", "Mid"}));
  const auto& alpha = dynamic_cast<const Discomfort::BodyPartFunc&>(*comfort.find("Alpha"));
  EXPECT_EQ(alpha.getDOFs().at("HipL-y").regrCoeff, 7.0);
  EXPECT_EQ(alpha.getOwner(), &comfort);
}

TEST_F(DiscomfortTest, OneDiscomfortIsKeptPerModel) {
  Discomfort* first = Discomfort::getInstance(model_);
  EXPECT_EQ(first->getPostureModel(), &model_);
  // Asked again for the same model: the same object, the file is not read.
  std::remove((installation_.privateDir("DISCOMFORT") + "/fixture.comf").c_str());
  EXPECT_EQ(Discomfort::getInstance(model_), first);
  // Another model replaces it.
  write("other", ComfFile(BodyPart("Only", 1.0)));
  Discomfort* second = Discomfort::getInstance(other_);
  EXPECT_EQ(second->getPostureModel(), &other_);
  EXPECT_NE(second->find("Only"), nullptr);
  EXPECT_EQ(second->find("Legs"), nullptr);
  // Neither a discomfort nor its functions are restored into.
  korvel_test::XmlDocument node("<Discomfort/>");
  EXPECT_EQ(Error([&] { second->restore(node.root()); }).first, 80004);
}

}  // namespace KORVEL_UNITY_ID
