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

// Creates an empty file beside `path` under a fresh name, exclusively, and
// opens it for writing.  It gets the permissions of `path` when that exists,
// else those of a new file.  Returns the descriptor and sets `temp_name`, or
// returns -1.  Writing the new contents there and then calling CommitBeside
// replaces `path` in one step, so a failure leaves the old file whole.
int CreateBeside(const std::string& path, std::string* temp_name);

// Renames the finished temporary file onto `path` when `ok`; removes it when
// not `ok` or when the rename fails (errno then stays that of the rename).
// True when `path` now holds the new contents.
bool CommitBeside(const std::string& temp_name, const std::string& path, bool ok);

}  // namespace file_detail

#endif  // KORVEL_BASE_FILE_DETAIL_H
