// IGES files through the modeller's translator, the CATIA V4 entry points
// (no translator exists for them), the translators' option files and the
// progress callbacks the user interface registers.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/fname.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/cad_import.h"

#include "base/file_detail.h"
#include "geom/cad_services.h"
#include "geom/conversions.h"
#include "geom/iges_expansion.h"
#include "geom/import_insert.h"
#include "geom/modeller_services.h"
#include "platform/modeller/check.h"
#include "platform/modeller/interop.h"
#include "platform/modeller/savres.h"

namespace {

const char* const kModule = "igesimport.cxx";

tIgesImportProgress g_igesCallback = nullptr;
tCatiaV4ImportProgress g_catiaCallback = nullptr;
int g_igesCancel = 0;
bool g_dbtFileSet = false;
// Why the last IGES import was refused, where its code does not say it.
std::string g_problem;

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The option file "iges_param_file" of the installation, set once per
// process as the IGES translator's default options.
void SetIgesDbtFile() {
  if (g_dbtFileSet) return;
  g_dbtFileSet = true;
  char dir[501];
  std::snprintf(
      dir, sizeof dir, "%s",
      std::getenv("SYSTEM") != nullptr ? "%KORVEL_RT%/%SYSTEM%/acis" : "%KORVEL_RT%/i386nt40/acis");
  if (FlnEvaluatePath(dir, sizeof dir) < 0) return;
  FlnComponents parts;
  std::memset(&parts, 0, sizeof parts);
  const std::string folder = std::string(dir) + "/";
  if (folder.size() >= sizeof parts.fnc_dir) return;
  std::memcpy(parts.fnc_dir, folder.c_str(), folder.size() + 1);
  std::snprintf(parts.fnc_name, sizeof parts.fnc_name, "%s", "iges_param_file");
  char path[501];
  if (FlnBuild(&parts, nullptr, path, sizeof path) < 0) return;
  const outcome r = api_set_str_option("iges_dbt_file", path);
  if (!r.ok()) printAcisErrorMessageDeb(r.error_number());
}

int prepareIgesImport(SPAIOptions& options) {
  SetIgesDbtFile();
  return readAcisOptions("acisOptionsConnect_IgesImport.txt", options) ? 0 : -1;
}

void importIgesProgress(double fraction, int* stop) {
  if (g_igesCallback == nullptr) return;
  g_igesCancel = 0;
  g_igesCallback(static_cast<int>(fraction * 96), &g_igesCancel, 1);
  if (g_igesCancel != 0 && stop != nullptr) *stop = 1;
}

void Report(int percent) {
  if (g_igesCallback != nullptr) g_igesCallback(percent, &g_igesCancel, 0);
}

}  // namespace

tIgesImportProgress KGS_RegisterIgesImportProgressCallback(tIgesImportProgress callback) {
  g_igesCallback = callback;
  return callback;
}
void KGS_DeregisterIgesImportProgressCallback() { g_igesCallback = nullptr; }
tCatiaV4ImportProgress KGS_RegisterCatiaV4ImportProgressCallback(tCatiaV4ImportProgress callback) {
  g_catiaCallback = callback;
  return callback;
}
void KGS_DeregisterCatiaV4ImportProgressCallback() { g_catiaCallback = nullptr; }

char* findAcisOptionsFile(const char* name) {
  if (name == nullptr) return nullptr;
  if (const char* local = std::getenv("LOCAL_DIR")) {
    const std::string path = std::string(local) + "/" + name;
    if (FileExists(path)) {
      std::fprintf(stderr, "Using local acis-options file\n\n%s\n\n", path.c_str());
      return StrNewF2(path.c_str(), kModule, __LINE__);
    }
  }
  const char* rt = std::getenv("KORVEL_RT");
  if (rt == nullptr) {
    std::fprintf(stderr, "Could not get environment variable 'KORVEL_RT!\n");
    return nullptr;
  }
  const std::string path = std::string(rt) + "/acis/" + name;
  return StrNewF2(path.c_str(), kModule, __LINE__);
}

int readAcisOptions(const char* name, SPAIOptions& options) {
  char* path = findAcisOptionsFile(name);
  if (path == nullptr) return 0;
  const SPAIResult r = options.Load(SPAIFile(path));
  MemFreeF2(&path, kModule, __LINE__);
  if (r.IsCompleteSuccess()) return 1;
  std::printf("Load result : %d %d\n", r.GetReturnCode(), r.GetNumber());
  return 0;
}

namespace {

// The translator's run on the file, the entities it made into `translated`
// (the caller's to delete): 0 when the whole file was read; -1 the option
// file; -10 cancelled; KGS_IGES_UNREADABLE, KGS_IGES_EMPTY or
// KGS_IGES_PARTIAL (nothing is kept then).
int Translate(const char* inputPath, const char* logPath, ENTITY_LIST& translated) {
  g_problem = IgesExpansionProblem(inputPath);
  if (!g_problem.empty()) return KGS_IGES_TOO_LARGE;
  SPAIOptions options;
  if (prepareIgesImport(options) != 0) return -1;
  g_igesCancel = 0;
  FILE* log = logPath != nullptr && *logPath != '\0' ? std::fopen(logPath, "w") : nullptr;
  SPAXSetProgressReport(importIgesProgress);
  SPAIResult result;
  {
    SPAIDocument source(inputPath, "iges");
    SPAIAcisDocument target;
    SPAIFile logFile(log, logPath);
    SPAIConverter converter;
    result = converter.SetOptions(options);
    result &= converter.SetProgressCallback(importIgesProgress);
    if (log != nullptr) result &= converter.StartLog(logFile);
    result &= converter.Convert(source, target);
    if (log != nullptr) result &= converter.StopLog();
    ENTITY_LIST* entities = nullptr;
    target.GetEntities(entities);
    if (entities != nullptr) translated = *entities;
    target.DetachEntities();
  }
  if (log != nullptr) std::fclose(log);
  int rc = 0;
  if (g_igesCancel != 0 || result.GetReturnCode() == 4)
    rc = -10;
  else if (result.GetReturnCode() == 1 || result.GetReturnCode() == 3)
    rc = KGS_IGES_UNREADABLE;
  else if (translated.count() == 0)
    rc = KGS_IGES_EMPTY;
  else if (!result.IsCompleteSuccess())
    rc = KGS_IGES_PARTIAL;
  if (rc != 0) {
    api_del_entity_list(translated);
    translated.clear();
  }
  return rc;
}

// The translated entities into the store: converted, inserted, joined to
// the group, handed back.  0, -1 or the conversion's code (the store as it
// was).
int Finish(GEOMETRY_MANAGER* gm, ENTITY_LIST& translated, const char* groupName, tGeoIDList* geoIds,
           tIDList* groupIds) {
  Report(97);
  ENTITY_LIST flat;
  const int converted = convert2korvel(translated, flat, true);
  if (converted != 0) {
    api_del_entity_list(flat);
    return converted;
  }
  Report(98);
  ID_ptr_list objects, groups;
  if (import_insert::Insert(gm, flat, objects, groups) != 0) return -1;
  if (groupName != nullptr) {
    ID* group = gm->Id(std::string(groupName));
    if (group == nullptr || group->Type() != KORVEL_GROUP) {
      group = gm->CreateObject(KORVEL_GROUP, groupName, 0);
      if (group != nullptr) groups.push_back(ID_ptr(group));
    }
    if (group != nullptr)
      for (const ID_ptr& o : objects)
        if (gm->GetLayer(o) != -99) gm->AddToGroup(group, o.get());
  }
  if (groupIds != nullptr) convert_list(groups, groupIds);
  if (geoIds != nullptr) convert_geo_list(objects, geoIds);
  Report(99);
  return 0;
}

// The reader program's exit codes for the results of Translate.
struct ChildCode {
  int exitCode;
  int result;
};
// (1 is left out: a sanitizer ends a failing program with it.)
constexpr ChildCode kChildCodes[] = {{0, 0},
                                     {14, -1},
                                     {10, -10},
                                     {11, KGS_IGES_UNREADABLE},
                                     {12, KGS_IGES_EMPTY},
                                     {13, KGS_IGES_PARTIAL},
                                     {15, KGS_IGES_TOO_LARGE}};
// The program could not write what it read.
constexpr int kChildNoOutput = 20;

// The folder for temporary files and the variable that names it (TEMP,
// else TMPDIR; /tmp without either).
std::pair<std::string, std::string> TempDirectory() {
  for (const char* n : {"TEMP", "TMPDIR"})
    if (const char* v = std::getenv(n); v != nullptr && *v != '\0') return {n, v};
  return {"", "/tmp"};
}

// Removes the reader's folder and what it wrote there.
void RemoveFolder(const std::string& dir, const std::string& file) {
  std::remove(file.c_str());
  ::rmdir(dir.c_str());
}

// How long the reader may stay silent before the callback hears from the
// import again (with the last percentage), so that a user interface keeps
// drawing and its cancel is seen while the translator works on one step.
constexpr int kHeartbeatMs = 100;

// The reader's progress lines from the pipe, handed to the registered
// callback; a cancel there ends the reader.
bool FollowProgress(int fd, pid_t child) {
  bool cancelled = false;
  int last = 0;
  IgesProgressLines lines;
  char buffer[256];
  auto report = [&](int percent) {
    if (g_igesCallback == nullptr || cancelled) return;
    last = percent;
    g_igesCancel = 0;
    g_igesCallback(percent, &g_igesCancel, 1);
    if (g_igesCancel != 0) {
      cancelled = true;
      ::kill(child, SIGKILL);
    }
  };
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, g_igesCallback != nullptr && !cancelled ? kHeartbeatMs : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      report(last);
      continue;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lines.Feed(buffer, static_cast<std::size_t>(n), report);
  }
  return cancelled;
}

// The child's progress: one line per report on the progress pipe.
int g_progressFd = -1;
void ChildProgress(int percent, int* cancel, int phase) {
  if (cancel != nullptr) *cancel = 0;
  if (phase != 1 || g_progressFd < 0) return;
  char line[16];
  const int n = std::snprintf(line, sizeof line, "%d\n", percent);
  if (n > 0 && ::write(g_progressFd, line, static_cast<std::size_t>(n)) < 0) {
  }
}

}  // namespace

void IgesProgressLines::Feed(const char* data, std::size_t size,
                             const std::function<void(int)>& report) {
  for (std::size_t k = 0; k < size; ++k) {
    const char c = data[k];
    if (c >= '0' && c <= '9') {
      if (digits_ < 3) value_ = value_ * 10 + (c - '0');
      ++digits_;
      continue;
    }
    if (c == '\n' && digits_ > 0 && digits_ <= 3 && good_) report(std::min(96, value_));
    // Any other byte spoils the line; a line end starts the next.
    good_ = c == '\n';
    value_ = 0;
    digits_ = 0;
  }
}

int KGS_ImportIGESFile(const char* inputPath, const char* logPath, const char*,
                       const char* groupName, tGeoIDList* geoIds, tIDList* groupIds) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  import_insert::Clear(geoIds, groupIds);
  ENTITY_LIST translated;
  int rc = Translate(inputPath, logPath, translated);
  if (rc == 0) rc = Finish(gm, translated, groupName, geoIds, groupIds);
  gm->Lose();
  return rc;
}

const char* KGS_IGESImportProblem() { return g_problem.c_str(); }

int KGS_ImportIGESFileInChild(const char* readerProgram, const char* inputPath, const char* logPath,
                              const char* groupName, tGeoIDList* geoIds, tIDList* groupIds,
                              int* childStatus) {
  import_insert::Clear(geoIds, groupIds);
  g_problem.clear();
  if (childStatus != nullptr) *childStatus = 0;
  if (readerProgram == nullptr || *readerProgram == '\0' || inputPath == nullptr)
    return KGS_IGES_READER_FAILED;
  g_problem = IgesExpansionProblem(inputPath);
  if (!g_problem.empty()) return KGS_IGES_TOO_LARGE;
  // The folder names the process, so that a clean-up after a crash can tell
  // whose it is.
  const auto [variable, temp] = TempDirectory();
  std::string pattern = temp + "/korvel_igesread_" + file_detail::OwnerTag() + "-XXXXXX";
  std::vector<char> dir(pattern.begin(), pattern.end());
  dir.push_back('\0');
  if (::mkdtemp(dir.data()) == nullptr) {
    const int error = errno;
    g_problem = "the IGES reader needs a folder of its own in the folder for temporary files " +
                (variable.empty() ? temp : variable + " (" + temp + ")") +
                ", and none can be made there: " + std::strerror(error);
    return KGS_IGES_NO_WORK_FOLDER;
  }
  const std::string folder = dir.data();
  const std::string output = folder + "/translated.sat";
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    RemoveFolder(folder, output);
    return KGS_IGES_READER_FAILED;
  }
  const std::string log = logPath != nullptr ? logPath : "";
  std::vector<const char*> argv{readerProgram, inputPath, output.c_str(), log.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  pid_t child = -1;
  std::fflush(nullptr);
  const int spawned = ::posix_spawn(&child, readerProgram, &actions, nullptr,
                                    const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    RemoveFolder(folder, output);
    return KGS_IGES_READER_FAILED;
  }
  const bool cancelled = FollowProgress(fds[0], child);
  ::close(fds[0]);
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  const int code = waited != child       ? -1
                   : WIFEXITED(status)   ? WEXITSTATUS(status)
                   : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                         : -1;
  if (childStatus != nullptr) *childStatus = code;
  if (cancelled) {
    RemoveFolder(folder, output);
    return -10;
  }
  int rc = KGS_IGES_READER_FAILED;
  for (const ChildCode& c : kChildCodes)
    if (c.exitCode == code) rc = c.result;
  ENTITY_LIST translated;
  if (rc == 0) {
    FILE* in = std::fopen(output.c_str(), "r");
    const outcome restored =
        in != nullptr ? api_restore_entity_list(in, true, translated) : outcome(SAT_READ_ERROR);
    if (in != nullptr) std::fclose(in);
    if (!restored.ok() || translated.count() == 0) {
      api_del_entity_list(translated);
      rc = KGS_IGES_READER_FAILED;
    }
  }
  RemoveFolder(folder, output);
  if (rc != 0) return rc;
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  rc = Finish(gm, translated, groupName, geoIds, groupIds);
  gm->Lose();
  return rc;
}

int KGS_IGESReaderMain(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <IGES file> <output file> <log file>\n",
                 argc > 0 ? argv[0] : "igesreader");
    return 2;
  }
  // The progress goes up the pipe the caller gave as standard output;
  // nothing else may reach it.
  g_progressFd = ::dup(1);
  if (g_progressFd >= 0) ::fcntl(g_progressFd, F_SETFD, FD_CLOEXEC);
  // Where standard output cannot be sent away, it is closed: a library's
  // print must not reach the pipe as progress.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) ::close(1);
  KGS_RegisterIgesImportProgressCallback(ChildProgress);
  if (!api_start_modeller(0).ok()) return 14;
  ENTITY_LIST translated;
  const int rc = Translate(argv[1], *argv[3] != '\0' ? argv[3] : nullptr, translated);
  int exitCode = kChildNoOutput;
  for (const ChildCode& c : kChildCodes)
    if (c.result == rc) exitCode = c.exitCode;
  if (rc == 0) {
    FILE* out = std::fopen(argv[2], "w");
    const bool saved = out != nullptr && api_save_entity_list(out, true, translated).ok();
    if (out != nullptr && std::fclose(out) != 0) exitCode = kChildNoOutput;
    if (!saved) exitCode = kChildNoOutput;
  }
  api_del_entity_list(translated);
  api_stop_modeller();
  KGS_DeregisterIgesImportProgressCallback();
  if (g_progressFd >= 0) ::close(g_progressFd);
  return exitCode;
}

bool saveEntitiesAsSat(const char* path, const ENTITY_LIST& entities) {
  if (path == nullptr || *path == '\0') return false;
  std::string temporary;
  FILE* fp = import_insert::OpenBeside(path, temporary);
  if (fp == nullptr) return false;
  std::fflush(stdout);
  const outcome r = api_save_entity_list(fp, true, entities);
  if (!r.ok()) {
    std::fclose(fp);
    std::remove(temporary.c_str());
    printAcisErrorMessage(r.error_number());
    return false;
  }
  return import_insert::CloseInto(fp, temporary, path);
}

int KGS_ImportCatiaV4File(const char*, const char*, tGeoIDList* geoIds, tIDList* groupIds) {
  import_insert::Clear(geoIds, groupIds);
  SPAIOptions options;
  if (!readAcisOptions("acisOptionsConnect_CatiaV4Import.txt", options)) return -1;
  // The files have no public format: nothing translates them.
  std::fprintf(stderr, "CATIA V4 files cannot be translated: no translator\n");
  return -1;
}
