// CAD import of IGES, VDA-FS and OBJ files into the environment.
#include "app/geometry/importfile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/undoredo.h"
#include "app/core/zoomlights.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/kvprogress.h"
#include "base/baseutils.h"
#include "base/cm_interface.h"
#include "base/file_detail.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "geom/cad_import.h"
#include "geom/vdafs_import.h"
#include "geomkvs/objfile.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kNoReader = 2;
constexpr int kMissing = 3;
constexpr int kAnalysisGeometry = 16;
// The reader program is not installed.
constexpr int kNoReaderProgram = -100;
// The exit status of the last reader program (128 + signal when one ended it).
int g_readerStatus = 0;

// The geometry library's line-numbering check: 0 when the file may be read.
int CheckNumbering(const char* name, int mode) {
  int result = 1;
  if (CheckVdaFile(mode, name, &result) != 0) return 1;
  // The check reads the first ten records; a VDA-FS file of fewer (6) has
  // every record it holds numbered as a VDA-FS file's are, and is read.
  return result == 0 || (mode == 0 && result == 6) ? 0 : 1;
}

// The reader program of the installation: $KORVEL_BIN/igesreader; without
// KORVEL_BIN the one beside this program, or in the bin/ folder beside its
// folder (the build's layout).
std::string IgesReaderProgram() {
  if (const char* bin = std::getenv("KORVEL_BIN"); bin && *bin) {
    char path[512];
    std::snprintf(path, sizeof path, "%s", "%KORVEL_BIN%/igesreader");
    return FlnEvaluatePath(path, sizeof path) == 0 ? path : "";
  }
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  std::string dir = self;
  dir.erase(dir.rfind('/') + 1);
  for (const std::string& candidate : {dir + "igesreader", dir + "../bin/igesreader"})
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  return dir + "igesreader";
}

// The translator's progress in the progress window, whose abort button
// cancels the import.
void IgesProgress(int percent, int* cancel, int) {
  int aborted = 0;
  KV_UpdateProgress(percent, &aborted);
  if (aborted && cancel) *cancel = 1;
}

// The IGES translator runs in a process of its own: whatever it does with
// the file, the study stays.  Unless a macro plays, the progress window
// shows the translation and can cancel it.
int ReadIges(const char* name, const char* log, tGeoIDList* objects, tIDList* groups) {
  const std::string program = IgesReaderProgram();
  if (program.empty() || access(program.c_str(), X_OK) != 0) return kNoReaderProgram;
  const bool progress = !KV_MacroPlayMode();
  if (progress) {
    KV_UpdateProgressReset();
    KV_UpdateProgressSetTitleID("TX_KV_ImportingIges");
    KV_UpdateProgressShow();
    KGS_RegisterIgesImportProgressCallback(IgesProgress);
  }
  int status = 0;
  const int rc =
      KGS_ImportIGESFileInChild(program.c_str(), name, log, nullptr, objects, groups, &status);
  if (progress) {
    KGS_DeregisterIgesImportProgressCallback();
    KV_UpdateProgressHide();
    KV_UpdateProgressAbort(0);
    KV_UpdateProgressSetTitleID(nullptr);
  }
  g_readerStatus = status;
  return rc;
}

int ReadVdaFs(const char* name, const char* report, tGeoIDList* objects, tIDList* groups) {
  int reserved = 0;
  return KGS_ImportVDAFSFile(name, report, objects, groups, &reserved);
}

struct Plug {
  tImportFileCheck check = nullptr;
  tImportFileReader reader = nullptr;
};
// The geometry library's readers, unless a test plugs in others.
Plug g_plugs[2] = {{CheckNumbering, ReadIges}, {CheckNumbering, ReadVdaFs}};

// The reader's log (IGES) or report (VDA-FS) in the temporary directory,
// named with the process so that parallel programs keep theirs apart.
std::string LogFile(int format) {
  char path[256];
  std::snprintf(path, sizeof path, "%s",
                format == KV_IMPORT_IGES ? "%TEMP%/korvel_iges_%KORVEL_PID%.log"
                                         : "%TEMP%/korvel_vdafs_%KORVEL_PID%.rep");
  return FlnEvaluatePath(path, sizeof path) == 0 ? path : "";
}

void FreeLists(tGeoIDList* objects, tIDList* groups) {
  MemFreeF2(&objects->types, __FILE__, __LINE__);
  MemFreeF2(&objects->localIDs, __FILE__, __LINE__);
  MemFreeF2(&objects->globalIDs, __FILE__, __LINE__);
  MemFreeF2(&groups->ids, __FILE__, __LINE__);
}

// The refusal of a file: "%1% cannot be imported: %2%."
int Refuse(const char* name, const std::string& why) {
  KV_MessageModule("W_KV_Main", "IMP", KV_SEV_ERROR, KV_MB_OK, 1, nullptr, MSG_PAR_STRING, name,
                   MSG_PAR_STRING, why.c_str(), MSG_PAR_END);
  return kFailed;
}

// The note after a VDA-FS file that came in without the entities its
// reader skipped: "%1% was imported without the entities its reader could
// not take: %2%."  At most ten of the reader's notes are listed.
void Skipped(const char* name, const std::vector<std::string>& notes) {
  if (notes.empty()) return;
  constexpr std::size_t kListed = 10;
  std::string list;
  for (std::size_t k = 0; k < notes.size() && k < kListed; ++k) list += (k ? "; " : "") + notes[k];
  if (notes.size() > kListed) list += "; and " + std::to_string(notes.size() - kListed) + " more";
  KV_MessageModule("W_KV_Main", "IMP", KV_SEV_WARNING, KV_MB_OK, 2, nullptr, MSG_PAR_STRING, name,
                   MSG_PAR_STRING, list.c_str(), MSG_PAR_END);
}

// A reader's findings for a message: a line without its surrounding blanks,
// and the first few distinct texts, then how many more there were.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

class Findings {
 public:
  void add(const std::string& text) {
    for (const std::string& seen : listed_)
      if (seen == text) return;
    if (listed_.size() < kListed)
      listed_.push_back(text);
    else
      ++more_;
  }
  std::string list() const {
    std::string list;
    for (const std::string& f : listed_) list += (list.empty() ? "" : "; ") + f;
    if (more_) list += "; and " + std::to_string(more_) + " more";
    return list;
  }

 private:
  static constexpr std::size_t kListed = 3;
  std::vector<std::string> listed_;
  std::size_t more_ = 0;
};

// What the IGES reader's log says about the file: its first few findings
// (the check headers and counts left out), for the message, since the log
// itself goes when the import ends.  Empty when the log says nothing.
std::string IgesLogFindings(const std::string& log) {
  if (log.empty()) return "";
  std::ifstream in(log);
  if (!in) return "";
  Findings findings;
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = Trimmed(line);
    if (text.empty() || text.rfind("Check:", 0) == 0 || text.rfind("**", 0) == 0 ||
        text.rfind("Total number", 0) == 0)
      continue;
    findings.add(text);
  }
  return findings.list();
}

// What the VDA-FS translator's report says went wrong: its first few
// errors and warnings, each with the line identification of its record
// ("The input ends without END; HEADER H (line 00000110)"), for the
// message, since the report goes when the import ends.  Empty when the
// report names none.
std::string VdaReportFindings(const std::string& report) {
  if (report.empty()) return "";
  std::ifstream in(report);
  if (!in) return "";
  Findings findings;
  std::string where;  // the line of the message whose text comes next
  bool wanted = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = Trimmed(line);
    if (text.rfind("-- ", 0) == 0) {
      // "-- Error, line 00000110": a message of that kind, its text on the
      // next line.
      wanted = text.rfind("-- Error", 0) == 0 || text.rfind("-- Warning", 0) == 0;
      const std::size_t at = text.find("line ");
      where = at == std::string::npos ? "" : text.substr(at);
      continue;
    }
    if (!wanted) continue;
    wanted = false;
    if (text.empty()) continue;
    findings.add(where.empty() ? text : text + " (" + where + ")");
  }
  return findings.list();
}

// Why the reader of the format did not import the file (its result code);
// empty for a cancel by the user.
std::string ReaderProblem(int format, int code, const std::string& log) {
  // The log or report is removed after the import: its findings stand in
  // the message instead.
  const std::string findings =
      format == KV_IMPORT_IGES ? IgesLogFindings(log) : VdaReportFindings(log);
  const std::string see = findings.empty() ? "" : " (its reader says: " + findings + ")";
  if (format == KV_IMPORT_IGES) {
    switch (code) {
      case -10:
        return "";
      case kNoReaderProgram:
        return "the IGES reader program " + IgesReaderProgram() + " is not installed";
      case KGS_IGES_READER_FAILED:
        return g_readerStatus > 128
                   ? "the IGES reader failed on it (it ended on signal " +
                         std::to_string(g_readerStatus - 128) + "); nothing was imported"
                   : "the IGES reader failed on it (exit status " + std::to_string(g_readerStatus) +
                         "); nothing was imported";
      case KGS_IGES_UNREADABLE:
        return "the IGES reader could not read it" + see;
      case KGS_IGES_EMPTY:
        return "the IGES reader found no geometry in it" + see;
      case KGS_IGES_PARTIAL:
        return "the IGES reader could read only part of it, so nothing was imported" + see;
      case KGS_IGES_TOO_LARGE:
      case KGS_IGES_NO_WORK_FOLDER:
      case KGS_IGES_OUT_OF_MEMORY:
        return std::string(KGS_IGESImportProblem()) + "; nothing was imported";
      default:
        break;
    }
  } else {
    switch (code) {
      case KGS_VDAFS_UNREADABLE:
        return "the VDA-FS reader could not read it" + see;
      case KGS_VDAFS_EMPTY:
        return "the VDA-FS reader found no geometry in it" + see;
      case KGS_VDAFS_PARTIAL:
        return "the VDA-FS reader could read only part of it (it ends before its END, or an "
               "ENDSET or END closes what it does not open), so nothing was imported" +
               see;
      default:
        break;
    }
  }
  return "the reader stopped with code " + std::to_string(code) + see;
}

tImportFileNotice g_notice = nullptr;

// The new objects (global identifiers, from their kinds and local indices)
// and groups of an import, handed to the notice.
void Notice(const tGeoIDList& objects, const std::vector<long>& extra) {
  if (!g_notice) return;
  std::vector<long> ids = extra;
  for (long k = 0; k < objects.count; ++k) {
    unsigned long global = 0;
    if (objects.types && objects.localIDs &&
        KGS_GetGlobalIndex(objects.types[k], static_cast<unsigned long>(objects.localIDs[k]),
                           &global) == 0)
      ids.push_back(static_cast<long>(global));
  }
  if (!ids.empty()) g_notice(ids.data(), static_cast<int>(ids.size()));
}

int ImportCad(const char* name, int format) {
  const Plug& plug = g_plugs[format];
  if (!plug.reader) return kNoReader;
  // What is no regular file is refused before the check reads it: a pipe
  // would keep the check (and the reader) waiting for a writer for ever, a
  // device such as /dev/zero never ends.
  if (name && file_detail::NoRegularFile(name)) return Refuse(name, file_detail::ReadProblem(name));
  // The VDA-FS check serves both: mode 1 before IGES, mode 0 before VDA-FS.
  if (plug.check && plug.check(name, format == KV_IMPORT_IGES ? 1 : 0) != 0) {
    // A file that cannot be read says why; one that can is of another kind.
    if (std::string why = file_detail::ReadProblem(name ? name : ""); !why.empty())
      return Refuse(name, why);
    return Refuse(name, format == KV_IMPORT_IGES
                            ? "it is no IGES file (its lines are not numbered as an IGES file's "
                              "are)"
                            : "it is no VDA-FS file (its lines are not numbered as a VDA-FS "
                              "file's are)");
  }
  tGeoIDList objects{0, nullptr, nullptr, nullptr};
  tIDList groups{0, nullptr};
  const std::string log = LogFile(format);
  // The reader's log (IGES) or report (VDA-FS) is a temporary file: it goes
  // when the import ends, whatever the outcome (its findings are in the
  // message).
  struct RemovedLog {
    std::string path;
    ~RemovedLog() {
      if (!path.empty()) std::remove(path.c_str());
    }
  } removed{log};
  g_readerStatus = 0;
  const int read = plug.reader(name, log.c_str(), &objects, &groups);
  int rc = read == 0 ? kOk : kFailed;
  if (rc == kOk) rc = KV_AddObjectsToEnvironment(&objects, &groups);
  if (rc == kOk)
    Notice(objects, std::vector<long>(groups.ids, groups.ids + (groups.ids ? groups.count : 0)));
  FreeLists(&objects, &groups);
  if (read != 0) {
    const std::string why = ReaderProblem(format, read, log);
    if (!why.empty()) Refuse(name, why);
  } else if (format == KV_IMPORT_VDAFS && plug.reader == ReadVdaFs && rc == kOk) {
    Skipped(name, KGS_VDAFSSkipped());
  }
  return rc;
}

// The colour of an object's material as its MTL library gives it (ambient
// "Ka", diffuse "Kd" with the opacity "d", specular "Ks"), put on the new
// object and its display.  An object without a material keeps the store's
// default colour.
void ApplyObjMaterial(const tObjMaterial& material, long global) {
  if (!material.name) return;
  tFullMaterial full{};
  for (int c = 0; c < 3; ++c) {
    full.ambient[c] = static_cast<float>(material.ambient[c]);
    full.diffuse[c] = static_cast<float>(material.diffuse[c]);
    full.specular[c] = static_cast<float>(material.specular[c]);
  }
  // The material's opacity is the mean of its four alphas.
  for (float* alpha : {&full.ambient[3], &full.diffuse[3], &full.specular[3], &full.emission[3]})
    *alpha = static_cast<float>(material.opacity);
  ColorMaterial* colour = nullptr;
  if (CM_CreateFromFullMaterial(&full, &colour) != 0) return;
  KV_SetColorLayer(global, -1, colour);
  CM_Destroy(&colour);
}

// One triangle mesh per object ("o name") and group ("g name") of the OBJ
// file, named as the file names it (a blank made "_"; a name the store
// holds already takes a suffix).  A face whose corner names no vertex of the
// file is left out, and the note after the import names it with the rest
// the reader passed over.
int ImportObj(const char* name) {
  tObjObjects list{0, nullptr, nullptr};
  tObjReadOptions options{};
  options.useNormals = 1;
  options.useMaterialLibrary = 1;
  options.vertexScaling = 1.0;  // the file's units are the store's millimetres
  tObjReadDetail detail{};
  const int read = ReadObjFileExtended(name, &list, &options, nullptr, 0,
                                       OBJ_READ_OBJECT_LINES | OBJ_READ_SKIP_BAD_FACES, &detail);
  const std::string where =
      detail.problemLine > 0 ? " (line " + std::to_string(detail.problemLine) + ")" : "";
  switch (read) {
    case OBJ_OK:
      break;
    case OBJ_ERR_OPEN: {
      const std::string why = file_detail::ReadProblem(name ? name : "");
      return Refuse(name, why.empty() ? "it cannot be opened" : why);
    }
    case OBJ_ERR_EMPTY:
      if (detail.droppedFaceLines > 0 &&
          (detail.problemLine == 0 || detail.firstDroppedFaceLine < detail.problemLine))
        return Refuse(name,
                      "its only faces name corners that are no vertex of the file (an "
                      "index below 1 or past the last vertex; the first in line " +
                          std::to_string(detail.firstDroppedFaceLine) +
                          "), so nothing was imported");
      if (detail.problemLine > 0)
        return Refuse(name, "its line " + std::to_string(detail.problemLine) +
                                " lacks the numbers of a vertex or normal, or holds a number "
                                "beyond the range of coordinates (such as 1e999), and no point, "
                                "line or face comes before it, so nothing was imported");
      return Refuse(name, "it holds no points, lines or faces");
    case OBJ_ERR_NOT_TEXT:
      return Refuse(name, "it is no OBJ file (it holds a NUL byte, so it is no text file)");
    case OBJ_ERR_VERTEX:
      return Refuse(name, "a vertex line" + where +
                              " lacks its three numbers or holds a number beyond the range "
                              "of coordinates (such as 1e999), so nothing was imported");
    case OBJ_ERR_NORMAL:
      return Refuse(name, "a normal line" + where +
                              " lacks its three numbers or holds a number beyond the range "
                              "of coordinates, so nothing was imported");
    case OBJ_ERR_TEXCOORD:
      return Refuse(name, "a texture-coordinate line" + where +
                              " lacks its two numbers or holds a number beyond "
                              "the range of coordinates, so nothing was imported");
    default:
      return Refuse(name, "the OBJ reader could not read it");
  }
  int rc = kOk;
  std::vector<long> shown;
  for (int32_t k = 0; k < list.numObjects; ++k) {
    kvs_geometry_object& object = list.objects[k];
    const std::string group = object.name ? object.name : "";
    long global = 0, local = 0;
    const int made = KV_UtilCreateGeoObjectWithName(&object, KV_LAYER_KIND_ENVIRONMENT, &global,
                                                    &local, group.c_str(), 0);
    if (made != kOk && made != KV_GEO_NAME_TAKEN) rc = kFailed;
    if (made == kOk || made == KV_GEO_NAME_TAKEN) {
      shown.push_back(global);
      if (list.materials) ApplyObjMaterial(list.materials[k], global);
    }
  }
  DeInitObjObjects(&list);
  Notice(tGeoIDList{0, nullptr, nullptr, nullptr}, shown);
  // What the file held beside what was imported is named, with how much.
  std::vector<std::string> passed;
  auto note = [&passed](long count, const char* one, const char* many) {
    if (count > 0) passed.push_back(std::to_string(count) + " " + (count == 1 ? one : many));
  };
  note(detail.droppedPointIndices, "point index that names no vertex",
       "point indices that name no vertex");
  note(detail.droppedLineIndices, "line index that names no vertex",
       "line indices that name no vertex");
  note(detail.ignoredFaceLines, "face line without three corners in one form",
       "face lines without three corners in one form");
  note(detail.droppedFaceCorners, "face corner after a face's fourth",
       "face corners after a face's fourth");
  if (detail.droppedFaceLines > 0)
    passed.push_back(
        std::to_string(detail.droppedFaceLines) +
        (detail.droppedFaceLines == 1 ? " face whose corner names" : " faces whose corners name") +
        " no vertex of the file (the first in line " + std::to_string(detail.firstDroppedFaceLine) +
        ")");
  if (rc == kOk) Skipped(name, passed);
  return rc;
}

bool ImportCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  int format = 0;
  if (name == "ImportIGES")
    format = KV_IMPORT_IGES;
  else if (name == "ImportVDAFS")
    format = KV_IMPORT_VDAFS;
  else if (name == "ImportOBJ")
    format = KV_IMPORT_OBJ;
  else
    return false;
  if (rc) *rc = KV_ImportFile(argv[1], format);
  return true;
}

// ---------------------------------------------------------------- undo

// The status line after an import was undone or redone (the file).
constexpr long kUndoneStatus = 4130, kRedoneStatus = 4131;

// The identifiers of every object and group in the store.
std::set<unsigned long> StoredIdentifiers() {
  std::set<unsigned long> out;
  tIDList ids{0, nullptr};
  tNameList names{0, nullptr};
  if (KGS_GetGlobalIndicesOfType(GT_ALL, &ids, &names) == 0) {
    for (int k = 0; k < ids.count && ids.ids; ++k)
      out.insert(static_cast<unsigned long>(ids.ids[k]));
  }
  for (int k = 0; k < names.count && names.names; ++k)
    StrFreeF2(&names.names[k], __FILE__, __LINE__);
  MemFreeF2(&names.names, __FILE__, __LINE__);
  MemFreeF2(&ids.ids, __FILE__, __LINE__);
  return out;
}

// The geometry status a step of the import gives back, and the file for
// the status line.
struct GeoStatStep {
  int status = KV_GEOSTAT_EMPTY;
  std::string dataSet;
  std::string file;
  const char* title = nullptr;  // the dialog text naming the step
  bool undo = true;             // the step on the undo stack (else on the redo stack)
};

GeoStatStep PresentGeoStat() {
  GeoStatStep s;
  KV_GetGeoStat(&s.status);
  char* name = nullptr;
  KV_GetGeoDataSetName(&name);
  if (name) s.dataSet = name;
  StrFreeF2(&name, __FILE__, __LINE__);
  return s;
}

void FreeGeoStatStep(void** data) {
  delete static_cast<GeoStatStep*>(*data);
  *data = nullptr;
}

// Gives the environment the status of the step and registers the present
// one as the opposite step (on the other stack, as the undo stack does).
int ApplyGeoStatStep(void* data) {
  const auto* s = static_cast<const GeoStatStep*>(data);
  auto* opposite = new (std::nothrow) GeoStatStep(PresentGeoStat());
  if (opposite) {
    opposite->file = s->file;
    opposite->title = s->title;
    opposite->undo = !s->undo;
  }
  KV_SetGeoStat(s->status, s->status == KV_GEOSTAT_SAVED ? s->dataSet.c_str() : nullptr);
  KV_Statusline(s->undo ? kUndoneStatus : kRedoneStatus, MSG_PAR_STRING, s->file.c_str(),
                MSG_PAR_END);
  if (opposite) {
    void* p = opposite;
    if (KV_SetUndo(ApplyGeoStatStep, p, FreeGeoStatStep, s->title) != 0) FreeGeoStatStep(&p);
  }
  return kOk;
}

}  // namespace

struct KV_ImportUndoMark {
  std::set<unsigned long> before;
  GeoStatStep status;
};

namespace {

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(ImportCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_ImportFileSetReader(int format, tImportFileCheck check, tImportFileReader reader) {
  if (format != KV_IMPORT_IGES && format != KV_IMPORT_VDAFS) return kNoReader;
  // Neither given: the geometry library's own check and reader again.
  if (!check && !reader)
    g_plugs[format] =
        format == KV_IMPORT_IGES ? Plug{CheckNumbering, ReadIges} : Plug{CheckNumbering, ReadVdaFs};
  else
    g_plugs[format] = Plug{check, reader};
  return kOk;
}

void KV_ImportFileSetNotice(tImportFileNotice notice) { g_notice = notice; }

int KV_ImportFile(const char* name, int format) {
  if (!name || !*name) return kMissing;
  int rc = kNoReader;
  if (format == KV_IMPORT_IGES || format == KV_IMPORT_VDAFS)
    rc = ImportCad(name, format);
  else if (format == KV_IMPORT_OBJ)
    rc = ImportObj(name);
  if (rc != kOk) return rc;
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  KV_UpdateAnalysis(kAnalysisGeometry);
  // The imported geometry in view, unless the user has moved the view.
  KV_FitWorkspacesToContents();
  return kOk;
}

KV_ImportUndoMark* KV_ImportUndoBegin(void) {
  auto* mark = new (std::nothrow) KV_ImportUndoMark;
  if (!mark) return nullptr;
  mark->before = StoredIdentifiers();
  mark->status = PresentGeoStat();
  return mark;
}

int KV_ImportUndoEnd(KV_ImportUndoMark* mark, int imported, const char* title, const char* file) {
  if (!mark) return imported ? 8 : kOk;
  std::unique_ptr<KV_ImportUndoMark> owned(mark);
  if (!imported) return kOk;
  // New objects in the order they were made, so that a redo makes surfaces
  // before the curves and faces on them (and an undo deletes them the other
  // way round).
  std::vector<unsigned long> made;
  for (unsigned long id : StoredIdentifiers())
    if (mark->before.count(id) == 0) made.push_back(id);
  if (made.empty()) return kOk;
  // The record of what was made first: an object it cannot take leaves the
  // import without a step.
  int rc = KV_GeoUndoInit(KV_GEOUNDO_CREATED);
  for (unsigned long id : made)
    if (rc == kOk) rc = KV_GeoUndoAddObjectByGlobInd(id);
  // The geometry's step between two status steps: a group runs its steps
  // one way and registers their opposites so that they run the other way,
  // so whichever runs last gives the environment its status, after the
  // geometry has marked it modified.
  auto status = [&]() -> int {
    auto* step = new (std::nothrow) GeoStatStep(mark->status);
    if (!step) return 8;
    step->file = file ? file : "";
    step->title = title;
    void* data = step;
    const int pushed = KV_SetUndo(ApplyGeoStatStep, data, FreeGeoStatStep, title);
    if (pushed != kOk) FreeGeoStatStep(&data);
    return pushed;
  };
  if (rc != kOk || (rc = status()) != kOk) {
    if (KV_GeoUndoIsOpen()) KV_GeoUndoCancelUndo();
    return rc;
  }
  // Not registered (no memory, no stack; a modification file the autosave
  // could not write is its own matter): a status step without the
  // geometry's would undo nothing of the import, so the stack starts afresh.
  rc = KV_GeoUndoSetUndo(title);
  if (rc == 8 || rc == 3 || status() != kOk) {
    KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
    return rc != kOk ? rc : 8;
  }
  const int grouped = KV_GroupUndoActions(3, title);
  return grouped != kOk ? grouped : rc;
}

}  // extern "C"
