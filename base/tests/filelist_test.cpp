/*
 * Checks wildcard file listing and command-line expansion against a small real directory tree. The
 * fixture writes the tree anew for each test, and a helper runs one listing from pattern to freed
 * list, handing back the names, status and count. Two things outlive a call and shape the code:
 * the global result code, which later library calls overwrite, and the process's current
 * directory, which one test changes and puts back.
 */
#include "base/filelist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/filesacc.h"
#include "base/memory.h"
#include "base/str.h"
#include "testsupport/scoped_env.h"

namespace KORVEL_UNITY_ID {

using korvel_test::TempDir;

// The names FileGetList gives for a pattern; the status through *status.
std::vector<std::string> List(const std::string& pattern, int* status = nullptr,
                              int* count = nullptr) {
  FileList* list = nullptr;
  int n = -1;
  const int r = FileGetList(pattern.c_str(), &list, &n);
  if (status) *status = r;
  if (count) *count = n;
  // The result code is taken before the walk, because reaching the end of the list sets
  // FILE_W_NOMORE and would hide what FileGetList reported. It is put back before returning, so
  // callers can test GetBSXresult() right after List().
  const BsxResult code = GetBSXresult();
  std::vector<std::string> names;
  const char* name = nullptr;
  // After a failed FileGetList the first call here returns nonzero, so the names stay empty.
  for (int s = FileGetFirst(&list, &name); s == 0; s = FileGetNext(&list, &name))
    names.emplace_back(name);
  FileFreeList(&list);
  EXPECT_EQ(list, nullptr);
  SetBSXresult(code);
  return names;
}

class FileGetListTest : public ::testing::Test {
 protected:
  // The odd entries are traps for the directory wildcards: d3/x is a plain file where a pattern
  // wants a directory, d4/x holds nothing but a subdirectory, and e/x must not match d*.
  void SetUp() override {
    for (const char* f : {"data/b.txt", "data/a.txt", "data/C.txt", "data/notes.md",
                          "data/.hidden.txt", "d1/x/1.txt", "d1/x/2.log", "d2/x/3.txt",
                          "d2/y/4.txt", "dz/x/5.txt", "e/x/6.txt", "d3/x", "d4/x/sub/7.txt"})
      dir_.write(f, "x");
    root_ = dir_.path() + "/";
  }
  TempDir dir_;
  std::string root_;
};

TEST_F(FileGetListTest, OneDirectorySorted) {
  int status = 0, count = 0;
  // Sorting is by byte value: '.' (0x2E), then 'C' (0x43), then 'a' (0x61). Unlike in a shell, *
  // also matches a leading dot, so .hidden.txt counts.
  EXPECT_EQ(List(root_ + "data/*.txt", &status, &count),
            (std::vector<std::string>{root_ + "data/.hidden.txt", root_ + "data/C.txt",
                                      root_ + "data/a.txt", root_ + "data/b.txt"}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 4);
  // A directory alone lists everything in it.
  EXPECT_EQ(List(root_ + "data/").size(), 5u);
  // A backslash separates directories too. The ? stands for exactly one character, which leaves C,
  // a and b.
  EXPECT_EQ(List(root_ + "data\\?.txt").size(), 3u);
  // Names are case-sensitive.
  EXPECT_EQ(List(root_ + "data/c.txt", &status), std::vector<std::string>{});
  EXPECT_EQ(status, -1);
  EXPECT_EQ(GetBSXresult(), FILE_W_NOMATCH);
  EXPECT_EQ(List(root_ + "data/*.none", &status).size(), 0u);
  EXPECT_EQ(GetBSXresult(), FILE_W_NOMATCH);
  // A literal directory that does not exist is an open error, whereas an existing one without a
  // matching name gives the no-match warning. Both return -1, so the code tells them apart.
  EXPECT_EQ(List(root_ + "missing/*.txt", &status).size(), 0u);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(GetBSXresult(), FILE_E_OPEN);
  EXPECT_EQ(List(root_ + "data/[a-", &status).size(), 0u);
  EXPECT_EQ(GetBSXresult(), FILE_E_SYNTAX);
}

TEST_F(FileGetListTest, WildcardDirectoryLevels) {
  int status = 0, count = 0;
  // d3/x is passed over without failing the call, and the sub directory in d4/x does not match
  // *.txt.
  EXPECT_EQ(
      List(root_ + "d*/x/*.txt", &status, &count),
      (std::vector<std::string>{root_ + "d1/x/1.txt", root_ + "d2/x/3.txt", root_ + "dz/x/5.txt"}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(List(root_ + "d?/*/*.txt"),
            (std::vector<std::string>{root_ + "d1/x/1.txt", root_ + "d2/x/3.txt",
                                      root_ + "d2/y/4.txt", root_ + "dz/x/5.txt"}));
  EXPECT_EQ(List(root_ + "*/x/sub/*"), std::vector<std::string>{root_ + "d4/x/sub/7.txt"});
  // When the missing directory is itself a wildcard, the answer is no match, not FILE_E_OPEN.
  EXPECT_EQ(List(root_ + "q*/x/*.txt", &status).size(), 0u);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(GetBSXresult(), FILE_W_NOMATCH);
}

TEST_F(FileGetListTest, IterationEnds) {
  FileList* list = nullptr;
  int count = 0;
  ASSERT_EQ(FileGetList((root_ + "data/a.txt").c_str(), &list, &count), 0);
  const char* name = nullptr;
  ASSERT_EQ(FileGetFirst(&list, &name), 0);
  EXPECT_EQ(name, root_ + "data/a.txt");
  // Asking again past the end is allowed and keeps giving the same answer.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(FileGetNext(&list, &name), -1);
    EXPECT_EQ(GetBSXresult(), FILE_W_NOMORE);
  }
  ASSERT_EQ(FileGetFirst(&list, &name), 0);  // starts again
  FileFreeList(&list);
  // FileFreeList has set the pointer to null, and a null list reads as an empty one.
  EXPECT_EQ(FileGetFirst(&list, &name), -1);
  EXPECT_EQ(GetBSXresult(), FILE_W_NOMORE);
}

TEST_F(FileGetListTest, RelativePatternsAndArgumentExpansion) {
  char before[4096];
  ASSERT_EQ(FileGetDir(before, sizeof before), 0);
  ASSERT_EQ(FileChangeDir((root_ + "data").c_str()), 0);
  // A pattern without a directory gives names that begin with "./".
  EXPECT_EQ(List("?.txt"), (std::vector<std::string>{"./C.txt", "./a.txt", "./b.txt"}));

  char prog[] = "prog", txt[] = "[ab]*.txt", x[] = "x", none[] = "*.none";
  char* args[] = {prog, txt, x, none, nullptr};
  int argc = 4;
  char** argv = args;
  // [ab]*.txt becomes two names, so 4 arguments grow to 5. A pattern that matches nothing stays as
  // written, and x, having no wildcard, gets no "./".
  ASSERT_EQ(ParaExpandArgv(&argc, &argv), 0);
  EXPECT_EQ(GetBSXresult(), BSX_NORMAL);
  ASSERT_EQ(argc, 5);
  std::vector<std::string> got(argv, argv + argc);
  EXPECT_EQ(got, (std::vector<std::string>{"prog", "./a.txt", "./b.txt", "x", "*.none"}));
  EXPECT_EQ(argv[5], nullptr);
  EXPECT_NE(argv, args);
  // After an expansion the caller owns the new array and the strings in it, including those that
  // were not patterns.
  for (int i = 0; i < argc; ++i) StrFree(&argv[i]);
  MemFreeF(&argv);

  char* plain[] = {prog, x, none, nullptr};
  argc = 3;
  argv = plain;
  EXPECT_EQ(ParaExpandArgv(&argc, &argv), 0);
  // With nothing expanded the call still succeeds, but argv remains the caller's own array and
  // must not be freed; this code marks that case.
  EXPECT_EQ(GetBSXresult(), PARAM_I_NOEXPAND);
  EXPECT_EQ(argv, plain);
  EXPECT_EQ(argc, 3);
  ASSERT_EQ(FileChangeDir(before), 0);
}

}  // namespace KORVEL_UNITY_ID
