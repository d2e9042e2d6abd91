#include "ngkernel/model_foundation/base_mechanisms/io/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ext/stdio_filebuf.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "base/host.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"

namespace NSModelFoundation {

namespace {

// Level names and switches live apart from the log object, so that levels
// registered while the library loads keep their identifiers when the log
// starts later or again.  Never freed: writers may log during process end.
struct Levels {
  std::vector<std::pair<std::string, bool>> entries;
  std::map<std::string, int> index;
};

Levels& levels() {
  static Levels* table = new Levels;
  return *table;
}

int registerName(const std::string& name) {
  Levels& table = levels();
  auto it = table.index.find(name);
  if (it != table.index.end()) return it->second;
  int id = static_cast<int>(table.entries.size());
  table.entries.emplace_back(name, false);
  table.index.emplace(name, id);
  return id;
}

// Plain trivially destructible state: valid during the whole process end.
Log* g_log = nullptr;
bool g_starting = false;
bool g_closed = false;

// Closes the log at the end of the process.
struct LogCloser {
  ~LogCloser() {
    delete g_log;
    g_log = nullptr;
    g_closed = true;
  }
} g_closer;

// <name> in the temporary directory.
std::string tempFile(const char* name) {
  char dir[500];
  if (BaseGetTmpDir(dir, sizeof dir) != 0) return std::string("/tmp/") + name;
  return dir + std::string(name);
}

// Reads a whole file that belongs to this user and is no link; empty when
// there is none (a file planted by someone else in a shared directory is
// ignored).
bool readOwnFile(const std::string& name, std::string* content) {
  int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
  if (ok) {
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) content->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return ok;
}

}  // namespace

Log::RegisterLogLevel::RegisterLogLevel(const std::string& name) : id_(registerName(name)) {}

const Log::RegisterLogLevel kLogFileAccess("FileAccess");
const Log::RegisterLogLevel kLogFailedFileAccess("FailedFileAccess");
const Log::RegisterLogLevel kLogPosturePrediction("PosturePrediction");

Log::Log(bool fatal_installation) {
  std::string defaults;
  if (fatal_installation) {
    defaults = PathMap::getFile("MODEL_DEFINITION", "DefaultLogLevels");
  } else if (!PathMap::findFile("MODEL_DEFINITION", "DefaultLogLevels", &defaults)) {
    throw std::runtime_error("no installation");
  }
  // The level files are read before the log file exists, so that a failed
  // start leaves no file behind.
  {
    std::ifstream in(defaults);
    if (in) readLevelFile(in);
  }
  std::string user;
  if (readOwnFile(tempFile("LogLevels"), &user)) {
    std::istringstream in(user);
    readLevelFile(in);
  }
  openDefaultFile();
}

// Creates $TEMP/LogNG.<pid> exclusively (never following a link or reusing
// a file someone else made); when that name is taken, a unique name beside
// it.
void Log::openDefaultFile() {
  std::string name = tempFile("LogNG.") + std::to_string(BaseGetProcessID());
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string unique = name + ".XXXXXX";
    fd = mkstemp(unique.data());
    if (fd >= 0) {
      fcntl(fd, F_SETFD, FD_CLOEXEC);
      name = unique;
    }
  }
  file_name_ = name;
  written_ = false;
  if (fd >= 0) {
    buffer_.reset(new __gnu_cxx::stdio_filebuf<char>(fd, std::ios::out));
    stream_.reset(new std::ostream(buffer_.get()));
  } else {
    buffer_.reset();
    stream_.reset(new std::ostream(nullptr));  // failed state: writes are dropped
  }
}

void Log::readLevelFile(std::istream& in) {
  std::string name, value;
  while (in >> name >> value) {
    bool on;
    if (value == "YES" || value == "yes" || value == "1") {
      on = true;
    } else if (value == "NO" || value == "no" || value == "0") {
      on = false;
    } else {
      throw ModelBaseException(__FILE__, __LINE__, 69, "");
    }
    levels().entries[registerName(name)].second = on;
  }
}

Log& Log::getInstance() {
  if (!g_log) {
    g_starting = true;
    try {
      g_log = new Log(true);
    } catch (...) {
      g_starting = false;
      throw;
    }
    g_starting = false;
  }
  return *g_log;
}

Log* Log::tryInstance() noexcept {
  if (g_log) return g_log;
  if (g_starting || g_closed) return nullptr;
  g_starting = true;
  try {
    g_log = new Log(false);
  } catch (...) {
    g_log = nullptr;
  }
  g_starting = false;
  return g_log;
}

bool Log::isClosed() { return g_closed; }

std::recursive_mutex& Log::writeGuard() {
  // Never freed, as the levels: writers may log during process end.
  static auto* guard = new std::recursive_mutex;
  return *guard;
}

void Log::reset() {
  delete g_log;
  g_log = nullptr;
  for (auto& entry : levels().entries) entry.second = false;
}

Log::~Log() {
  stream_.reset();
  buffer_.reset();
  if (!written_ && !file_name_.empty()) std::remove(file_name_.c_str());
}

int Log::registerLogLevel(const std::string& name) { return registerName(name); }

void Log::enableLogLevel(const std::string& name, bool on) {
  Levels& table = levels();
  auto it = table.index.find(name);
  if (it == table.index.end()) throw ModelBaseException(__FILE__, __LINE__, 69, "");
  table.entries[it->second].second = on;
}

bool Log::isEnabled(int id) const {
  const Levels& table = levels();
  return id >= 0 && id < static_cast<int>(table.entries.size()) && table.entries[id].second;
}

std::vector<std::string> Log::getLogLevels() const {
  std::vector<std::string> names;
  for (const auto& entry : levels().entries) names.push_back(entry.first);
  return names;
}

void Log::setTarget(const std::string& file_name) {
  if (file_name == file_name_) return;
  stream_.reset();
  buffer_.reset();
  if (!written_ && !file_name_.empty()) std::remove(file_name_.c_str());
  file_name_ = file_name;
  written_ = false;
  auto file = std::make_unique<std::filebuf>();
  if (file->open(file_name, std::ios::out | std::ios::trunc)) {
    buffer_ = std::move(file);
    stream_.reset(new std::ostream(buffer_.get()));
  } else {
    stream_.reset(new std::ostream(nullptr));
  }
}

std::ostream& Log::getStream() {
  written_ = true;
  return *stream_;
}

}  // namespace NSModelFoundation
