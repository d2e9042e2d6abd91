// The geometry names window: renaming environment objects with undo.
#include "app/geometry/geonames.h"

#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/undoredo.h"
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

constexpr int kOk = 0;
constexpr int kNoName = 3;
constexpr int kNoObjectName = 23;
constexpr int kProtectedInfo = 41;
constexpr int kUnreadable = 56;
constexpr int kNoEnvironment = 104;
constexpr int kRenameFailed = 131;
constexpr int kUnknown = 132;
constexpr int kOldEmpty = 133;
constexpr int kNewEmpty = 134;
constexpr int kInvalidName = 156;
constexpr int kPropertyRename = 3;
constexpr int kAllEnvironmentTypes = 0x3fff00;
constexpr int kPickStatus = 9;
constexpr int kAnalysisGeometry = 16;
constexpr int kTrimAll = STR_TRIM_LEADING | STR_TRIM_TRAILING | STR_TRIM_INNER;

const char* const kWindow = "W_KV_GeometryNames";
const char* const kOld = "W_KV_GeometryNames.GB_GeoName.ET_OldName";
const char* const kNew = "W_KV_GeometryNames.GB_GeoName.ET_NewName";
const char* const kType = "W_KV_GeometryNames.GB_GeoName.ET_GeoType";
const char* const kStruct = "W_KV_GeometryNames.GB_GeoName.ET_GeoStructName";

struct State {
  long bypass = 0;
  long highlighted = -1;
  bool stopped = true;
  bool warned = false;
} g_state;

struct RenameRecord {
  char* oldName;
  char* newName;
};

void SetText(const char* path, const char* text) {
  if (DM_ID o = KV_FindObject(path)) BdmSetString(o, DMA_content, 0, text ? text : "");
}

std::string GetText(const char* path) {
  DM_ID o = KV_FindObject(path);
  const char* t = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return t ? t : "";
}

int Error(long number, const char* name = nullptr) {
  if (name)
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, name, MSG_PAR_END);
  else
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

int CallMaskRule(int value) {
  DM_Value arg{};
  arg.type = DT_boolean;
  arg.value.boolean = value ? DM_TRUE : DM_FALSE;
  return DM_CallRule(KV_GetDialogID(), "NameGeoChangeMaskState", 1, &arg, nullptr) ? 0 : 1;
}

void DropHighlight() {
  if (g_state.highlighted >= 0) {
    KV_SetHighlight_Element(static_cast<unsigned long>(g_state.highlighted), 1);
    g_state.highlighted = -1;
  }
}

bool Lookup(const char* name, unsigned long* id, long* notFound) {
  unsigned long local = 0;
  long type = 0;
  *notFound = 1;
  return KGS_GetTypeAndIdsByName(name, &local, &type, id, notFound) == 0;
}

bool Protected(unsigned long id) {
  if (g_state.bypass == 1) return false;
  int isSet = 0;
  if (PM_ManagerIsPropertySetByIndex(id, kPropertyRename, &isSet) != 0 || !isSet) return false;
  if (!g_state.warned)
    KV_MessageModule(kWindow, "GEO", KV_SEV_INFO, KV_MB_OK, kProtectedInfo, nullptr, MSG_PAR_END);
  g_state.warned = true;
  return true;
}

int UndoRename(void* data);

void FreeRecord(void** data) {
  auto* r = static_cast<RenameRecord*>(*data);
  if (!r) return;
  StrFreeF2(&r->oldName, __FILE__, __LINE__);
  StrFreeF2(&r->newName, __FILE__, __LINE__);
  MemFreeF2(&r, __FILE__, __LINE__);
  *data = nullptr;
}

int RegisterUndo(const char* oldName, const char* newName) {
  auto* r = static_cast<RenameRecord*>(MemAlloc0F2(sizeof(RenameRecord), __FILE__, __LINE__));
  if (!r) return 8;
  r->oldName = StrNewF2(oldName, __FILE__, __LINE__);
  r->newName = StrNewF2(newName, __FILE__, __LINE__);
  void* data = r;
  const int rc = KV_SetUndo(UndoRename, r, FreeRecord, "TX_KV_Rename");
  if (rc) FreeRecord(&data);
  return rc;
}

// Gives the object named by the record's new name its old name again and
// registers the opposite step.
int UndoRename(void* data) {
  const auto* r = static_cast<const RenameRecord*>(data);
  if (!r || !r->oldName || !r->newName) return kNoName;
  unsigned long id = 0;
  long notFound = 1;
  if (!Lookup(r->newName, &id, &notFound)) return kUnreadable;
  if (notFound) return kUnknown;
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  if (KGS_SetName(id, r->oldName) != 0) return kRenameFailed;
  const int rc = RegisterUndo(r->newName, r->oldName);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return rc;
}

int Chosen(const char* name) {
  std::string copy = name ? name : "";
  return KV_InsertGeoNameInfo(&copy[0]);
}

int Pick(KDS_InputList* selected) {
  if (!selected) return kNoName;
  const KDS_InputElem* e = selected->first;
  if (!e || selected->count == 0 || e->kind != KDS_INPUT_ENVIRON) return kOk;
  char* raw = nullptr;
  KGS_GetName(static_cast<unsigned long>(e->payload.environ.storeId), &raw);
  std::string name = raw ? raw : "";
  StrFreeF2(&raw, __FILE__, __LINE__);
  if (KV_SelectGeoParent(name.c_str(), Chosen) != 0) return KV_InsertGeoNameInfo(&name[0]);
  return kOk;
}

int Cancel(int) { return KV_StopSelectGeoObjects(); }

}  // namespace

extern "C" {

int KV_NameGeoObjectInit(void) {
  int envGraph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) != 0) return Error(kNoEnvironment);
  const int rc = KV_InitSelection(2, 1, 0, kAllEnvironmentTypes, Pick, Cancel, kPickStatus);
  if (rc != kOk) return Error(rc == 23 || rc == 104 ? kNoEnvironment : rc);
  CallMaskRule(0);
  g_state.stopped = false;
  g_state.warned = false;
  return kOk;
}

int KV_InsertGeoNameInfo(char* name) {
  SetText(kType, "");
  SetText(kStruct, "");
  SetText(kNew, "");
  if (!name) return Error(kNoObjectName);
  StrTrim(name, kTrimAll);
  StrUpper(name);
  if (!*name) return kOk;
  SetText(kOld, name);
  unsigned long id = 0, local = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &local, &type, &id, &notFound) != 0) return Error(kUnreadable);
  if (notFound) return Error(kUnknown, name);
  unsigned long father = 0, root = 0;
  char* fatherName = nullptr;
  char* rootName = nullptr;
  long top = 1;
  const long got = KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
  if (got == 0 && !top && rootName) SetText(kStruct, rootName);
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  StrFreeF2(&rootName, __FILE__, __LINE__);
  if (got != 0) return Error(kUnreadable);
  char* typeName = nullptr;
  const int mapped = KV_MapGeoTypeToName(static_cast<int>(type), &typeName);
  if (mapped == 0 && typeName) SetText(kType, typeName);
  StrFreeF2(&typeName, __FILE__, __LINE__);
  DropHighlight();
  KV_SetHighlight_Element(id, 0);
  g_state.highlighted = static_cast<long>(id);
  UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  return kOk;
}

int KV_RenameGeoObject(char* oldName, char* newName) {
  if (!oldName || !newName) return Error(kNoName);
  StrTrim(oldName, kTrimAll);
  if (!*oldName) return Error(kOldEmpty);
  unsigned long id = 0;
  long notFound = 1;
  if (!Lookup(oldName, &id, &notFound)) return Error(kUnreadable);
  if (notFound) return Error(kUnknown, oldName);
  if (Protected(id)) return kOk;
  StrTrim(newName, kTrimAll);
  if (!*newName) return Error(kNewEmpty);
  StrUpper(newName);
  if (!ValidGeoObjName(newName)) return Error(kInvalidName, newName);
  // The store's own name: the old text may have been an individual name.
  char* stored = nullptr;
  KGS_GetName(id, &stored);
  const std::string current = stored ? stored : oldName;
  StrFreeF2(&stored, __FILE__, __LINE__);
  if (current == newName) return kOk;
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  if (KGS_SetName(id, newName) != 0) return Error(kRenameFailed);
  RegisterUndo(current.c_str(), newName);
  SetText(kOld, newName);
  SetText(kNew, "");
  KV_UpdateAnalysis(kAnalysisGeometry);
  return kOk;
}

int KV_StopSelectGeoObjects(void) {
  if (!g_state.stopped) {
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
    CallMaskRule(1);
    KV_Statusline(1, MSG_PAR_END);
    g_state.stopped = true;
  }
  if (g_state.highlighted >= 0) {
    DropHighlight();
    UpdateExistingWorkspaces(KV_UPD_ENVIRONMENTS);
  }
  return kOk;
}

int KV_CancelNameGeoObjects(void) { return KV_StopSelectGeoObjects(); }

int KV_RenameSwitchBypassFlag(long flag) {
  g_state.bypass = flag;
  return kOk;
}

int KV_NameGeoOldNameModified(void) {
  std::string name = GetText(kOld);
  return KV_InsertGeoNameInfo(&name[0]);
}

int KV_NameGeoApply(void) {
  std::string oldName = GetText(kOld);
  std::string newName = GetText(kNew);
  return KV_RenameGeoObject(&oldName[0], &newName[0]);
}

}  // extern "C"
