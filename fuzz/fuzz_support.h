// The environment the kernel's fuzz targets set up before their first
// input: the repository's installation, a private temporary directory and
// the configuration file that points into both.
#ifndef KORVEL_FUZZ_FUZZ_SUPPORT_H
#define KORVEL_FUZZ_FUZZ_SUPPORT_H

#include "korvel_source_dir.h"
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "fuzz/fuzz_temp_dir.h"

namespace fuzz_support {

// The repository root; its runtime/ is the installation the targets read
// (KORVEL_SOURCE_DIR is set by fuzz/CMakeLists.txt).
inline std::string RepositoryRoot() { return KORVEL_SOURCE_DIR; }

// The target's private directory (TempDir(name)) as TEMP, with errors not
// logged there.
inline const std::string& UseQuietTempDir(const char* name) {
  const std::string& temp = TempDir(name);
  setenv("TEMP", temp.c_str(), 1);
  std::ofstream(temp + "/LogLevels") << "Errors NO\n";
  return temp;
}

// The kernel on the repository's installation (no configuration file), in
// the target's quiet private TEMP, with a cipher key of the fuzzers' own.
inline void UseRepositoryInstallation(const char* name) {
  setenv("KORVEL_ROOT", RepositoryRoot().c_str(), 1);
  unsetenv("KORVELNG_INI_FILE");
  UseQuietTempDir(name);
  setenv("KORVEL_MODEL_KEY", "FuzzKey4567", 1);
  setenv("KORVEL_MODEL_IV", "0123456789abcdef", 1);
}

// Writes `dir`/korvelng.ini, whose RUNTIME is the repository's runtime/
// (messages and model definitions there) followed by `entries`, and makes
// the kernel read it.
inline void WriteConfiguration(const std::string& dir, const std::string& entries) {
  std::ofstream(dir + "/korvelng.ini", std::ios::binary)
      << "RUNTIME \"" << RepositoryRoot() << "/runtime\"\n"
      << "ERR_MSG \"$RUNTIME/msg\"\n"
      << "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
      << entries;
  setenv("KORVELNG_INI_FILE", (dir + "/korvelng.ini").c_str(), 1);
}

// The fixture installation (testsupport/installation, gender "Fixture") in
// the target's quiet private TEMP, each logical directory of `moved` being
// an empty folder TEMP/<directory> instead: writes TEMP/korvelng.ini, the
// fixture's configuration with those entries replaced, and makes the kernel
// read it.  Returns TEMP.
inline const std::string& UseFixtureInstallation(const char* name,
                                                 const std::set<std::string>& moved) {
  UseRepositoryInstallation(name);
  const std::string& temp = TempDirPath();
  std::ifstream fixture(RepositoryRoot() + "/testsupport/installation/korvelng.ini");
  std::ofstream out(temp + "/korvelng.ini", std::ios::binary);
  std::string line;
  while (std::getline(fixture, line)) {
    std::string key;
    std::istringstream(line) >> key;
    if (moved.count(key)) {
      std::filesystem::create_directories(temp + "/" + key);
      out << key << " \"" << temp << "/" << key << "\"\n";
    } else {
      out << line << "\n";
    }
  }
  setenv("KORVELNG_INI_FILE", (temp + "/korvelng.ini").c_str(), 1);
  return temp;
}

// Writes `text` to the file `name` as it is; aborts when it cannot be
// opened.
inline void WriteFile(const std::string& name, const std::string& text) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace fuzz_support

#endif  // KORVEL_FUZZ_FUZZ_SUPPORT_H
