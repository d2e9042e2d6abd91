#include "misc/cfg_handler.h"

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <list>
#include <string>

#include "base/file_detail.h"
#include "base/fname.h"
#include "misc/anthro/nation_info.h"
#include "misc/cfg_internal.h"

namespace {

constexpr std::size_t kHandlerNameLength = 100;
constexpr std::size_t kStoredNameLength = 30;
constexpr int kSectionBufferSize = 100000;

struct CfgHandler {
  std::string name;
  int kind;
  CfgWriter writer;
  CfgReader reader;
};

struct CfgStoredSection {
  std::string name;
  std::string text;
};

struct State {
  std::list<CfgHandler> handlers;      // registration order
  std::list<CfgStoredSection> stored;  // newest first
  int version = 0;
  int revision = 0;
  bool loading = false;
  int write_type = 0;
  int read_type = 0;
  int user_type = 0;
  bool user_type_known = false;
  CfgLoadReport report;
};

State& state() {
  static State* s = new State;  // lives to the end of the process
  return *s;
}

bool sameName(const std::string& a, const char* b, std::size_t n) {
  return std::strncmp(a.c_str(), b, n) == 0;
}

CfgHandler* findHandler(const char* name) {
  for (CfgHandler& h : state().handlers)
    if (sameName(h.name, name, kHandlerNameLength)) return &h;
  return nullptr;
}

std::list<CfgStoredSection>::iterator findStored(const char* name) {
  auto& stored = state().stored;
  for (auto it = stored.begin(); it != stored.end(); ++it)
    if (sameName(it->name, name, kStoredNameLength)) return it;
  return stored.end();
}

// The number plus 0.5 truncated, bounded to the range of int.
int roundedInt(double value) {
  double v = value + 0.5;
  if (!(v > INT_MIN)) return INT_MIN;
  if (!(v < INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

double numberOf(const char* buffer) {
  double value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

// Reads `keyword` (any case) "=" number into *value.
bool readHeaderNumber(const char* keyword, double* value) {
  char token[CFG_TOKEN_BUFFER_SIZE];
  if (CFG_GetToken(token) != CFG_TOKEN_WORD || strcasecmp(token, keyword) != 0) return false;
  if (CFG_GetToken(token) != CFG_TOKEN_EQUALS) return false;
  if (CFG_GetToken(token) != CFG_TOKEN_NUMBER) return false;
  *value = numberOf(token);
  return true;
}

// Ends a load: the flag is cleared and the file closed.  A failed load
// notes the line where it stopped.
int endLoad(int code) {
  State& s = state();
  s.report.code = code;
  if (code != 0 && code != 1 && s.report.line == 0) s.report.line = CFG_TokenLine();
  if (code == 0) s.report.section.clear();
  s.loading = false;
  CFG_CloseFile();
  return code;
}

int loadSections(int early) {
  State& s = state();
  char token[CFG_TOKEN_BUFFER_SIZE];
  std::string body;
  for (;;) {
    int kind = CFG_GetToken(token);
    if (kind == CFG_TOKEN_EOF) return CFG_ScanFailed() ? 2 : 0;
    if (kind != CFG_TOKEN_WORD || strcasecmp(token, "SECTION") != 0) return 2;
    if (CFG_GetToken(token) != CFG_TOKEN_STRING) return 2;
    const std::string name = token;
    s.report.section = name;
    s.report.sectionLine = CFG_TokenLine();

    CfgHandler* handler = findHandler(name.c_str());
    if (handler) {
      const bool suits = handler->kind == CFG_KIND_BOTH ||
                         (s.read_type == 0 && handler->kind == CFG_KIND_PUBLIC) ||
                         (s.read_type == 1 && handler->kind == CFG_KIND_PRIVATE);
      if (suits && handler->reader) {
        if (int code = handler->reader(early)) {
          // Where the reader stopped, and whether the file ended there.
          s.report.line = CFG_TokenLine();
          s.report.endedInside = CFG_GetToken(token) == CFG_TOKEN_EOF && !CFG_ScanFailed();
          return code;
        }
        if (CFG_ScanFailed()) return 2;
        s.report.applied.push_back(name);
        s.report.section.clear();
        continue;
      }
      if (cfg_detail::scanUntil(CFG_TOKEN_WORD, "ENDSECTION", &body, kSectionBufferSize) != 0)
        return 2;
      s.report.section.clear();
      continue;
    }
    // A section no module reads (a misspelt name, or one of another
    // version) is kept for the file written back, and said so: its
    // settings are not applied.
    try {
      s.report.notes.push_back(CfgLoadReport::Note{
          s.report.sectionLine, "the section \"" + name +
                                    "\" is not one this program reads; its settings were "
                                    "skipped"});
    } catch (const std::bad_alloc&) {
      return 3;
    }
    auto stored = findStored(name.c_str());
    if (stored == s.stored.end()) {
      try {
        s.stored.push_front(CfgStoredSection{name, std::string()});
      } catch (const std::bad_alloc&) {
        return 3;
      }
      stored = s.stored.begin();
    }
    stored->text.clear();
    // Every byte of the body is kept, NUL bytes inside strings too: the text
    // is written back as it was collected.
    if (cfg_detail::scanUntil(CFG_TOKEN_WORD, "ENDSECTION", &body, kSectionBufferSize) != 0)
      return 2;
    try {
      stored->text = body;
    } catch (const std::bad_alloc&) {
      return 3;
    }
    s.report.section.clear();
  }
}

// The login name of the process's user (at most 500 characters), or empty.
std::string loginName() {
  const struct passwd* pw = getpwuid(getuid());
  if (!pw || !pw->pw_name || std::strlen(pw->pw_name) > 500) return std::string();
  return pw->pw_name;
}

int computeUserType() {
  const std::string login = loginName();
  if (login.empty()) return 0;
  char path[501] = "%KORVEL_RT_PROFILE%/runtime/instuser.log";
  if (FlnEvaluatePath(path, sizeof path) != 0 || FlnStandardize(path, sizeof path) != 0) return 0;
  // The first user to ask becomes the installing user.
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) {
    bool ok = write(fd, login.data(), login.size()) == static_cast<ssize_t>(login.size());
    ok = close(fd) == 0 && ok;
    return ok ? 1 : 0;
  }
  if (errno != EEXIST) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  char line[501] = {};
  in.read(line, 500);
  std::string first(line, static_cast<std::size_t>(in.gcount()));
  first = first.substr(0, first.find_first_of("\t\r\n"));
  if (first.empty()) return 0;
  return strcasecmp(first.c_str(), login.c_str()) == 0 ? 1 : 0;
}

// Writes the whole file into `file`; 0 or the first writer's code.
int writeConfiguration(std::FILE* file, int writeType) {
  State& s = state();
  std::fprintf(file, "%s\n", "KORVEL_CONFIGURATION_FILE");
  std::fprintf(file, "VERSION = %d\nREVISION = %d\n", 3, 9);
  std::fprintf(file, "PUBLIC = %d\n", writeType == 0 ? 1 : 0);
  for (const CfgStoredSection& section : s.stored) {
    std::fprintf(file, "SECTION \"%s\"", section.name.c_str());
    std::fwrite(section.text.data(), 1, section.text.size(), file);
    std::fprintf(file, "ENDSECTION\n");
  }
  s.write_type = writeType;
  for (const CfgHandler& h : s.handlers) {
    if ((h.kind == CFG_KIND_PUBLIC && writeType == 1) ||
        (h.kind == CFG_KIND_PRIVATE && writeType == 0))
      continue;
    std::fprintf(file, "SECTION \"%s\"\n", h.name.c_str());
    int code = h.writer ? h.writer(file) : 0;
    std::fprintf(file, "ENDSECTION\n");
    if (code) return code;
  }
  return 0;
}

// The regular file at `path` becomes (a second name of) "<path>.bak",
// replacing an older backup in one step; a copy where the file system has
// no second names.  Nothing happens when there is no file.
void keepBackup(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::string backup = path + ".bak";
  std::string temp;
  const int fd = file_detail::CreateBeside(backup, &temp);
  if (fd < 0) return;
  close(fd);
  unlink(temp.c_str());
  bool ok = link(path.c_str(), temp.c_str()) == 0;
  if (!ok) {
    std::ifstream in(path, std::ios::binary);
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    std::copy(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
              std::ostreambuf_iterator<char>(out));
    out.flush();
    ok = in && out;
  }
  if (!ok || rename(temp.c_str(), backup.c_str()) != 0) unlink(temp.c_str());
}

}  // namespace

void cfg_detail::reset() {
  CFG_CloseFile();
  state() = State();
}

extern "C" {

int CFG_LoadConfiguration(const char* path, int early) {
  State& s = state();
  s.report = CfgLoadReport{};
  errno = 0;
  if (CFG_OpenFile(path) != 0) {
    s.report.code = 1;
    s.report.openErrno = errno;
    return 1;
  }
  s.loading = true;
  char token[CFG_TOKEN_BUFFER_SIZE];
  s.report.inHeader = true;
  if (CFG_GetToken(token) != CFG_TOKEN_WORD || std::strcmp(token, "KORVEL_CONFIGURATION_FILE") != 0)
    return endLoad(2);
  double version, revision, is_public;
  if (!readHeaderNumber("VERSION", &version) || !readHeaderNumber("REVISION", &revision) ||
      !readHeaderNumber("PUBLIC", &is_public))
    return endLoad(2);
  s.report.inHeader = false;
  s.version = roundedInt(version);
  s.revision = roundedInt(revision);
  s.read_type = is_public == 0.0 ? 1 : 0;
  return endLoad(loadSections(early));
}

int CFG_SaveConfiguration(const char* path, int writeType) {
  if (!path || !*path) return 4;
  // A link keeps pointing at the file: the file it names is replaced.
  std::string target = path;
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path, nullptr)) {
      target = real;
      std::free(real);
    }
  }
  std::string temp;
  const int fd = file_detail::CreateBeside(target, &temp);
  if (fd < 0) return 4;
  std::FILE* file = fdopen(fd, "w");
  if (!file) {
    close(fd);
    file_detail::CommitBeside(temp, target, false);
    return 4;
  }
  int code = writeConfiguration(file, writeType);
  bool ok = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
  int error = ok ? 0 : errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (code == 0 && !ok) {
    code = 4;
    file_detail::NoteWriteFailure(target, error);  // for the caller's message
  }
  // The file written holds the settings, not the earlier file's comments and
  // layout: the earlier file stays as "<name>.bak".
  if (code == 0) keepBackup(target);
  if (!file_detail::CommitBeside(temp, target, code == 0) && code == 0) code = 4;
  return code;
}

int CFG_RegisterCfgHandler(const char* name, int kind, CfgWriter writer, CfgReader reader) {
  if (!name) return 3;
  if (findHandler(name)) return 5;
  State& s = state();
  try {
    s.handlers.push_back(CfgHandler{name, kind, writer, reader});
  } catch (const std::bad_alloc&) {
    return 3;
  }
  auto stored = findStored(name);
  if (stored != s.stored.end()) s.stored.erase(stored);
  return 0;
}

int CFG_GetCfgFileVersion(int* version, int* revision) {
  const State& s = state();
  if (!s.loading) return 6;
  if (version) *version = s.version;
  if (revision) *revision = s.revision;
  return 0;
}

void CFG_NoteProblem(const char* text) {
  State& s = state();
  if (!s.loading || !text) return;
  s.report.notes.push_back(CfgLoadReport::Note{CFG_TokenLine(), text});
}

int CFG_GetWriteType() { return state().write_type; }

int CFG_GetWriteType4Reading() { return state().read_type; }

int CFG_GetUserType() {
  State& s = state();
  if (!s.user_type_known) {
    s.user_type = computeUserType();
    s.user_type_known = true;
  }
  return s.user_type;
}

int Check_Ratio(double* ratio, const double* first, const double* second) {
  if (ratio == nullptr) return 8;
  *ratio = -1.0;
  if (first == nullptr || second == nullptr) return 8;
  tModelDefaults* defaults = nullptr;
  if (KAE_GetModellDataAdress(&defaults) != 0 || defaults == nullptr) return 8;
  const double value = *first == 0.0 ? 0.0 : *second / *first;
  if (value <= defaults->ratioLow || value >= defaults->ratioHigh) {
    *ratio = value;
    return 8;
  }
  return 0;
}

}  // extern "C"

const CfgLoadReport& CFG_LastLoadReport() { return state().report; }
