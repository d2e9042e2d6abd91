#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <utility>

#include "base/env.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

namespace {

// A failure to find the installation: getMap ends the process with it,
// findFile reports it as "not found".
struct InstallationMissing {
  std::string text;
};

std::unique_ptr<PathMap>& instance() {
  static std::unique_ptr<PathMap> map;
  return map;
}

// Set while the master file is read, so that an exception raised meanwhile
// does not start a second reading through its message lookup.
bool g_reading = false;

// A value can refer to itself through the environment; expansion stops here.
constexpr int kMaxReferences = 1000;
// Values can multiply each other ("B" is ten times "$A", "C" ten times "$B"
// ...), so that a few hundred bytes expand to gigabytes; no directory name
// is this long.
constexpr std::size_t kMaxValueLength = 65536;

}  // namespace

PathMap::PathMap() {
  std::string master;
  if (const char* ini = std::getenv("KORVELNG_INI_FILE")) {
    master = ini;
  } else {
    std::string root;
    if (const char* env_root = std::getenv("KORVEL_ROOT")) {
      root = env_root;
    } else {
      char cwd[4096];
      if (!getcwd(cwd, sizeof cwd))
        throw InstallationMissing{"FATAL ERROR: Cannot determine current working directory\n"};
      root = std::string(cwd) + "/korvel";
      if (EnvSet("KORVEL_ROOT", root.c_str()) != 0)
        throw InstallationMissing{"FATAL ERROR: Cannot set KORVEL_ROOT to " + root + "\n"};
    }
    master = root + "/runtime/korvelng.ini";
  }
  std::ifstream in(master);
  if (!in) throw InstallationMissing{"FATAL ERROR: Init file " + master + " not found\n"};
  readMasterFile(in);
}

void PathMap::readMasterFile(std::istream& in) {
  std::string name, value;
  while (in >> name >> value) {
    std::string expanded = expand(value);
    map_[name] = expanded.size() >= 2 ? expanded.substr(1, expanded.size() - 2) : std::string();
  }
}

// Replaces every "$NAME" reference (NAME up to the next "\", "/" or double
// quote) by the directory of an earlier logical name or by the environment
// variable NAME.
std::string PathMap::expand(const std::string& value) const {
  std::string result = value;
  int replaced = 0;
  for (std::size_t dollar = result.find('$'); dollar != std::string::npos;
       dollar = result.find('$')) {
    if (++replaced > kMaxReferences) throw ModelBaseException(__FILE__, __LINE__, 35, "");
    std::size_t end = result.find_first_of("\\/\"", dollar + 1);
    if (end == std::string::npos) end = result.size();
    std::string name = result.substr(dollar + 1, end - dollar - 1);
    std::string replacement;
    auto it = map_.find(name);
    if (it != map_.end()) {
      replacement = it->second;
    } else if (const char* env = std::getenv(name.c_str())) {
      replacement = env;
    } else {
      throw ModelBaseException(__FILE__, __LINE__, 35, "");
    }
    if (result.size() - (end - dollar) + replacement.size() > kMaxValueLength)
      throw ModelBaseException(__FILE__, __LINE__, 35, "");
    result.replace(dollar, end - dollar, replacement);
  }
  return result;
}

// Reads the master file on first use; g_reading is set meanwhile.
const PathMap& PathMap::load() {
  std::unique_ptr<PathMap>& map = instance();
  if (!map) {
    g_reading = true;
    try {
      map.reset(new PathMap());
    } catch (...) {
      g_reading = false;
      throw;
    }
    g_reading = false;
  }
  return *map;
}

const PathMap& PathMap::getMap() {
  try {
    return load();
  } catch (const InstallationMissing& missing) {
    std::fputs(missing.text.c_str(), stderr);
    std::exit(42);
  }
}

std::string PathMap::getDir(const std::string& logical_name) {
  const PathMap& map = getMap();
  auto it = map.map_.find(logical_name);
  if (it == map.map_.end()) throw ModelBaseException(__FILE__, __LINE__, 42, logical_name);
  return it->second;
}

std::string PathMap::getFile(const std::string& logical_name, const std::string& file_name) {
  return getDir(logical_name) + "/" + file_name;
}

bool PathMap::findFile(const std::string& logical_name, const std::string& file_name,
                       std::string* path) noexcept {
  if (g_reading) return false;
  try {
    const PathMap& map = load();
    auto it = map.map_.find(logical_name);
    if (it == map.map_.end()) return false;
    *path = it->second + "/" + file_name;
    return true;
  } catch (...) {
    return false;
  }
}

void PathMap::reset() { instance().reset(); }

}  // namespace NSModelFoundation
