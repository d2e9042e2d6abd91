/*
 * Checks functions that expand, standardize, split, build, resolve and relate file names, and a
 * few that convert blank-padded text fields. Most of the name functions change a caller's buffer
 * of a given size, return 0 or -1, and leave a finer code in GetBSXresult, which has to be read
 * before the next call replaces it. Environment variables and scratch directories are set up per
 * test through ScopedEnv and TempDir. Strings returned by getRelativeFilename and
 * getAbsoluteFilename belong to the caller and are released with MemFreeF2.
 */
#include "base/fname.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/memory.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::ScopedEnv;
using korvel_test::TempDir;

// The buffer is 512 bytes whatever size the function is told, so a smaller size tests the limit
// while a larger one must not be passed. strncpy writes no terminator when the input fills the
// space, hence the explicit zero.
std::string Eval(const std::string& in, int size = 512, int* status = nullptr) {
  char buf[512];
  std::strncpy(buf, in.c_str(), sizeof buf - 1);
  buf[511] = '\0';
  const int r = FlnEvaluatePath(buf, size);
  if (status) *status = r;
  return buf;
}

TEST(FlnEvaluatePath, ExpandsReferences) {
  ScopedEnv rt("KORVEL_RT", "/opt/rt"), a("A", "x"), b("B", "y"), c("C", "%B%-%%"),
      unset("KORVEL_UNSET_VAR", std::nullopt);
  // A "%" produced from "%%" must not be scanned again: "100%%" becomes "100%", and a lone "%"
  // would then fail like "abc%". C's value goes from "%B%-%%" to "y-%".
  struct Case {
    const char* in;
    const char* out;
    BsxResult code;
  } cases[] = {
      {"%KORVEL_RT%/data/x.txt", "/opt/rt/data/x.txt", BSX_NORMAL},
      {"100%%", "100%", BSX_NORMAL},
      {"%A%\\%B%", "x\\y", BSX_NORMAL},
      {"%C%", "y-%", BSX_NORMAL},  // references and "%%" inside values expand too
      {"", "", BSX_NORMAL},
      {"plain", "plain", BSX_NORMAL},
      {"%KORVEL_UNSET_VAR%/x", "%KORVEL_UNSET_VAR%/x", FNAME_E_BADENV},
      {"abc%", "abc%", FNAME_E_BADPARAM},
      {"%abc", "%abc", FNAME_E_BADPARAM},
      {"%A%/%abc", "x/%abc", FNAME_E_BADPARAM},  // replacements so far are kept
  };
  for (const auto& c : cases) {
    int status = 0;
    EXPECT_EQ(Eval(c.in, 512, &status), c.out) << c.in;
    EXPECT_EQ(GetBSXresult(), c.code) << c.in;
    EXPECT_EQ(status, c.code == BSX_NORMAL ? 0 : -1);
  }
}

TEST(FlnEvaluatePath, LimitsAndLoops) {
  ScopedEnv big("BIG", std::string(200, 'v')), huge("HUGE", std::string(260, 'h')),
      self("SELF", "%SELF%");
  int status = 0;
  // Size 100 leaves room for 99 characters and the terminator: ten letters and 89 of the 200 v's.
  const std::string cut = Eval("abcdefghij%BIG%", 100, &status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(GetBSXresult(), FNAME_E_INTERNAL);
  EXPECT_EQ(cut, "abcdefghij" + std::string(89, 'v'));
  // The 260-character value would fit the 512-byte buffer, so this limit is on the value itself
  // and gives a different code from the cut above.
  Eval("%HUGE%", 512, &status);
  EXPECT_EQ(GetBSXresult(), FNAME_E_BADENV);
  // SELF expands to itself, so expansion has to give up with an error instead of running on.
  Eval("%SELF%", 512, &status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(GetBSXresult(), FNAME_E_INTERNAL);
  char buf[4] = "x";
  // Size 0 leaves no room even for a terminator and counts as a bad parameter, not as a cut
  // result.
  EXPECT_EQ(FlnEvaluatePath(buf, 0), -1);
  EXPECT_EQ(GetBSXresult(), FNAME_E_BADPARAM);
}

// The input must be shorter than 300 bytes, as strcpy does not check.
std::string Std(const std::string& in, int* status = nullptr) {
  char buf[300];
  std::strcpy(buf, in.c_str());
  const int r = FlnStandardize(buf, sizeof buf);
  if (status) *status = r;
  return buf;
}

TEST(FlnStandardize, Forms) {
  // In the first case the outer blanks go, separator runs shrink to one "/", "." vanishes and ".."
  // cancels b, leaving /a/c/. A path whose levels all cancel becomes "./" and not an empty name,
  // and a final "." or ".." is a directory, so the result ends in "/".
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  /a//.\\b\\\\..\\c\\ ", "/a/c/"},
      {"\\\\srv\\\\x", "/srv/x"},  // no network names: runs of separators are one
      {"/a/b/../../c", "/c"},
      {"a\\..\\b", "b"},
      {"a\\..", "./"},
      {".\\..\\x", "../x"},
      {"..\\..\\x", "../../x"},
      {"./x", "./x"},
      {"a/b/.", "a/b/"},
      {"a/b/..", "a/"},
      {"Mixed/Case.TXT", "Mixed/Case.TXT"},
      {"/", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(Std(c.in), c.out) << c.in;
  // An absolute path cannot climb above the root, whereas a relative one keeps its leading "..".
  for (const char* bad : {"\\..", "/a/../..", "/.."}) {
    int status = 0;
    Std(bad, &status);
    EXPECT_EQ(status, -1) << bad;
    EXPECT_EQ(GetBSXresult(), FNAME_E_SYNTAX);
  }
  char buf[4] = "a";
  // The name "a" is valid; the size alone is out of range, which gives BSX_E_DBG instead of a
  // syntax error.
  EXPECT_EQ(FlnStandardize(buf, 63001), -1);
  EXPECT_EQ(GetBSXresult(), BSX_E_DBG);
}

// Names stay UTF-8: KORVEL_USE_CHAR_TO_OEM converts nothing on this system
// (an OEM code-page name would not name the file on disk).
TEST(FlnStandardize, NamesStayUtf8WhateverTheCodePageSetting) {
  // A hex escape runs on for as long as hex digits follow, so the character after an escape must
  // not be 0-9 or a-f. Here "t" and "." end them.
  const std::string name = "/d\xc3\xa4ta/\xc3\x9f\xe2\x82\xac.txt";  // /däta/ß€.txt
  for (const char* setting : {"1", ""}) {
    korvel_test::ScopedEnv oem("KORVEL_USE_CHAR_TO_OEM", std::string(setting));
    EXPECT_EQ(Std(name.c_str()), name) << setting;
  }
}

TEST(FlnSplitBuild, SplitsAndBuildsBack) {
  FlnComponents c;
  // Only the last dot starts the extension, so b.c stays the name.
  ASSERT_EQ(FlnSplit("/a\\b.c.txt", &c), 0);
  EXPECT_STREQ(c.fnc_drive, "");
  EXPECT_STREQ(c.fnc_dir, "/a/");
  EXPECT_STREQ(c.fnc_name, "b.c");
  EXPECT_STREQ(c.fnc_ext, ".txt");
  // ".." is a directory level, never a name, and gains a trailing separator.
  ASSERT_EQ(FlnSplit("..", &c), 0);
  EXPECT_STREQ(c.fnc_dir, "../");
  EXPECT_STREQ(c.fnc_name, "");
  ASSERT_EQ(FlnSplit("", &c), 0);
  EXPECT_STREQ(c.fnc_dir, "");
  // A name that is too long leaves the name component empty instead of cut short.
  EXPECT_EQ(FlnSplit(std::string(261, 'a').c_str(), &c), -1);
  EXPECT_EQ(GetBSXresult(), FNAME_E_SYNTAX);
  EXPECT_STREQ(c.fnc_name, "");
  EXPECT_EQ(FlnSplit(std::string(260, 'a').c_str(), &c), -1);  // a component over 255
  // The longest component that passes is 255 characters; the leading "/" belongs to the directory
  // and does not count toward it.
  EXPECT_EQ(FlnSplit(("/" + std::string(255, 'a')).c_str(), &c), 0);

  FlnComponents parts{};
  std::strcpy(parts.fnc_drive, "C");  // drives are not written
  std::strcpy(parts.fnc_dir, "a");
  std::strcpy(parts.fnc_name, "f");
  std::strcpy(parts.fnc_ext, "txt");
  char buf[64];
  // The missing "/" after the directory and the missing dot before the extension are added.
  ASSERT_EQ(FlnBuild(&parts, nullptr, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "a/f.txt");
  FlnComponents defaults{};
  std::strcpy(defaults.fnc_dir, "/def/");
  std::strcpy(defaults.fnc_ext, ".dat");
  FlnComponents only_name{};
  std::strcpy(only_name.fnc_name, "n");
  // Defaults fill only the components that are empty, so the name n stays and gets /def/ and .dat
  // around it.
  ASSERT_EQ(FlnBuild(&only_name, &defaults, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "/def/n.dat");
  // Size 5 holds "/def" and the terminator. The cut text stays in the buffer, but the call still
  // returns -1.
  EXPECT_EQ(FlnBuild(&only_name, &defaults, buf, 5), -1);
  EXPECT_EQ(GetBSXresult(), FNAME_W_TRUNCATE);
  EXPECT_STREQ(buf, "/def");

  std::strcpy(buf, "/x/y/old.log");
  // Null arguments keep what the buffer already has. The last three are directory, name and
  // extension.
  ASSERT_EQ(FlnReplace(buf, sizeof buf, nullptr, nullptr, nullptr, "new", "LOG"), 0);
  EXPECT_STREQ(buf, "/x/y/new.LOG");
  ASSERT_EQ(FlnReplace(buf, sizeof buf, nullptr, nullptr, "/z", nullptr, nullptr), 0);
  EXPECT_STREQ(buf, "/z/new.LOG");
  EXPECT_EQ(FlnReplace(buf, sizeof buf, nullptr, nullptr, nullptr, std::string(257, 'n').c_str(),
                       nullptr),
            -1);
  EXPECT_EQ(FlnIsFilename(""), 0);
  EXPECT_EQ(FlnIsFilename("a/b"), 1);
  // A name that is no file name is an answer, not an error, so the result code stays BSX_NORMAL.
  EXPECT_EQ(FlnIsFilename("/.."), 0);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
}

TEST(FlnDirectories, AppendTruncateAndConversions) {
  // Truncating drops the last directory level. With nothing to drop, a relative name climbs
  // instead: f.txt becomes ../f.txt and ../f becomes ../../f. At the root it fails and the buffer
  // stays as it was.
  struct Case {
    const char* in;
    const char* out;
    int status;
  } truncates[] = {
      {"/a/bc/f.txt", "/a/f.txt", 0}, {"/abc/f", "/f", 0},
      {"f.txt", "../f.txt", 0},       {"./f", "../f", 0},
      {"../f", "../../f", 0},         {"a/f", "./f", 0},
      {"/f.txt", "/f.txt", -1},
  };
  for (const auto& c : truncates) {
    char buf[64];
    std::strcpy(buf, c.in);
    EXPECT_EQ(FlnDirTruncate(buf, sizeof buf), c.status) << c.in;
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  char buf[64] = "/a/f.txt";
  ASSERT_EQ(FlnDirAppend(buf, sizeof buf, "b"), 0);
  EXPECT_STREQ(buf, "/a/b/f.txt");
  // Only a single level can be appended at a time; a separator inside it is a syntax error.
  EXPECT_EQ(FlnDirAppend(buf, sizeof buf, "x/y"), -1);
  EXPECT_EQ(GetBSXresult(), FNAME_E_SYNTAX);
  buf[0] = '\0';
  // An empty buffer counts as the current directory, and the result has no file name.
  ASSERT_EQ(FlnDirAppend(buf, sizeof buf, "sub"), 0);
  EXPECT_STREQ(buf, "./sub/");

  FlnComponents c;
  // The root has no last level that could become a file name.
  EXPECT_EQ(FlnDirToFile("/", &c), -1);
  EXPECT_EQ(GetBSXresult(), FNAME_E_TOPLEVEL);
  ASSERT_EQ(FlnDirToFile("/a/b.d/", &c), 0);
  EXPECT_STREQ(c.fnc_dir, "/a/");
  EXPECT_STREQ(c.fnc_name, "b");
  EXPECT_STREQ(c.fnc_ext, ".d");
  // A dot at the very start belongs to the name and does not begin an extension.
  ASSERT_EQ(FlnDirToFile("/a/.hidden/", &c), 0);
  EXPECT_STREQ(c.fnc_name, ".hidden");
  // A relative directory is made absolute first. The call returns 0 but leaves an informational
  // code, so success here does not mean BSX_NORMAL.
  ASSERT_EQ(FlnDirToFile("rel/", &c), 0);
  EXPECT_EQ(GetBSXresult(), FNAME_I_ABSOLUTE);
  EXPECT_EQ(c.fnc_dir[0], '/');
  EXPECT_STREQ(c.fnc_name, "rel");

  char out[64];
  ASSERT_EQ(FlnFileToDir("/a/b.d", nullptr, out, sizeof out, nullptr), 0);
  EXPECT_STREQ(out, "/a/b.d/");
  ASSERT_EQ(FlnFileToDir("name", nullptr, out, sizeof out, nullptr), 0);
  EXPECT_STREQ(out, "./name/");
  FlnComponents oc;
  // The result goes either to a string or to components.
  ASSERT_EQ(FlnFileToDir("/x/y", nullptr, nullptr, 0, &oc), 0);
  EXPECT_STREQ(oc.fnc_dir, "/x/y/");
  // Giving both forms of input, or below both forms of output, is refused.
  EXPECT_EQ(FlnFileToDir("/x", &c, out, sizeof out, nullptr), -1);
  EXPECT_EQ(GetBSXresult(), BSX_E_DBG);
  EXPECT_EQ(FlnFileToDir("/x", nullptr, out, sizeof out, &oc), -1);
}

TEST(FlnAbsolute, AgainstCurrentDirectory) {
  TempDir dir;
  mkdir(dir.file("sub").c_str(), 0755);
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.file("sub").c_str()), 0);
  char cwd[4096];
  // The path is read back after chdir because the temporary directory may itself lie behind a
  // link, and getcwd returns the resolved path the results are compared with.
  getcwd(cwd, sizeof cwd);
  const std::string here = cwd;
  const std::string parent = here.substr(0, here.rfind('/'));
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"f.txt", here + "/f.txt"}, {"./g", here + "/g"}, {"../h", parent + "/h"},
      {"", here + "/"},           {"/abs/x", "/abs/x"}, {"a\\b\\", here + "/a/b/"},
  };
  for (const auto& c : cases) {
    char buf[512];
    std::strcpy(buf, c.in);
    EXPECT_EQ(FlnAbsolutePath(buf, sizeof buf), 0) << c.in;
    EXPECT_EQ(buf, c.out) << c.in;
  }
  // The name fits in 8 bytes, but its absolute form, which starts with the current directory, does
  // not.
  char small[8] = "f.txt";
  EXPECT_EQ(FlnAbsolutePath(small, sizeof small), -1);
  EXPECT_EQ(GetBSXresult(), FNAME_W_TRUNCATE);
  char appended[512] = "";
  // Only the directory part of the last argument is appended; an empty buffer starts from the
  // current directory.
  ASSERT_EQ(FlnPathAppend(appended, sizeof appended, "x/y/ignored.txt"), 0);
  EXPECT_EQ(appended, here + "/x/y/");
  // Links are resolved; a name and its link are the same file.
  const std::string target = dir.write("sub/real.txt", "x");
  ASSERT_EQ(symlink(target.c_str(), dir.file("sub/link.txt").c_str()), 0);
  EXPECT_EQ(FlnDifferent("link.txt", "real.txt"), 0);
  EXPECT_EQ(FlnDifferent("real.txt", "../sub/real.txt"), 0);
  EXPECT_EQ(FlnDifferent("real.txt", "REAL.txt"), 1);  // names are case-sensitive
  char resolved[512];
  ASSERT_EQ(FlnResolveLinks("link.txt", resolved, sizeof resolved), 0);
  EXPECT_EQ(resolved, here + "/real.txt");
  // The working directory belongs to the whole process, so it is set back for the tests that
  // follow.
  ASSERT_EQ(chdir(old), 0);
}

TEST(FlnTmpName, CreatesDistinctFilesExclusively) {
  TempDir dir;
  ScopedEnv temp("TEMP", dir.path());
  char a[512], b[512];
  ASSERT_EQ(FlnTmpName(a, sizeof a), 0);
  ASSERT_EQ(FlnTmpName(b, sizeof b), 0);
  EXPECT_STRNE(a, b);
  // rfind with position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(std::string(a).rfind(dir.path() + "/TW", 0), 0u);
  EXPECT_EQ(std::string(a).substr(std::strlen(a) - 4), ".tmp");
  struct stat st;
  ASSERT_EQ(stat(a, &st), 0);  // created, empty and private
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A name that already exists is never handed out: occupy the next one.
  const std::string sb = b;
  const size_t tw = sb.rfind("TW") + 2;
  // The digits between "TW" and the four characters of ".tmp" are hexadecimal: TW1F.tmp would give
  // 0x1F + 1 = 0x20, written back as TW20.tmp.
  const unsigned long next = std::stoul(sb.substr(tw, sb.size() - tw - 4), nullptr, 16) + 1;
  char next_name[64];
  std::snprintf(next_name, sizeof next_name, "TW%lX.tmp", next);
  dir.write(next_name, "taken");
  char c[512];
  ASSERT_EQ(FlnTmpName(c, sizeof c), 0);
  EXPECT_NE(std::string(c), dir.file(next_name));
  // The file already there must keep its content, so it was neither reused nor emptied.
  EXPECT_EQ(TempDir::read(dir.file(next_name)), "taken");
}

TEST(RelativeAbsoluteNames, BothWays) {
  // The shared leading directories drop out, and each directory left in the base costs one "..".
  // From /a/x/g.dat to /a/b/c/f.txt only x is left, giving ../b/c/f.txt. The base's file name is
  // not a level.
  struct Case {
    const char* file;
    const char* base;
    const char* relative;
  } cases[] = {
      {"/a/b/c/f.txt", "/a/x/g.dat", "../b/c/f.txt"},
      {"/a/f.txt", "/a/g.dat", "f.txt"},
      {"/a/b/f.txt", "/a/g.dat", "b/f.txt"},
      {"/f.txt", "/a/b/g.dat", "../../f.txt"},
  };
  for (const auto& c : cases) {
    char* rel = getRelativeFilename(c.file, c.base);
    ASSERT_NE(rel, nullptr);
    EXPECT_STREQ(rel, c.relative) << c.file;
    char* back = getAbsoluteFilename(c.base, rel);
    EXPECT_STREQ(back, c.file);
    MemFreeF2(&rel, __FILE__, __LINE__);
    MemFreeF2(&back, __FILE__, __LINE__);
  }
  char* abs = getAbsoluteFilename("/a/b/g.dat", "..\\c\\f.txt");
  EXPECT_STREQ(abs, "/a/c/f.txt");
  MemFreeF2(&abs, __FILE__, __LINE__);
  // A second name that is already absolute is returned as it is, and the base plays no part.
  abs = getAbsoluteFilename("/a/g.dat", "/x/y");
  EXPECT_STREQ(abs, "/x/y");
  MemFreeF2(&abs, __FILE__, __LINE__);
  // A final "." or ".." is a directory level; the base's own directory is
  // "./" relative to it, so no name turns empty on the way.
  const struct {
    const char* relative;
    const char* absolute;
    const char* back;
  } directories[] = {
      {"s./..", "/a/b/", "./"}, {"..", "/a/", "../"},      {".", "/a/b/", "./"},
      {"c/.", "/a/b/c/", "c/"}, {"c/../..", "/a/", "../"},
  };
  for (const auto& c : directories) {
    char* a = getAbsoluteFilename("/a/b/g.dat", c.relative);
    EXPECT_STREQ(a, c.absolute) << c.relative;
    char* r = getRelativeFilename(a, "/a/b/g.dat");
    EXPECT_STREQ(r, c.back) << c.relative;
    // Going back must give the same absolute name even where the relative form has changed, as
    // s./.. does to "./".
    char* again = getAbsoluteFilename("/a/b/g.dat", r);
    EXPECT_STREQ(again, a) << c.relative;
    MemFreeF2(&a, __FILE__, __LINE__);
    MemFreeF2(&r, __FILE__, __LINE__);
    MemFreeF2(&again, __FILE__, __LINE__);
  }
  // Names the split form cannot hold (white space at an end, too long)
  // stay whole in both directions, so they come back as they went.
  const std::string long_name(300, 'n');
  for (const std::string& relative :
       {std::string("a.bd\nm\n"), std::string("f.txt "), std::string("c/") + long_name}) {
    char* a = getAbsoluteFilename("/a/b/g.dat", relative.c_str());
    EXPECT_EQ(std::string(a), "/a/b/" + relative);
    char* r = getRelativeFilename(a, "/a/b/g.dat");
    char* again = getAbsoluteFilename("/a/b/g.dat", r);
    EXPECT_STREQ(again, a) << relative;
    MemFreeF2(&a, __FILE__, __LINE__);
    MemFreeF2(&r, __FILE__, __LINE__);
    MemFreeF2(&again, __FILE__, __LINE__);
  }
  EXPECT_EQ(getRelativeFilename(nullptr, "x"), nullptr);
  // An empty base gives an empty string, not null, and that string still has to be freed.
  char* empty = getAbsoluteFilename("", "x");
  EXPECT_STREQ(empty, "");
  MemFreeF2(&empty, __FILE__, __LINE__);
}

TEST(FtoC, BlankPaddedFields) {
  char field[8] = {'a', 'b', ' ', ' ', ' ', ' ', ' ', ' '};
  char* p = field;
  FtoCString conv{};
  // Makes a C string from the field without its trailing blanks. The matching call afterwards
  // writes the text back, fills up with blanks and leaves conv.string null.
  ASSERT_EQ(FtoCdavor(&conv, &p, 8), 0);
  EXPECT_STREQ(conv.string, "ab");
  std::strcpy(conv.string, "xy");
  EXPECT_EQ(FtoCdanach(&conv, &p, 8), 0);
  EXPECT_EQ(std::string(field, 8), "xy      ");
  EXPECT_EQ(conv.string, nullptr);
  ASSERT_EQ(FtoCdavor(&conv, &p, 2), 0);
  MemFreeF2(&conv.string, __FILE__, __LINE__);
  // The replacement comes from MemAllocF2 because the conversion back takes over the string. Its 5
  // characters exceed the field length of 3, so "too" is stored and 1 is returned.
  conv.string = static_cast<char*>(MemAllocF2(6, __FILE__, __LINE__));
  std::strcpy(conv.string, "toolo");
  EXPECT_EQ(FtoCdanach(&conv, &p, 3), 1);
  EXPECT_EQ(std::string(field, 3), "too");
  ASSERT_EQ(FtoCdavor(&conv, &p, 8), 0);
  EXPECT_EQ(FtoCdanachConst(&conv, &p, 8), 0);
  EXPECT_EQ(conv.string, nullptr);
  testing::internal::CaptureStdout();
  FLOATP_PrintExceptionFlagsAndState(7, "label");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nFloating point settings [label]\n");
}

}  // namespace KORVEL_UNITY_ID
