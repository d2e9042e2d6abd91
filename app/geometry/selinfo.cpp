// The selection and geometry information windows.
#include "app/geometry/selinfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/geometry/kvgeoobj.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvmancheck.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/individual_name.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsmansel.h"
#include "misc/report/analysis_reports.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/proptools.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kNoList = 3;
constexpr int kProtectedInfo = 41;
constexpr int kPropertyInfo = 9;
constexpr int kAllEnvironmentTypes = 0x3fff00;
constexpr int kManikinMask = 4307;
constexpr int kPointsOnly = 256;
constexpr int kPickStatus = 10;
constexpr int kManikinMaskUpdate = 0x11236B;
constexpr int kEnvironmentMaskUpdate = 0x100010;
constexpr int kTypePointCode = 20315;

const char* const kInfo = "W_KV_SelectInfo";
const char* const kInfoTable = "W_KV_SelectInfo.TF_SelectInfoList";
const char* const kGeom = "W_KV_SelectGeomInfo";
const char* const kGeomTable = "W_KV_SelectGeomInfo.TF_SelectInfoList";
const char* const kNone = "---";

// Hidden columns of a selection information row.
enum { kUdKind = 1, kUdTypeOrMan = 2, kUdIndexOrSel = 3, kUdName = 4, kUdPicked = 5 };

struct State {
  bool infoRegistered = false;
  bool geomRegistered = false;
  bool picking = false;
  bool newRegistered = false;
  long bypass = 0;
  bool warned = false;
  long sent = 0;
} g_state;

DM_ID Table(const char* path) { return KV_FindObject(path); }

int Rows(DM_ID table) {
  return table ? static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0)) : 0;
}

void SetCell(DM_ID table, int row, int col, const std::string& text) {
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                  text.c_str());
}

std::string Cell(DM_ID table, int row, int col) {
  const char* t =
      BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col));
  return t ? t : "";
}

void SetData(DM_ID table, int row, int col, long value) {
  BdmSetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), static_cast<DM_UInt>(col),
                   static_cast<DM_Int>(value));
}

long Data(DM_ID table, int row, int col) {
  return BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row),
                          static_cast<DM_UInt>(col));
}

void Colour(DM_ID table, int row, int columns, bool valid) {
  if (DM_ID c = KV_FindObject(valid ? "KV_TF_Background" : "KV_Error_Color"))
    for (int k = 1; k <= columns; ++k)
      BdmSetColorIdx(table, DMA_bgc, static_cast<DM_UInt>(row), static_cast<DM_UInt>(k), c);
}

std::string Text(const char* name) {
  const char* t = KV_GetStringFromISA(name);
  return t && *t ? t : name;
}

std::string Owned(char* s) {
  std::string out = s ? s : "";
  StrFreeF2(&s, __FILE__, __LINE__);
  return out;
}

std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// A number from a cell; what is no number gives 0.0.
double CellNumber(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  return end == s ? 0.0 : v;
}

std::string Upper(std::string s) {
  if (!s.empty()) StrUpper(&s[0]);
  return s;
}

bool Lookup(const std::string& name, unsigned long* id, long* type) {
  unsigned long local = 0;
  long notFound = 1;
  return !name.empty() && KGS_GetTypeAndIdsByName(name.c_str(), &local, type, id, &notFound) == 0 &&
         !notFound;
}

// ------------------------------------------------------------ selection rows

// An environment row from the object name; 0 when the object exists.
int WriteEnvRow(DM_ID table, int row, const std::string& name) {
  unsigned long id = 0;
  long type = 0;
  std::string cells[10];
  for (auto& c : cells) c = kNone;
  cells[0] = Text("TX_KV_Environ");
  cells[2] = name;
  if (!Lookup(name, &id, &type)) {
    for (int c = 1; c <= 10; ++c) SetCell(table, row, c, cells[c - 1]);
    Colour(table, row, 10, false);
    SetData(table, row, kUdPicked, 0);
    return kFailed;
  }
  cells[2] = Owned([&] {
    char* n = nullptr;
    KGS_GetName(id, &n);
    return n;
  }());
  if (type == GT_POINT || type == kTypePointCode) {
    ScopedGeoObject data;
    if (KGS_GetData(GT_POINT, id, &data.r) == 0) {
      cells[3] = Number(data.r.data.point.x);
      cells[4] = Number(data.r.data.point.y);
      cells[5] = Number(data.r.data.point.z);
    }
  }
  char* typeName = nullptr;
  if (KV_MapGeoTypeToName(static_cast<int>(type), &typeName) == 0 && typeName && *typeName)
    cells[6] = typeName;
  StrFreeF2(&typeName, __FILE__, __LINE__);
  unsigned long fl = 0, fg = 0;
  char* father = nullptr;
  if (KGS_GetFather(id, &fl, &fg, &father) == 0 && fg && father && *father) cells[7] = father;
  StrFreeF2(&father, __FILE__, __LINE__);
  long t = 0, layer = 0;
  if (KGS_GetTypeAndLayer(id, &t, &layer) == 0 && t != 0) {
    const std::string l = Owned(KV_GetLayerString(static_cast<int>(layer)));
    if (!l.empty()) cells[8] = l;
  }
  char* individual = nullptr;
  if (KGS_GetIndividualName(id, &individual) == 0 && individual && *individual)
    cells[9] = individual;
  StrFreeF2(&individual, __FILE__, __LINE__);
  for (int c = 1; c <= 10; ++c) SetCell(table, row, c, cells[c - 1]);
  Colour(table, row, 10, true);
  SetData(table, row, kUdKind, 1);
  SetData(table, row, kUdTypeOrMan, type);
  SetData(table, row, kUdIndexOrSel, static_cast<long>(id));
  return kOk;
}

void ErrorOver(const char* window, long number, const char* parameter = nullptr) {
  if (parameter)
    KV_Message(window, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, parameter,
               MSG_PAR_END);
  else
    KV_Message(window, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// A manikin row; 0 when written.
int WriteManRow(DM_ID table, int row, long manikin, const std::string& name, int selType) {
  if (manikin < 1 || name.empty()) return kFailed;
  const long kind = KDS_Manikin_SelectToManPartMode(selType);
  long id = -1;
  if (kind == MPM_NO_MAN_PART || KVS_MapName2Id(manikin, kind, name.c_str(), &id) != KVSERR_OK ||
      id < 0)
    return kFailed;
  std::string cells[10];
  for (auto& c : cells) c = kNone;
  cells[0] = Text("TX_KV_Manikin");
  cells[1] = name;
  char* individual = nullptr;
  if (KVS_MapId2Name(manikin, kind, id, OF_INDIVIDUAL, &individual) == KVSERR_OK && individual &&
      *individual)
    cells[2] = individual;
  StrFreeF2(&individual, __FILE__, __LINE__);
  if (kind != MPM_ELEMENT) {
    long point = -1;
    t3DPoint at{};
    if (KVS_MapName2Id(manikin, MPM_BODYPOINT, name.c_str(), &point) != KVSERR_OK) {
      ErrorOver(kInfo, 23, "KVS_MapName2Id");
    } else if (KVS_GetBodyPointCoords(manikin, point, &at) != KVSERR_OK) {
      ErrorOver(kInfo, 44);
    } else {
      cells[3] = Number(at.x);
      cells[4] = Number(at.y);
      cells[5] = Number(at.z);
    }
  }
  long skeleton = -1;
  if (selType == KV_PICK_BODYPOINT &&
      KVS_MapName2Id(manikin, MPM_SKELETON, name.c_str(), &skeleton) == KVSERR_OK &&
      skeleton >= 0) {
    cells[6] = Text("TX_KV_SkeletonPoint");
  } else {
    const char* typeName = KV_MapSelectionType2Name(selType);
    if (typeName && *typeName) cells[6] = typeName;
  }
  for (int c = 1; c <= 10; ++c) SetCell(table, row, c, cells[c - 1]);
  SetData(table, row, kUdKind, 0);
  SetData(table, row, kUdTypeOrMan, manikin);
  SetData(table, row, kUdIndexOrSel, selType);
  BdmSetStringIdx(table, DMA_userdata, static_cast<DM_UInt>(row), kUdName, name.c_str());
  Colour(table, row, 10, true);
  return kOk;
}

void Grow(DM_ID table, int row) {
  BdmSetInteger(table, DMA_rowcount, 0, row + 1);
  BdmSetInteger(table, DMA_topitem, 0, row);
  SetData(table, row, kUdPicked, 1);
}

bool ProtectedInfo(unsigned long id) {
  if (g_state.bypass == 1) return false;
  int isSet = 0;
  if (PM_ManagerIsPropertySetByIndex(id, kPropertyInfo, &isSet) != 0 || !isSet) return false;
  if (!g_state.warned)
    KV_MessageModule(kInfo, "GEO", KV_SEV_INFO, KV_MB_OK, kProtectedInfo, nullptr, MSG_PAR_END);
  g_state.warned = true;
  return true;
}

// The check level of the geometry check; -1 (no check) unless the
// variable holds an integer.
long CheckLevel() {
  const char* v = std::getenv("KORVEL_GEOM_CHECK_LEVEL");
  if (!v || !*v) return -1;
  char* end = nullptr;
  const long level = std::strtol(v, &end, 10);
  return *end == '\0' ? level : -1;
}

void AppendEnvPiece(DM_ID table, unsigned long id) {
  const int row = Rows(table);
  char* raw = nullptr;
  KGS_GetName(id, &raw);
  if (WriteEnvRow(table, row, Owned(raw)) == kOk) Grow(table, row);
}

// The display pieces of the named object (a group: all its members).
int PiecesOf(const std::string& name, KDS_InputList* list) {
  unsigned long id = 0;
  long type = 0;
  int envGraph = 0;
  if (!Lookup(name, &id, &type) || KV_GraphAdminGetEnvironmentGraphID(1, &envGraph) != 0)
    return kFailed;
  return type == GT_GROUP ? KV_HandleGroupList(static_cast<long>(id), list)
                          : KV_EnterKDSObjectData(envGraph, type, static_cast<long>(id), list, 0);
}

std::vector<unsigned long> InOrder(const KDS_InputList& list) {
  std::vector<unsigned long> out;
  for (const KDS_InputElem* e = list.first; e; e = e->next)
    if (e->kind == KDS_INPUT_ENVIRON && e->payload.environ.storeId > 0)
      out.push_back(static_cast<unsigned long>(e->payload.environ.storeId));
  // The list holds the last entry first.
  return std::vector<unsigned long>(out.rbegin(), out.rend());
}

int InfoChosen(const char* name) {
  KDS_InputList list{0, nullptr};
  if (!name || PiecesOf(name, &list) != kOk) {
    KDS_Input_DeleteList(&list);
    return kFailed;
  }
  DM_ID table = Table(kInfoTable);
  const long level = CheckLevel();
  for (unsigned long id : InOrder(list)) {
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(id, &type, &layer);
    if (level >= 0) KGS_Check(type, id, level, 1);
    if (!ProtectedInfo(id)) AppendEnvPiece(table, id);
  }
  KDS_Input_DeleteList(&list);
  return kOk;
}

std::string StoreName(const KDS_InputElem* e) {
  char* raw = nullptr;
  KGS_GetName(static_cast<unsigned long>(e->payload.environ.storeId), &raw);
  return Owned(raw);
}

int InfoPick(KDS_InputList* selected) { return KV_SelectInfoEnterList(selected); }
int InfoCancel(int) { return KV_SelectInfoCancel(); }

void UpdateMan(int) { KV_SelectInfoUpdateMan(); }
void UpdateEnv(int) { KV_SelectInfoUpdateEnv(); }
void UpdateGeom(int) { KV_SelectGeomInfoUpdateEnv(); }

void RegisterInfoUpdates() {
  if (g_state.infoRegistered) return;
  KV_AddUpdateFunction(kInfo, kManikinMaskUpdate, UpdateMan);
  KV_AddUpdateFunction(kInfo, kEnvironmentMaskUpdate, UpdateEnv);
  g_state.infoRegistered = true;
}

// ------------------------------------------------------------ geometry rows

int WriteGeomRow(DM_ID table, int row, long type, unsigned long id) {
  SetData(table, row, 1, type);
  SetData(table, row, 2, static_cast<long>(id));
  ScopedGeoObject data;
  const long rc = KGS_GetData(type, id, &data.r);
  if (rc == 3012) {
    Colour(table, row, 4, false);
    return kOk;
  }
  if (rc != 0) {
    ErrorOver(kGeom, 1, "KGS_GetData");
    return kFailed;
  }
  Colour(table, row, 4, true);
  SetCell(table, row, 1, data.r.name ? data.r.name : "");
  const bool point = type == GT_POINT;
  SetCell(table, row, 2, point ? Number(data.r.data.point.x) : kNone);
  SetCell(table, row, 3, point ? Number(data.r.data.point.y) : kNone);
  SetCell(table, row, 4, point ? Number(data.r.data.point.z) : kNone);
  return kOk;
}

int AppendGeom(DM_ID table, const KDS_InputElem* e) {
  const int row = Rows(table) + 1;
  BdmSetInteger(table, DMA_rowcount, 0, row);
  BdmSetInteger(table, DMA_topitem, 0, row);
  if (!e || e->kind != KDS_INPUT_ENVIRON) return kFailed;
  const auto id = static_cast<unsigned long>(e->payload.environ.storeId);
  long type = 0, layer = 0;
  KGS_GetTypeAndLayer(id, &type, &layer);
  return WriteGeomRow(table, row, type, id);
}

int GeomChosen(const char* name) {
  KDS_InputList list{0, nullptr};
  unsigned long id = 0;
  long type = 0;
  if (!name || !Lookup(name, &id, &type) || PiecesOf(name, &list) != kOk) {
    KDS_Input_DeleteList(&list);
    return kFailed;
  }
  DM_ID table = Table(kGeomTable);
  for (const KDS_InputElem* e = list.first; e; e = e->next) {
    if (type == GT_GROUP && e->payload.environ.storeType != GT_POINT) continue;
    AppendGeom(table, e);
  }
  KDS_Input_DeleteList(&list);
  return kOk;
}

int GeomPick(KDS_InputList* selected) { return KV_SelectGeomInfoEnterList(selected); }
int GeomCancel(int) { return KV_SelectGeomInfoCancel(); }

void ClearAll(void*) {
  if (DM_ID table = Table(kInfoTable)) BdmSetInteger(table, DMA_rowcount, 0, 2);
  for (int c = 1; c <= 10; ++c)
    if (DM_ID table = Table(kInfoTable)) SetCell(table, 2, c, "");
  KV_SelectInfoCancel();
  if (DM_ID w = KV_FindObject(kInfo)) BdmSetBoolean(w, DMA_visible, 0, 0);
}

int CallRule(const char* rule, bool value) {
  DM_Value arg{};
  arg.type = DT_boolean;
  arg.value.boolean = value ? DM_TRUE : DM_FALSE;
  return DM_CallRule(KV_GetDialogID(), rule, 1, &arg, nullptr) ? 0 : 1;
}

}  // namespace

extern "C" {

int KV_SelectInfoNew(void) {
  CallRule("SelectInfoEnableSelect", true);
  g_state.picking = true;
  g_state.warned = false;
  RegisterInfoUpdates();
  long manikin = 0;
  const bool withManikin = KVS_GetActiveManikin(&manikin) == KVSERR_OK && manikin > 0;
  const int rc = KV_InitSelection(withManikin ? 4 : 2, 1, kManikinMask, kAllEnvironmentTypes,
                                  InfoPick, InfoCancel, kPickStatus);
  if (rc != kOk) ErrorOver(kInfo, rc);
  return rc;
}

int KV_SelectInfoCancel(void) {
  CallRule("SelectInfoEnableSelect", false);
  if (g_state.picking) {
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
    g_state.picking = false;
  }
  KV_Statusline(1, MSG_PAR_END);
  return kOk;
}

int KV_SelectInfoEnterList(KDS_InputList* selected) {
  if (!selected) return kNoList;
  DM_ID table = Table(kInfoTable);
  if (!table) return kFailed;
  RegisterInfoUpdates();
  // The list holds the last pick first.
  std::vector<const KDS_InputElem*> hits;
  for (const KDS_InputElem* e = selected->first; e; e = e->next) hits.insert(hits.begin(), e);
  for (const KDS_InputElem* e : hits) {
    if (e->kind == KDS_INPUT_ENVIRON) {
      const std::string name = StoreName(e);
      if (KV_SelectGeoParent(name.c_str(), InfoChosen) != 0) {
        const auto id = static_cast<unsigned long>(e->payload.environ.storeId);
        if (!ProtectedInfo(id)) AppendEnvPiece(table, id);
      }
    } else if (e->kind == KDS_INPUT_MANIKIN) {
      const KDS_ManikinSelection& m = e->payload.manikin;
      const int row = Rows(table);
      if (WriteManRow(table, row, m.manId, m.name ? m.name : "", m.selType) == kOk)
        Grow(table, row);
    }
  }
  return kOk;
}

int KV_SelectInfoUpdateMan(void) {
  DM_ID table = Table(kInfoTable);
  long active = 0;
  KVS_GetActiveManikin(&active);
  for (int r = 2; r <= Rows(table); ++r) {
    if (Data(table, r, kUdKind) != 0 || !Data(table, r, kUdPicked)) continue;
    const long manikin = Data(table, r, kUdTypeOrMan);
    const char* stored = BdmGetStringIdx(table, DMA_userdata, static_cast<DM_UInt>(r), kUdName);
    const std::string name = stored ? stored : "";
    int sel = static_cast<int>(Data(table, r, kUdIndexOrSel));
    char* element = nullptr;
    long kind = 0;
    bool ok = KVS_MapElement2Type(manikin, name.c_str(), &element, &kind) == KVSERR_OK;
    StrFreeF2(&element, __FILE__, __LINE__);
    long id = -1;
    if (!ok) ok = KVS_MapName2Id(manikin, MPM_ELEMENT, name.c_str(), &id) == KVSERR_OK;
    bool valid = ok;
    if (ok && (sel == KV_PICK_ACTIVE_SKINPOINT || sel == KV_PICK_INACTIVE_SKINPOINT ||
               sel == KV_PICK_SKINPOINT)) {
      long state = 0, nameState = 0;
      char* individual = nullptr;
      const bool skin = KVS_GetSkinPointState(manikin, name.c_str(), &state, &nameState,
                                              &individual) == KVSERR_OK;
      StrFreeF2(&individual, __FILE__, __LINE__);
      const bool activePoint = skin && state == SPS_ACTIVE;
      if (sel == KV_PICK_ACTIVE_SKINPOINT && skin && !activePoint)
        sel = KV_PICK_INACTIVE_SKINPOINT;
      else if (sel == KV_PICK_INACTIVE_SKINPOINT && activePoint)
        sel = KV_PICK_ACTIVE_SKINPOINT;
      else if (sel == KV_PICK_SKINPOINT && (!skin || activePoint))
        valid = false;
    }
    if (!valid || WriteManRow(table, r, manikin, name, sel) != kOk) {
      SetCell(table, r, 1, Text("TX_KV_Manikin"));
      SetCell(table, r, 2, name);
      for (int c = 3; c <= 10; ++c) SetCell(table, r, c, kNone);
      Colour(table, r, 10, false);
    }
  }
  return kOk;
}

int KV_SelectInfoUpdateEnv(void) {
  DM_ID table = Table(kInfoTable);
  for (int r = 2; r <= Rows(table); ++r)
    if (Data(table, r, kUdKind) == 1 && !Cell(table, r, 3).empty())
      WriteEnvRow(table, r, Cell(table, r, 3));
  return kOk;
}

int KV_SelectInfoModified(int row, int column, const char* oldText) {
  DM_ID table = Table(kInfoTable);
  if (!table || row < 2 || column < 1 || column > 10) return kFailed;
  const std::string typed = Cell(table, row, column);
  std::string name = typed;
  unsigned long id = 0;
  long type = 0;
  bool env = Lookup(name, &id, &type);
  if (!env && Lookup(Upper(typed), &id, &type)) {
    env = true;
    name = Upper(typed);
    SetCell(table, row, column, name);
  }
  KDS_ManikinSelection data{};
  long manikin = 0;
  if (!env) {
    KVS_GetActiveManikin(&manikin);
    int rc = KV_MapManikinPartToSelectData(manikin, typed.c_str(), &data);
    if (rc != 0) {
      StrFreeF2(&data.name, __FILE__, __LINE__);
      data = KDS_ManikinSelection{};
      rc = KV_MapManikinPartToSelectData(manikin, Upper(typed).c_str(), &data);
    }
    if (rc != 0) {
      StrFreeF2(&data.name, __FILE__, __LINE__);
      const long number = rc == 38 ? 603 : rc == 10 ? 132 : 1100;
      ErrorOver(kInfo, number, typed.c_str());
      SetCell(table, row, column, oldText ? oldText : "");
      return static_cast<int>(number);
    }
  }
  std::string kept[10];
  for (int c = 1; c <= 10; ++c) kept[c - 1] = Cell(table, row, c);
  kept[column - 1] = oldText ? oldText : "";
  const bool last = row == Rows(table);
  int rc = kOk;
  if (env) {
    rc = WriteEnvRow(table, row, name);
  } else {
    rc = WriteManRow(table, row, data.manId, data.name ? data.name : "", data.selType);
    StrFreeF2(&data.name, __FILE__, __LINE__);
  }
  if (rc != kOk) {
    for (int c = 1; c <= 10; ++c) SetCell(table, row, c, kept[c - 1]);
    return rc;
  }
  SetData(table, row, kUdPicked, 1);
  if (last) BdmSetInteger(table, DMA_rowcount, 0, row + 1);
  return kOk;
}

int KV_SelectInfoRegisterForNew(void) {
  if (g_state.newRegistered) return kOk;
  g_state.newRegistered = true;
  return KV_RegisterClearAllCallback(ClearAll, nullptr);
}

int KV_InfoSwitchBypassFlag(long flag) {
  g_state.bypass = flag;
  return kOk;
}

int KV_SelectGeomInfoNew(void) {
  CallRule("SelectGeomInfoEnableSelect", true);
  const int rc = KV_InitSelection(7, 1, 0, kPointsOnly, GeomPick, GeomCancel, kPickStatus);
  if (rc != kOk) ErrorOver(kGeom, rc);
  return rc;
}

int KV_SelectGeomInfoCancel(void) {
  CallRule("SelectGeomInfoEnableSelect", false);
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1, MSG_PAR_END);
  return kOk;
}

int KV_SelectGeomInfoEnterList(KDS_InputList* selected) {
  if (!selected) return kNoList;
  DM_ID table = Table(kGeomTable);
  if (!table) return kFailed;
  std::vector<const KDS_InputElem*> hits;
  for (const KDS_InputElem* e = selected->first; e; e = e->next) hits.insert(hits.begin(), e);
  int rc = kOk;
  for (const KDS_InputElem* e : hits) {
    if (e->kind == KDS_INPUT_ENVIRON) {
      if (!g_state.geomRegistered) {
        KV_AddUpdateFunction(kGeom, kEnvironmentMaskUpdate, UpdateGeom);
        g_state.geomRegistered = true;
      }
      const std::string name = StoreName(e);
      if (KV_SelectGeoParent(name.c_str(), GeomChosen) != 0) rc = AppendGeom(table, e);
    } else {
      rc = AppendGeom(table, e);
    }
  }
  return rc;
}

int KV_SelectGeomInfoUpdateEnv(void) {
  DM_ID table = Table(kGeomTable);
  for (int r = 2; r <= Rows(table); ++r)
    WriteGeomRow(table, r, Data(table, r, 1), static_cast<unsigned long>(Data(table, r, 2)));
  return kOk;
}

int KV_GetSelGeomInfo(tSelGeomInfo* info) {
  if (!info) return kNoList;
  *info = tSelGeomInfo{0, nullptr, nullptr};
  DM_ID table = Table(kGeomTable);
  const int rows = Rows(table);
  if (rows <= 1) return kOk;
  const long count = rows - 1;
  info->points = static_cast<t3DPoint*>(
      MemAlloc0F2(sizeof(t3DPoint) * static_cast<std::size_t>(count), __FILE__, __LINE__));
  info->names = static_cast<char**>(
      MemAlloc0F2(sizeof(char*) * static_cast<std::size_t>(count), __FILE__, __LINE__));
  if (!info->points || !info->names) {
    KV_SelGeomInfoFree(info);
    return 8;
  }
  info->count = count;
  for (long i = 0; i < count; ++i) {
    const int r = static_cast<int>(i) + 2;
    info->names[i] = StrNewF2(Cell(table, r, 1).c_str(), __FILE__, __LINE__);
    info->points[i] = t3DPoint{CellNumber(Cell(table, r, 2)), CellNumber(Cell(table, r, 3)),
                               CellNumber(Cell(table, r, 4))};
  }
  return kOk;
}

int KV_SelGeomInfoFree(tSelGeomInfo* info) {
  if (!info) return kOk;
  for (long i = 0; info->names && i < info->count; ++i)
    StrFreeF2(&info->names[i], __FILE__, __LINE__);
  MemFreeF2(&info->names, __FILE__, __LINE__);
  MemFreeF2(&info->points, __FILE__, __LINE__);
  info->count = 0;
  return kOk;
}

int KV_SendGeomInfo(void) {
  tSelGeomInfo info{0, nullptr, nullptr};
  if (const int rc = KV_GetSelGeomInfo(&info)) return rc;
  std::vector<double> coords(static_cast<std::size_t>(info.count) * 3);
  for (long i = 0; i < info.count; ++i) {
    coords[static_cast<std::size_t>(i) * 3] = info.points[i].x;
    coords[static_cast<std::size_t>(i) * 3 + 1] = info.points[i].y;
    coords[static_cast<std::size_t>(i) * 3 + 2] = info.points[i].z;
  }
  tGeomCoordList list{static_cast<int32_t>(info.count),
                      info.count ? reinterpret_cast<double(*)[3]>(coords.data()) : nullptr,
                      info.names};
  const int rc = KV_SetGeomCoords(&list);
  g_state.sent = info.count;
  KV_SelGeomInfoFree(&info);
  return rc;
}

long KV_GetGeomCounter(void) { return g_state.sent; }

}  // extern "C"
