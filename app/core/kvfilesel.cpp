// The file selection window.
#include "app/core/kvfilesel.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "base/fname.h"
#include "graphic/bdm.h"

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Matches(const std::string& name, const char* filter) {
  if (!filter || !*filter) return true;
  std::string f(filter);
  std::size_t pos = 0;
  while (pos <= f.size()) {
    std::size_t end = f.find(';', pos);
    if (end == std::string::npos) end = f.size();
    std::string pattern = f.substr(pos, end - pos);
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
    pos = end + 1;
  }
  return false;
}

// The entries of a directory, sorted by name (directories first, with "/"):
// the files the filter asks for, without hidden ones (dot-files such as
// the program's private cipher settings in the home).
std::vector<std::string> Entries(const std::string& dir, int kind, const char* filter) {
  std::vector<std::string> dirs, files;
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      std::string full = dir;
      if (!full.empty() && full.back() != '/') full += '/';
      full += name;
      if (IsDirectory(full))
        dirs.push_back(name + "/");
      else if (kind == 0 && Matches(name, filter))
        files.push_back(name);
    }
    closedir(d);
  }
  std::sort(dirs.begin(), dirs.end());
  std::sort(files.begin(), files.end());
  dirs.insert(dirs.end(), files.begin(), files.end());
  return dirs;
}

}  // namespace

extern "C" {

void KV_UserProfileDir(char* buffer, int size) {
  if (!buffer || size < 1) return;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%%USERPROFILE%%/");
  if (FlnEvaluatePath(buffer, size) != 0) {
    const char* home = std::getenv("HOME");
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s/", home ? home : "");
  }
}

int KV_FileSelect(const char* button, const char* title, int kind, int multiple,
                  tFileSelectCallback callback, char* path, int size, const char* filter) {
  if (!button || !title || !callback || !path || size < 1) return 3;
  (void)multiple;
  const DM_ID window = KV_FindObject("W_KV_FileSelect");
  if (!window) return 1;
  const DM_ID entry = DM_PathToID(window, "ET_Path");
  const DM_ID list = DM_PathToID(window, "LB_Entries");
  const DM_ID ok = DM_PathToID(window, "PB_Ok");
  BdmSetString(window, DMA_title, 0, title);
  if (ok) BdmSetString(ok, DMA_text, 0, button);
  // The entries of a folder in the list (the folder in its `.userdata`, for
  // the list's rules), its path in the path field.
  auto show = [&](const std::string& folder) {
    if (list) {
      DM_CallMethod(list, ":clear", 0, nullptr, nullptr);
      for (const std::string& e : Entries(folder, kind, filter)) BdmAppLBEntry(list, e.c_str());
      BdmSetString(list, DMA_userdata, 0, folder.c_str());
    }
    BdmSetString(entry, DMA_content, 0, folder.c_str());
  };
  show(std::string(path, strnlen(path, static_cast<std::size_t>(size))));
  for (;;) {
    // The buttons store 1 (OK) or 0 (cancel) in the window's `.userdata`, a
    // double click 1 on a file and 2 on a folder.
    BdmSetInteger(window, DMA_userdata, 0, 0);
    if (!DM_RunModal(window)) {
      DM_ErrorCode codes[8];
      DM_QueryError(codes, 8, 0);
      return 1;
    }
    const DM_Int answer = BdmGetInteger(window, DMA_userdata, 0);
    const char* text = BdmGetStringEx(entry, DMA_content, 0, 0);
    const std::string chosen = text ? text : "";
    if (answer == 2) {
      if (IsDirectory(chosen)) show(chosen.back() == '/' ? chosen : chosen + "/");
      continue;
    }
    if (answer != 1) return 1;
    const bool dir = IsDirectory(chosen);
    if (chosen.empty() || (kind == 1) != dir) continue;
    if (callback(chosen.c_str()) != 0) continue;
    // The next selection starts where this one ended.
    std::string folder = dir ? chosen : chosen.substr(0, chosen.find_last_of('/') + 1);
    if (dir && folder.back() != '/') folder += '/';
    if (static_cast<int>(folder.size()) < size)
      std::snprintf(path, static_cast<std::size_t>(size), "%s", folder.c_str());
    return 0;
  }
}

}  // extern "C"
