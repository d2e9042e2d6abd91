#include "misc/assess/rest_time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace KORVEL_UNITY_ID {

unsigned long gNow = 0;
unsigned long stubClock() { return gNow; }

TEST(GetRestTimeString, EstimatesFromTheStubbedClock) {
  const RestTimeClock previous = setRestTimeClock(stubClock);
  struct Case {
    int done, total;
    unsigned long elapsed;
    const char* text;
  } cases[] = {
      {0, 20, 30, "---"},         {-3, 20, 30, "---"},
      {10, 20, 30, "30s"},        {1, 3, 45, "1m, 30s"},
      {1, 2, 3725, "1h, 2m, 5s"}, {20, 20, 500, "0s"},
      {3, 4, 179, "59s"},         {1, 2, 60, "1m, 0s"},
      {1, 2, 3600, "1h, 0m, 0s"}, {1, 101, 100000, "2777h, 46m, 40s"},
      {30, 20, 100, "0s"},  // more done than the total
  };
  for (const Case& c : cases) {
    gNow = 1000000 + c.elapsed;
    EXPECT_EQ(getRestTimeString(c.done, c.total, 1000000), c.text) << c.done << " " << c.total;
  }
  setRestTimeClock(previous);
}

TEST(GetRestTimeString, ReadsTheSystemClockByDefault) {
  setRestTimeClock(nullptr);
  const unsigned long now = static_cast<unsigned long>(std::time(nullptr));
  // Started ten seconds ago, half done: about ten seconds left.
  const std::string text = getRestTimeString(5, 10, now - 10);
  EXPECT_TRUE(text == "10s" || text == "11s" || text == "9s") << text;
}

}  // namespace KORVEL_UNITY_ID
