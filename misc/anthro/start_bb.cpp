/*
 * Exchanges body dimensions with the separate program morphackng through files. The usual path is
 * to build an exchange name, write the manikin's dimensions there, run the program and wait for
 * it, read the number in its log, load the returned data set, and delete the files. The exchange
 * path ties the steps together: the log and the body-dimension file are found from it. The
 * exchange directory is remembered for the whole process, so that building names reuses it and
 * deleting files can remove it.
 */
#include "misc/anthro/start_bb.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "base/filesacc.h"
#include "base/filestat.h"
#include "base/fname.h"
#include "base/host.h"
#include "base/process.h"
#include "base/str.h"
#include "misc/anthro/adf_file.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Pause between two checks for the child's end, handed to BaseDelay.
float g_pollSeconds = 3.0f;
// A record of the last start for lastCommandLine; the child itself is started from an argument
// array.
std::string g_commandLine;
std::string g_privateDir;

// Treats an empty variable like an unset one, so callers need just one null check before falling
// back.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// The exchange directory of this process, made on first use (and again
// when it has gone).
std::string PrivateDirectory() {
  struct stat st {};
  // The stat is needed because the directory may have been removed since, for instance by
  // KV_StartBBDeleteTmpFiles, which leaves the name set.
  if (!g_privateDir.empty() && stat(g_privateDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return g_privateDir;
  g_privateDir.clear();
  const char* base = Env("TMP_DIR");
  if (!base) base = Env("TEMP");
  if (!base) base = "/tmp";
  char expanded[1024];
  std::snprintf(expanded, sizeof expanded, "%s", base);
  if (FlnEvaluatePath(expanded, sizeof expanded) != 0) return std::string();
  std::string pattern = std::string(expanded) + "/korvelbb_XXXXXX";
  // mkdtemp writes the unique name into the pattern and creates the directory for this user alone.
  if (!mkdtemp(&pattern[0])) return std::string();
  g_privateDir = pattern;
  return g_privateDir;
}

// A KORVEL_PID already in the environment is kept; otherwise this process's number is stored
// there, where later calls and child processes find it.
std::string ProcessNumber() {
  if (!Env("KORVEL_PID")) setenv("KORVEL_PID", std::to_string(BaseGetProcessID()).c_str(), 1);
  const char* pid = Env("KORVEL_PID");
  return pid ? pid : "0815";
}

// The path with its extension replaced.
std::string WithExtension(const std::string& path, const char* extension) {
  // A dot counts only behind the last slash. "/t/B07.bodydims" with "LOG" gives "/t/B07.LOG",
  // while "/t.d/file" keeps its directory and becomes "/t.d/file.LOG".
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? path.substr(0, dot)
                               : path;
  return stem + "." + extension;
}

// An environment variable saved and given back.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    // Copied, because a later setenv may invalidate the pointer getenv returned.
    if (v) value_ = v;
  }
  ~SavedVariable() { setenv(name_, value_.c_str(), 1); }

 private:
  const char* name_;
  std::string value_;
};

// For kind "unit6" and process 123 under /tmp this gives /tmp/morphackng_unit6_123.log. The
// variable PID takes precedence over the real process number.
std::string ChildLogName(const char* kind) {
  const char* temp = Env("TEMP");
  if (!temp) temp = Env("TMP_DIR");
  if (!temp) temp = "/tmp";
  const char* pid = Env("PID");
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%s/morphackng_%s_%s.log", temp, kind,
                pid ? pid : std::to_string(BaseGetProcessID()).c_str());
  FlnEvaluatePath(buffer, sizeof buffer);
  FlnStandardize(buffer, sizeof buffer);
  return buffer;
}

// The body-dimension file beside a data set.
std::string AdfName(const std::string& dataSet) {
  char name[256] = "";
  // The name buffer holds 255 characters; longer paths, and those the builder refuses, get the
  // extension ADF instead.
  if (dataSet.size() > 255 || KV_ADFFileBuildName(dataSet.c_str(), name) != 0)
    return WithExtension(dataSet, "ADF");
  return name;
}

void DeleteIfExists(const std::string& path) {
  if (FileExists(path.c_str()) == 1) FileDelete(path.c_str());
}

}  // namespace

namespace startbb {
void setPollSeconds(float seconds) { g_pollSeconds = seconds; }
std::string lastCommandLine() { return g_commandLine; }
}  // namespace startbb

// Returns 0 with a name for modes 0 and 1, and -1 when the directory or the length fails. Another
// mode returns mode - 1 with an empty buffer, so 3 gives 2. Mode 1 in process 4711 yields a file
// B14711.bodydims.
extern "C" int KV_StartBBBuildExchangeFilename(int mode, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (mode != 0 && mode != 1) return mode - 1;
  const std::string dir = PrivateDirectory();
  if (dir.empty()) return -1;
  const std::string path = dir + "/B" + std::to_string(mode) + ProcessNumber() + ".bodydims";
  // The terminating null must fit too, so a size of 256 admits 255 characters. The fixed limit of
  // 255 matches the 256-byte buffers used for the log and body-dimension names.
  if (path.size() >= static_cast<size_t>(size) || path.size() > 255) return -1;
  std::snprintf(buffer, size, "%s", path.c_str());
  return 0;
}

// Writes two files: the body-dimension file beside the exchange path, copied from the saved data
// set if there is one, and the data set itself. Returns 10 for a bad manikin, 14 for no path, 23
// when the save state is unavailable and 24 when writing fails.
extern "C" int KV_StartBBCreateExchangeFile(long manikinId, const char* exchangePath) {
  if (manikinId < 1) return 10;
  if (!exchangePath || !*exchangePath) return 14;
  long state = 0;
  char* saved = nullptr;
  if (KVS_GetDataSetSaveState(manikinId, DST_BODYMEAS, &state, &saved) != KVSERR_OK) {
    StrFreeF2(&saved, __FILE__, __LINE__);
    return 23;
  }
  const std::string exchangeAdf = AdfName(exchangePath);
  std::string savedAdf;
  if (state == DSS_SAVED && saved) savedAdf = AdfName(saved);
  StrFreeF2(&saved, __FILE__, __LINE__);
  if (!savedAdf.empty() && FileExists(savedAdf.c_str()) == 1) {
    if (FileCopy(savedAdf.c_str(), exchangeAdf.c_str()) != 0) return 24;
    // A copy of a write-protected file may be protected as well, so read and write access is
    // checked and set if need be.
    if (FileAccess(exchangeAdf.c_str(), FILE_ACC_READ | FILE_ACC_WRITE) != 1 &&
        FileSetAccess(exchangeAdf.c_str(), "o+rw") != 0)
      return 24;
  } else {
    // The body-dimension file is written from the active manikin.
    long active = -1;
    KVS_GetActiveManikin(&active);
    // KV_ADFFileSave takes no manikin, so this one is made active for the call and the previous
    // one restored, also when the save fails. If none was active before, this one stays active.
    if (active != manikinId) KVS_SetActiveManikin(manikinId);
    const int written = KV_ADFFileSave(exchangePath);
    if (active != manikinId && active > 0) KVS_SetActiveManikin(active);
    if (written != 0) return 24;
  }
  if (KVS_SaveDataSet(manikinId, exchangePath, DST_BODYMEAS) != KVSERR_OK) return 24;
  return 0;
}

// Blocks until the child is gone. 0 means that it ran and ended, not that it succeeded; the
// outcome is in its log. 202 means it could not be started.
extern "C" int KV_StartBB(int mode, const char* exchangePath, void (*update)(void)) {
  if (!exchangePath || !*exchangePath) return 14;
  char program[1024] = "%KORVEL_BIN%/morphackng";
  if (FlnEvaluatePath(program, sizeof program) != 0 ||
      FileAccess(program, FILE_ACC_EXECUTABLE) != 1)
    return 202;
  const std::string modeText = std::to_string(mode);
  g_commandLine = "\"" + std::string(program) + "\" " + modeText + " \"" + exchangePath + "\"";
  int pid = -1;
  {
    // The block ends right after the spawn so that the destructors put the variables back before
    // the waiting starts and update callbacks run.
    SavedVariable fort6("FORT6"), forPrint("FOR_PRINT");
    setenv("FORT6", ChildLogName("unit6").c_str(), 1);
    setenv("FOR_PRINT", ChildLogName("console").c_str(), 1);
    const char* argv[] = {program, modeText.c_str(), exchangePath, nullptr};
    if (PrcSpawn(argv, 0, &pid) != 0 || pid <= 0) return 202;
  }
  // The child has its environment; ours is as before.
  do {
    // The delay comes before the check, so even a child that ends at once costs one full interval
    // and gets one update call.
    BaseDelay(g_pollSeconds);
    if (update) update();
  } while (PrcExists(pid));
  return 0;
}

// The output buffer must hold 256 bytes; a longer name is cut off.
extern "C" void KV_StartBBLogFileBuildName(const char* exchangePath, char* output) {
  if (!output) return;
  output[0] = '\0';
  if (!exchangePath) return;
  std::snprintf(output, 256, "%s", WithExtension(exchangePath, "LOG").c_str());
}

// Returns the number in the log unchanged. A missing log gives 202, the same code as a program
// that could not be started.
extern "C" int KV_StartBBLogFileRead(const char* exchangePath) {
  if (!exchangePath || !*exchangePath) return 14;
  char log[256];
  KV_StartBBLogFileBuildName(exchangePath, log);
  FILE* file = std::fopen(log, "r");
  if (!file) return 202;
  int code = 0;
  const int got = std::fscanf(file, "%d", &code);
  std::fclose(file);
  // A log without a number is as good as none.
  return got == 1 ? code : 202;
}

extern "C" int KV_StartBBLogFileWrite(const char* exchangePath, int code) {
  if (!exchangePath || !*exchangePath) return 14;
  char log[256];
  KV_StartBBLogFileBuildName(exchangePath, log);
  FILE* file = std::fopen(log, "w");
  if (!file) return 293;
  const bool ok = std::fprintf(file, "%d\n", code) > 0;
  // fclose stands first so that the file is closed even after a failed print; its result counts
  // because buffered text may be written only then.
  return std::fclose(file) == 0 && ok ? 0 : 293;
}

// Loads the returned data set into the active manikin, first replacing that manikin if its gender
// or model differs. The callbacks, when given, take the place of the kernel's delete and create
// calls, and their nonzero codes are passed on.
extern "C" int KV_StartBBResultInterpretation(const char* exchangePath, int* created,
                                              tStartBBDeleteManikin deleteManikin,
                                              tStartBBCreateManikin createManikin) {
  if (created) *created = 0;
  if (!exchangePath || !*exchangePath) return 14;
  tManState returned{};
  tManState current{};
  // Each exit after this point goes through here so that both shoe model strings are released.
  auto done = [&](int code) {
    kvsFreeString(&returned.shoeModel);
    kvsFreeString(&current.shoeModel);
    return code;
  };
  if (KVS_GetManStateFromBodyDimDataSet(exchangePath, &returned) != KVSERR_OK) return done(13);
  long active = -1;
  if (KVS_GetActiveManikin(&active) == KVSERR_OK && active > 0) {
    if (KVS_GetManState(active, &current) != KVSERR_OK) return done(20);
    if (current.gender != returned.gender || current.model != returned.model) {
      if (deleteManikin) {
        const long code = deleteManikin(active);
        if (code != 0) return done(static_cast<int>(code));
      } else if (KVS_DeleteManikin(active) != KVSERR_OK) {
        return done(52);
      }
    }
  }
  // Asked again, since the deletion above may have changed the active manikin. Without one, a new
  // manikin is created.
  active = -1;
  if (KVS_GetActiveManikin(&active) != KVSERR_OK || active <= 0) {
    tManDefinition definition{returned.gender, returned.model};
    tManCreationParams params{};
    // The medium typology is just a starting body; the measures come from the data set loaded at
    // the end.
    params.mode = MDT_TYPOLOGY;
    params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    params.typologyCorpulence = TC_MEDIUM_WAIST;
    params.typologyProportion = TP_MEDIUM_TORSO;
    params.ageGroup = returned.ageGroup;
    params.nation = returned.nation;
    params.childAge = returned.childAgeMonths;
    params.accelerationYear = returned.accelerationYear;
    long id = -1;
    if (createManikin) {
      const long code = createManikin("Manni", &definition, &params, "", &id);
      if (code != 0) return done(static_cast<int>(code));
    } else if (KVS_CreateManikin("Manni", &definition, &params, &id) != KVSERR_OK) {
      return done(16);
    }
    long phpt = -1;
    const t3DPoint origin{0.0, 0.0, 0.0};
    // Puts the new manikin's body point PHPT at the origin.
    if (KVS_MapName2Id(id, MPM_BODYPOINT, "PHPT", &phpt) != KVSERR_OK ||
        KVS_TranslateManikin(id, AM_ABSOLUTE, &origin, phpt) != KVSERR_OK)
      return done(16);
    // Set before the load, so the caller learns of the new manikin even if the load then fails
    // with 13.
    if (created) *created = 1;
    active = id;
  }
  return done(KVS_LoadDataSet(active, exchangePath, DST_BODYMEAS) == KVSERR_OK ? 0 : 13);
}

extern "C" void KV_StartBBDeleteTmpFiles(int mode, const char* exchangePath) {
  if (!exchangePath || !*exchangePath) return;
  const std::string path = exchangePath;
  DeleteIfExists(WithExtension(path, "LOG"));
  // Mode 1 removes just the log and keeps the data set and its body-dimension file.
  if (mode != 1) {
    DeleteIfExists(AdfName(path));
    DeleteIfExists(path);
    // Our own exchange directory goes with its last file.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && path.substr(0, slash) == g_privateDir)
      rmdir(g_privateDir.c_str());
  }
}
