// Manikin filters evaluated on the standard manikins: the kernel's view
// reads gender, role, typology, body measures, centres of gravity and name
// of a KorvelManikin, and the manikin's failures pass through evaluation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/condition/expression.h"
#include "ngkernel/common_code/condition/interpreter.h"
#include "ngkernel/common_code/mass/body_part_cog.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/attribute.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/inner_model/korvel_exception.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::BooleanExpression;
using NSCommonCode::Condition;
using NSCommonCode::Interpreter;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::InterfaceException;

void SetTypology(KorvelManikin& manikin, const std::string& gender, const std::string& nation,
                 const std::string& age_group, const std::string& type) {
  auto* info = new NSKorvel::Typology::TypologyInfo;
  info->setGender(gender);
  info->setNation(nation);
  info->setAgeGroup(age_group);
  info->setType(type, -1, -1, -1);
  manikin.getAttrList().addAttribute(
      new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
}

class ManikinViewTest : public ::testing::Test {
 protected:
  // The filter's result on `manikin`; "error: ..." when evaluation fails.
  static std::string Filter(KorvelManikin& manikin, const std::string& text) {
    Interpreter interpreter;
    std::string error;
    if (!interpreter.parse(text, error)) return "parse error: " + error;
    bool result = false;
    if (!interpreter.evaluate(&manikin, result, error)) return "error: " + error;
    return result ? "true" : "false";
  }

  korvel_test::StandardBodyInstallation installation_;
  KorvelManikin man_{"Adam", "Man"};
  KorvelManikin woman_{"Eve", "Woman"};
};

TEST_F(ManikinViewTest, FiltersOnTheStandardManAndWoman) {
  struct Case {
    const char* text;
    const char* man;
    const char* woman;
  } cases[] = {
      {"Gender() = \"female\"", "false", "true"},
      {"Gender() = \"MALE\"", "true", "false"},
      {"Gender() != \"Female\"", "true", "false"},
      {"Gender() = \"man\"", "true", "false"},
      {"Role() = \"*\"", "true", "true"},
      {"Role() != \"*\"", "false", "false"},
      {"Nation() = \"*\"", "true", "true"},
      {"Nation() = \"U*\"", "false", "false"},  // no typology information yet
      {"Dim(\"NoSuchMeasure\") < 0", "true", "true"},
      {"Weight(\"NoSuchPart\") < 0", "true", "true"},
      {"Weight() > 0", "true", "true"},
      {"ManikinID() = \"Adam\"", "true", "false"},
      {"ManikinID() = \"?ve\"", "false", "true"},
      {"Shoe() = \"*\"", "true", "true"},
      {"Shoe() = \"?*\"", "false", "false"},  // no shoes
      {"Gender() = \"female\" or ManikinID() = \"Adam\"", "true", "true"},
      {"Gender() = \"female\" and ManikinID() = \"Adam\"", "false", "false"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Filter(man_, c.text), c.man) << c.text;
    EXPECT_EQ(Filter(woman_, c.text), c.woman) << c.text;
  }
}

TEST_F(ManikinViewTest, ShoeIsTheModelTheManikinWears) {
  man_.attachShoes("Standard", false, nullptr);
  EXPECT_EQ(Filter(man_, "Shoe() = \"Standard\""), "true");
  EXPECT_EQ(Filter(man_, "Shoe() = \"?*\""), "true");
  EXPECT_EQ(Filter(woman_, "Shoe() = \"?*\""), "false");
  man_.removeShoes(false);
  EXPECT_EQ(Filter(man_, "Shoe() = \"?*\""), "false");
}

TEST_F(ManikinViewTest, RoleAndNationComeFromTheFacadeAndTheTypology) {
  NSKorvel::NSInterface::Manikin(&man_, false).setRoleName("Driver");
  EXPECT_EQ(Filter(man_, "Role() = \"Dri*\""), "true");
  EXPECT_EQ(Filter(man_, "Role() = \"driver\""), "false");  // case-sensitive
  EXPECT_EQ(Filter(woman_, "Role() = \"Dri*\""), "false");

  SetTypology(man_, "Man", "USA", "18-70", "2-3");
  SetTypology(woman_, "Woman", "Germany", "18-29", "222");
  EXPECT_EQ(Filter(man_, "Nation() = \"U*\""), "true");
  EXPECT_EQ(Filter(woman_, "Nation() = \"U*\""), "false");
  EXPECT_EQ(Filter(woman_, "Nation() = \"G?rmany\""), "true");
}

TEST_F(ManikinViewTest, MeasuresAndMassesAreTheKernels) {
  Interpreter::ManikinForConditionParser view(&man_);
  const NSKorvel::KorvelBodyMeasureAdmin& admin = man_.getBMAdmin();
  ASSERT_GT(admin.size(), 0u);
  int measured = 0;
  for (auto it = admin.begin(); it != admin.end(); ++it) {
    SCOPED_TRACE((*it)->getName());
    const double expected = (*it)->isValid() ? (*it)->getValue(true) : -1.0;
    EXPECT_EQ(view.Dim((*it)->getName()), expected);
    measured += (*it)->isValid();
  }
  EXPECT_GT(measured, 0);
  EXPECT_EQ(view.Dim("NoSuchMeasure"), -1.0);

  double sum = 0;
  for (auto it = man_.begin<NSCommonCode::BodyPartCOG>();
       it != man_.end<NSCommonCode::BodyPartCOG>(); ++it) {
    sum += it->getMass();
  }
  ASSERT_GT(sum, 0);
  EXPECT_NEAR(view.Weight(""), sum, 1e-9 * sum);
  EXPECT_EQ(view.Weight(""), view.Weight("STE"));
  EXPECT_EQ(view.Weight("NoSuchPart"), -1.0);
  EXPECT_EQ(view.ManikinID(), "Adam");
}

TEST_F(ManikinViewTest, AgeAndAgegroupOfAdultsAndChildren) {
  Interpreter::ManikinForConditionParser view(&man_);
  // An adult without typology information: the facade's 90074 passes.
  try {
    view.Agegroup();
    ADD_FAILURE() << "no exception";
  } catch (const InterfaceException& e) {
    EXPECT_EQ(e.getErrorcode(), 90074);
  }
  EXPECT_EQ(view.Age(), "");
  SetTypology(man_, "Man", "Germany", "18-29", "222");
  bool result = false;
  std::string error;
  EXPECT_TRUE(Condition("Agegroup", "=", std::string("18-29"), "").evaluate(view, result, error));
  EXPECT_TRUE(result);
  EXPECT_TRUE(Condition("Agegroup", "=", std::string("18-2"), "").evaluate(view, result, error));
  EXPECT_FALSE(result);

  KorvelManikin child("Kid", "Child");
  SetTypology(child, "Child", "Germany", "0-12", "48");
  Interpreter::ManikinForConditionParser child_view(&child);
  EXPECT_EQ(child_view.Age(), "48");
  EXPECT_TRUE(Condition("Agegroup", "=", std::string(""), "").evaluate(child_view, result, error));
  EXPECT_TRUE(result);
  EXPECT_TRUE(Condition("Age", "=", std::string("48"), "").evaluate(child_view, result, error));
  EXPECT_TRUE(result);
}

TEST_F(ManikinViewTest, BothOperandsAreEvaluatedAndManikinFailuresPass) {
  Interpreter::ManikinForConditionParser view(&man_);
  BooleanExpression both(BooleanExpression::kAnd,
                         new Condition("Gender", "=", std::string("Woman"), ""),
                         new Condition("Height", "=", 1.0, ""));
  bool result = true;
  std::string error;
  EXPECT_FALSE(both.evaluate(view, result, error));
  EXPECT_EQ(error, "Condition:Illegal identifier: Height");
  BooleanExpression either(BooleanExpression::kOr,
                           new Condition("Gender", "=", std::string("Man"), ""),
                           new Condition("Gender", "<", std::string("Man"), ""));
  EXPECT_FALSE(either.evaluate(view, result, error));
  EXPECT_EQ(error, "Condition:Illegal operator: <");

  // "Gender" of another kind: the manikin's KorvelException 1 passes.
  man_.getAttrList().addAttribute(new NSModelFoundation::IntAttr("Gender", 1), true);
  Interpreter interpreter;
  ASSERT_TRUE(interpreter.parse("ManikinID() = \"Adam\" or Gender() = \"male\"", error));
  try {
    interpreter.evaluate(&man_, result, error);
    ADD_FAILURE() << "no exception";
  } catch (const KorvelException& e) {
    EXPECT_EQ(e.getErrorNum(), 90001);
  }
}

}  // namespace KORVEL_UNITY_ID
