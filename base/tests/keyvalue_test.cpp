/*
 * Checks the text format of "name = value" lines and of the file header, in both directions. The
 * tests write to a temporary stream or fill one through StreamOf, rewind it and compare the text
 * or read it back. Readers go forward through the stream and expect the names in the order in
 * which they were written. Their return value tells whether the line was accepted, while the
 * separate count tells whether it held a value.
 */
#include "base/keyvalue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/host.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

// A temporary stream holding `content`, positioned at its start.
FILE* StreamOf(const std::string& content) {
  FILE* f = std::tmpfile();
  // Writes by length, so the content reaches the stream byte for byte.
  std::fwrite(content.data(), 1, content.size(), f);
  std::rewind(f);
  return f;
}

// Reads from the start and leaves the stream at its end, so a test that goes on reading has to
// rewind first.
std::string Contents(FILE* f) {
  std::rewind(f);
  std::string s;
  // An int keeps EOF apart from the byte 0xFF, which a char could confuse with it.
  int c;
  while ((c = std::fgetc(f)) != EOF) s += static_cast<char>(c);
  return s;
}

// The last argument tells whether there is a value. With 0 the line is still written, with [] or,
// for a string, an empty pair of quotes, so the sequence of names in the file does not change. The
// number before it in writeDouble, writePoint and writeVector is the count of decimals: 2.5 with 3
// gives 2.500.
TEST(KeyValueWrite, ValueLines) {
  FILE* f = std::tmpfile();
  writeDouble(f, "Scale", 2.5, 3, 1);
  writeDouble(f, "Scale", 2.5, 3, 0);
  writeInteger(f, "Count", -7, 1);
  writeBoolean(f, "Flag", 1, 0);
  writePoint(f, "P", 1.0, -2.25, 3.0, 2, 1);
  writeVector(f, "V", 0, 0, 0, 1, 0);
  writeString(f, "Name", "a b", 1);
  writeString(f, "Name", "ignored", 0);
  EXPECT_EQ(Contents(f),
            "Scale = 2.500\nScale = []\nCount = -7\nFlag = []\nP = 1.00 -2.25 3.00\nV = []\n"
            "Name = \"a b\"\nName = \"\"\n");
  std::fclose(f);
}

TEST(KeyValueRead, ReadsBackWhatWasWritten) {
  FILE* f = std::tmpfile();
  writeDouble(f, "Scale", 2.5, 3, 1);
  writeDouble(f, "Scale", 2.5, 3, 0);
  // The percent sign shows that a name is matched as plain text and not taken as part of a format.
  writePoint(f, "Point of 100%", 1.5, 2.5, -3.5, 3, 1);
  writePoint(f, "P", 1, 1, 1, 3, 0);
  writeString(f, "Name", "with blanks", 1);
  writeString(f, "Name", "x", 0);
  writeInteger(f, "N", 0, 0);
  std::rewind(f);
  double d = -1;
  int count = -1;
  EXPECT_EQ(readDouble(f, "Scale", &d, &count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(d, 2.5);
  EXPECT_EQ(readDouble(f, "Scale", &d, &count), 1);
  EXPECT_EQ(count, 0);
  // A line without a value sets a number to 0, unlike a point, which keeps its old coordinates.
  EXPECT_EQ(d, 0.0);
  double x = 9, y = 9, z = 9;
  EXPECT_EQ(readPoint(f, "Point of 100%", &x, &y, &z, &count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_DOUBLE_EQ(z, -3.5);
  // Points and vectors share one line format, so readVector accepts what writePoint wrote.
  EXPECT_EQ(readVector(f, "P", &x, &y, &z, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_DOUBLE_EQ(x, 1.5);  // no value leaves the point unchanged
  char text[500];
  EXPECT_EQ(readString(f, "Name", text), 1);
  EXPECT_STREQ(text, "with blanks");
  EXPECT_EQ(readString(f, "Name", text), 1);
  EXPECT_STREQ(text, "");
  int n = 5;
  EXPECT_EQ(readInteger(f, "N", &n, &count), 1);
  // n was 5 before the call, so the 0 comes from the reader; only count tells it apart from a
  // stored zero.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(readInteger(f, "N", &n, &count), 0);  // end of stream
  std::fclose(f);
}

TEST(KeyValueRead, LinesItAcceptsAndRefuses) {
  using namespace std::string_literals;
  // ok is the expected return value; value counts only for accepted lines. Blank lines and
  // comments are skipped, and blanks around the name and the number do not matter, but the case of
  // the name does.
  struct Case {
    std::string content;
    int ok;
    int value;
  } cases[] = {
      {"\n# comment\n   \n  Count = 5  \n", 1, 5},
      {"Count=5\n", 1, 5},
      {"Count\t=\t5\r\n", 1, 5},
      {"Count=[]\n", 0, 0},
      {"Count 5\n", 0, 0},
      {"count = 5\n", 0, 0},
      {"Other = 5\n", 0, 0},
      {"Count = x\n", 0, 0},
      {"", 0, 0},
      {"# only a comment", 0, 0},
      {"\x01\xff\x00Count = 5\n"s, 0, 0},
  };
  for (const auto& c : cases) {
    FILE* f = StreamOf(c.content);
    int v = -1, count = -1;
    EXPECT_EQ(readInteger(f, "Count", &v, &count), c.ok) << c.content;
    // A refused line promises nothing about v, so only its count is checked, which must be 0.
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
    EXPECT_EQ(count, c.ok ? 1 : 0);
    std::fclose(f);
  }
  // Strings need the exact "Name = " and a quote.
  for (const char* bad : {"Name=\"x\"\n", "Name = x\n", "Name  = \"x\"\n"}) {
    FILE* f = StreamOf(bad);
    char text[500];
    EXPECT_EQ(readString(f, "Name", text), 0) << bad;
    std::fclose(f);
  }
  // A line longer than 499 characters is refused, not split.
  FILE* f = StreamOf("Count = " + std::string(600, '1') + "\nCount = 2\n");
  int v = 0;
  // The valid second line is not used as a replacement, so the call fails. The count pointer may
  // be null.
  EXPECT_EQ(readInteger(f, "Count", &v, nullptr), 0);
  std::fclose(f);
  // A string value is cut to 498 characters.
  f = StreamOf("Name = \"" + std::string(490, 'a') + "\"\n");
  char text[500];
  EXPECT_EQ(readString(f, "Name", text), 1);
  // The line has 8 + 490 + 1 = 499 characters, the longest one accepted, and its value comes back
  // whole.
  EXPECT_EQ(std::strlen(text), 490u);
  std::fclose(f);
}

TEST(KeyValueHeader, RoundTrip) {
  // The header takes its system entry from this variable, so the test has to fix it.
  korvel_test::ScopedEnv system("SYSTEM", "linux-x86_64");
  FILE* f = std::tmpfile();
  writeHeader(f, "Archive File V1.0", 1);
  // This line follows the header and shows below that readHeader stops exactly at its end.
  writeInteger(f, "After", 1, 1);
  const std::string written = Contents(f);
  // Compares only up to the author, because the user name and the time differ from run to run.
  EXPECT_EQ(written.rfind("Korvel V3.9.17\nArchive File V1.0\n\nauthor: ", 0), 0u) << written;
  EXPECT_NE(written.find("\nsystem: linux-x86_64\n\nAfter = 1\n"), std::string::npos);
  std::rewind(f);
  int v[5] = {0};
  char author[100], date[100], time[100], sys[100];
  ASSERT_EQ(
      readHeader(f, "Archive File", &v[0], &v[1], &v[2], &v[3], &v[4], author, date, time, sys), 1);
  // The first three numbers come from the program line, V3.9.17, and the last two from the title
  // line, V1.0. The title is passed to readHeader without its version.
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(v[1], 9);
  EXPECT_EQ(v[2], 17);
  EXPECT_EQ(v[3], 1);
  EXPECT_EQ(v[4], 0);
  char user[100];
  BaseGetUserName(user, sizeof user);
  EXPECT_STREQ(author, user);
  EXPECT_EQ(std::count(date, date + std::strlen(date), '/'), 2);
  EXPECT_NE(std::strchr(time, ':'), nullptr);
  EXPECT_STREQ(sys, "linux-x86_64");
  int after = 0;
  EXPECT_EQ(readInteger(f, "After", &after, nullptr), 1);
  EXPECT_EQ(after, 1);
  std::fclose(f);

  f = std::tmpfile();
  // With 0 as the last argument the header shrinks to a single line break.
  writeHeader(f, "T V1.0", 0);
  EXPECT_EQ(Contents(f), "\n");
  std::fclose(f);
}

TEST(KeyValueHeader, MissingPartsStayUnknown) {
  FILE* f = StreamOf(
      "Korvel V3.9.17\nArchive File V1.0\n\nauthor: John Smith\ncreation date: 1/2/2006, 3:04\n"
      "system: x\n");
  char author[100], date[100], time[100], sys[100];
  // The version pointers may be null when a caller does not need the numbers.
  ASSERT_EQ(readHeader(f, "Archive File", nullptr, nullptr, nullptr, nullptr, nullptr, author, date,
                       time, sys),
            1);
  // The author ends at the first blank. The date, time and system are then reported as unknown
  // although the stream has lines for them, and the header still counts as read.
  EXPECT_STREQ(author, "John");
  EXPECT_STREQ(date, "[unknown]");
  EXPECT_STREQ(time, "[unknown]");
  EXPECT_STREQ(sys, "[unknown]");
  std::fclose(f);
  // The first two lines are mandatory: refused are an empty stream, a program version with only
  // two numbers, another title, a title version without its V, and binary data.
  for (const char* bad : {"", "Korvel V3.9\nArchive File V1.0\n", "Korvel V3.9.17\nOther V1.0\n",
                          "Korvel V3.9.17\nArchive File 1.0\n", "\xff\xfe binary"}) {
    f = StreamOf(bad);
    EXPECT_EQ(readHeader(f, "Archive File", nullptr, nullptr, nullptr, nullptr, nullptr, author,
                         date, time, sys),
              0)
        << bad;
    std::fclose(f);
  }
}

}  // namespace KORVEL_UNITY_ID
