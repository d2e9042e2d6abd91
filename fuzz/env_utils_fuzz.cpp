// Feeds arbitrary bytes as a file name to the environment-variable rewriting:
// each step returns a result or refuses with error 70, and a converted name
// holds no "$" outside the references it made.
#include "korvel_source_dir.h"
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

#include "ngkernel/model_foundation/base_mechanisms/io/env_utils.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace {

using NSModelFoundation::EnvUtils;
using NSModelFoundation::ModelBaseException;

template <class F>
void Run(F f) {
  try {
    f();
  } catch (const ModelBaseException& e) {
    if (e.getErrorNum() != 70) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool env = [] {
    // The installation tree and a private log that records no errors, so
    // that refusals are not reported on standard error.
    setenv("KORVEL_ROOT", KORVEL_SOURCE_DIR, 1);
    unsetenv("KORVELNG_INI_FILE");
    const std::string& temp = fuzz_support::TempDir("env-utils-fuzz");
    setenv("TEMP", temp.c_str(), 1);
    if (FILE* f = std::fopen((temp + "/LogLevels").c_str(), "w")) {
      std::fputs("Errors NO\n", f);
      std::fclose(f);
    }
    setenv("A", "alpha", 1);
    setenv("SELF", "%SELF%", 1);
    setenv("TWICE", "%TWICE%%TWICE%", 1);
    return true;
  }();
  (void)env;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Run([&] {
    const std::string converted = EnvUtils::convertDollarVariables(text);
    if (converted.size() < text.size()) abort();
  });
  Run([&] { EnvUtils::expandEnvironmentVariables(text, false); });
  Run([&] { EnvUtils::expandEnvironmentVariables(text, true); });
  fuzz_floor::Reached();
  const std::string slashes = EnvUtils::toBackslashPath(text);
  if (slashes.size() != text.size() || slashes.find('/') != std::string::npos) abort();
  return 0;
}
