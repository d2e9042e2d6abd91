// Test helper: points the kernel at the repository's installation tree
// (runtime/) with a private temporary directory (log, user level file) and a
// test cipher key, and makes the path map and the log start afresh.  Header
// only: used by the kernel's tests, which link the kernel library.
#ifndef KORVEL_TESTSUPPORT_KERNEL_INSTALLATION_H
#define KORVEL_TESTSUPPORT_KERNEL_INSTALLATION_H

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/io/log.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "testsupport/scoped_env.h"

namespace korvel_test {

// The cipher settings of the tests: an 11-character key and a 16-character
// initialisation vector.
inline const char* TestModelKey() { return "TestKey4567"; }
inline const char* TestModelIv() { return "0123456789abcdef"; }

class KernelInstallation {
 public:
  // `ini_file`: a master file of its own instead of runtime/korvelng.ini.
  explicit KernelInstallation(std::optional<std::string> ini_file = std::nullopt)
      : root_("KORVEL_ROOT", SourceDir()),
        ini_("KORVELNG_INI_FILE", std::move(ini_file)),
        temp_("TEMP", temp_dir_.path()),
        key_("KORVEL_MODEL_KEY", std::string(TestModelKey())),
        iv_("KORVEL_MODEL_IV", std::string(TestModelIv())) {
    NSModelFoundation::Log::reset();
    NSModelFoundation::PathMap::reset();
  }
  ~KernelInstallation() {
    NSModelFoundation::Log::reset();
    NSModelFoundation::PathMap::reset();
  }
  KernelInstallation(const KernelInstallation&) = delete;
  KernelInstallation& operator=(const KernelInstallation&) = delete;

  // The private temporary directory ($TEMP).
  const TempDir& temp() const { return temp_dir_; }

 private:
  TempDir temp_dir_;
  ScopedEnv root_;
  ScopedEnv ini_;
  ScopedEnv temp_;
  ScopedEnv key_;
  ScopedEnv iv_;
};

// The fixture installation of testsupport/installation/ (the gender
// "Fixture"; see its README.md) with its own path master file.  Directories
// named in `private_keys` (for example "MODEL_DEFINITION") are copies in a
// temporary directory, so that a test can add or change files there
// (`write`) without touching the committed ones.
class FixtureInstallation {
 public:
  static std::string Dir() { return SourceDir() + "/testsupport/installation"; }

  explicit FixtureInstallation(const std::vector<std::string>& private_keys = {})
      : kernel_(iniFile(private_keys)) {}

  KernelInstallation& kernel() { return kernel_; }
  // The directory that `key` names when it is private; empty otherwise.
  std::string privateDir(const std::string& key) const {
    return isPrivate(key) ? copies_.path() + "/" + key : std::string();
  }
  // Writes `content` into the private directory of `key`; returns the path.
  std::string write(const std::string& key, const std::string& file,
                    const std::string& content) const {
    const std::string path = privateDir(key) + "/" + file;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

 private:
  bool isPrivate(const std::string& key) const {
    for (const std::string& k : keys_) {
      if (k == key) return true;
    }
    return false;
  }
  // The committed master file, or a copy with the private keys redirected.
  std::optional<std::string> iniFile(const std::vector<std::string>& private_keys) {
    keys_ = private_keys;
    const std::string committed = Dir() + "/korvelng.ini";
    if (keys_.empty()) return committed;
    std::ifstream in(committed);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string key, value;
      words >> key >> value;
      if (isPrivate(key)) {
        // "$FIXTURE/<sub>" names a folder of the fixture installation,
        // "$RUNTIME/<sub>" one of the repository's runtime/.
        const std::string sub =
            value.substr(value.find('/') + 1, value.size() - value.find('/') - 2);
        const std::string base =
            value.rfind("\"$RUNTIME/", 0) == 0 ? SourceDir() + "/runtime" : Dir();
        const std::string copy = copies_.path() + "/" + key;
        std::filesystem::copy(base + "/" + sub, copy, std::filesystem::copy_options::recursive);
        out << key << " \"" << copy << "\"\n";
      } else {
        out << line << "\n";
      }
    }
    return copies_.write("korvelng.ini", out.str());
  }

  TempDir copies_;
  std::vector<std::string> keys_;
  KernelInstallation kernel_;
};

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_KERNEL_INSTALLATION_H
