// Saving and loading the GUI's cameras as a cameras file.
#include "app/toolkit/camfile.h"

#include <cstring>
#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvworkspace.h"
#include "base/filestat.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "misc/sight/camera.h"

namespace {

// Saves the GUI's camera list to a ".cdf" file and loads one back, through file selections that
// are given KV_CamerasSaveFile or KV_CamerasLoadFile as callback. Both callbacks work on the list
// from KV_CamerasFileList, which prefers the one lent by the installed hooks. Hooks, fallback list
// and start directory live in one shared State. Loading reads into a separate list and merges only
// after success; then new cameras get records and bodies, the table is refilled and the workspaces
// are updated.
constexpr const char* kSaveOwner = "W_KV_FileSelect";
constexpr const char* kLoadOwner = "W_KV_CameraOverview";
constexpr const char* kModule = "CAM";
constexpr const char* kExtension = ".cdf";
constexpr const char* kFilter = "*.cdf";
constexpr int kNameSize = 256;

struct State {
  CameraList own;
  tKvCamerasFileHooks hooks{};
  // Empty means not yet determined: StartDirectory fills it on first use, and both file selections
  // share the buffer.
  char directory[kNameSize] = "";
};

State& S() {
  // Built on the first call, so it is ready even for a caller that runs during static
  // initialisation.
  static State s;
  return s;
}

std::string Text(const char* name, const char* fallback) {
  const char* t = KV_GetStringFromISA(name);
  return t && *t ? t : fallback;
}

void ClearAll() {
  State& s = S();
  if (s.hooks.clearAll) {
    s.hooks.clearAll();
    return;
  }
  CameraList& list = KV_CamerasFileList();
  for (const std::string& name : list.getCameraNames()) list.removeCamera(name);
}

void ErrorMessage(const char* owner, long number, const char* path) {
  KV_MessageModule(owner, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, path,
                   MSG_PAR_END);
}

const char* StartDirectory() {
  State& s = S();
  if (!s.directory[0]) KV_UserProfileDir(s.directory, sizeof s.directory);
  return s.directory;
}

// Reads the file into `read`; false for a file the XML layer cannot parse
// (it throws, and not always a standard exception) as well as for one the
// camera classes refuse.
bool ReadCameras(const char* path, CameraList* read) {
  // Without the catch-all an exception would leave the load callback with the wait cursor still
  // on.
  try {
    return read->loadCameras(path);
  } catch (...) {
    return false;
  }
}

}  // namespace

void KV_CamerasFileSetHooks(const tKvCamerasFileHooks* hooks) {
  // The whole set is replaced, so a hook left null in the new set does not keep its earlier value.
  S().hooks = hooks ? *hooks : tKvCamerasFileHooks{};
}

CameraList& KV_CamerasFileList() {
  State& s = S();
  // The hook is asked on every call and may itself return null, in which case the module's own
  // list serves.
  if (s.hooks.list)
    if (CameraList* list = s.hooks.list()) return *list;
  return s.own;
}

extern "C" {

char* KV_CamerasFileDirectory() {
  StartDirectory();
  return S().directory;
}

void KV_CamerasFileName(const char* chosen, char* name, int size) {
  if (!name || size < 1) return;
  const std::size_t n = static_cast<std::size_t>(size < kNameSize ? size : kNameSize);
  name[0] = '\0';
  StrCopy(name, n, chosen);
  const std::size_t length = std::strlen(name);
  const std::size_t ext = std::strlen(kExtension);
  // "view" becomes "view.cdf", "view.cdf" stays, and "view.CDF" becomes "view.CDF.cdf" because
  // case counts.
  if (length < ext || std::strcmp(name + length - ext, kExtension) != 0)
    StrAppend(name, n, kExtension);
}

int KV_CamerasSave() {
  StartDirectory();
  return KV_FileSelect(Text("TX_KV_Save", "Save").c_str(),
                       Text("TX_KV_SaveCamerasTitle", "Save cameras").c_str(), 0, 0,
                       KV_CamerasSaveFile, S().directory, kNameSize, kFilter);
}

int KV_CamerasLoad() {
  StartDirectory();
  return KV_FileSelect(Text("TX_KV_Open", "Open").c_str(),
                       Text("TX_KV_LoadCamerasTitle", "Load cameras").c_str(), 0, 0,
                       KV_CamerasLoadFile, S().directory, kNameSize, kFilter);
}

int KV_CamerasSaveFile(const char* chosen) {
  // No name is no file: nothing is written in the working directory.
  if (!chosen || !*chosen) {
    ErrorMessage(kSaveOwner, 24, "");
    return 24;
  }
  char name[kNameSize];
  KV_CamerasFileName(chosen, name, sizeof name);
  if (FileExists(name) == 1) {
    // Starts as No, so an answer that is never filled in leaves the existing file alone.
    int answer = KV_ANS_NO;
    KV_Message(kSaveOwner, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, name,
               MSG_PAR_END);
    // Declining returns 0, the same as a successful save; it is not reported as an error.
    if (answer != KV_ANS_YES) return 0;
  }
  KV_SetGUIWaitCursor(1);
  const bool ok = KV_CamerasFileList().saveCameras(name);
  KV_SetGUIWaitCursor(0);
  if (!ok) {
    ErrorMessage(kSaveOwner, 24, name);
    return 24;
  }
  return 0;
}

int KV_CamerasLoadFile(const char* path) {
  const char* shown = path ? path : "";
  if (!path || FileAccess(path, FILE_ACC_READ) != 1 || FileIsDirectory(path) == 1) {
    ErrorMessage(kLoadOwner, 13, shown);
    return 13;
  }
  CameraList& gui = KV_CamerasFileList();
  bool replace = false;
  if (gui.getNumberCameras() > 0) {
    // Buttons count from 1: Replace, Append, Cancel. Starting at 3 makes an unanswered question a
    // Cancel.
    unsigned pressed = 3;
    KV_ExtMessage(kLoadOwner, KV_SEV_QUERY, "TX_Replace", "TX_KV_Append", "TX_Cancel", nullptr,
                  nullptr, nullptr, 501, 3, &pressed, nullptr, MSG_PAR_END);
    if (pressed != 1 && pressed != 2) return 0;
    replace = pressed == 1;
  }
  KV_SetGUIWaitCursor(1);
  CameraList read;
  // The file must be read before ClearAll runs, otherwise a bad file would cost the user the
  // existing cameras.
  if (!ReadCameras(path, &read)) {
    KV_SetGUIWaitCursor(0);
    ErrorMessage(kLoadOwner, 13, shown);
    return 13;
  }
  if (replace) ClearAll();
  // Fetched again rather than reusing `gui`, since the clearAll hook may change which list is in
  // use.
  CameraList& list = KV_CamerasFileList();
  list.addCameras(read);
  const tKvCamerasFileHooks& hooks = S().hooks;
  for (const std::string& name : list.getCameraNames()) {
    // User data marks a camera that is already set up. Appending three new cameras to two with
    // records therefore builds only the three.
    if (list.getUserData(name)) continue;
    if (hooks.newRecord) list.setUserData(name, hooks.newRecord(name.c_str()));
    // Runs after the record is attached, so the hook can already find it on the camera.
    if (hooks.buildCamera) hooks.buildCamera(name.c_str());
  }
  if (hooks.refillTable) hooks.refillTable();
  UpdateExistingWorkspaces(24);
  KV_SetGUIWaitCursor(0);
  return 0;
}

}  // extern "C"
