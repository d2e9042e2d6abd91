#include "base/wrunit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "testsupport/trace_capture.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TraceCapture;

ftnlen Len(const std::string& s) { return static_cast<ftnlen>(s.size()); }

TEST(WrUnit, UnitAndLevelSettings) {
  int unit = 0, level = 5;
  WRUNIT_GetWRUnit(&unit);
  EXPECT_EQ(unit, 6);
  EXPECT_EQ(WRUNIT_SetWRUnit(0), 1);
  EXPECT_EQ(WRUNIT_SetWRUnit(-3), 1);
  WRUNIT_GetWRUnit(&unit);
  EXPECT_EQ(unit, 6);
  EXPECT_EQ(WRUNIT_SetMessageLevel(-7), 0);
  std::int32_t got = 0, status = 9;
  INQMSL(&got, &status);
  EXPECT_EQ(got, -7);
  EXPECT_EQ(status, 0);
  WRUNIT_RefGetMessageLevel(&got, &status);
  EXPECT_EQ(got, -7);
  EXPECT_EQ(WRUNIT_SetMessageLevel(0), 0);
  WRUNIT_GetMessageLevel(&level);
  EXPECT_EQ(level, 0);
  status = 9;
  INQWRU(&got, &status);
  EXPECT_EQ(got, 6);
  EXPECT_EQ(status, 0);
}

TEST(WrUnit, TextFramingAndBreaking) {
  std::string eighty(80, 'x');
  std::string long_text = std::string(59, 'a') + " " + std::string(21, 'b');  // 81, blank at 60
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", "\n  \n\n"},
      {"    ", "\n  \n\n"},
      {"HELLO  ", "\n HELLO\n\n"},
      {eighty, "\n " + eighty + "\n\n"},
      {long_text, "\n " + std::string(59, 'a') + " " + std::string(20, ' ') + "\n\n\n " +
                      std::string(21, 'b') + std::string(59, ' ') + "\n\n"},
  };
  for (const auto& c : cases) {
    TraceCapture cap(0);
    std::int32_t status = 9;
    wrtext(c.text.data(), Len(c.text), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(cap.Text(), c.expected) << "'" << c.text << "'";
  }
}

TEST(WrUnit, ValueWriters) {
  TraceCapture cap(0);
  std::int32_t st = 9, w = 12, d = 6, iv = -42, wi = 5, lt = -1, wl = 2, ws = 4;
  double v = 1234.5678;
  wrdblw("X =", 3, &v, &w, &d, &st);
  EXPECT_EQ(st, 0);
  d = 7;
  st = 9;
  wrdblw("NO", 2, &v, &w, &d, &st);
  EXPECT_EQ(st, 2);
  wrintw("N", 1, &iv, &wi, &st);
  wrlogw("L", 1, &lt, &wl, &st);
  wrstrw("S", 1, "AB", 2, &ws, &st);
  wrstrw("S", 1, "ABCDEF", 6, &ws, &st);
  EXPECT_EQ(cap.Text(),
            " X = 0.123457D+04\n"
            " N   -42\n"
            " L  T\n"
            " S \"  AB\"\n"
            " S \"ABCD\"\n");
}

TEST(WrUnit, ExponentAndFixedForms) {
  struct Case {
    double v;
    int w, d;
    const char* expected;
  } d_cases[] = {{0.0, 9, 2, "  0.00D+00"},    {-1.5, 9, 2, "-0.15D+01"},
                 {-1.5, 8, 2, "-.15D+01"},     {1e-120, 10, 2, "  0.10-119"},
                 {0.99999, 9, 2, " 0.10D+01"}, {-1.5, 7, 2, "*******"}};
  for (const auto& c : d_cases) {
    // The first case checks right justification in a wider field.
    const int w = (c.v == 0.0) ? 10 : c.w;
    EXPECT_EQ(wrunit::FormatD(c.v, w, c.d), c.expected) << c.v;
  }
  EXPECT_EQ(wrunit::FormatF(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(wrunit::FormatF(-0.5, 4, 2), "-.50");
  EXPECT_EQ(wrunit::FormatF(1e30, 8, 2), "0.10D+31");
  EXPECT_EQ(wrunit::FormatI(12345, 3), "***");
}

TEST(WrUnit, MatrixWriters) {
  TraceCapture cap(0);
  std::int32_t ld = 3, m = 2, n = 8, w = 9, st = 9;
  std::int32_t ia[24];
  for (int j = 0; j < 8; ++j) {
    ia[3 * j] = j + 1;
    ia[3 * j + 1] = 10 * (j + 1);
  }
  wrintm("IA", 2, &ld, &m, &n, ia, &w, &st);
  EXPECT_EQ(st, 0);
  std::string row1 = " ", row2 = " ";
  for (int j = 0; j < 8; ++j) {
    row1 += (j ? " " : "") + wrunit::FormatI(j + 1, 9);
    row2 += (j ? " " : "") + wrunit::FormatI(10 * (j + 1), 9);
  }
  EXPECT_EQ(cap.Text(), "\n IA\n" + row1 + "\n\n" + row2 + "\n\n\n");

  // Three values per line with w = 23: a 1 x 4 vector breaks after three.
  TraceCapture cap2(0);
  double a[4] = {1, 2, 3, 4};
  std::int32_t one = 1, four = 4, w23 = 23, d = 5;
  wrdblm("V", 1, &one, &one, &four, a, &w23, &d, &st);
  EXPECT_EQ(st, 0);
  const std::string text = cap2.Text();
  EXPECT_EQ(text, "\n V\n " + wrunit::FormatD(1, 23, 5) + " " + wrunit::FormatD(2, 23, 5) + " " +
                      wrunit::FormatD(3, 23, 5) + "\n " + wrunit::FormatD(4, 23, 5) + "\n\n");
  std::int32_t bad_d = 20;
  wrdblm("V", 1, &one, &one, &four, a, &w23, &bad_d, &st);
  EXPECT_EQ(st, 2);
}

TEST(WrUnit, MissingUnitFailsTheWrite) {
  int old = 0;
  WRUNIT_GetWRUnit(&old);
  WRUNIT_SetWRUnit(93);  // never opened
  std::int32_t st = 0, w = 5, iv = 1;
  wrintw("N", 1, &iv, &w, &st);
  EXPECT_EQ(st, 1);
  wrtext("T", 1, &st);
  EXPECT_EQ(st, 3);
  WRUNIT_SetWRUnit(old);
}

}  // namespace KORVEL_UNITY_ID
