// The numbering of body measures: table identifiers for the typology and
// further system measures the administration holds, 301 upwards for the
// others in byte order, and the lists by group; then the same table over
// the measures of the shipped Man, Woman and Child.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ngkernel/flat_interface/kvs_body_meas.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"

namespace KORVEL_UNITY_ID {

using Names = std::vector<std::string>;

TEST(KvsBodyMeasTest, TableAndUserDefinedMeasuresAreNumberedByGroup) {
  const KvsBodyMeas meas(Names{"STL", "KPH", "TU", "UOSU", "ZZZ", "AAA", "ZZZ"});
  const struct {
    const char* name;
    long id;
  } cases[] = {{"KPH", 101}, {"STL", 102}, {"TU", 113},  {"UOSU", 203}, {"AAA", 301},
               {"ZZZ", 302}, {"LFUL", -1}, {"UOAU", -1}, {"kph", -1},   {"", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(meas.getBodyMeasId(c.name), c.id) << c.name;
    if (c.id > 0) {
      EXPECT_EQ(meas.getBodyMeasName(c.id), c.name);
    }
  }
  EXPECT_EQ(meas.getListOfBodyMeas(BMD_ALL_MEASURES),
            (Names{"KPH", "STL", "TU", "UOSU", "AAA", "ZZZ"}));
  EXPECT_EQ(meas.getListOfBodyMeas(BMD_TYPOLOGY), (Names{"KPH", "STL", "TU"}));
  EXPECT_EQ(meas.getListOfBodyMeas(BMD_SYSTEM), (Names{"KPH", "STL", "TU", "UOSU"}));
  EXPECT_EQ(meas.getListOfBodyMeas(BMD_USERDEF), (Names{"AAA", "ZZZ"}));
  EXPECT_TRUE(meas.getListOfBodyMeas(0).empty());
  EXPECT_TRUE(meas.getListOfBodyMeas(BMD_SYSTEM - 1).empty());
  EXPECT_TRUE(meas.getListOfBodyMeas(BMD_TYPOLOGY + 1).empty());
  EXPECT_EQ(meas.getListOfLeadBodyMeas(), (Names{"KPH", "TU", "STL"}));
  for (long id : {0L, 100L, 103L, 201L, 300L, 303L, -1L}) EXPECT_EQ(meas.getBodyMeasName(id), "");
}

TEST(KvsBodyMeasTest, AnAddedUserMeasureMovesTheLaterIdentifiers) {
  const KvsBodyMeas before(Names{"KPH", "MMM"});
  const KvsBodyMeas after(Names{"KPH", "MMM", "BBB"});
  EXPECT_EQ(before.getBodyMeasId("MMM"), 301);
  EXPECT_EQ(after.getBodyMeasId("BBB"), 301);
  EXPECT_EQ(after.getBodyMeasId("MMM"), 302);
  EXPECT_EQ(after.getBodyMeasId("KPH"), 101);
}

TEST(KvsBodyMeasTest, AnEmptyAdministrationHasOnlyTheLeadList) {
  const KvsBodyMeas meas(Names{});
  for (long group : {BMD_ALL_MEASURES, BMD_TYPOLOGY, BMD_SYSTEM, BMD_USERDEF})
    EXPECT_TRUE(meas.getListOfBodyMeas(group).empty()) << group;
  EXPECT_EQ(meas.getListOfLeadBodyMeas(), (Names{"KPH", "TU", "STL"}));
  EXPECT_EQ(meas.getBodyMeasId("KPH"), -1);
  EXPECT_EQ(meas.getBodyMeasName(101), "");
}

class KvsBodyMeasManikinTest : public kvs_test::KvsSession {};

// Every measure of the shipped manikins has one identifier that maps back
// to it, in the range of its group, and the lists partition the measures.
TEST_F(KvsBodyMeasManikinTest, EveryMeasureOfTheStandardBodiesMapsBack) {
  const struct {
    const char* name;
    long gender, height, age_group;
  } bodies[] = {{"man", GENDER_MAN, TH_MEDIUM_BODY_HEIGHT, AGE_ALL},
                {"woman", GENDER_WOMAN, TH_MEDIUM_BODY_HEIGHT, AGE_ALL},
                {"child", GENDER_CHILD, 0, AGE_CHILD}};
  for (const auto& body : bodies) {
    const long id = Create(body.name, body.gender, body.height, body.age_group);
    ASSERT_GT(id, 0) << body.name;
    auto admin = KvsInterf::getInstance().getKvsManikin(id).getManikin().getBMAdmin();
    const Names names = admin.getBodyMeasureNames();
    ASSERT_FALSE(names.empty()) << body.name;
    const KvsBodyMeas meas(admin);
    std::set<long> ids;
    for (const auto& name : names) {
      const long m = meas.getBodyMeasId(name);
      EXPECT_GT(m, 100) << body.name << " " << name;
      EXPECT_EQ(meas.getBodyMeasName(m), name) << body.name;
      ids.insert(m);
    }
    const Names all = meas.getListOfBodyMeas(BMD_ALL_MEASURES);
    EXPECT_EQ(all.size(), ids.size()) << body.name;
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()),
              std::set<std::string>(names.begin(), names.end()));
    for (const auto& name : meas.getListOfBodyMeas(BMD_TYPOLOGY))
      EXPECT_LE(meas.getBodyMeasId(name), 120) << name;
    for (const auto& name : meas.getListOfBodyMeas(BMD_USERDEF))
      EXPECT_GE(meas.getBodyMeasId(name), 301) << name;
    EXPECT_EQ(meas.getBodyMeasId("KPH"), 101) << body.name;
  }
}

}  // namespace KORVEL_UNITY_ID
