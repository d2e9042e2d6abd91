// The common data-set file selection window; see kvcommonfsb.h.
#include "app/toolkit/kvcommonfsb.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvhooks.h"
#include "app/toolkit/kvpreview.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {
// Installed by KV_CommonFSBSetDataSetDirectory (the header says by whom).
int (*g_dataSetDirectory)(long type, long dirType, char* directory, int size) = nullptr;
}  // namespace

extern "C" void KV_CommonFSBSetDataSetDirectory(int (*dataSetDirectory)(long type, long dirType,
                                                                        char* directory,
                                                                        int size)) {
  g_dataSetDirectory = dataSetDirectory;
}

namespace {

struct Offered {
  long type;
  const char* extension;
};
const Offered kOffered[] = {{DST_POSTURE, ".pos"}, {DST_GEOMETRY, ".SAT"}};

const Offered* OfferedType(long type) {
  for (const Offered& o : kOffered)
    if (o.type == type) return &o;
  return nullptr;
}

// The window's state: the directory listed and the type shown.
std::string g_directory;
long g_type = DST_POSTURE;
bool g_followType = false;  // opened from the menu: the directory follows the type

// The private directory of the options for `type` ("" when unset).
std::string OptionsDirectory(long type) {
  char dir[512] = {};
  if (KV_CallHook(g_dataSetDirectory, type, DT_PRIVATE, dir, sizeof dir) != 0) return "";
  return dir;
}

DM_ID Window() { return KV_FindObject("W_KV_NGCommonFSB"); }
DM_ID Part(const char* path) {
  const DM_ID w = Window();
  return w ? DM_PathToID(w, path) : 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithNoCase(const std::string& name, const char* ext) {
  const std::size_t n = std::strlen(ext);
  return name.size() > n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (name.find('/') != std::string::npos || dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The data sets of the type in the directory, sorted by name.
std::vector<std::string> DataSets(const std::string& dir, long type) {
  std::vector<std::string> out;
  const Offered* o = OfferedType(type);
  if (!o) return out;
  if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (EndsWithNoCase(name, o->extension) && IsRegularFile(Join(dir, name))) out.push_back(name);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Fills the list with the data sets of the current type and directory and
// chooses the first.
void Refill() {
  const DM_ID list = Part("LB_Files");
  if (!list) return;
  DM_CallMethod(list, ":clear", 0, nullptr, nullptr);
  const std::vector<std::string> names = DataSets(g_directory, g_type);
  for (const std::string& n : names) BdmAppLBEntry(list, n.c_str());
  if (names.empty()) {
    BdmSetString(Part("ET_FileToOpen"), DMA_content, 0, "");
    KV_SetDefaultIcon();
  } else {
    BdmSetInteger(list, DMA_activeitem, 0, 1);
    KV_Preview(1);
  }
}

// Makes the type menu's active item the one whose `.userdata` is `type`.
void ChooseType(long type) {
  const DM_ID menu = Part("MT_DataSetType");
  if (!menu) return;
  const int n = BdmGetInteger(menu, DMA_itemcount, 0);
  for (int k = 1; k <= n; ++k)
    if (BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(k)) == type) {
      BdmSetInteger(menu, DMA_activeitem, 0, k);
      return;
    }
}

}  // namespace

extern "C" {

int KV_GetCurrentSelectedPath(char* buffer, int size, int flag) {
  if (!buffer || size < 1) return 3;
  buffer[0] = '\0';
  const DM_ID entry = Part("ET_FileToOpen");
  if (!entry) return 1;
  const char* text = BdmGetStringEx(entry, DMA_content, 0, 0);
  const std::string name = text ? text : "";
  if (name.empty()) return 1;
  const std::string full = Join(g_directory, name);
  if (static_cast<int>(full.size()) >= size) return 2;
  if (flag && !IsRegularFile(full)) return 2;
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", full.c_str());
  return 0;
}

int KV_NGCommonFSBSetType() {
  const DM_ID menu = Part("MT_DataSetType");
  if (!menu) return 1;
  const int active = BdmGetInteger(menu, DMA_activeitem, 0);
  const long type =
      active >= 1 ? BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(active)) : 0;
  if (!OfferedType(type)) return 23;
  g_type = type;
  if (g_followType) g_directory = OptionsDirectory(type);
  Refill();
  return 0;
}

int KV_NGCommonFileSelect(long type, const char* directory, char* path, int size) {
  if (!directory || !path || size < 1 || !OfferedType(type)) return 3;
  const DM_ID window = Window();
  if (!window) return 1;
  g_directory = directory;
  g_type = type;
  ChooseType(type);
  Refill();
  // OK stores 1 in the window's `.userdata`, cancel 0.
  BdmSetInteger(window, DMA_userdata, 0, 0);
  if (!DM_RunModal(window)) {
    DM_ErrorCode codes[8];
    DM_QueryError(codes, 8, 0);
    return 1;
  }
  if (BdmGetInteger(window, DMA_userdata, 0) != 1) return 1;
  char chosen[1024];
  if (const int rc = KV_GetCurrentSelectedPath(chosen, sizeof chosen, 1); rc != 0) return 1;
  if (static_cast<int>(std::strlen(chosen)) >= size) return 2;
  std::snprintf(path, static_cast<std::size_t>(size), "%s", chosen);
  return 0;
}

int KV_NGCommonFSBOpen() {
  char path[1024];
  g_followType = true;
  const int rc = KV_NGCommonFileSelect(g_type, OptionsDirectory(g_type).c_str(), path, sizeof path);
  g_followType = false;
  if (rc != 0) return 0;
  return KV_CallHook(KV_GetManikinDataOps()->loadDataSet, g_type, path);
}

}  // extern "C"
