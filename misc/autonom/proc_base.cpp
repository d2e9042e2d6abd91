#include "misc/autonom/proc_base.h"

#include <cstdlib>

namespace {

std::string& cachedSeparator() {
  static std::string separator;
  return separator;
}

std::string& cachedRuntimeDir() {
  static std::string dir;
  return dir;
}

}  // namespace

std::string ProcBase::getExistingEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) throw ProcessError(PROC_ENV_NOT_SET, "ProcBase", __LINE__);
  return value;
}

std::string ProcBase::getRuntimeDir() {
  std::string& dir = cachedRuntimeDir();
  if (dir.empty()) dir = getExistingEnvironment("KORVEL_RT");
  return dir;
}

std::string ProcBase::getFileSeperator() {
  std::string& separator = cachedSeparator();
  if (separator.empty()) separator = "/";
  return separator;
}

std::string ProcBase::getRuntimeFileName(const std::string& directory, const std::string& file) {
  const std::string separator = getFileSeperator();
  return getRuntimeDir() + separator + directory + separator + file;
}

bool ProcBase::isAbsolute(const std::string& path) {
  if (path.size() > 1 && path[1] == ':') return true;
  const std::string separator = getFileSeperator();
  return path.compare(0, separator.size(), separator) == 0;
}
