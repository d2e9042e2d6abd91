/*
 * Checks how NationInfo joins its fixed table of nations and age groups with the nation data of an
 * installation: only what both contain is kept, in the order of the table. The fixture writes data
 * for men, women and children that differ on purpose, and the tests then ask for names, ids, age
 * groups and acceleration ranges. NationInfo is one shared instance, built when instance() is
 * first called, so reset() has to come between tests that use different data. Queries that return
 * false leave their output arguments alone, which the tests show by filling them beforehand.
 */
#include "ngkernel/common_code/anthropometry/nation_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ngkernel/common_code/anthropometry/tests/typology_fixture.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/model_error.h"

namespace KORVEL_UNITY_ID {

using korvel_test::AccelerationXml;
using korvel_test::NationsXml;
using korvel_test::NationXml;
using korvel_test::TypologyInstallation;
using NSCommonCode::NationInfo;

// Keeps the order given, so that a test can list age groups out of sequence.
std::string Groups(const std::vector<const char*>& names) {
  std::string out;
  for (const char* n : names) out += std::string("<MAgeGroup Name='") + n + "'/>";
  return out;
}

// Reduces the groups to their names, so one comparison covers both the selection and the order.
std::vector<std::string> Names(const std::vector<NationInfo::TAgeGroup>& groups) {
  std::vector<std::string> out;
  for (const auto& g : groups) out.push_back(g.name);
  return out;
}

// The installation exists before SetUp runs and is destroyed after TearDown, so the shared table
// is reset at both ends while the installation is still there.
class NationTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // An earlier test may have built the instance from other data; without the reset the files
    // written below would not be read.
    NationInfo::reset();
    // Germany's groups are out of order and include "99-99", which the table lacks; Atlantis is in
    // the data only. The three numbers after Corea come back in the same order from
    // getAccelerationRange.
    inst_.write(
        "Man.nations",
        NationsXml(
            {NationXml("Germany", "none", Groups({"50-70", "18-29", "99-99", "30-49", "18-70"})),
             NationXml("USA_Trucker", "none", Groups({"18-65", "18-29", "30-44", "45-65"})),
             NationXml("Atlantis", "none", Groups({"18-70"})),
             NationXml("Corea", "none", Groups({"18-70"}), 1990, 2010, 2000)}));
    // Women have no Corea and fewer groups for Germany, so lookups must depend on the gender as
    // well as on the nation.
    inst_.write("Woman.nations",
                NationsXml({NationXml("Germany", "none", Groups({"30-49", "18-70"})),
                            NationXml("USA_Trucker", "none", Groups({"18-65", "18-29"}))}));
    // Mexico appears for children only: it counts as a known nation but has no adult age groups.
    inst_.write("Child.nations",
                NationsXml({NationXml("Germany", "none", Groups({"0-12"})),
                            NationXml("Mexico", "none", Groups({"0-12"}), 2001, 2002, 2003)}));
    for (const char* g : {"Man", "Woman", "Child"})
      inst_.write(std::string(g) + ".acceleration", AccelerationXml({}));
  }
  void TearDown() override { NationInfo::reset(); }

  TypologyInstallation inst_;
};

TEST_F(NationTable, OnlyNationsAndAgeGroupsOfBothTableAndDataSurvive) {
  const NationInfo& table = NationInfo::instance();
  // The order is that of the table rows, not of the files, where USA_Trucker stands before Corea.
  EXPECT_EQ(table.listNations(), (std::vector<tNation>{NATION_GERMANY, NATION_KOREA, NATION_MEXICO,
                                                       NATION_TRUCKER_USA}));
  EXPECT_EQ(table.listTypologyStrings(),
            (std::vector<std::string>{"Germany", "Corea", "Mexico", "USA_Trucker"}));
  // Not in the data / not in the table.
  EXPECT_EQ(table.mapNation(NATION_USA), "");
  EXPECT_EQ(table.mapNation("USA"), NATION_UNKNOWN);
  EXPECT_EQ(table.mapNation("Atlantis"), NATION_UNKNOWN);
  EXPECT_EQ(table.mapNation("Corea"), NATION_KOREA);
  EXPECT_EQ(table.mapNation(NATION_KOREA), "Corea");
  // A value that is no id shows whether a failed lookup writes to its argument.
  int id = -5;
  EXPECT_FALSE(table.getIdForNation(NATION_USA, id));
  EXPECT_EQ(id, -5);
  EXPECT_TRUE(table.getIdForNation(NATION_TRUCKER_USA, id));
  // Ids are row numbers of the full table, counted from 1. Rows without data keep their number, so
  // the trucker has id 18 although only four nations survive; 0 and 19 lie just outside the range.
  EXPECT_EQ(id, 18);
  tNation nation = NATION_CHINA;
  EXPECT_FALSE(table.getNationForId(0, nation));
  EXPECT_FALSE(table.getNationForId(19, nation));
  EXPECT_FALSE(table.getNationForId(4, nation));  // USA has no data
  EXPECT_EQ(nation, NATION_CHINA);
  EXPECT_TRUE(table.getNationForId(3, nation));
  EXPECT_EQ(nation, NATION_KOREA);
  std::string name = "x";
  EXPECT_FALSE(table.getTypologyString(NATION_UNKNOWN, name));
  EXPECT_EQ(name, "x");
  EXPECT_TRUE(table.getTypologyString(NATION_MEXICO, name));
  EXPECT_EQ(name, "Mexico");

  std::vector<NationInfo::TAgeGroup> groups;
  // ALL, YOUNG, MEDIUM, OLD whatever the data order; "99-99" dropped.
  ASSERT_TRUE(table.getNationAgeGroupsFortNation(NATION_GERMANY, GENDER_MAN, groups));
  EXPECT_EQ(Names(groups), (std::vector<std::string>{"18-70", "18-29", "30-49", "50-70"}));
  // The enum value belongs to the matched table row: "30-49" is fourth in the data but still
  // becomes AGE_MEDIUM.
  EXPECT_EQ(groups[2].ageGroup, AGE_MEDIUM);
  // Age groups the data lack do not appear.
  ASSERT_TRUE(table.getNationAgeGroups("Germany", GENDER_WOMAN, groups));
  EXPECT_EQ(Names(groups), (std::vector<std::string>{"18-70", "30-49"}));
  // With the young group missing, the medium one moves up to index 1. A position in the list
  // therefore says nothing about the age group; read the ageGroup field.
  EXPECT_EQ(groups[1].ageGroup, AGE_MEDIUM);
  ASSERT_TRUE(table.getNationAgeGroups("USA_Trucker", GENDER_MAN, groups));
  EXPECT_EQ(Names(groups), (std::vector<std::string>{"18-65", "18-29", "30-44", "45-65"}));
  ASSERT_TRUE(table.getNationAgeGroups("USA_Trucker", GENDER_WOMAN, groups));
  // The women's data also offer "18-29", but it is dropped because the table has no such group for
  // female truckers.
  EXPECT_EQ(Names(groups), (std::vector<std::string>{"18-65"}));
  // Child lists are empty; a nation of the child data only has no adult list.
  ASSERT_TRUE(table.getNationAgeGroups("Germany", GENDER_CHILD, groups));
  EXPECT_TRUE(groups.empty());
  // One entry is put in so that the failed query below can be seen to leave the vector as it was.
  groups = {NationInfo::TAgeGroup()};
  EXPECT_FALSE(table.getNationAgeGroups("Mexico", GENDER_MAN, groups));
  EXPECT_EQ(groups.size(), 1u);
  EXPECT_TRUE(table.getNationAgeGroups("Mexico", GENDER_CHILD, groups));
  EXPECT_FALSE(table.getNationAgeGroups("Corea", GENDER_CHILD, groups));
  EXPECT_FALSE(table.getNationAgeGroups("Atlantis", GENDER_MAN, groups));

  int s = 0, e = 0, r = 0;
  EXPECT_TRUE(table.getAccelerationRange("Mexico", GENDER_CHILD, s, e, r));
  EXPECT_EQ((std::vector<int>{s, e, r}), (std::vector<int>{2001, 2002, 2003}));
  EXPECT_TRUE(table.getAccelerationRange("Corea", GENDER_MAN, s, e, r));
  EXPECT_EQ((std::vector<int>{s, e, r}), (std::vector<int>{1990, 2010, 2000}));
  EXPECT_FALSE(table.getAccelerationRange("Corea", GENDER_WOMAN, s, e, r));
  EXPECT_FALSE(table.getAccelerationRange("Atlantis", GENDER_MAN, s, e, r));
  // Still the start year of the last successful query, so neither failure has written to the
  // arguments.
  EXPECT_EQ(s, 1990);
}

TEST_F(NationTable, AgeGroupNamesAndConstants) {
  const NationInfo& table = NationInfo::instance();
  EXPECT_EQ(table.mapAgeGroup(AGE_OLD, NATION_GERMANY, GENDER_MAN), "50-70");
  // The group is in the table, but the women's data do not contain it.
  EXPECT_EQ(table.mapAgeGroup(AGE_OLD, NATION_GERMANY, GENDER_WOMAN), "");
  EXPECT_EQ(table.mapAgeGroup(AGE_ALL, NATION_USA, GENDER_MAN), "");
  // For children the nation is not consulted: USA has no data here, yet the answer is "0-12",
  // while the same question for men gives an empty name.
  EXPECT_EQ(table.mapAgeGroup(AGE_ALL, NATION_USA, GENDER_CHILD), "0-12");
  EXPECT_EQ(table.mapAgeGroup("30-44", NATION_TRUCKER_USA, GENDER_MAN), AGE_MEDIUM);
  EXPECT_EQ(table.mapAgeGroup("30-44", NATION_TRUCKER_USA, GENDER_WOMAN), AGE_UNKNOWN);
  EXPECT_EQ(table.mapAgeGroup("99-99", NATION_GERMANY, GENDER_MAN), AGE_UNKNOWN);
  EXPECT_EQ(table.mapAgeGroup("18-70", NATION_MEXICO, GENDER_MAN), AGE_UNKNOWN);
  // In the other direction too, a child maps to AGE_CHILD whatever the string and the nation.
  EXPECT_EQ(table.mapAgeGroup("anything", NATION_UNKNOWN, GENDER_CHILD), AGE_CHILD);

  // Stale entries of unequal number show that both vectors are replaced rather than appended to.
  std::vector<tNation> nations = {NATION_USA, NATION_USA};
  std::vector<std::string> names = {"stale"};
  table.getAllTypologyStrings(nations, names);
  EXPECT_EQ(nations, table.listNations());
  EXPECT_EQ(names, table.listTypologyStrings());
}

// Uses a static function and no installation: all 18 rows are listed, whether or not there are
// data for them.
TEST(NationTableFixed, EnumStringsListEveryRowByTypologyName) {
  std::vector<tNation> nations = {NATION_USA};
  std::vector<std::string> names = {"stale"};
  NationInfo::getAllEnumStrings(nations, names);
  ASSERT_EQ(nations.size(), 18u);
  ASSERT_EQ(names.size(), 18u);
  EXPECT_EQ(nations.front(), NATION_CHINA);
  EXPECT_EQ(names.front(), "NATION_CHINA");
  EXPECT_EQ(nations[1], NATION_KOREA);
  EXPECT_EQ(names[10], "NATION_SIZE_GERMANY");
  EXPECT_EQ(nations.back(), NATION_USA_WORKS);
  // In the order of the typology names: China, Corea, Corea_2004,
  // Europa_Caesar, France, Germany, Germany_2004, India, Japan, Mexico,
  // SizeGERMANY, South_America, Sweden, USA, USA_Caesar, USA_Nhanes_III,
  // USA_Trucker, USA_Works.
  const std::vector<tNation> by_name = {
      NATION_CHINA,       NATION_KOREA,    NATION_KOREA_2004,   NATION_EUROPA_CAESAR,
      NATION_FRANCE,      NATION_GERMANY,  NATION_GERMANY_2004, NATION_INDIA,
      NATION_JAPAN,       NATION_MEXICO,   NATION_SIZE_GERMANY, NATION_SOUTH_AMERICA,
      NATION_SWEDEN,      NATION_USA,      NATION_USA_CAESAR,   NATION_USA_NHANES_III,
      NATION_TRUCKER_USA, NATION_USA_WORKS};
  // Sorting goes by typology name, not by enum name: Korea is second because it is spelled
  // "Corea", and NATION_TRUCKER_USA follows the USA entries up to "USA_Nhanes_III".
  EXPECT_EQ(nations, by_name);
}

TEST(NationTableFixed, FailedBuildIsRetriedAndTheInstallationIsComplete) {
  NationInfo::reset();
  {
    TypologyInstallation inst;  // no data at all
    // The failed build must leave no half-filled instance behind. No reset follows, so the next
    // call to instance() has to build again by itself.
    EXPECT_GT(korvel_test::AnyErrorOf([] { NationInfo::instance(); }), 0);
  }
  {
    // The empty installation has gone out of scope by now, so this one supplies the data.
    korvel_test::KernelInstallation installation;  // the installed data
    const NationInfo& table = NationInfo::instance();
    EXPECT_EQ(table.listTypologyStrings(),
              (std::vector<std::string>{"Germany", "Japan", "Corea", "USA", "Mexico", "France",
                                        "China", "Sweden", "India"}));
    std::vector<NationInfo::TAgeGroup> groups;
    ASSERT_TRUE(table.getNationAgeGroupsFortNation(NATION_CHINA, GENDER_WOMAN, groups));
    EXPECT_EQ(Names(groups), (std::vector<std::string>{"18-55", "18-25", "26-35", "36-55"}));
    ASSERT_TRUE(table.getNationAgeGroupsFortNation(NATION_SWEDEN, GENDER_MAN, groups));
    EXPECT_EQ(Names(groups), (std::vector<std::string>{"18-80", "18-29", "30-49", "50-80"}));
    EXPECT_TRUE(table.getNationAgeGroups("USA", GENDER_CHILD, groups));
    EXPECT_TRUE(groups.empty());
    int s = 0, e = 0, r = 0;
    EXPECT_TRUE(table.getAccelerationRange("Germany", GENDER_CHILD, s, e, r));
    EXPECT_EQ((std::vector<int>{s, e, r}), (std::vector<int>{2012, 2012, 2012}));
  }
  // Drops the table built from the installation that has just been destroyed, so that later tests
  // start afresh.
  NationInfo::reset();
}

}  // namespace KORVEL_UNITY_ID
