// Typology, nations and anthropometric degrees of freedom through the flat
// interface, on the shipped nation table and the standard manikins.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_typology.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_shared.h"
#include "ngkernel/flat_interface/tests/kvs_session.h"
#include "ngkernel/interface/anthropometry.h"

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::Manikin;

class KvsTypologyTest : public kvs_test::KvsSession {
 protected:
  Manikin ManikinOf(long id) { return KvsInterf::getInstance().getKvsManikin(id).getManikin(); }
  // Body height, sitting height and waist of the manikin.
  std::vector<double> Lead(long id) {
    return ManikinOf(id).getBMAdmin().getBodyMeasureValues({"KPH", "STL", "TU"});
  }
};

TEST_F(KvsTypologyTest, NationIdentifiersBothWays) {
  // Internal identifiers of the nations the installation ships: Germany 1,
  // USA 4, China 9, India 13.
  const struct {
    long nation;
    long id;
  } rows[] = {{NATION_GERMANY, 1}, {NATION_USA, 4}, {NATION_CHINA, 9}, {NATION_INDIA, 13}};
  for (const auto& row : rows) {
    long id = -7;
    EXPECT_EQ(KVS_GetIdForNation(row.nation, &id), KVSERR_OK);
    EXPECT_EQ(id, row.id);
    long nation = -7;
    EXPECT_EQ(KVS_GetNationById(row.id, &nation), KVSERR_OK);
    EXPECT_EQ(nation, row.nation);
  }
  // Identifiers the table does not use leave the output as it was.
  // 5 belongs to a nation without data, which the table leaves out.
  for (long unused : {0L, 5L, 19L, -1L, 1L << 40}) {
    long nation = -7;
    EXPECT_EQ(KVS_GetNationById(unused, &nation), KVSERR_INVALID_NATION) << unused;
    EXPECT_EQ(nation, -7);
  }
  long id = -7;
  EXPECT_EQ(KVS_GetIdForNation(NATION_UNKNOWN, &id), KVSERR_INVALID_NATION);
  EXPECT_EQ(KVS_GetIdForNation(12345, &id), KVSERR_INVALID_NATION);
  EXPECT_EQ(KVS_GetIdForNation(NATION_TRUCKER_USA, &id), KVSERR_INVALID_NATION);
  EXPECT_EQ(id, -7);
  EXPECT_EQ(KVS_GetIdForNation(NATION_USA, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetNationById(4, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsTypologyTest, NationFunctionsWorkBeforeInit) {
  ASSERT_EQ(KVS_End(), KVSERR_OK);
  long id = 0, count = 0, *groups = nullptr, *nations = nullptr;
  char** names = nullptr;
  EXPECT_EQ(KVS_GetIdForNation(NATION_USA, &id), KVSERR_OK);
  EXPECT_EQ(KVS_GetNationById(4, &id), KVSERR_OK);
  EXPECT_EQ(KVS_GetNationAgeGroups(NATION_USA, GENDER_MAN, &count, &groups), KVSERR_OK);
  EXPECT_EQ(KVS_GetAllNationTypologyStrings(&count, &nations, &names), KVSERR_OK);
  long a = 0, b = 0, c = 0;
  double lower = 0, upper = 0;
  EXPECT_EQ(KVS_GetAccelerationRangeForNation(NATION_USA, &a, &b, &c), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(KVS_GetSTL2KPHProportionForNation(NATION_USA, &lower, &upper), KVSERR_NOT_INITIALIZED);
  EXPECT_EQ(KVS_SetChildAge(1, 24), KVSERR_NOT_INITIALIZED);
  ASSERT_EQ(KVS_Init(), KVSERR_OK);
}

TEST_F(KvsTypologyTest, AgeGroupBufferIsReplacedByEachCall) {
  long count = 0;
  long* groups = nullptr;
  ASSERT_EQ(KVS_GetNationAgeGroups(NATION_CHINA, GENDER_WOMAN, &count, &groups), KVSERR_OK);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::vector<long>(groups, groups + count),
            (std::vector<long>{AGE_ALL, AGE_YOUNG, AGE_MEDIUM, AGE_OLD}));
  long* first = groups;
  ASSERT_EQ(KVS_GetNationAgeGroups(NATION_USA, GENDER_MAN, &count, &groups), KVSERR_OK);
  EXPECT_EQ(std::vector<long>(groups, groups + count), std::vector<long>{AGE_ALL});
  EXPECT_NE(groups, first);
  // A failing call keeps the last array valid (ASan checks the read).
  long* kept = groups;
  long kept_count = count;
  EXPECT_EQ(KVS_GetNationAgeGroups(NATION_UNKNOWN, GENDER_MAN, &count, &groups),
            KVSERR_INVALID_NATION);
  EXPECT_EQ(KVS_GetNationAgeGroups(NATION_USA, GENDER_MAN, nullptr, &groups), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_GetNationAgeGroups(NATION_USA, 2855841002L, &count, &groups),
            KVSERR_INVALID_NATION);  // no GENDER_ constant
  EXPECT_EQ(groups, kept);
  EXPECT_EQ(count, kept_count);
  EXPECT_EQ(kept[0], AGE_ALL);
}

TEST_F(KvsTypologyTest, TypologyNameCacheIsStable) {
  long count = 0, count2 = 0, *nations = nullptr, *nations2 = nullptr;
  char **names = nullptr, **names2 = nullptr;
  ASSERT_EQ(KVS_GetAllNationTypologyStrings(&count, &nations, &names), KVSERR_OK);
  ASSERT_EQ(KVS_GetAllNationTypologyStrings(&count2, &nations2, &names2), KVSERR_OK);
  EXPECT_EQ(count, count2);
  EXPECT_EQ(nations, nations2);
  EXPECT_EQ(names, names2);
  // The nations of the shipped data, each with its typology folder's name.
  const std::vector<std::pair<long, std::string>> expected = {
      {NATION_GERMANY, "Germany"}, {NATION_JAPAN, "Japan"},   {NATION_KOREA, "Corea"},
      {NATION_USA, "USA"},         {NATION_MEXICO, "Mexico"}, {NATION_FRANCE, "France"},
      {NATION_CHINA, "China"},     {NATION_SWEDEN, "Sweden"}, {NATION_INDIA, "India"}};
  ASSERT_EQ(count, static_cast<long>(expected.size()));
  for (long i = 0; i < count; ++i) {
    EXPECT_EQ(nations[i], expected[i].first) << i;
    EXPECT_EQ(names[i], expected[i].second) << i;
  }
  EXPECT_EQ(KVS_GetAllNationTypologyStrings(&count, &nations, nullptr), KVSERR_NULL_POINTER);
}

TEST_F(KvsTypologyTest, AccelerationRangeAndRatioLimits) {
  long start = 0, end = 0, reference = 0;
  ASSERT_EQ(KVS_GetAccelerationRangeForNation(NATION_USA, &start, &end, &reference), KVSERR_OK);
  EXPECT_EQ(start, 2012);
  EXPECT_EQ(end, 2012);
  EXPECT_EQ(reference, 2012);
  EXPECT_EQ(KVS_GetAccelerationRangeForNation(NATION_UNKNOWN, &start, &end, &reference),
            KVSERR_INVALID_NATION);
  EXPECT_EQ(KVS_GetAccelerationRangeForNation(NATION_USA, &start, nullptr, &reference),
            KVSERR_NULL_POINTER);
  double lower = 0, upper = 0;
  // The men's 0.5th and 99.5th percentiles, whatever the manikin's sex.
  ASSERT_EQ(KVS_GetSTL2KPHProportionForNation(NATION_GERMANY, &lower, &upper), KVSERR_OK);
  EXPECT_DOUBLE_EQ(lower, 0.4840);
  EXPECT_DOUBLE_EQ(upper, 0.5553);
  EXPECT_EQ(KVS_GetSTL2KPHProportionForNation(99999, &lower, &upper), KVSERR_INVALID_NATION);
  EXPECT_EQ(KVS_GetSTL2KPHProportionForNation(NATION_USA, nullptr, &upper), KVSERR_NULL_POINTER);
  // The reference year counts even outside the range; its neighbours not.
  EXPECT_TRUE(kvs_year_in_range(1990, 2000, 2010, 1990));
  EXPECT_FALSE(kvs_year_in_range(1999, 2000, 2010, 1990));
  EXPECT_TRUE(kvs_year_in_range(2010, 2000, 2010, 1990));
}

TEST_F(KvsTypologyTest, TypologyInfoOfAManikin) {
  const long man = Create("man");
  ASSERT_GT(man, 0);
  EXPECT_EQ(KVS_SetTypologyInfo(man, NATION_GERMANY, AGE_YOUNG, 2011),
            KVSERR_INVALID_ACCELERATION_YEAR);
  EXPECT_EQ(ManikinOf(man).getNation(), "USA");
  const std::vector<double> before = Lead(man);
  ASSERT_EQ(KVS_SetTypologyInfo(man, NATION_GERMANY, AGE_YOUNG, 2012), KVSERR_OK);
  EXPECT_EQ(ManikinOf(man).getNation(), "Germany");
  EXPECT_EQ(ManikinOf(man).getAgeGroup(), "18-29");
  EXPECT_EQ(ManikinOf(man).getAccelerationYear(), 2012);
  EXPECT_EQ(Lead(man), before);  // body measures stay
  EXPECT_EQ(KVS_SetTypologyInfo(man, NATION_USA, 12345, 2012), KVSERR_INVALID_AGEGROUP);
  EXPECT_EQ(KVS_SetTypologyInfo(man, NATION_UNKNOWN, AGE_ALL, 2012),
            KVSERR_INVALID_ACCELERATION_YEAR);
  EXPECT_EQ(KVS_SetTypologyInfo(man + 100, NATION_USA, AGE_ALL, 2012), KVSERR_NO_ACTIVE_MANIKIN);
}

TEST_F(KvsTypologyTest, ChildAge) {
  const long man = Create("man");
  const long child =
      Create("child", GENDER_CHILD, TH_MEDIUM_BODY_HEIGHT, AGE_CHILD, 2012, nullptr, 72);
  ASSERT_GT(man, 0);
  ASSERT_GT(child, 0);
  const std::vector<double> adult = Lead(man);
  EXPECT_EQ(KVS_SetChildAge(man, 24), KVSERR_INVALID_GENDER);
  EXPECT_EQ(Lead(man), adult);
  const double at72 = Lead(child)[0];
  ASSERT_EQ(KVS_SetChildAge(child, 24), KVSERR_OK);
  EXPECT_EQ(ManikinOf(child).getChildAgeInMonth(), 24);
  EXPECT_EQ(ManikinOf(child).getNation(), "USA");
  EXPECT_LT(Lead(child)[0], at72);
}

TEST_F(KvsTypologyTest, AnthropometricDegreesOfFreedom) {
  const long man = Create("man");
  ASSERT_GT(man, 0);
  NSKorvel::NSInterface::IBodyMeasureAdmin admin = ManikinOf(man).getBMAdmin();
  const std::vector<std::string> dofs = admin.getInfluencingAnthroDOFs();
  ASSERT_FALSE(dofs.empty());
  const char* dof = dofs.front().c_str();
  double current = 0, lower = 0, upper = 0;
  ASSERT_EQ(KVS_GetAnthroDOFData(man, dof, &current, &lower, &upper), KVSERR_OK);
  double k_value = 0, k_lower = 0, k_upper = 0;
  admin.getAnthroDOFData(dofs.front(), k_value, k_lower, k_upper);
  EXPECT_EQ(current, k_value);
  EXPECT_EQ(lower, k_lower);
  EXPECT_EQ(upper, k_upper);
  ASSERT_LT(lower, upper);
  const double middle = 0.25 * lower + 0.75 * upper;
  ASSERT_EQ(KVS_AdjustAnthroDOF(man, dof, middle), KVSERR_OK);
  double after = 0;
  ASSERT_EQ(KVS_GetAnthroDOFData(man, dof, &after, nullptr, nullptr), KVSERR_OK);
  EXPECT_DOUBLE_EQ(after, middle);
  EXPECT_EQ(KVS_GetAnthroDOFData(man, dof, nullptr, nullptr, nullptr), KVSERR_OK);
  EXPECT_EQ(KVS_GetAnthroDOFData(man, nullptr, &after, nullptr, nullptr), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_AdjustAnthroDOF(man, nullptr, 1.0), KVSERR_NULL_POINTER);
  EXPECT_EQ(KVS_AdjustAnthroDOF(man, "NoSuchDOF", 1.0), KVSERR_UNSPECIFIED_ERROR);
  EXPECT_EQ(KVS_AdjustAnthroDOF(man + 100, dof, 1.0), KVSERR_NO_ACTIVE_MANIKIN);
}

}  // namespace KORVEL_UNITY_ID
