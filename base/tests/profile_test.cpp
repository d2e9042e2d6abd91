#include "base/profile.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <string>

#include "testsupport/scoped_env.h"

using korvel_test::TempDir;

namespace KORVEL_UNITY_ID {

std::string Get(const char* section, const char* key, const std::string& file,
                const char* def = "DEF") {
  char buf[256];
  GetPrivateProfileString(section, key, def, buf, sizeof buf, file.c_str());
  return buf;
}

// Splits a double-zero-terminated list.
std::string List(const char* section, const std::string& file, unsigned size = 256,
                 unsigned* ret = nullptr) {
  char buf[256];
  const unsigned n = GetPrivateProfileString(section, nullptr, "", buf, size, file.c_str());
  if (ret) *ret = n;
  std::string out;
  for (const char* p = buf; *p; p += std::strlen(p) + 1) out += std::string(p) + "|";
  return out;
}

const char kFixture[] =
    "; settings\r\n"
    "top=ignored\r\n"
    "[Main]\r\n"
    "  Mode = fast  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";Mode=comment\r\n"
    "mode=second\r\n"
    "Count=12abc\r\n"
    "Ratio=2.5e1\r\n"
    "Word=abc\r\n"
    "[ Other ]\r\n"
    "Mode=other\r\n"
    "[main]\r\n"
    "Late=not seen\r\n";

TEST(PrivateProfile, ReadsValuesByWindowsRules) {
  TempDir dir;
  const std::string f = dir.write("a.ini", kFixture);
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"Main", "Mode", "fast"},          // blanks around key and value ignored
      {"MAIN", "mode", "fast"},          // names without case; the first key counts
      {"Main", "Quoted", "  spaced  "},  // quotes removed, inner blanks kept
      {"Main", "Single", "x"},          {"Main", "Empty", ""},
      {"Main", "NoEquals", "DEF"},  // a line without "=" is no key
      {"Main", "Late", "DEF"},      // only the first section of a name counts
      {"Other", "Mode", "other"},       {"Missing", "Mode", "DEF"},
      {"Main", "Absent", "DEF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key, f), c.want) << c.key;
  EXPECT_EQ(Get("Main", "Mode", dir.file("none.ini")), "DEF");  // missing file
  EXPECT_EQ(Get("Main", "Absent", f, "pad   "), "pad");         // default loses trailing blanks
  EXPECT_EQ(Get("Main", "Absent", f, nullptr), "");

  char small[4];
  EXPECT_EQ(GetPrivateProfileString("Main", "Mode", "", small, sizeof small, f.c_str()), 3u);
  EXPECT_STREQ(small, "fas");

  EXPECT_EQ(List("Main", f), "Mode|Quoted|Single|Empty|mode|Count|Ratio|Word|");
  EXPECT_EQ(List(nullptr, f), "Main|Other|main|");
  unsigned n = 0;
  EXPECT_EQ(List(nullptr, f, 8, &n), "Main|O|");
  EXPECT_EQ(n, 6u);  // size - 2 when cut
}

TEST(PrivateProfile, TypedValues) {
  TempDir dir;
  const std::string f = dir.write("a.ini", kFixture);
  EXPECT_EQ(GetPrivateProfileLong("Main", "Count", 7, f.c_str()), 12);
  EXPECT_EQ(GetPrivateProfileLong("Main", "Missing", 7, f.c_str()), 7);
  EXPECT_EQ(GetPrivateProfileLong("Main", "Empty", 7, f.c_str()), 7);
  EXPECT_EQ(GetPrivateProfileLong("Main", "Word", 7, f.c_str()), 0);
  EXPECT_DOUBLE_EQ(GetPrivateProfileDouble("Main", "Ratio", 1.5, f.c_str()), 25.0);
  EXPECT_DOUBLE_EQ(GetPrivateProfileDouble("Main", "Word", 1.5, f.c_str()), 1.5);
  EXPECT_DOUBLE_EQ(GetPrivateProfileDouble("Main", "Missing", 1.5, f.c_str()), 1.5);
  const std::string w = dir.file("w.ini");
  EXPECT_NE(WritePrivateProfileLong("S", "L", -42, w.c_str()), 0);
  EXPECT_NE(WritePrivateProfileDouble("S", "D", 0.125, w.c_str()), 0);
  EXPECT_EQ(GetPrivateProfileLong("S", "L", 0, w.c_str()), -42);
  EXPECT_DOUBLE_EQ(GetPrivateProfileDouble("S", "D", 0, w.c_str()), 0.125);
}

TEST(PrivateProfile, WritesAndReadsBack) {
  TempDir dir;
  const std::string f = dir.write("a.ini", kFixture);
  const std::string before = TempDir::read(f);
  EXPECT_NE(WritePrivateProfileString("main", "MODE", "slow", f.c_str()), 0);
  EXPECT_NE(WritePrivateProfileString("Main", "New", "v", f.c_str()), 0);
  EXPECT_NE(WritePrivateProfileString("Fresh", "K", "1", f.c_str()), 0);
  EXPECT_EQ(Get("Main", "Mode", f), "slow");
  EXPECT_EQ(Get("Main", "New", f), "v");
  EXPECT_EQ(Get("Fresh", "K", f), "1");
  EXPECT_EQ(List("Main", f), "MODE|Quoted|Single|Empty|mode|Count|Ratio|Word|New|");
  // The line without "=" and the comments survive the rewrite.
  const std::string after = TempDir::read(f);
  EXPECT_NE(after.find("\nNoEquals\n"), std::string::npos);
  EXPECT_NE(after.find(";Mode=comment"), std::string::npos);
  EXPECT_NE(after.find("[Fresh]\nK=1\n"), std::string::npos);
  // A null value removes the key, a null key the section.
  EXPECT_NE(WritePrivateProfileString("Main", "New", nullptr, f.c_str()), 0);
  EXPECT_EQ(Get("Main", "New", f), "DEF");
  EXPECT_NE(WritePrivateProfileString("Other", nullptr, nullptr, f.c_str()), 0);
  EXPECT_EQ(Get("Other", "Mode", f), "DEF");
  EXPECT_EQ(List(nullptr, f), "Main|main|Fresh|");
  // A new file is created; line breaks in names or values are refused.
  const std::string g = dir.file("new.ini");
  EXPECT_NE(WritePrivateProfileString("S", "K", "v", g.c_str()), 0);
  EXPECT_EQ(TempDir::read(g), "[S]\nK=v\n");
  EXPECT_EQ(WritePrivateProfileString("S", "K", "v\n[T]\nx=y", g.c_str()), 0);
  EXPECT_EQ(WritePrivateProfileString(nullptr, "K", "v", g.c_str()), 0);
  EXPECT_EQ(TempDir::read(g), "[S]\nK=v\n");
}

TEST(PrivateProfile, FailedWriteKeepsTheFile) {
  TempDir dir;
  const std::string f = dir.write("a.ini", "[S]\nK=old\n");
  // Let writes beyond 16 bytes fail (EFBIG), which binds root as well.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = old;
  tiny.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &tiny);
  const int r = WritePrivateProfileString("S", "K", "a value longer than the limit", f.c_str());
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(TempDir::read(f), "[S]\nK=old\n");
  int files = 0;  // and no temporary file is left behind
  if (DIR* d = opendir(dir.path().c_str())) {
    while (struct dirent* e = readdir(d)) files += e->d_name[0] != '.';
    closedir(d);
  }
  EXPECT_EQ(files, 1);
}

// Only a missing file counts as empty: a name that exists and cannot be read
// (here a symbolic link that loops, or a directory) fails the write and stays
// as it was.
TEST(PrivateProfile, UnreadableFileIsNotReplaced) {
  TempDir dir;
  const std::string loop = dir.path() + "/loop.ini";
  ASSERT_EQ(symlink("loop.ini", loop.c_str()), 0);
  EXPECT_EQ(WritePrivateProfileString("S", "K", "v", loop.c_str()), 0);
  char target[64] = {};
  ASSERT_GT(readlink(loop.c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "loop.ini");

  const std::string sub = dir.path() + "/sub.ini";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  EXPECT_EQ(WritePrivateProfileString("S", "K", "v", sub.c_str()), 0);
  struct stat st;
  ASSERT_EQ(stat(sub.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  if (geteuid() != 0) {  // root reads any file
    const std::string locked = dir.write("locked.ini", "[S]\nK=old\n");
    ASSERT_EQ(chmod(locked.c_str(), 0200), 0);
    EXPECT_EQ(WritePrivateProfileString("S", "K", "new", locked.c_str()), 0);
    chmod(locked.c_str(), 0600);
    EXPECT_EQ(TempDir::read(locked), "[S]\nK=old\n");
  }
}

}  // namespace KORVEL_UNITY_ID
