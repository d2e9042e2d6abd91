// The enumeration mapping: every row of every table in both directions, the
// fallbacks of unknown names and values, and case-sensitive names.
#include "ngkernel/interface/enum_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace KORVEL_UNITY_ID {

using NSKorvel::NSInterface::EnumMapping;
using NSKorvel::NSInterface::Manikin;

// Each row maps name -> value and value -> name; `unknown_name` gives
// `fallback`, and each of `unnamed` gives the empty name.
template <class V, class ByName, class ByValue>
void CheckTable(const char* kind, const std::vector<std::pair<std::string, int>>& rows,
                ByName by_name, ByValue by_value, const std::vector<std::string>& unknown_names,
                int fallback, const std::vector<int>& unnamed) {
  SCOPED_TRACE(kind);
  // Rows hold plain ints, so one helper serves all the enumerations. The value is cast to V for
  // the way back to its name.
  for (const auto& [name, value] : rows) {
    EXPECT_EQ(by_name(name), value) << name;
    EXPECT_EQ(by_value(static_cast<V>(value)), name) << value;
  }
  for (const std::string& name : unknown_names) EXPECT_EQ(by_name(name), fallback) << name;
  for (int value : unnamed) EXPECT_EQ(by_value(static_cast<V>(value)), "") << value;
}

TEST(EnumMappingTest, EveryTableMapsBothWays) {
  // The mapping is shared: a second call to instance() must give the same object.
  const EnumMapping& m = EnumMapping::instance();
  EXPECT_EQ(&m, &EnumMapping::instance());

  // V has to be named because no parameter type mentions it. The two lambdas also choose between
  // the overloads of the same name, one by string and one by value.
  CheckTable<tSex>(
      "gender", {{"Man", 20561}, {"Woman", 20562}, {"Child", 20563}},
      [&](const std::string& n) { return m.mapGender(n); }, [&](tSex v) { return m.mapGender(v); },
      {"man", "", "Unisex"}, GENDER_UNKNOWN, {GENDER_UNKNOWN, GENDER_UNISEX, 0});

  // Builds the seat values that have no name: 20910, then 20911 to 20928 without the named 20916
  // and 20927, 17 values in all. 20929 has a row of its own and so stays out.
  std::vector<int> unnamed_seats = {20910};
  for (int v = 20911; v <= 20928; ++v) {
    if (v != 20916 && v != 20927) unnamed_seats.push_back(v);
  }
  CheckTable<tSeatType>(
      "seat type", {{"USERDEF", 20916}, {"MITTEL", 20927}, {"VESTRA", 20929}},
      [&](const std::string& n) { return m.mapSeatType(n); },
      [&](tSeatType v) { return m.mapSeatType(v); }, {"vestra", "Mittel", "OTHER", ""},
      ST_UNKNOWN_SEATTYPE, unnamed_seats);

  // 20929 and 20947 lie directly outside the table, which runs from 20930 to 20946. Both must give
  // the empty name, as must PM_UNKNOWN.
  CheckTable<tPostureModel>(
      "posture model",
      {{"auto", 20930},
       {"sthre", 20931},
       {"krad", 20932},
       {"lkw", 20933},
       {"kraft", 20934},
       {"passenger", 20935},
       {"f1", 20936},
       {"user", 20937},
       {"h30", 20939},
       {"cc0", 20940},
       {"pilot", 20941},
       {"sthli", 20942},
       {"steh", 20943},
       {"stehsymm", 20944},
       {"scooter", 20945},
       {"tourer", 20946}},
      [&](const std::string& n) { return m.mapPostureModel(n); },
      [&](tPostureModel v) { return m.mapPostureModel(v); }, {"Auto", "h30_250", ""}, PM_UNKNOWN,
      {PM_UNKNOWN, 20929, 20947});

  // Here the fallback 0 has no name of its own: "kapandji" maps to 0, and 0 maps back to the empty
  // string. The one negative row, -2, must not be taken for unknown, while -1 must.
  CheckTable<tFlexibility>(
      "flexibility",
      {{"Kapandji", 1},
       {"Damon95thPercentile", 2},
       {"Damon50thPercentile", 3},
       {"Damon5thPercentile", 4},
       {"UserDefined", -2}},
      [&](const std::string& n) { return m.mapFlexibility(n); },
      [&](tFlexibility v) { return m.mapFlexibility(v); }, {"", "kapandji", "userdefined"}, 0,
      {0, -1, 5});

  // The fallback 5 is also a named row, so an unknown name does not come back empty: "TALL" gives
  // 5, and 5 gives "NO_TYPE_BODY_HEIGHT".
  CheckTable<Manikin::TypologyHeight>(
      "typology height",
      {{"VERY_SHORT_BODY_HEIGHT", 0},
       {"SHORT_BODY_HEIGHT", 1},
       {"MEDIUM_BODY_HEIGHT", 2},
       {"TALL_BODY_HEIGHT", 3},
       {"VERY_TALL_BODY_HEIGHT", 4},
       {"NO_TYPE_BODY_HEIGHT", 5}},
      [&](const std::string& n) { return m.mapTypologyHeight(n); },
      [&](Manikin::TypologyHeight v) { return m.mapTypologyHeight(v); }, {"TALL", ""}, 5, {6});

  // The fallback 3 is the named value "NO_TYPE_WAIST". The last list is empty, so no value outside
  // the four rows is tried.
  CheckTable<Manikin::TypologyCorpulence>(
      "typology corpulence",
      {{"SLIM_WAIST", 0}, {"MEDIUM_WAIST", 1}, {"LARGE_WAIST", 2}, {"NO_TYPE_WAIST", 3}},
      [&](const std::string& n) { return m.mapTypologyCorpulence(n); },
      [&](Manikin::TypologyCorpulence v) { return m.mapTypologyCorpulence(v); },
      {"slim_waist", "SLIM"}, 3, {});

  CheckTable<Manikin::TypologyProportion>(
      "typology proportion",
      {{"SHORT_TORSO", 0}, {"MEDIUM_TORSO", 1}, {"LONG_TORSO", 2}, {"NO_TYPE_TORSO", 3}},
      [&](const std::string& n) { return m.mapTypologyProportion(n); },
      [&](Manikin::TypologyProportion v) { return m.mapTypologyProportion(v); },
      {"LONG", "long_torso"}, 3, {});
}

}  // namespace KORVEL_UNITY_ID
