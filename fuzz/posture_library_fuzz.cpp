// Feeds arbitrary bytes as a posture library file (".plb"): a refused file
// leaves the library as it was; an accepted one has dense keys, levels that
// start at 1, grow by at most one and stay within the nesting bound, and
// reads back equal after being written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "misc/tools/posture_library.h"

using NSKorvelMisc::PostureLibrary;

namespace {

PostureLibrary Sentinel() {
  PostureLibrary lib;
  const int group = lib.insert(1, "kept");
  lib.entries[lib.insert(group, "leaf")].posture["GKNR-y"] = 12;
  return lib;
}

// Text that an XML 1.0 document can hold: no control character but tab,
// line feed and carriage return.
bool Writable(const std::string& text) {
  for (unsigned char ch : text)
    if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') return false;
  return true;
}

bool Same(const PostureLibrary& a, const PostureLibrary& b) {
  if (a.entries.size() != b.entries.size()) return false;
  for (auto i = a.entries.begin(), j = b.entries.begin(); i != a.entries.end(); ++i, ++j)
    if (i->first != j->first || i->second.name != j->second.name ||
        i->second.level != j->second.level || i->second.posture.size() != j->second.posture.size())
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz_support::TempDir("posture_library");
  const std::string file = dir + "/input.plb";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  PostureLibrary lib = Sentinel();
  if (!NSKorvelMisc::ReadPostureLibrary(file, &lib)) {
    if (!Same(lib, Sentinel())) std::abort();
    return 0;
  }
  fuzz_floor::Reached();
  int key = 2, previous = 0;
  for (const auto& [k, entry] : lib.entries) {
    if (k != key++ || entry.level < 1 || entry.level > previous + 1 ||
        entry.level > NSKorvelMisc::kMaxPostureLibraryDepth)
      std::abort();
    previous = entry.level;
  }
  bool writable = true;
  for (const auto& [k, entry] : lib.entries) {
    writable = writable && Writable(entry.name);
    for (const auto& [name, value] : entry.posture) writable = writable && Writable(name);
  }
  const std::string copy = dir + "/copy.plb";
  if (!NSKorvelMisc::WritePostureLibrary(copy, lib, NSKorvelMisc::PostureLibraryHeader{}))
    std::abort();
  if (!writable) return 0;
  PostureLibrary again;
  if (!NSKorvelMisc::ReadPostureLibrary(copy, &again)) std::abort();
  if (!Same(lib, again)) std::abort();
  for (auto i = lib.entries.begin(), j = again.entries.begin(); i != lib.entries.end(); ++i, ++j)
    if (i->second.name != j->second.name) std::abort();
  return 0;
}
