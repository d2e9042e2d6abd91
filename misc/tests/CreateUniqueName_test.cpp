#include "misc/CreateUniqueName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "misc/man_name.h"

namespace KORVEL_UNITY_ID {

TEST(CreateUniqueName, NumberedSuffixes) {
  struct Case {
    std::string name;
    std::set<std::string> names;
    std::string result;
  } cases[] = {
      {"Mirror", {}, "Mirror"},
      {"Mirror", {"Mirror"}, "Mirror (1)"},
      {"Mirror", {"Mirror", "Mirror (1)"}, "Mirror (2)"},
      {"Mirror (2)", {"Mirror (2)"}, "Mirror (3)"},
      {"Mirror (2)", {"Mirror (2)", "Mirror (3)", "Mirror (4)"}, "Mirror (5)"},
      {"Front camera (2)", {"Front camera (2)"}, "Front camera (2) (1)"},
      {"Mirror(2)", {"Mirror(2)"}, "Mirror(2) (1)"},
      {"  Lead (7)", {"  Lead (7)"}, "Lead (7)"},
      {"  Lead (7)", {"  Lead (7)", "Lead (7)"}, "Lead (8)"},
      {"Last (99999)", {"Last (99999)"}, "[GIVING UP]"},
      {"", {""}, " (1)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(createUniqueName(c.name, c.names, " (%u)"), c.result) << c.name;
}

TEST(CreateUniqueName, LongNamesNeedNoBuffer) {
  const std::string word(5000, 'w');
  EXPECT_EQ(createUniqueName(word + " (4)", {word + " (4)"}, " (%u)"), word + " (5)");
}

TEST(ManName, TextsLiveOnce) {
  EXPECT_EQ(&ManName::getRightEllbowJointName(), &ManName::getRightEllbowJointName());
  EXPECT_EQ(ManName::getRightEllbowJointName(), "GELR");
  EXPECT_EQ(ManName::getHipCenterName(), "GHZ");
  EXPECT_EQ(ManName::getLeftHeelName(), "FUL_3_6");
  EXPECT_EQ(ManName::getThoraxElementname(), "BRK");
  EXPECT_EQ(ManName::getLeftBallElementName(), "FBL");
  EXPECT_NE(&ManName::getRightFootElementName(), &ManName::getLeftFootElementName());
}

}  // namespace KORVEL_UNITY_ID
