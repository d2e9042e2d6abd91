// Picking an object from a macro, and point objects made by macros.
#include "app/shell/selectcmd.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <tcl.h>

#include "app/core/kvdlgutil.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/geometry/kvgeoobj.h"
#include "app/shell/macrocmd.h"
#include "app/shell/macrorec.h"
#include "app/toolkit/select.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr int kMalformed = 1;
constexpr int kNoSelection = 23;
constexpr int kCreatePointRow = 63;
constexpr int kCreateTempPointRow = 64;
constexpr int kPromptKind = 9;
constexpr int kUpdateGeometry = 8;
constexpr int kAnalysisGeometry = 16;

tMacroSelectionStart g_start = nullptr;

// The pick in progress: what it gave and whether it ended.
struct Pick {
  std::string name;
  long type = 0;
  bool done = false;
} g_pick;

void PickedManikin(long kind, const char* name) {
  long filter = 0;
  KV_MapKDSManSelection2TclFilter(kind, &filter);
  g_pick.name = name ? name : "";
  g_pick.type = filter;
  g_pick.done = true;
}

void PickedGeometry(long type, const char* name) {
  long filter = 0;
  KV_MapKDSGeomSelection2TclFilter(type, &filter);
  g_pick.name = name ? name : "";
  g_pick.type = filter;
  g_pick.done = true;
}

// Playback states in which a pick may go on waiting.
bool Playing() {
  const int state = KV_MacroGetState();
  return state == MACRO_STATE_RUNNING || state == MACRO_STATE_STEP_WAIT ||
         state == MACRO_STATE_EVAL;
}

void SetSensitive(const char* window, int on) {
  if (DM_ID w = KV_FindObject(window)) BdmSetBoolean(w, DMA_sensitive, 0, on);
}

void SetVar(Tcl_Interp* interp, const char* name, const std::string& value) {
  Tcl_SetVar2Ex(interp, name, nullptr, Tcl_NewStringObj(value.c_str(), -1), 0);
}

bool ToDouble(const char* text, double* value) { return text && StrToDouble(text, value) == 0; }

}  // namespace

void KV_CmdSelectObjectSetStarter(tMacroSelectionStart start) { g_start = start; }

void KV_CmdCancelSelection(void) {
  g_pick.name.clear();
  g_pick.type = 0;
  g_pick.done = true;
}

int KV_CmdSelectObject(long filter, std::string* name, long* type) {
  name->clear();
  *type = 0;
  long geometryMask = 0, manikinMask = 0;
  KV_MapTclFilter2KDSBitmask(filter, &geometryMask, &manikinMask);
  if (geometryMask == 0 && manikinMask == 0) return 1;
  const int mode = geometryMask && manikinMask ? 3 : geometryMask ? 2 : 0;
  if (!g_start) return kNoSelection;
  g_pick = Pick{};
  const tMacroSelection selection{mode,          manikinMask,    geometryMask,
                                  PickedManikin, PickedGeometry, KV_CmdCancelSelection,
                                  kPromptKind};
  if (int rc = g_start(&selection)) return rc;
  SetSensitive("W_KV_Main", 0);
  while (!g_pick.done && Playing()) {
    // Headless, with nothing queued and no timer due, nothing can answer the
    // pick any more: it ends as cancelled.
    if (!DM_HasView() && DM_PendingEvents() == 0 && DM_NextTimerDue() != 0) {
      KV_SelectInit();
      KV_CmdCancelSelection();
      break;
    }
    DM_EventLoop(4);
  }
  SetSensitive("W_KV_Main", 1);
  *name = g_pick.name;
  *type = g_pick.type;
  g_pick = Pick{};
  return 0;
}

int KV_CmdCreatePoint(double x, double y, double z, const char* name, long layer,
                      std::string* finalName, long* globalIndex, long* localIndex) {
  finalName->clear();
  *globalIndex = *localIndex = 0;
  // The point enters the environment like every other created object: with
  // its display object in environment 1.
  ScopedGeoObject point;
  point.r.type = GT_POINT;
  point.r.data.point = t3DPoint{x, y, z};
  long global = 0, local = 0;
  const int rc =
      KV_UtilCreateGeoObjectWithNameOnAnyLayer(&point.r, layer, &global, &local, name, 0);
  if (rc != 0 && rc != KV_GEO_NAME_TAKEN) return rc;
  const std::string made = point.r.name ? point.r.name : "";
  *finalName = made;
  *globalIndex = global;
  *localIndex = local;
  UpdateExistingWorkspaces(kUpdateGeometry);
  KV_UpdateAnalysis(kAnalysisGeometry);
  if (KV_MacroRecordMode())
    KV_MacroRecordCommand(layer == -2 ? kCreateTempPointRow : kCreatePointRow, x, y, z,
                          made.c_str(), *globalIndex, *localIndex);
  return 0;
}

int KV_CmdDeletePoint(const char* name) {
  const int rc = KV_UtilDeleteGeoObject(name);
  UpdateExistingWorkspaces(kUpdateGeometry);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return rc;
}

bool KV_SelectCommand(const std::string& name, Tcl_Interp* interp, int argc, const char* argv[],
                      int* rc) {
  (void)argc;
  if (name == "SelectObject") {
    if (!rc) return true;
    // SelectObject Filter NameVar TypeVar
    std::string picked;
    long type = 0;
    char* end = nullptr;
    errno = 0;
    const long filter = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || errno != 0)
      *rc = kMalformed;
    else
      *rc = KV_CmdSelectObject(filter, &picked, &type);
    SetVar(interp, argv[2], picked);
    SetVar(interp, argv[3], std::to_string(type));
    return true;
  }
  if (name == "DeletePoint") {
    if (!rc) return true;
    // DeletePoint Name
    *rc = KV_CmdDeletePoint(std::string(argv[1]).substr(0, 255).c_str());
    return true;
  }
  const bool temporary = name == "CreateTempPoint";
  if (!temporary && name != "CreatePoint") return false;
  if (!rc) return true;
  // CreatePoint CoordX CoordY CoordZ Name GlobalIndex LocalIndex; the two
  // indices name what the command gives back.
  double p[3] = {0, 0, 0};
  std::string made;
  long global = 0, local = 0;
  if (!ToDouble(argv[1], &p[0]) || !ToDouble(argv[2], &p[1]) || !ToDouble(argv[3], &p[2])) {
    *rc = kMalformed;
  } else {
    const std::string given = std::string(argv[4]).substr(0, 255);
    *rc = KV_CmdCreatePoint(p[0], p[1], p[2], given.c_str(), temporary ? -2 : 0, &made, &global,
                            &local);
  }
  SetVar(interp, "Name", made);
  SetVar(interp, "GlobalIndex", std::to_string(global));
  SetVar(interp, "LocalIndex", std::to_string(local));
  return true;
}
