#include "base/dbg.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "base/process.h"

namespace KORVEL_UNITY_ID {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

std::vector<int> ActiveLevels(int up_to) {
  std::vector<int> active;
  for (int l = 0; l <= up_to; ++l) {
    if (DbgIsLevelActive(l)) active.push_back(l);
  }
  return active;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Dbg, SilentUntilALevelIsSwitchedOn) {
  if (DbgIsLevelActive(0)) GTEST_SKIP() << "levels were switched on earlier in this process";
  CaptureStderr();
  DbgPrintMessage(0, "hello");
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(Dbg, LevelListsChangeTheSet) {
  EXPECT_EQ(DbgSetDebugLevel("2,10-12"), 12);
  EXPECT_EQ(ActiveLevels(100), (std::vector<int>{0, 2, 10, 11, 12}));
  EXPECT_EQ(DbgSetDebugLevel("+40"), 40);
  EXPECT_EQ(ActiveLevels(100), (std::vector<int>{0, 2, 10, 11, 12, 40}));
  EXPECT_EQ(DbgSetDebugLevel("-10-11"), 40);
  EXPECT_EQ(ActiveLevels(100), (std::vector<int>{0, 2, 12, 40}));
  // Removing the range holding the highest level moves it to the next below.
  EXPECT_EQ(DbgSetDebugLevel("-13-4999"), 12);

  EXPECT_EQ(DbgSetDebugLevel(5), 5);  // a small number means 1-n
  EXPECT_EQ(ActiveLevels(100), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(DbgSetDebugLevel(" 7 "), 7);  // a lone number means 0-n
  EXPECT_EQ(ActiveLevels(100), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(DbgSetDebugLevel(" 3 , 20 - 21 "), 21);  // blanks are ignored
  EXPECT_EQ(ActiveLevels(100), (std::vector<int>{0, 3, 20, 21}));
  DbgSetDebugLevel("4,x,6");  // parsing stops at the bad item
  EXPECT_EQ(ActiveLevels(100), (std::vector<int>{0, 4}));
  EXPECT_EQ(DbgIsLevelActive(-1), 0);
  EXPECT_EQ(DbgIsLevelActive(5000), 0);
  EXPECT_EQ(DbgSetDebugLevel("4990-6000"), 4999);  // cut to the last level
}

TEST(Dbg, AnalyzeLevelSpecOnACallersSet) {
  unsigned char bits[2] = {0xFF, 0xFF};
  long highest = 15;
  AnalyzeLevelSpec("12-40", bits, sizeof bits, &highest);  // first unsigned item clears
  EXPECT_EQ(bits[0], 0);
  EXPECT_EQ(bits[1], 0xF0);
  EXPECT_EQ(highest, 15);
  AnalyzeLevelSpec("-14-15", bits, sizeof bits, &highest);
  EXPECT_EQ(highest, 13);
  EXPECT_EQ(Dbg_GetDebugBit(bits, sizeof bits, 13), 1);
  EXPECT_EQ(Dbg_GetDebugBit(bits, sizeof bits, 14), 0);
  EXPECT_EQ(Dbg_GetDebugBit(bits, sizeof bits, 16), 0);  // beyond the set
}

TEST(Dbg, MessageLinesAreBrokenAfter67Characters) {
  DbgSetDebugLevel("1");
  const std::string text(150, 'x');
  CaptureStderr();
  DbgPrintMessage(1, "%s\nshort", text.c_str());
  std::vector<std::string> lines = Lines(GetCapturedStderr());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(8), "  1 " + std::string(67, 'x'));
  EXPECT_EQ(lines[1], std::string(12, ' ') + std::string(67, 'x'));
  EXPECT_EQ(lines[2], std::string(12, ' ') + std::string(16, 'x'));
  EXPECT_EQ(lines[3], std::string(12, ' ') + "short");
  // The program tag is the file name up to its first full stop, 8 wide.
  char recorded[256] = "";
  std::string name = BaseGetMyName(nullptr, recorded, sizeof recorded, nullptr, 0) == 0
                         ? recorded
                         : program_invocation_short_name;
  std::string tag = name.substr(0, name.find('.')).substr(0, 8);
  tag.resize(8, ' ');
  EXPECT_EQ(lines[0].substr(0, 8), tag);

  CaptureStderr();
  DbgPrintMessage(2, "level 2 is off");
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(Dbg, ProgramTagFollowsTheRecordedName) {
  DbgSetDebugLevel("1");
  ASSERT_EQ(BaseGetMyName("/opt/k/rep.tool.bin", nullptr, 0, nullptr, 0), 0);
  CaptureStderr();
  DbgPrintMessage(1, "x");
  EXPECT_EQ(GetCapturedStderr(), "rep       1 x\n");
  ASSERT_EQ(BaseGetMyName("/opt/k/averylongprogramname", nullptr, 0, nullptr, 0), 0);
  CaptureStderr();
  DbgPrintMessage(1, "y");
  EXPECT_EQ(GetCapturedStderr(), "averylon  1 y\n");
}

TEST(Dbg, OutputKeepsTheResultCode) {
  DbgSetDebugLevel("1");
  SetBSXresult(MEM_E_NOMEM);
  CaptureStderr();
  DbgPrintMessage(1, "x");
  DbgLogSyserror(1, ENOENT, "opening %s", "a.txt");
  std::string out = GetCapturedStderr();
  EXPECT_EQ(GetBSXresult(), MEM_E_NOMEM);
  EXPECT_NE(out.find("system error encountered"), std::string::npos);
  EXPECT_NE(out.find("opening a.txt"), std::string::npos);
  EXPECT_NE(out.find("No such file or directory"), std::string::npos);
}

TEST(Dbg, MemoryDumpColumns) {
  DbgSetDebugLevel("1");
  alignas(16) unsigned char area[32];
  for (int i = 0; i < 32; ++i) area[i] = static_cast<unsigned char>('A' + i);
  area[15] = 0x07;  // not printable
  CaptureStderr();
  DbgPrintMemory(1, area + 14, 3, "dump of %d", 3);
  std::vector<std::string> lines = Lines(GetCapturedStderr());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].rfind("Level: 1, Program: ", 0), 0u);
  EXPECT_EQ(lines[1], "dump of 3");
  EXPECT_NE(lines[2].find("(3 bytes)"), std::string::npos);
  const std::size_t shift = sizeof(void*) * 2 - 8;  // extra address digits on 64-bit
  EXPECT_EQ(lines[3], std::string(79 + shift, '-'));
  EXPECT_EQ(lines[6], lines[3]);
  const std::string& row1 = lines[4];
  const std::string& row2 = lines[5];
  char addr[32];
  std::snprintf(addr, sizeof addr, "%0*jX", static_cast<int>(sizeof(void*) * 2),
                static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(area)));
  EXPECT_EQ(row1.substr(0, 8 + shift), addr);
  EXPECT_EQ(row1[9 + shift], ':');
  EXPECT_EQ(row1[60 + shift], ':');
  // Bytes 14 and 15 of the first row, blanks before them.
  EXPECT_EQ(row1.substr(11 + shift, 12 + 3 * 14 - 11), std::string(12 + 3 * 14 - 11, ' '));
  EXPECT_EQ(row1.substr(12 + 3 * 14 + shift, 5), "4F 07");
  EXPECT_EQ(row1.substr(62 + shift), std::string(15, ' ') + "O.");  // gap after 8
  // Byte 16 opens the second row.
  EXPECT_EQ(row2.substr(11 + shift, 2), "51");
  EXPECT_EQ(row2.substr(62 + shift), "Q");
}

TEST(Dbg, AssertionsReachTheHandler) {
  static std::string received;
  auto handler = [](const char* text) { received = text; };
  DbgAssertHandler previous = DbgInstallAssertHandler(handler);
  received.clear();
  DbgAssertF(1, "x > 0", "a.cpp", 3);
  EXPECT_EQ(received, "");
  DbgAssertF(0, "x > 0", "a.cpp", 3);
  EXPECT_EQ(received, "Assertion failed: x > 0\nfile: a.cpp\nline: 3");
  EXPECT_EQ(DbgInstallAssertHandler(previous), handler);
}

TEST(Dbg, TracepointHeader) {
  DbgSetDebugLevel("1");
  CaptureStderr();
  DbgPrintHeaderF(1, "Fn", nullptr, 12);
  std::vector<std::string> lines = Lines(GetCapturedStderr());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Tracepoint reached at "), std::string::npos);
  EXPECT_EQ(lines[1], std::string(12, ' ') + "???%12, Fn()");
}

}  // namespace KORVEL_UNITY_ID
