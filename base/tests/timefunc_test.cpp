#include "base/timefunc.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace KORVEL_UNITY_ID {

TimeTV Make(int year, int mon, int mday, int hour, int min, int sec) {
  TimeTV tv{sec, min, hour, 0, mday, 0, 0, mon, year, -1};
  TimeValue v = TimeTVToVal(&tv);
  TimeStruct(v, &tv);
  return tv;
}

std::string Str(const TimeTV& tv, const char* format, int size = 100) {
  char buf[100];
  TimeStringTV(&tv, format, buf, size);
  return buf;
}

TEST(TimeString, WritesDirectives) {
  const TimeTV tv = Make(2006, 2, 7, 9, 5, 3);  // 7 March 2006, a Tuesday
  struct Case {
    const char* format;
    const char* expected;
  } cases[] = {
      {"%d.%m.%Y %H:%M", "07.03.2006 09:05"},
      {"%e|%E|%n|%j|%y|%%|%Z", " 7|7|3|066|06|%|"},
      {"%A %a %B %b", "Dienstag Di März Mär"},
      {"%D", "03/07/06"},
      {"%T", "09:05:03"},
      {"%c", "Di Mär  7 09:05:03 2006"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(tv, c.format), c.expected) << c.format;
    EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  }
  EXPECT_EQ(Str(tv, nullptr), "Di Mär 07 09:05:03 2006");
}

TEST(TimeString, TwelveHourDial) {
  EXPECT_EQ(Str(Make(2006, 0, 2, 12, 30, 0), "%I %p %P %i"), "12 am AM 12");
  EXPECT_EQ(Str(Make(2006, 0, 2, 13, 5, 0), "%I %p %P %i"), "01 pm PM 1");
  EXPECT_EQ(Str(Make(2006, 0, 2, 0, 5, 0), "%I"), "00");
}

TEST(TimeString, TruncationAndBadDirective) {
  const TimeTV tv = Make(2006, 2, 7, 9, 5, 3);
  char buf[5];
  EXPECT_EQ(TimeStringTV(&tv, "%Y-%m-%d", buf, 5), -1);
  EXPECT_EQ(GetBSXresult(), TIME_W_TRUNCATED);
  EXPECT_STREQ(buf, "2006");
  char big[50];
  EXPECT_EQ(TimeStringTV(&tv, "ab%Qcd", big, 50), -1);
  EXPECT_EQ(GetBSXresult(), TIME_E_BADCONV);
  EXPECT_STREQ(big, "ab");
  const std::string long_format(300, 'x');
  EXPECT_EQ(TimeStringTV(&tv, long_format.c_str(), big, 50), -1);
  EXPECT_EQ(GetBSXresult(), TIME_E_FORMAT);
  const std::string grows(290, 'x');
  EXPECT_EQ(TimeStringTV(&tv, (grows + "%C").c_str(), big, 50), -1);
  EXPECT_EQ(GetBSXresult(), TIME_E_FORMAT);
}

// The week of year counts 1 up to the first Saturday and moves on every
// Sunday, so it is strftime's %U plus one in years that do not start on a
// Sunday.
TEST(TimeStruct, WeekOfYearAgainstStrftime) {
  for (int year : {2006, 2012, 2017, 2023}) {
    for (int yday = 0; yday < 365; yday += 3) {
      TimeTV tv = Make(year, 0, 1 + yday, 12, 0, 0);
      struct tm t {};
      time_t v = TimeTVToVal(&tv);
      localtime_r(&v, &t);
      char u[8];
      strftime(u, sizeof u, "%U", &t);
      const int jan1 = (t.tm_wday - t.tm_yday % 7 + 7) % 7;
      EXPECT_EQ(tv.week, std::stoi(u) + (jan1 != 0 ? 1 : 0)) << year << " " << yday;
      EXPECT_EQ(tv.yday, t.tm_yday);
      EXPECT_EQ(tv.wday, t.tm_wday);
    }
  }
}

TEST(TimeScan, ScansAndCompletes) {
  TimeTV tv;
  ASSERT_EQ(TimeScanTV("12/31/99", "%D", &tv), 0);
  EXPECT_EQ(tv.year, 1999);
  EXPECT_EQ(tv.mon, 11);
  EXPECT_EQ(tv.mday, 31);
  EXPECT_EQ(tv.yday, 364);
  EXPECT_EQ(tv.wday, 5);  // a Friday
  EXPECT_EQ(TimeScanTV("12/31/40", "%D", &tv), -1);
  EXPECT_EQ(GetBSXresult(), TIME_E_NOMATCH);

  ASSERT_EQ(TimeScanTV("  mäRZ   7  2006 01:05 pm", " %B %e %Y %I:%M %p", &tv), 0);
  EXPECT_EQ(tv.mon, 2);
  EXPECT_EQ(tv.hour, 13);
  ASSERT_EQ(TimeScanTV("060 2007", "%j %Y", &tv), 0);  // 1 March in a common year
  EXPECT_EQ(tv.mon, 2);
  EXPECT_EQ(tv.mday, 1);
  ASSERT_EQ(TimeScanTV("02 Mo 2006", "%U %a %Y", &tv), 0);  // 1.1.2006 was a Sunday
  EXPECT_EQ(tv.yday, 8);

  for (const char* bad : {"24:00", "1:00", "12:60"}) EXPECT_EQ(TimeScanTV(bad, "%H:%M", &tv), -1);
  EXPECT_EQ(TimeScanTV("13 PM", "%H %p", &tv), -1);
  EXPECT_EQ(TimeScanTV("31.02.2006", "%d.%m.%Y", &tv), -1);
  EXPECT_EQ(TimeScanTV("x", "%Q", &tv), -1);
  EXPECT_EQ(TimeScanTV("07.03.2006", "%d.%m.%Y!", &tv), -1);
}

TEST(TimeScan, RoundTripsWrittenText) {
  const TimeValue now = TimeNow();
  char text[64];
  ASSERT_EQ(TimeString(now, "%d.%m.%Y %H:%M:%S", text, sizeof text), 0);
  EXPECT_EQ(TimeScan(text, "%d.%m.%Y %H:%M:%S"), now);
  EXPECT_EQ(TimeScan("garbage", nullptr), -1);
}

TEST(DbgTimeStamp, PrintsOnlyWithFlag) {
  testing::internal::CaptureStdout();
  DbgTimeStamp(0, "x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  DbgTimeStamp(1, "short");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("] Timestamp >short<\n"), std::string::npos);
  EXPECT_NE(out.find("  error: DbgTimeStamp() is not supported on this platform\n"),
            std::string::npos);
  testing::internal::CaptureStdout();
  DbgTimeStamp(1, "a text of thirty characters ok");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("] Timestamp\n>a text"), std::string::npos);
}

}  // namespace KORVEL_UNITY_ID
