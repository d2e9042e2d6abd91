// Data sets saved and loaded through the options' directories, the
// model-data export, deleting files, the belt regression test hook, and
// their macro commands.
#include "app/shell/datasetcmd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/typology.h"
#include "app/core/zoomlights.h"
#include "app/motion/traject.h"
#include "app/posture/kvdelman.h"
#include "app/posture/restrdef.h"
#include "app/shell/automove.h"
#include "app/shell/autosave.h"
#include "app/shell/macrorec.h"
#include "app/shell/manikincreate.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/baseutils.h"
#include "base/file_detail.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "base/validdsn.h"
#include "geom/kgs.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr int kNullName = 3000;
constexpr int kBadName = 3002;
constexpr int kTooLong = 3007;
constexpr int kUnknownKind = 402;
constexpr int kUnknownDirType = 403;
constexpr int kNoManikin = 10;
constexpr int kDemonstrator = 10501;
constexpr long kDemonstratorEdition = 4;
constexpr int kMalformed = 1;
// The message of a data set the kernel did not save, with its cause.
constexpr int kNotSaved = 4103;
// The status line after a data set was saved or opened (its path).
constexpr long kSavedStatus = 4111, kOpenedStatus = 4110;
// All sections of the model-data export.
constexpr int kAllSections = 511;
// Command rows the recorder writes these actions under.
constexpr int kSaveRow = 10;
constexpr int kOpenNewRow = 22;
constexpr int kDeleteFileRow = 34;
constexpr int kExportExpRow = 132;

struct Kind {
  long type;
  const char* privateVar;
  const char* globalVar;
  const char* extension;
  const char* command;  // the command word's kind part
};

// In the order of the command rows.
const Kind kKinds[] = {
    {DST_BODYMEAS, "MSSPDATP", "MSSPDAT", ".bodydims", "BodyDimensions"},
    {DST_POSTURE, "MSSPDATP", "MSSPDAT", ".pos", "Posture"},
    {DST_TASK, "RESTRIP", "RESTRI", ".tsk", "Restrictions"},
    {DST_SKINPOINTS, "MSSPDATP", "MSSPDAT", ".skinpts", "SkinPoints"},
    {DST_GEOMETRY, "ARCHIVP", "ARCHIV", ".SAT", "GeometryArchive"},
    {DST_REFPOINTS, "RFDATENP", "RFDATEN", ".refpts", "ReferencePoints"},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

int KindIndex(long type) {
  for (int i = 0; i < kKindCount; ++i)
    if (kKinds[i].type == type) return i;
  return -1;
}

tEBTDRegressionTest g_regressionTest = nullptr;

int Show(int code, const std::string& what) {
  if (code != 0)
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, code, nullptr, MSG_PAR_STRING, what.c_str(),
               MSG_PAR_END);
  return code;
}

// A data set the kernel did not save: where the kernel or the file writer
// names the cause (the file and why: a missing folder, no permission, a
// full disk; or the cipher settings a data set needs, and where they are
// read from), the message names the file and that cause, else it is the
// message of the code.  A job shows no message boxes: there the text goes
// to standard error.  The result is the code.
int ShowNotSaved(int code, const std::string& path, const std::string& written) {
  std::string cause = written;
  std::string noted;
  file_detail::TakeWriteFailure(&noted);  // the kernel's text names it
  if (cause.empty()) cause = kvsLastErrorInfo();
  if (cause.empty()) return Show(code, path);
  KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kNotSaved, nullptr, MSG_PAR_STRING, path.c_str(),
             MSG_PAR_STRING, cause.c_str(), MSG_PAR_END);
  return code;
}

// The first bytes of a file (at most `count`).
std::string Head(const std::string& path, std::size_t count) {
  std::string bytes(count, '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::string();
  bytes.resize(std::fread(&bytes[0], 1, count, f));
  std::fclose(f);
  return bytes;
}

// Whether a file that no stored form of a data set fits looks like one of
// them unenciphered: XML text or a zip archive.  What does not is either
// enciphered under other settings or no data set at all; the bytes cannot
// tell which.
bool LooksUnenciphered(const std::string& path) {
  std::string head = Head(path, 64);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first != std::string::npos) head.erase(0, first);
  static const char kPng[] = "\x89PNG";
  return head.rfind("<", 0) == 0 || head.rfind("\xEF\xBB\xBF<", 0) == 0 ||
         head.rfind("PK\x03\x04", 0) == 0 || head.rfind("\x1F\x8B", 0) == 0 ||
         head.rfind(kPng, 0) == 0;
}

// Why the geometry store refused an archive whose file is there and
// readable (the codes of KGS_LoadFromFile).
std::string ArchiveCause(int code) {
  switch (code) {
    case 3: {
      std::string cause =
          "it is no geometry archive the modeller can restore: it is damaged, cut short or "
          "a file of another kind";
      if (const char* why = KGS_LastLoadCause(); why != nullptr && *why != '\0')
        cause += std::string(" (") + why + ")";
      return cause;
    }
    case 10:
      return "it holds solid bodies, which the geometry store does not hold";
    default:
      return "the geometry store refused it (code " + std::to_string(code) + ")";
  }
}

// A data set that was not loaded: the message names the file and why (it
// does not exist, nor its folder, it is a folder, it may not be read, it is
// empty, there is no manikin to take it, it is not a data set of this kind
// or not one these cipher settings read, what the kernel says of the place
// it broke off: `kernel`, the kernel's text of the load's own failure).
int ShowNotLoaded(int code, const std::string& path, bool geometry, const std::string& kernel) {
  constexpr int kNotOpened = 4105;  // "%1% cannot be opened: %2%."
  std::string cause;
  if (code == kNoManikin && !geometry) {
    cause = "there is no manikin to take it; create or open a manikin first";
  } else if (std::string file = file_detail::ReadProblem(path); !file.empty()) {
    cause = file;
  } else if (geometry) {
    cause = ArchiveCause(code);
  } else if (code == KVSERR_UNKNOWN_FILE_FORMAT) {
    // No stored form of a data set fits the file.
    cause = LooksUnenciphered(path)
                ? "it is not a file of this kind"
                : "it cannot be read with this installation's cipher settings: it was written "
                  "under other cipher settings, or it is not a file of this kind";
  } else {
    cause = kernel;
    if (cause.empty() && (code == KVSERR_READ_FILE_FAILED || code == KVSERR_OPEN_FILE_FAILED))
      cause = "it is not a file of this kind";
  }
  if (cause.empty()) cause = "the load stopped with code " + std::to_string(code);
  KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kNotOpened, nullptr, MSG_PAR_STRING, path.c_str(),
             MSG_PAR_STRING, cause.c_str(), MSG_PAR_END);
  return code;
}

bool HasDirectory(const std::string& name) { return name.find('/') != std::string::npos; }

// The name with the kind's extension when its file part has none.
std::string WithExtension(const std::string& name, const Kind& kind) {
  const std::size_t slash = name.rfind('/');
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  return file.find('.') == std::string::npos ? name + kind.extension : name;
}

// The path of `name` of the kind in the directory of `dirType`.
int PathIn(const Kind& kind, long dirType, const std::string& name, std::string* path) {
  char directory[256];
  const int rc = KV_DataSetDirectory(kind.type, dirType, directory, sizeof directory);
  if (rc != 0) return rc;
  std::string dir = directory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  *path = dir + WithExtension(name, kind);
  return 0;
}

// The file a load opens: the name with the kind's extension, or the name as
// given when it names something (a file without the extension) and the
// name with the extension names nothing, so that the refusal speaks of the
// file that is there and of why it cannot be read.
std::string LoadedPath(const std::string& extended, const std::string& given) {
  struct stat st {};
  if (extended == given || ::lstat(extended.c_str(), &st) == 0) return extended;
  return ::lstat(given.c_str(), &st) == 0 ? given : extended;
}

// The path a load of `name` of the kind opens in the directory of `dirType`.
int LoadPathIn(const Kind& kind, long dirType, const std::string& name, std::string* path) {
  if (const int rc = PathIn(kind, dirType, name, path)) return rc;
  const std::size_t slash = path->rfind('/');
  const std::string given =
      (slash == std::string::npos ? std::string() : path->substr(0, slash + 1)) + name;
  *path = LoadedPath(*path, given);
  return 0;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

long Active() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// The file each manikin's data set of a kind was last saved to or opened
// from (the kernel forgets it once the data set changes).
std::map<std::pair<long, long>, std::string> g_lastFiles;

// The geometry a loaded task's targets and limit surfaces name goes to the
// kernel, where the store holds it: a task opened after its geometry was
// imported finds its targets.
void HandOverTaskGeometry(long manikin) {
  tPelvisRestrictions pelvis{};
  tGripRestrictions grips{};
  tListObject joints{}, fixes{}, targets{}, limits{};
  if (KVS_GetRestrictions(manikin, &pelvis, &joints.restrictions, &grips, &fixes.restrictions,
                          &targets.restrictions, &limits.restrictions) == KVSERR_OK) {
    const auto* t = static_cast<const tTargetRestri*>(targets.restrictions.entries);
    for (int i = 0; i < targets.restrictions.count && t; ++i)
      if (t[i].geomObjName) ResUtil_InsertGeometryIntoKvs(manikin, t[i].geomObjName);
    const auto* l = static_cast<const tOrDistRestri*>(limits.restrictions.entries);
    for (int i = 0; i < limits.restrictions.count && l; ++i)
      if (l[i].geomObjName) ResUtil_InsertGeometryIntoKvs(manikin, l[i].geomObjName);
  }
  for (tListObject* list : {&joints, &fixes, &targets, &limits})
    if (list->restrictions.count > 0) DestroyListObjectCont(list, LT_RESTRICTIONS);
  for (char** text : {&pelvis.rotation.condition, &pelvis.translation.condition,
                      &grips.right.condition, &grips.left.condition})
    if (*text) StrFreeF2(text, __FILE__, __LINE__);
}

// With no manikin, body dimensions make one: a manikin of the typology's
// middle classes is made for each gender in turn until the file's gender
// matches; one the file refuses is deleted again (the load is all or
// nothing).  The kernel's code of the last load, or kNoManikin when none
// could be made.
long LoadIntoNewManikin(const std::string& path, std::string* kernel) {
  static const long kGenders[] = {GENDER_MAN, GENDER_WOMAN, GENDER_CHILD};
  long rc = kNoManikin;
  for (const long gender : kGenders) {
    long base = 0;
    KV_GetModelBase(&base);
    const tManDefinition state{gender, base};
    const tManCreationParams typology = KV_MediumTypology(gender, NATION_USA, 2012);
    long id = 0;
    if (KV_CreateManikin("Manni", &state, &typology, "", &id) != 0 || id == 0) return kNoManikin;
    rc = KVS_LoadDataSet(id, path.c_str(), DST_BODYMEAS);
    if (rc == KVSERR_OK || rc == KVSERR_DATASET_PARTIALLY_READ) return rc;
    *kernel = kvsLastErrorInfo();
    KV_DeleteManikin(id);
    KV_UpdateAnalysis(KV_UPD_MANIKINS);
    if (rc != KVSERR_GENDER_IS_DIFFERENT) return rc;
  }
  return rc;
}

// The objects of the environment, groups included.
long ObjectCount() {
  tIDList ids{0, nullptr};
  tNameList names{0, nullptr};
  if (KGS_GetGlobalIndicesOfType(GT_ALL, &ids, &names) != 0) return -1;
  for (int k = 0; k < names.count; ++k) StrFreeF2(&names.names[k], __FILE__, __LINE__);
  MemFreeF2(&names.names, __FILE__, __LINE__);
  MemFreeF2(&ids.ids, __FILE__, __LINE__);
  return ids.count;
}

// Loads the file at `path` as a data set of the kind; the display and the
// analyses follow a successful load.  A load the kernel refused leaves the
// kernel's text of why in *kernel (a text of an earlier call never).
int LoadPath(const Kind& kind, const std::string& path, std::string* kernel) {
  kernel->clear();
  if (kind.type == DST_GEOMETRY) {
    tGeoIDList objects{};
    tIDList groups{};
    int before = 0;
    KV_GetGeoStat(&before);
    const long held = ObjectCount();
    const long rc = KGS_LoadFromFile(path.c_str(), &objects, &groups, nullptr);
    // The loaded objects and groups are shown in the environment.
    if (rc == 0) {
      KV_AddObjectsToEnvironment(&objects, &groups);
      const long brought = ObjectCount() - held;
      // An archive opened into an empty environment is that environment's
      // file; added to other geometry it is a change to be saved.
      KV_SetGeoStat(before == KV_GEOSTAT_EMPTY ? KV_GEOSTAT_SAVED : KV_GEOSTAT_MODIFIED,
                    before == KV_GEOSTAT_EMPTY ? path.c_str() : nullptr);
      // Trajectories read before their environment take back the drawings
      // it brought of them, as they do when read after it; when the
      // environment held nothing else, it is then the file's.
      if (KV_TrajTakeBackEnvironmentCopies() > 0 && ObjectCount() == brought)
        KV_SetGeoStat(KV_GEOSTAT_SAVED, path.c_str());
      // A crash after this replays the file from the autosave copy.
      KV_AutosaveNoticeFileSel(path.c_str());
    }
    MemFreeF2(&objects.types, nullptr, 0);
    MemFreeF2(&objects.localIDs, nullptr, 0);
    MemFreeF2(&objects.globalIDs, nullptr, 0);
    MemFreeF2(&groups.ids, nullptr, 0);
    if (rc != 0) return static_cast<int>(rc);
    UpdateExistingWorkspaces(8);
    KV_UpdateAnalysis(KV_UPD_GEOMETRY);
    KV_FitWorkspacesToContents();
    return 0;
  }
  const long manikin = Active();
  if (manikin == 0 && kind.type != DST_BODYMEAS) return kNoManikin;
  long rc = 0;
  if (manikin == 0) {
    rc = LoadIntoNewManikin(path, kernel);
  } else {
    rc = KVS_LoadDataSet(manikin, path.c_str(), kind.type);
    if (rc != KVSERR_OK && rc != KVSERR_DATASET_PARTIALLY_READ) *kernel = kvsLastErrorInfo();
  }
  if (rc != KVSERR_OK && rc != KVSERR_DATASET_PARTIALLY_READ) return static_cast<int>(rc);
  if (kind.type == DST_TASK && manikin != 0) {
    HandOverTaskGeometry(manikin);
    // The task's pre-position choice comes back with it.
    KV_AutoMoveShowTaskPrePosition(manikin);
  }
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(KV_UPD_ALL);
  // New measures change the manikin's extent.
  if (kind.type == DST_BODYMEAS) KV_FitWorkspacesToContents();
  return static_cast<int>(rc);
}

// A name argument as the command sees it: at most 255 characters.
std::string Cut(const char* text) { return std::string(text ? text : "").substr(0, 255); }

}  // namespace

int KV_DataSetDirectory(long type, long dirType, char* directory, int size) {
  if (!directory || size < 1) return kNullName;
  directory[0] = '\0';
  const int k = KindIndex(type);
  if (k < 0) return kUnknownKind;
  if (dirType != DT_PRIVATE && dirType != DT_GLOBAL) return kUnknownDirType;
  const char* value =
      std::getenv(dirType == DT_PRIVATE ? kKinds[k].privateVar : kKinds[k].globalVar);
  if (!value || !*value) return kBadName;
  if (std::strlen(value) >= static_cast<std::size_t>(size)) return kTooLong;
  std::snprintf(directory, static_cast<std::size_t>(size), "%s", value);
  return 0;
}

int KV_NGSaveDataSet(long type, const char* name) {
  if (!name) return Show(kNullName, "");
  const int k = KindIndex(type);
  if (k < 0) return Show(kUnknownKind, name);
  if (!*name) return Show(kBadName, name);
  if (GetKorvelBranchSolution() == kDemonstratorEdition) return Show(kDemonstrator, name);
  const Kind& kind = kKinds[k];
  const long manikin = Active();
  if (kind.type != DST_GEOMETRY && manikin == 0) return Show(kNoManikin, name);
  std::string path;
  if (HasDirectory(name)) {
    path = WithExtension(name, kind);
  } else if (int rc = PathIn(kind, DT_PRIVATE, name, &path)) {
    return Show(rc, name);
  }
  if (kind.type == DST_GEOMETRY) {
    if (const long rc = KGS_SaveToFile(path.c_str(), -1, -1)) {
      std::string why = file_detail::TakeWriteFailure(path);
      if (why.empty()) why = KV_FolderWriteProblem(path);
      return ShowNotSaved(static_cast<int>(rc), path, why);
    }
    // The environment is saved as this file until it changes.
    KV_SetGeoStat(KV_GEOSTAT_SAVED, path.c_str());
  } else if (const long rc = KVS_SaveDataSet(manikin, path.c_str(), kind.type)) {
    return ShowNotSaved(static_cast<int>(rc), path, "");
  } else {
    g_lastFiles[{manikin, kind.type}] = path;
  }
  KV_Statusline(kSavedStatus, MSG_PAR_STRING, path.c_str(), MSG_PAR_END);
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kSaveRow + k, name);
  return 0;
}

int KV_NGLoadDataSet(long type, const char* name) {
  if (!name) return Show(kNullName, "");
  const int k = KindIndex(type);
  if (k < 0) return Show(kUnknownKind, name);
  if (!*name) return Show(kBadName, name);
  const Kind& kind = kKinds[k];
  std::string path;
  if (HasDirectory(name)) {
    path = LoadedPath(WithExtension(name, kind), name);
  } else {
    // The private directory first, then the public one.
    std::string global;
    const int privateRc = LoadPathIn(kind, DT_PRIVATE, name, &path);
    const int globalRc = LoadPathIn(kind, DT_GLOBAL, name, &global);
    if (privateRc != 0 && globalRc != 0) return Show(privateRc, name);
    if (privateRc != 0 || (!IsFile(path) && globalRc == 0 && IsFile(global))) path = global;
  }
  std::string kernel;
  const int rc = LoadPath(kind, path, &kernel);
  if (rc != 0) return ShowNotLoaded(rc, path, kind.type == DST_GEOMETRY, kernel);
  if (kind.type != DST_GEOMETRY && Active() != 0) g_lastFiles[{Active(), kind.type}] = path;
  KV_Statusline(kOpenedStatus, MSG_PAR_STRING, path.c_str(), MSG_PAR_END);
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kOpenNewRow + k, name);
  return 0;
}

int KV_FileSelFileOpen(const char* name, long type, long dirType) {
  if (!name) return Show(kNullName, "");
  const int k = KindIndex(type);
  if (k < 0) return Show(kUnknownKind, name);
  const Kind& kind = kKinds[k];
  std::string path;
  if (dirType == DT_ABSOLUTE) {
    if (!*name) return Show(kBadName, name);
    path = name;
  } else {
    char shortName[9];
    std::snprintf(shortName, sizeof shortName, "%s", name);
    StrUpper(shortName);
    if (!ValidDataSetName(shortName)) return Show(kBadName, name);
    // Trailing blanks are not part of the name.
    std::string trimmed = shortName;
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    if (int rc = PathIn(kind, dirType, trimmed, &path)) return Show(rc, name);
  }
  std::string kernel;
  const int rc = LoadPath(kind, path, &kernel);
  return rc != 0 ? ShowNotLoaded(rc, path, kind.type == DST_GEOMETRY, kernel) : 0;
}

int KV_DeleteDataSet(const char* name) {
  if (!name) return kNullName;
  if (!*name) return kBadName;
  struct stat st {};
  if (::lstat(name, &st) != 0 || !S_ISREG(st.st_mode)) return 2;
  if (::unlink(name) != 0) return 1;
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kDeleteFileRow, name);
  return 0;
}

int KV_ExportActiveManikinParameter(const char* name) {
  if (!name) return Show(kNullName, "");
  std::string stem = name;
  const std::size_t slash = stem.rfind('/');
  std::string directory = ".";
  if (slash != std::string::npos) {
    directory = slash == 0 ? "/" : stem.substr(0, slash);
    stem = stem.substr(slash + 1);
  }
  if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".exp") == 0)
    stem.resize(stem.size() - 4);
  if (stem.empty()) return Show(kBadName, name);
  const long manikin = Active();
  if (manikin == 0) return Show(kNoManikin, name);
  const int rc =
      KVutils_WriteKorvelModelData(manikin, directory.c_str(), stem.c_str(), kAllSections);
  if (rc != 0) {
    const std::string path = (directory == "/" ? std::string() : directory) + "/" + stem + ".exp";
    std::string why = file_detail::TakeWriteFailure(path);
    if (why.empty()) why = KV_FolderWriteProblem(path);
    return ShowNotSaved(rc, path, why);
  }
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kExportExpRow, name);
  return 0;
}

void KV_EBTD_SetRegressionTest(tEBTDRegressionTest test) { g_regressionTest = test; }

int KV_EBTD_RegressionTest(const char* first, const char* second, int count) {
  return g_regressionTest ? g_regressionTest(first, second, count) : 0;
}

bool KV_DataSetCommand(const std::string& name, int argc, const char* argv[], int* rc) {
  if (name == "DeleteFile") {
    if (rc) {
      KV_DeleteDataSet(Cut(argv[1]).c_str());
      *rc = 0;
    }
    return true;
  }
  if (name == "ExportExp") {
    if (rc) *rc = KV_ExportActiveManikinParameter(Cut(argv[1]).c_str());
    return true;
  }
  if (name == "BeltRegressionTest") {
    if (rc) {
      int count = 1;
      if (argc == 4) {
        long n = 0;
        char* end = nullptr;
        errno = 0;
        n = std::strtol(argv[3], &end, 10);
        const bool number = end != argv[3] && *end == '\0' && errno == 0;
        count = number && n > 1 ? static_cast<int>(n > INT_MAX ? INT_MAX : n) : 1;
      }
      const std::string first = Cut(argv[1]);
      const std::string second = argc >= 3 ? Cut(argv[2]) : std::string();
      *rc = KV_EBTD_RegressionTest(first.c_str(), argc >= 3 ? second.c_str() : nullptr, count);
    }
    return true;
  }
  for (int k = 0; k < kKindCount; ++k) {
    const std::string kind = kKinds[k].command;
    const bool save = name == "Save" + kind + "SetNew";
    const bool openNew = name == "Open" + kind + "SetNew";
    const bool open = name == "Open" + kind + "Set";
    if (!save && !openNew && !open) continue;
    if (!rc) return true;
    const std::string file = Cut(argv[1]);
    if (save) {
      *rc = KV_NGSaveDataSet(kKinds[k].type, file.c_str());
    } else if (openNew) {
      *rc = KV_NGLoadDataSet(kKinds[k].type, file.c_str());
    } else {
      long where = 0;
      char* end = nullptr;
      errno = 0;
      where = std::strtol(argv[2], &end, 10);
      if (end == argv[2] || *end != '\0' || errno != 0) {
        *rc = kMalformed;
        return true;
      }
      // Body dimensions also open by path (2); otherwise 0 is the private
      // directory and every other value the global one.
      long dirType = where == 0 ? DT_PRIVATE : DT_GLOBAL;
      if (kKinds[k].type == DST_BODYMEAS && where == 2) dirType = DT_ABSOLUTE;
      *rc = KV_FileSelFileOpen(file.c_str(), kKinds[k].type, dirType);
    }
    return true;
  }
  return false;
}

std::string KV_DataSetLastFile(long manikin, long type) {
  const auto known = g_lastFiles.find({manikin, type});
  return known == g_lastFiles.end() ? std::string() : known->second;
}
