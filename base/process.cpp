/*
 * Starts programs through posix_spawnp, waits for, tests and kills them, and remembers one program
 * name and directory. A command line becomes words in PrcSplitCommandLine, and PrcSpawnCmd passes
 * pointers to those words on to PrcSpawn. The remembered name and directory are two strings shared
 * by the whole process: BaseGetMyName has Record fill them and then copies them out, so a later
 * call with a null path still finds them.
 */
#include "base/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/dbg.h"
#include "base/fname.h"
#include "base/host.h"

extern char** environ;

namespace {

std::string g_my_name;
std::string g_my_directory;

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A null buffer is skipped before its size is looked at. With size 5, "korvel" becomes "korv" plus
// the zero, and the code turns into BASE_W_TRUNCATED, while the return value stays 0.
int Copy(const std::string& s, char* buffer, int size, BsxResult* code) {
  if (!buffer) return 0;
  if (size < 1 || size > 63000) {
    *code = BASE_E_PARAM;
    return -1;
  }
  const size_t n = std::min(s.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  if (n < s.size() && *code == BSX_NORMAL) *code = BASE_W_TRUNCATED;
  return 0;
}

// The absolute form of a directory, with a trailing "/".
bool Absolute(const std::string& dir, std::string* out) {
  std::vector<char> buffer(4096);
  std::strncpy(buffer.data(), dir.c_str(), buffer.size() - 1);
  if (FlnAbsolutePath(buffer.data(), static_cast<int>(buffer.size())) != 0) return false;
  *out = buffer.data();
  if (out->empty() || out->back() != '/') *out += '/';
  return true;
}

// A path with a separator is taken as given, without a look whether the file exists: "/opt/x/prog"
// gives "/opt/x/" and "prog". Only a bare name is searched for.
bool Record(const std::string& path) {
  const size_t sep = path.find_last_of("/\\");
  std::string name, dir;
  if (sep != std::string::npos) {
    dir = path.substr(0, sep + 1);
    name = path.substr(sep + 1);
    for (char& c : dir)
      if (c == '\\') c = '/';
  } else if (IsFile(path)) {
    dir = "./";
    name = path;
  } else {
    const char* env = std::getenv("PATH");
    const std::string search = env ? env : "";
    size_t start = 0;
    // The bound is inclusive so that an empty entry behind a last colon is visited too; an empty
    // entry stands for the current directory.
    while (start <= search.size()) {
      size_t end = search.find(':', start);
      if (end == std::string::npos) end = search.size();
      std::string entry = search.substr(start, end - start);
      if (entry.empty()) entry = ".";
      if (entry.back() != '/') entry += '/';
      if (IsFile(entry + path)) {
        dir = entry;
        name = path;
        break;
      }
      start = end + 1;
    }
    if (name.empty()) {
      SetBSXresult(BASE_F_NOTFOUND);
      return false;
    }
  }
  if (name.empty() || name.size() > 255 || !Absolute(dir, &g_my_directory)) {
    SetBSXresult(BASE_F_NOTFOUND);
    return false;
  }
  g_my_name = name;
  return true;
}

}  // namespace

int PrcSpawn(const char* const* argv, int flags, int* pid) {
  if (pid) *pid = -1;
  if (!argv || !argv[0] || !*argv[0]) return BsxReturn(PROC_E_SPAWN);
  DbgPrintMessage(10, "PrcSpawn(%s)", argv[0]);
  pid_t child = -1;
  const int err =
      posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (err != 0) {
    DbgLogSyserror(10, err, "PrcSpawn(): cannot start %s", argv[0]);
    return BsxReturn(PROC_E_SPAWN);
  }
  // Without PRC_WAIT an ended child stays a zombie until PrcExists or PrcKill collects it.
  if (!(flags & PRC_WAIT)) {
    if (pid) *pid = static_cast<int>(child);
    return BsxReturn(BSX_NORMAL);
  }
  int status = 0;
  pid_t r;
  // A signal handler can interrupt the wait; without the retry a program that did start would be
  // reported as not started.
  do {
    r = waitpid(child, &status, 0);
  } while (r < 0 && errno == EINTR);
  if (r != child) return BsxReturn(PROC_E_SPAWN);
  // posix_spawnp reports a program that cannot be executed as exit code 127.
  const int code = WIFEXITED(status)     ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : -1;
  if (pid) *pid = code;
  return BsxReturn(BSX_NORMAL);
}

int PrcSplitCommandLine(const char* command_line, std::vector<std::string>* argv) {
  argv->clear();
  if (!command_line) return BsxReturn(PROC_E_SPAWN);
  const char* p = command_line;
  while (*p == ' ' || *p == '\t') ++p;
  if (std::strlen(p) > 1999) return BsxReturn(PROC_E_SPAWN);
  std::vector<std::string> words;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string word;
    // A quote counts only at the start of a word, and the closing one ends the word: a"b c" gives
    // a"b and c", while "a b"c gives a b and c.
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') word += *p++;
      if (*p == '"') ++p;
    } else {
      while (*p && *p != ' ' && *p != '\t') word += *p++;
    }
    words.push_back(word);
  }
  if (words.empty() || words.size() > 19) return BsxReturn(PROC_E_SPAWN);
  // FlnEvaluatePath expands in place, so the program word moves to an array with room to grow, at
  // most 259 characters.
  char program[260];
  if (words[0].size() >= sizeof program) return BsxReturn(PROC_E_SPAWN);
  std::strcpy(program, words[0].c_str());
  if (FlnEvaluatePath(program, sizeof program) != 0) return BsxReturn(PROC_E_SPAWN);
  words[0] = program;
  *argv = std::move(words);
  return BsxReturn(BSX_NORMAL);
}

int PrcSpawnCmd(const char* command_line, int flags, int* pid) {
  if (pid) *pid = -1;
  if (command_line) {
    const char* p = command_line;
    while (*p == ' ' || *p == '\t') ++p;
    DbgPrintMessage(10, "PrcSpawnCmd(%s)", p);
  }
  std::vector<std::string> words;
  if (PrcSplitCommandLine(command_line, &words) != 0) return -1;
  std::vector<const char*> argv;
  // The pointers lead into the strings of words, which must stay unchanged until PrcSpawn returns.
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  return PrcSpawn(argv.data(), flags, pid);
}

int PrcExists(int pid) {
  SetBSXresult(BSX_NORMAL);
  if (pid <= 0) return 0;
  int status = 0;
  // This collects an ended child, so its exit status is gone afterwards and the system may give
  // the identifier to another process.
  const pid_t r = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  if (r == pid) return 0;  // a child of ours that has ended, now reaped
  if (r == 0) return 1;    // a child of ours still running
  // Signal 0 sends nothing and only tests for the process; EPERM means it exists but may not be
  // signalled from here.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM ? 1 : 0;
}

int PrcKill(int pid) {
  if (pid <= 0) return BsxReturn(PROC_E_BADPID);
  if (kill(static_cast<pid_t>(pid), SIGKILL) != 0) {
    if (errno == ESRCH) return BsxReturn(BSX_NORMAL);
    return BsxReturn(PROC_E_KILL);
  }
  int status = 0;
  // A killed child is waited for until it has ended; for a process that is no child of ours the
  // call fails at once.
  waitpid(static_cast<pid_t>(pid), &status, 0);  // reaps a child of ours
  return BsxReturn(BSX_NORMAL);
}

int BaseGetMyName(const char* path, char* name, int name_size, char* directory,
                  int directory_size) {
  if (path) {
    const std::string old_name = g_my_name, old_directory = g_my_directory;
    g_my_name.clear();
    g_my_directory.clear();
    if (!Record(path)) {
      g_my_name = old_name;
      g_my_directory = old_directory;
      return -1;
    }
  }
  BsxResult code = BSX_NORMAL;
  if ((name || directory) && g_my_name.empty()) return BsxReturn(BASE_F_NOTAVAIL);
  if (Copy(g_my_name, name, name_size, &code) != 0 ||
      Copy(g_my_directory, directory, directory_size, &code) != 0)
    return BsxReturn(code);
  return BsxReturn(code);
}
