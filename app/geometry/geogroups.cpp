// The geometry groups window.
#include "app/geometry/geogroups.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/undoredo.h"
#include "app/geometry/geoundo.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/geostat.h"
#include "app/toolkit/kvgeoutil.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/id.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "misc/tools/enum_texts.h"
#include "miscgeom/proptools.h"

namespace {

// Result codes and message numbers in one: Message shows the text of a number and returns that
// number, so a failed call both informs the user and hands its code to the dialog. A value changed
// here must match the message texts.
constexpr int kOk = 0;
constexpr int kStore = 23;
constexpr int kProtectedInfo = 41;
constexpr int kTaken = 48;
constexpr int kNoEnvironment = 104;
constexpr int kNoList = 141;
constexpr int kNoElements = 142;
constexpr int kNoGroupName = 143;
constexpr int kNoGroup = 144;
constexpr int kUngroupFailed = 145;
constexpr int kNotCreated = 147;
constexpr int kNothingRemoved = 153;
constexpr int kNotRemoved = 154;
constexpr int kElementMissing = 155;
constexpr int kInvalid = 157;
constexpr int kNotHandled = 158;
constexpr int kRefusedGroups = 161;
constexpr int kNotAGroup = 172;
// Yes/no questions put through Asked; they never become a result code.
constexpr int kAskUngroup = 14;
constexpr int kAskCreate = 19;
constexpr int kProtectTarget = 10;
constexpr int kProtectMember = 11;
constexpr int kProtectRemove = 12;
constexpr int kAllEnvironmentTypes = 0x3fff00;
constexpr int kRedraw = 442;
constexpr int kAnalysisGeometry = 16;

const char* const kWindow = "W_KV_GeometryGroups";
// The window's own message texts.
const char* const kModule = "GG";
const char* const kName = "W_KV_GeometryGroups.M_ET_GroupName";
const char* const kList = "W_KV_GeometryGroups.M_LB_ListOfGroups";
// Elements start at row 2 and one empty row follows the last of them; the code here never writes
// row 1. Columns are name, type name and father group. Three members take rows 2 to 4, row 5 is
// empty and the row count is 5.
const char* const kTable = "W_KV_GeometryGroups.M_GB_GroupElem.M_TF_GroupElements";

// Shared by all entry points, as the dialog calls them one by one and nothing else carries over
// between the calls. A pick fills target, root and queue; EnterQueue consumes them, perhaps only
// after the pick function has returned.
struct State {
  long bypass = 0;
  // Global id of the group highlighted by this window, -1 for none. It is signed for that reason
  // and cast at each use.
  long highlighted = -1;
  // Both are set before anything is queued, because Queue compares each picked group with them.
  unsigned long target = 0;
  unsigned long root = 0;
  std::vector<std::string> queue;
  int refused = 0;
  bool refusedSeen = false;
  bool registered = false;
  // Limits the protection message to one per user operation: the entry points clear it before
  // their first check, Protected sets it.
  bool warned = false;
  bool picking = false;
} g;

DM_ID Find(const char* path) { return KV_FindObject(path); }

// A missing object and null content both give an empty string, so callers test only for empty.
std::string NameText() {
  DM_ID o = Find(kName);
  const char* t = o ? BdmGetString(o, DMA_content, 0) : nullptr;
  return t ? t : "";
}

void SetNameText(const std::string& s) {
  if (DM_ID o = Find(kName)) BdmSetString(o, DMA_content, 0, s.c_str());
}

// Names are looked up in upper case, so a typed "seat" finds "SEAT". The string comes by value,
// which lets StrUpper change it in place without touching the caller's.
std::string Upper(std::string s) {
  if (!s.empty()) StrUpper(&s[0]);
  return s;
}

// Returns the number as the result, so that callers can end with "return Message(...)".
// MSG_PAR_END must close the variable argument list in both forms.
int Message(long number, const char* parameter = nullptr) {
  if (parameter)
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING,
                     parameter, MSG_PAR_END);
  else
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

// Any answer other than KV_ANS_YES counts as no, also when the call leaves the answer at 0.
bool Asked(long number) {
  int answer = 0;
  KV_MessageModule(kWindow, kModule, KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_END);
  return answer == KV_ANS_YES;
}

// The string handed out by KGS_GetName is copied and then freed here; an object without a name
// gives an empty string.
std::string NameOf(unsigned long id) {
  char* n = nullptr;
  KGS_GetName(id, &n);
  std::string out = n ? n : "";
  StrFreeF2(&n, __FILE__, __LINE__);
  return out;
}

// True when the property is set and the operation must leave the object alone. A failed query
// counts as not protected, and only a bypass value of exactly 1 turns the check off.
bool Protected(unsigned long id, int key) {
  if (g.bypass == 1) return false;
  int isSet = 0;
  if (PM_ManagerIsPropertySetByIndex(id, key, &isSet) != 0 || !isSet) return false;
  if (!g.warned)
    KV_MessageModule(kWindow, "GEO", KV_SEV_INFO, KV_MB_OK, kProtectedInfo, nullptr, MSG_PAR_END);
  g.warned = true;
  return true;
}

// The group of the typed name; with messages when asked.
int CheckGroup(const std::string& name, bool messages, unsigned long* id) {
  // Without messages the same codes come back silently, for callers that treat an unknown name as
  // normal or show a message of their own.
  if (name.empty()) return messages ? Message(kNoGroupName) : kNoGroupName;
  unsigned long local = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, id, &notFound) != 0)
    return messages ? Message(kStore, "KGS_GetTypeAndIdsByName") : kStore;
  // An object of another type is reported like a missing one. The id may already be written by
  // then, so callers may use it only after kOk.
  if (notFound || type != GT_GROUP) return messages ? Message(kNoGroup, name.c_str()) : kNoGroup;
  return kOk;
}

// Does nothing without a highlight, so it can be called at any time without a needless redraw of
// the workspaces.
void DropHighlight() {
  if (g.highlighted < 0) return;
  // In this call 1 takes the highlight off and 0 puts it on.
  KV_SetHighlight_Element(static_cast<unsigned long>(g.highlighted), 1);
  g.highlighted = -1;
  UpdateExistingWorkspaces(kRedraw);
}

// Goes from the environment to the display object of the group and then to its record. A group
// that is not displayed ends the search quietly, as the stored data are already changed and only
// the picture would follow.
void UpdateGroupDisplay(unsigned long group) {
  int env = 0, graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0 ||
      KV_GraphAdminGetEnvObjGraphID(env, GT_GROUP, static_cast<int>(group), &graph) != 0)
    return;
  if (KDS_EnvironObjRec* o = KV_DisplayEnvObjectRecord(graph)) KDS_EnvironObj_Update(o);
}

void ClearRow(DM_ID table, int row) {
  for (DM_UInt c = 1; c <= 3; ++c)
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), c, "");
}

// Runs on updates of the geometry and reads list and table again from the store, so that changes
// made outside this window show up too.
void UpdateFunc(int) {
  KV_GeomGroupsInit();
  KV_TF_GeomGroupElemsInit();
}

int PickCancel(int) { return KV_GeomGroupElemAdd_Cancel(); }

// Queues the named object for the target group; 1 when it cannot be.
int Queue(const char* name) {
  // kOk does not mean queued: protected objects, duplicates and refused groups also return it, so
  // that they do not count as failures.
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  if (!name || KGS_GetTypeAndIdsByName(name, &local, &type, &id, &notFound) != 0 || notFound)
    return 1;
  if (Protected(id, kProtectMember)) return kOk;
  unsigned long father = 0, root = 0;
  char* fatherName = nullptr;
  char* rootName = nullptr;
  long top = 1;
  // Only the return code matters here; an object whose place in the group tree cannot be found is
  // not queued. The names are freed before the code is tested, so the failing path frees them too.
  const long rc = KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  StrFreeF2(&rootName, __FILE__, __LINE__);
  if (rc != 0) {
    Message(kNotHandled, name);
    return 1;
  }
  // Picking A, B, A queues A and B once each; a second entry would insert the object twice and
  // give it two table rows.
  if (std::find(g.queue.begin(), g.queue.end(), name) != g.queue.end()) return kOk;
  // Putting the target or its root into the target would close a loop in the group tree. The
  // refusals are only counted here; EnterQueue reports them in one message.
  if (type == GT_GROUP && (id == g.target || id == g.root)) {
    ++g.refused;
    g.refusedSeen = true;
    return kOk;
  }
  g.queue.push_back(name);
  return kOk;
}

int EnterQueue();

// The choice arrives after the pick when the parent window was shown.
int QueueChosen(const char* name) {
  // EnterQueue also runs when Queue refused the name and the queue is empty, since that is where
  // the refusal is reported. It relies on target and root still being those of the pick.
  const int rc = Queue(name);
  return rc == kOk ? EnterQueue() : rc;
}

// Enters the queued names into the target group and the table.
int EnterQueue() {
  DM_ID table = Find(kTable);
  if (!table) return 1;
  // After the correction below, row is the last filled row. An empty table has row count 2 and an
  // empty row 2, so row becomes 1 and the first element goes into row 2.
  int row = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
  // The last row is the empty one behind the elements.
  if (row >= 2 && std::string(BdmGetStringIdx(table, DMA_content, row, 1)
                                  ? BdmGetStringIdx(table, DMA_content, row, 1)
                                  : "")
                      .empty())
    --row;
  const std::string group = NameOf(g.target);
  for (const std::string& name : g.queue) {
    // The candidate row. Only a completed insert moves row on to r, so the row of a name that
    // failed is cleared and taken by the next name.
    const int r = row + 1;
    // The table grows before the cells are written, so that row r exists.
    BdmSetInteger(table, DMA_rowcount, 0, r);
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 1, name.c_str());
    unsigned long local = 0, id = 0;
    long type = 0, notFound = 1;
    // The queue holds names, so the id is looked up again at the time of the insert.
    if (KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &id, &notFound) != 0 || notFound) {
      Message(kStore, "KGS_GetTypeAndIdsByName");
      ClearRow(table, r);
      continue;
    }
    char* typeName = nullptr;
    if (KV_MapGeoTypeToName(static_cast<int>(type), &typeName) != 0 || !typeName) {
      StrFreeF2(&typeName, __FILE__, __LINE__);
      Message(kNotHandled, name.c_str());
      ClearRow(table, r);
      continue;
    }
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 2, typeName);
    StrFreeF2(&typeName, __FILE__, __LINE__);
    // The object is recorded before the insert changes it, so that undo holds its earlier state.
    // The undo step was opened when picking began and is closed when picking ends.
    KV_GeoUndoAddObjectByGlobInd(id);
    KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
    if (KGS_InsertGeoObjectIntoGroup(id, g.target, 1) != 0) {
      Message(kNotHandled, name.c_str());
      ClearRow(table, r);
      continue;
    }
    KV_SetHighlight_Element(id, 0);
    // The target is now the direct father of the element, which is what column 3 shows.
    BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 3, group.c_str());
    row = r;
  }
  // Restores the single empty row at the end and cuts off a row left by a last name that failed.
  BdmSetInteger(table, DMA_rowcount, 0, row + 1);
  ClearRow(table, row + 1);
  // Scrolls to the last element entered.
  BdmSetInteger(table, DMA_topitem, 0, row);
  UpdateGroupDisplay(g.target);
  // One message for the whole pick. MSG_PAR_LONG reads a long from the argument list, hence the
  // cast of the int counter.
  if (g.refusedSeen)
    KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, kRefusedGroups, nullptr,
                     MSG_PAR_LONG, static_cast<long>(g.refused), MSG_PAR_END);
  g.queue.clear();
  g.refused = 0;
  g.refusedSeen = false;
  UpdateExistingWorkspaces(kRedraw);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return kOk;
}

}  // namespace

extern "C" {

// Fills the list of groups from the store.
int KV_GeomGroupsInit(void) {
  // UpdateFunc calls this function again on updates, so without the flag each of them would
  // register the function once more.
  if (!g.registered) {
    KV_AddUpdateFunction(kWindow, kAnalysisGeometry, UpdateFunc);
    g.registered = true;
  }
  tIDList ids{0, nullptr};
  tNameList names{0, nullptr};
  if (KGS_GetGlobalIndicesOfType(GT_GROUP, &ids, &names) != 0) return Message(kNoList);
  DM_ID list = Find(kList);
  // Groups on this layer stay out of the list; the element table leaves out members on the same
  // layer.
  const long hidden = KV_GetDefaultLayer(3);
  int written = 0;
  for (int k = 0; k < ids.count; ++k) {
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(static_cast<unsigned long>(ids.ids[k]), &type, &layer);
    // The counter moves only when an entry is written, which keeps the list without gaps: of three
    // groups with the second hidden, the others become entries 1 and 2.
    if (layer != hidden && list)
      BdmSetStringIdx(list, DMA_content, static_cast<DM_UInt>(++written), 0,
                      names.names[k] ? names.names[k] : "");
    // Each name is freed on its own, also for groups left out; the two arrays follow after the
    // loop.
    StrFreeF2(&names.names[k], __FILE__, __LINE__);
  }
  // Set after filling, this also cuts off old entries when the list has become shorter.
  if (list) BdmSetInteger(list, DMA_itemcount, 0, written);
  MemFreeF2(&names.names, __FILE__, __LINE__);
  MemFreeF2(&ids.ids, __FILE__, __LINE__);
  return kOk;
}

// Rebuilds the element table from the name field and moves the highlight to the named group. An
// empty or unknown name leaves an empty table and no highlight.
int KV_TF_GeomGroupElemsInit(void) {
  DM_ID table = Find(kTable);
  if (!table) return kOk;
  BdmSetInteger(table, DMA_rowcount, 0, 2);
  ClearRow(table, 2);
  const std::string name = Upper(NameText());
  if (name.empty()) {
    DropHighlight();
    return kOk;
  }
  SetNameText(name);
  unsigned long group = 0;
  // Checked without messages, because this runs on updates and edits of the field, where an
  // unknown name is a normal state.
  if (const int rc = CheckGroup(name, false, &group)) {
    DropHighlight();
    return rc;
  }
  // The comparison spares the workspaces a redraw when the same group is shown again. The old
  // highlight has to go first, as only one id is remembered.
  if (g.highlighted != static_cast<long>(group)) {
    DropHighlight();
    KV_SetHighlight_Element(group, 0);
    g.highlighted = static_cast<long>(group);
    UpdateExistingWorkspaces(kRedraw);
  }
  // Direct members only: the elements of a subgroup are not listed, just the subgroup itself.
  tIDList members{0, nullptr};
  if (KGS_GetObjListOfGroup(group, KGS_SELECT_LAYER, KGS_MATCH_EQUAL, 0, KGS_MATCH_NOT_EQUAL,
                            KV_GetDefaultLayer(3), KGS_MEMBERS_DIRECT, &members) != 0) {
    MemFreeF2(&members.ids, __FILE__, __LINE__);
    return Message(kNoElements);
  }
  // Two more than the members, for row 1 and the empty row at the end: 3 members give 5 rows.
  BdmSetInteger(table, DMA_rowcount, 0, members.count + 2);
  for (int i = 0; i < members.count; ++i) {
    const auto id = static_cast<unsigned long>(members.ids[i]);
    long type = 0, layer = 0;
    KGS_GetTypeAndLayer(id, &type, &layer);
    char* typeName = nullptr;
    KV_MapGeoTypeToName(static_cast<int>(type), &typeName);
    unsigned long father = 0, root = 0;
    char* fatherName = nullptr;
    char* rootName = nullptr;
    long top = 1;
    KGS_GetFatherAndRoot(id, &father, &fatherName, &root, &rootName, &top);
    const std::string cells[3] = {NameOf(id), typeName && *typeName ? typeName : "???",
                                  !top && fatherName ? fatherName : ""};
    StrFreeF2(&typeName, __FILE__, __LINE__);
    StrFreeF2(&fatherName, __FILE__, __LINE__);
    StrFreeF2(&rootName, __FILE__, __LINE__);
    for (DM_UInt c = 1; c <= 3; ++c)
      BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(i + 2), c, cells[c - 1].c_str());
  }
  ClearRow(table, members.count + 2);
  MemFreeF2(&members.ids, __FILE__, __LINE__);
  return kOk;
}

// Drops the result, so an unknown name during an edit is no failure for the dialog.
int KV_TF_GeomGroupElem_Modified(void) {
  KV_TF_GeomGroupElemsInit();
  return kOk;
}

// Decides what an entered name means: an existing group is accepted, a free name leads to the
// question whether to create it, and a name held by another type is refused. An empty field is
// accepted quietly here, while creating reports it.
int KV_GeomGroup_CreateRequest(void) {
  const std::string name = Upper(NameText());
  if (name.empty()) return kOk;
  SetNameText(name);
  if (!ValidGeoObjName(name.c_str())) return Message(kInvalid, name.c_str());
  unsigned long local = 0, id = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, &id, &notFound) != 0) return kStore;
  // A refused question returns 1 without a message, since the user has just answered it.
  if (notFound) return Asked(kAskCreate) ? KV_GeomGroup_Create() : 1;
  if (type != GT_GROUP) return Message(kNotAGroup, name.c_str());
  return kOk;
}

int KV_GeomGroup_Create(void) {
  const std::string name = Upper(NameText());
  if (name.empty()) return Message(kNoGroupName);
  SetNameText(name);
  if (!ValidGeoObjName(name.c_str())) return Message(kInvalid, name.c_str());
  unsigned long local = 0, id = 0;
  long changed = 0;
  char* unique = nullptr;
  const long rc = KGS_CreateGeoObjectEntry(GT_GROUP, name.c_str(), KV_GetDefaultLayer(1), 0, 0,
                                           &changed, &local, &id, &unique);
  StrFreeF2(&unique, __FILE__, __LINE__);
  if (rc != 0) {
    // The name is looked up only after the failure, to tell a name already in use (48) from any
    // other cause (147).
    long type = 0, notFound = 1;
    unsigned long l2 = 0, g2 = 0;
    KGS_GetTypeAndIdsByName(name.c_str(), &l2, &type, &g2, &notFound);
    return Message(!notFound ? kTaken : kNotCreated, name.c_str());
  }
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  long ids[1] = {static_cast<long>(id)};
  const tGeoIDList none{0, nullptr, nullptr, nullptr};
  const tIDList all{1, ids};
  KV_AddObjectsToEnvironment(&none, &all);
  KV_SelectInit();
  // A creation is recorded after the fact, because the id to record exists only once the store has
  // made the entry.
  KV_GeoUndoInit(KV_GEOUNDO_CREATED);
  // The list is refreshed before the table. The name field still holds the new group, so the table
  // shows it empty and highlights it.
  KV_GeomGroupsInit();
  KV_TF_GeomGroupElemsInit();
  KV_GeoUndoAddObjectByGlobInd(id);
  KV_GeoUndoSetUndo("TX_KV_CreateGeo");
  UpdateExistingWorkspaces(kRedraw);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return kOk;
}

// Records everything the ungrouping will change, removes the display object, dissolves the group
// and joins the undo steps into one user action. The order matters, since the members and the
// father can be found only while the group exists.
int KV_GeomGroup_Ungroup(void) {
  const std::string name = Upper(NameText());
  if (name.empty()) return Message(kNoGroupName);
  if (!ValidGeoObjName(name.c_str())) return Message(kInvalid, name.c_str());
  unsigned long group = 0;
  if (const int rc = CheckGroup(name, true, &group)) return rc;
  g.warned = false;
  if (Protected(group, kProtectRemove)) return kOk;
  // The highlight is taken off while the id still belongs to an existing group.
  DropHighlight();
  if (!Asked(kAskUngroup)) return kOk;
  unsigned long father = 0;
  tIDList members{0, nullptr};
  // Taken before any step is closed, so the difference later counts only the steps made here.
  int before = KV_UndoCount();
  if (KGS_GetObjListToReGroup(group, &father, &members) != 0) {
    KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
    KV_SetRedo(nullptr, nullptr, nullptr, nullptr);
    // Counting restarts at 0 together with the null undo and redo entries, so steps below equals
    // the whole undo count.
    before = 0;
  } else {
    // Members and father survive but change their place in the tree, so they are recorded as
    // modified. The group itself needs a second step of the deleted kind.
    KV_GeoUndoInit(KV_GEOUNDO_MODIFIED);
    for (int k = 0; k < members.count; ++k)
      KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(members.ids[k]));
    if (father) KV_GeoUndoAddObjectByGlobInd(father);
    KV_GeoUndoSetUndo("TX_KV_RemGroupElem");
  }
  MemFreeF2(&members.ids, __FILE__, __LINE__);
  KV_GeoUndoInit(KV_GEOUNDO_DELETED);
  KV_GeoUndoAddObjectByGlobInd(group);
  KV_GeoUndoSetUndo("TX_KV_RemGroup");
  // With a count of 4 before and both steps closed, 6 - 4 gives 2, and the two are joined below.
  const int steps = KV_UndoCount() - before;
  KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  int env = 0, graph = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0 &&
      KV_GraphAdminGetEnvObjGraphID(env, GT_GROUP, static_cast<int>(group), &graph) == 0) {
    KV_GraphAdminDeleteEnvObject(env, GT_GROUP, graph);
    KV_DisplayEnvObjectDelete(graph);
  }
  if (KGS_UngroupEntity(group) != 0) return kUngroupFailed;
  // One user action of the steps made: a failed regroup list made only the
  // deletion step, and joining two would swallow the previous action.
  if (steps > 1) KV_GroupUndoActions(steps, "TX_KV_UngroupGroup");
  SetNameText("");
  KV_GeomGroupsInit();
  DM_ID list = Find(kList);
  // The list has been refilled, so the entry now at the active position supplies the next name.
  // Without an active entry the field stays empty and the table is cleared.
  const int active = list ? static_cast<int>(BdmGetInteger(list, DMA_activeitem, 0)) : 0;
  if (active > 0) {
    const char* t = BdmGetStringIdx(list, DMA_content, static_cast<DM_UInt>(active), 0);
    SetNameText(t ? t : "");
  }
  KV_TF_GeomGroupElemsInit();
  UpdateExistingWorkspaces(kRedraw);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return kOk;
}

// Starts picking. The undo step opened here stays open over all picks until the cancel function
// closes it, so one undo takes back everything added in between.
int KV_GeomGroupElemAdd_Init(void) {
  int env = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) return Message(kNoEnvironment);
  const int rc =
      KV_InitSelection(2, 1, 0, kAllEnvironmentTypes, KV_GeomGroupElemAdd_Picked, PickCancel, 9);
  if (rc != kOk) return Message(rc);
  DM_Value arg{};
  arg.type = DT_boolean;
  // False switches the window to its state for picking; the cancel function passes true to switch
  // it back.
  arg.value.boolean = DM_FALSE;
  DM_CallRule(KV_GetDialogID(), "GeomGrpsChangeMaskState", 1, &arg, nullptr);
  KV_GeoUndoInit(KV_GEOUNDO_MODIFIED);
  // Set last, so the cancel function has something to end only when the selection was really
  // started.
  g.picking = true;
  return kOk;
}

int KV_GeomGroupElemAdd_Picked(KDS_InputList* selected) {
  if (!selected || !selected->first) return kOk;
  unsigned long group = 0;
  // The name field is read and checked at each pick, not once at the start.
  if (const int rc = CheckGroup(Upper(NameText()), true, &group)) return rc;
  g.warned = false;
  if (Protected(group, kProtectTarget)) return kOk;
  unsigned long father = 0, root = 0;
  char* fatherName = nullptr;
  char* rootName = nullptr;
  long top = 1;
  const long got = KGS_GetFatherAndRoot(group, &father, &fatherName, &root, &rootName, &top);
  StrFreeF2(&fatherName, __FILE__, __LINE__);
  StrFreeF2(&rootName, __FILE__, __LINE__);
  if (got != 0) return Message(kNotHandled, NameText().c_str());
  g.target = group;
  // A group without a father is its own root, so the root from the store is used only below the
  // top.
  g.root = top ? group : root;
  g.queue.clear();
  g.refused = 0;
  g.refusedSeen = false;
  // A single hit goes through the choice of a parent, so the user may add a group around the
  // object instead of the object itself. Several hits are added directly, without a question.
  if (selected->count == 1) {
    const std::string name =
        NameOf(static_cast<unsigned long>(selected->first->payload.environ.storeId));
    return KV_SelectGeoParent(name.c_str(), QueueChosen);
  }
  std::vector<const KDS_InputElem*> hits;
  // Inserting at the front reverses the hits: picks 1, 2, 3 are queued and entered as 3, 2, 1.
  for (const KDS_InputElem* e = selected->first; e; e = e->next) hits.insert(hits.begin(), e);
  for (const KDS_InputElem* e : hits) {
    if (e->kind != KDS_INPUT_ENVIRON) continue;
    const std::string name = NameOf(static_cast<unsigned long>(e->payload.environ.storeId));
    // The result is ignored on purpose of the loop: one object that cannot be queued does not stop
    // the others.
    Queue(name.c_str());
  }
  return EnterQueue();
}

int KV_GeomGroupElemAdd_Cancel(void) {
  // The close function calls this whether or not a pick is running; without the test it would
  // close an undo step that was never opened.
  if (!g.picking) return kOk;
  // Cleared before the selection is taken down, so a nested call returns at once.
  g.picking = false;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  DM_Value arg{};
  arg.type = DT_boolean;
  arg.value.boolean = DM_TRUE;
  DM_CallRule(KV_GetDialogID(), "GeomGrpsChangeMaskState", 1, &arg, nullptr);
  KV_Statusline(1, MSG_PAR_END);
  // Closes the step opened when picking began, with all objects recorded since then.
  const int rc = KV_GeoUndoSetUndo("TX_KV_AddGroupElem");
  if (rc) Message(rc);
  return rc;
}

// Removes the selected rows' elements from their group, from the last row to the first, and joins
// the undo steps into one action.
int KV_GeomGroupElem_Remove(void) {
  const std::string name = Upper(NameText());
  if (name.empty()) return Message(kNoGroupName);
  unsigned long group = 0;
  if (CheckGroup(name, false, &group) != kOk) return Message(kNoGroup, name.c_str());
  int env = 0;
  if (const int rc = KV_GraphAdminGetEnvironmentGraphID(1, &env)) return rc;
  DM_ID table = Find(kTable);
  if (!table) return kNothingRemoved;
  g.warned = false;
  KV_GeoUndoInit(KV_GEOUNDO_MODIFIED);
  const int before = KV_UndoCount();
  int removed = 0;
  const int rows = static_cast<int>(BdmGetInteger(table, DMA_rowcount, 0));
  // Deleting a row moves up the rows below it. With rows 3 and 5 selected, deleting 5 first leaves
  // 3 in place; the other way round, 5 would have become 4. Row 1 is never touched.
  for (int r = rows; r >= 2; --r) {
    if (!BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(r), 1)) continue;
    const char* t = BdmGetStringIdx(table, DMA_content, static_cast<DM_UInt>(r), 1);
    const std::string element = t ? t : "";
    // The empty row at the end can be selected too, but holds no element.
    if (element.empty()) continue;
    unsigned long local = 0, id = 0;
    long type = 0, notFound = 1;
    if (KGS_GetTypeAndIdsByName(element.c_str(), &local, &type, &id, &notFound) != 0 || notFound) {
      KV_GeoUndoCancelUndo();
      return Message(kElementMissing, element.c_str());
    }
    if (Protected(id, kProtectRemove)) continue;
    tIDList plan{0, nullptr};
    unsigned long kept = 0;
    KGS_GetObjListToRemoveFromGroup(id, &plan, &kept);
    KV_GeoUndoAddObjectByGlobInd(id);
    // The plan lists objects that go away with this removal. They need a step of the deleted kind,
    // so the open modified step is closed, the deletion recorded, and a new modified step opened
    // for the remaining rows.
    if (plan.count > 0) {
      KV_GeoUndoSetUndo("TX_KV_RemGroupElem");
      KV_GeoUndoInit(KV_GEOUNDO_DELETED);
      for (int k = 0; k < plan.count; ++k)
        KV_GeoUndoAddObjectByGlobInd(static_cast<unsigned long>(plan.ids[k]));
      KV_GeoUndoSetUndo("TX_KV_RemGroupElem");
      KV_GeoUndoInit(KV_GEOUNDO_MODIFIED);
    }
    MemFreeF2(&plan.ids, __FILE__, __LINE__);
    if (KGS_RemoveGeoObjectFromGroup(id) != 0) {
      KV_GeoUndoSetUndo("TX_KV_RemGroupElem");
      return Message(kNotRemoved, element.c_str());
    }
    KV_SetHighlight_Element(id, 1);
    // First and last row are the same, so other selected rows stay for their own turn.
    KV_DeleteTFActiveRows(table, r, r);
    ++removed;
  }
  // Closes the modified step still open after the loop; only then is the undo count complete.
  KV_GeoUndoSetUndo("TX_KV_RemGroupElem");
  if (rows >= 2 && removed) KV_SetGeoStat(KV_GEOSTAT_MODIFIED, nullptr);
  const int steps = KV_UndoCount() - before;
  if (removed == 0) return Message(kNothingRemoved);
  if (steps > 1) KV_GroupUndoActions(steps, "TX_KV_RemGroupElem");
  UpdateGroupDisplay(group);
  UpdateExistingWorkspaces(kRedraw);
  KV_UpdateAnalysis(kAnalysisGeometry);
  return kOk;
}

// Picking is ended first, which also closes its undo step. Both calls do nothing when there is
// nothing to end.
int KV_GeomGroupsClose(void) {
  KV_GeomGroupElemAdd_Cancel();
  DropHighlight();
  return kOk;
}

// Only 1 lifts the protections; any other value leaves them in force.
int KV_GeomGroupSwitchBypassFlag(long flag) {
  g.bypass = flag;
  return kOk;
}

}  // extern "C"
