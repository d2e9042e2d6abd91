// The database-based motion simulation window: the motion database of the
// options, the rows of the chosen motion model, the task record handed to
// the engine, task files, the neutral motion and the report.
#include "app/motion/dbbmotionsimulation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/core/kvdlgutil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvutil.h"
#include "app/core/optsections.h"
#include "app/motion/inbetween.h"
#include "app/toolkit/kvgeonameselect.h"
#include "app/toolkit/kvprogress.h"
#include "base/fname.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "misc/motion/inbetween.h"
#include "misc/motion/keyframe_files.h"
#include "ngkernel/flat_interface/kvs_func_manikin.h"

namespace {

// Runs the motion simulation window: the database fills the action menu, the chosen action fills
// the strategies, and the chosen strategy's model decides which rows the window shows. Those rows
// are turned into a task record when a simulation starts or a task is saved, and a loaded task is
// written back into them in the same order. The state `g` owns the database, and its models are
// borrowed from there, so rows and model pointers must go before the database does. The report
// text also serves as the status of the last simulation, and changes of the input mark it as
// outdated. Display and assessment settings come in through hooks that may be unset.
KV_DBBMSAssessmentHooks g_assessment{};

// Without a hook the result is 23, so callers show the window just for 0.
int DisplayText(const char* titleObject, const char* text, char* saveDirectory, int monospaced,
                DM_ID* window) {
  return g_assessment.displayText
             ? g_assessment.displayText(titleObject, text, saveDirectory, monospaced, window)
             : 23;
}

constexpr const char* kWindow = "W_KV_DBBMotionSimulation";
constexpr const char* kModule = "DBB";
constexpr const char* kNoSimulation = "[no simulation yet]";
constexpr const char* kNoLongerValid = "[no longer valid]";
constexpr const char* kInternalTest = "[Internal Test of Motion Assessment]";
constexpr int kPathSize = 256;
// Geometry type masks of the rows' name selections: environment roles and
// targets, limit surfaces.
constexpr int kTargetMask = 0x3FFF00;
constexpr int kLimitMask = 0xAC000;
// Window height in half raster lines: the fixed part (menus, labels, the
// neutral-motion group and the buttons, packed one below the other), and a
// sub-strategy, environment and restriction row.
constexpr int kBaseHalves = 54;
constexpr int kSubHalves = 6, kEnvHalves = 13, kResHalves = 19;

// `model` and `strategyModels` point to models of `database` and are valid as long as it is
// loaded. The row vectors hold dialog objects that have to be destroyed explicitly; clearing a
// vector alone would leave them in the window.
struct State {
  MSC_MotionDatabase* database = nullptr;
  tMSC_Actions actions{};
  std::vector<const MSC_MotionModel*> strategyModels;  // per item of "MT_Strategy"
  const MSC_MotionModel* model = nullptr;
  // Doubles as a status: it holds one of the fixed texts in brackets or a real report, and
  // comparisons with those texts decide whether a result is valid.
  std::string report = kNoSimulation;
  tMSC_AssessmentResult assessment{};
  bool haveAssessment = false;
  char projectPath[kPathSize] = "%USERPROFILE%/";
  char protocolPath[kPathSize] = "%USERPROFILE%/";
  DM_ID protocolWindow = 0, reportWindow = 0;
  std::vector<DM_ID> subRows, envRows, resRows;
  bool regularStored = false, neutralStored = false;
  bool firstInit = true;
  bool noShowAgain = false;
  // The last answer to the question about existing key frames. It is reused without asking once
  // `noShowAgain` is set.
  bool answerYes = true;
};
State g;

DM_ID Obj(const std::string& path) {
  return KV_FindObject((std::string(kWindow) + "." + path).c_str());
}
DM_ID Window() { return KV_FindObject(kWindow); }

std::string Content(DM_ID o) {
  const char* s = o ? BdmGetStringEx(o, DMA_content, 0, 0) : nullptr;
  return s ? s : "";
}
// Menu items count from 1. Item 0, meaning that none is active, gives an empty text just as a
// missing menu does.
std::string Item(DM_ID menu, int item) {
  const char* s =
      menu && item > 0 ? BdmGetStringEx(menu, DMA_content, static_cast<DM_UInt>(item), 0) : nullptr;
  return s ? s : "";
}
int ActiveItem(DM_ID menu) { return menu ? BdmGetInteger(menu, DMA_activeitem, 0) : 0; }
int ItemCount(DM_ID menu) { return menu ? BdmGetInteger(menu, DMA_itemcount, 0) : 0; }
// Returns the 1-based position of the first equal item, so 0 can stand for "not found".
int FindItem(DM_ID menu, const std::string& text) {
  for (int k = 1, n = ItemCount(menu); k <= n; ++k)
    if (Item(menu, k) == text) return k;
  return 0;
}
// The item count is set before the texts so that their positions exist. The first item becomes the
// active one; an empty list sets none, and callers therefore check the active item against their
// own lists.
void SetItems(DM_ID menu, const std::vector<std::string>& items) {
  if (!menu) return;
  BdmSetInteger(menu, DMA_itemcount, 0, static_cast<DM_Int>(items.size()));
  for (std::size_t k = 0; k < items.size(); ++k)
    BdmSetString(menu, DMA_content, static_cast<DM_UInt>(k + 1), items[k].c_str());
  if (!items.empty()) KV_SetIntegerNoRule(menu, DMA_activeitem, 0, 1);
}
void Show(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_visible, 0, on ? 1 : 0);
}
void Sensitive(DM_ID o, bool on) {
  if (o) BdmSetBoolean(o, DMA_sensitive, 0, on ? 1 : 0);
}
bool Checked(DM_ID o) { return o && BdmGetBoolean(o, DMA_active, 0) != 0; }
// Cuts blanks, tabs and line ends at both ends and keeps inner ones: "  a b \n" becomes "a b". A
// text of blanks alone becomes empty.
std::string Trimmed(std::string s) {
  const char* blanks = " \t\r\n";
  const std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}
std::string Text(const char* name, const char* fallback) {
  const char* s = KV_GetStringFromISA(name);
  return s && *s ? s : fallback;
}

// The numbered messages of this window: the shared ones by number, this
// module's own ("TX_KV_ERR_DBB_1500" ...) with the module name.
int Msg(long number, const std::string& p1 = std::string(), const std::string& p2 = std::string(),
        const std::string& p3 = std::string(), const char* owner = kWindow) {
  // Shared numbers are sent without a module name. The number is returned, so that a caller can
  // show a message and return its code in one statement.
  const bool shared = number == 1 || number == 10 || number == 13 || number == 23 || number == 24 ||
                      number == 118 || number == 155;
  const int severity = number == 1502 ? KV_SEV_WARNING : KV_SEV_ERROR;
  KV_MessageModule(owner, shared ? nullptr : kModule, severity, KV_MB_OK, number, nullptr,
                   MSG_PAR_STRING, p1.c_str(), MSG_PAR_STRING, p2.c_str(), MSG_PAR_STRING,
                   p3.c_str(), MSG_PAR_END);
  return static_cast<int>(number);
}

// Engine and database codes as the dialog's message numbers.
int Translate(int engine) {
  // Indexed by the engine's code: 27 gives 1506, 5 gives 118. Codes 0 and 20 both count as
  // success, and a code outside the table becomes 1503. A new engine code needs its entry at
  // exactly its own position.
  static const int kTable[] = {0,    1,    23,   908,  912,  118,  1507, 1508, 1509, 1510,
                               1511, 1512, 1513, 1514, 1515, 1516, 1517, 1518, 1519, 1520,
                               0,    1521, 1522, 1523, 1524, 1504, 1505, 1506};
  return engine >= 0 && engine < static_cast<int>(sizeof kTable / sizeof kTable[0]) ? kTable[engine]
                                                                                    : 1503;
}

long ActiveManikin() {
  long man = 0;
  return KVS_GetActiveManikin(&man) == 0 && man > 0 ? man : 0;
}

void Invalidate() {
  // The text for "no simulation yet" is kept, so that changing the input before the first run does
  // not claim that an outdated result exists.
  if (g.report != kNoSimulation) g.report = kNoLongerValid;
}
void InvalidateOnUpdate(int) { Invalidate(); }

// Clears the handle as well, so a second call does nothing and DisplayText can store a new window
// in it.
void DestroyWindow(DM_ID* window) {
  if (*window) DM_Destroy(*window, 0);
  *window = 0;
}

// Keeps the window hidden while its rows are rebuilt (when it is open).
struct Hidden {
  DM_ID window = 0;
  // The handle is kept only if the window was visible. A closed window is thus not opened by the
  // destructor, and a nested guard finds the window hidden already and leaves showing it to the
  // outer one.
  explicit Hidden(bool hide) {
    const DM_ID w = Window();
    if (hide && w && BdmGetBoolean(w, DMA_visible, 0)) {
      window = w;
      Show(w, false);
    }
  }
  ~Hidden() { Show(window, true); }
};

DM_ID GeoSel(DM_ID row) { return row ? DM_PathToID(row, "GB_GeoObjSel") : 0; }

// The cancel call names no row, so the rows are searched for one whose selection is set up. This
// has to happen before rows are destroyed.
void CancelSelections() {
  for (const auto* rows : {&g.envRows, &g.resRows})
    for (DM_ID row : *rows)
      if (KV_GeometryNameSelectIsInit(GeoSel(row))) KV_GeometryNameSelectCancel();
}

// The selection-finished callback of every row: the next row of the chain
// (environment rows, then restriction rows) picks next; a fixation row or
// the end of the chain ends the picking.
void NameChosen(const char*, void* user) {
  // InitGeoSel passes the row's selection group as an integer inside the pointer; it is turned
  // back here and nothing is dereferenced.
  const DM_ID done = static_cast<DM_ID>(reinterpret_cast<std::uintptr_t>(user));
  Invalidate();
  std::vector<DM_ID> chain;
  for (const auto* rows : {&g.envRows, &g.resRows})
    for (DM_ID row : *rows) chain.push_back(GeoSel(row));
  DM_ID next = 0;
  // With the chain A, B, C, finishing B gives C, and finishing C leaves `next` at 0, as the loop
  // stops before the last entry.
  for (std::size_t k = 0; k + 1 < chain.size(); ++k)
    if (chain[k] == done) next = chain[k + 1];
  // The finished selection is ended before the next row starts its own, and also when no row
  // follows.
  KV_GeometryNameSelectCancel();
  if (!next) return;
  // RebuildModel hides this button for fixation rows, which have nothing to pick.
  const DM_ID select = DM_PathToID(next, "PB_Select");
  if (!select || !BdmGetBoolean(select, DMA_visible, 0)) return;
  KV_GeometryNameSelectInitSel(next);
}

void InitGeoSel(DM_ID row, int mask) {
  const DM_ID sel = GeoSel(row);
  KV_GeometryNameSelectInit(sel, NameChosen, nullptr,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(sel)), mask);
}

// Gives 0 when the model or the parent group is missing. Callers leave such a row out, so the row
// vectors hold valid handles.
DM_ID NewRow(const char* model, const char* group) {
  const DM_ID m = KV_FindObject(model);
  const DM_ID parent = Obj(group);
  const DM_ID row = m && parent ? DM_CreateObject(m, parent, 0) : 0;
  if (row) Show(row, true);
  return row;
}

void SetField(DM_ID row, const char* child, const char* text) {
  if (const DM_ID f = DM_PathToID(row, child))
    KV_SetStringNoRule(f, DMA_content, 0, text ? text : "");
}

void UpdateNeutralButtons() {
  // Extraction needs a neutral motion that exists already. Assessment and configuration are also
  // enabled by the check box, because a file can supply the neutral motion when the simulation
  // starts.
  const bool neutral = MSC_NeutralMotionExists(g.model) != 0;
  const bool enabled = neutral || Checked(Obj("GB_NeutralMotion.CB_Description"));
  Sensitive(Obj("PB_ExtractNeutralMotion"), neutral);
  Sensitive(Obj("PB_Assessment"), enabled);
  Sensitive(Obj("PB_Configuration"), enabled);
}

// Selections are cancelled first, while the handles of the rows can still be asked for their
// selection groups.
void DestroyRows() {
  CancelSelections();
  for (auto* rows : {&g.subRows, &g.envRows, &g.resRows}) {
    for (DM_ID row : *rows) DM_Destroy(row, 0);
    rows->clear();
  }
}

// Derives everything below the strategy menu from the active item: the model, its rows, the
// buttons and the height. With `reshow` false the caller already keeps the window hidden or does
// not want it touched.
void RebuildModel(bool reshow) {
  Hidden hidden(reshow);
  DestroyRows();
  // The menu counts from 1 and the vector from 0. An item outside the vector, as after an empty
  // list, gives no model.
  const int item = ActiveItem(Obj("GB_MotionDataBase.MT_Strategy"));
  g.model = item >= 1 && item <= static_cast<int>(g.strategyModels.size())
                ? g.strategyModels[static_cast<std::size_t>(item - 1)]
                : nullptr;
  // Sub-strategies grouped by type, types and values in text order.
  tMSC_SubStrategies subs = MSC_GetSubStrategyRanges(g.model);
  // Map and set merge repeated entries and sort them: (grip, B), (grip, A) and (grip, B) make one
  // row "grip" with the items A and B. The texts are copied, so the ranges can be freed right
  // afterwards.
  std::map<std::string, std::set<std::string>> types;
  for (int k = 0; k < subs.numEntries; ++k)
    types[subs.types[k] ? subs.types[k] : ""].insert(subs.names[k] ? subs.names[k] : "");
  MSC_FreeSubStrategies(&subs);
  for (const auto& t : types) {
    const DM_ID row = NewRow("M_GB_SubStrategy", "GB_MotionDataBase.GB_SubStrategies");
    if (!row) continue;
    g.subRows.push_back(row);
    SetField(row, "ET_Type", t.first.c_str());
    SetItems(DM_PathToID(row, "MT_Name"),
             std::vector<std::string>(t.second.begin(), t.second.end()));
  }
  // Environment roles.
  tMSC_EnvironmentDefinition env = MSC_GetEnvironmentalDefinition(g.model);
  Show(Obj("GB_Environment"), env.numEntries > 0);
  Show(Obj("ST_Environment"), env.numEntries > 0);
  for (int k = 0; k < env.numEntries; ++k) {
    const DM_ID row = NewRow("M_GB_Geometry", "GB_Environment");
    if (!row) continue;
    g.envRows.push_back(row);
    SetField(row, "ET_Description", env.descriptions[k]);
    SetField(row, "ET_Name", env.names[k]);
    InitGeoSel(row, kTargetMask);
  }
  MSC_FreeEnvironmentDefinition(&env);
  // Restriction rules with their three texts.
  tMSC_RestrictionRules rules = MSC_GetRestrictionRules(g.model);
  Show(Obj("GB_Restrictions"), rules.numRules > 0);
  Show(Obj("ST_Restrictions"), rules.numRules > 0);
  for (int k = 0; k < rules.numRules; ++k) {
    auto given = [](const char* s) { return s && *s; };
    // A rule lacking one of its three texts gets no row. Positions in `g.resRows` can therefore
    // differ from the rule numbers, and a restriction has to be matched by its name.
    if (!given(rules.objectDescriptions[k]) || !given(rules.taskDescriptions[k]) ||
        !given(rules.restrictionNames[k]))
      continue;
    const DM_ID row = NewRow("M_GB_Restriction", "GB_Restrictions");
    if (!row) continue;
    g.resRows.push_back(row);
    const int kind = rules.ruleTypes[k];
    // The row carries its rule type from here on; BuildTask writes it into the task, and Transfer
    // uses it to leave fixation rows alone.
    BdmSetInteger(row, DMA_userdata, 0, kind);
    SetField(row, "ET_ObjDescription", rules.objectDescriptions[k]);
    if (const DM_ID f = DM_PathToID(row, "ET_ObjDescription")) {
      BdmSetInteger(f, DMA_startsel, 0, 1);
      BdmSetInteger(f, DMA_endsel, 0, 1);
    }
    SetField(row, "ET_TaskDescription", rules.taskDescriptions[k]);
    SetField(row, "ET_RestrictionName", rules.restrictionNames[k]);
    // Type 2 is a fixation: its name comes from the model, so the field is made read-only and no
    // selection is set up. Type 1 picks limit surfaces, other types pick targets.
    if (kind == 2) {
      const DM_ID sel = GeoSel(row);
      const DM_ID name = DM_PathToID(sel, "ET_Name");
      SetField(sel, "ET_Name", rules.bodyPointNames[k]);
      BdmSetBoolean(name, DMA_editable, 0, 0);
      if (const DM_ID grey = KV_FindObject("KV_ET_RO_Background"))
        BdmSetColor(name, DMA_bgc, 0, grey);
      Show(DM_PathToID(sel, "PB_Select"), false);
    } else {
      InitGeoSel(row, kind == 1 ? kLimitMask : kTargetMask);
    }
  }
  MSC_FreeRestrictionRules(&rules);
  UpdateNeutralButtons();
  if (const DM_ID w = Window()) {
    // Counted in half lines and rounded up at the end. Two sub-strategies, one environment row and
    // one restriction row give 54 + 12 + 13 + 19 = 98 halves, or 49 lines; three environment rows
    // alone give 93 halves, or 47 lines.
    const std::size_t halves = kBaseHalves + kSubHalves * g.subRows.size() +
                               kEnvHalves * g.envRows.size() + kResHalves * g.resRows.size();
    BdmSetInteger(w, DMA_height, 0, static_cast<DM_Int>((halves + 1) / 2));
  }
}

// Lists the strategies of the active action's models. `names` and `g.strategyModels` grow in step,
// so a menu position leads to its model; a model with three strategies appears three times.
void FillStrategies(bool reshow) {
  g.strategyModels.clear();
  std::vector<std::string> names;
  const int action = ActiveItem(Obj("GB_MotionDataBase.MT_Action"));
  if (action >= 1 && action <= g.actions.numActions) {
    const tMSC_ActionEntry& entry = g.actions.entries[action - 1];
    for (int m = 0; m < entry.numModels; ++m) {
      tMSC_StrategyRange range = MSC_GetStrategyRange(entry.models[m]);
      for (int s = 0; s < range.numStrategies; ++s) {
        names.push_back(range.names[s] ? range.names[s] : "");
        g.strategyModels.push_back(entry.models[m]);
      }
      MSC_FreeStrategyRange(&range);
    }
  }
  SetItems(Obj("GB_MotionDataBase.MT_Strategy"), names);
  RebuildModel(reshow);
}

// Clears the model pointers before the old action list is freed, then fills the menus from the top
// down. It also runs after a failed load, which leaves the start, open and save buttons
// insensitive.
void FillActions() {
  g.strategyModels.clear();
  g.model = nullptr;
  MSC_FreeActions(&g.actions);
  g.actions = MSC_GetActions(g.database);
  std::vector<std::string> names;
  for (int k = 0; k < g.actions.numActions; ++k) names.push_back(g.actions.names[k]);
  SetItems(Obj("GB_MotionDataBase.MT_Action"), names);
  for (const char* b : {"PB_Start", "PB_Open", "PB_SaveAs"})
    Sensitive(Obj(b), g.database != nullptr);
  FillStrategies(true);
}

// The order matters: rows first, then the borrowed model pointers and the action list, and the
// database they depend on last.
void DiscardDatabase() {
  DestroyRows();
  g.strategyModels.clear();
  g.model = nullptr;
  MSC_FreeActions(&g.actions);
  MSC_DeleteMotionDatabase(&g.database);
}

// The database file the options choose (trimmed); false without one.
bool DatabasePath(std::string* path) {
  // The first menu entry is the database that comes with the runtime, the second the user's own
  // file. With another entry, or a path of blanks, there is no database.
  const int item =
      ActiveItem(KV_FindObject("W_KV_Options.GB_OptManModel.GB_MotionDatabase.MT_MotionDatabase"));
  if (item == 1) {
    *path = "%KORVEL_RT%/dbbmotsim/database/MotionDatabase.xml";
  } else if (item == 2) {
    char user[kPathSize] = "";
    KV_OptionsGetUserDefinedMotionDataBaseFile(user);
    *path = user;
  } else {
    path->clear();
  }
  *path = Trimmed(*path);
  return !path->empty();
}

// Loads the options' database: 0, or 1 (the window closed) without one.
int LoadDatabase(bool announced) {
  std::string path;
  if (!DatabasePath(&path)) {
    // `announced` suppresses this message alone; errors while loading are still shown.
    if (!announced) Msg(1504);
  } else {
    char expanded[1024];
    // A working copy, because the expansion happens in place while the messages below should name
    // the path as the options give it.
    std::snprintf(expanded, sizeof expanded, "%s", path.c_str());
    if (FlnEvaluatePath(expanded, sizeof expanded) != 0) {
      Msg(23, "FlnEvaluatePath");
    } else {
      char* protocol = nullptr;
      const int rc = MSC_LoadMotionDatabase(expanded, &g.database, &protocol);
      if (rc != 0) {
        const int code = Translate(rc);
        Msg(code, path);
        // For this code the parsing protocol is shown too. It is released only after DisplayText
        // has received it.
        if (code == 1506) {
          DestroyWindow(&g.protocolWindow);
          if (DisplayText("KV_TX_PROTOCOL_PARSING_MDB", protocol ? protocol : "", g.protocolPath, 0,
                          &g.protocolWindow) == 0)
            Show(g.protocolWindow, true);
        }
      }
      StrFreeF2(&protocol, __FILE__, __LINE__);
    }
  }
  // Runs whether or not the load succeeded, so that the menus cannot keep entries of an earlier
  // database.
  FillActions();
  if (g.database) return 0;
  if (const DM_ID w = Window()) DM_CloseWindow(w);
  return 1;
}

// ---- The task record

char* New(const std::string& s) { return StrNewF2(s.c_str(), __FILE__, __LINE__); }

// Allocates at least one element, so a window without rows of some kind does not get a null
// pointer. BuildTask can thus read null as lack of memory.
template <typename T>
T* Array(std::size_t n) {
  return static_cast<T*>(MemAlloc0F2(sizeof(T) * (n ? n : 1), __FILE__, __LINE__));
}

// An empty result may mean an empty field or an unreadable one; `read` tells the two apart for
// callers that need it.
std::string GeoName(DM_ID row, bool* read = nullptr) {
  const char* name = nullptr;
  const bool ok = KV_GeometryNameSelectGetGeoName(GeoSel(row), &name) == 0 && name &&
                  DM_PathToID(GeoSel(row), "ET_Name") != 0;
  if (read) *read = ok;
  return ok ? Trimmed(name) : std::string();
}

int BuildTask(tMSC_Task* t) {
  // Comes first, since callers pass the record to MSC_FreeTask even when building it stops
  // halfway.
  MSC_InitTask(t);
  const DM_ID actions = Obj("GB_MotionDataBase.MT_Action");
  const DM_ID strategies = Obj("GB_MotionDataBase.MT_Strategy");
  t->action = New(Item(actions, ActiveItem(actions)));
  t->strategy = New(Item(strategies, ActiveItem(strategies)));
  const std::size_t ns = g.subRows.size(), ne = g.envRows.size(), nr = g.resRows.size();
  t->subStrategyTypes = Array<char*>(ns);
  t->subStrategyNames = Array<char*>(ns);
  t->environmentObjects = Array<char*>(ne);
  t->environmentGeometry = Array<char*>(ne);
  t->restrictionNames = Array<char*>(nr);
  t->restrictionObjects = Array<char*>(nr);
  t->restrictionTypes = Array<int>(nr);
  t->restrictionActive = Array<int>(nr);
  if (!t->action || !t->strategy || !t->subStrategyTypes || !t->subStrategyNames ||
      !t->environmentObjects || !t->environmentGeometry || !t->restrictionNames ||
      !t->restrictionObjects || !t->restrictionTypes || !t->restrictionActive)
    return 8;
  // The task's counter rises with the loop, so it covers exactly the entries filled so far.
  for (std::size_t k = 0; k < ns; ++k, ++t->numSubStrategies) {
    const DM_ID row = g.subRows[k];
    const DM_ID names = DM_PathToID(row, "MT_Name");
    t->subStrategyTypes[k] = New(Content(DM_PathToID(row, "ET_Type")));
    t->subStrategyNames[k] = New(Item(names, ActiveItem(names)));
  }
  for (std::size_t k = 0; k < ne; ++k, ++t->numEnvironment) {
    const DM_ID row = g.envRows[k];
    t->environmentObjects[k] = New(Content(DM_PathToID(row, "ET_Name")));
    t->environmentGeometry[k] = New(GeoName(row));
  }
  for (std::size_t k = 0; k < nr; ++k, ++t->numRestrictions) {
    const DM_ID row = g.resRows[k];
    bool read = false;
    const std::string geometry = GeoName(row, &read);
    t->restrictionNames[k] = New(Content(DM_PathToID(row, "ET_RestrictionName")));
    // An unreadable field is marked by this text instead of being stored as empty.
    t->restrictionObjects[k] = New(read ? geometry : "[unknown]");
    t->restrictionTypes[k] = BdmGetInteger(row, DMA_userdata, 0);
    t->restrictionActive[k] = Checked(DM_PathToID(row, "CB_Active")) ? 1 : 0;
  }
  return 0;
}

// Shows the message itself and returns its number: 1500 for an empty name, 155 for one the store
// does not know. Callers pass the code on without a second message.
int CheckName(const char* name) {
  if (!name || !*name) return Msg(1500);
  unsigned long local = 0, global = 0;
  long type = 0, notFound = 1;
  if (KGS_GetTypeAndIdsByName(name, &local, &type, &global, &notFound) != 0 || notFound)
    return Msg(155, name);
  return 0;
}

// Every environment geometry and that of every target and limit row must
// name an object of the store.
int CheckGeometry(const tMSC_Task& t) {
  for (int k = 0; k < t.numEnvironment; ++k)
    if (int rc = CheckName(t.environmentGeometry[k])) return rc;
  // Fixation rows are left out, because their text is a body point and not an object of the store.
  for (int k = 0; k < t.numRestrictions; ++k)
    if (t.restrictionTypes[k] != 2)
      if (int rc = CheckName(t.restrictionObjects[k])) return rc;
  return 0;
}

// ---- The neutral motion from a key-frame file

// The key frames of the manikin kept in a private file while the neutral
// motion's file occupies the in-betweening, and put back afterwards.
struct KeptKeyFrames {
  long man;
  std::string dir, file;
  explicit KeptKeyFrames(long m) : man(m) {
    // Without key frames nothing is saved, both paths stay empty and the destructor has nothing to
    // do.
    if (TW_GetNumOfKeyFrames(man) <= 0) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvel-dbbms-XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so `pattern` holds the real
    // directory name afterwards.
    if (!mkdtemp(&pattern[0])) return;
    dir = pattern;
    file = dir + "/kept.kfr";
    if (TW_SaveKeyFrames(man, file.c_str(), 1) != 0) file.clear();
  }
  // The file is loaded before it is removed, and it is removed before its directory, since rmdir
  // accepts only an empty one.
  ~KeptKeyFrames() {
    if (!file.empty()) TW_LoadKeyFrames(man, file.c_str(), -2);
    if (!file.empty()) unlink(file.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }
};

// 0 (and *stored when the file's motion became the neutral motion), or
// 1540 to 1542 (shown with `messages`); nothing unless "CB_Description"
// is checked.
int NeutralFileCheck(bool messages, bool* stored) {
  *stored = false;
  if (!Checked(Obj("GB_NeutralMotion.CB_Description"))) return 0;
  // Returns the same code whether or not a message appears, so a silent caller can still tell the
  // cases apart.
  auto fail = [&](int code) { return messages ? Msg(code) : code; };
  const std::string file = Trimmed(Content(Obj("GB_NeutralMotion.ET_Filename")));
  if (file.empty()) return fail(1540);
  const long man = ActiveManikin();
  if (!man) return messages ? Msg(10) : 10;
  KV_SetGUIWaitCursor(1);
  int ok = 0;
  bool loaded = false;
  {
    // The inner block decides when the kept frames return: its end runs the destructor after the
    // file's frames have been stored and deleted, and before a result is evaluated.
    KeptKeyFrames kept(man);
    loaded = TW_LoadKeyFrames(man, file.c_str(), -2) == 0;
    if (loaded) {
      // Slot 1 is the neutral motion; a result of 0 means that nothing was stored.
      ok = MSC_StoreMotionForAssessement(man, 1);
      TW_DeleteAllKeyFrames(man);
    }
  }
  KV_SetGUIWaitCursor(0);
  if (!loaded) return fail(1541);
  if (!ok) return fail(1542);
  *stored = true;
  return 0;
}

int NeutralFileChosen(DM_ID, const char* path) {
  bool stored = false;
  // A silent attempt whose result is dropped: choosing a file raises no message here, while
  // KV_DBBMSStart repeats the check with messages.
  NeutralFileCheck(false, &stored);
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';
  // Keeps the directory with its final slash as the new project path: "C:\a\b.kfr" gives "C:/a/".
  // A name without a slash leaves the path as it was.
  const std::size_t slash = p.rfind('/');
  if (slash != std::string::npos)
    std::snprintf(g.projectPath, sizeof g.projectPath, "%s", p.substr(0, slash + 1).c_str());
  return 0;
}

// Handed to the engine as its progress callback; the return value reports whether the user has
// aborted.
int Progress(int percentage) {
  int aborted = 0;
  KV_UpdateProgress(percentage, &aborted);
  return aborted;
}

// ---- Task files

int Transfer(const tMSC_Task& t, std::vector<std::string>* missing) {
  // Hides the window once for the whole transfer, which is why the rebuilding calls below get
  // false.
  Hidden hidden(true);
  const DM_ID actions = Obj("GB_MotionDataBase.MT_Action");
  const int action = FindItem(actions, t.action ? t.action : "");
  if (!action) {
    missing->push_back(t.action ? t.action : "");
    return 1530;
  }
  // Setting the action fills the strategies, and setting the strategy creates the rows, so the
  // task must be applied in this order. An error on the way leaves the earlier choices in place.
  KV_SetIntegerNoRule(actions, DMA_activeitem, 0, action);
  FillStrategies(false);
  const DM_ID strategies = Obj("GB_MotionDataBase.MT_Strategy");
  const int strategy = FindItem(strategies, t.strategy ? t.strategy : "");
  if (!strategy) {
    missing->push_back(t.strategy ? t.strategy : "");
    return 1531;
  }
  KV_SetIntegerNoRule(strategies, DMA_activeitem, 0, strategy);
  RebuildModel(false);
  // Gives the first matching position or -1, since 0 is a valid one. Null keys are skipped.
  auto find = [](char** keys, int n, const std::string& key) {
    for (int k = 0; k < n; ++k)
      if (keys[k] && key == keys[k]) return k;
    return -1;
  };
  for (DM_ID row : g.subRows) {
    const std::string type = Content(DM_PathToID(row, "ET_Type"));
    const int k = find(t.subStrategyTypes, t.numSubStrategies, type);
    if (k < 0) {
      missing->push_back(type);
      return 1533;
    }
    const DM_ID names = DM_PathToID(row, "MT_Name");
    const std::string value = t.subStrategyNames[k] ? t.subStrategyNames[k] : "";
    const int item = FindItem(names, value);
    if (!item) {
      // The value goes before its type; KV_DBBMSOpenTask passes the two in this order as the
      // second and third message parameters.
      missing->push_back(value);
      missing->push_back(type);
      return 1532;
    }
    KV_SetIntegerNoRule(names, DMA_activeitem, 0, item);
  }
  // A missing environment or restriction entry does not stop the transfer. The other rows are
  // still set, and 1502 reports the gap, whereas a missing sub-strategy ends it.
  bool partial = false;
  for (DM_ID row : g.envRows) {
    const int k =
        find(t.environmentObjects, t.numEnvironment, Content(DM_PathToID(row, "ET_Name")));
    if (k < 0) {
      partial = true;
      continue;
    }
    KV_GeometryNameSelectSetGeoName(GeoSel(row), t.environmentGeometry[k]);
  }
  for (DM_ID row : g.resRows) {
    const int k = find(t.restrictionNames, t.numRestrictions,
                       Content(DM_PathToID(row, "ET_RestrictionName")));
    if (k < 0) {
      partial = true;
      continue;
    }
    // A fixation row keeps the body point its model names.
    if (BdmGetInteger(row, DMA_userdata, 0) != 2)
      KV_GeometryNameSelectSetGeoName(GeoSel(row), t.restrictionObjects[k]);
    BdmSetBoolean(DM_PathToID(row, "CB_Active"), DMA_active, 0,
                  t.restrictionActive && t.restrictionActive[k] ? 1 : 0);
  }
  return partial ? 1502 : 0;
}

// The selection gets 0 even if opening fails; KV_DBBMSOpenTask has shown its message by then.
int OpenChosen(const char* path) {
  KV_DBBMSOpenTask(path);
  return 0;
}
int SaveChosen(const char* path) {
  KV_DBBMSSaveTask(path);
  return 0;
}

int TaskFileSelect(const char* button, const char* buttonFallback, const char* title,
                   const char* titleFallback, tFileSelectCallback chosen) {
  // A copy is expanded, so `g.projectPath` keeps its unexpanded form.
  char start[kPathSize];
  std::snprintf(start, sizeof start, "%s", g.projectPath);
  FlnEvaluatePath(start, sizeof start);
  return KV_FileSelect(Text(button, buttonFallback).c_str(), Text(title, titleFallback).c_str(), 0,
                       0, chosen, start, sizeof start, "*.mtd");
}

// Computes the assessment of the stored motions into the stored result.
void StoreAssessment() {
  // The degrees of freedom the assessment configuration considers (all
  // while its table is empty).
  tNameList dofs{};
  if (g_assessment.dofsToConsider) g_assessment.dofsToConsider(&dofs);
  // Borrows the names from `dofs`, so that list may be destroyed only after the assessment has
  // been computed.
  const tMSC_NameList considered{dofs.count, dofs.names};
  tMSC_AssessmentResult assessment = MSC_GetAssessmentResult(&considered);
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&dofs), LT_NAMES);
  // The old result is freed before it is overwritten; without the flag the first call would free a
  // result that was never computed.
  if (g.haveAssessment) MSC_FreeAssessmentResult(&g.assessment);
  g.assessment = assessment;
  g.haveAssessment = true;
}

}  // namespace

extern "C" {

int KV_DBBMSInit() {
  if (!g.database && LoadDatabase(false) != 0) return 1;
  // Done once until KV_DBBMSResetModule, so that repeated opening does not register the update
  // function again.
  if (g.firstInit) {
    g.firstInit = false;
    KV_AddUpdateFunction("", 16 | 32, InvalidateOnUpdate);
    for (const char* o : {"GB_NeutralMotion", "PB_ExtractNeutralMotion", "PB_Assessment",
                          "PB_Configuration", "PB_StoreRegularMotion", "PB_StoreNeutralMotion"})
      Show(Obj(o), true);
    KV_SetETFilenameCallback(Obj("GB_NeutralMotion"), NeutralFileChosen);
    UpdateNeutralButtons();
  }
  return 0;
}

// A non-null `text` tells LoadDatabase to stay silent when no file is chosen. The old database
// goes first, so a failed load leaves none.
int KV_DBBMSMotionDatabaseChanged(const char* text) {
  Invalidate();
  DiscardDatabase();
  return LoadDatabase(text != nullptr);
}

int KV_DBBMSActionChanged() {
  Invalidate();
  FillStrategies(true);
  return 0;
}

int KV_DBBMSStrategyChanged() {
  Invalidate();
  RebuildModel(true);
  return 0;
}

int KV_DBBMSUseNeutralMotionToggled() {
  UpdateNeutralButtons();
  return 0;
}

// Builds and checks the task, runs the engine and stores report and assessment. A quiet run asks
// nothing, ignores the neutral file and leaves report and mask as they are. Each return before the
// engine starts has to free the task once it has been built.
int KV_DBBMSStart(int calculationType, tMSC_MotionSimulationResult* result, int quiet) {
  CancelSelections();
  DestroyWindow(&g.reportWindow);
  const long man = ActiveManikin();
  if (!man) return Msg(10);
  tMSC_Task task;
  if (int rc = BuildTask(&task)) {
    MSC_FreeTask(&task);
    return Msg(rc);
  }
  if (int rc = CheckGeometry(task)) {
    MSC_FreeTask(&task);
    return rc;
  }
  KV_InBetweenMaskInit(1);
  // Existing key frames call for a confirmation. After "do not show again" the remembered answer
  // applies, so a remembered "no" ends later runs with 118 without asking.
  if (!quiet && TW_GetNumOfKeyFrames(man) > 0) {
    if (!g.noShowAgain) {
      unsigned pressed = 0;
      int noShow = 0;
      KV_ExtMessageModule(kWindow, kModule, KV_SEV_QUERY, "TX_Yes", "TX_No", nullptr, nullptr,
                          nullptr, "TX_KV_NoShowMessage", 320, 1, &pressed, &noShow, MSG_PAR_END);
      g.answerYes = pressed == 1;
      g.noShowAgain = noShow != 0;
    }
    if (!g.answerYes) {
      MSC_FreeTask(&task);
      return 118;
    }
  }
  bool neutralFromFile = false;
  if (!quiet && calculationType != 1) {
    if (int rc = NeutralFileCheck(true, &neutralFromFile)) {
      MSC_FreeTask(&task);
      return rc;
    }
    // The file has just supplied the neutral motion, so a run of type 2 is changed to type 0. Type
    // 1 does not reach this check.
    if (neutralFromFile && calculationType == 2) calculationType = 0;
  }
  KV_SetGUIWaitCursor(1);
  if (!quiet) KV_StatuslineModule(kModule, 450, MSG_PAR_END);
  KV_UpdateProgressReset();
  KV_UpdateProgressSetTitleID("TX_KV_GeneralMotionSim");
  KV_UpdateProgressShow();
  KV_UpdateProgress(0, nullptr);
  // Has to follow the file check, which may have created the neutral motion. Where none exists,
  // the requested type is replaced by 0.
  if (!MSC_NeutralMotionExists(g.model)) calculationType = 0;
  char* report = nullptr;
  const int engine =
      MSC_StartMotionSimulation(man, &task, g.model, calculationType, &report, result, Progress);
  MSC_FreeTask(&task);
  // Cursor, status line and progress display are reset before the result is looked at, so a failed
  // run does not leave them behind.
  KV_SetGUIWaitCursor(0);
  if (!quiet) KV_Statusline(1, MSG_PAR_END);
  KV_UpdateProgressHide();
  KV_UpdateProgressAbort(0);
  KV_UpdateProgressSetTitleStr("");
  // Taken over even when the engine reports an error, so the report can be read after a failed
  // run. An empty report counts as no longer valid.
  if (!quiet) g.report = report && *report ? report : kNoLongerValid;
  StrFreeF2(&report, __FILE__, __LINE__);
  const int code = Translate(engine);
  if (code != 0) {
    if (code == 908 || code == 912)
      Msg(code, Text("TX_KV_TheGeneralMotionSim", "the general motion simulation"));
    else
      Msg(code);
    return code;
  }
  if (quiet) {
    // A quiet run is asked for its assessment afterwards (the population
    // reads it): it is computed, only the windows stay as they are.
    StoreAssessment();
    return 0;
  }
  KV_InBetweenUpdateMask(man);
  KV_InBetweenMaskInit(0);
  // Stores the new motion in the regular slot before the assessment is fetched, so that it can be
  // set against the neutral motion from the file.
  if (neutralFromFile) MSC_StoreMotionForAssessement(man, 0);
  KV_DBBMSFetchAssessment();
  return 0;
}

int KV_DBBMSOpen() {
  return TaskFileSelect("TX_KV_Open", "Open", "TX_KV_OpenMotionTaskTitle", "Open a motion task",
                        OpenChosen);
}

int KV_DBBMSSave() {
  return TaskFileSelect("TX_KV_Save", "Save", "TX_KV_SaveMotionTaskTitle", "Save the motion task",
                        SaveChosen);
}

int KV_DBBMSOpenTask(const char* path) {
  const std::string file = path ? path : "";
  tMSC_Task task;
  MSC_InitTask(&task);
  // A file that cannot be read ends the call here, before the present report is invalidated or its
  // window closed.
  if (file.empty() || MSC_LoadMotionSimulationTask(file.c_str(), &task) != 0) return Msg(13, file);
  Invalidate();
  DestroyWindow(&g.reportWindow);
  KV_SetETFilenamePath(Obj("GB_NeutralMotion"), file.c_str());
  std::vector<std::string> missing;
  const int rc = Transfer(task, &missing);
  MSC_FreeTask(&task);
  if (rc != 0) {
    if (missing.size() > 2)
      Msg(23, "setMotionTaskIntoMask");
    else
      Msg(rc, file, missing.size() > 0 ? missing[0] : "", missing.size() > 1 ? missing[1] : "");
  }
  // The warning has been shown, and a task applied in part counts as opened.
  return rc == 1502 ? 0 : rc;
}

int KV_DBBMSSaveTask(const char* path) {
  std::string file = Trimmed(path ? path : "");
  if (file.empty()) return Msg(24, file);
  tMSC_Task task;
  if (int rc = BuildTask(&task)) {
    MSC_FreeTask(&task);
    return Msg(rc);
  }
  KV_SetETFilenamePath(Obj("GB_NeutralMotion"), file.c_str());
  // The comparison is exact: "walk" becomes "walk.mtd", "walk.mtd" stays, and "walk.MTD" becomes
  // "walk.MTD.mtd".
  const std::string ext = ".mtd";
  if (file.size() < ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0)
    file += ext;
  struct stat st {};
  // Remembered for the cleanup as well: after a failed save only a file that this call created is
  // removed, not one that was there before.
  const bool existed = stat(file.c_str(), &st) == 0;
  if (existed) {
    int answer = 0;
    KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, 2, &answer, MSG_PAR_STRING, file.c_str(),
               MSG_PAR_END);
    // Declining to overwrite is not an error, so the result is 0 without a message.
    if (answer != KV_ANS_YES) {
      MSC_FreeTask(&task);
      return 0;
    }
  }
  // The file must be creatable; an existing one is replaced only by the
  // finished document (the task writer renames it into place).
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0644);
  bool ok = fd >= 0;
  if (fd >= 0) close(fd);
  ok = ok && MSC_SaveMotionSimulationTask(file.c_str(), &task) == 0;
  MSC_FreeTask(&task);
  if (!ok) {
    if (!existed) unlink(file.c_str());
    return Msg(24, file);
  }
  return 0;
}

int KV_DBBMSShowReport() {
  if (g.report == kNoSimulation) {
    Msg(1534);
  } else if (g.report == kNoLongerValid) {
    Msg(1535);
  } else {
    // The old report window is closed first, because its handle is about to be overwritten.
    DestroyWindow(&g.reportWindow);
    if (DisplayText("TX_KV_SimulationReport", g.report.c_str(), g.projectPath, 1,
                    &g.reportWindow) == 0)
      Show(g.reportWindow, true);
  }
  return 0;
}

int KV_DBBMSStoreMotion(int slot) {
  const long man = ActiveManikin();
  if (!man) return Msg(10);
  KV_SetGUIWaitCursor(1);
  const int stored = MSC_StoreMotionForAssessement(man, slot);
  KV_SetGUIWaitCursor(0);
  if (!stored) return Msg(1538);
  std::printf("Motion %d stored for Motion Assessment.\n", slot);
  std::fflush(stdout);
  (slot == 1 ? g.neutralStored : g.regularStored) = true;
  // Once both motions have been stored by hand, this text makes KV_DBBMSSimulationValid return 0
  // although no simulation has run. The next Invalidate replaces it like a real report.
  if (g.neutralStored && g.regularStored) g.report = kInternalTest;
  return 0;
}

int KV_DBBMSClose() {
  CancelSelections();
  return 0;
}

int KV_DBBMSSimulationValid() {
  if (g.report == kNoSimulation) return 1534;
  if (g.report == kNoLongerValid) return 1535;
  return 0;
}

// The result is replaced before the hook is called, so its receiver can already read the new one.
void KV_DBBMSFetchAssessment() {
  StoreAssessment();
  if (g_assessment.parameterChanged) g_assessment.parameterChanged();
}

// Points into the module's state: the next assessment or a reset replaces the content, so callers
// should not keep the pointer. Null until an assessment has been made.
const tMSC_AssessmentResult* KV_DBBMSGetAssessmentResult() {
  return g.haveAssessment ? &g.assessment : nullptr;
}

// Gives out the module's own buffer of 256 bytes, not a copy, so whatever is written there becomes
// the start directory of the next task file selection.
char* KV_DBBMSGetProjectPath() { return g.projectPath; }

// Valid until the report text next changes.
const char* KV_DBBMSGetReport() { return g.report.c_str(); }

// Resources are released by hand first, because State has only plain handles and pointers for them
// and its destructor frees none.
void KV_DBBMSResetModule() {
  DiscardDatabase();
  if (g.haveAssessment) MSC_FreeAssessmentResult(&g.assessment);
  DestroyWindow(&g.protocolWindow);
  DestroyWindow(&g.reportWindow);
  // `firstInit` is false exactly when KV_DBBMSInit has registered the function, so this must be
  // tested before the state is rebuilt.
  if (!g.firstInit) KV_RemUpdateFunction("", 16 | 32, InvalidateOnUpdate);
  // Destroying and constructing in place returns each field to its initial value, including fields
  // added later. The object must exist again afterwards, as its destructor also runs at program
  // end.
  g.~State();
  new (&g) State();
}

}  // extern "C"

void KV_DBBMSSetAssessmentHooks(const KV_DBBMSAssessmentHooks* hooks) {
  // A null pointer clears the hooks; DisplayText then returns 23 and the assessment runs with an
  // empty name list.
  g_assessment = hooks ? *hooks : KV_DBBMSAssessmentHooks{};
}
