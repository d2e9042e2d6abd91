/*
 * Computes the surface a body point can reach from a joint and turns it into a named, displayed
 * geometry object with its own undo step. The standard chains, the free window and the macro
 * command all end in Show, which computes first and only then creates, fills, names and displays
 * the object, taking it out again on failure. Picking fills the free window's two text fields
 * through selection callbacks, and the compute entry reads the names back from those fields, so
 * typed and picked input take the same path. Show only returns message numbers; the entries for
 * the menu and the window display them.
 */
#include "app/analysis/reach.h"

#include <string>

#include "app/analysis/anageo.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/kvprogress.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"
#include "ngkernel/flat_interface/kvs_func_elements.h"
#include "ngkernel/flat_interface/kvs_func_reach.h"

namespace {

constexpr const char* kWindow = "W_KV_ReachDefinition";
constexpr int kComputeReachRow = 80;

DM_ID Field(const char* name) { return anageo::Obj(kWindow, name); }

// The result is empty when the id has no name, so callers test `ok` and not the text. The kernel's
// string is freed even when the call failed but still delivered one.
std::string GenericName(long man, long map, long id, bool* ok) {
  char* name = nullptr;
  *ok = KVS_MapId2Name(man, map, id, OF_GENERIC, &name) == KVSERR_OK && name;
  std::string out = name ? name : "";
  if (name) StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

// Takes the created object out again and drops the undo step.
int Undo(const std::string& unique, int result) {
  // Hands `result` straight back, so that a failing step can clean up and return its number in one
  // statement.
  if (!unique.empty()) KGS_DeleteByName(unique.c_str());
  KV_GeoUndoCancelUndo();
  return result;
}

// The progress window's report of one step; nonzero once its Stop was
// pressed.
long Report(long done, long total, void*) {
  int aborted = 0;
  // A total of 0 counts as 0 percent and avoids a division by zero; 3 of 8 steps give 300 / 8 =
  // 37.
  KV_UpdateProgress(total > 0 ? static_cast<int>(done * 100 / total) : 0, &aborted);
  return aborted;
}

// The surface into `record`; with `progress` under the progress window,
// which can stop it (118).
int Calc(long man, long joint, long bodyPoint, bool progress, kvs_geometry_object* record) {
  if (!progress) return KVS_CalcReachSurface(man, joint, bodyPoint, record) == KVSERR_OK ? 0 : 66;
  KV_SetGUIWaitCursor(1);
  KV_UpdateProgressReset();
  KV_UpdateProgressSetTitleID("TX_KV_ComputingReach");
  KV_UpdateProgressShow();
  // The result is kept until the window is hidden, its abort flag and title are reset and the
  // cursor is back, so a stopped run leaves no stale state for the next one.
  const long rc = KVS_CalcReachSurfaceProgress(man, joint, bodyPoint, record, Report, nullptr);
  KV_UpdateProgressHide();
  KV_UpdateProgressAbort(0);
  KV_UpdateProgressSetTitleID(nullptr);
  KV_SetGUIWaitCursor(0);
  return rc == KVSERR_OK ? 0 : (rc == KVSERR_CALCULATION_STOPPED ? 118 : 66);
}

// The envelope is drawn with its edges alone: iso-lines across it run
// through every dent the sampled reach has, and read as stray zig-zag lines
// over its inside.  A failure leaves the default lines (nothing to undo).
void ShowEdgesOnly(unsigned long global) {
  int env = 0, graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0 ||
      KV_GraphAdminGetEnvObjGraphID(env, GT_BSPLINE_SURFACE, static_cast<int>(global), &graph) != 0)
    return;
  if (KDS_EnvironObjRec* object = KV_DisplayEnvObjectRecord(graph))
    KDS_EnvironObj_SetNumOfIsoLines(object, 0, 0);
}

int Show(long man, long joint, long bodyPoint, bool progress = false) {
  kvs_geometry_object record{};
  // The record is destroyed on failure too, since the kernel may have filled part of it before it
  // stopped.
  if (const int rc = Calc(man, joint, bodyPoint, progress, &record)) {
    DestroyGeoObjCont(&record);
    return rc;
  }
  // Opened before the object exists. From here on every exit either cancels this step or, at the
  // very end, sets it.
  KV_GeoUndoInit(KV_GEOUNDO_CREATED);
  const long layer = KV_GetDefaultLayer(2);
  unsigned long local = 0, global = 0;
  long changed = 0;
  char* unique = nullptr;
  if (KGS_Create(record.type, layer, "", &changed, &local, &global, &unique) != 0 || !unique) {
    if (unique) StrFreeF2(&unique, __FILE__, __LINE__);
    DestroyGeoObjCont(&record);
    KV_GeoUndoCancelUndo();
    return 54;
  }
  const std::string uniqueName = unique;
  StrFreeF2(&unique, __FILE__, __LINE__);
  // Fits only as long as the object still bears its unique name, because it deletes by that name;
  // after the renaming below, `name` has to be used instead.
  auto fail = [&](int result) {
    DestroyGeoObjCont(&record);
    return Undo(uniqueName, result);
  };
  bool ok = false;
  const std::string jointName = GenericName(man, MPM_JOINT, joint, &ok);
  if (!ok) return fail(422);
  const std::string pointName = GenericName(man, MPM_BODYPOINT, bodyPoint, &ok);
  if (!ok) return fail(423);
  std::string name = uniqueName + "_" + jointName + "_" + pointName;
  // The cut takes the end of the body point's name first: parts of 40, 30 and 35 characters with
  // two underscores make 107, so the last 8 are lost and the unique part survives.
  if (name.size() > 99) name.resize(99);
  if (record.name) StrFreeF2(&record.name, __FILE__, __LINE__);
  // The data are stored under the unique name the object was created with; the composed name is
  // tried separately afterwards, so a clash there does not cost the surface.
  record.name = StrNewF2(uniqueName.c_str(), __FILE__, __LINE__);
  if (KGS_SetData(global, &record) != 0) return fail(54);
  // The object keeps its unique name when the composed one is taken.
  if (KGS_SetName(global, name.c_str()) != 0) name = uniqueName;
  // From here `name` holds what the object is really called, which is what the deletions by name
  // below depend on.
  if (KV_GeoUndoAddObjectByGlobInd(global) != 0) {
    DestroyGeoObjCont(&record);
    return Undo(name, 54);
  }
  long ids[1] = {static_cast<long>(global)};
  const tIDList list{1, ids};
  const tGeoIDList none{};
  long leftOut = 0;
  // An object that was left out counts as a failure even when the call itself succeeds, since the
  // user would otherwise get an undo step for something not displayed.
  if (KV_AddObjectsToEnvironmentCount(&none, &list, &leftOut) != 0 || leftOut != 0) {
    DestroyGeoObjCont(&record);
    // The object may already be partly in the environment, so the full removal is tried first and
    // the plain deletion from the geometry store is the fallback.
    if (KV_UtilDeleteGeoObject(name.c_str()) != 0) KGS_DeleteByName(name.c_str());
    KV_GeoUndoCancelUndo();
    return 54;
  }
  DestroyGeoObjCont(&record);
  // Has to follow the adding to the environment, because it looks up the graph object that belongs
  // to the global index there.
  ShowEdgesOnly(global);
  anageo::OwnGeometry(man, global);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(16);
  // Generic names are recorded instead of ids; KV_CmdShowReach maps them back on whichever manikin
  // is active at replay.
  if (KV_MacroRecordMode())
    KV_MacroRecordCommand(kComputeReachRow, jointName.c_str(), pointName.c_str());
  return KV_GeoUndoSetUndo("TX_KV_ToolReachAnalysis");
}

// ---- the free window's picking
int Pick(KDS_InputList* selected) {
  // Unusable picks (nothing selected, no active manikin, another kind of element, no name) are
  // ignored with 0 and leave both fields as they were.
  if (!selected || !selected->first) return 0;
  const KDS_InputElem* e = selected->first;
  const long man = anageo::ActiveManikin();
  if (!man || e->kind != KDS_INPUT_MANIKIN || !e->payload.manikin.name) return 0;
  std::string name = e->payload.manikin.name;
  const bool joint = KV_Pick_IsManJointSel(e) != 0;
  long kind = 0;
  char* other = nullptr;
  if (GenOrIndName(man, name.c_str(), MPM_BODYPOINT, &kind, &other) == 0 && other && *other)
    name = other;
  if (other) StrFreeF2(&other, __FILE__, __LINE__);
  DM_ID jf = Field("ET_JointPoint"), bf = Field("ET_BodyPoint");
  if (joint) {
    // Into the field with the focus (the joint field when neither has it),
    // then the focus moves on to the other one.
    const bool intoBody = anageo::HasFocus(bf);
    anageo::SetText(intoBody ? bf : jf, name);
    if (intoBody)
      anageo::Focus(jf, bf);
    else
      anageo::Focus(bf, jf);
  } else {
    // A point that is no joint can only be the end of the chain, so it goes into the body point
    // field whatever has the focus.
    anageo::SetText(bf, name);
  }
  if (DM_ID w = anageo::Obj(kWindow, "")) BdmSetBoolean(w, DMA_active, 0, 1);
  return 0;
}

// Empties the fields but leaves the selection callbacks in place, unlike the cancel function.
int Abort(tAppCntxt*) {
  anageo::SetText(Field("ET_JointPoint"), "");
  anageo::SetText(Field("ET_BodyPoint"), "");
  return 0;
}

int Cancel(int) { return KV_FreeReachCancel(); }

// A computation the user stopped: said, and no error.
int Stopped(const char* owner) {
  KV_MessageModule(owner, "REA", KV_SEV_INFO, KV_MB_OK, 118, nullptr, MSG_PAR_END);
  return 0;
}

// The return value tells whether the command belongs here, and `rc` carries its outcome. With a
// null `rc` the name is only recognised and nothing is computed.
bool ReachCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "ComputeReach") return false;
  if (!rc) return true;
  *rc = KV_CmdShowReach(argv[1], argv[2]);
  return true;
}

// Registers the macro command during static initialisation, so no start-up code has to call this
// module.
struct Install {
  Install() { KV_MacroAddCommandHook(ReachCommand); }
} g_install;

}  // namespace

extern "C" {

int KV_ShowReach(long manikin, long joint, long bodyPoint) {
  return Show(manikin, joint, bodyPoint);
}

int KV_ShowReachProgress(long manikin, long joint, long bodyPoint) {
  return Show(manikin, joint, bodyPoint, true);
}

int KV_ComputeReach(int chain) {
  const long man = anageo::ActiveManikin();
  if (!man) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  long joint = -1, point = -1;
  if (KVS_GetReachChain(man, chain, &joint, &point) != KVSERR_OK) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 66, nullptr, MSG_PAR_END);
    return 66;
  }
  const int rc = KV_ShowReachProgress(man, joint, point);
  // A stop is the user's wish, so it must be sorted out before the error branch and ends as 0.
  if (rc == 118) return Stopped("W_KV_Main");
  if (rc) {
    // The message shows the precise number while the caller gets 66 for any failure: a 54 from
    // Show is displayed as 54 and returned as 66.
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return 66;
  }
  return 0;
}

int KV_CmdShowReach(const char* joint, const char* bodyPoint) {
  const long man = anageo::ActiveManikin();
  long j = -1, p = -1;
  if (!man || !joint || !bodyPoint || KVS_MapName2Id(man, MPM_JOINT, joint, &j) != KVSERR_OK ||
      KVS_MapName2Id(man, MPM_BODYPOINT, bodyPoint, &p) != KVSERR_OK)
    return 1;
  return KV_ShowReach(man, j, p);
}

int KV_FreeReachInit() {
  const long man = anageo::ActiveManikin();
  if (!man) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  const int rc = KV_InitSelection(0, 1, KV_Pick_GetManAllPts(man, 1), 0, Pick, Cancel, 18);
  if (rc) return rc;
  KV_SelectSetAbortFunc(Abort);
  // Comes last, so a selection that could not be started leaves the window's mask state untouched.
  anageo::CallRule("ReachChangeMaskState", 0);
  return 0;
}

// Also reached from the selection itself, through the registered Cancel callback. It takes back
// what KV_FreeReachInit set up, including the mask state.
int KV_FreeReachCancel() {
  KV_Statusline(1, MSG_PAR_END);
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectSetAbortFunc(nullptr);
  KV_SelectInit();
  anageo::CallRule("ReachChangeMaskState", 1);
  return 0;
}

int KV_FreeReachCompute() {
  const long man = anageo::ActiveManikin();
  if (!man) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  DM_ID jf = Field("ET_JointPoint"), bf = Field("ET_BodyPoint");
  long joint = -1, point = -1, onChain = 0;
  DM_ID bad = 0;
  // The body point is checked only once the joint is known, as the chain test needs both ids. A
  // valid body point that is not on the joint's chain is blamed on the body point field, which
  // then gets the focus.
  if (KVS_MapName2Id(man, MPM_JOINT, anageo::Text(jf).c_str(), &joint) != KVSERR_OK)
    bad = jf;
  else if (KVS_MapName2Id(man, MPM_BODYPOINT, anageo::Text(bf).c_str(), &point) != KVSERR_OK ||
           KVS_IsPointPartOfChain(man, joint, point, &onChain) != KVSERR_OK || !onChain)
    bad = bf;
  if (bad) {
    anageo::Focus(bad, bad == jf ? bf : jf);
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 139, nullptr, MSG_PAR_END);
    return 139;
  }
  const int rc = KV_ShowReachProgress(man, joint, point);
  if (rc == 118) return Stopped(kWindow);
  if (rc) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 66, nullptr, MSG_PAR_END);
    return 66;
  }
  return 0;
}

}  // extern "C"
