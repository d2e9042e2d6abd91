// Feeds arbitrary text to the file-name arithmetic: %NAME% expansion, the
// standard form, splitting and building again, directory levels and
// relative and absolute names.  Input: a name, a zero byte, a second name
// (the base of the relative and absolute names).  Every call works on an
// exact-size heap buffer so that a stray read or write is caught, and the
// size given to the in-place functions comes from the input's length.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/fname.h"
#include "base/str.h"

#include "fuzz/fuzz_floor.h"

namespace {

std::vector<char> Buffer(const std::string& s, std::size_t size) {
  std::vector<char> b(size, '\0');
  std::memcpy(b.data(), s.data(), std::min(s.size(), size - 1));
  return b;
}

bool Terminated(const std::vector<char>& b) {
  return std::memchr(b.data(), '\0', b.size()) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("A", "alpha", 1);
  setenv("DIR", "/opt/korvel/", 1);
  setenv("SELF", "%SELF%", 1);
  setenv("TWICE", "%A%%A%%TWICE%", 1);
  setenv("LONG", std::string(250, 'l').c_str(), 1);
  setenv("BACK", "..\\..\\x", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\0');
  const std::string name = in.substr(0, cut);
  const std::string base = cut == std::string::npos ? "" : in.substr(cut + 1);
  // Sizes from exactly the text's own up to plenty.
  const int sizes[] = {static_cast<int>(name.size()) + 1, 261, 1024};

  for (int s : sizes) {
    std::vector<char> b = Buffer(name, s);
    FlnEvaluatePath(b.data(), s);
    if (!Terminated(b)) abort();
    b = Buffer(name, s);
    if (FlnStandardize(b.data(), s) == 0 && !Terminated(b)) abort();
    b = Buffer(name, s);
    FlnAbsolutePath(b.data(), s);
    if (!Terminated(b)) abort();
    b = Buffer(name, s);
    FlnDirAppend(b.data(), s, base.c_str());
    b = Buffer(name, s);
    FlnDirTruncate(b.data(), s);
    b = Buffer(name, s);
    FlnPathAppend(b.data(), s, base.c_str());
    b = Buffer(name, s);
    FlnReplace(b.data(), s, nullptr, nullptr, base.empty() ? nullptr : base.c_str(), "n", "e");
    if (!Terminated(b)) abort();
  }

  FlnComponents parts{}, defaults{};
  if (FlnSplit(name.c_str(), &parts) == 0) {
    fuzz_floor::Reached();
    FlnSplit(base.c_str(), &defaults);
    for (int s : sizes) {
      std::vector<char> b(static_cast<std::size_t>(s));
      FlnBuild(&parts, &defaults, b.data(), s);
      if (!Terminated(b)) abort();
    }
    // A name in the standard form splits, builds and splits again into the
    // same components.
    std::vector<char> standard = Buffer(name, 1024);
    FlnComponents once{};
    std::vector<char> b(1024);
    if (FlnStandardize(standard.data(), 1024) == 0 && standard.data() == name &&
        FlnSplit(standard.data(), &once) == 0 && FlnBuild(&once, nullptr, b.data(), 1024) == 0) {
      FlnComponents again{};
      if (FlnSplit(b.data(), &again) == 0 && (std::strcmp(again.fnc_dir, once.fnc_dir) != 0 ||
                                              std::strcmp(again.fnc_name, once.fnc_name) != 0 ||
                                              std::strcmp(again.fnc_ext, once.fnc_ext) != 0))
        abort();
    }
    std::vector<char> dir(261);
    FlnFileToDir(nullptr, &parts, dir.data(), 261, nullptr);
  }
  FlnComponents last{};
  FlnDirToFile(name.c_str(), &last);
  std::vector<char> dir(name.size() + 2);
  FlnFileToDir(name.c_str(), nullptr, dir.data(), static_cast<int>(dir.size()), nullptr);
  FlnIsFilename(name.c_str());

  char* relative = getRelativeFilename(name.c_str(), base.c_str());
  StrFreeF2(&relative, __FILE__, __LINE__);
  char* absolute = getAbsoluteFilename(base.c_str(), name.c_str());
  StrFreeF2(&absolute, __FILE__, __LINE__);
  return 0;
}
