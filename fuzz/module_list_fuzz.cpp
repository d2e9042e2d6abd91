// Arbitrary bytes as the module list "KorvelModules" through the list loader
// (SYSTEM set, LOCAL_DIR pointing at the list, no module folder beside it):
// the answer is 0 or 23; no line loads a library (the loader counts none),
// nothing crashes or leaks.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/modules.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    const std::string d = fuzz_support::TempDir("module-list-fuzz");
    setenv("LOCAL_DIR", d.c_str(), 1);
    setenv("KORVEL_BIN", d.c_str(), 1);
    setenv("SYSTEM", "linux", 1);
    return d;
  }();
  std::FILE* f = std::fopen((dir + "/KorvelModules").c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const int rc = KV_LoadModuleList(0);
  if (rc != 0 && rc != 23) std::abort();
  if (KV_LoadedModuleCount() != 0) std::abort();
  fuzz_floor::Reached();
  return 0;
}
