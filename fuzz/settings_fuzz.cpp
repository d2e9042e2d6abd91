// Feeds arbitrary bytes as a settings file to two readers, chosen by the
// first byte:
//   even  the configuration getters (cfg3) on a file bound with a second
//         file and a default table: every section and key listed, every
//         getter on each of them
//   odd   the memory-tracking settings file (BSXMEMDEBUGINI): the mode is
//         decided afresh from it and blocks are allocated, grown and freed
//         under the settings read
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/cfg3.h"
#include "base/memory.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

constexpr int kId = 7;

const CFGDefaultEntry kDefaults[] = {
    {"[Main]", nullptr},  {"Size", "12"},    {"Window", "1,2,300,400,1"},
    {"[Other]", nullptr}, {"Name", "table"}, {nullptr, nullptr},
};

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void AskEveryGetter(const char* section, const char* key) {
  char small[8], large[300];
  CFGGetString(kId, section, key, small, sizeof small);
  if (std::strlen(small) >= sizeof small) abort();
  CFGGetString(kId, section, key, large, sizeof large);
  int i = 0;
  long l = 0;
  double d = 0;
  CFGGetInteger(kId, section, key, &i);
  CFGGetLong(kId, section, key, &l);
  CFGGetDouble(kId, section, key, &d);
  int x = -1, y = -1, w = -1, h = -1, state = -1;
  if (CFGGetWindowPos(kId, section, key, &x, &y, &w, &h, &state) == 0 &&
      (x < -100 || x > 10000 || y < -100 || y > 10000 || w < 0 || w > 10000 || h < 0 || h > 10000 ||
       state < 0 || state > 3))
    abort();
}

void Configuration(const std::string& dir, const uint8_t* data, size_t size) {
  WriteFile(dir + "/cfg.ini", data, size);
  int sections = 0;
  CFGEntry* names = nullptr;
  if (CFGGetSectionNames(kId, &sections, &names) != 0) return;
  fuzz_floor::Reached();
  for (int s = 0; s < sections && s < 50; ++s) {
    int keys = 0;
    CFGEntry* entries = nullptr;
    if (CFGGetSectionContents(kId, names[s].key, &keys, &entries) == 0) {
      for (int k = 0; k < keys && k < 50; ++k) AskEveryGetter(names[s].key, entries[k].key);
      CFGFreeCfgEntryList(&entries, keys);
    }
  }
  CFGFreeCfgEntryList(&names, sections);
  AskEveryGetter("Main", "Size");
  AskEveryGetter("[Other]", "Window");
}

void MemorySettings(const std::string& dir, const uint8_t* data, size_t size) {
  WriteFile(dir + "/mem.ini", data, size);
  setenv("BSXMEMDEBUGINI", (dir + "/mem.ini").c_str(), 1);
  if (MemRestartMode() != 0) abort();
  const std::size_t sizes[] = {1, 16, 33, size + 1};
  fuzz_floor::Reached();
  void* blocks[4] = {};
  for (int i = 0; i < 4; ++i) blocks[i] = MemAllocF2(sizes[i], __FILE__, __LINE__);
  if (blocks[1]) std::memset(blocks[1], 'x', 16);
  void* zeroed = MemAlloc0F2(24, __FILE__, __LINE__);
  if (zeroed) {
    for (int i = 0; i < 24; ++i)
      if (static_cast<unsigned char*>(zeroed)[i] != 0) abort();
  }
  void* grown = MemReAllocF2(&blocks[2], 4000, __FILE__, __LINE__);
  if (grown) blocks[2] = grown;
  MemStatistic();
  for (void*& b : blocks) MemFreeF2(&b, __FILE__, __LINE__);
  MemFreeF2(&zeroed, __FILE__, __LINE__);
  MemFinish();
  // Back to the plain mode for the next input.
  unsetenv("BSXMEMDEBUGINI");
  if (MemRestartMode() != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& dir = fuzz_support::TempDir("settings-fuzz");
  std::FILE* f = std::fopen((dir + "/second.ini").c_str(), "w");
  if (!f) abort();
  std::fputs("[Main]\nSecond=2\n[Second]\nKey=value\n", f);
  std::fclose(f);
  const std::string files = dir + "/cfg.ini | " + dir + "/second.ini";
  if (CFGDefineFile(kId, files.c_str()) != 0 || CFGSetDefaultTable(kId, kDefaults) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string& dir = fuzz_support::TempDir("settings-fuzz");
  if (data[0] % 2 == 0) {
    Configuration(dir, data + 1, size - 1);
  } else {
    MemorySettings(dir, data + 1, size - 1);
  }
  return 0;
}
