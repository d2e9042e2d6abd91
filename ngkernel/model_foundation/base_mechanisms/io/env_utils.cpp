#include "ngkernel/model_foundation/base_mechanisms/io/env_utils.h"

#include <cstdlib>

#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"

namespace NSModelFoundation {

const std::string EnvUtils::kPathSeparator = "/";
const std::string EnvUtils::kUnixVariable = "$";
const std::string EnvUtils::kWindowsVariable = "%";
const std::string EnvUtils::kListSeparator = ";";

namespace {

// One pass of "%" expansion.
std::string ExpandOnce(const std::string& text) {
  std::string s = text;
  std::string::size_type p = s.find('%');
  while (p != std::string::npos) {
    const std::string::size_type q = s.find('%', p + 1);
    if (q == std::string::npos) throw ModelBaseException(__FILE__, __LINE__, 70, "");
    if (q == p + 1) {
      s.erase(q, 1);
      p = s.find('%', p + 1);
      continue;
    }
    const std::string name = s.substr(p + 1, q - p - 1);
    const char* value = std::getenv(name.c_str());
    if (!value) throw ModelBaseException(__FILE__, __LINE__, 70, name);
    s.replace(p, q - p + 1, value);
    if (s.size() > EnvUtils::kMaxLength) throw ModelBaseException(__FILE__, __LINE__, 70, name);
    p = s.find('%', p + std::char_traits<char>::length(value));
  }
  return s;
}

}  // namespace

std::string EnvUtils::convertDollarVariables(const std::string& path) {
  std::string s = path;
  std::string::size_type p = s.find('$');
  while (p != std::string::npos) {
    std::string::size_type e;
    const std::string::size_type slash = s.find('/', p + 1);
    if (slash != std::string::npos) {
      const std::string::size_type dollar = s.find('$', p + 2);
      e = dollar < slash ? dollar : slash;
    } else {
      e = s.find('$', p + 1);
      if (e == std::string::npos) e = s.size();
    }
    if (e == p + 1) throw ModelBaseException(__FILE__, __LINE__, 70, "");
    const std::string name = s.substr(p + 1, e - p - 1);
    s.replace(p, e - p, "%" + name + "%");
    p = s.find('$', p + name.size() + 2);
  }
  return s;
}

std::string EnvUtils::expandEnvironmentVariables(const std::string& path, bool recursive) {
  std::string s = ExpandOnce(path);
  if (!recursive) return s;
  for (int pass = 1; s.find('%') != std::string::npos; ++pass) {
    if (pass >= kMaxPasses) throw ModelBaseException(__FILE__, __LINE__, 70, "");
    s = ExpandOnce(s);
  }
  return s;
}

std::string EnvUtils::toBackslashPath(const std::string& path) {
  std::string s = path;
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

}  // namespace NSModelFoundation
