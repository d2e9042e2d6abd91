// Test helpers: set or unset an environment variable for one scope, and a
// private temporary directory removed with everything in it at scope end.
#ifndef KORVEL_TESTSUPPORT_SCOPED_ENV_H
#define KORVEL_TESTSUPPORT_SCOPED_ENV_H

#include <optional>
#include <string>

namespace korvel_test {

class ScopedEnv {
 public:
  // value == nullopt unsets the variable.
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;
  // Writes `content` to path()/name (binary) and returns the full name.
  std::string write(const std::string& name, const std::string& content) const;
  // Reads a whole file; empty when it does not exist.
  static std::string read(const std::string& fullname);

 private:
  std::string path_;
};

// The repository's source directory (fixtures, runtime/).
std::string SourceDir();

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_SCOPED_ENV_H
