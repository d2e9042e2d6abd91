/*
 * Checks the date text, the comment block that heads an OBJ export and the polygon conversions.
 * The header carries the current user and time, so it is matched as a whole against a pattern,
 * while the other results are compared with fixed values.
 */
#include "misc/sight/obj_header.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "base/host.h"

namespace KORVEL_UNITY_ID {

TEST(ObjHeader, DateTimeText) {
  time_value t{};
  t.min = 5;
  t.hour = 9;
  // The month counts from 0, so 5 prints as 6 and 11 as 12. Only the minutes are padded to two
  // digits.
  t.mday = 3;
  t.mon = 5;
  t.year = 2009;
  std::ostringstream out;
  out << t;
  EXPECT_EQ(out.str(), "6/3/2009, 9:05");
  // Fill and width are back to a blank and 0 for what follows.
  out << 7;
  EXPECT_EQ(out.str(), "6/3/2009, 9:057");
  EXPECT_EQ(out.fill(), ' ');
  EXPECT_EQ(out.width(), 0);
  t.min = 45;
  t.hour = 23;
  t.mon = 11;
  t.mday = 31;
  std::ostringstream late;
  late << t;
  EXPECT_EQ(late.str(), "12/31/2009, 23:45");
}

TEST(ObjHeader, SixCommentLines) {
  std::ostringstream out;
  writeOBJHeader(out, "OBJ-Export of Something");
  char user[64] = "";
  ASSERT_EQ(BaseGetUserName(user, 51), 0);
  const std::regex expected(
      "#\n# Korvel V3\\.9\\.17 OBJ-Export of Something\n#\n# author: " + std::string(user) +
      "\n# creation date: \\d{1,2}/\\d{1,2}/\\d{4}, \\d{1,2}:\\d\\d\n#\n");
  EXPECT_TRUE(std::regex_match(out.str(), expected)) << out.str();
}

TEST(ObjHeader, PolygonConversions) {
  const t3DPoint a{1, 2, 3}, b{4, 5, 6};
  EXPECT_TRUE(convertPolygons(std::list<std::list<t3DPoint>>{}).empty());
  EXPECT_TRUE(convertPolygons(std::vector<std::list<t3DPoint>>{}).empty());
  // An empty polygon keeps its place in the result, so positions still match the input.
  const auto lists = convertPolygons(std::list<std::list<t3DPoint>>{{a, b}, {}, {b}});
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].back().x, 4);
  EXPECT_TRUE(lists[1].empty());
  const auto vectors = convertPolygons(std::vector<std::list<t3DPoint>>{{a, b}, {}});
  ASSERT_EQ(vectors.size(), 2u);
  ASSERT_EQ(vectors[0].size(), 2u);
  EXPECT_EQ(vectors[0][0].z, 3);
  EXPECT_EQ(vectors[0][1].y, 5);
  EXPECT_TRUE(vectors[1].empty());
}

}  // namespace KORVEL_UNITY_ID
