// The deletion window, clearing the environment and deleting all geometry.
#include "app/geometry/deletegeo.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvhooks.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/undoredo.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"

#include "app/toolkit/geostat.h"
#include "app/toolkit/select.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/id.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/proptools.h"

namespace {
// Installed by KV_DeleteGeoSetAutosaveInfoClear (the header says by whom).
int (*g_autosaveInfoClear)(void) = nullptr;
}  // namespace

extern "C" void KV_DeleteGeoSetAutosaveInfoClear(int (*autosaveInfoClear)(void)) {
  g_autosaveInfoClear = autosaveInfoClear;
}

namespace {

KV_DeleteGeoHooks g_hooks{};
int g_bypass = 0;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kLookup = 23;
constexpr int kProtected = 41;
constexpr int kDeleteFailed = 53;
constexpr int kUnknown = 132;
constexpr int kNoGeometry = 108;
constexpr int kAskAll = 13;
constexpr int kPropertyDeletion = 4;
constexpr int kAllEnvironmentTypes = 0x3fff00;
constexpr int kPickStatus = 9;
constexpr int kSeverityInfo = 2;
constexpr int kAnalysisGeometry = 16;
constexpr int kAnalysisEverything = 0x20300010;
// The macro table's rows of DeletePoint and DeleteAllGeometry.
constexpr int kDeletePointRow = 65;
constexpr int kDeleteAllGeometryRow = 69;

const char* const kWindow = "W_KV_DelEnvElement";
const char* const kTable = "W_KV_DelEnvElement.TF_DeletedElements";
const char* const kEntry = "W_KV_DelEnvElement.ET_AddDelElement";
const char* const kDeleteButton = "W_KV_DelEnvElement.PB_Delete";

std::string g_remembered;

DM_ID Find(const char* path) { return KV_FindObject(path); }

std::string NameOf(unsigned long id) {
  char* name = nullptr;
  KGS_GetName(id, &name);
  std::string out = name ? name : "";
  StrFreeF2(&name, __FILE__, __LINE__);
  return out;
}

int Rows(DM_ID table) {
  return table ? static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0)) : 0;
}

// The row (from 2) listing the object; 0 when none does.
int RowOf(DM_ID table, unsigned long id) {
  for (int r = 2; r <= Rows(table); ++r)
    if (static_cast<unsigned long>(BdmGetIntegerIdx(table, DMA_userdata, r, 1)) == id) return r;
  return 0;
}

void ShowRemembered() {
  if (DM_ID entry = Find(kEntry)) BdmSetString(entry, DMA_content, 0, g_remembered.c_str());
}

void Forget() {
  g_remembered.clear();
  ShowRemembered();
}

void DeleteButtonFollowsList() {
  if (DM_ID button = Find(kDeleteButton))
    BdmSetBoolean(button, DMA_sensitive, 0, Rows(Find(kTable)) >= 2);
}

int CallMaskRule(int value) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = value;
  return DM_CallRule(KV_GetDialogID(), "DelEnvEleChangeMaskState", 1, &arg, nullptr) ? 0 : 1;
}

void Message(const char* owner, int severity, long number, const std::string& name = "") {
  if (name.empty())
    KV_Message(owner, severity, KV_MB_OK, number, nullptr, MSG_PAR_END);
  else
    KV_Message(owner, severity, KV_MB_OK, number, nullptr, MSG_PAR_STRING, name.c_str(),
               MSG_PAR_END);
}

// A new row for the object.
void AddRow(DM_ID table, unsigned long id, long type, int graph) {
  const int row = Rows(table) + 1;
  BdmSetInteger(table, DMA_rowcount, 0, row);
  char* typeName = nullptr;
  const std::string shownType =
      KV_MapGeoTypeToName(static_cast<int>(type), &typeName) == 0 && typeName ? typeName : "";
  StrFreeF2(&typeName, __FILE__, __LINE__);
  unsigned long father = 0, root = 0;
  char* fatherName = nullptr;
  char* rootName = nullptr;
  long top = 1;
  KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
  const std::string parent = !top && fatherName ? fatherName : "";
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  StrFreeF2(&rootName, __FILE__, __LINE__);
  const std::string cells[3] = {NameOf(id), shownType, parent};
  const DM_Int data[3] = {static_cast<DM_Int>(id), static_cast<DM_Int>(type), graph};
  for (DM_UInt c = 1; c <= 3; ++c) {
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), c, cells[c - 1].c_str());
    BdmSetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), c, data[c - 1]);
  }
}

void SelectRow(DM_ID table, int row) {
  for (DM_UInt c = 1; c <= 3; ++c)
    BdmSetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(row), c, 1);
}

// The single pick's chosen group level.
int Chosen(const char* name) { return KV_DeleteEnvElementEnterName(name); }

int Work(KDS_InputList* selected) {
  if (!selected || selected->count == 0) return kOk;
  DM_ID table = Find(kTable);
  KV_SetGUIWaitCursor(1);
  if (table) BdmSetBoolean(table, DMA_sensitive, 0, 0);
  int rc = kOk;
  if (selected->count == 1) {
    const KDS_InputElem* e = selected->first;
    const std::string name = e && e->kind == KDS_INPUT_ENVIRON
                                 ? NameOf(static_cast<unsigned long>(e->payload.environ.storeId))
                                 : std::string();
    if (name.empty()) {
      rc = kLookup;
      Message(kWindow, KV_SEV_ERROR, rc);
    } else {
      rc = KV_SelectGeoParent(name.c_str(), Chosen);
    }
  } else {
    rc = KV_DeleteEnvElementEnterList(selected);
    if (rc) Message(kWindow, KV_SEV_ERROR, rc);
  }
  if (table) BdmSetBoolean(table, DMA_sensitive, 0, 1);
  KV_SetGUIWaitCursor(0);
  return rc;
}

int Cancel(int) {
  KV_DeleteEnvElementCancel();
  return 0;
}

// The clearing for New.
void ClearAll(void*) {
  // Mirror windows take their part when their module is there; the
  // autosave forgets its files with its own clear-all.  The SAE template
  // goes first, while its objects are still there.
  if (g_hooks.beforeClearEnvironment) g_hooks.beforeClearEnvironment();
  int envGraph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) == 0) KV_ClearEnvironment(envGraph);
  KV_CallHook(g_autosaveInfoClear);
  KV_ClearLayerNames();
}

// The trajectories of the environment with their curves and support point
// geometry.
int DeleteAllTrajectories() {
  if (!g_hooks.deleteAllTrajectories) return kOk;
  return g_hooks.deleteAllTrajectories() == 0 ? kOk : kDeleteFailed;
}

bool Asked(long number) {
  int answer = 0;
  KV_Message("W_KV_Main", KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_END);
  return answer == KV_ANS_YES;
}

bool DeleteAllCommand(const std::string& name, Tcl_Interp*, int, const char*[], int* rc) {
  if (name != "DeleteAllGeometry") return false;
  if (rc) *rc = KV_DeleteWholeEnvironment();
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(DeleteAllCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_DeleteEnvElementAvailable(void) {
  int graph = 0, empty = 1;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &graph) == 0 &&
      KV_GraphAdminEnvIsEmpty(graph, &empty) == 0 && !empty)
    return kOk;
  KV_Message("W_KV_Main", KV_SEV_INFO, KV_MB_OK, kNoGeometry, nullptr, MSG_PAR_END);
  return kFailed;
}

int KV_DeleteEnvElementInit(void) {
  const int rc = KV_InitSelection(2, 0, 0, kAllEnvironmentTypes, Work, Cancel, kPickStatus);
  if (rc != kOk) {
    Message(kWindow, KV_SEV_ERROR, rc);
    return rc;
  }
  CallMaskRule(0);
  DeleteButtonFollowsList();
  return kOk;
}

int KV_DeleteEnvElementETModified(void) {
  DM_ID entry = Find(kEntry);
  const char* typed = entry ? BdmGetString(entry, DMA_content, 0) : nullptr;
  std::string name = typed ? typed : "";
  StrUpper(&name[0]);
  if (name.empty() || !ValidGeoObjName(name.c_str())) {
    ShowRemembered();
    return kUnknown;
  }
  return KV_DeleteEnvElementEnterName(name.c_str());
}

int KV_DeleteEnvElementEnterName(const char* name) {
  const std::string given = name ? name : "";
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  if (given.empty() || KGS_GetTypeAndIdsByName(given.c_str(), &local, &type, &id, &notFound) != 0) {
    Message(kWindow, KV_SEV_ERROR, kLookup);
    ShowRemembered();
    return kLookup;
  }
  long layerType = 0, layer = 0;
  if (!notFound) KGS_GetTypeAndLayer(id, &layerType, &layer);
  if (notFound || layer == KV_LAYER_CONSTRUCTION) {
    Message(kWindow, KV_SEV_ERROR, kUnknown, given);
    ShowRemembered();
    return kUnknown;
  }
  int envGraph = 0;
  KDS_InputList list{0, nullptr};
  int rc = KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) == 0 ? kOk : kLookup;
  if (rc == kOk)
    rc = type == GT_GROUP ? KV_HandleGroupList(static_cast<long>(id), &list)
                          : KV_EnterKDSObjectData(envGraph, type, static_cast<long>(id), &list, 0);
  if (rc != kOk) {
    KDS_Input_DeleteList(&list);
    Message(kWindow, KV_SEV_ERROR, kLookup);
    ShowRemembered();
    return kLookup;
  }
  rc = KV_DeleteEnvElementEnterList(&list);
  KDS_Input_DeleteList(&list);
  if (rc != kOk) {
    Message(kWindow, KV_SEV_ERROR, rc);
    ShowRemembered();
    return rc;
  }
  g_remembered = given;
  ShowRemembered();
  return kOk;
}

int KV_DeleteEnvElementEnterList(const KDS_InputList* list) {
  DM_ID table = Find(kTable);
  if (!list || !table) return kDeleteFailed;
  int envGraph = 0;
  KV_GraphAdminGetEnvironmentGraphID(1, &envGraph);
  int rc = kOk;
  for (const KDS_InputElem* e = list->first; e; e = e->next) {
    if (e->kind != KDS_INPUT_ENVIRON || e->payload.environ.storeId <= 0) continue;
    const auto id = static_cast<unsigned long>(e->payload.environ.storeId);
    long type = 0, layer = 0;
    int mode = 1;
    if (KGS_GetTypeAndLayer(id, &type, &layer) != 0 || type == 0 ||
        (type != GT_GROUP && KV_GetHighlight_Element(id, &mode) != 0)) {
      rc = kDeleteFailed;
      break;
    }
    int graph = 0;
    KV_GraphAdminGetEnvObjGraphID(envGraph, static_cast<int>(type), static_cast<int>(id), &graph);
    const int row = RowOf(table, id);
    if (mode == 0 && row) {
      // Picked again: marked for removal.
      KV_SetHighlight_Element(id, 1);
      SelectRow(table, row);
    } else {
      AddRow(table, id, type, graph);
      KV_SetHighlight_Element(id, 0);
    }
  }
  BdmSetInteger(table, DMA_topitem, 0, Rows(table));
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  DeleteButtonFollowsList();
  return rc;
}

int KV_DeleteEnvElementRemEntries(void) {
  DM_ID table = Find(kTable);
  if (!table) return kOk;
  for (int r = 2; r <= Rows(table); ++r)
    if (BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), 1))
      KV_SetHighlight_Element(
          static_cast<unsigned long>(BdmGetIntegerIdx(table, DMA_userdata, r, 1)), 1);
  KV_DeleteTFActiveRows(table, 2, -1);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  Forget();
  DeleteButtonFollowsList();
  return kOk;
}

int KV_DeleteEnvElementOk(void) {
  // A pick's question about its group level, still open, concerns objects
  // that may go now: answered later it would name an object that is gone.
  KV_GeoParentWithdraw(Chosen);
  int envGraph = 0;
  if (const int rc = KV_GraphAdminGetEnvironmentGraphID(1, &envGraph)) return rc;
  DM_ID table = Find(kTable);
  KV_GeoUndoInit(KV_GEOUNDO_DELETED);
  int result = kOk;
  bool warned = false;
  const int rows = Rows(table);
  for (int r = 2; r <= rows; ++r) {
    const auto id = static_cast<unsigned long>(BdmGetIntegerIdx(table, DMA_userdata, r, 1));
    long type = 0, layer = 0;
    if (KGS_GetTypeAndLayer(id, &type, &layer) != 0 || type == 0) continue;  // gone with another
    int isSet = 0;
    if (!KV_DeleteGetBypassFlag() &&
        PM_ManagerIsPropertySetByIndex(id, kPropertyDeletion, &isSet) == 0 && isSet) {
      if (!warned)
        KV_MessageModule(kWindow, "GEO", kSeverityInfo, KV_MB_OK, kProtected, nullptr, MSG_PAR_END);
      warned = true;
      KV_SetHighlight_Element(id, 1);
      continue;
    }
    const std::string name = NameOf(id);
    tIDList plan{0, nullptr};
    unsigned long kept = 0;
    if (KGS_GetObjListToRemove(id, &plan, &kept) != 0) result = kDeleteFailed;
    for (int k = 0; k < plan.count; ++k) {
      const auto gone = static_cast<unsigned long>(plan.ids[k]);
      KV_GeoUndoAddObjectByGlobInd(gone);
      long goneType = 0;
      unsigned long goneLocal = 0;
      if (KGS_GetLocalIndex(gone, &goneType, &goneLocal) != 0 || goneType == 0) continue;
      int graph = 0;
      if (KV_GraphAdminGetEnvObjGraphID(envGraph, static_cast<int>(goneType),
                                        static_cast<int>(goneLocal), &graph) == 0) {
        if (KV_GraphAdminDeleteEnvObject(envGraph, static_cast<int>(goneType), graph) != 0 ||
            KV_DisplayEnvObjectDelete(graph) != 0)
          result = kDeleteFailed;
      }
    }
    MemFreeF2(&plan.ids, __FILE__, __LINE__);
    if (KGS_RemoveGeoObject(id) != 0) result = kDeleteFailed;
    if (type == GT_POINT && KV_MacroRecordMode())
      KV_MacroRecordCommand(kDeletePointRow, name.c_str());
  }
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  if (result == kDeleteFailed) Message("W_KV_Main", KV_SEV_ERROR, kDeleteFailed);
  if (table) BdmSetInteger(table, DMA_rowcount, 0, 1);
  int empty = 0;
  if (KV_GraphAdminEnvIsEmpty(envGraph, &empty) == 0 && empty)
    KV_WspUpdateShadow(1);
  else
    UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  KV_UpdateAnalysis(kAnalysisGeometry);
  if (const int rc = KV_GeoUndoSetUndo("TX_KV_DeleteGeo")) {
    Message("W_KV_Main", KV_SEV_ERROR, rc);
    KV_GeoUndoCancelUndo();
  }
  if (DM_ID button = Find(kDeleteButton)) BdmSetBoolean(button, DMA_sensitive, 0, 0);
  Forget();
  return result;
}

int KV_DeleteEnvElementCancel(void) {
  KV_GeoParentWithdraw(Chosen);
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  CallMaskRule(1);
  KV_Statusline(1, MSG_PAR_END);
  DM_ID table = Find(kTable);
  for (int r = 2; r <= Rows(table); ++r)
    KV_SetHighlight_Element(static_cast<unsigned long>(BdmGetIntegerIdx(table, DMA_userdata, r, 1)),
                            1);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  Forget();
  return kOk;
}

int KV_ClearEnvironment(int envGraph) {
  KV_SetGeoStat(KV_GEOSTAT_EMPTY, nullptr);
  static const long kOrder[] = {
      GT_FACE,  GT_CONS,         GT_BSPLINE_SURFACE,  GT_BSPLINE_CURVE, GT_POLYNOMIAL_SURFACE,
      GT_PLANE, GT_CIRCLE,       GT_POLYNOMIAL_CURVE, GT_POLYLINE,      GT_LINE,
      GT_POINT, GT_LINE_SEGMENT, GT_TRIANGLE_LIST,    GT_SPHERE,        GT_GROUP};
  int rc = kOk;
  for (long type : kOrder) {
    int count = 0;
    int* graphs = nullptr;
    if (const int got =
            KV_GraphAdminGetAllEnvObjGraphIDs(envGraph, static_cast<int>(type), &count, &graphs)) {
      MemFreeF2(&graphs, __FILE__, __LINE__);
      return got;
    }
    if (count > 0) {
      if (KGS_DeleteAllOfType(type) != 0) rc = kFailed;
      for (int k = 0; k < count; ++k)
        if (KV_DisplayEnvObjectDelete(graphs[k]) != 0) rc = kFailed;
    }
    MemFreeF2(&graphs, __FILE__, __LINE__);
    if (rc != kOk) return rc;
  }
  if (const int cleared = KV_GraphAdminClearEnvironment(envGraph)) return cleared;
  PM_ManagerClear();
  KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
  KV_SetRedo(nullptr, nullptr, nullptr, nullptr);
  KV_WspUpdateShadow(0);
  return kOk;
}

int KV_DeleteWholeEnvironment(void) { return KV_DeleteWholeEnvironmentFunc(!KV_MacroPlayMode()); }

int KV_DeleteWholeEnvironmentFunc(int interactive) {
  int envGraph = 0, empty = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) != 0 ||
      KV_GraphAdminEnvIsEmpty(envGraph, &empty) != 0)
    return kOk;
  if (empty && !(g_hooks.trajectoriesExist && g_hooks.trajectoriesExist())) return kOk;
  if (interactive && !Asked(kAskAll)) return kOk;
  int rc = DeleteAllTrajectories() == kOk ? kOk : kDeleteFailed;
  ClearAll(nullptr);
  if (rc != kOk && interactive) Message("W_KV_Main", KV_SEV_ERROR, kDeleteFailed);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  KV_UpdateAnalysis(kAnalysisEverything);
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kDeleteAllGeometryRow);
  KV_WspUpdateShadow(0);
  return rc;
}

int KV_DeleteGeoInit(void) { return KV_RegisterClearAllCallback(ClearAll, nullptr); }

int KV_MoveJointAngleInRange(double angle) { return angle >= -180.0 && angle <= 180.0 ? 1 : 0; }

int KV_DeleteSwitchBypassFlag(int flag) {
  g_bypass = flag;
  return 0;
}

int KV_DeleteGetBypassFlag() { return g_bypass; }

}  // extern "C"

void KV_DeleteGeoSetHooks(const KV_DeleteGeoHooks* hooks) {
  if (!hooks) return;
  if (hooks->beforeClearEnvironment) g_hooks.beforeClearEnvironment = hooks->beforeClearEnvironment;
  if (hooks->trajectoriesExist) g_hooks.trajectoriesExist = hooks->trajectoriesExist;
  if (hooks->deleteAllTrajectories) g_hooks.deleteAllTrajectories = hooks->deleteAllTrajectories;
}
