#include "base/filelist.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/dbg.h"
#include "base/err.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/str.h"

namespace {

constexpr int kMaxDepth = 64;

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool IsDirectory(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Lists the entries of `dir` (ending in "/") whose names match `pattern`,
// sorted by StrCompare; names are `dir` followed by the entry name.
// Below a wildcard level (`nested`) a directory that does not exist merely
// matches nothing.
BsxResult ListOne(const std::string& dir, const std::string& pattern, bool nested,
                  std::vector<std::string>* out) {
  DIR* d = opendir(dir.c_str());
  if (!d) {
    const int error = errno;
    if (nested && (error == ENOENT || error == ENOTDIR)) return BSX_NORMAL;
    DbgLogSyserror(2, error, "File_Iunixdoslist(): could not open directory '%s'", dir.c_str());
    return error == EACCES ? FILE_I_INCOMPLETE : FILE_E_OPEN;
  }
  std::vector<std::string> found;
  BsxResult code = BSX_NORMAL;
  for (;;) {
    errno = 0;
    const dirent* e = readdir(d);
    if (!e) break;
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (StrMatch(e->d_name, pattern.c_str()) != 1) {
      if (GetBSXresult() == STR_E_PARAM) {
        DbgPrintMessage(10, "File_Iunixdoslist(): pattern '%s' is an invalid search pattern.",
                        pattern.c_str());
        code = FILE_E_SYNTAX;
        break;
      }
      continue;
    }
    found.push_back(dir + e->d_name);
  }
  if (code == BSX_NORMAL && errno != 0) {
    DbgLogSyserror(2, errno, "File_Iunixdoslist(): could not read directory '%s'", dir.c_str());
    code = FILE_E_READ;
  }
  closedir(d);
  if (code != BSX_NORMAL) return code;
  std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
    return StrCompare(a.c_str(), b.c_str(), 260) < 0;
  });
  out->insert(out->end(), found.begin(), found.end());
  return BSX_NORMAL;
}

// The names matching `pattern`; FILE_W_NOMATCH when there are none.
BsxResult GetList(const std::string& pattern, std::vector<std::string>* out, int depth) {
  FlnComponents c;
  if (FlnSplit(pattern.c_str(), &c) != 0) {
    DbgPrintMessage(10, "File_Igetlist(): cannot not build search pattern from '%s'.",
                    pattern.c_str());
    return FILE_E_SYNTAX;
  }
  const std::string dir = c.fnc_dir[0] ? c.fnc_dir : "./";
  std::string name = std::string(c.fnc_name) + c.fnc_ext;
  if (name.empty()) name = "*";
  DbgAssertF(dir.back() == '/', "pat_comps.fnc_dir[ StrLength(pat_comps.fnc_dir) - 1] == '/'",
             __FILE__, __LINE__);

  if (!HasWildcard(dir)) {
    const std::size_t before = out->size();
    const BsxResult code = ListOne(dir, name, depth > 0, out);
    if (!BsxIsSuccess(code)) return code;
    return out->size() == before ? FILE_W_NOMATCH : code;
  }

  // The first directory level holding a wildcard is listed in its parent;
  // each matching directory is searched for the rest of the pattern.
  const std::size_t wild = dir.find_first_of("*?");
  const std::size_t level_start =
      dir.rfind('/', wild) == std::string::npos ? 0 : dir.rfind('/', wild) + 1;
  const std::size_t level_end = dir.find('/', wild);
  const std::string parent = level_start == 0 ? "./" : dir.substr(0, level_start);
  const std::string level = dir.substr(level_start, level_end - level_start);
  const std::string rest = dir.substr(level_end + 1);
  if (depth > kMaxDepth) return FILE_E_SYNTAX;

  std::vector<std::string> matches;
  BsxResult code = ListOne(parent, level, depth > 0, &matches);
  if (!BsxIsSuccess(code)) return code;
  const std::size_t before = out->size();
  for (const std::string& m : matches) {
    if (!IsDirectory(m)) continue;
    const std::string sub = m + "/" + rest + name;
    const BsxResult r = GetList(sub, out, depth + 1);
    if (r == FILE_W_NOMATCH) continue;
    if (!BsxIsSuccess(r)) return r;
    if (r != BSX_NORMAL) code = r;
  }
  return out->size() == before ? FILE_W_NOMATCH : code;
}

void FreeChain(FileListElement* e) {
  while (e) {
    FileListElement* next = e->next;
    if (StrFreeF2(&e->name, __FILE__, __LINE__) != 0)
      DbgPrintMessage(10,
                      "File_Ifreelist(): could not StrFree() list element filename.\n Filename: "
                      "%s, Error code: %d",
                      BsxUtil_GetHexPointerString(e->name), static_cast<int>(GetBSXresult()));
    MemFreeF2(&e, __FILE__, __LINE__);
    e = next;
  }
}

void FreeVector(char** v, int n) {
  if (!v) return;
  for (int i = 0; i < n; ++i) StrFreeF2(&v[i], __FILE__, __LINE__);
  MemFreeF2(&v, __FILE__, __LINE__);
}

}  // namespace

int FileGetList(const char* pattern, FileList** list, int* count) {
  if (list) *list = nullptr;
  if (count) *count = 0;
  if (!pattern || !list) return BsxReturn(FILE_E_SYNTAX);
  std::vector<std::string> names;
  const BsxResult code = GetList(pattern, &names, 0);
  if (!BsxIsSuccess(code)) return BsxReturn(code);
  auto* header = static_cast<FileList*>(MemAlloc0F2(sizeof(FileList), __FILE__, __LINE__));
  if (!header) {
    DbgPrintMessage(10, "File_Igetlist(): out of memory.");
    return BsxReturn(FILE_E_NOMEM);
  }
  FileListElement** tail = &header->first;
  for (const std::string& n : names) {
    auto* e =
        static_cast<FileListElement*>(MemAlloc0F2(sizeof(FileListElement), __FILE__, __LINE__));
    if (e) e->name = StrNewF2(n.c_str(), __FILE__, __LINE__);
    if (!e || !e->name) {
      DbgPrintMessage(10, "File_Iunixdoslist(): out of memory.");
      if (e) MemFreeF2(&e, __FILE__, __LINE__);
      FreeChain(header->first);
      MemFreeF2(&header, __FILE__, __LINE__);
      return BsxReturn(FILE_E_NOMEM);
    }
    *tail = e;
    tail = &e->next;
  }
  header->current = header->first;
  *list = header;
  if (count) *count = static_cast<int>(names.size());
  return BsxReturn(code);
}

int FileGetFirst(FileList** list, const char** name) {
  if (!list || !*list || !(*list)->first) return BsxReturn(FILE_W_NOMORE);
  (*list)->current = (*list)->first;
  if (name) *name = (*list)->current->name;
  return BsxReturn(BSX_NORMAL);
}

int FileGetNext(FileList** list, const char** name) {
  if (!list || !*list || !(*list)->current) return BsxReturn(FILE_W_NOMORE);
  (*list)->current = (*list)->current->next;
  if (!(*list)->current) return BsxReturn(FILE_W_NOMORE);
  if (name) *name = (*list)->current->name;
  return BsxReturn(BSX_NORMAL);
}

int FileFreeList(FileList** list) {
  if (!list || !*list) return 0;
  FreeChain((*list)->first);
  if (MemFreeF2(list, __FILE__, __LINE__) != 0)
    DbgPrintMessage(10, "FileFreeList(): could not MemFree() list header.\n Header: %s",
                    BsxUtil_GetHexPointerString(*list));
  *list = nullptr;
  return 0;
}

int ParaExpandArgv(int* argc, char*** argv) {
  if (!argc || !argv || *argc < 0 || (*argc > 0 && !*argv)) return BsxReturn(PARAM_E_EXPAND);
  std::vector<std::string> result;
  bool replaced = false;
  for (int i = 0; i < *argc; ++i) {
    const char* arg = (*argv)[i] ? (*argv)[i] : "";
    if (!std::strpbrk(arg, "*?%")) {
      result.emplace_back(arg);
      continue;
    }
    std::vector<std::string> names;
    const BsxResult code = GetList(arg, &names, 0);
    if (code == FILE_W_NOMATCH || (BsxIsSuccess(code) && names.empty())) {
      result.emplace_back(arg);
      continue;
    }
    if (!BsxIsSuccess(code)) return BsxReturn(PARAM_E_EXPAND);
    result.insert(result.end(), names.begin(), names.end());
    replaced = true;
  }
  if (!replaced) return BsxReturn(PARAM_I_NOEXPAND);
  const int n = static_cast<int>(result.size());
  auto** v = static_cast<char**>(
      MemAlloc0F2(sizeof(char*) * static_cast<std::size_t>(n + 1), __FILE__, __LINE__));
  if (!v) return BsxReturn(PARAM_E_EXPAND);
  for (int i = 0; i < n; ++i) {
    v[i] = StrNewF2(result[static_cast<std::size_t>(i)].c_str(), __FILE__, __LINE__);
    if (!v[i]) {
      FreeVector(v, i);
      return BsxReturn(PARAM_E_EXPAND);
    }
  }
  *argc = n;
  *argv = v;
  return BsxReturn(BSX_NORMAL);
}
