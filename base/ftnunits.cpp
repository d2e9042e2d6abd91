#include "base/ftnunits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

namespace {

struct Unit {
  FILE* stream = nullptr;
  std::string name;
  bool sequential = true;
  bool owned = true;  // false for the standard streams
};

std::map<int, Unit>& Units() {
  static std::map<int, Unit> units;
  return units;
}

FILE*& Console() {
  static FILE* console = nullptr;
  return console;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return a == b;
}

// Connects unit 6 to FORT6 (or standard output) when nothing is open on it.
void ConnectUnit6() {
  auto& units = Units();
  if (units.count(6)) return;
  Unit u;
  const char* fort6 = std::getenv("FORT6");
  if (fort6 && *fort6) {
    u.stream = std::fopen(fort6, "w");
    u.name = fort6;
  }
  if (!u.stream) {
    u.stream = stdout;
    u.name.clear();
    u.owned = false;
  }
  units[6] = u;
}

}  // namespace

int FtnOpen(int unit, const std::string& name, const FtnOpenSpec& spec) {
  FtnClose(unit, 0);
  int flags = O_CLOEXEC;
  switch (spec.action) {
    case FtnOpenSpec::kRead:
      flags |= O_RDONLY;
      break;
    case FtnOpenSpec::kWrite:
      flags |= O_WRONLY | O_TRUNC;
      break;
    default:
      flags |= O_RDWR;
      break;
  }
  if (spec.status == FtnOpenSpec::kNew)
    flags |= O_CREAT | O_EXCL;
  else if (spec.status == FtnOpenSpec::kUnknown && spec.action != FtnOpenSpec::kRead)
    flags |= O_CREAT;
  int fd = open(name.c_str(), flags, 0666);
  if (fd < 0 && spec.status == FtnOpenSpec::kUnknown && spec.action == FtnOpenSpec::kReadWrite &&
      errno == EACCES) {
    fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return errno ? errno : EIO;
  const char* mode = spec.action == FtnOpenSpec::kRead    ? "r"
                     : spec.action == FtnOpenSpec::kWrite ? "w"
                                                          : "r+";
  if ((flags & O_ACCMODE) == O_RDONLY) mode = "r";
  FILE* f = fdopen(fd, mode);
  if (!f) {
    int err = errno ? errno : EIO;
    close(fd);
    return err;
  }
  Unit u;
  u.stream = f;
  u.name = name;
  u.sequential = !spec.direct;
  Units()[unit] = u;
  return 0;
}

int FtnClose(int unit, int disposition) {
  auto& units = Units();
  auto it = units.find(unit);
  if (it == units.end()) return 0;
  Unit u = it->second;
  units.erase(it);
  int err = 0;
  if (u.owned && u.stream && std::fclose(u.stream) != 0) err = errno ? errno : EIO;
  if (!u.owned && u.stream) std::fflush(u.stream);
  if (disposition == 2 && u.owned && !u.name.empty() && unlink(u.name.c_str()) != 0 && !err)
    err = errno ? errno : EIO;
  return err;
}

bool FtnIsOpen(int unit) { return unit == 5 || unit == 6 || Units().count(unit) != 0; }

bool FtnInquireFile(const std::string& name, int* unit, bool* sequential) {
  for (const auto& [number, u] : Units()) {
    if (!u.owned || u.name.empty() || !SameFile(u.name, name)) continue;
    if (unit) *unit = number;
    if (sequential) *sequential = u.sequential;
    return true;
  }
  return false;
}

int FtnRewind(int unit) {
  FILE* f = FtnStream(unit);
  if (!f) return EBADF;
  std::fflush(f);
  if (f == stdout || f == stdin) return 0;
  return std::fseek(f, 0, SEEK_SET) == 0 ? 0 : (errno ? errno : EIO);
}

FILE* FtnStream(int unit) {
  if (unit == 6) ConnectUnit6();
  auto& units = Units();
  auto it = units.find(unit);
  if (it != units.end()) return it->second.stream;
  if (unit == 5) return stdin;
  return nullptr;
}

FILE* FtnConsole() {
  FILE*& console = Console();
  if (!console) {
    const char* name = std::getenv("FOR_PRINT");
    if (name && *name) console = std::fopen(name, "w");
    if (!console) console = stdout;
  }
  return console;
}

int FtnWriteLine(int unit, const std::string& line) {
  FILE* f = FtnStream(unit);
  if (!f) return 1;
  if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) return 1;
  if (std::fputc('\n', f) == EOF) return 1;
  return std::fflush(f) == 0 ? 0 : 1;
}

void FtnCloseAll() {
  auto& units = Units();
  while (!units.empty()) FtnClose(units.begin()->first, 0);
  FILE*& console = Console();
  if (console && console != stdout) std::fclose(console);
  console = nullptr;
}
