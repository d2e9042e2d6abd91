// Helpers shared by the file modules (not part of the library's interface).
#ifndef KORVEL_BASE_FILE_DETAIL_H
#define KORVEL_BASE_FILE_DETAIL_H

#include <string>

namespace file_detail {

// The name as the system takes it: "\" read as "/".
inline std::string Native(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The native name without trailing separators ("/" itself stays).
inline std::string NativeTrimmed(const char* name) {
  std::string s = Native(name);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace file_detail

#endif  // KORVEL_BASE_FILE_DETAIL_H
