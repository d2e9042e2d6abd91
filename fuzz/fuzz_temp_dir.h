// A private temporary directory for one fuzz target, created on first use
// and removed with everything in it when the run ends.
#ifndef KORVEL_FUZZ_FUZZ_TEMP_DIR_H
#define KORVEL_FUZZ_FUZZ_TEMP_DIR_H

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

inline std::string& TempDirPath() {
  static std::string path;
  return path;
}

inline void RemoveTempDir() {
  std::error_code ec;
  if (!TempDirPath().empty()) std::filesystem::remove_all(TempDirPath(), ec);
}

// The directory "/tmp/korvel-<name>-XXXXXX"; aborts when it cannot be made.
inline const std::string& TempDir(const char* name) {
  if (TempDirPath().empty()) {
    std::string templ = std::string("/tmp/korvel-") + name + "-XXXXXX";
    if (!mkdtemp(templ.data())) std::abort();
    TempDirPath() = templ;
    std::atexit(RemoveTempDir);
  }
  return TempDirPath();
}

}  // namespace fuzz_support

#endif  // KORVEL_FUZZ_FUZZ_TEMP_DIR_H
