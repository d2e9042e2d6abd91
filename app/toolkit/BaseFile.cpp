/*
 * Decides whether a file name chosen in a dialog may be used. checkFileName tests from the
 * cheapest fault to the last question (empty, missing, inaccessible, overwrite) and returns at the
 * first refusal, so one call shows at most one message. The C functions at the end all pass
 * through Check, which adapts their pointers and turns the bool into 1 or 0. No state is kept
 * between calls; each one asks the file system again.
 */
#include "app/toolkit/BaseFile.h"

#include <unistd.h>

#include "app/core/kvmessage.h"
#include "base/filestat.h"
#include "base/msgfile.h"

namespace {

// The folder a new file would go into: what precedes the last separator
// ("/" or "\"), "." for a bare name.
std::string Folder(const std::string& name) {
  // Trailing separators go first, so "out/sub/" gives "out" and not "out/sub"; the size test keeps
  // a lone "/" intact.
  std::string s = name;
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  const std::size_t cut = s.find_last_of("/\\");
  if (cut == std::string::npos) return ".";
  // For "/a.txt" the cut is 0 and substr would return an empty string, so the root is named
  // explicitly.
  if (cut == 0) return "/";
  return s.substr(0, cut);
}

// A new file can be made there: the folder exists and we may enter and
// write it.
bool FolderTakesNewFile(const std::string& name) {
  std::string folder = Folder(name);
  // access() takes a backslash as an ordinary character of a name, so the copy is converted first.
  for (char& c : folder)
    if (c == '\\') c = '/';
  return FileIsDirectory(folder.c_str()) == 1 && access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool BaseFile::fileExists(const std::string& name) { return FileExists(name.c_str()) == 1; }

bool BaseFile::filePermissions(const std::string& name, FilePermission permission) {
  switch (permission) {
    case ReadWrite:
      return FileAccess(name.c_str(), FILE_ACC_READ | FILE_ACC_WRITE) == 1;
    case Read:
      return FileAccess(name.c_str(), FILE_ACC_READ) == 1;
    case New:
      return FileAccess(name.c_str(), FILE_ACC_ABSENT) == 1;
  }
  return false;
}

bool BaseFile::fileIsNew(const std::string& name) {
  // Looks at the name alone; unlike checkFileName it does not test whether the folder would take
  // the file.
  return !fileExists(name) && filePermissions(name, New);
}

bool BaseFile::checkFileName(const std::string& window, const std::string& name, bool write,
                             FileMode mode) {
  const char* owner = window.c_str();
  const bool dataSet = mode == DataSet;
  if (name.empty()) {
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, 14, nullptr, MSG_PAR_END);
    return true;
  }
  const bool exists = fileExists(name);
  if (!exists && !write) {
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, dataSet ? 221 : 704, nullptr, MSG_PAR_STRING,
               name.c_str(), MSG_PAR_END);
    return true;
  }
  // A missing file gets here only when writing, since the read case has returned above; hence New
  // is the right test for it.
  bool accessible = exists ? filePermissions(name, write ? ReadWrite : Read)
                           : filePermissions(name, New) && FolderTakesNewFile(name);
  // A folder is no file to read or write.
  if (exists && FileIsDirectory(name.c_str()) == 1) accessible = false;
  if (!accessible) {
    if (dataSet)
      KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, 359, nullptr, MSG_PAR_STRING, name.c_str(),
                 MSG_PAR_END);
    else
      KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, 322, nullptr, MSG_PAR_END);
    return true;
  }
  // Asked last, so the user is not questioned about a file that would be refused anyway.
  if (exists && write) {
    int answer = 0;
    KV_Message(owner, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, name.c_str(),
               MSG_PAR_END);
    return answer != KV_ANS_YES;
  }
  return false;
}

namespace {

int Check(const char* window, const char* name, bool write, BaseFile::FileMode mode) {
  return BaseFile::checkFileName(window ? window : "", name ? name : "", write, mode) ? 1 : 0;
}

}  // namespace

extern "C" {

int KV_FileIsNotReadable(const char* window, const char* name) {
  return Check(window, name, false, BaseFile::PlainFile);
}
int KV_FileIsNotWriteable(const char* window, const char* name) {
  return Check(window, name, true, BaseFile::PlainFile);
}
int KV_DataSetIsNotReadable(const char* window, const char* name) {
  return Check(window, name, false, BaseFile::DataSet);
}
int KV_DataSetIsNotWriteable(const char* window, const char* name) {
  return Check(window, name, true, BaseFile::DataSet);
}

}  // extern "C"
