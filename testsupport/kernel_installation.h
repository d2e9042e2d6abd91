// Test helper: points the kernel at the repository's installation tree
// (runtime/) with a private temporary directory (log, user level file) and a
// test cipher key, and makes the path map and the log start afresh.  Header
// only: used by the kernel's tests, which link the kernel library.
#ifndef KORVEL_TESTSUPPORT_KERNEL_INSTALLATION_H
#define KORVEL_TESTSUPPORT_KERNEL_INSTALLATION_H

#include <optional>
#include <string>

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

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_KERNEL_INSTALLATION_H
