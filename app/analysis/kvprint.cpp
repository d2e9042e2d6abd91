// Print helpers: the print file name, section formats, workspace pictures.
#include "app/analysis/kvprint.h"

#include <cstdio>
#include <string>

#include "app/shell/kvdlgutil.h"
#include "app/shell/kvfilesel.h"
#include "app/shell/kvworkspace.h"
#include "base/host.h"
#include "graphic/bdm.h"
#include "platform/dialog/dm.h"

namespace {

std::string g_dir;

std::string TextOf(const char* name, std::size_t limit) {
  const DM_ID t = KV_FindObject(name);
  const char* text = t ? BdmGetStringEx(t, DMA_text, 0, 0) : nullptr;
  std::string out = text ? text : "";
  if (out.size() > limit) out.resize(limit);
  return out;
}

DM_ID Under(const char* group, const char* path) {
  return KV_FindObject((std::string(group) + "." + path).c_str());
}

}  // namespace

extern "C" {

int KV_PrintSetFileName(const char* path) {
  if (!path) return 3;
  const DM_ID field = KV_FindObject("W_KV_Print.GB_PrintDestination.ET_PrintToFile");
  if (!field) return 3;
  BdmSetString(field, DMA_content, 0, path);
  return 0;
}

int KV_PrintFileselInit() {
  if (g_dir.empty()) {
    char profile[1024] = "";
    KV_UserProfileDir(profile, sizeof profile);
    g_dir = profile;
  }
  char dir[1024];
  std::snprintf(dir, sizeof dir, "%s", g_dir.c_str());
  const std::string title = TextOf("TX_KV_PrintFileTitle", 49);
  const std::string ok = TextOf("TX_OK", 255);
  const int rc =
      KV_FileSelect(ok.c_str(), title.c_str(), 0, 0, KV_PrintSetFileName, dir, sizeof dir, nullptr);
  if (rc == 0) g_dir = dir;
  return rc;
}

int KV_PrintGetSectionFormat(const char* checkBox, const char* group, const char* formatMenu,
                             int* format) {
  if (!checkBox || !group || !formatMenu || !format) return 3;
  *format = 0;
  const DM_ID box = Under(group, checkBox);
  if (!box || !BdmGetBoolean(box, DMA_active, 0)) return 0;
  const DM_ID menu = Under(group, formatMenu);
  if (!menu) return 0;
  const int item = BdmGetInteger(menu, DMA_activeitem, 0);
  if (item > 0)
    *format = static_cast<int>(BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(item)));
  return 0;
}

long KV_PrintExportWspImage(tWspContext* workspace, const tKvExportParams* params) {
  if (!workspace || !params) return 1;
  const bool shown = DM_HasView() && workspace->window != 0;
  if (shown) {
    KV_WorkspaceSetTopMost(workspace->window, 1);
    BaseDelay(1.0f);
  }
  const long rc = KV_ExportWspImage(workspace, params);
  if (shown) KV_WorkspaceSetBehindMainWindow(workspace->window, 0);
  return rc;
}

}  // extern "C"
