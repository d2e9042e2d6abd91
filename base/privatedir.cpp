/*
 * Makes a private directory with mkdtemp and hands out files in it made by mkstemp. path_ stays
 * empty when the directory could not be made, and newFile and the destructor both test for that
 * first.
 */
#include "base/privatedir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {
// mkdtemp and mkstemp overwrite the X's in place, so they need a writable, zero-terminated array.
std::string Mutable(const std::string& pattern, std::vector<char>* buffer) {
  buffer->assign(pattern.begin(), pattern.end());
  buffer->push_back('\0');
  return pattern;
}
}  // namespace

PrivateTempDir::PrivateTempDir(const char* stem) {
  const char* base = std::getenv("TEMP");
  if (!base || !*base) base = std::getenv("TMPDIR");
  if (!base || !*base) base = "/tmp";
  std::vector<char> buffer;
  Mutable(std::string(base) + "/korvel-" + (stem ? stem : "tmp") + "-XXXXXX", &buffer);
  if (mkdtemp(buffer.data())) path_ = buffer.data();
}

PrivateTempDir::~PrivateTempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string PrivateTempDir::newFile(const char* stem) const {
  if (path_.empty()) return std::string();
  std::vector<char> buffer;
  Mutable(path_ + "/" + (stem ? stem : "f") + "XXXXXX", &buffer);
  const int fd = mkstemp(buffer.data());
  if (fd < 0) return std::string();
  close(fd);
  return buffer.data();
}
