// The main window's File menu; see filemenu.h.
#include "app/shell/filemenu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/core/dumpws.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "app/core/undoredo.h"
#include "app/core/zoomlights.h"
#include "app/geometry/exportfile.h"
#include "app/geometry/importfile.h"
#include "app/geometry/ivexport.h"
#include "app/geometry/niceskin.h"
#include "app/geometry/objexport.h"
#include "app/motion/inbetween.h"
#include "app/motion/simulator.h"
#include "app/motion/traject.h"
#include "app/shell/autosave.h"
#include "app/shell/datasetcmd.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvmancheck.h"
#include "base/file_detail.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr int kCancelled = 1;
constexpr int kUnknown = 2;
constexpr int kNoManikin = 10;
constexpr int kDamaged = 10;
constexpr int kNotWritten = 24;
constexpr int kNotShown = 16;
constexpr int kNotEntered = 29;
// Messages of this menu.
constexpr int kNoManikinFile = 4101;
constexpr int kNotImported = 4102;
constexpr int kNotOpened = 4105;
constexpr int kFileNotWritten = 4104;
// The status line after a file was opened, saved or imported (its path).
constexpr long kOpenedStatus = 4110, kSavedStatus = 4111, kImportedStatus = 4112;
// The status line after one save wrote several files (their paths).
constexpr long kSavedAllStatus = 4171;
// The status line after the picture of the workspaces was written (its path).
constexpr long kPictureStatus = 4177;

struct FileKind {
  int kind;
  long dataSet;  // the data-set kind of datasetcmd.h (0: the manikin file)
  const char* title;
  const char* filter;
  const char* extension;
};
const FileKind kKinds[] = {
    {KV_FILE_BODYDIMS, DST_BODYMEAS, "Body dimensions", "*.bodydims", ".bodydims"},
    {KV_FILE_TASK, DST_TASK, "Task", "*.tsk", ".tsk"},
    {KV_FILE_POSTURE, DST_POSTURE, "Posture", "*.pos", ".pos"},
    {KV_FILE_REFPOINTS, DST_REFPOINTS, "Reference points", "*.refpts", ".refpts"},
    {KV_FILE_MANIKIN, 0, "Manikin", "*.manikin", ".manikin"},
    {KV_FILE_ENVIRONMENT, DST_GEOMETRY, "Environment", "*.SAT;*.sat", ".SAT"},
    {KV_FILE_SKINPOINTS, DST_SKINPOINTS, "Skin points", "*.skinpts", ".skinpts"},
};

struct CadFormat {
  int format;
  const char* title;
  const char* filter;
  const char* extension;
  bool reads, writes;
};
const CadFormat kFormats[] = {
    {KV_CAD_IGES, "IGES", "*.igs;*.iges;*.IGS;*.IGES", ".igs", true, true},
    {KV_CAD_VDAFS, "VDA-FS", "*.vda;*.VDA", ".vda", true, true},
    {KV_CAD_OBJ, "OBJ", "*.obj;*.OBJ", ".obj", true, true},
    {KV_CAD_SAT, "SAT", "*.sat;*.SAT", ".sat", true, true},
    {KV_CAD_INVENTOR, "Open Inventor", "*.iv", ".iv", false, true},
};

const FileKind* KindOf(int kind) {
  for (const FileKind& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}
const CadFormat* FormatOf(int format) {
  for (const CadFormat& f : kFormats)
    if (f.format == format) return &f;
  return nullptr;
}

std::string Text(const char* name, const char* fallback) {
  const char* t = KV_GetStringFromISA(name);
  return t && *t ? t : fallback;
}

// The name with `extension` when its file part has none.
std::string WithExtension(const std::string& path, const char* extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path + extension
                                                                                 : path;
}

// The file that a name chosen for opening stands for: the name itself when
// it has an extension or names a file, else the name with the kind's
// extension when that file is there, as a save of the same name wrote it.
std::string OpenedPath(const std::string& chosen, const char* extension) {
  const std::string with = WithExtension(chosen, extension);
  if (with == chosen || ::access(chosen.c_str(), F_OK) == 0) return chosen;
  return ::access(with.c_str(), F_OK) == 0 ? with : chosen;
}

// The chosen path of the file selection's callback, and the file the last
// KV_FileMenuSave wrote.
std::string g_chosen, g_saved;
int Chosen(const char* path) {
  g_chosen = path ? path : "";
  return 0;
}

// Where the file selection of a kind of file starts: the folder of that
// kind's last choice; at first its private data-set folder (a manikin file
// that of body dimensions; a picture the home folder), else the home folder.
// Each kind keeps its own, so opening a posture does not move where body
// dimensions are saved.  CAD files imported and exported share one, apart
// from the environment's own files: an example imported from a source tree
// does not make that tree where the environment is saved.
constexpr long kPictureKind = -1;
constexpr long kCadKind = -2;
std::map<long, std::string> g_folders;
long g_kind = 0;
char g_folder[1024] = "";
void StartIn(long dataSet) {
  g_kind = dataSet;
  const auto known = g_folders.find(dataSet);
  if (known != g_folders.end()) {
    std::snprintf(g_folder, sizeof g_folder, "%s", known->second.c_str());
    return;
  }
  char dir[1024] = "";
  const long own = dataSet == 0          ? static_cast<long>(DST_BODYMEAS)
                   : dataSet == kCadKind ? static_cast<long>(DST_GEOMETRY)
                                         : dataSet;
  if (dataSet != kPictureKind && KV_DataSetDirectory(own, DT_PRIVATE, dir, sizeof dir) == 0 &&
      dir[0]) {
    std::snprintf(g_folder, sizeof g_folder, "%s/", dir);
  } else {
    KV_UserProfileDir(g_folder, sizeof g_folder);
  }
}

// The file selection with the button's text and the title; true with the
// chosen path in g_chosen (its folder is where the kind starts next time).
bool Select(const std::string& button, const std::string& title, const char* filter) {
  g_chosen.clear();
  const bool chosen = KV_FileSelect(button.c_str(), title.c_str(), 0, 0, Chosen, g_folder,
                                    sizeof g_folder, filter) == 0 &&
                      !g_chosen.empty();
  if (chosen) g_folders[g_kind] = g_folder;
  return chosen;
}

// Why `path` could not be written, as far as its folder tells, and what to
// do about it.
std::string WhyNotWritten(const std::string& path) {
  // The cause the writer met (a full disk, a folder that is not there ...).
  if (std::string noted = file_detail::TakeWriteFailure(path); !noted.empty()) return noted;
  if (std::string folder = KV_FolderWriteProblem(path); !folder.empty()) return folder;
  if (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0)
    return "the file is write-protected; choose another name";
  return "check the name and the free space of the disk";
}

int Show(int code, const std::string& what) {
  if (code == kNotWritten) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kFileNotWritten, nullptr, MSG_PAR_STRING,
               what.c_str(), MSG_PAR_STRING, WhyNotWritten(what).c_str(), MSG_PAR_END);
  } else if (code != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, code, nullptr, MSG_PAR_STRING, what.c_str(),
               MSG_PAR_END);
  }
  return code;
}

// The manikin last written to or read from a manikin file, and its record
// then: while the active manikin's record is still that one, the file holds
// all of his data and nothing of his is unsaved.
long g_filedManikin = 0;
std::string g_filedPath;
std::vector<int32_t> g_filedInts;
std::vector<float> g_filedFloats;
std::vector<double> g_filedDoubles, g_filedWords;

bool StateOf(long manikin, tDataRecord* record) {
  InitDataRecordCont(record);
  return KVS_SaveState2Memory(manikin, 1, TAC_ALL, record) == KVSERR_OK;
}
template <typename T>
std::vector<T> Copy(const T* values, int count) {
  return values && count > 0 ? std::vector<T>(values, values + count) : std::vector<T>();
}
// Bit for bit: a record holds values that are not numbers (NaN), which
// compare unequal to themselves.
template <typename T>
bool Same(const std::vector<T>& kept, const T* values, int count) {
  return kept.size() == static_cast<std::size_t>(std::max(count, 0)) &&
         (kept.empty() || std::memcmp(kept.data(), values, kept.size() * sizeof(T)) == 0);
}
void NoteFiled(long manikin, const tDataRecord& record, const std::string& path) {
  g_filedManikin = manikin;
  g_filedPath = path;
  g_filedInts = Copy(record.ints, record.intCount);
  g_filedFloats = Copy(record.floats, record.floatCount);
  g_filedDoubles = Copy(record.doubles, record.doubleCount);
  g_filedWords = Copy(record.words, record.wordCount);
}

int SaveUnsaved(int count, const long* kinds, bool inPlace);

int ShowManikin(tWspContext* workspace, void*) {
  KV_WspManikinSetDisplay(workspace, 1);
  return 0;
}

// The menu item under `menu` (depth first) whose accelerator is `key`; 0
// when none.  Hidden menus and items do not count, nor insensitive ones
// unless `anyState`.
DM_ID ItemWithKey(DM_ID menu, DM_Attribute accelerator, int key, bool anyState = false) {
  const int count = static_cast<int>(BdmGetInteger(menu, DMA_childcount, 0));
  for (int k = 1; k <= count; ++k) {
    const DM_ID c = BdmGetObject(menu, DMA_child, static_cast<DM_UInt>(k));
    const DM_Class cls = BdmGetClass(c);
    if ((cls != DMC_menu && cls != DMC_menuitem) || !BdmGetBoolean(c, DMA_visible, 0) ||
        (!anyState && !BdmGetBoolean(c, DMA_sensitive, 0)))
      continue;
    if (cls == DMC_menu) {
      if (const DM_ID found = ItemWithKey(c, accelerator, key, anyState)) return found;
      continue;
    }
    const char* text = BdmGetStringEx(c, accelerator, 0, 0);
    if (text && text[0] && !text[1] && std::tolower(static_cast<unsigned char>(text[0])) == key)
      return c;
  }
  return 0;
}

}  // namespace

extern "C" {

int KV_MenuShortcut(int key) { return KV_MenuShortcutIn(0, key); }

int KV_MenuShortcutIn(DM_ID window, int key) {
  const DM_ID main = KV_FindObject("W_KV_Main");
  const DM_Attribute accelerator = KV_GetUserAttribute(".accelerator");
  if (!main || !accelerator || key <= 0 || key > 255) return 1;
  DM_ID item = 0;
  if (window && window != main && BdmGetClass(window) == DMC_window) {
    // A window whose own menus have the key keeps it, switched off or not.
    if ((item = ItemWithKey(window, accelerator, std::tolower(key), true)) != 0)
      return BdmGetBoolean(item, DMA_sensitive, 0) && DM_QueueEvent(item, DM_EV_select, 0) ? 0 : 1;
  }
  item = ItemWithKey(main, accelerator, std::tolower(key));
  return item && DM_QueueEvent(item, DM_EV_select, 0) ? 0 : 1;
}

int KV_SaveManikinFile(const char* path) {
  long manikin = 0;
  if (!path || !*path) return kNotWritten;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return kNoManikin;
  tDataRecord record;
  InitDataRecordCont(&record);
  int rc = KVS_SaveState2Memory(manikin, 1, TAC_ALL, &record) == KVSERR_OK ? 0 : kNotWritten;
  if (rc == 0 && KV_AutosaveWriteManikinFile(path, &record) != 0) rc = kNotWritten;
  if (rc == 0) NoteFiled(manikin, record, path);
  DestroyDataRecordCont(&record);
  return rc;
}

int KV_OpenManikinFile(const char* path) {
  if (!path || !*path) return kDamaged;
  tDataRecord record;
  InitDataRecordCont(&record);
  if (KV_AutosaveReadManikinFile(path, &record) != 0) return kDamaged;
  long id = 0;
  const long made = KVS_CreateManikinFromMemory(TDM_DEFINE_ADDITIONAL, &record, &id);
  DestroyDataRecordCont(&record);
  if (made != KVSERR_OK) return kNotShown;
  KVS_SetActiveManikin(id);
  int graph = 0;
  if (const int d = KV_DisplayManikinCreate(id, &graph); d != 0 && d != 8) {
    KVS_DeleteManikin(id);
    return kNotShown;
  }
  if (graph) {
    const tGAManikin entry{static_cast<int>(id), graph};
    if (id != static_cast<int>(id) || KV_GraphAdminInsertManikin(&entry) != 0) {
      KV_DisplayManikinDelete(graph);
      KVS_DeleteManikin(id);
      return kNotEntered;
    }
    KV_PrefmanUpdateFromConfig(0);
  }
  KV_CallFuncForAllWorkspaces(ShowManikin, nullptr);
  UpdateExistingWorkspaces(442);
  // The record learns its skin materials when it is first drawn: once the
  // workspaces have drawn it, the preferences (shading, lights, wireframe)
  // reach those materials too, as for a manikin made by Create manikin.
  if (graph && KV_GetAllExistingWspCntxts()) KV_PrefmanUpdateFromConfig(0);
  KV_UpdateAnalysis(0x7fffffff);
  if (graph) KV_SetPresModeFromManikin();
  KV_FitWorkspacesToContents();
  tDataRecord opened;
  if (StateOf(id, &opened)) NoteFiled(id, opened, path);
  DestroyDataRecordCont(&opened);
  return 0;
}

int KV_ActiveManikinMatchesItsFile() {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0 || manikin != g_filedManikin)
    return 0;
  tDataRecord now;
  const bool same = StateOf(manikin, &now) && Same(g_filedInts, now.ints, now.intCount) &&
                    Same(g_filedFloats, now.floats, now.floatCount) &&
                    Same(g_filedDoubles, now.doubles, now.doubleCount) &&
                    Same(g_filedWords, now.words, now.wordCount);
  DestroyDataRecordCont(&now);
  return same ? 1 : 0;
}

int KV_FileMenuOpen(int kind) {
  const FileKind* k = KindOf(kind);
  if (!k) return kUnknown;
  // A posture or a task opened replaces the active manikin's: unsaved, it is
  // asked about first, as Quit asks.  Yes saves it (asking where), No gives
  // it up; Cancel (Escape, the question's close box) and a cancelled or
  // failed save leave everything as it was.
  if ((kind == KV_FILE_POSTURE || kind == KV_FILE_TASK) && !KV_ActiveManikinMatchesItsFile()) {
    const long replaced[] = {k->dataSet};
    int save = 0;
    if (const int rc = KV_CheckForUnsavedDatasets(4, 1, replaced, &save)) return rc;
    if (save < 0) return kCancelled;
    if (save > 0) {
      const int rc = KV_FileMenuSaveUnsaved(1, replaced);
      if (rc != 0) return rc;
    }
  }
  StartIn(k->dataSet);
  if (!Select(Text("TX_KV_Open", "Open"), Text("TX_KV_Open", "Open") + ": " + k->title, k->filter))
    return kCancelled;
  g_chosen = OpenedPath(g_chosen, k->extension);
  if (k->dataSet) return KV_NGLoadDataSet(k->dataSet, g_chosen.c_str());
  const int rc = KV_OpenManikinFile(g_chosen.c_str());
  // A file that cannot be read says why (it is not there, a folder, ...);
  // one that can is no manikin file.
  if (std::string why = rc == kDamaged ? file_detail::ReadProblem(g_chosen) : ""; !why.empty()) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, kNotOpened, nullptr, MSG_PAR_STRING,
               g_chosen.c_str(), MSG_PAR_STRING, why.c_str(), MSG_PAR_END);
  } else {
    Show(rc == kDamaged ? kNoManikinFile : rc, g_chosen);
  }
  if (rc == 0) KV_Statusline(kOpenedStatus, MSG_PAR_STRING, g_chosen.c_str(), MSG_PAR_END);
  return rc;
}

int KV_FileMenuSave(int kind) {
  g_saved.clear();
  const FileKind* k = KindOf(kind);
  if (!k) return kUnknown;
  StartIn(k->dataSet);
  if (!Select(Text("TX_KV_Save", "Save"), Text("TX_KV_Save", "Save") + ": " + k->title, k->filter))
    return kCancelled;
  const std::string path = WithExtension(g_chosen, k->extension);
  const int rc = k->dataSet ? KV_NGSaveDataSet(k->dataSet, path.c_str())
                            : Show(KV_SaveManikinFile(path.c_str()), path);
  if (rc == 0) g_saved = path;
  if (rc == 0 && !k->dataSet)
    KV_Statusline(kSavedStatus, MSG_PAR_STRING, path.c_str(), MSG_PAR_END);
  return rc;
}

int KV_FileMenuSaveUnsaved(int count, const long* kinds) {
  return SaveUnsaved(count, kinds, false);
}

int KV_FileMenuSaveStudy(int count, const long* kinds) { return SaveUnsaved(count, kinds, true); }

}  // extern "C"

namespace {

int SaveUnsaved(int count, const long* kinds, bool inPlace) {
  std::vector<long> unsaved(static_cast<std::size_t>(count > 0 ? count : 0));
  int n = 0;
  if (count <= 0 || !kinds) return 0;
  if (const int rc = KV_ListUnsavedDatasets(count, kinds, unsaved.data(), &n)) return rc;
  // In place (the study saved on quitting), each part goes where the study
  // keeps it: into the file it was opened from or last saved to, and a part
  // of a manikin kept in a manikin file (which holds them all) into that
  // file as well, rewritten once; a name is asked only for a part that has
  // neither.  Otherwise only the environment goes back into its file (a
  // posture about to be opened again from its file is not first written
  // over it).  A manikin kept in no manikin file whose part has no file of
  // its own is saved whole into one manikin file, asked for once: a
  // posture, a task or skin points saved apart from his body could not be
  // opened again in a fresh program, which has no manikin to take them.
  // The status line names every file written.
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK) manikin = 0;
  const bool filedBefore = manikin > 0 && manikin == g_filedManikin && !g_filedPath.empty();
  bool filed = filedBefore, rewriteManikinFile = false;
  std::vector<std::string> written;
  int result = 0;
  for (int i = 0; i < n && result == 0; ++i) {
    if (unsaved[i] == KV_DS_TRAJECTORIES) {
      // The trajectory editor's save (its file selection, its question
      // before a file is overwritten); still unsaved after it, it was
      // cancelled, refused or failed (and said why).
      KV_SaveTrajectories();
      if (KV_TrajAdminUnsaved()) {
        result = kCancelled;
      } else if (const char* file = KV_TrajLastSavedFile(); file && *file) {
        written.push_back(file);
      }
      continue;
    }
    if (unsaved[i] == KV_DS_KEYFRAMES) {
      // The in-between animation's key frames into their motion file, a
      // name asked only when they have none.
      result = KV_InBetweenSaveInPlace();
      if (result == 118) result = kCancelled;
      if (const char* file = KV_InBetweenLastSavedFile(); result == 0 && file && *file)
        written.push_back(file);
      continue;
    }
    std::string file;
    if (unsaved[i] == DST_GEOMETRY) {
      // An environment opened from or saved to a file goes back into it.
      char* name = nullptr;
      KV_GetGeoDataSetName(&name);
      file = name ? name : "";
      if (name) StrFreeF2(&name, __FILE__, __LINE__);
    } else if (manikin > 0 && inPlace) {
      // His manikin file holds this part too: it is rewritten as well.
      rewriteManikinFile = rewriteManikinFile || filedBefore;
      file = KV_DataSetLastFile(manikin, unsaved[i]);
      if (file.empty() && filed) continue;
      if (file.empty()) {
        // His first part with no file: the whole manikin into a manikin
        // file, which holds this part and every later one.
        result = KV_FileMenuSave(KV_FILE_MANIKIN);
        if (result == 0 && !g_saved.empty()) written.push_back(g_saved);
        filed = result == 0;
        continue;
      }
    }
    if (!file.empty()) {
      result = KV_NGSaveDataSet(unsaved[i], file.c_str());
      if (result == 0) written.push_back(file);
      continue;
    }
    int kind = 0;
    for (const FileKind& k : kKinds)
      if (k.dataSet == unsaved[i]) kind = k.kind;
    if (kind == 0) continue;
    result = KV_FileMenuSave(kind);
    if (result == 0 && !g_saved.empty()) written.push_back(g_saved);
  }
  if (result == 0 && rewriteManikinFile) {
    result = Show(KV_SaveManikinFile(g_filedPath.c_str()), g_filedPath);
    if (result == 0) written.push_back(g_filedPath);
  }
  if (!written.empty()) {
    std::string all;
    for (const std::string& w : written) all += (all.empty() ? "" : ", ") + w;
    KV_Statusline(written.size() == 1 ? kSavedStatus : kSavedAllStatus, MSG_PAR_STRING, all.c_str(),
                  MSG_PAR_END);
  }
  return result;
}

}  // namespace

extern "C" {

int KV_FileMenuImport(int format) {
  const CadFormat* f = FormatOf(format);
  if (!f || !f->reads) return kUnknown;
  StartIn(kCadKind);
  if (!Select(Text("TX_KV_Open", "Open"), std::string("Import ") + f->title, f->filter))
    return kCancelled;
  // Each import is one step that Undo takes back, with the environment's
  // saved or unsaved state.  The geometry archive's load shows its own
  // message, and so does the import of a file it refuses (1; also a cancel,
  // which needs none).
  KV_ImportUndoMark* mark = KV_ImportUndoBegin();
  int rc = 0;
  if (format == KV_CAD_SAT) {
    rc = KV_NGLoadDataSet(DST_GEOMETRY, g_chosen.c_str());
  } else {
    rc = KV_ImportFile(g_chosen.c_str(), format);
    if (rc != 0 && rc != 1) Show(kNotImported, g_chosen);
    if (rc == 0) KV_Statusline(kImportedStatus, MSG_PAR_STRING, g_chosen.c_str(), MSG_PAR_END);
  }
  // An import that cannot be made a step leaves Undo saying so.
  if (KV_ImportUndoEnd(mark, rc == 0, "TX_KV_UndoImport", g_chosen.c_str()) != 0)
    KV_SetNoUndo("TX_KV_NoUndoImport");
  return rc;
}

int KV_FileMenuExport(int format) {
  const CadFormat* f = FormatOf(format);
  if (!f || !f->writes) return kUnknown;
  StartIn(kCadKind);
  if (!Select(Text("TX_KV_Save", "Save"), std::string("Export ") + f->title, f->filter))
    return kCancelled;
  const std::string path = WithExtension(g_chosen, f->extension);
  long rc = 0;
  switch (format) {
    case KV_CAD_SAT:
      rc = KGS_SaveToFile(path.c_str(), -1, -1);
      break;
    case KV_CAD_OBJ: {
      const std::string mtl = path.substr(0, path.rfind('.')) + ".mtl";
      rc = KV_SaveEnvironmentToObjFile(path.c_str(), mtl.c_str());
      break;
    }
    case KV_CAD_INVENTOR:
      rc = KV_ExportGeometryIv(path.c_str());
      break;
    default:
      // The conversion tools show their own message.
      return KV_ExportFile(path.c_str(), format);
  }
  if (rc != 0) Show(kNotWritten, path);
  return static_cast<int>(rc);
}

int KV_FileMenuExportPicture() {
  StartIn(kPictureKind);
  if (!Select(Text("TX_KV_Save", "Save"), "Export picture", "*.png;*.jpg;*.tif;*.tiff;*.gif"))
    return kCancelled;
  const std::string path = WithExtension(g_chosen, ".png");
  const int rc = KV_CmdDumpAllWorkspaces(path.c_str());
  if (rc != 0)
    Show(kNotWritten, path);
  else
    KV_Statusline(kPictureStatus, MSG_PAR_STRING, path.c_str(), MSG_PAR_END);
  return rc;
}

}  // extern "C"
