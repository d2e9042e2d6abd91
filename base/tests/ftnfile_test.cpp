/*
 * Checks routines with Fortran-style arguments: numbers and error codes go through pointers, text
 * comes with a separate length, and results are filled with blanks and carry no terminator. The
 * tests therefore compare results as std::string with an explicit length. Opened files live in a
 * unit table shared by the whole process, so the tests that use it call FtnCloseAll before and
 * after.
 */
#include "base/ftnfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "base/validdsn.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

ftnlen Len(const char* s) { return static_cast<ftnlen>(std::strlen(s)); }

// A name starts with a capital letter or a digit and may go on with "_", "-" or "+". Trailing
// blanks are padding and are accepted, but a blank between letters is not.
TEST(Tprdsn, AcceptsAndRejectsNames) {
  struct Case {
    const char* name;
    int expected;
  } cases[] = {{"A1_B-2+", 0}, {"9ABC   ", 0}, {"a1", -1},  {"_A", -1},  {"", -1},
               {"    ", -1},   {"A B", -1},    {"AbC", -1}, {"A.B", -1}, {"+A", -1}};
  for (const auto& c : cases) {
    // 99 is neither outcome, so an ierr that was never written is noticed.
    int ierr = 99;
    tprdsn(c.name, Len(c.name), &ierr);
    EXPECT_EQ(ierr, c.expected) << "'" << c.name << "'";
    EXPECT_EQ(ValidDataSetName(c.name), c.expected == 0 ? 1 : 0) << c.name;
  }
  EXPECT_EQ(ValidDataSetName(nullptr), 0);
  EXPECT_EQ(ValidDataSetName("ABC_12"), 1);
  EXPECT_EQ(ValidDataSetName("_ABC"), 0);
  EXPECT_EQ(ValidDataSetName("Abc"), 0);
}

TEST(Trtlen, ThreeModes) {
  const char* text = "   AB ";
  int l = -1;
  // For "   AB ", mode -1 gives the position of the last non-blank (5) and mode 0 that of the
  // first (4), counted from 1. Mode 1 counts the characters before the first blank: 0 here, 3 for
  // "ABC".
  for (auto [mode, expected] : {std::pair{1, 0}, {-1, 5}, {0, 4}}) {
    int m = mode;
    trtlen(text, 6, &l, &m);
    EXPECT_EQ(l, expected) << mode;
  }
  int m = 0;
  trtlen("    ", 4, &l, &m);
  EXPECT_EQ(l, 0);
  m = 1;
  trtlen("ABC", 3, &l, &m);
  EXPECT_EQ(l, 3);
}

TEST(Trfipo, SearchesBothWaysAndSlashMatchesBackslash) {
  // Positions count from 1, and pos is both the start and the result, with 0 for not found. In
  // a\b\c a backward search from 5 finds the separator at 4. A start outside the text, a blank
  // search text or different case finds nothing.
  struct Case {
    const char* text;
    const char* sep;
    int pos, dir, expected;
  } cases[] = {
      {"a\\b\\c", "/", 5, -1, 4},  {"a\\b\\c", "/", 9, -1, 0}, {"a\\b\\c", "/", 1, 1, 2},
      {"abcabc  ", "bc", 3, 1, 5}, {"abcabc", "bc", 6, -1, 5}, {"abcabc", "BC", 1, 1, 0},
      {"abc", "  ", 1, 1, 0},      {"abc", "c", 0, 1, 0},
  };
  for (const auto& c : cases) {
    int pos = c.pos, dir = c.dir;
    trfipo(c.text, Len(c.text), c.sep, Len(c.sep), &pos, &dir);
    EXPECT_EQ(pos, c.expected) << c.text << " " << c.sep << " " << c.pos;
  }
  int pos = 3, dir = 0;
  trfipo("abc", 3, "c", 1, &pos, &dir);
  EXPECT_EQ(pos, 3);  // direction 0 leaves everything as it is
}

TEST(Trrdi4, ReadsLeadingIntegerOrFails) {
  int v = 7, ierr = -1;
  EXPECT_EQ(trrdi4("  -42xyz", 8, &v, &ierr), 0);
  EXPECT_EQ(v, -42);
  v = 7;
  EXPECT_EQ(trrdi4("abc", 3, &v, &ierr), 4161);
  EXPECT_EQ(ierr, 4161);
  EXPECT_EQ(v, 7);
  // Eleven digits overflow an int; this fails like text without a number and leaves v unchanged.
  EXPECT_EQ(trrdi4("99999999999", 11, &v, &ierr), 4161);
  EXPECT_EQ(v, 7);
}

TEST(Tcrfnx, ComposesDirectoryNameAndExtension) {
  char result[40];
  int ierr = -1, one = 1, zero = 0, two = 2, nine = 9;
  tcrfnx(&one, "/tmp/", 5, &one, "data.", 5, &one, ".txt", 4, result, 40, &ierr);
  // The dot ending the name and the dot starting the extension merge into one. The 13 characters
  // are followed by 27 blanks to fill the field of 40.
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(std::string(result, 40), std::string("/tmp/data.txt") + std::string(27, ' '));
  // A zero flag leaves out the part after it, here the name, and no dot is written without a name.
  tcrfnx(&one, "/tmp/", 5, &zero, "data.", 5, &one, ".txt", 4, result, 40, &ierr);
  EXPECT_EQ(std::string(result, 9), "/tmp/txt ");
  // A backslash-terminated directory is written with "/".
  tcrfnx(&one, "rt\\", 3, &one, "\\x", 2, &zero, "e", 1, result, 40, &ierr);
  EXPECT_EQ(std::string(result, 5), "rt/x ");
  {
    ScopedEnv env("KORVEL_TEST_TCRFNX_DIR", "/opt/data");
    // Mode 2 takes the directory from the named environment variable. The missing "/" and "." are
    // added.
    tcrfnx(&two, "KORVEL_TEST_TCRFNX_DIR", 22, &one, "f", 1, &one, "dat", 3, result, 40, &ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(std::string(result, 16), "/opt/data/f.dat ");
  }
  {
    ScopedEnv env("KORVEL_TEST_TCRFNX_DIR", std::nullopt);
    tcrfnx(&two, "KORVEL_TEST_TCRFNX_DIR", 22, &one, "f", 1, &one, "dat", 3, result, 40, &ierr);
    EXPECT_EQ(ierr, 3);
    // On failure the result is blanked, so text from an earlier call does not remain.
    EXPECT_EQ(std::string(result, 40), std::string(40, ' '));
  }
  tcrfnx(&nine, "d", 1, &one, "f", 1, &one, "e", 1, result, 40, &ierr);
  EXPECT_EQ(ierr, 2);
  tcrfnx(&one, "d", 0, &one, "f", 1, &one, "e", 1, result, 40, &ierr);
  EXPECT_EQ(ierr, 7);
  // Cut to the result's length.
  tcrfnx(&one, "/tmp", 4, &one, "longname", 8, &one, "txt", 3, result, 6, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(std::string(result, 6), "/tmp/l");
}

TEST(Trgets, ReadsVariableUpToBlankOrEquals) {
  ScopedEnv env("KORVEL_TEST_TRGETS", "value");
  char value[8];
  int vlen = -1, ierr = -1;
  // The variable name ends at "=", so the rest of the 23 characters is ignored.
  trgets("KORVEL_TEST_TRGETS=junk", 23, value, 8, &vlen, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(vlen, 5);
  EXPECT_EQ(std::string(value, 8), "value   ");
  ScopedEnv blank("KORVEL_TEST_TRGETS", " lead");
  // A value that starts with a blank counts as empty: length 0 and an error.
  trgets("KORVEL_TEST_TRGETS ", 19, value, 8, &vlen, &ierr);
  EXPECT_EQ(ierr, 30401);
  EXPECT_EQ(vlen, 0);
}

TEST(TrdateTrtime, DigitsThenBlanks) {
  char text[10];
  time_t before = time(nullptr);
  EXPECT_EQ(trdate(text, 10), 0);
  struct tm t {};
  localtime_r(&before, &t);
  char expected[48];
  // Day, month and four-digit year, eight digits in all; tm_mon counts from 0 and tm_year from
  // 1900.
  std::snprintf(expected, sizeof expected, "%02d%02d%04d", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900);
  EXPECT_EQ(std::string(text, 10), std::string(expected) + "  ");
  char shorter[4];
  EXPECT_EQ(trtime(shorter, 4), 0);
  char time_text[10];
  trtime(time_text, 10);
  // Characters 7 and 8, the seconds, are 00, and blanks fill the rest.
  EXPECT_EQ(std::string(time_text + 6, 4), "00  ");
  for (char c : shorter) EXPECT_TRUE(c >= '0' && c <= '9');
}

// txopen/txclos share the process-wide unit table; one test walks through
// the cases in order.
TEST(TxopenTxclos, OpenReuseCloseAndErrors) {
  TempDir dir;
  const std::string log = dir.file("unit6.log");
  // Clears the table before FORT6 is set, so that unit 6 is not still connected elsewhere and its
  // messages reach the log read at the end.
  FtnCloseAll();
  ScopedEnv fort6("FORT6", log);
  const std::string data = dir.write("data.txt", "hello\n");

  int unit = 0, recl = 0, form = 0, mode = 1, stat = 1, unused = 0, ierr = -1;
  txopen(&unit, data.c_str(), Len(data.c_str()), &recl, &form, &mode, &stat, &unused, &ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_GE(unit, 21);  // searched from 21
  ASSERT_NE(FtnStream(unit), nullptr);
  char buf[8] = {0};
  ASSERT_NE(std::fgets(buf, sizeof buf, FtnStream(unit)), nullptr);

  // The same file again: its unit, rewound, without a second open.
  int again = 50;
  txopen(&again, data.c_str(), Len(data.c_str()), &recl, &form, &mode, &stat, &unused, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(again, unit);
  char buf2[8] = {0};
  ASSERT_NE(std::fgets(buf2, sizeof buf2, FtnStream(unit)), nullptr);
  EXPECT_STREQ(buf2, "hello\n");

  // A missing old file fails with 40501; a blank name with 3.
  int other = 30;
  const std::string missing = dir.file("missing.txt");
  txopen(&other, missing.c_str(), Len(missing.c_str()), &recl, &form, &mode, &stat, &unused, &ierr);
  EXPECT_EQ(ierr, 40501);
  txopen(&other, "   ", 3, &recl, &form, &mode, &stat, &unused, &ierr);
  EXPECT_EQ(ierr, 3);

  int bad_status = 3;
  // Both refused calls leave the unit open, so the valid close below still finds it.
  txclos(&unit, &bad_status, &ierr);
  EXPECT_EQ(ierr, 40006);
  int bad_unit = 101, keep = 1;
  txclos(&bad_unit, &keep, &ierr);
  EXPECT_EQ(ierr, 40005);
  int del = 2;
  // Status 2 deletes the file on closing.
  txclos(&unit, &del, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(FtnIsOpen(unit));
  EXPECT_TRUE(TempDir::read(data).empty());  // deleted

  // Closing writes out whatever is still buffered, so this has to come before the log is read.
  FtnCloseAll();
  const std::string written = TempDir::read(log);
  EXPECT_NE(written.find(" FALSCHER CLOSE-STATUS, ISTAT =     3\n"), std::string::npos) << written;
  EXPECT_NE(written.find(" UNGUELTIGE UNIT-NUMMER"), std::string::npos);
}

TEST(Trfrun, FindsFreeUnit) {
  FtnCloseAll();
  int unit = 0, ierr = -1;
  // Starting from 0, the search returns 11, the lowest unit it hands out.
  trfrun(&unit, &ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(unit, 11);
  TempDir dir;
  FtnOpenSpec spec;
  // Fills all 80 units from 11 to 90, after which the search has nothing left and gives 40004.
  for (int u = 11; u <= 90; ++u) ASSERT_EQ(FtnOpen(u, dir.file(std::to_string(u)), spec), 0);
  unit = 11;
  trfrun(&unit, &ierr);
  EXPECT_EQ(ierr, 40004);
  FtnCloseAll();
}

}  // namespace KORVEL_UNITY_ID
