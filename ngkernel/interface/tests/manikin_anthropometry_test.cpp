// The manikin facade's typology, child age, lists of the anthropometric
// data, roles, seat, posture-model settings and reach surfaces on the
// standard bodies.  Expected body measures are read from the shipped
// typology tables by the test's own pattern, not through the typology code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/korvel_body_measure_admin.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"
#include "ngkernel/common_code/ergonomics/role.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/user_defined_posture_model.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/posture_models.h"
#include "ngkernel/interface/tests/interface_error.h"
#include "ngkernel/interface/tests/standard_man_test.h"
#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/manikin/add_manikin_info.h"
#include "ngkernel/model_foundation/manikin/body_dimensions.h"
#include "ngkernel/model_foundation/manikin/posture_limits.h"
#include "testsupport/standard_body_installation.h"

namespace KORVEL_UNITY_ID {

using interface_test::ErrorOf;
using NSKorvel::KorvelManikin;
using NSKorvel::NSInterface::ITypology;
using NSKorvel::NSInterface::KorvelFactory;
using NSKorvel::NSInterface::Manikin;

void SetType(KorvelManikin& manikin, const std::string& type) {
  auto* info = new NSKorvel::Typology::TypologyInfo;
  info->setGender(manikin.getGender());
  info->setNation("USA");
  info->setAgeGroup("18-70");
  info->setType(type, -1, -1, -1);
  manikin.getAttrList().addAttribute(
      new NSModelFoundation::AddManikinInfoAttr(NSModelFoundation::kAttrTypologyInfo, info), true);
}

// Every anthropometric degree of freedom of the manikin, name and value as
// hex text (bit-exact comparison).
std::string Dimensions(KorvelManikin& manikin) {
  std::string all;
  const NSModelFoundation::BodyDimensions dimensions(manikin, false);
  for (const auto& [name, value] : dimensions.getValuesByName()) {
    char hex[64];
    std::snprintf(hex, sizeof hex, "%a", value);
    all += name + "=" + hex + ";";
  }
  return all;
}

// The posture limits of every degree of freedom, as their stored text
// (17 significant digits) without the attributes stored along.
std::string Limits(KorvelManikin& manikin) {
  std::string image;
  NSModelFoundation::ModelFile(image, NSModelFoundation::ModelFile::StringIO)
      .save(NSModelFoundation::PostureLimits(manikin, false), NSModelFoundation::ModelFile::Plain);
  return image.substr(0, image.find("<MAttrList"));
}

double Measure(KorvelManikin& manikin, const char* key) {
  return manikin.getBMAdmin().getBodyMeasureValue(key, true);
}

// A request: per entry a mode and, for mode 0, the class, else the value.
Manikin::tLeadingMeasures Request(int m0, double v0, int m1, double v1, int m2, double v2) {
  Manikin::tLeadingMeasures r{};
  const int modes[3] = {m0, m1, m2};
  const double values[3] = {v0, v1, v2};
  for (int i = 0; i < 3; ++i) {
    r.measures[i].mode = modes[i];
    if (modes[i] == 0) {
      r.measures[i].typeClass = static_cast<int>(values[i]);
    } else {
      r.measures[i].value = values[i];
    }
  }
  return r;
}

class ManikinAnthropometryTest : public interface_test::StandardManTest {
 protected:
  Manikin::SaveState BodyMeasureState() {
    std::string name;
    Manikin::SaveState state = Manikin::SAVED;
    facade_.getBodyMeasureFileName(name, state);
    return state;
  }
};

TEST_F(ManikinAnthropometryTest, TypologyLettersGiveClasses) {
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade_.getTypologyHeight(); }, &text), 90074);
  EXPECT_EQ(text, "Manikin is missing its typology info");
  EXPECT_EQ(ErrorOf([&] { facade_.setTypologyInfo("USA", "18-70", 2012); }), 90074);
  const struct {
    const char* type;
    int height, corpulence, proportion;  // -1: 90078
  } cases[] = {
      {"322", 2, 1, 1},  {"---", 5, 3, 3},  {"513", 4, 0, 2},
      {"-5-", 5, -1, 3}, {"6", -1, -1, -1}, {"", -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    SetType(*man_, c.type);
    auto check = [&](auto get, int expected, const char* what) {
      std::string message;
      int value = -1;
      const int code = ErrorOf([&] { value = static_cast<int>((facade_.*get)()); }, &message);
      if (expected < 0) {
        EXPECT_EQ(code, 90078);
        EXPECT_EQ(message, std::string("Unknown typology ") + what);
      } else {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(value, expected);
      }
    };
    check(&Manikin::getTypologyHeight, c.height, "height");
    check(&Manikin::getTypologyCorpulence, c.corpulence, "corpulence");
    check(&Manikin::getTypologyProportion, c.proportion, "proportion");
  }
  EXPECT_EQ(ErrorOf([&] { facade_.getChildAgeInMonth(); }, &text), 90078);
  EXPECT_EQ(text, "Only children have a age in month");
  Manikin child = KorvelFactory::getInstance()->createManikin("Kid", "Child");
  SetType(*child.getObject(), "48");
  EXPECT_EQ(ErrorOf([&] { child.getTypologyCorpulence(); }, &text), 90078);
  EXPECT_EQ(text, "A child has no typology corpulence");
  EXPECT_EQ(child.getChildAgeInMonth(), 48);
  child.destroy();
}

// Classes 2, 1, 1 give the middle row of the table: its measures, the type
// "322" and the classes back.  New typology information keeps the body.
TEST_F(ManikinAnthropometryTest, SetTypologyByClassGivesTheTableRow) {
  const auto row = korvel_test::TypologyRow("Man18-70.typology", "322");
  ASSERT_FALSE(row.empty());
  Manikin::tLeadingMeasures out{};
  facade_.setTypology(Request(0, 2, 0, 1, 0, 1), "USA", "18-70", 2012, &out);
  for (const char* key : {"KPH", "TU", "STL"}) {
    EXPECT_NEAR(Measure(*man_, key), row.at(key), 0.5) << key;
  }
  EXPECT_EQ(facade_.getTypologyHeight(), Manikin::MEDIUM_BODY_HEIGHT);
  EXPECT_EQ(facade_.getTypologyCorpulence(), Manikin::MEDIUM_WAIST);
  EXPECT_EQ(facade_.getTypologyProportion(), Manikin::MEDIUM_TORSO);
  const int classes[3] = {2, 1, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(out.measures[i].mode, 0) << i;
    EXPECT_EQ(out.measures[i].typeClass, classes[i]) << i;
  }
  EXPECT_EQ(facade_.getNation(), "USA");
  EXPECT_EQ(facade_.getAgeGroup(), "18-70");
  EXPECT_EQ(BodyMeasureState(), Manikin::NO_FILE);

  facade_.setBodyMeasureFileName("saved.bdm");
  const std::string body = Dimensions(*man_);
  facade_.setTypologyInfo("Germany", "30-49", 2010);
  EXPECT_EQ(facade_.getNation(), "Germany");
  EXPECT_EQ(facade_.getAgeGroup(), "30-49");
  EXPECT_EQ(facade_.getAccelerationYear(), 2010);
  EXPECT_EQ(facade_.getTypologyHeight(), Manikin::MEDIUM_BODY_HEIGHT);
  EXPECT_EQ(Dimensions(*man_), body);
  EXPECT_EQ(BodyMeasureState(), Manikin::NO_FILE);
}

// A body height by value: the body takes it, the out record returns it as
// computed (its letter in the type is "-", so no class replaces it).
TEST_F(ManikinAnthropometryTest, SetTypologyByValueReturnsTheComputedValue) {
  Manikin::tLeadingMeasures out{};
  facade_.setTypology(Request(1, 1800.0, 0, 1, 0, 1), "USA", "18-70", 2012, &out);
  EXPECT_NEAR(Measure(*man_, "KPH"), 1800.0, 0.5);
  EXPECT_EQ(out.measures[0].mode, 1);
  EXPECT_NEAR(out.measures[0].value, 1800.0, 1e-9);
  EXPECT_EQ(out.measures[1].mode, 0);
  EXPECT_EQ(out.measures[1].typeClass, 1);
  EXPECT_EQ(facade_.getTypologyHeight(), Manikin::NO_TYPE_BODY_HEIGHT);
  EXPECT_EQ(facade_.getTypologyCorpulence(), Manikin::MEDIUM_WAIST);
}

// Every refused request leaves the body and the recorded typology alone.
TEST_F(ManikinAnthropometryTest, RefusedTypologyChangesNothing) {
  facade_.setTypology(Request(0, 2, 0, 1, 0, 1), "USA", "18-70", 2012, nullptr);
  const std::string before = Dimensions(*man_);
  const struct {
    const char* what;
    Manikin::tLeadingMeasures request;
    const char* nation;
    int error;
  } cases[] = {
      // The typology computes only from three given measures.
      {"nothing prescribed", Request(2, 0, 2, 0, 2, 0), "USA", 120015},
      {"torso outside the ratio limits", Request(1, 2100, 0, 1, 1, 600), "USA", 120019},
      {"class without letter", Request(0, 7, 0, 1, 0, 1), "USA", 120015},
      {"unknown nation", Request(0, 2, 0, 1, 0, 1), "Atlantis", 120010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf([&] { facade_.setTypology(c.request, c.nation, "18-70", 2012, nullptr); }),
              c.error);
    EXPECT_EQ(Dimensions(*man_), before);
    EXPECT_EQ(facade_.getTypologyHeight(), Manikin::MEDIUM_BODY_HEIGHT);
    EXPECT_EQ(facade_.getNation(), "USA");
  }
}

// The ratio check answers true within the nation's limits and raises the
// typology's error just outside them; the ratio is written either way and
// the manikin stays as it was.
TEST_F(ManikinAnthropometryTest, RatioCheckAgainstTheNationsLimits) {
  double lower = 0, upper = 0;
  Manikin::getSTL2KPHLimitsForNation("Man", "USA", lower, upper);
  ASSERT_LT(lower, upper);
  const std::string before = Dimensions(*man_);
  const double kph = 1800.0;
  double ratio = 0;
  EXPECT_TRUE(facade_.checkSTL2KPH(Request(1, kph, 0, 1, 1, upper * kph - 0.5), "USA", "18-70",
                                   2012, ratio));
  EXPECT_NEAR(ratio, upper - 0.5 / kph, 1e-9);
  for (double stl : {upper * kph + 0.5, lower * kph - 0.5}) {
    ratio = 0;
    EXPECT_EQ(ErrorOf([&] {
                facade_.checkSTL2KPH(Request(1, kph, 0, 1, 1, stl), "USA", "18-70", 2012, ratio);
              }),
              120019)
        << stl;
    EXPECT_NEAR(ratio, stl / kph, 1e-9);
  }
  EXPECT_EQ(Dimensions(*man_), before);
  EXPECT_EQ(ErrorOf([&] { facade_.getNation(); }), 90074);
}

TEST_F(ManikinAnthropometryTest, WhatTheAnthropometricDataOffer) {
  const std::vector<std::string> genders = Manikin::getListOfGenders();
  for (const char* gender : {"Man", "Woman", "Child"}) {
    EXPECT_NE(std::find(genders.begin(), genders.end(), gender), genders.end()) << gender;
  }
  const std::vector<std::string> nations = Manikin::getListOfNations("Child");
  EXPECT_EQ(nations, (std::vector<std::string>{"Germany", "USA"}));
  const std::vector<std::string> men = Manikin::getListOfNations("Man");
  EXPECT_TRUE(std::is_sorted(men.begin(), men.end()));
  EXPECT_EQ(Manikin::getListOfAgeGroups("Man", "Germany"),
            (std::vector<std::string>{"18-29", "18-70", "30-49", "50-70"}));
  EXPECT_TRUE(Manikin::getListOfAgeGroups("Man", "Atlantis").empty());
  // The figures the typology README gives for the nations file.
  double lower = 0, upper = 0;
  Manikin::getSTL2KPHLimitsForNation("Woman", "USA", lower, upper);
  EXPECT_EQ(lower, 0.4893);
  EXPECT_EQ(upper, 0.5598);
  int start = 0, end = 0, reference = 0;
  Manikin::getAccelerationRangeForNation("Man", "Germany", start, end, reference);
  EXPECT_EQ(start, 2012);
  EXPECT_EQ(end, 2012);
  EXPECT_EQ(reference, 2012);
  EXPECT_NE(ErrorOf([&] { Manikin::getListOfNations("Alien"); }), 0);
  // The shoe models of every gender include those of each.
  const std::set<std::string> all = Manikin::getListOfShoeModels();
  for (const char* gender : {"Man", "Woman"}) {
    for (const std::string& model : Manikin::getListOfShoeModels(gender)) {
      EXPECT_EQ(all.count(model), 1u) << model;
    }
  }
}

TEST_F(ManikinAnthropometryTest, PostureModelSeatAndPreadjustmentSettings) {
  std::string text;
  EXPECT_EQ(ErrorOf([&] { facade_.setPostureModel("NoSuchModel"); }, &text), 90002);
  EXPECT_EQ(text, "NoSuchModel");
  EXPECT_EQ(ErrorOf([&] { facade_.setSeat("NoSuchSeat"); }, &text), 90003);
  EXPECT_EQ(text, "NoSuchSeat");
  // Without a model, or with one that is not registered, nothing is done.
  man_->getAttrList().addAttribute(
      new NSModelFoundation::StringAttr(NSModelFoundation::kAttrPostureModel, ""), true);
  EXPECT_EQ(ErrorOf([&] { facade_.setNeutralPosture(); }, &text), 90002);
  EXPECT_EQ(ErrorOf([&] { facade_.resetOptimalAngles(); }), 90002);
  man_->getAttrList().addAttribute(
      new NSModelFoundation::StringAttr(NSModelFoundation::kAttrPostureModel, "Gone"), true);
  EXPECT_EQ(ErrorOf([&] { facade_.setNeutralPosture(); }, &text), 90002);
  EXPECT_EQ(text, "Gone");

  facade_.setPostureModel("auto");
  EXPECT_EQ(facade_.getPostureModel(), "auto");
  EXPECT_EQ(ErrorOf([&] { facade_.resetOptimalAngles(); }, &text), 90018);
  EXPECT_EQ(text, "no user defined posture model set");

  // Shoes of a shipped model go on, and come off again before others.
  const std::vector<std::string> shoes = Manikin::getListOfShoeModels("Man");
  ASSERT_FALSE(shoes.empty());
  facade_.attachShoes(shoes.front(), false, nullptr);
  EXPECT_EQ(facade_.getShoeModel(), shoes.front());
  facade_.attachShoes(shoes.back(), true, nullptr);
  EXPECT_EQ(facade_.getShoeModel(), shoes.back());

  EXPECT_EQ(facade_.getPreadjustmentPoint(), "");
  facade_.setPreadjustmentPoint("GHAR");
  facade_.setPreadjustmentPosture("0g");
  EXPECT_EQ(facade_.getPreadjustmentPoint(), "GHAR");
  EXPECT_EQ(facade_.getPreadjustmentPosture(), "0g");
}

// The user-defined model's optima go back to its base model's, for every
// degree of freedom of the manikin's joints.
TEST_F(ManikinAnthropometryTest, ResetOptimalAnglesTakesTheBaseModels) {
  NSCommonCode::PostureModel::resetRegistry();
  auto* base = dynamic_cast<NSCommonCode::ProbabilityBasedPostureModel*>(
      NSCommonCode::PostureModel::find("auto"));
  ASSERT_NE(base, nullptr);
  NSKorvel::NSInterface::IProbabilityBasedPostureModel base_handle(base, false);
  auto mine = KorvelFactory::getInstance()->createUserDefinedPostureModel("Mine", base_handle);
  ASSERT_TRUE(mine.isValid());
  for (const auto& entry : mine.getObject()->getEntries()) {
    mine.setOptimalAngle(entry.first, entry.second.optAngle + 0.5);
  }
  facade_.setPostureModel("Mine");
  facade_.resetOptimalAngles();
  std::vector<NSKorvel::NSInterface::IJoint> joints;
  facade_.getListOfJoints({}, joints);
  int compared = 0;
  for (const auto& joint : joints) {
    for (int i = 0; i < joint.getNumDOFs(); ++i) {
      const std::string& dof = joint.getDOFName(i);
      if (!mine.getObject()->getEntries().count(dof)) continue;
      EXPECT_EQ(mine.getOptimalAngle(dof), base->getOptimalAngle(dof)) << dof;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10);
  NSCommonCode::PostureModel::resetRegistry();
}

// A role whose seat does not exist puts back everything set before it,
// also a flexibility that had no name; a role of model "user" keeps the
// manikin's model.
TEST_F(ManikinAnthropometryTest, ApplyRoleRollsBackOnFailure) {
  auto& roles = NSKorvel::RoleFactory::instance();
  NSKorvel::Role* role = roles.createRole("BadSeatDriver");
  role->setPostureModel("steh");
  role->setFlexibility("Damon5thPercentile");
  role->setHPoint("NoSuchSeat");
  role->setPrepositioningPoint("GHAR");
  facade_.setPostureModel("auto");
  facade_.setRoleName("Before");
  const std::string flexibility = facade_.getFlexibility();
  const std::string limits = Limits(*man_);
  EXPECT_FALSE(facade_.applyRole("BadSeatDriver"));
  EXPECT_EQ(facade_.getRoleName(), "Before");
  EXPECT_EQ(facade_.getPostureModel(), "auto");
  EXPECT_EQ(facade_.getFlexibility(), flexibility);
  EXPECT_EQ(Limits(*man_), limits);
  EXPECT_EQ(facade_.getPreadjustmentPoint(), "");
  EXPECT_FALSE(facade_.applyRole("NoSuchRole"));
  EXPECT_EQ(facade_.getRoleName(), "Before");

  role->setPostureModel("user");
  role->setHPoint(facade_.getSeat());
  role->setPrepositioningPosture("0g");
  EXPECT_TRUE(facade_.applyRole("BadSeatDriver"));
  EXPECT_EQ(facade_.getRoleName(), "BadSeatDriver");
  EXPECT_EQ(facade_.getPostureModel(), "auto");
  EXPECT_EQ(facade_.getFlexibility(), "Damon5thPercentile");
  EXPECT_NE(Limits(*man_), limits);
  EXPECT_EQ(facade_.getPreadjustmentPoint(), "GHAR");
  EXPECT_EQ(facade_.getPreadjustmentPosture(), "0g");
  roles.deleteRole("BadSeatDriver");
}

// A child's age through the tables (a row, and between rows) and through
// the shipped data sets, which hold the body the tables give for the row.
TEST_F(ManikinAnthropometryTest, ChildAgeFromTablesAndDataSets) {
  const auto at24 = korvel_test::TypologyRow("Child0-12.typology", "24");
  const auto at30 = korvel_test::TypologyRow("Child0-12.typology", "30");
  const auto at48 = korvel_test::TypologyRow("Child0-12.typology", "48");
  ASSERT_FALSE(at24.empty() || at30.empty() || at48.empty());
  Manikin tables = KorvelFactory::getInstance()->createManikin("Kid", "Child");
  tables.setChildAge(48, "USA", "0-12", 2012, ITypology::TABLES);
  EXPECT_EQ(tables.getChildAgeInMonth(), 48);
  EXPECT_NEAR(Measure(*tables.getObject(), "KPH"), at48.at("KPH"), 0.5);
  tables.setChildAge(27, "USA", "0-12", 2012, ITypology::TABLES);
  EXPECT_EQ(tables.getChildAgeInMonth(), 27);
  EXPECT_NEAR(Measure(*tables.getObject(), "KPH"), (at24.at("KPH") + at30.at("KPH")) / 2, 0.5);

  tables.destroy();

  Manikin stored = KorvelFactory::getInstance()->createManikin("Stored", "Child");
  for (const char* nation : {"USA", "Germany"}) {
    SCOPED_TRACE(nation);
    Manikin fresh = KorvelFactory::getInstance()->createManikin("Fresh", "Child");
    fresh.setChildAge(30, nation, "0-12", 2012, ITypology::TABLES);
    stored.setChildAge(30, nation, "0-12", 2012);
    EXPECT_EQ(Dimensions(*stored.getObject()), Dimensions(*fresh.getObject()));
    fresh.destroy();
  }
  // No data set between the rows; an unknown load mode does nothing.
  const std::string before = Dimensions(*stored.getObject());
  EXPECT_EQ(ErrorOf([&] { stored.setChildAge(27, "USA", "0-12", 2012); }), 120034);
  stored.setChildAge(48, "USA", "0-12", 2012, static_cast<ITypology::TypologyLoadMode>(7));
  EXPECT_EQ(Dimensions(*stored.getObject()), before);
  stored.destroy();
}

// A reach surface belongs to whoever holds it: destroy frees it once.
TEST_F(ManikinAnthropometryTest, ReachSurfaceIsOwnedByTheCaller) {
  NSKorvel::NSInterface::IReachSurface::ReachSurfaceType type =
      NSKorvel::NSInterface::IReachSurface::RS_POINT;
  const NSKorvel::NSInterface::IJoint shoulder = facade_.findJoint("GSR");
  const NSKorvel::NSInterface::IBodyPoint wrist = facade_.findBodyPoint("GHAR");
  ASSERT_TRUE(shoulder.isValid() && wrist.isValid());
  NSKorvel::NSInterface::IReachSurface surface =
      facade_.calcReachSurface(shoulder, wrist, {}, type);
  ASSERT_TRUE(surface.isValid());
  EXPECT_EQ(type, NSKorvel::NSInterface::IReachSurface::RS_SURFACE);
  surface.destroy();
  EXPECT_FALSE(surface.isValid());
  surface.destroy();
  const NSKorvel::NSInterface::IJoint none = facade_.findJoint("NoSuchJoint");
  EXPECT_EQ(ErrorOf([&] { facade_.calcReachSurface(none, wrist, {}, type); }), 90011);
}

}  // namespace KORVEL_UNITY_ID
