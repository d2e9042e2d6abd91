// Autosave of the active manikin and the geometry changes.
#include "app/shell/autosave.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/optsections.h"
#include "app/core/prefman.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/importfile.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/file_detail.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kTimer = "T_Autosave";
constexpr const char* kManikinFile = "manikin.ras";
// The restore found nothing it could bring back.
constexpr int kNothingRestored = 14;

struct State {
  std::string directory;
  int interval = 0;
  bool disabled = true;
  int sequence = 0;
  bool initialised = false;
  // The lock "<directory>.lock" this process holds while it runs; another
  // instance on the same temporary folder cannot take it.
  int lock = -1;
};
State g_state;

// Takes the exclusive lock of the file without waiting: its descriptor, or
// -1 when another process holds it or the file cannot be had.  The lock goes
// with the process, also when it is killed.
int TakeLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() ||
      flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void ReleaseLock() {
  if (g_state.lock >= 0) close(g_state.lock);
  g_state.lock = -1;
}

std::string ManikinPath() { return g_state.directory + "/" + kManikinFile; }

void Warning(long number, const std::string& parameter) {
  KV_Message("W_KV_Main", KV_SEV_WARNING, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
             parameter.c_str(), MSG_PAR_END);
}

DM_ID Timer() { return KV_GetObjectIDFromMainDialog(kTimer); }

void SetTimerActive(bool on) {
  if (DM_ID t = Timer()) BdmSetBoolean(t, DMA_active, 0, on ? 1 : 0);
}

// The timer fires every `minutes` (at least one millisecond apart).
void ConfigureTimer(int minutes) {
  DM_ID t = Timer();
  if (!t) return;
  BdmSetBoolean(t, DMA_active, 0, 0);
  const long long ms = std::max(1LL, static_cast<long long>(minutes) * 60000LL);
  BdmSetInteger(t, DMA_interval, 0, static_cast<DM_Int>(std::min<long long>(ms, INT_MAX)));
  BdmSetBoolean(t, DMA_active, 0, 1);
}

// The login name of the process's user (USER when the password file has no
// entry).
std::string LoginName() {
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user && *user ? user : "unknown";
}

// The directory from the options' base: "ras-" and the login name, the base
// expanded (%TEMP% when empty).  Empty when the base does not expand.
std::string BuildDirectory(const char* base) {
  char path[256];
  std::snprintf(path, sizeof path, "%s", base && *base ? base : "%TEMP%");
  if (FlnEvaluatePath(path, sizeof path) != 0) return std::string();
  std::string dir = path;
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  for (char& c : dir)
    if (c == '\\') c = '/';
  dir += "/ras-" + LoginName();
  if (dir.size() >= 256) return std::string();
  return dir;
}

enum class DirState { kMissing, kOurs, kUnsafe };

// Whether the directory exists as a real directory of this user.
DirState Inspect(const std::string& dir) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return DirState::kMissing;
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return DirState::kUnsafe;
  return DirState::kOurs;
}

// Creates the directory private to the user; an existing one must be ours.
bool MakeDirectory(const std::string& dir) {
  if (dir.empty()) return false;
  if (mkdir(dir.c_str(), 0700) == 0) return true;
  return errno == EEXIST && Inspect(dir) == DirState::kOurs;
}

// Removes the tree below and the directory itself, following no link.
void RemoveTree(const std::string& dir) {
  if (dir.empty() || Inspect(dir) != DirState::kOurs) return;
  if (DIR* d = opendir(dir.c_str())) {
    std::vector<std::string> names;
    while (const dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    closedir(d);
    for (const std::string& n : names) {
      const std::string p = dir + "/" + n;
      struct stat st {};
      if (lstat(p.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode))
        RemoveTree(p);
      else
        unlink(p.c_str());
    }
  }
  rmdir(dir.c_str());
}

// The places "<first>-<pid>" of second instances that have ended (their lock
// is free) are removed with their locks; a running instance's are kept.
void RemoveEndedPlaces(const std::string& first) {
  const std::size_t slash = first.find_last_of('/');
  if (slash == std::string::npos) return;
  const std::string folder = first.substr(0, slash), prefix = first.substr(slash + 1) + "-";
  std::vector<std::string> ended;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() <= prefix.size() || n.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string pid = n.substr(prefix.size());
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      ended.push_back(n);
    }
    closedir(d);
  }
  std::sort(ended.begin(), ended.end());
  for (const std::string& n : ended) {
    const std::string dir = folder + "/" + n, lock = dir + ".lock";
    const int fd = TakeLock(lock);
    if (fd < 0) continue;  // still running (or not ours)
    RemoveTree(dir);
    unlink(lock.c_str());
    close(fd);
  }
}

// The names of the directory, sorted (empty when it cannot be listed).
bool List(std::vector<std::string>* names) {
  DIR* d = opendir(g_state.directory.c_str());
  if (!d) return false;
  while (const dirent* e = readdir(d)) names->push_back(e->d_name);
  closedir(d);
  std::sort(names->begin(), names->end());
  return true;
}

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The geometry modules' modification files go to the next "geomod." name
// while autosave is on.
int ModFileTarget(char* path, int size) {
  if (g_state.disabled || !g_state.initialised || size < 1) return 0;
  char next[256];
  if (KV_AutosaveNextFileName(next, 1) != 0) return 0;
  std::snprintf(path, static_cast<std::size_t>(size), "%s", next);
  return 1;
}

// An import's new objects go to the next "geofile." name as a store
// archive, which the restore loads as it loads a file the user opened.
void NoticeImport(const long* ids, int count) {
  if (g_state.disabled || !g_state.initialised || !ids || count <= 0) return;
  char next[256];
  if (KV_AutosaveNextFileName(next, 0) != 0) return;
  std::vector<long> copy(ids, ids + count);
  const tIDList list{count, copy.data()};
  if (KGS_SaveObjectsToFile(next, &list, -1, -1) != 0) unlink(next);
}

// ---- The manikin file.

void PutInt(std::string* out, std::int32_t v) {
  unsigned char b[4];
  for (int k = 0; k < 4; ++k)
    b[k] = static_cast<unsigned char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xffu);
  out->append(reinterpret_cast<const char*>(b), 4);
}
void PutBytes(std::string* out, const void* data, std::size_t size) {
  if (size) out->append(static_cast<const char*>(data), size);
}

std::int32_t Clamp32(long v) {
  return static_cast<std::int32_t>(std::max<long>(INT32_MIN, std::min<long>(INT32_MAX, v)));
}

// Reads the bytes of the file in order; any overrun fails the whole read.
struct Reader {
  const unsigned char* data;
  std::size_t size;
  std::size_t at = 0;
  bool Int(std::int32_t* v) {
    if (size - at < 4) return false;
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(data[at + k]) << (8 * k);
    *v = static_cast<std::int32_t>(u);
    at += 4;
    return true;
  }
  // An array header and its elements of `width` bytes into a new block.
  bool Array(long* capacity, int* count, void** block, std::size_t width) {
    std::int32_t cap = 0, n = 0;
    if (!Int(&cap) || !Int(&n)) return false;
    if (n < 0 || cap < n) return false;
    const std::size_t bytes = static_cast<std::size_t>(n) * width;
    if (size - at < bytes) return false;
    *capacity = cap;
    *count = n;
    if (n == 0) return true;
    *block = MemAlloc0F2(bytes, __FILE__, __LINE__);
    if (!*block) return false;
    std::memcpy(*block, data + at, bytes);
    at += bytes;
    return true;
  }
};

int ShowManikin(tWspContext* workspace, void*) {
  KV_WspManikinSetDisplay(workspace, 1);
  return 0;
}

// The manikin of "manikin.ras" (of "manikin.ras.bak" when a save was cut
// short between the two), added to those there are; *restored tells
// whether one came back.  0 (also when there is none), 10 (a damaged file),
// 16 or 29 (display), or the kernel's code.
int RestoreManikin(bool* restored) {
  *restored = false;
  std::string path = ManikinPath();
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    path += ".bak";
    if (lstat(path.c_str(), &st) != 0) return 0;
  }
  tDataRecord record;
  InitDataRecordCont(&record);
  if (KV_AutosaveReadManikinFile(path.c_str(), &record) != 0) {
    Warning(10, path);
    return 10;
  }
  long id = 0;
  const long rc = KVS_CreateManikinFromMemory(TDM_DEFINE_ADDITIONAL, &record, &id);
  DestroyDataRecordCont(&record);
  if (rc != KVSERR_OK) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 16, nullptr, MSG_PAR_LONG, rc, MSG_PAR_END);
    return 16;
  }
  KVS_SetActiveManikin(id);
  int graph = 0;
  if (const int d = KV_DisplayManikinCreate(id, &graph); d != 0 && d != 8) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 16, nullptr, MSG_PAR_LONG, static_cast<long>(d),
               MSG_PAR_END);
    return 16;
  }
  if (graph) {
    const tGAManikin entry{static_cast<int>(id), graph};
    if (KV_GraphAdminInsertManikin(&entry) != 0) {
      KV_DisplayManikinDelete(graph);
      KV_Message("W_KV_CreateManikin", KV_SEV_ERROR, KV_MB_OK, 29, nullptr, MSG_PAR_LONG, 0L,
                 MSG_PAR_END);
      return 29;
    }
    KV_PrefmanUpdateFromConfig(0);
  }
  KV_CallFuncForAllWorkspaces(ShowManikin, nullptr);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(0x7fffffff);
  *restored = true;
  return 0;
}

// Replays "geofile.NNN" and "geomod.NNN" in the order of their numbers,
// stopping at the first missing one; *replayed counts the files that were
// applied.  0 or 13 (a file the store refuses).
int RestoreGeometry(int* replayed) {
  *replayed = 0;
  std::vector<std::string> names;
  List(&names);
  int number = 0;
  int rc = 0;
  for (;; ++number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%.3d", number);
    auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
      return StartsWith(n, "geo") && EndsWith(n, suffix);
    });
    if (it == names.end()) break;
    const std::string path = g_state.directory + "/" + *it;
    if (it->find("file.") != std::string::npos) {
      tGeoIDList objects{};
      tIDList groups{};
      if (KGS_LoadFromFile(path.c_str(), &objects, &groups, nullptr) != 0) {
        rc = 13;
        break;
      }
      ++*replayed;
      long leftOut = 0;
      KV_AddObjectsToEnvironmentCount(&objects, &groups, &leftOut);
      if (leftOut > 0) Warning(2, std::to_string(leftOut));
      MemFreeF2(&objects.types, nullptr, 0);
      MemFreeF2(&objects.localIDs, nullptr, 0);
      MemFreeF2(&objects.globalIDs, nullptr, 0);
      MemFreeF2(&groups.ids, nullptr, 0);
    } else if (it->find("mod.") != std::string::npos) {
      if (KV_AutosaveRestoreMod(path.c_str()) == 0) ++*replayed;
    }
  }
  g_state.sequence = number;
  return rc;
}

bool CopyFile(const char* from, const std::string& to) {
  std::FILE* in = std::fopen(from, "rb");
  if (!in) return false;
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  std::FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out) {
    if (fd >= 0) close(fd);
    std::fclose(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    if (std::fwrite(buffer, 1, n, out) != n) ok = false;
  if (std::ferror(in)) ok = false;
  std::fclose(in);
  if (std::fclose(out) != 0) ok = false;
  if (!ok) unlink(to.c_str());
  return ok;
}

}  // namespace

extern "C" {

int KV_AutosaveWriteManikinFile(const char* path, const tDataRecord* r) {
  if (!path || !r) return 1;
  std::string bytes;
  PutInt(&bytes, 0);
  PutInt(&bytes, Clamp32(r->intCapacity));
  PutInt(&bytes, r->intCount);
  if (r->intCount > 0) PutBytes(&bytes, r->ints, 4u * static_cast<std::size_t>(r->intCount));
  PutInt(&bytes, Clamp32(r->floatCapacity));
  PutInt(&bytes, r->floatCount);
  if (r->floatCount > 0) PutBytes(&bytes, r->floats, 4u * static_cast<std::size_t>(r->floatCount));
  PutInt(&bytes, Clamp32(r->doubleCapacity));
  PutInt(&bytes, r->doubleCount);
  if (r->doubleCount > 0)
    PutBytes(&bytes, r->doubles, 8u * static_cast<std::size_t>(r->doubleCount));
  PutInt(&bytes, Clamp32(r->wordCapacity));
  PutInt(&bytes, r->wordCount);
  if (r->wordCount > 0) PutBytes(&bytes, r->words, 8u * static_cast<std::size_t>(r->wordCount));
  PutInt(&bytes, Clamp32(r->tailBytes));
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (fd < 0) return 1;
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    return 1;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0) ok = false;
  return ok ? 0 : 1;
}

int KV_AutosaveParseManikinBytes(const unsigned char* data, long size, tDataRecord* record) {
  if (!record) return 10;
  InitDataRecordCont(record);
  if (!data || size < 0) return 10;
  Reader in{data, static_cast<std::size_t>(size)};
  tDataRecord r;
  InitDataRecordCont(&r);
  std::int32_t header = 0, trailer = 0;
  const bool ok =
      in.Int(&header) &&
      in.Array(&r.intCapacity, &r.intCount, reinterpret_cast<void**>(&r.ints), 4) &&
      in.Array(&r.floatCapacity, &r.floatCount, reinterpret_cast<void**>(&r.floats), 4) &&
      in.Array(&r.doubleCapacity, &r.doubleCount, reinterpret_cast<void**>(&r.doubles), 8) &&
      in.Array(&r.wordCapacity, &r.wordCount, reinterpret_cast<void**>(&r.words), 8) &&
      in.Int(&trailer) && in.at == in.size;
  if (!ok) {
    DestroyDataRecordCont(&r);
    return 10;
  }
  r.tailBytes = trailer;
  *record = r;
  return 0;
}

int KV_AutosaveReadManikinFile(const char* path, tDataRecord* record) {
  if (record) InitDataRecordCont(record);
  if (!path || !record) return 1;
  // Only a regular file: a pipe would keep the read waiting for a writer for
  // ever, a device such as /dev/zero never ends.
  if (file_detail::NoRegularFile(path)) return 1;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 1;
  std::string bytes;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return 1;
  return KV_AutosaveParseManikinBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<long>(bytes.size()), record);
}

int KV_AutosaveInit(void) {
  if (g_state.initialised) return 0;
  char base[256] = {};
  int interval = 0;
  KV_OptionsGetAutoSaveParams(base, &interval);
  g_state.interval = interval;
  g_state.disabled = interval <= 0;
  g_state.sequence = 0;
  g_state.directory = BuildDirectory(base);
  ReleaseLock();
  if (!g_state.directory.empty()) {
    const std::string first = g_state.directory;
    g_state.lock = TakeLock(first + ".lock");
    if (g_state.lock < 0 && Inspect(first) != DirState::kUnsafe) {
      // Another instance runs on this temporary folder: this one autosaves
      // in a place of its own and neither restores nor removes the other's.
      const std::string own = first + "-" + std::to_string(static_cast<long>(getpid()));
      g_state.lock = TakeLock(own + ".lock");
      if (g_state.lock >= 0) {
        if (Inspect(own) == DirState::kOurs) RemoveTree(own);  // an earlier process's pid
        g_state.directory = own;
        KV_Message("W_KV_Main", KV_SEV_WARNING, KV_MB_OK, 15, nullptr, MSG_PAR_STRING,
                   first.c_str(), MSG_PAR_STRING, own.c_str(), MSG_PAR_END);
      }
    }
    if (g_state.lock >= 0) RemoveEndedPlaces(first);
  }
  const DirState found = g_state.directory.empty() ? DirState::kUnsafe : Inspect(g_state.directory);
  if (g_state.lock < 0 && found != DirState::kUnsafe) {
    // No lock to be had (a folder that cannot be written): never used, so
    // that no other instance's files are touched.
    SetTimerActive(false);
    g_state.disabled = true;
    Warning(8, g_state.directory);
    g_state.directory.clear();
    return 1;
  }
  if (found == DirState::kUnsafe) {
    // Someone else's directory, a link or no usable name: never used.
    SetTimerActive(false);
    g_state.disabled = true;
    Warning(8, g_state.directory);
    if (g_state.lock >= 0) unlink((g_state.directory + ".lock").c_str());
    ReleaseLock();
    g_state.directory.clear();
    return 1;
  }
  if (found == DirState::kOurs) {
    // A previous run did not end normally.
    int answer = KV_ANS_NO;
    KV_Message("W_KV_Main", KV_SEV_QUERY, KV_MB_YESNO, 33, &answer, MSG_PAR_END);
    if (answer == KV_ANS_YES) {
      // Nothing there to restore has its own warning (14).
      if (const int r = KV_AutosaveRestore(); r != 0 && r != kNothingRestored)
        Warning(12, g_state.directory);
    } else {
      RemoveTree(g_state.directory);
      g_state.sequence = 0;
    }
  }
  if (g_state.disabled) {
    RemoveTree(g_state.directory);
  } else if (!MakeDirectory(g_state.directory)) {
    SetTimerActive(false);
    g_state.disabled = true;
    Warning(8, g_state.directory);
    return 1;
  }
  // The timer runs also while autosave is off: the save does nothing then.
  ConfigureTimer(interval > 0 ? interval : 1);
  KV_GeoUndoSetModFileTarget(ModFileTarget);
  KV_ImportFileSetNotice(NoticeImport);
  g_state.initialised = true;
  return 0;
}

int KV_AutosaveTimerCallback(void) {
  KV_Statusline(38, MSG_PAR_END);
  int rc = 0;
  if (!g_state.disabled && g_state.initialised) {
    long manikin = 0;
    const long got = KVS_GetActiveManikin(&manikin);
    if (got == KVSERR_NO_ACTIVE_MANIKIN || (got == KVSERR_OK && manikin <= 0)) {
      KV_AutosaveManClear();
    } else {
      tDataRecord record;
      InitDataRecordCont(&record);
      if (got != KVSERR_OK || KVS_SaveState2Memory(manikin, 1, TAC_ALL, &record) != KVSERR_OK) {
        DestroyDataRecordCont(&record);
        rc = 24;
      } else {
        const std::string path = ManikinPath();
        const std::string bak = path + ".bak";
        rename(path.c_str(), bak.c_str());
        if (KV_AutosaveWriteManikinFile(path.c_str(), &record) == 0) {
          unlink(bak.c_str());
        } else {
          // The previous state stays in the ".bak" file.
          unlink(path.c_str());
          rc = 24;
        }
        DestroyDataRecordCont(&record);
      }
    }
  }
  KV_Statusline(1, MSG_PAR_END);
  return rc;
}

int KV_AutosaveReInit(void) {
  if (!g_state.initialised) return 0;
  char base[256] = {};
  int interval = 0;
  KV_OptionsGetAutoSaveParams(base, &interval);
  if (interval == g_state.interval) return 0;
  if (interval > 0) {
    if (g_state.disabled && !MakeDirectory(g_state.directory)) {
      SetTimerActive(false);
      Warning(8, g_state.directory);
      return 1;
    }
    g_state.interval = interval;
    g_state.disabled = false;
    ConfigureTimer(interval);
    return 0;
  }
  g_state.interval = 0;
  g_state.disabled = true;
  SetTimerActive(false);
  return 0;
}

int KV_AutosaveRestore(void) {
  KV_SetGUIWaitCursor(1);
  KV_Statusline(40, MSG_PAR_END);
  bool manikin = false;
  int replayed = 0;
  int rc = RestoreManikin(&manikin);
  if (const int g = RestoreGeometry(&replayed); rc == 0) rc = g;
  KV_SetGUIWaitCursor(0);
  KV_Statusline(1, MSG_PAR_END);
  UpdateExistingWorkspaces(0x8);
  KV_UpdateAnalysis(16);
  if (!manikin && replayed == 0) {
    // The user asked for a restore: an empty result is said, not shown as
    // a restore.
    Warning(14, g_state.directory);
    return kNothingRestored;
  }
  return rc == 10 || rc == 0 ? 0 : rc;
}

int KV_AutosaveCleanup(void) {
  SetTimerActive(false);
  KV_GeoUndoSetModFileTarget(nullptr);
  KV_ImportFileSetNotice(nullptr);
  // Only the directory this process holds the lock of is its own.
  if (g_state.lock >= 0) {
    RemoveTree(g_state.directory);
    if (!g_state.directory.empty()) unlink((g_state.directory + ".lock").c_str());
  }
  ReleaseLock();
  return 0;
}

int KV_AutosaveNextFileName(char* path, int kind) {
  if (!path || (kind != 0 && kind != 1)) return 1;
  std::snprintf(path, 256, "%s/geo%s%.3d", g_state.directory.c_str(), kind == 0 ? "file." : "mod.",
                g_state.sequence);
  ++g_state.sequence;
  return 0;
}

int KV_AutosaveTmpFileName(char* path) {
  if (!path) return 1;
  std::snprintf(path, 256, "%s/geotmp", g_state.directory.c_str());
  return 0;
}

int KV_AutosaveNoticeFileSel(const char* path) {
  if (g_state.disabled || !g_state.initialised || !path || !*path) return 0;
  char next[256];
  KV_AutosaveNextFileName(next, 0);
  return CopyFile(path, next) ? 0 : 1;
}

int KV_AutosaveNoticeImExp(const char* path) { return KV_AutosaveNoticeFileSel(path); }

int KV_AutosaveInfoClear(void) {
  g_state.sequence = 0;
  std::vector<std::string> names;
  if (g_state.directory.empty() || !List(&names)) return 1;
  for (const std::string& n : names)
    if (StartsWith(n, "geo")) unlink((g_state.directory + "/" + n).c_str());
  return 0;
}

int KV_AutosaveManClear(void) {
  if (!g_state.directory.empty()) unlink(ManikinPath().c_str());
  return 0;
}

int KV_AutosaveStatus(void) { return g_state.disabled ? 1 : 0; }

int KV_AutosaveIsActive(void) {
  DM_ID t = Timer();
  return t && BdmGetBoolean(t, DMA_active, 0) && !g_state.disabled ? 1 : 0;
}

int KV_AutosaveDeactivate(void) {
  SetTimerActive(false);
  g_state.disabled = true;
  return 0;
}

int KV_AutosaveActivate(void) {
  SetTimerActive(true);
  // An interval of 0 or a directory that could not be had keeps it off.
  g_state.disabled = g_state.interval <= 0 || g_state.directory.empty();
  return 0;
}

const char* KV_AutosaveDirectory(void) { return g_state.directory.c_str(); }
int KV_AutosaveSequenceNumber(void) { return g_state.sequence; }

void KV_AutosaveReset(void) {
  SetTimerActive(false);
  KV_GeoUndoSetModFileTarget(nullptr);
  ReleaseLock();
  KV_ImportFileSetNotice(nullptr);
  g_state = State{};
}

}  // extern "C"
