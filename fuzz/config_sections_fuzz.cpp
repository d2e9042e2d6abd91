// Feeds arbitrary bytes as a configuration file with the sections of the
// program's start-up registered (WORKSPACES, COLOR_DEFINITIONS, CLIP_PLANE,
// VIS_CIRCLES, MAN_WIRE_PREFS, MAN_SHADE_PREFS, GEO_COLORS, GEO_ISOLINES,
// BACKGROUND_COLOR_DEFINITIONS, WORKSPACE3D_VIEW_DEFS, GRID, H30MODEL,
// H30ENTRY and OPTIMAL_ANGLES), through
// CFG_LoadConfiguration in both passes, on the program's dialog.  A load gives
// a result code; the workspaces stay within their limit, no stored view or
// grid holds a value that is not a finite number, the globe's table shows
// every view, the H30 entries' active number lies within their list, a
// refused optimal-angles section leaves the user-defined list and base model
// as they were, and a save of a good load loads again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "korvel_source_dir.h"

#include "app/core/appcntxt.h"
#include "app/core/clipplane.h"
#include "app/core/kvconfig.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "app/core/viscircles.h"
#include "app/posture/h30model.h"
#include "app/posture/optangle.h"
#include "app/shell/prefenv.h"
#include "app/toolkit/globe.h"
#include "app/toolkit/kvgrid.h"
#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"
#include "graphic/bdm.h"
#include "misc/cfg_handler.h"
#include "misc/cfg_internal.h"

namespace {

int ReadWorkspaces(int early) {
  fuzz_floor::Reached();
  return KV_WinCfgRead(early);
}
int ReadColours(int early) {
  fuzz_floor::Reached();
  return KV_OldColorsRead(early);
}
int ReadClipPlanes(int early) {
  fuzz_floor::Reached();
  return KV_ClipPlaneReadOptions(early);
}
int ReadVisCircles(int early) {
  fuzz_floor::Reached();
  return KV_VisCirclesReadOptions(early);
}

int ReadWirePrefs(int early) {
  fuzz_floor::Reached();
  return KV_PrefmanReadWire(early);
}
int ReadShadePrefs(int early) {
  fuzz_floor::Reached();
  return KV_PrefmanReadShade(early);
}

int ReadGeoColours(int early) {
  fuzz_floor::Reached();
  return KV_PrefenvReadColours(early);
}
int ReadIsoLines(int early) {
  fuzz_floor::Reached();
  return KV_PrefenvReadIsoLines(early);
}
// The display is not started here (its workstations would need GL), so a
// complete background section cannot reach the display's defaults (8); the
// colours read are kept all the same, and the section counts as read.
int ReadBackgrounds(int early) {
  fuzz_floor::Reached();
  const int rc = KV_BackgroundRead(early);
  return rc == 8 && KV_WspBackgndColor(1) != nullptr ? 0 : rc;
}

int ReadViewDefs(int early) {
  fuzz_floor::Reached();
  return KV_GlobeReadViewDefs(early);
}

// Every stored view holds finite numbers, and the globe's table one row per
// view below its heading.
bool ViewsSound() {
  for (int i = 0; i < KV_GlobeViewCount(); ++i) {
    tKvGlobeViewDef v{};
    if (KV_GlobeGetViewDef(KV_GlobeViewAt(i), &v) != 0) return false;
    const float* groups[] = {v.centre, v.zoom, v.direction, v.planes, v.projCentre};
    const int sizes[] = {3, 4, 6, 3, 3};
    for (int g = 0; g < 5; ++g)
      for (int k = 0; k < sizes[g]; ++k)
        if (!std::isfinite(groups[g][k])) return false;
  }
  const DM_ID table = DM_PathToID(0, "W_KV_Globe.GB_UserDefinedViews.TF_Views");
  return !table || BdmGetInteger(table, DMA_rowcount, 0) == KV_GlobeViewCount() + 1;
}

// The grids read keep finite planes, sizes, orientations and spacings.
int ReadGrids(int early) {
  fuzz_floor::Reached();
  const int rc = KV_GridReadGridOptions(early);
  for (int k = 0; k < KV_GridCount(); ++k) {
    const GridDef& g = *KV_GridAt(k);
    bool finite = std::isfinite(g.orientation) && std::isfinite(g.size[0]) &&
                  std::isfinite(g.size[1]) && g.lineCount <= KV_GRID_MAX_LINES;
    for (const GridPlane* p : {&g.xy, &g.xz, &g.yz, &g.user})
      for (int c = 0; c < 3; ++c)
        finite = finite && std::isfinite(p->point[c]) && std::isfinite(p->first[c]) &&
                 std::isfinite(p->second[c]) && std::isfinite(p->normal[c]);
    for (int c = 0; c < 2; ++c)
      finite = finite && std::isfinite(g.coarse.distance[c]) && std::isfinite(g.fine.distance[c]);
    if (!finite) std::abort();
  }
  return rc;
}

int ReadH30Model(int early) {
  fuzz_floor::Reached();
  return KV_H30ModelCfgRead(early);
}
int ReadH30Entry(int early) {
  fuzz_floor::Reached();
  return KV_H30EntryCfgRead(early);
}

// The list the options window gets: as many names and values as entries,
// the active number within 1 ... count (an empty list: 0 or 1).
bool H30Sound() {
  tListObject list{};
  int active = 0;
  if (KV_H30PostureModelGetEntries(&list.bodyMeasStrings, &active) != 0) return false;
  const int count = list.bodyMeasStrings.count;
  bool sound = count == KV_H30PostureModelCount() &&
               (count == 0 ? (active == 0 || active == 1) : (active >= 1 && active <= count));
  for (int k = 0; k < count; ++k)
    sound = sound && list.bodyMeasStrings.names[k] && std::isfinite(list.bodyMeasStrings.values[k]);
  if (count > 0) DestroyListObjectCont(&list, LT_BODYMEAS_W_STRINGS);
  return sound;
}

// The optimal-angles section: refused (any result but 0), it keeps the list
// and the base model.
int ReadOptimalAngles(int early) {
  fuzz_floor::Reached();
  const std::vector<OptimalAngleEntry> before = KV_OptimalAnglesList();
  const long model = KV_OptimalAnglesBaseModel();
  const int rc = KV_OptimalAnglesReadSection(early);
  if (rc != 0) {
    const std::vector<OptimalAngleEntry>& after = KV_OptimalAnglesList();
    if (after.size() != before.size() || KV_OptimalAnglesBaseModel() != model) std::abort();
    for (std::size_t i = 0; i < after.size(); ++i)
      if (after[i].name != before[i].name) std::abort();
  }
  return rc;
}

// The program's dialog, loaded once.
bool Dialog() {
  static bool ready = [] {
    static const DM_FuncMap kCanvas[] = {{"KV_Workspace", nullptr, KV_Workspace}};
    DM_Initialize(nullptr, nullptr, 0);
    const std::string path = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(path.c_str(), 0)) return false;
    DM_BindFunctions(kCanvas, 1, 0, 0, 0);
    return KV_InitEventHandling() == 0;
  }();
  return ready;
}

// Every workspace window goes, with its context.
void CloseWorkspaces() {
  while (tWspContext* w = KV_GetAllExistingWspCntxts()) {
    if (w->window && BdmGetClass(w->window) == DMC_window) {
      DM_Destroy(w->window, 0);
    } else {
      RemoveWspCntxt(w);
      DestroyWspCntxt(&w);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Dialog()) return 0;
  const std::string dir = fuzz_support::TempDir("config-sections-fuzz");
  const std::string file = dir + "/in.cfg", saved = dir + "/saved.cfg";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);  // an empty input may come without data
  std::fclose(f);

  cfg_detail::reset();
  CloseWorkspaces();
  KV_WorkspaceCreate(KV_GetDialogID(), 10, 10, nullptr);
  CFG_RegisterCfgHandler("WORKSPACES", CFG_KIND_PRIVATE, KV_WinCfgWrite, ReadWorkspaces);
  CFG_RegisterCfgHandler("COLOR_DEFINITIONS", CFG_KIND_BOTH, KV_OldColorsWrite, ReadColours);
  CFG_RegisterCfgHandler("CLIP_PLANE", CFG_KIND_BOTH, KV_ClipPlaneWriteOptions, ReadClipPlanes);
  CFG_RegisterCfgHandler("VIS_CIRCLES", CFG_KIND_BOTH, nullptr, ReadVisCircles);
  CFG_RegisterCfgHandler("MAN_WIRE_PREFS", CFG_KIND_BOTH, KV_PrefmanWriteWire, ReadWirePrefs);
  CFG_RegisterCfgHandler("MAN_SHADE_PREFS", CFG_KIND_BOTH, KV_PrefmanWriteShade, ReadShadePrefs);
  CFG_RegisterCfgHandler("GEO_COLORS", CFG_KIND_BOTH, KV_PrefenvWriteColours, ReadGeoColours);
  CFG_RegisterCfgHandler("GEO_ISOLINES", CFG_KIND_BOTH, KV_PrefenvWriteIsoLines, ReadIsoLines);
  CFG_RegisterCfgHandler("BACKGROUND_COLOR_DEFINITIONS", CFG_KIND_BOTH, KV_BackgroundWrite,
                         ReadBackgrounds);
  CFG_RegisterCfgHandler("WORKSPACE3D_VIEW_DEFS", CFG_KIND_BOTH, KV_GlobeWriteViewDefs,
                         ReadViewDefs);
  CFG_RegisterCfgHandler("GRID", CFG_KIND_BOTH, KV_GridWriteGridOptions, ReadGrids);
  CFG_RegisterCfgHandler("H30MODEL", CFG_KIND_PUBLIC, KV_H30ModelCfgWrite, ReadH30Model);
  CFG_RegisterCfgHandler("H30ENTRY", CFG_KIND_BOTH, KV_H30EntryCfgWrite, ReadH30Entry);
  CFG_RegisterCfgHandler("OPTIMAL_ANGLES", CFG_KIND_BOTH, KV_OptimalAnglesWriteSection,
                         ReadOptimalAngles);
  for (int early = 1; early >= 0; --early) {
    const int result = CFG_LoadConfiguration(file.c_str(), early);
    if (result < 0 || (result > 6 && result != 8)) std::abort();
    if (KV_GetNumberOfWorkspaces() > 40) std::abort();
    if (!ViewsSound()) std::abort();
    if (!H30Sound()) std::abort();
    if (result == 0 && early == 0) {
      for (int type = 0; type <= 1; ++type) {
        if (CFG_SaveConfiguration(saved.c_str(), type) != 0) std::abort();
        if (CFG_LoadConfiguration(saved.c_str(), 0) != 0) std::abort();
      }
    }
  }
  CloseWorkspaces();
  KV_GlobeEnd();
  KV_GridEnd();
  KV_H30PostureModelClear();
  // Clearing keeps the active number; the next input starts without one.
  KV_H30PostureModelSetActEntry(0);
  KV_PrefmanEnd();
  KV_PrefenvEnd();
  KV_WspBackgndColorEnd();
  KV_OptimalAnglesResetState();
  return 0;
}
