/*
 * Runs the file and directory operations on real temporary directories and then looks at the disk
 * to see what they left there. Most checks pair a return value with the global result code, which
 * has to be read before the next library call replaces it. Refused operations matter as much as
 * successful ones: sources, existing targets and files outside a deleted tree must come through
 * unchanged. Permission failures are provoked in a helper that drops privileges, since root would
 * not meet them.
 */
#include "base/filesacc.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/filestat.h"
#include "testsupport/scoped_env.h"
#include "testsupport/unprivileged.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

TEST(FileCopy, ContentsSameFileAndRefusals) {
  TempDir dir;
  std::string payload;
  // 2065 bytes make two full blocks and a tail of 17. Multiplying by 7 runs through all 256 byte
  // values, zero included, so a copy that stopped at a zero byte would show.
  for (int i = 0; i < 2048 + 17; ++i) payload += static_cast<char>(i * 7);
  const std::string src = dir.write("src.bin", payload);
  const std::string dst = dir.file("dst.bin");
  ASSERT_EQ(FileCopy(src.c_str(), dst.c_str()), 0);
  EXPECT_EQ(TempDir::read(dst), payload);
  // Exactly two blocks, and an existing destination is replaced.
  dir.write("two.bin", std::string(2048, 'q'));
  // The new contents are 17 bytes shorter than the old, so a leftover tail would show up in the
  // comparison.
  ASSERT_EQ(FileCopy(dir.file("two.bin").c_str(), dst.c_str()), 0);
  EXPECT_EQ(TempDir::read(dst), std::string(2048, 'q'));
  // The same file by the same name, by another spelling and through a link.
  EXPECT_EQ(FileCopy(src.c_str(), src.c_str()), 0);
  EXPECT_EQ(FileCopy(src.c_str(), (dir.path() + "/./src.bin").c_str()), 0);
  ASSERT_EQ(symlink(src.c_str(), dir.file("link.bin").c_str()), 0);
  // Copying a file onto itself counts as success. Emptying the destination before noticing that
  // both names mean one file would destroy the source, hence the check of its contents below.
  EXPECT_EQ(FileCopy(src.c_str(), dir.file("link.bin").c_str()), 0);
  EXPECT_EQ(TempDir::read(src), payload);
  // A replaced file keeps its permissions; a link as destination passes the
  // copy to its file; no work file stays behind.
  chmod(dst.c_str(), 0604);
  ASSERT_EQ(FileCopy(src.c_str(), dst.c_str()), 0);
  struct stat st;
  stat(dst.c_str(), &st);
  // 0604 is not what a new file gets under the common umask 022, which gives 0644, so the mode
  // must have been carried over.
  EXPECT_EQ(st.st_mode & 0777, 0604u);
  ASSERT_EQ(symlink(dst.c_str(), dir.file("to-dst").c_str()), 0);
  ASSERT_EQ(FileCopy(dir.file("two.bin").c_str(), dir.file("to-dst").c_str()), 0);
  EXPECT_EQ(TempDir::read(dst), std::string(2048, 'q'));
  struct stat link;
  // lstat looks at the link itself; stat would follow it and report a plain file even if the link
  // were intact.
  lstat(dir.file("to-dst").c_str(), &link);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  int files = 0;
  // The loop ends through the break once readdir has no more entries. If opendir fails the body
  // does not run, and the count of 0 fails the check below.
  for (DIR* d = opendir(dir.path().c_str()); d;) {
    const dirent* e = readdir(d);
    if (!e) {
      closedir(d);
      break;
    }
    // The entries . and .. begin with a dot and so add nothing.
    files += e->d_name[0] != '.';
  }
  EXPECT_EQ(files, 5);  // src, dst, two, link, to-dst

  // The code names the side that failed: FILE_E_OPEN for the source, FILE_E_CREAT for the
  // destination.
  struct Case {
    std::string from, to;
    BsxResult code;
  } cases[] = {
      {dir.path() + "/", dst, FILE_E_OPEN},     // no file name
      {src, dir.path() + "/", FILE_E_CREAT},    // no file name
      {dir.file("missing"), dst, FILE_E_OPEN},  // no source
      {dir.path() + "/.", dst, FILE_E_OPEN},    // a directory
      {src, dir.path() + "/..", FILE_E_CREAT},  // a directory
      {src, dir.file("no/such/dir/x"), FILE_E_CREAT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileCopy(c.from.c_str(), c.to.c_str()), -1) << c.from << " -> " << c.to;
    EXPECT_EQ(GetBSXresult(), c.code) << c.from << " -> " << c.to;
  }
}

TEST(FileMove, RenamesAndNeverReplaces) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "A");
  const std::string b = dir.file("b.txt");
  ASSERT_EQ(FileMove(a.c_str(), b.c_str()), 0);
  EXPECT_FALSE(FileExists(a.c_str()));
  EXPECT_EQ(TempDir::read(b), "A");
  const std::string c = dir.write("c.txt", "C");
  // Plain POSIX rename would replace b.txt here. FileMove refuses, and both files keep their
  // contents.
  EXPECT_EQ(FileMove(c.c_str(), b.c_str()), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_RENAME);
  EXPECT_EQ(TempDir::read(b), "A");
  EXPECT_EQ(TempDir::read(c), "C");
  EXPECT_EQ(FileMove(dir.file("missing").c_str(), dir.file("x").c_str()), -1);
  EXPECT_EQ(FileMove(c.c_str(), (dir.path() + "/").c_str()), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_RENAME);
}

TEST(FileDelete, FilesOnly) {
  TempDir dir;
  const std::string f = dir.write("f", "x");
  EXPECT_EQ(FileDelete(f.c_str()), 0);
  EXPECT_FALSE(FileExists(f.c_str()));
  // Deleting a file that is already gone is an error, not a silent success.
  EXPECT_EQ(FileDelete(f.c_str()), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_DELETE);
  EXPECT_EQ(FileDelete((dir.path() + "/").c_str()), -1);  // no file name
  EXPECT_EQ(GetBSXresult(), FILE_E_DELETE);
}

TEST(FileDirectories, CreateDeleteAndTrees) {
  TempDir dir;
  const std::string deep = dir.path() + "/a/b/c";
  // Missing parents are created on the way: a, then b, then c.
  ASSERT_EQ(FileCreateDir(deep.c_str()), 0);
  EXPECT_EQ(FileIsDirectory(deep.c_str()), 1);
  EXPECT_EQ(FileCreateDir((deep + "/").c_str()), 0);  // existing: success
  EXPECT_EQ(FileCreateDir((dir.path() + "\\a\\b\\d\\").c_str()), 0);
  EXPECT_EQ(FileIsDirectory((dir.path() + "/a/b/d").c_str()), 1);
  const std::string file = dir.write("a/plain", "x");
  // An existing directory is fine, but a plain file of that name, or one in the middle of the
  // path, is not.
  EXPECT_EQ(FileCreateDir(file.c_str()), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_CREAT);
  EXPECT_EQ(FileCreateDir((file + "/sub").c_str()), -1);

  EXPECT_EQ(FileDeleteDir((dir.path() + "/a/b").c_str()), -1);  // not empty
  EXPECT_EQ(GetBSXresult(), FILE_E_DELETE);
  // A trailing separator is accepted, and d is empty, so this one goes.
  EXPECT_EQ(FileDeleteDir((dir.path() + "/a/b/d/").c_str()), 0);
  EXPECT_FALSE(FileExists((dir.path() + "/a/b/d").c_str()));

  // A tree with files, a hidden file, a link to a directory outside it and a
  // neighbour whose name a wildcard would match.
  TempDir outside;
  const std::string kept = outside.write("kept", "k");
  dir.write("a/b/c/f1", "1");
  dir.write("a/.hidden", "h");
  dir.write("aX/neighbour", "n");
  ASSERT_EQ(symlink(outside.path().c_str(), (dir.path() + "/a/b/link").c_str()), 0);
  // This directory is really called "a?". Read as a pattern, the name would also match aX, so the
  // deletion must take it literally.
  ASSERT_EQ(FileCreateDir((dir.path() + "/a?").c_str()), 0);
  dir.write("a?/inner", "i");
  EXPECT_EQ(FileDeleteDirTree((dir.path() + "/a?").c_str()), 0);
  EXPECT_EQ(TempDir::read(dir.file("aX/neighbour")), "n");
  EXPECT_EQ(FileDeleteDirTree((dir.path() + "/a").c_str()), 0);
  EXPECT_FALSE(FileExists((dir.path() + "/a").c_str()));
  // The link inside the tree was removed as a link; following it would have deleted this file.
  EXPECT_EQ(TempDir::read(kept), "k");
  EXPECT_EQ(FileDeleteDirTree(dir.file("aX/neighbour").c_str()), -1);  // no directory
  EXPECT_EQ(GetBSXresult(), FILE_E_DELETE);
}

// Run as an unprivileged user (a forked child when the tests run as root).
TEST(FileDirectories, TreeDeletionGoesOnPastFailures) {
  TempDir dir;
  dir.write("t/locked/f", "x");
  dir.write("t/free/g", "y");
  auto unprivileged = [&] {
    // Without write permission on the directory its entries can be listed but not removed, so f
    // stays and so must its parents.
    ASSERT_EQ(chmod(dir.file("t/locked").c_str(), 0555), 0);
    EXPECT_EQ(FileDeleteDirTree(dir.file("t").c_str()), -1);
    EXPECT_EQ(GetBSXresult(), FILE_E_DELETE);
    // The failure in locked does not stop the work on its sibling, though the call as a whole
    // reports -1.
    EXPECT_FALSE(FileExists(dir.file("t/free").c_str()));
    EXPECT_TRUE(FileExists(dir.file("t/locked/f").c_str()));
    // Write permission is restored so that the directory's contents can be removed afterwards.
    chmod(dir.file("t/locked").c_str(), 0755);
  };
  EXPECT_TRUE(korvel_test::RunUnprivileged({dir.path()}, unprivileged));
  EXPECT_TRUE(FileExists(dir.file("t/locked/f").c_str()));
}

TEST(FileDirectories, CurrentDirectoryAndSpace) {
  TempDir dir;
  char before[4096];
  ASSERT_EQ(FileGetDir(before, sizeof before), 0);
  ASSERT_EQ(FileChangeDir(dir.path().c_str()), 0);
  char now[4096];
  ASSERT_EQ(FileGetDir(now, sizeof now), 0);
  char real[4096];
  // The temporary path may run through symbolic links, so it is resolved before being compared
  // with the current directory.
  ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
  EXPECT_STREQ(now, real);
  char tiny[2];
  // Two bytes hold one character and the terminator, too little for this path. A size of 0 is a
  // parameter error instead of a truncation.
  EXPECT_EQ(FileGetDir(tiny, sizeof tiny), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_TRUNC);
  EXPECT_EQ(FileGetDir(now, 0), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_PARAM);
  EXPECT_EQ(FileChangeDir(dir.file("missing").c_str()), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_EXIST);
  EXPECT_GT(FileGetDiskSpace(nullptr), 0u);
  // A name that does not exist yet still gets an answer, so space can be asked for before a file
  // is created.
  EXPECT_GT(FileGetDiskSpace(dir.file("not-yet").c_str()), 0u);
  // The current directory belongs to the whole process, so later tests would inherit the change.
  ASSERT_EQ(FileChangeDir(before), 0);
}

TEST(FileTruncate, ExistingFilesOnly) {
  TempDir dir;
  const std::string f = dir.write("f", "content");
  EXPECT_EQ(File_Itrunc0(f.c_str()), 0);
  EXPECT_EQ(TempDir::read(f), "");
  EXPECT_TRUE(FileExists(f.c_str()));
  // Truncation needs an existing file; it must not create one as a side effect.
  EXPECT_EQ(File_Itrunc0(dir.file("missing").c_str()), -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_OPEN);
  EXPECT_FALSE(FileExists(dir.file("missing").c_str()));
}

}  // namespace KORVEL_UNITY_ID
