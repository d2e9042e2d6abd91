/*
 * Checks a time value held as days, hours, minutes and milliseconds, where milliseconds run up to
 * 59999 because there is no field for seconds. T builds values through set, which carries excess
 * into the next field, and ExpectFields compares the four fields one by one. Times made from a
 * record or read from text skip that carrying and keep their numbers as given. The last test
 * covers a numeric interval.
 */
#include "misc/autonom/VHTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "misc/tests/autonom_test_support.h"

namespace KORVEL_UNITY_ID {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

struct Dhmm {
  int32_t d, h, m, ms;
};

// Takes the largest unit first, the reverse of set's order.
CVHTime T(int32_t d, int32_t h, int32_t m, int32_t ms) {
  CVHTime t;
  t.set(ms, m, h, d);
  return t;
}

void ExpectFields(const CVHTime& t, Dhmm e) {
  EXPECT_EQ(t.getDays(), e.d);
  EXPECT_EQ(t.getHours(), e.h);
  EXPECT_EQ(t.getMinutes(), e.m);
  EXPECT_EQ(t.getMilliseconds(), e.ms);
}

// Inputs are listed milliseconds first, results days first. In the last row 125000 ms is 2 min and
// 5000 ms, 70 + 2 min is 1 h 12 min, 25 + 1 h is 1 day 2 h, and 2 + 1 makes 3 days. Only the days
// may end up negative.
TEST(VHTime, SetNormalises) {
  const struct {
    int32_t ms, m, h, d;
    Dhmm out;
  } table[] = {
      {-1, 1, 0, 0, {0, 0, 0, 59999}},       {-2, 0, 0, 1, {0, 23, 59, 59998}},
      {60000, 59, 23, 0, {1, 0, 0, 0}},      {-40000, 5, 0, 0, {0, 0, 4, 20000}},
      {-1, 0, 0, 0, {-1, 23, 59, 59999}},    {0, -61, 0, 0, {-1, 22, 59, 0}},
      {125000, 70, 25, 2, {3, 2, 12, 5000}},
  };
  for (const auto& row : table) {
    CVHTime t;
    EXPECT_EQ(t.set(row.ms, row.m, row.h, row.d), ED_TRUE);
    ExpectFields(t, row.out);
  }
}

TEST(VHTime, Arithmetic) {
  ExpectFields(T(0, 1, 10, 0) - T(0, 0, 30, 0), {0, 0, 40, 0});
  ExpectFields(T(0, 0, 1, 0) - T(0, 0, 0, 1), {0, 0, 0, 59999});
  // Each field is scaled by itself: the minute's 0.5 becomes 0 and 30000 ms becomes 15000, so the
  // result is not 45000 ms.
  ExpectFields(T(0, 0, 1, 30000) * 0.5, {0, 0, 0, 15000});
  ExpectFields(T(0, 23, 59, 59000) + T(0, 0, 0, 1000), {1, 0, 0, 0});
  ExpectFields(T(0, 0, 0, 59999) + 1, {0, 0, 1, 0});
  ExpectFields(T(0, 0, 0, 0) + -1, {-1, 23, 59, 59999});
  EXPECT_EQ(T(0, 1, 1, 1).getDouble(), (1.0 * 60 + 1) * 60000 + 1);
  EXPECT_EQ(T(2, 0, 0, 0).getDouble(), 2.0 * 1440 * 60000);
  ExpectFields(CVHTime::zeroTime(), {0, 0, 0, 0});
  // The record's fields are taken as they are.
  ExpectFields(CVHTime(tAutonomTime{0, 0, 0, -1}), {0, 0, 0, -1});
}

TEST(VHTime, ComparisonsAreLexicographic) {
  const CVHTime a = T(0, 1, 0, 0), b = T(0, 0, 59, 59999), c = T(1, 0, 0, 0);
  EXPECT_TRUE(b < a);
  EXPECT_TRUE(a < c);
  EXPECT_TRUE(a > b);
  EXPECT_TRUE(a <= a);
  EXPECT_TRUE(a >= a);
  EXPECT_FALSE(a < a);
  EXPECT_TRUE(a == T(0, 0, 60, 0));
  EXPECT_TRUE(a != b);
  // Days are compared first, so one hour before zero, stored as day -1 and 23 h, still sorts below
  // zero.
  EXPECT_TRUE(T(-1, 23, 0, 0) < CVHTime::zeroTime());
}

// Large factors and values saturate each field instead of overflowing.
TEST(VHTime, SaturatesAtTheLimits) {
  // 2^31 - 1 milliseconds.
  ExpectFields(T(0, 0, 0, 1000) * 1e12, {24, 20, 31, 23647});
  ExpectFields(T(0, 0, 0, 1000) * -1e12, {-25, 3, 28, 36352});
  ExpectFields(T(0, 0, 0, 1000) * std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0});
  ExpectFields(T(kMax, 0, 0, 0) + T(1, 0, 0, 0), {kMax, 0, 0, 0});
  ExpectFields(T(kMin, 0, 0, 0) - T(1, 0, 0, 0), {kMin, 0, 0, 0});
  ExpectFields(T(kMax, 23, 59, 0) * 4.0, {kMax, 23, 56, 0});
  // Every field at its top: the carries still add up, the days saturate.
  ExpectFields(T(kMax, kMax, kMax, kMax), {kMax, 5, 38, 23647});
  // The millisecond sum 23647 + kMax stops at kMax before carrying, which is 35791 min and 23647
  // ms; added to 24 days, 20 h and 31 min this gives 49 days, 17 h and 2 min.
  ExpectFields(T(0, 0, 0, kMax) + kMax, {49, 17, 2, 23647});
}

TEST(VHTime, ReadsTokenFiles) {
  const struct {
    const char* text;
    const char* name;  // nullptr: "Time"
    ErrorData result;
    Dhmm out;
  } table[] = {
      {"Time 1 2 3 4 // a comment\n", nullptr, ED_TRUE, {1, 2, 3, 4}},
      {"Time /* days */ 1 2 3 70000\n", nullptr, ED_TRUE, {1, 2, 3, 70000}},
      {"TimeIndex 0 0 5 -1\n", "TimeIndex", ED_TRUE, {0, 0, 5, -1}},
      {"time 1 2 3 4\n", nullptr, ED_FALSE, {9, 9, 9, 9}},
      {"Time 99999999999 -99999999999 x 7abc\n", nullptr, ED_TRUE, {kMax, kMin, 0, 7}},
      {"Time 1 2\n", nullptr, ED_TRUE, {1, 2, 0, 0}},
  };
  for (const auto& row : table) {
    // Starting from nines shows that a wrong name leaves the time untouched, whereas numbers
    // missing after a matching name are set to 0.
    CVHTime t(tAutonomTime{9, 9, 9, 9});
    autonom_test::File f = autonom_test::Text(row.text);
    ASSERT_TRUE(f);
    const ErrorData r = row.name ? t.readP(f.get(), row.name) : t.readP(f.get());
    EXPECT_EQ(r, row.result) << row.text;
    ExpectFields(t, row.out);
  }
}

// Both bounds belong to the interval, and length is upper minus lower without reordering, so (3,
// 1) gives -2.
TEST(VHTime, Interval) {
  const CInterval i(1, 2);
  EXPECT_TRUE(i.in(2));
  EXPECT_TRUE(i.in(1));
  EXPECT_FALSE(i.in(2.0000001));
  EXPECT_EQ(CInterval(3, 1).length(), -2);
  CInterval j;
  const double bounds[2] = {-1, 4};
  j.setInterval(bounds);
  EXPECT_EQ(j.length(), 5);
  j.setInterval(i);
  EXPECT_EQ(j.getUpper(), 2);
}

}  // namespace KORVEL_UNITY_ID
