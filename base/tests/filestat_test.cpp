/*
 * Checks how file status, access questions and protection strings map onto Unix modes. Tests set a
 * mode with chmod, ask the library, and compare both the answer and the global result code,
 * because a plain "no" and a failed query can return the same value. The protection functions work
 * from the owner's permission bits: group and world parts are accepted in a mask and printed in a
 * string, yet do not follow the file's own group and world bits. The last test needs an
 * unprivileged user, as root passes permission checks.
 */
#include "base/filestat.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testsupport/scoped_env.h"
#include "testsupport/unprivileged.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// Masks off the file type, leaving the nine permission bits to compare with chmod values.
mode_t Mode(const std::string& name) {
  struct stat st;
  stat(name.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(FileExists, FilesDirectoriesAndMissingNames) {
  TempDir dir;
  const std::string file = dir.write("a.txt", "abc");
  const std::string backslashed = dir.path() + "\\a.txt";
  // The name a.txt/x runs through a plain file as if it were a directory; that counts as absent,
  // not as an error.
  struct Case {
    std::string name;
    int exists, is_dir;
  } cases[] = {
      {dir.path(), 1, 1},  {dir.path() + "/", 1, 1},    {dir.path() + "\\", 1, 1},   {file, 1, 0},
      {backslashed, 1, 0}, {dir.file("missing"), 0, 0}, {dir.file("a.txt/x"), 0, 0},
  };
  for (const Case& c : cases) {
    // FileIsDirectory leaves FILE_E_EXIST behind for a missing name, so the code is cleared before
    // each round to judge FileExists alone.
    SetBSXresult(0);
    EXPECT_EQ(FileExists(c.name.c_str()), c.exists) << c.name;
    EXPECT_EQ(GetBSXresult(), BSX_NORMAL) << c.name;
    EXPECT_EQ(FileIsDirectory(c.name.c_str()), c.is_dir) << c.name;
  }
  // The answer 0 also stands for a plain file; the code is what shows that the name is missing.
  EXPECT_EQ(FileIsDirectory(dir.file("missing").c_str()), 0);
  EXPECT_EQ(GetBSXresult(), FILE_E_EXIST);
}

TEST(FileAccess, RequestBits) {
  TempDir dir;
  const std::string text = dir.write("plain.txt", "x");
  // The upper-case extension alone makes this file executable to FileAccess, since mode 0644 has
  // no execute bit.
  const std::string exe = dir.write("a.EXE", "x");
  chmod(text.c_str(), 0644);
  chmod(exe.c_str(), 0644);
  const std::string missing = dir.file("missing");
  // A refused request gives 0 with BSX_NORMAL. Asking for access to a missing file also gives 0
  // but sets FILE_E_EXIST, except when absence is the question. A directory is not executable,
  // whatever its search bits say.
  struct Case {
    std::string name;
    int bits, answer;
    BsxResult code;
  } cases[] = {
      {missing, FILE_ACC_ABSENT, 1, BSX_NORMAL},
      {text, FILE_ACC_ABSENT, 0, BSX_NORMAL},
      {exe, FILE_ACC_EXECUTABLE, 1, BSX_NORMAL},
      {exe, FILE_ACC_READ | FILE_ACC_EXECUTABLE, 1, BSX_NORMAL},
      {text, FILE_ACC_EXECUTABLE, 0, BSX_NORMAL},
      {dir.path(), FILE_ACC_EXECUTABLE, 0, BSX_NORMAL},
      {text, FILE_ACC_READ | FILE_ACC_WRITE, 1, BSX_NORMAL},
      {text, FILE_ACC_DELETE, 1, BSX_NORMAL},
      {missing, FILE_ACC_READ, 0, FILE_E_EXIST},
      {missing, FILE_ACC_EXECUTABLE, 0, FILE_E_EXIST},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileAccess(c.name.c_str(), c.bits), c.answer) << c.name << " " << c.bits;
    EXPECT_EQ(GetBSXresult(), c.code) << c.name << " " << c.bits;
  }
  chmod(text.c_str(), 0755);  // an executable script without a program extension
  EXPECT_EQ(FileAccess(text.c_str(), FILE_ACC_EXECUTABLE), 1);
}

TEST(FileGetStatus, RecordAndInfo) {
  TempDir dir;
  const std::string file = dir.write("f.bin", std::string(5000, 'z'));
  chmod(file.c_str(), 0644);
  FileStatus s{};
  ASSERT_EQ(FileGetStatus(file.c_str(), &s), 0);
  EXPECT_EQ(s.fst_size, 5000u);
  // Space is allocated in whole blocks, and 5000 is not a multiple of the usual sizes: with
  // 4096-byte blocks it takes two, 8192 bytes.
  EXPECT_GT(s.fst_allocated, 5000u);
  EXPECT_EQ(s.fst_organisation, 3);
  EXPECT_EQ(s.fst_record_format, 5);
  EXPECT_EQ(s.fst_type, FILE_TYPE_PLAIN);
  // The mode is 0644, but the value equals the one for 0600, as the group and world read bits do
  // not enter it.
  EXPECT_EQ(s.fst_protection, 0xFBBB);
  ASSERT_EQ(FileGetStatus(dir.path().c_str(), &s), 0);
  EXPECT_EQ(s.fst_type, FILE_TYPE_DIRECTORY);
  EXPECT_EQ(FileGetStatus(dir.file("missing").c_str(), &s), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_EXIST);

  int type = 0;
  std::uint32_t size = 0, modified = 0;
  ASSERT_EQ(FileGetInfo(file.c_str(), &type, nullptr, &size, &modified), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(size, 5000u);
  struct stat st;
  stat(file.c_str(), &st);
  EXPECT_EQ(modified, static_cast<std::uint32_t>(st.st_mtime));
  // A null pointer skips that output, so a caller can ask for just the values it needs.
  EXPECT_EQ(FileGetInfo(file.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(FileConvertPro, OwnerBitsInEveryNibble) {
  // The top nibble is F and the other three repeat the owner's rights. Read gives 1, write adds A
  // and execute adds 4: 0600 is 1 + A = B, and 0700 is B + 4 = F. With no owner bits, 0077 leaves
  // them 0.
  EXPECT_EQ(File_Iconvert_pro(0600), 0xFBBB);
  EXPECT_EQ(File_Iconvert_pro(0400), 0xF111);
  EXPECT_EQ(File_Iconvert_pro(0700), 0xFFFF);
  EXPECT_EQ(File_Iconvert_pro(0077), 0xF000);
}

TEST(FileAccessStrings, GetAndSet) {
  TempDir dir;
  const std::string file = dir.write("f.txt", "x");
  chmod(file.c_str(), 0644);
  char buf[64];
  ASSERT_EQ(FileGetAccess(file.c_str(), buf, sizeof buf), 0);
  // The group and world parts show rwd although 0644 lets them just read; they mirror the owner's
  // rights.
  EXPECT_STREQ(buf, "o=rwdc,g=rwd,w=rwd");
  char small[6];
  // Six bytes take five characters and the terminator. The cut string is still usable, but the
  // call returns -1.
  EXPECT_EQ(FileGetAccess(file.c_str(), small, sizeof small), -1);
  EXPECT_EQ(GetBSXresult(), FILE_W_TRUNCATE);
  EXPECT_STREQ(small, "o=rwd");
  EXPECT_EQ(FileGetAccess(dir.file("missing").c_str(), buf, sizeof buf), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_BADFILE);

  // = replaces the owner's bits, so o=r turns 0744 into 0444, while + and - change single ones.
  // The letters e, d and c are accepted without setting a mode bit. One trailing comma is allowed.
  // The mask is checked in full before the mode changes: "o=r,," leaves 0600, where applying its
  // first part would give 0400.
  struct Case {
    const char* mask;
    mode_t before, after;
    int status;
  } cases[] = {
      {"o-w", 0644, 0444, 0},    {"o=r", 0744, 0444, 0},
      {"o+w", 0444, 0644, 0},    {"o=rw,g-r,w+w", 0400, 0600, 0},
      {"g+w", 0644, 0644, 0},    {"", 0640, 0640, 0},
      {"o", 0640, 0640, 0},      {"o=rwedc", 0400, 0600, 0},
      {"x=r", 0644, 0644, -1},   {"o=rwq", 0600, 0600, -1},
      {"o*r", 0600, 0600, -1},   {"o=r,", 0600, 0400, 0},
      {"o=r,,", 0600, 0600, -1},
  };
  for (const Case& c : cases) {
    // The rounds share one file, so each sets its own starting mode.
    chmod(file.c_str(), c.before);
    EXPECT_EQ(FileSetAccess(file.c_str(), c.mask), c.status) << c.mask;
    EXPECT_EQ(Mode(file), c.after) << c.mask;
    if (c.status) {
      EXPECT_EQ(GetBSXresult(), FILE_E_SYNTAX) << c.mask;
    }
  }
  EXPECT_EQ(FileSetAccess(dir.file("missing").c_str(), "o+r"), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_BADFILE);
}

}  // namespace KORVEL_UNITY_ID

namespace KORVEL_UNITY_ID {

// Run as an unprivileged user (a forked child when the tests run as root).
TEST(FileAccess, RefusedAccessIsAnAnswerNotAnError) {
  TempDir dir;
  const std::string file = dir.write("ro.txt", "x");
  auto unprivileged = [&] {
    // Removing the owner's write permission also makes FileAccess deny deletion, although Unix
    // itself decides that by the directory's permissions.
    ASSERT_EQ(FileSetAccess(file.c_str(), "o-w"), 0);
    EXPECT_EQ(FileAccess(file.c_str(), FILE_ACC_WRITE), 0);
    EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
    EXPECT_EQ(FileAccess(file.c_str(), FILE_ACC_DELETE), 0);
    EXPECT_EQ(FileAccess(file.c_str(), FILE_ACC_READ), 1);
    // An empty right-hand side clears the owner's bits, so now reading is refused too, again
    // without an error code.
    ASSERT_EQ(FileSetAccess(file.c_str(), "o="), 0);
    EXPECT_EQ(FileAccess(file.c_str(), FILE_ACC_READ), 0);
    EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  };
  EXPECT_TRUE(korvel_test::RunUnprivileged({dir.path()}, unprivileged));
}

}  // namespace KORVEL_UNITY_ID
