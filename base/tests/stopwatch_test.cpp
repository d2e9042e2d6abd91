#include "base/stopwatch.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace KORVEL_UNITY_ID {

int CountLines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(PerfMeasure, ReportsEveryIntervalAndOnDemand) {
  std::ostringstream out;
  PerfMeasure pm(3);
  pm.setOutputStream(&out);
  for (int i = 1; i <= 6; ++i) {
    pm.start("sect");
    pm.end();
    EXPECT_EQ(CountLines(out.str()), i / 3) << i;
  }
  EXPECT_NE(out.str().find("sect:    3. Average time per    3 call(s): "), std::string::npos);
  EXPECT_NE(out.str().find("sect:    6. Average time per    3 call(s): "), std::string::npos);
  pm.start("sect");
  pm.end(true);  // covers the one call since the last report
  // The layout of the line; the times themselves depend on the machine's
  // load (an empty section is 0.0 ms only on an idle one).
  EXPECT_TRUE(std::regex_search(
      out.str(),
      std::regex(R"(sect:    7\. Average time: +[0-9]+\.[0-9] ms \(clock: +[0-9]+\.[0-9] ms\)\n)")))
      << out.str();
}

TEST(PerfMeasure, UnitsDecimalsAndTotals) {
  std::ostringstream out;
  out << std::scientific;
  PerfMeasure pm(-4);  // never reports by itself
  pm.setOutputStream(&out);
  pm.setTimeUnit(PerfMeasure::SECONDS);
  pm.setDecimalPlaces(3);
  pm.start("s");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  pm.end(true);
  EXPECT_EQ(out.str(), "");
  pm.start("s");
  pm.end();
  pm.printAverageTime();
  const std::string line = out.str();
  // Three decimals in seconds; the 20 ms sleep over two calls averages at
  // least 0.010 s however late the sleep wakes up.
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      line, m,
      std::regex(
          R"(s  \* total average time for    2 calls \* +(\d+\.\d{3}) s \(clock: +\d+\.\d{3} s\)\n)")))
      << line;
  EXPECT_GE(std::stod(m[1].str()), 0.010);
  EXPECT_TRUE(out.flags() & std::ios::scientific);  // stream format restored
  pm.reset();
  EXPECT_EQ(pm.count(), 0);
}

TEST(MilliSecTime, CountsElapsedMilliseconds) {
  MilliSecTime t;
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  const int a = t.now();
  EXPECT_GE(a, 15);
  MilliSecTime copy = t;
  EXPECT_GE(copy.now(), a);
}

}  // namespace KORVEL_UNITY_ID
