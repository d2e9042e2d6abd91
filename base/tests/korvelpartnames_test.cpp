/*
 * Looks up part names by number, numbers by full or shortened name, and lists of names by wildcard
 * pattern. Matching wraps the pattern call, turning the returned C strings into a vector and
 * freeing them, so the tests only compare values.
 */
#include "base/korvelpartnames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/str.h"

namespace KORVEL_UNITY_ID {

TEST(PartNames, LookupsBothWays) {
  EXPECT_EQ(getNumPartNames(), 63);
  // "K" must give 48 although "KO" gives 29, so taking the first entry that begins with the text
  // is not enough. Lower case and extra letters find nothing.
  const struct {
    const char* name;
    int id;
  } by_name[] = {
      {"KO", 29}, {"STE", 0}, {"FBL", 38}, {"DG1", 13},  // first entry beginning with DG1
      {"ZG", 39}, {"K", 48},  {"XYZ", -1}, {"", -1},    {"KOX", -1}, {"ste", -1},
  };
  for (const auto& c : by_name) EXPECT_EQ(getIDByGenericPartName(c.name), c.id) << c.name;
  EXPECT_EQ(getIDByGenericPartName(nullptr), -1);

  EXPECT_STREQ(getGenericPartNameByID(39), "ZG1R");
  EXPECT_STREQ(getGenericPartNameByID(62), "KG3L");
  EXPECT_EQ(getGenericPartNameByID(63), nullptr);
  EXPECT_EQ(getGenericPartNameByID(-1), nullptr);
  // Every number 0 … 62 names exactly one entry, found again by its full name.
  std::set<std::string> names;
  for (int id = 0; id < 63; ++id) {
    const char* name = getGenericPartNameByID(id);
    ASSERT_NE(name, nullptr) << id;
    names.insert(name);
    EXPECT_EQ(getIDByGenericPartName(name), id) << name;
  }
  // A set drops duplicates, so 63 entries prove the names distinct.
  EXPECT_EQ(names.size(), 63u);
}

std::vector<std::string> Matching(const char* pattern) {
  // There is room for all 63 names, as the pattern "*" selects every one.
  char* found[63];
  int count = -1;
  EXPECT_EQ(getAllMatchingNames(pattern, found, &count), 0);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    out.emplace_back(found[i]);
    StrFreeF2(&found[i], __FILE__, __LINE__);  // every name is the caller's copy
  }
  return out;
}

TEST(PartNames, WildcardSelection) {
  std::vector<std::string> right = Matching("*R");
  ASSERT_EQ(right.size(), 26u);
  EXPECT_EQ(right[0], "SBR");
  EXPECT_EQ(right[1], "OAR");
  EXPECT_EQ(right[2], "UAR");
  EXPECT_EQ(right.back(), "FBR");
  EXPECT_EQ(Matching("D*"),
            (std::vector<std::string>{"DG1R", "DG2R", "DG3R", "DG1L", "DG2L", "DG3L"}));
  EXPECT_EQ(Matching("?G1[LR]").size(), 12u);
  EXPECT_EQ(Matching("*").size(), 63u);
  EXPECT_TRUE(Matching("Q*").empty());
  char* found[63];
  int count = 0;
  EXPECT_EQ(getAllMatchingNames(nullptr, found, &count), -1);
}

}  // namespace KORVEL_UNITY_ID
