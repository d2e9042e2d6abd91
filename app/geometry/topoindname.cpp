// The topology object entry and the individual geometry names.
#include "app/geometry/topoindname.h"

#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/undoredo.h"
#include "app/geometry/mannamesel.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/select.h"
#include "app/toolkit/selectutil.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/individual_name.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/proptools.h"

namespace {

// Serves two dialogs: an entry box that takes the name of a topology object, and the window that
// gives geometry an individual name. Each entry box carries an Entry record with its callbacks; a
// name reaches it by typing, from a list or by picking, is checked through the replaceable
// provider g_topology, and ends in the accept or the error callback. A list choice or a pick spans
// several calls, so the waiting entry is held in globals meanwhile. The name functions resolve the
// object, ask for rename protection, change the kernel's name and record the previous one for
// undo.
constexpr int kOk = 0;
constexpr int kNoRecord = 1;
constexpr int kMissing = 3;
constexpr int kNoMemory = 8;
constexpr int kNoName = 23;
constexpr int kProtectedInfo = 41;
constexpr int kUnreadable = 56;
constexpr int kUnknown = 132;
constexpr int kEmpty = 133;
constexpr int kOtherKind = 616;
constexpr int kNoTopology = 617;
constexpr int kNoneOfKind = 628;
constexpr int kRefused = 8001;
constexpr int kPropertyRename = 3;
constexpr int kPickStatus = 9;
// Every environment kind: the entry's selection function is written for
// picked environment objects.
constexpr int kPickAllKinds = 4194048;
constexpr int kEntryFilter = 8388352;
constexpr int kAnalysisGeometry = 16;
constexpr int kTrimAll = STR_TRIM_LEADING | STR_TRIM_TRAILING | STR_TRIM_INNER;

// ------------------------------------------------------------ provider

int NoType(const char*, long*, int* notFound) {
  // The stand-by answers make each operation fail in an orderly way while no provider is set.
  // NoList, for example, reports success with zero names, which KV_AutonomTopologySelectChoose
  // turns into 628.
  if (notFound) *notFound = 1;
  return 0;
}
int NoList(long, tNameList* list) {
  if (list) *list = tNameList{0, nullptr};
  return 0;
}
int NoShow(const tNameList*) { return 1; }
const char* NoEntry(int) { return nullptr; }
int NoName(const char*, long, char**, long*) { return kNoTopology; }

const KV_TopologyProvider kNothing{NoType, NoList, NoShow, NoEntry, NoName};
KV_TopologyProvider g_topology = kNothing;

// Frees the texts and the array and leaves an empty list, so a list without names or a second call
// does no harm.
void FreeNames(tNameList* list) {
  for (int i = 0; list->names && i < list->count; ++i)
    StrFreeF2(&list->names[i], __FILE__, __LINE__);
  MemFreeF2(&list->names, __FILE__, __LINE__);
  list->count = 0;
}

// ------------------------------------------------------------ entry

struct Entry {
  // Both callbacks may be null and get user back unchanged. kind is the topology kind the box
  // accepts, and picking is 1 while its selection mode runs.
  tTopologyAcceptFunc accept;
  tTopologyErrorFunc error;
  int picking;
  long kind;
  void* user;
};

// Entry and box are kept as a pair so that a later call can check that the box still carries this
// very record. There is one slot for picking and one for choosing; a new start replaces the old
// pair.
Entry* g_picking = nullptr;
DM_ID g_pickingBox = 0;
Entry* g_choosing = nullptr;
DM_ID g_choosingBox = 0;

Entry* Rec(DM_ID box) { return box ? static_cast<Entry*>(KV_SelectUtilGetRecord(box)) : nullptr; }

void SetName(DM_ID box, const char* name) {
  if (DM_ID et = box ? DM_PathToID(box, "ET_Name") : 0)
    BdmSetString(et, DMA_content, 0, name ? name : "");
}

std::string GetName(DM_ID box) {
  DM_ID et = box ? DM_PathToID(box, "ET_Name") : 0;
  const char* t = et ? BdmGetString(et, DMA_content, 0) : nullptr;
  return t ? t : "";
}

// Hands the code through, so callers can report and return in one statement.
int Refuse(Entry* e, int code) {
  if (code && e->error) e->error(code, e->user);
  return code;
}

// Writes the field before calling accept, so the callback already finds the new name in the box.
int Take(Entry* e, DM_ID box, const char* name) {
  SetName(box, name);
  if (e->accept) e->accept(name, e->user);
  return kOk;
}

int PickCancel(int) { return KV_AutonomTopologySelectCancel(); }

// ------------------------------------------------------------ individual names

const char* const kWindow = "W_KV_IndividualGeometryNames";
const char* const kEntryBox = "W_KV_IndividualGeometryName.GB_GeoName.GB_GeometryNameSelect";
const char* const kIndividual = "W_KV_IndividualGeometryName.GB_GeoName.ET_IndGeoName";
const char* const kType = "W_KV_IndividualGeometryName.GB_GeoName.ET_GeoType";
const char* const kStruct = "W_KV_IndividualGeometryName.GB_GeoName.ET_GeoStructName";

void SetText(const char* path, const std::string& text) {
  if (DM_ID o = KV_FindObject(path)) BdmSetString(o, DMA_content, 0, text.c_str());
}

std::string GetText(const char* path) {
  DM_ID o = KV_FindObject(path);
  const char* t = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return t ? t : "";
}

// Returns the message number as the caller's result. The flag is separate from the text because an
// empty parameter must still be passed to messages that expect one.
int Message(long number, const std::string& parameter = std::string(), bool withParameter = false) {
  if (withParameter)
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, parameter.c_str(),
               MSG_PAR_END);
  else
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

// Takes over a text the kernel or provider allocated, frees it and returns a copy; null becomes an
// empty string.
std::string Owned(char* s) {
  std::string out = s ? s : "";
  StrFreeF2(&s, __FILE__, __LINE__);
  return out;
}

std::string Individual(unsigned long id) {
  char* n = nullptr;
  KGS_GetIndividualName(id, &n);
  return Owned(n);
}

// notFound starts at 1, so the name counts as resolved only if the call both succeeds and clears
// it. id and type are meaningful only after true.
bool Resolve(const std::string& name, unsigned long* id, long* type) {
  unsigned long local = 0;
  long notFound = 1;
  return !name.empty() && KGS_GetTypeAndIdsByName(name.c_str(), &local, type, id, &notFound) == 0 &&
         !notFound;
}

// Tells the user itself when the name is protected, which is why its callers simply end with 0. A
// failed property query counts as not protected.
bool Protected(unsigned long id) {
  int isSet = 0;
  if (PM_ManagerIsPropertySetByIndex(id, kPropertyRename, &isSet) != 0 || !isSet) return false;
  KV_MessageModule(kWindow, "GEO", KV_SEV_INFO, KV_MB_OK, kProtectedInfo, nullptr, MSG_PAR_END);
  return true;
}

struct NameRecord {
  unsigned long id;
  char* name;  // null: no individual name
};

// Declared ahead because RegisterUndo and UndoName refer to each other.
int UndoName(void* data);

void FreeRecord(void** data) {
  auto* r = static_cast<NameRecord*>(*data);
  if (!r) return;
  StrFreeF2(&r->name, __FILE__, __LINE__);
  MemFreeF2(&r, __FILE__, __LINE__);
  *data = nullptr;
}

// Stores the name to go back to; an empty one becomes null, which UndoName reads as "remove the
// individual name". Once KV_SetUndo accepts the record, FreeRecord is its way of releasing it.
int RegisterUndo(unsigned long id, const std::string& name) {
  auto* r = static_cast<NameRecord*>(MemAlloc0F2(sizeof(NameRecord), __FILE__, __LINE__));
  if (!r) return kNoMemory;
  r->id = id;
  r->name = name.empty() ? nullptr : StrNewF2(name.c_str(), __FILE__, __LINE__);
  void* data = r;
  const int rc = KV_SetUndo(UndoName, r, FreeRecord, "TX_KV_IndividualName");
  // The undo store did not take the record, so it is freed here.
  if (rc) FreeRecord(&data);
  return rc;
}

// Puts the stored name back and registers the name it replaced, so the same function also serves
// the opposite direction. After a change from A to B the record holds A; undoing sets A and
// registers B.
int UndoName(void* data) {
  const auto* r = static_cast<const NameRecord*>(data);
  if (!r) return kNoName;
  char* stored = nullptr;
  KGS_GetName(r->id, &stored);
  // An object without a stored name no longer exists for this purpose, and nothing is changed.
  if (Owned(stored).empty()) return kNoName;
  const std::string before = Individual(r->id);
  const long rc = r->name ? KGS_SetIndividualName(r->id, r->name) : KGS_RemoveIndividualName(r->id);
  if (rc != 0) return kRefused;
  RegisterUndo(r->id, before);
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return kOk;
}

void ShowAccepted(const char* name, void*) { KV_IndividualNameShow(name); }

// The code is not used: whatever the entry box refuses is shown as an unknown name, with the text
// it holds.
void EntryMessage(int, void*) {
  const char* name = nullptr;
  KV_GeometryNameSelectGetGeoName(KV_FindObject(kEntryBox), &name);
  Message(kUnknown, name ? name : "", true);
}

}  // namespace

extern "C" {

// Copies the table and fills its empty slots, so the rest of the module calls the functions
// without testing them. Null brings back the stand-by answers.
void KV_TopologySetProvider(const KV_TopologyProvider* provider) {
  g_topology = provider ? *provider : kNothing;
  if (!g_topology.getType) g_topology.getType = NoType;
  if (!g_topology.getObjList) g_topology.getObjList = NoList;
  if (!g_topology.showObjList) g_topology.showObjList = NoShow;
  if (!g_topology.getObjListEntry) g_topology.getObjListEntry = NoEntry;
  if (!g_topology.getName) g_topology.getName = NoName;
}

// A box that already has a record keeps it and gets new callbacks and kind, so pointers to the
// record stay valid.
int KV_AutonomTopologySelectInit(DM_ID box, tTopologyAcceptFunc accept, tTopologyErrorFunc error,
                                 void* user, long requiredKind) {
  if (!box) return kMissing;
  Entry* e = Rec(box);
  if (!e) {
    e = static_cast<Entry*>(MemAlloc0F2(sizeof(Entry), __FILE__, __LINE__));
    if (!e) return kNoMemory;
    KV_SelectUtilKeep(e);
  }
  *e = Entry{accept, error, 0, requiredKind, user};
  return KV_SelectUtilSetRecord(box, e);
}

int KV_AutonomTopologySelectETModified(DM_ID box) {
  Entry* e = Rec(box);
  if (!e) return kNoRecord;
  const std::string name = GetName(box);
  long kind = 0;
  int notFound = 1;
  int rc = g_topology.getType(name.c_str(), &kind, &notFound);
  // The provider's own error goes first, then an unknown name (617), then a known name of another
  // kind (616).
  if (rc == kOk) rc = notFound ? kNoTopology : kind != e->kind ? kOtherKind : kOk;
  if (rc != kOk) return Refuse(e, rc);
  if (e->accept) e->accept(name.c_str(), e->user);
  return kOk;
}
int KV_AutonomTopolSelectETModified(DM_ID box) { return KV_AutonomTopologySelectETModified(box); }

// The number of objects decides: none is refused with 628, a single one is taken at once without a
// list, and with more the list is shown and KV_AutonomTopologyObjectSelected finishes the choice.
int KV_AutonomTopologySelectChoose(DM_ID box) {
  Entry* e = Rec(box);
  if (!e) return kNoRecord;
  tNameList list{0, nullptr};
  int rc = g_topology.getObjList(e->kind, &list);
  if (rc == kOk && list.count <= 0) rc = kNoneOfKind;
  if (rc == kOk && list.count == 1) {
    // Copied because the name belongs to the list, which is freed before the name is used.
    const std::string only = list.names[0] ? list.names[0] : "";
    FreeNames(&list);
    // An empty name is no object of the kind.
    return only.empty() ? Refuse(e, kNoneOfKind) : Take(e, box, only.c_str());
  }
  if (rc == kOk) {
    // Noted before the list is shown, so that a choice arriving while showObjList still runs finds
    // its entry.
    g_choosing = e;
    g_choosingBox = box;
    rc = g_topology.showObjList(&list);
  }
  // The names are gone once the list is shown; the choice is therefore looked up later by index
  // through getObjListEntry.
  FreeNames(&list);
  return rc ? Refuse(e, rc) : kOk;
}
int KV_AutonomTopolSelectChoose(DM_ID box) { return KV_AutonomTopologySelectChoose(box); }

int KV_AutonomTopologyObjectSelected(int index) {
  Entry* e = g_choosing;
  const DM_ID box = g_choosingBox;
  // Cleared before anything else, so a choice is consumed once and a repeated call ends with
  // kNoRecord.
  g_choosing = nullptr;
  g_choosingBox = 0;
  // The box may have lost or changed its record since the list was opened.
  if (!e || Rec(box) != e) return kNoRecord;
  const char* name = g_topology.getObjListEntry(index);
  // The administration answers an index outside its list with an empty
  // text: no choice, like no entry at all.
  if (!name || !*name) return Refuse(e, kNoTopology);
  // The copy keeps the name alive while the accept callback runs.
  const std::string taken = name;
  return Take(e, box, taken.c_str());
}
int KV_AutonomTopolObjectSelected(int index) { return KV_AutonomTopologyObjectSelected(index); }

int KV_AutonomTopologySelectInitSel(DM_ID box) {
  Entry* e = Rec(box);
  if (!e) return kNoRecord;
  const int rc = KV_InitSelection(2, 0, 0, kPickAllKinds, KV_AutonomTopologySelectPicked,
                                  PickCancel, kPickStatus);
  if (rc != kOk) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, rc, nullptr, MSG_PAR_END);
    return rc;
  }
  // The state and the two buttons change only after the selection mode has really started, so a
  // failure leaves the box as it was.
  e->picking = 1;
  g_picking = e;
  g_pickingBox = box;
  KV_SelectUtilSetVisible(box, "PB_Select", 0);
  KV_SelectUtilSetVisible(box, "PB_Stop", 1);
  return kOk;
}
int KV_AutonomTopolSelectInitSel(DM_ID box) { return KV_AutonomTopologySelectInitSel(box); }

// Follows the first picked element from store type and id to the global index, from there to the
// geometry name, and lets the provider name the topology object. After a success the selection
// mode stays on for further picks.
int KV_AutonomTopologySelectPicked(KDS_InputList* selected) {
  Entry* e = g_picking;
  const DM_ID box = g_pickingBox;
  if (!e || !selected || !selected->first) return kNoRecord;
  const KDS_InputElem* hit = selected->first;
  std::string geometry;
  if (hit->kind == KDS_INPUT_ENVIRON && hit->payload.environ.storeId > 0) {
    unsigned long global = 0;
    if (KGS_GetGlobalIndex(hit->payload.environ.storeType,
                           static_cast<unsigned long>(hit->payload.environ.storeId),
                           &global) == 0) {
      char* n = nullptr;
      KGS_GetName(global, &n);
      geometry = Owned(n);
    }
  }
  // Reached by a hit that is no environment object as well as by one without a name. The selection
  // mode stays on, so the user can pick again.
  if (geometry.empty()) return Refuse(e, kNoName);
  char* topology = nullptr;
  long kind = 0;
  int rc = g_topology.getName(geometry.c_str(), e->kind, &topology, &kind);
  // Taken over before the code is looked at, so the text is freed on failure too.
  const std::string name = Owned(topology);
  if (rc == kOk && kind != e->kind) rc = kOtherKind;
  if (rc == kOk && name.empty()) rc = kNoTopology;
  if (rc != kOk) {
    Refuse(e, rc);
    KV_AutonomTopologySelectCancel();
    return rc;
  }
  return Take(e, box, name.c_str());
}

// Can be called at any time: without a running pick it just clears the globals. Buttons and
// selection functions are reset only while the box still carries the record that started the pick.
int KV_AutonomTopologySelectCancel(void) {
  if (g_picking && g_picking->picking && Rec(g_pickingBox) == g_picking) {
    KV_SelectUtilSetVisible(g_pickingBox, "PB_Stop", 0);
    KV_SelectUtilSetVisible(g_pickingBox, "PB_Select", 1);
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    KV_SelectInit();
    KV_Statusline(1, MSG_PAR_END);
    g_picking->picking = 0;
  }
  g_picking = nullptr;
  g_pickingBox = 0;
  return kOk;
}
int KV_AutonomTopolSelectCancel(void) { return KV_AutonomTopologySelectCancel(); }

int KV_AutonomTopologySelectClearName(DM_ID box) {
  if (!Rec(box)) return kNoRecord;
  SetName(box, "");
  return kOk;
}

int KV_IndividualNameInit(void) {
  KV_GeometryNameSelectInit(KV_FindObject(kEntryBox), ShowAccepted, EntryMessage, nullptr,
                            kEntryFilter);
  return kOk;
}

int KV_IndividualNameShow(const char* given) {
  SetText(kType, "");
  SetText(kStruct, "");
  if (!given) return Message(kNoName);
  std::string name = given;
  StrTrim(&name[0], kTrimAll);
  // StrTrim shortens the text in place and the string does not notice, so its length is set anew:
  // "  AB  " must end with size 2, or later comparisons would fail.
  name.resize(std::char_traits<char>::length(name.c_str()));
  if (!name.empty()) StrUpper(&name[0]);
  if (name.empty()) return kOk;
  DM_ID entry = KV_FindObject(kEntryBox);
  const char* kChild = "ET_Name";
  DM_ID et = entry ? DM_PathToID(entry, kChild) : 0;
  if (et) BdmSetString(et, DMA_content, 0, name.c_str());
  unsigned long id = 0;
  long type = 0;
  if (!Resolve(name, &id, &type)) return Message(kUnknown, name, true);
  unsigned long father = 0, root = 0;
  char* fatherName = nullptr;
  char* rootName = nullptr;
  long top = 1;
  const long got = KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  // The texts are taken over before the results are tested, so the error exit below leaves nothing
  // allocated.
  const std::string rootText = Owned(rootName);
  char* typeName = nullptr;
  const int mapped = KV_MapGeoTypeToName(static_cast<int>(type), &typeName);
  const std::string typeText = Owned(typeName);
  if (got != 0 || mapped != 0) return Message(kUnreadable);
  // An object at the top has no structure above it, and the field stays empty as cleared at the
  // start.
  if (!top) SetText(kStruct, rootText);
  SetText(kType, typeText);
  const std::string individual = Individual(id);
  SetText(kIndividual, individual);
  // The user typed the individual name, so the entry is switched to the object's stored name. If
  // BOX1 has the individual name SEAT, typing "seat" ends with BOX1 in the entry field.
  if (!individual.empty() && individual == name && et) {
    char* stored = nullptr;
    KGS_GetName(id, &stored);
    BdmSetString(et, DMA_content, 0, Owned(stored).c_str());
  }
  return kOk;
}

int KV_SetIndividualGeoName(const char* objectName, const char* individualName) {
  if (!objectName || !individualName) return Message(kMissing);
  std::string name = objectName;
  StrTrim(&name[0], kTrimAll);
  name.resize(std::char_traits<char>::length(name.c_str()));
  if (name.empty()) return Message(kEmpty);
  unsigned long id = 0;
  long type = 0;
  if (!Resolve(name, &id, &type)) return Message(kUnknown, name, true);
  if (Protected(id)) return kOk;
  std::string wanted = individualName;
  // Unlike the object name, the wanted name keeps its inner blanks.
  StrTrim(&wanted[0], STR_TRIM_LEADING | STR_TRIM_TRAILING);
  wanted.resize(std::char_traits<char>::length(wanted.c_str()));
  const std::string current = Individual(id);
  // Tested before the empty case, so clearing a name that does not exist is no change either and
  // leaves no undo record.
  if (current == wanted) return kOk;
  if (wanted.empty()) return KV_RemoveIndividualGeoName(name.c_str());
  if (KGS_SetIndividualName(id, wanted.c_str()) != 0) return Message(kRefused, wanted, true);
  // Recorded only after the kernel has accepted the name, so a refused one leaves no undo step.
  RegisterUndo(id, current);
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return kOk;
}

int KV_RemoveIndividualGeoName(const char* objectName) {
  if (!objectName) return Message(kNoName);
  std::string name = objectName;
  StrTrim(&name[0], kTrimAll);
  name.resize(std::char_traits<char>::length(name.c_str()));
  if (!name.empty()) StrUpper(&name[0]);
  if (name.empty()) return Message(kEmpty);
  unsigned long id = 0;
  long type = 0;
  if (!Resolve(name, &id, &type)) return Message(kUnknown, name, true);
  // The rename protection covers individual names in both directions.
  if (Protected(id)) return kOk;
  const std::string current = Individual(id);
  // Nothing to remove: no undo record, and the geometry is not marked as modified.
  if (current.empty()) return kOk;
  RegisterUndo(id, current);
  KGS_RemoveIndividualName(id);
  SetText(kIndividual, "");
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return kOk;
}

int KV_IndividualNameApply(void) {
  const char* name = nullptr;
  KV_GeometryNameSelectGetGeoName(KV_FindObject(kEntryBox), &name);
  const std::string object = name ? name : "";
  // The temporary from GetText lives until the call returns, so its pointer stays valid
  // throughout.
  return KV_SetIndividualGeoName(object.c_str(), GetText(kIndividual).c_str());
}

int KV_IndividualNameRemove(void) {
  const char* name = nullptr;
  KV_GeometryNameSelectGetGeoName(KV_FindObject(kEntryBox), &name);
  const std::string object = name ? name : "";
  return KV_RemoveIndividualGeoName(object.c_str());
}

}  // extern "C"

namespace {
// The selection manager's topology entries reach this module through these.
struct InstallTopologySelectOps {
  // Runs during static initialisation, so the selection manager has these functions before main
  // starts. Slots not named here stay null.
  InstallTopologySelectOps() {
    KV_TopologySelectOps ops{};
    ops.init = KV_AutonomTopologySelectInit;
    ops.cancel = KV_AutonomTopolSelectCancel;
    ops.clearName = KV_AutonomTopologySelectClearName;
    ops.setName = KV_AutonomTopologySelectSetName;
    KV_SetTopologySelectOps(&ops);
  }
} g_installTopologySelectOps;
}  // namespace
