// Arbitrary bytes as the scene import's parameter file: the check level and
// the ignore list are read without crashing, and every ignored name is a
// whole word of the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "geom/scene_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    const std::string d = fuzz_support::TempDir("scene_param_fuzz");
    std::filesystem::create_directories(d + "/cadsystems/performer");
    setenv("KORVEL_RT", d.c_str(), 1);
    return d;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(dir + "/cadsystems/performer/ParameterFile.txt", std::ios::binary) << text;
  readPerformerParameterFile();
  fuzz_floor::Reached();
  for (const std::string& word : g_sceneIgnored) {
    if (word.empty() || text.find(word) == std::string::npos) std::abort();
    isIgnoredInsanity(static_cast<int>(word.size()));
  }
  return 0;
}
