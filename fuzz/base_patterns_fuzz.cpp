// Arbitrary text as a wildcard pattern: the first byte picks the reader,
// the rest is the pattern.
//   even: a file list (FileGetList) of the pattern below a private tree of
//         directories and files; the list is walked to its end and must
//         hold as many names as it counts, each below the tree
//   odd:  the generic body-part names matching the pattern
//         (getAllMatchingNames) and the number of the name it begins
//         (getIDByGenericPartName); every match must be a table name that
//         the pattern matches
// Patterns are passed in exact-size heap copies so that a stray read is
// caught.  Patterns that could leave the private tree (absolute names,
// "..", variables) are not listed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/filelist.h"
#include "base/korvelpartnames.h"
#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

std::string g_tree;

bool StaysInside(const std::string& pattern) {
  return pattern.find("..") == std::string::npos && pattern.find('%') == std::string::npos &&
         pattern.find('$') == std::string::npos && pattern.find('~') == std::string::npos &&
         pattern.find('\\') == std::string::npos;
}

void FileLists(const std::string& pattern) {
  if (!StaysInside(pattern)) return;
  const std::string full = g_tree + "/" + pattern;
  const std::vector<char> text(full.c_str(), full.c_str() + full.size() + 1);
  FileList* list = nullptr;
  int count = 0;
  if (FileGetList(text.data(), &list, &count) == 0 && list) fuzz_floor::Reached();
  int walked = 0;
  const char* name = nullptr;
  for (int rc = FileGetFirst(&list, &name); rc == 0 && name; rc = FileGetNext(&list, &name)) {
    if (std::string(name).rfind(g_tree + "/", 0) != 0) std::abort();
    ++walked;
  }
  if (list && walked != count) std::abort();
  FileFreeList(&list);
  if (list) std::abort();
}

void PartNames(const std::string& pattern) {
  const std::vector<char> text(pattern.c_str(), pattern.c_str() + pattern.size() + 1);
  getIDByGenericPartName(text.data());
  std::vector<char*> names(getNumPartNames(), nullptr);
  int count = -1;
  if (getAllMatchingNames(text.data(), names.data(), &count) != 0) return;
  fuzz_floor::Reached();
  if (count < 0 || count > getNumPartNames()) std::abort();
  for (int i = 0; i < count; ++i) {
    if (!names[i] || getIDByGenericPartName(names[i]) < 0 || StrMatch(names[i], text.data()) == 0)
      std::abort();
    StrFreeF2(&names[i], __FILE__, __LINE__);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_tree = fuzz_support::TempDir("base-patterns-fuzz") + "/tree";
  for (const char* dir : {"a/b/c", "a/bb", "ab/c", "x y/z", "[d]"})
    std::filesystem::create_directories(g_tree + "/" + dir);
  for (const char* file : {"a/one.txt", "a/two.dat", "a/b/c/three.txt", "a/bb/four", "ab/c/five.c",
                           "x y/z/six 6", "[d]/seven", "eight.txt", ".hidden"})
    fuzz_support::WriteFile(g_tree + "/" + file, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string pattern(reinterpret_cast<const char*>(data + 1), size - 1);
  if (pattern.find('\0') != std::string::npos) return 0;
  if (data[0] % 2 == 0) {
    FileLists(pattern);
  } else {
    PartNames(pattern);
  }
  return 0;
}
