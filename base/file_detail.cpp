/*
 * Replaces files in one step and cleans up after runs that were killed. A write resolves links,
 * creates a temporary file beside the target, fills it and renames it into place; the temporary
 * name carries the process's owner tag, and the folder is noted in a per-process list in the
 * temporary directory. A later start reads the lists of owners that no longer run and removes what
 * they left. The last write failure is kept per thread until it is taken, while the noted folders
 * are shared between threads under a mutex.
 */
#include "base/file_detail.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <vector>

namespace file_detail {

namespace {

// The start of process `pid` in clock ticks since boot (field 22 of its
// stat line); false when it cannot be read.
bool StartOf(const std::string& pid, unsigned long long* start, int* error) {
  std::ifstream in("/proc/" + pid + "/stat");
  if (!in) {
    *error = errno;
    return false;
  }
  std::string line;
  std::getline(in, line);
  // The command name in parentheses may itself hold spaces and ')', so counting starts behind the
  // last one; the next field is number 3.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) {
    *error = EINVAL;
    return false;
  }
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int k = 3; k <= 22; ++k)
    if (!(fields >> field)) {
      *error = EINVAL;
      return false;
    }
  char* end = nullptr;
  *start = std::strtoull(field.c_str(), &end, 10);
  if (end == field.c_str() || *end != '\0') {
    *error = EINVAL;
    return false;
  }
  return true;
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool Unique(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The owner tag of a temporary file's name ("<name>.~<pid>-<start>-XXXXXX"
// or "<stem>.~<pid>-<start>-XXXXXX.<ext>"); false for any other name.
bool TemporaryOwner(const std::string& name, std::string* tag) {
  // The original name may contain ".~" too, so each occurrence is tried. "a.~b.~42-900-AbC123"
  // fails at the first, since "b.~42" is no number, and gives "42-900" at the second.
  for (std::size_t at = name.find(".~"); at != std::string::npos; at = name.find(".~", at + 1)) {
    const std::size_t first = name.find('-', at + 2);
    if (first == std::string::npos) continue;
    const std::size_t second = name.find('-', first + 1);
    if (second == std::string::npos) continue;
    const std::string pid = name.substr(at + 2, first - at - 2);
    const std::string start = name.substr(first + 1, second - first - 1);
    if (!AllDigits(pid) || !AllDigits(start) || second + 7 > name.size()) continue;
    bool unique = true;
    for (std::size_t k = second + 1; k < second + 7; ++k) unique = unique && Unique(name[k]);
    const std::size_t after = second + 7;
    if (!unique || (after != name.size() && name[after] != '.')) continue;
    *tag = pid + "-" + start;
    return true;
  }
  return false;
}

// ListName builds names from these and ClearLeftovers recognises them by the same pieces, so a
// change leaves lists written under the old names unfound.
constexpr const char* kListPrefix = "korvel_writes_";
constexpr const char* kListSuffix = ".list";
// Folders of a run's own in TEMP: an export's converter files, and what the
// IGES reader's child hands back.
constexpr const char* kRunFolderPrefixes[] = {"korvel_export_", "korvel_igesread_"};

// The length of the run-folder prefix `n` begins with, or 0.
std::size_t RunFolderPrefix(const std::string& n) {
  for (const char* prefix : kRunFolderPrefixes)
    if (n.compare(0, std::strlen(prefix), prefix) == 0) return std::strlen(prefix);
  return 0;
}

std::string ListName(const std::string& temp_dir, const std::string& tag) {
  return temp_dir + "/" + kListPrefix + tag + kListSuffix;
}

std::mutex g_noteMutex;
// This process's list, named once: where its first note went.
std::string g_listPath;
std::set<std::string>& NotedFolders() {
  static std::set<std::string> folders;
  return folders;
}

// Notes the folder of `path` in this process's list, once.
void NoteFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  // The list is read by another process with a working directory of its own, so an absolute folder
  // is needed. A folder that cannot be resolved is not noted.
  char* real = realpath(folder.c_str(), nullptr);
  if (real == nullptr) return;
  const std::string absolute = real;
  std::free(real);
  std::lock_guard<std::mutex> lock(g_noteMutex);
  // This call constructs the set before atexit registers the handler, so the set still exists when
  // ForgetOwnFolders runs at exit.
  if (!NotedFolders().insert(absolute).second) return;
  // A normal end removes the list (its temporary files are gone by then).
  static const bool forget = std::atexit(ForgetOwnFolders) == 0;
  (void)forget;
  const int saved = errno;
  if (g_listPath.empty()) g_listPath = ListName(TemporaryDirectory(), OwnerTag());
  const int fd = open(g_listPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const std::string line = absolute + "\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      // A list that could not be written only means a later start may not
      // find a file this run leaves when it is killed.
    }
    close(fd);
  }
  errno = saved;
}

// Collects the names before the caller removes anything, so deletions do not disturb the directory
// scan. A folder that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return names;
}

// Removes the temporary files of gone owners in `folder` (of `only` when
// not empty); the number removed.
int ClearFolder(const std::string& folder, const std::string& only) {
  int removed = 0;
  for (const std::string& n : Entries(folder)) {
    std::string tag;
    if (!TemporaryOwner(n, &tag) || (!only.empty() && tag != only)) continue;
    if (!OwnerGone(tag)) continue;
    const std::string full = folder + "/" + n;
    // lstat judges the entry itself: a symbolic link with a fitting name is no regular file and
    // stays.
    struct stat st;
    if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        unlink(full.c_str()) == 0)
      ++removed;
  }
  return removed;
}

// Kept per thread, so parallel writers do not report each other's failures. Error 0 means nothing
// is noted, which is why NoteWriteFailure stores EIO in its place.
thread_local std::string t_failedPath;
thread_local int t_failedError = 0;

}  // namespace

void NoteWriteFailure(const std::string& path, int error) {
  t_failedPath = path;
  t_failedError = error != 0 ? error : EIO;
}

std::string TakeWriteFailure(const std::string& path) {
  if (t_failedError == 0 || t_failedPath != path) return "";
  // Worded before the clearing, because the overload below passes t_failedPath itself as `path`.
  const std::string text = WriteFailure(path, t_failedError);
  t_failedPath.clear();
  t_failedError = 0;
  return text;
}

std::string TakeWriteFailure(std::string* path) {
  if (t_failedError == 0) return "";
  *path = t_failedPath;
  return TakeWriteFailure(t_failedPath);
}

const std::string& OwnerTag() {
  static const std::string tag = [] {
    const std::string pid = std::to_string(static_cast<long>(getpid()));
    unsigned long long start = 0;
    int error = 0;
    StartOf("self", &start, &error);
    return pid + "-" + std::to_string(start);
  }();
  return tag;
}

bool OwnerGone(const std::string& tag) {
  const std::size_t dash = tag.find('-');
  if (dash == std::string::npos) return false;
  const std::string pid = tag.substr(0, dash);
  const std::string start = tag.substr(dash + 1);
  if (!AllDigits(pid) || !AllDigits(start)) return false;
  if (tag == OwnerTag()) return false;
  unsigned long long running = 0;
  int error = 0;
  if (!StartOf(pid, &running, &error)) {
    // Gone only when the process table can be read at all.
    unsigned long long own = 0;
    int ignored = 0;
    return error == ENOENT && StartOf("self", &own, &ignored);
  }
  // The id alone proves nothing: for "42-900", a running process 42 that started at tick 1500 is a
  // later one, so the owner is gone.
  return std::to_string(running) != start;
}

std::string TemporaryDirectory() {
  for (const char* n : {"TEMP", "TMPDIR"})
    if (const char* v = std::getenv(n); v != nullptr && *v != '\0') return NativeTrimmed(v);
  return "/tmp";
}

std::string WriteTarget(const std::string& path) {
  std::string target = path;
  // A chain of links is followed as the system does, to a bounded depth.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    // A link size may be reported as 0, hence PATH_MAX. The extra byte exposes a link that grew
    // after lstat: a full buffer may hold a cut name, so following stops there.
    std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = readlink(target.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) break;
    const std::string link(buffer.data(), static_cast<std::size_t>(n));
    if (link[0] == '/') {
      target = link;
    } else {
      // A relative link counts from the folder that holds it: "/a/b" leading to "c/d" gives
      // "/a/c/d".
      const std::size_t slash = target.rfind('/');
      target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
    }
  }
  if (target == path) return path;
  // The folder of the final file, written as the system finds it.
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return target;
  const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
  char* real = realpath(folder.c_str(), nullptr);
  if (real == nullptr) return target;
  std::string resolved = real;
  std::free(real);
  if (resolved.back() != '/') resolved += '/';
  return resolved + target.substr(slash + 1);
}

int CreateBeside(const std::string& original, std::string* temp_name, bool keep_extension) {
  // Resolving first puts the temporary file in the folder of the final target, since a rename
  // cannot cross file systems.
  const std::string path = WriteTarget(original);
  std::string name = path + ".~" + OwnerTag() + "-XXXXXX";
  int suffix = 0;
  if (keep_extension) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // A dot in a folder name or at the start of the file name is no extension. "out/part.igs"
    // gives "out/part.~42-900-XXXXXX.igs" with suffix 4, the number of characters mkostemps must
    // expect behind the X's.
    if (dot != std::string::npos && dot > base) {
      const std::string ext = path.substr(dot);
      name = path.substr(0, dot) + ".~" + OwnerTag() + "-XXXXXX" + ext;
      suffix = static_cast<int>(ext.size());
    }
  }
  // Noted before the file exists, so a run killed in between leaves no temporary file in a folder
  // it had not yet noted.
  NoteFolder(path);
  const int fd = mkostemps(&name[0], suffix, O_CLOEXEC);
  if (fd < 0) {
    // Noted under the caller's name, not the link target, because TakeWriteFailure compares with
    // that.
    NoteWriteFailure(original, errno);
    return -1;
  }
  struct stat st;
  mode_t mode;
  // mkostemps creates the file with mode 0600, which would otherwise survive the rename. A new
  // file gets 0666 less the umask, 0644 for 022; umask reports the old mask only by setting
  // another, so the mask is put back at once.
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(fd, mode) != 0) {
    const int error = errno;
    close(fd);
    unlink(name.c_str());
    NoteWriteFailure(original, error);
    errno = error;
    return -1;
  }
  *temp_name = name;
  return fd;
}

bool CommitBeside(const std::string& temp_name, const std::string& path, bool ok) {
  if (ok && std::rename(temp_name.c_str(), WriteTarget(path).c_str()) == 0) return true;
  // Saved before unlink can change it; with `ok` false this is the caller's errno, handed back
  // unchanged.
  const int error = errno;
  if (ok) NoteWriteFailure(path, error);
  unlink(temp_name.c_str());
  errno = error;
  return false;
}

int WriteBeside(const std::string& path, const void* data, std::size_t size) {
  std::string temp;
  const int fd = CreateBeside(path, &temp);
  if (fd < 0) return errno != 0 ? errno : EIO;
  int error = 0;
  const char* p = static_cast<const char*>(data);
  // write may take only part of the data, so `done` moves by what was taken; an interrupted call
  // is repeated and a zero result counts as EIO. With size 0 the loop does not run and the file
  // ends up empty.
  for (std::size_t done = 0; error == 0 && done < size;) {
    const ssize_t n = write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      error = n < 0 ? errno : EIO;
    else
      done += static_cast<std::size_t>(n);
  }
  // Synced before the rename, so that a crash does not leave the final name on data that never
  // reached the disk. EINVAL means the file does not support syncing and is passed over.
  if (error == 0 && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // Called after a failure as well, since it then removes the temporary file. The first error is
  // the one kept.
  if (!CommitBeside(temp, path, error == 0) && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) NoteWriteFailure(path, error);
  errno = error;
  return error;
}

std::string WriteFailure(const std::string& path, int error) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  switch (error) {
    case ENOENT:
      return "the folder " + folder + " does not exist";
    case ENOTDIR:
      return folder + " is not a folder";
    case EACCES:
    case EPERM:
      return "permission denied: you may not write in the folder " + folder;
    case EROFS:
      return "the folder " + folder + " is on a read-only file system";
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EFBIG:
      return "the file would be larger than this process may write";
    case EISDIR:
      return path + " is a folder";
    case ENAMETOOLONG:
      return "the name is too long";
    default: {
      std::string text = std::strerror(error);
      if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

std::string ReadProblem(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    const int error = errno;
    if (error != ENOENT) return WriteFailure(path, error);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      const std::string folder = path.substr(0, slash);
      struct stat dir;
      if (stat(folder.c_str(), &dir) != 0) return "the folder " + folder + " does not exist";
    }
    return "the file does not exist";
  }
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
  // O_NONBLOCK keeps the open of a pipe without a writer from waiting. The type is judged only
  // afterwards, so missing permission is reported first.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM) return "permission denied: you may not read it";
    return WriteFailure(path, error);
  }
  close(fd);
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_size == 0) return "it is empty";
  return "";
}

bool NoRegularFile(const std::string& path) {
  struct stat st;
  // An absent name, or one below something that is no folder, gives false: nothing is there to
  // refuse.
  if (stat(path.c_str(), &st) != 0) return errno != ENOENT && errno != ENOTDIR;
  return !S_ISREG(st.st_mode);
}

int ClearLeftovers(const std::string& temp_dir) {
  int removed = 0;
  for (const std::string& n : Entries(temp_dir)) {
    const std::size_t prefix = std::strlen(kListPrefix), suffix = std::strlen(kListSuffix);
    if (n.size() > prefix + suffix && n.compare(0, prefix, kListPrefix) == 0 &&
        n.compare(n.size() - suffix, suffix, kListSuffix) == 0) {
      const std::string tag = n.substr(prefix, n.size() - prefix - suffix);
      if (tag.find('-') == std::string::npos || !OwnerGone(tag)) continue;
      // Only a list of this user's runs (a shared temporary directory holds
      // others' too).
      struct stat st;
      if (lstat((temp_dir + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
          st.st_uid != geteuid())
        continue;
      std::ifstream in(temp_dir + "/" + n);
      std::string folder;
      while (std::getline(in, folder))
        if (!folder.empty() && folder[0] == '/') removed += ClearFolder(folder, tag);
      in.close();
      // The list goes last, so a cleanup that is interrupted can be repeated from it.
      if (unlink((temp_dir + "/" + n).c_str()) == 0) ++removed;
    } else if (const std::size_t prefix = RunFolderPrefix(n)) {
      // korvel_export_<pid>-<start>-XXXXXX, korvel_igesread_<pid>-<start>-XXXXXX
      const std::string rest = n.substr(prefix);
      // Cuts off the random part: "42-900-AbC123" leaves the tag "42-900".
      const std::size_t last = rest.rfind('-');
      if (last == std::string::npos) continue;
      const std::string tag = rest.substr(0, last);
      if (tag.find('-') == std::string::npos || !OwnerGone(tag)) continue;
      const std::string dir = temp_dir + "/" + n;
      struct stat st;
      if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
      for (const std::string& f : Entries(dir)) {
        const std::string full = dir + "/" + f;
        // Subfolders are not entered; one that remains makes rmdir fail, and the run folder then
        // stays and is not counted. Files removed here do not add to the count either.
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(full.c_str());
      }
      if (rmdir(dir.c_str()) == 0) ++removed;
    }
  }
  // Temporary files in the temporary directory itself, noted or not.
  removed += ClearFolder(temp_dir, "");
  return removed;
}

void ForgetOwnFolders() {
  std::lock_guard<std::mutex> lock(g_noteMutex);
  if (g_listPath.empty()) return;
  unlink(g_listPath.c_str());
  // Both are reset together: with the set left full, a later write in this process would skip
  // noting its folder and start no new list.
  g_listPath.clear();
  NotedFolders().clear();
}

}  // namespace file_detail
