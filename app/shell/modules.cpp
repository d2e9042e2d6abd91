// Plug-in modules: the module list, loading the libraries and their
// dialogs, and the menus they add.
#include "app/shell/modules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvmessage.h"
#include "base/fname.h"
#include "base/msgfile.h"
#include "base/shlib.h"
#include "graphic/bdm.h"

namespace {

int g_loaded = 0;

// The pattern expanded; empty when a variable is unset or it does not fit.
std::string Expand(const std::string& pattern) {
  char path[256];
  if (pattern.size() >= sizeof path) return std::string();
  std::snprintf(path, sizeof path, "%s", pattern.c_str());
  if (FlnEvaluatePath(path, sizeof path) != 0) return std::string();
  return path;
}

bool Readable(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), R_OK) == 0;
}

// A module name is one plain word: it names files inside the module folders.
bool PlainName(const char* name) {
  if (!name || !*name || std::strlen(name) > 200) return false;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == '%' || static_cast<unsigned char>(*p) < 0x21) return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

void Error(long number) {
  KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// Places a new object of the model below the parent, after `after`.
DM_ID Place(const char* modelName, DM_ID parent, DM_ID after) {
  DM_ID model = KV_GetObjectIDFromMainDialog(modelName);
  if (!model || !parent) return 0;
  DM_ID made = DM_CreateObject(model, parent, 0);
  if (!made) return 0;
  if (after) DM_PlaceAfter(made, after);
  BdmSetBoolean(made, DMA_visible, 0, 1);
  return made;
}

}  // namespace

extern "C" {

int KV_LoadModuleList(int versionFlag) {
  // Without a list there are no modules, whether SYSTEM is set or not.
  std::string list = Expand("%LOCAL_DIR%/KorvelModules");
  if (!Readable(list)) list = Expand("%KORVEL_RT%/KorvelModules");
  if (!Readable(list)) return 0;
  const char* system = std::getenv("SYSTEM");
  if (!system) return 23;
  const std::string wanted = std::string(system).substr(0, 256);
  std::FILE* f = std::fopen(list.c_str(), "r");
  if (!f) return 1;
  char line[258];
  int rc = 0;
  while (std::fgets(line, sizeof line, f)) {
    std::size_t n = std::strlen(line);
    // A longer line is read on as the next one, as a 255-character reader does.
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (n == 0) continue;
    char sys[256] = {}, module[256] = {};
    if (std::sscanf(line, "%255s : %255s", sys, module) != 2) {
      rc = 23;
      break;
    }
    if (std::strcmp(sys, "all") != 0 && wanted != sys) continue;
    if (KV_LoadModule(module, versionFlag) != 0) Error(294);
  }
  std::fclose(f);
  return rc;
}

int KV_LoadModule(const char* name, int versionFlag) {
  if (!PlainName(name)) return 294;
  std::string path = Expand(std::string("%LOCAL_DIR%/modules/mod_") + name + ".so");
  if (Readable(path)) {
    std::printf("Using local module file\n\n%s\n\n", path.c_str());
    std::fflush(stdout);
  } else {
    path = Expand(std::string("%KORVEL_BIN%/modules/mod_") + name + ".so");
    if (!Readable(path)) return 294;
  }
  void* handle = nullptr;
  if (ShlLoadLibrary(path.c_str(), &handle) != 0 || !handle) return 294;
  void* init = nullptr;
  void* version = nullptr;
  if (ShlFindSymbol(handle, "MOD_Init", 0, &init) != 0 ||
      ShlFindSymbol(handle, "MOD_GetVersion", 0, &version) != 0 || !init || !version) {
    ShlUnloadLibrary(&handle);
    return 294;
  }
  if (std::getenv("KORVEL_SHOW_MODULE_VERSION")) {
    long major = 0, minor = 0, patch = 0;
    reinterpret_cast<void (*)(long*, long*, long*)>(version)(&major, &minor, &patch);
    std::printf("Loading module %s V%ld.%ld.%ld\n", name, major, minor, patch);
    std::fflush(stdout);
  }
  const int rc = reinterpret_cast<int (*)(int)>(init)(versionFlag);
  if (rc == 0) {
    ++g_loaded;
    return 0;
  }
  ShlUnloadLibrary(&handle);
  return rc == 363 ? 0 : 294;
}

int KV_LoadModuleDialog(const char* name, DM_ID* dialog) {
  if (dialog) *dialog = 0;
  if (!PlainName(name) || !dialog) return 1;
  std::string path = Expand(std::string("%LOCAL_DIR%/modules/mod_") + name + ".dlg");
  if (!Readable(path)) path = Expand(std::string("%KORVEL_DIALOG%/modules/mod_") + name + ".dlg");
  if (!Readable(path)) return 1;
  *dialog = DM_LoadDialog(path.c_str(), 0);
  return *dialog ? 0 : 1;
}

int KV_CreateMenu(DM_ID parent, DM_ID after, const char* title, DM_ID* menu) {
  DM_ID made = Place("M_ME", parent, after);
  if (menu) *menu = made;
  if (!made) return 1;
  BdmSetString(made, DMA_text, 0, title ? title : "");
  BdmSetString(made, DMA_title, 0, title ? title : "");
  return 0;
}

int KV_CreateMenuItem(DM_ID parent, DM_ID after, const char* text, tModuleEntryFunc entry,
                      DM_ID* item) {
  DM_ID made = Place("M_MI_ModuleEntry", parent, after);
  if (item) *item = made;
  if (!made) return 1;
  BdmSetString(made, DMA_text, 0, text ? text : "");
  DM_Value v{};
  v.type = DT_pointer;
  v.value.pointer = reinterpret_cast<void*>(entry);
  DM_SetValue(made, DMA_userdata, 0, &v, 0);
  return 0;
}

int KV_CreateHorizontalRuler(DM_ID parent, DM_ID after, DM_ID* separator) {
  DM_ID made = Place("M_MS", parent, after);
  if (separator) *separator = made;
  return made ? 0 : 1;
}

int KV_InvokeModuleEntryFunc(DM_ID item) {
  DM_Value v{};
  v.type = DT_void;
  if (!item || !DM_GetValue(item, DMA_userdata, 0, &v, 0) || v.type != DT_pointer ||
      !v.value.pointer)
    return 1;
  const auto entry = reinterpret_cast<tModuleEntryFunc>(v.value.pointer);
  if (const int rc = entry()) Error(rc);
  return 1;
}

int KV_LoadedModuleCount(void) { return g_loaded; }

}  // extern "C"
