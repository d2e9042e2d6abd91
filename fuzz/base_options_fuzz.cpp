// Command lines, wildcard file lists and generic part-name patterns from
// arbitrary bytes.  The first byte picks the reader:
//   0  the words as an argument vector against an option table, every option
//      and plain argument asked back into small and large buffers;
//   1  the text as a file pattern below a private directory of a few files
//      and directories (no ".." and no absolute names, so that the listing
//      stays inside it), the list walked to its end;
//   2  the text as a name pattern over the generic part names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/filelist.h"
#include "base/korvelpartnames.h"
#include "base/params.h"
#include "base/str.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "fuzz/fuzz_words.h"

namespace {

const ParaTableEntry kTable[] = {
    {0, "level", PARA_INTEGER, "1"}, {0, "verbose", PARA_SWITCH, nullptr},
    {0, "out", 0, "result.txt"},     {0, "list", PARA_LIST, nullptr},
    {0, "dirs", 0, "(x,y)"},
};

using fuzz_support::Words;

void Options(const std::string& text) {
  const std::vector<std::string> words = Words(text);
  std::vector<const char*> argv = {"prog"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  if (ParaInstallParaTable(kTable, 5, nullptr, nullptr) != 0) abort();
  if (ParaSetArgcArgv(static_cast<int>(argv.size()), argv.data(), 0) == 0) fuzz_floor::Reached();
  std::vector<std::string> names = {"verbose", "level", "out", "list", "dirs", ""};
  for (const std::string& w : words) {
    const std::size_t b = w.find_first_not_of("-/");
    if (b != std::string::npos) names.push_back(w.substr(b, w.find_first_of("=(", b) - b));
  }
  for (const std::string& name : names) {
    unsigned flags = 0;
    int count = 0;
    ParaGetOptionAttr(name.c_str(), &flags, &count);
    for (int pos : {0, 1, count, count + 1}) {
      for (int size : {1, 4, 300}) {
        std::vector<char> buf(static_cast<std::size_t>(size), '#');
        int value = 0;
        ParaGetOption(name.c_str(), pos, &value, buf.data(), size);
        if (!std::memchr(buf.data(), '\0', buf.size())) abort();
      }
    }
  }
  const int args = ParaGetArgCount();
  for (int pos = -1; pos <= args; ++pos) {
    char buf[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    // What an argument that is there leaves in the buffer ends within it.
    if (ParaGetArg(pos, buf, sizeof buf) == 0 && !std::memchr(buf, '\0', sizeof buf)) abort();
  }
  ParaFreeArgcArgv();
  ParaFreeParaTable();
}

const std::string& Tree() {
  static const std::string root = [] {
    const std::string dir = fuzz_support::TempDir("base-options-fuzz");
    for (const char* d : {"/a", "/a/b", "/c.d"}) std::filesystem::create_directory(dir + d);
    for (const char* f : {"/x.txt", "/y.dat", "/a/z.txt", "/a/b/w", "/c.d/v.txt"}) {
      if (std::FILE* file = std::fopen((dir + f).c_str(), "w")) std::fclose(file);
    }
    return dir;
  }();
  return root;
}

void Files(const std::string& text) {
  if (text.find("..") != std::string::npos || text.find('%') != std::string::npos) return;
  if (!text.empty() && (text[0] == '/' || text[0] == '\\')) return;
  const std::string pattern = Tree() + "/" + text;
  FileList* list = nullptr;
  int count = 0;
  if (FileGetList(pattern.c_str(), &list, &count) == 0) {
    fuzz_floor::Reached();
    if (count <= 0) abort();
  }
  int walked = 0;
  const char* name = nullptr;
  for (int rc = FileGetFirst(&list, &name); rc == 0; rc = FileGetNext(&list, &name)) {
    if (!name || std::strncmp(name, Tree().c_str(), Tree().size()) != 0) abort();
    ++walked;
  }
  if (list && walked != count) abort();
  FileFreeList(&list);
  if (list) abort();
}

void PartNames(const std::string& text) {
  char* names[64] = {};
  int count = -1;
  if (getAllMatchingNames(text.c_str(), names, &count) == 0) {
    fuzz_floor::Reached();
    if (count < 0 || count > getNumPartNames()) abort();
    for (int i = 0; i < count; ++i) {
      if (getIDByGenericPartName(names[i]) < 0) abort();
      StrFreeF2(&names[i], __FILE__, __LINE__);
    }
  }
  getIDByGenericPartName(text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string text = raw.substr(0, raw.find('\0'));
  switch (data[0] % 3) {
    case 0:
      Options(text);
      break;
    case 1:
      Files(text);
      break;
    default:
      PartNames(text);
      break;
  }
  return 0;
}
