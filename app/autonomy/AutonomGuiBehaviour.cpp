// The autonomous-manikin controller's behaviours: the main window's table,
// the edit window with one data group per behaviour type, its walk path and
// point window, the start time, and behaviour files.
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "app/autonomy/AutonomGuiUtil.h"
#include "app/core/appcntxt.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/toolkit/BaseFile.h"
#include "app/toolkit/SelectMngr.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "misc/autonom/AutonomCInterface.h"

using namespace autonom_gui;

namespace {

// A behaviour type's name and data group (-1: none).
struct TypeInfo {
  int type;
  const char* text;
  int group;
};
// Types 1 and 5 share the beam group, 10 and 11 the ladder group, 12 and 13 the stairs group.
// Number 9 has no entry, so it is shown as unknown and has no data group.
const TypeInfo kTypes[] = {{1, "TX_KV_EActBeam", kBeamData},
                           {2, "TX_KV_EActMoveIntoPosture", kPostureData},
                           {3, "TX_KV_EActMoveToPosition", kPositionData},
                           {4, "TX_KV_EActSitOn", kSitData},
                           {5, "TX_KV_EActTranslate", kBeamData},
                           {6, "TX_KV_EActReturnLastDefPosture", -1},
                           {7, "TX_KV_EActTurn", kTurnData},
                           {8, "TX_KV_EActWalk", kWalkData},
                           {10, "TX_KV_EActLadderClimbUp", kLadderData},
                           {11, "TX_KV_EActLadderClimbDown", kLadderData},
                           {12, "TX_KV_EActStairCaseUp", kStairsData},
                           {13, "TX_KV_EActStairCaseDown", kStairsData},
                           {14, "TX_KV_EActPushButton", kPushData},
                           {15, "TX_KV_EActReinitPosture", kReInitData}};

// Null for a number that is not in the table; TypeName and GroupOf both turn that into a default.
const TypeInfo* Type(int type) {
  for (const TypeInfo& t : kTypes)
    if (t.type == type) return &t;
  return nullptr;
}
std::string TypeName(int type) {
  const TypeInfo* t = Type(type);
  return Text(t ? t->text : "TX_KV_unknown");
}
// -1 stands both for an unknown type and for a known type without data (6); callers then have no
// group to read, fill or show.
int GroupOf(int type) {
  const TypeInfo* t = Type(type);
  return t ? t->group : -1;
}

// The milliseconds field carries the seconds too: 1 h 2 min 3.5 s is stored as 1, 2 and 3500 and
// gives 3600000 + 120000 + 3500 = 3723500.
int Ms(const tAutonomTime& t) { return t.hours * 3600000 + t.minutes * 60000 + t.milliseconds; }

std::string OneDecimal(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

AutonomGui& G() { return AutonomGui::getInstance(); }
unsigned long Id(int index) { return G().id(index); }
unsigned long Child(int parent, int index) { return G().child(Id(parent), index); }
// Takes the parent's object id, where Child takes its index; used once the box or group id is
// already at hand.
unsigned long Under(unsigned long parent, int index) { return G().child(parent, index); }

// A topology entry's client data: its wrapper and its number menu.
struct TopoEntry {
  TopologySelect* select = nullptr;
  unsigned long menu = 0;
};
// The order is sit, ladder, stairs, push, as in setupEditSelections. The addresses are passed to
// the topology entries as client data, so the array must outlive the selections.
TopoEntry g_topoEntries[4];

// The number menu with the values 0 ... count.
void FillNumberMenu(unsigned long menu, int count) {
  if (count < 1) count = 0;
  BaseGui& g = Gui();
  // The selection is moved to the first entry before the menu shrinks, so that it never points
  // past the new end.
  if (g.getMtActiveItem(menu) > count + 1) g.setMtActiveItem(menu, 1);
  const int before = g.getMtItemCount(menu);
  g.setMtItemCount(menu, count + 1);
  // Entries kept from before already have the right text and data, because both depend on the
  // position alone; just the added ones are written.
  for (int k = before + 1; k <= count + 1; ++k) {
    g.setMtEntry(menu, k, std::to_string(k - 1));
    g.setMtEntryData(menu, k, k - 1);
  }
  // A menu without a selection gets its first entry, since SelectedData reads the data of the
  // active one.
  if (g.getMtActiveItem(menu) < 1) g.setMtActiveItem(menu, 1);
}

void NumberMenuFunction(const char* name, void* user) {
  const auto* e = static_cast<const TopoEntry*>(user);
  if (e && e->menu) FillNumberMenu(e->menu, KV_AutonomGetTopologyRanksCount(name));
}

// Statuses 616 and 617 report the name and reduce the number menu to its 0 entry, 628 shows a
// message; in these cases the name stays in the entry. With another status the name is cleared.
// Exceptions end here and do not reach the selection code that calls back.
void TopologyErrorFunction(int status, void* user) {
  const auto* e = static_cast<const TopoEntry*>(user);
  if (!e || !e->select) return;
  try {
    if (status == 616 || status == 617) {
      MessageText(KV_SEV_INFO, status == 616 ? 302 : 303, e->select->getName());
      if (e->menu) FillNumberMenu(e->menu, 0);
    } else if (status == 628) {
      Message(KV_SEV_INFO, 304);
    } else {
      e->select->clearName();
    }
  } catch (...) {
  }
}

// walkPointEntered may raise an error for a row out of range; it is swallowed here so that it does
// not pass through the selection code calling back.
void WalkPointFunction(const double* point, void*) {
  try {
    G().walkPointEntered(point);
  } catch (...) {
  }
}

// Selects the menu entry carrying the data; AutonomError 8 when none does.
void SelectByData(unsigned long menu, int data) {
  const int n = Gui().getMtItemCount(menu);
  for (int k = 1; k <= n; ++k)
    if (Gui().getMtEntryData(menu, k) == data) {
      Gui().setMtActiveItem(menu, k);
      return;
    }
  Fail(ED_BEHAVIOUR_NOT_FOUND, __LINE__);
}
int SelectedData(unsigned long menu) {
  return Gui().getMtEntryData(menu, Gui().getMtActiveItem(menu));
}

// An empty text becomes null, which the record uses for "no name". Other texts are fresh
// allocations that the owning Record releases.
char* NewText(const std::string& s) {
  return s.empty() ? nullptr : StrNewF2(s.c_str(), __FILE__, __LINE__);
}

// The record's texts and arrays, whoever made them.
struct Record {
  // Zeroed at the start, so a record that is abandoned half filled, for instance when
  // ReadBehaviour throws, can still go through the destructor.
  tAutonomBehaviour r{};
  ~Record() { KVAutonomFreeBehaviour(&r); }
};

// Back to the automatic start time: the time entry is emptied and locked, and its object data, the
// value startTimeModified falls back to, becomes 0.
void ResetStartTime() {
  const unsigned long group = Id(kTimeGroup);
  Gui().setActivity(Under(group, kAutomatic), true);
  Gui().setActivity(Under(group, kUserDefButton), false);
  Gui().setInsensitive(Id(kUserDef));
  Gui().clearEtContent(Id(kUserDef));
  Gui().setObjectData(Id(kUserDef), 0);
}

void ShowStartTime(const tAutonomTime& t) {
  const unsigned long group = Id(kTimeGroup);
  Gui().setActivity(Under(group, kAutomatic), false);
  Gui().setActivity(Under(group, kUserDefButton), true);
  Gui().setSensitive(Id(kUserDef));
  Gui().setEtContent(Id(kUserDef), AutonomGui::formatTime(PlaybackClock::split(Ms(t))));
  // The entry's object data keeps the time in milliseconds next to the text; startTimeModified
  // restores the text from it after unreadable input.
  Gui().setObjectData(Id(kUserDef), Ms(t));
}

// The walk table refilled from points.
void FillPath(unsigned long table, int count, const tAutonomPosition* points) {
  // Row 1 is the heading, so a row count of 1 empties the path, and point k goes to row k + 2.
  Gui().setTfRowCount(table, 1);
  for (int k = 0; k < count; ++k)
    Gui().fillTfRow(table, k + 2,
                    {OneDecimal(points[k][0]), OneDecimal(points[k][1]), OneDecimal(points[k][2])},
                    true);
}

// Reads the edit window into the record (texts allocated here).
void ReadBehaviour(tAutonomBehaviour* r) {
  BaseGui& g = Gui();
  const int type = SelectedData(Id(kTypeMenu));
  r->trigger_criterion = 1;
  r->action_type = type;
  r->speed_factor = 1.0;
  r->handle = nullptr;
  // append stays 1 unless a user-defined time is chosen and can be parsed; then start_time is
  // filled and append becomes 0.
  r->append = 1;
  const unsigned long group = Id(kTimeGroup);
  if (g.getActivity(Under(group, kUserDefButton), 0)) {
    tClockTime t;
    if (AutonomGui::parseStartTime(g.getEtContent(Id(kUserDef)), &t)) {
      // The parser has already folded the seconds into the milliseconds, so 1:02:03:500 arrives as
      // 1, 2 and 3500, the layout Ms expects.
      r->start_time = tAutonomTime{0, t.hours, t.minutes, t.milliseconds};
      r->append = 0;
    }
  }
  // The core takes a re-initialisation only with an anchor name; the window
  // has none to give, so it is the core's name for none (an empty one would
  // make the saved behaviour file unreadable).
  if (type == 15)
    r->data.re_init_posture.anchor_name = StrNewF2("UNDEFINED_NAME", __FILE__, __LINE__);
  const int gi = GroupOf(type);
  if (gi < 0) return;
  const unsigned long box = Id(gi);
  // A hidden group would hold values that do not belong to this type, so the reading stops with an
  // error.
  if (!g.getVisibility(box)) Process(PROCERR_INVALID_VALUE, __LINE__);
  SelectMngr& m = SelectMngr::getInstance();
  auto topoName = [&](int entry) {
    return NewText(m.getTopologySelectById(Under(box, entry))->getName());
  };
  switch (type) {
    case 1:
    case 5:
      m.getPointSelectById(Under(box, kBeamCoords))->getPoint(r->data.beam.target_position);
      break;
    case 7:
      m.getPointSelectById(Under(box, kTurnCoords))->getPoint(r->data.turn.target_position);
      break;
    case 2:
      r->data.move_into_posture.target_posture = SelectedData(Under(box, kPostureMenu));
      break;
    case 4:
      r->data.sit_on.seat_name = topoName(kSitObject);
      r->data.sit_on.use_h_point = 1;
      break;
    case 8: {
      const unsigned long table = Under(box, kPathTable);
      // The heading row is not a point: a table of 4 rows holds 3. With no points the array stays
      // null and the count 0.
      const int n = g.getTfRowCount(table) - 1;
      if (n > 0) {
        auto* p = static_cast<tAutonomPosition*>(MemAlloc0F2(
            sizeof(tAutonomPosition) * static_cast<std::size_t>(n), __FILE__, __LINE__));
        if (!p) Process(PROC_NO_MEMORY, __LINE__);
        // The array is handed to the record before the cells are read, so the record's destructor
        // releases it if a cell cannot be read.
        r->data.walk.way_points = p;
        r->data.walk.count = n;
        for (int k = 0; k < n; ++k)
          for (int c = 0; c < 3; ++c) p[k][c] = g.getTfDouble(table, k + 2, c + 1);
      }
      break;
    }
    case 10:
    case 11:
    case 12:
    case 13: {
      // Within these four cases a type up to 11 is a ladder, and 12 or 13 a staircase.
      const bool ladder = type <= 11;
      r->data.climb.name = topoName(ladder ? kLadderObject : kStairsObject);
      r->data.climb.step_count = SelectedData(Under(box, ladder ? kLadderCount : kStairsCount));
      const bool up = g.getMtActiveItem(Under(box, ladder ? kLadderDir : kStairsDir)) == 1;
      // The direction menu, not the type menu, settles the final type: type 10 with the second
      // direction entry becomes 11, and 12 becomes 13 likewise.
      r->action_type = ladder ? (up ? 10 : 11) : (up ? 12 : 13);
      break;
    }
    case 14: {
      r->data.push_button.button_name = topoName(kPushObject);
      r->data.push_button.hand = SelectedData(Under(box, kHandMenu));
      try {
        // Text that is not a number raises GuiError, which is turned into message 638 here instead
        // of travelling on as a general GUI error.
        r->data.push_button.offset = g.getEtDouble(Id(kPushOffset));
      } catch (const GuiError&) {
        Message(KV_SEV_ERROR, 638);
        Shown(638, __LINE__);
      }
      break;
    }
    default:
      break;
  }
}

// Fills the type's group from the record (and shows it).
void FillGroup(const tAutonomBehaviour& r, bool show) {
  const int gi = GroupOf(r.action_type);
  if (gi < 0) return;
  BaseGui& g = Gui();
  const unsigned long box = Id(gi);
  SelectMngr& m = SelectMngr::getInstance();
  auto setName = [&](int entry, const char* name) {
    m.getTopologySelectById(Under(box, entry))->setName(name ? name : "");
  };
  switch (r.action_type) {
    case 1:
    case 5:
      m.getPointSelectById(Under(box, kBeamCoords))->setPoint(r.data.beam.target_position);
      break;
    case 7:
      m.getPointSelectById(Under(box, kTurnCoords))->setPoint(r.data.turn.target_position);
      break;
    case 2:
      SelectByData(Under(box, kPostureMenu), r.data.move_into_posture.target_posture);
      break;
    case 4:
      setName(kSitObject, r.data.sit_on.seat_name);
      break;
    case 8:
      FillPath(Under(box, kPathTable), r.data.walk.count, r.data.walk.way_points);
      break;
    case 10:
    case 11:
    case 12:
    case 13: {
      const bool ladder = r.action_type <= 11;
      setName(ladder ? kLadderObject : kStairsObject, r.data.climb.name);
      g.setMtActiveItem(Under(box, ladder ? kLadderDir : kStairsDir),
                        r.action_type == 10 || r.action_type == 12 ? 1 : 2);
      const unsigned long menu = Under(box, ladder ? kLadderCount : kStairsCount);
      // The number menu depends on the named object, so it is filled from that object's rank count
      // before the stored step count can be selected.
      const int count = KV_AutonomGetTopologyRanksCount(r.data.climb.name);
      FillNumberMenu(menu, count);
      // Entry 1 is the value 0, so a step count of 3 selects entry 4. If the object now has fewer
      // ranks than the stored count, the selection is left as FillNumberMenu set it.
      if (count >= r.data.climb.step_count) g.setMtActiveItem(menu, r.data.climb.step_count + 1);
      break;
    }
    case 14:
      setName(kPushObject, r.data.push_button.button_name);
      SelectByData(Under(box, kHandMenu), r.data.push_button.hand);
      g.setEtContent(Id(kPushOffset), OneDecimal(r.data.push_button.offset));
      break;
    default:
      break;
  }
  if (!show) return;
  const unsigned long window = Id(kEdit);
  // The window grows by exactly the height that hideBehaviourGroup takes away again; showing and
  // hiding must stay paired or the window drifts in size.
  g.setObjectHeight(window, g.getObjectHeight(window) + g.getObjectHeight(box));
  const unsigned long descr = Id(kDataDescr);
  if (gi == kWalkData) {
    g.setStText(descr, Text("TX_KV_DataDescr_Path"));
    g.setVisible(descr);
  } else if (gi == kBeamData || gi == kTurnData) {
    g.setStText(descr, Text("TX_KV_DataDescr_Target"));
    g.setVisible(descr);
  } else {
    g.setInvisible(descr);
  }
  g.setVisible(box);
}

// Shows the group without filling it and expects hideBehaviourGroup to have run, which clears the
// fields of the group it hides.
void ShowEmptyGroup(int type) {
  const int gi = GroupOf(type);
  if (gi < 0) return;
  BaseGui& g = Gui();
  const unsigned long box = Id(gi);
  // hideBehaviourGroup has no reset for the posture group, so its menu is put back to the first
  // entry here.
  if (type == 2) g.setMtActiveItem(Under(box, kPostureMenu), 1);
  const unsigned long window = Id(kEdit);
  g.setObjectHeight(window, g.getObjectHeight(window) + g.getObjectHeight(box));
  const unsigned long descr = Id(kDataDescr);
  if (gi == kWalkData || gi == kBeamData || gi == kTurnData) {
    g.setStText(descr, Text(gi == kWalkData ? "TX_KV_DataDescr_Path" : "TX_KV_DataDescr_Target"));
    g.setVisible(descr);
  } else {
    g.setInvisible(descr);
  }
  g.setVisible(box);
}

// Shared by the load and save dialogs, which both receive this buffer as their directory.
char g_behaviourDir[256] = "";
const char* BehaviourDir() {
  // The profile directory is looked up just while the buffer is empty; a directory already in it
  // is kept.
  if (!g_behaviourDir[0]) KV_UserProfileDir(g_behaviourDir, sizeof g_behaviourDir);
  return g_behaviourDir;
}
int LoadChosen(const char* path) {
  // The comma drops the result of KV_RunGuiCallback, so the file dialog gets 0 whatever happened.
  // A null path is passed on as an empty one.
  return KV_RunGuiCallback([path] { G().loadBehaviourFile(path ? path : ""); }), 0;
}
int SaveChosen(const char* path) {
  return KV_RunGuiCallback([path] { G().saveBehaviourFile(path ? path : ""); }), 0;
}

}  // namespace

// ---- start time

bool AutonomGui::parseStartTime(const std::string& text, tClockTime* time) {
  std::string s = text;
  for (char& c : s)
    if (c == ':') c = ' ';
  long v[4] = {0, 0, 0, 0};
  int n = 0;
  std::size_t i = 0;
  while (n < 4) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    if (s[j] == '+' || s[j] == '-') ++j;
    // At most nine digits are taken, so the value fits a long. A tenth digit fails the separator
    // test below and the whole text is refused.
    const std::size_t digits = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - digits < 9) ++j;
    // A sign without digits, or a number running straight into another character such as "12a", is
    // refused.
    if (j == digits ||
        (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r' && s[j] != '\n'))
      return false;
    v[n++] = std::strtol(s.substr(i, j - i).c_str(), nullptr, 10);
    i = j;
  }
  if (n == 0) return false;
  long h = 0, m = 0, sec = 0, ms = 0;
  if (n == 1) ms = v[0];
  if (n == 2) sec = v[0], ms = v[1];
  if (n == 3) m = v[0], sec = v[1], ms = v[2];
  if (n == 4) h = v[0], m = v[1], sec = v[2], ms = v[3];
  // Midnight written as 24:00:00:000 is accepted as 0:00; any other time with hour 24 fails the
  // range check below.
  if (h == 24 && m == 0 && sec == 0 && ms == 0) h = 0;
  // The sign was allowed while reading, so negative values are caught here. The ranges hold for
  // short forms too: a single number is milliseconds and may not exceed 999.
  if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59 || ms < 0 || ms > 999) return false;
  *time =
      tClockTime{0, static_cast<int>(h), static_cast<int>(m), static_cast<int>(sec * 1000 + ms)};
  return true;
}

// Readable input is rewritten in the standard form and remembered in milliseconds; unreadable
// input is replaced by the last remembered time.
void AutonomGui::startTimeModified() {
  const unsigned long entry = id(kUserDef);
  tClockTime t;
  if (parseStartTime(Gui().getEtContent(entry), &t)) {
    Gui().setEtContent(entry, formatTime(t));
    Gui().setObjectData(entry, t.hours * 3600000 + t.minutes * 60000 + t.milliseconds);
  } else {
    Gui().setEtContent(entry, formatTime(PlaybackClock::split(Gui().getObjectData(entry))));
  }
}

// ---- handles

int AutonomGui::behaviourId(void* handle) {
  if (!handle) return 0;
  for (std::size_t k = 0; k < handles_.size(); ++k)
    if (handles_[k] == handle) return static_cast<int>(k) + 1;
  handles_.push_back(handle);
  return static_cast<int>(handles_.size());
}

// Ids outside 1 to the size, including the 0 of a null handle, give null.
void* AutonomGui::behaviourHandle(int id) const {
  return id >= 1 && id <= static_cast<int>(handles_.size()) ? handles_[id - 1] : nullptr;
}

// ---- the list

void AutonomGui::refreshBehaviourList() {
  tAutonomBehaviourList list{};
  const int rc = KVAutonomGetBehaviours(&list);
  if (rc != ED_OK) {
    // Fail leaves the function, so the list has to be released before it.
    KVAutonomFreeBehaviourList(&list);
    Fail(rc, __LINE__);
  }
  const unsigned long table = id(kBehaviourTable);
  Gui().setTfRowCount(table, 1);
  Gui().setSensitivity(id(kSaveBehaviours), list.count > 0);
  // The map sorts the rows by start time; behaviours with the same time keep the order of the
  // core's list.
  std::map<int, std::vector<int>> byTime;
  for (int k = 0; k < list.count; ++k) byTime[Ms(list.behaviours[k].start_time)].push_back(k);
  int row = 1;
  for (const auto& entry : byTime)
    for (int k : entry.second) {
      const tAutonomBehaviour& b = list.behaviours[k];
      ++row;
      Gui().fillTfRow(table, row,
                      {std::to_string(row - 1), TypeName(b.action_type),
                       formatTime(PlaybackClock::split(entry.first))},
                      true);
      // Column 1 carries the behaviour's id, which deleteSelectedBehaviours reads back, and column
      // 3 the start time in milliseconds.
      Gui().setTfEntryData(table, row, 1, behaviourId(b.handle));
      Gui().setTfEntryData(table, row, 3, entry.first);
    }
  KVAutonomFreeBehaviourList(&list);
}

void AutonomGui::updateEditButtons() {
  const bool any = Gui().getTfActiveRow(id(kBehaviourTable)) > 0;
  Gui().setSensitivity(id(kEditBehaviour), any);
  Gui().setSensitivity(id(kDeleteBehaviour), any);
}

// ---- the edit window

void AutonomGui::setupEditSelections() {
  bool failed = false;
  auto attempt = [&failed](auto&& f) {
    try {
      f();
    } catch (...) {
      failed = true;
    }
  };
  SelectMngr& m = SelectMngr::getInstance();
  if (!editSelectionsReady_) {
    attempt([&] { m.getPointSelectById(Child(kBeamData, kBeamCoords))->init(20); });
    attempt([&] { m.getPointSelectById(Child(kTurnData, kTurnCoords))->init(20); });
    const int groups[4] = {kSitData, kLadderData, kStairsData, kPushData};
    const int entries[4] = {kSitObject, kLadderObject, kStairsObject, kPushObject};
    const long kinds[4] = {3, 2, 4, 6};
    for (int k = 0; k < 4; ++k)
      attempt([&] {
        TopoEntry& e = g_topoEntries[k];
        e.select = m.getTopologySelectById(Child(groups[k], entries[k]));
        e.menu = k == 1   ? Child(kLadderData, kLadderCount)
                 : k == 2 ? Child(kStairsData, kStairsCount)
                          : 0;
        e.select->init(kinds[k], e.menu ? NumberMenuFunction : nullptr, TopologyErrorFunction, &e);
      });
    // Set when every entry succeeded; after a failure the next call sets all of them up again.
    editSelectionsReady_ = !failed;
  }
  if (!pointSelectionReady_) {
    attempt([&] {
      m.getPointSelectById(Child(kPointGroup, kPointCoords))
          ->initWithCallback(20, WalkPointFunction, nullptr);
      // Reached when the initialisation did not throw. The flag is separate from the one above, so
      // a failure there does not repeat this set-up.
      pointSelectionReady_ = true;
    });
  }
  if (failed) Fail(ED_FAILED, __LINE__);
}

// Looks for the visible data group, stops its running picks, empties its fields, takes its height
// off the window and hides it. It returns after the first one, as at most one group is shown at a
// time.
void AutonomGui::hideBehaviourGroup() {
  BaseGui& g = Gui();
  SelectMngr& m = SelectMngr::getInstance();
  for (int gi = kBeamData; gi <= kStairsData; ++gi) {
    const unsigned long box = id(gi);
    if (!g.getVisibility(box)) continue;
    auto point = [&](int entry) {
      PointSelect* p = m.getPointSelectById(child(box, entry));
      // The pick is cancelled before the point is cleared, so no running selection is left to fill
      // the emptied entry again.
      p->cancel();
      p->clearPoint();
    };
    auto topo = [&](int entry) {
      TopologySelect* t = m.getTopologySelectById(child(box, entry));
      t->cancel();
      t->clearName();
    };
    switch (gi) {
      case kBeamData:
        point(kBeamCoords);
        break;
      case kTurnData:
        point(kTurnCoords);
        break;
      case kSitData:
        topo(kSitObject);
        break;
      case kPushData:
        topo(kPushObject);
        g.setMtActiveItem(child(box, kHandMenu), 1);
        g.clearEtContent(id(kPushOffset));
        break;
      case kWalkData:
        g.setTfRowCount(child(box, kPathTable), 1);
        break;
      case kLadderData:
      case kStairsData: {
        const bool ladder = gi == kLadderData;
        topo(ladder ? kLadderObject : kStairsObject);
        g.setMtActiveItem(child(box, ladder ? kLadderDir : kStairsDir), 1);
        FillNumberMenu(child(box, ladder ? kLadderCount : kStairsCount), 0);
        break;
      }
      default:
        break;
    }
    const unsigned long window = id(kEdit);
    g.setObjectHeight(window, g.getObjectHeight(window) - g.getObjectHeight(box));
    g.setInvisible(box);
    return;
  }
}

// The order matters: the old group is hidden and its height removed before the group of the
// selected type is added.
void AutonomGui::createInit() {
  setupEditSelections();
  hideBehaviourGroup();
  ShowEmptyGroup(SelectedData(id(kTypeMenu)));
  ResetStartTime();
  showEditWindow(true);
}

// Like createInit, but the start time already entered is kept.
void AutonomGui::createReInit() {
  setupEditSelections();
  hideBehaviourGroup();
  ShowEmptyGroup(SelectedData(id(kTypeMenu)));
  showEditWindow(true);
}

void AutonomGui::editInit(int behaviour) {
  Record rec;
  // Fetched before the window is touched, so a behaviour that cannot be read leaves the window as
  // it was.
  Check(KVAutonomGetBehaviour(behaviourHandle(behaviour), &rec.r), __LINE__);
  setupEditSelections();
  // The type menu is searched for the upward type: 11 is selected as 10 and 13 as 12, and the
  // direction menu filled by FillGroup shows the difference.
  const int type = rec.r.action_type == 11 ? 10 : rec.r.action_type == 13 ? 12 : rec.r.action_type;
  SelectByData(id(kTypeMenu), type);
  hideBehaviourGroup();
  FillGroup(rec.r, true);
  ShowStartTime(rec.r.start_time);
  // The Apply button remembers which behaviour is being edited; deleteSelectedBehaviours compares
  // against it.
  Gui().setObjectData(id(kApply), behaviour);
  showEditWindow(true);
}

// Also stops picks still running, as their results would go into a closed window. Errors while
// cancelling the point picks are ignored, so the topology picks are still cancelled.
void AutonomGui::editClose() {
  showEditWindow(false);
  SelectMngr& m = SelectMngr::getInstance();
  try {
    m.getPointSelectById(Child(kBeamData, kBeamCoords))->cancel();
    m.getPointSelectById(Child(kTurnData, kTurnCoords))->cancel();
    m.getPointSelectById(Child(kPointGroup, kPointCoords))->cancel();
  } catch (...) {
  }
  for (TopoEntry& e : g_topoEntries)
    if (e.select) e.select->cancel();
}

void AutonomGui::createBehaviour() {
  Record rec;
  ReadBehaviour(&rec.r);
  const int rc = KVAutonomAddBehaviour(&rec.r);
  // The message is shown first, because Check raises the error afterwards: 611 names the start
  // time already taken, 612 gives any other error number.
  if (rc == ED_START_TIME_USED)
    MessageText(KV_SEV_ERROR, 611, formatTime(PlaybackClock::split(Ms(rec.r.start_time))));
  else if (rc != ED_OK)
    MessageInt(KV_SEV_ERROR, 612, rc);
  rec.r.handle = nullptr;
  Check(rc, __LINE__);
}

void AutonomGui::applyBehaviour(int behaviour) {
  Record rec;
  ReadBehaviour(&rec.r);
  const int rc = KVAutonomReplaceBehaviour(behaviourHandle(behaviour), &rec.r);
  if (rc == ED_START_TIME_USED)
    MessageText(KV_SEV_ERROR, 611, formatTime(PlaybackClock::split(Ms(rec.r.start_time))));
  else if (rc != ED_OK)
    MessageInt(KV_SEV_ERROR, 613, rc);
  Check(rc, __LINE__);
  // ReadBehaviour set the handle to null, so the id comes from what the replacement left in the
  // record; the next Apply then works on that behaviour and not on the id used before.
  Gui().setObjectData(id(kApply), behaviourId(rec.r.handle));
}

void AutonomGui::deleteSelectedBehaviours() {
  const unsigned long table = id(kBehaviourTable);
  const std::vector<int> rows = Gui().getTfActiveRows(table);
  int edited = 0;
  // The Apply button's data counts just while the edit window and the button are both visible;
  // otherwise edited stays 0, which no listed behaviour with a handle has as its id.
  if (Gui().getVisibility(id(kEdit)) && Gui().getVisibility(id(kApply)))
    edited = Gui().getObjectData(id(kApply));
  // The table itself is not changed here, so the caller has to refresh it. A failing deletion ends
  // the loop, with the behaviours handled before it already gone.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    const int b = Gui().getTfEntryData(table, *r, 1);
    // The edit window is closed before the behaviour it shows is deleted, so Apply cannot be
    // pressed for it afterwards.
    if (edited && b == edited) editClose();
    Check(KVAutonomDeleteBehaviour(behaviourHandle(b)), __LINE__);
  }
}

// ---- walk path

void AutonomGui::editPointInit(int row) {
  setupEditSelections();
  baseRow_ = row;
  pickCount_ = 0;
  const unsigned long table = Child(kWalkData, kPathTable);
  PointSelect* p = SelectMngr::getInstance().getPointSelectById(Child(kPointGroup, kPointCoords));
  if (row > Gui().getTfRowCount(table) || row < 2) {
    p->clearPoint();
  } else {
    const double q[3] = {Gui().getTfDouble(table, row, 1), Gui().getTfDouble(table, row, 2),
                         Gui().getTfDouble(table, row, 3)};
    p->setPoint(q);
  }
  DM_Value arg{};
  arg.type = DT_object;
  arg.value.object = static_cast<DM_ID>(p->getObjectId());
  // The pick is started through the dialog's own rule, with the point entry as argument;
  // editPointClose stops it through the matching rule.
  DM_CallRule(KV_GetDialogID(), "PointSelect_StartSelection", 1, &arg, nullptr);
  Gui().setVisible(id(kEditPoint));
}

void AutonomGui::editPointClose() {
  Gui().setInvisible(id(kEditPoint));
  DM_Value arg{};
  arg.type = DT_object;
  arg.value.object = static_cast<DM_ID>(Child(kPointGroup, kPointCoords));
  DM_CallRule(KV_GetDialogID(), "PointSelect_StopSelection", 1, &arg, nullptr);
}

void AutonomGui::walkPointEntered(const double* p) {
  const unsigned long table = Child(kWalkData, kPathTable);
  const int rows = Gui().getTfRowCount(table);
  const int row = baseRow_ + pickCount_;
  // Row 1 is the heading, and rows + 1 is the one place where a row may be added; anything else
  // would leave a gap.
  if (row < 2 || row > rows + 1) Process(PROCERR_INVALID_VALUE, __LINE__);
  Gui().fillTfRow(table, row, {OneDecimal(p[0]), OneDecimal(p[1]), OneDecimal(p[2])},
                  row == rows + 1);
  // The counter advances only after an added row. With 3 rows and base row 4, the first pick adds
  // row 4 and the second row 5; when an existing row is edited, each further pick overwrites that
  // same row.
  if (row == rows + 1) ++pickCount_;
}

void AutonomGui::updateWalkButtons() {
  const unsigned long table = Child(kWalkData, kPathTable);
  const int r = firstActiveRow(table);
  const int rows = Gui().getTfRowCount(table);
  Gui().setSensitivity(id(kWalkEdit), r > 0);
  Gui().setSensitivity(id(kWalkDelete), r > 0);
  // Row 2 is the first point, so nothing can move up while it is selected.
  Gui().setSensitivity(id(kWalkUp), r > 0 && !Gui().getTfActivity(table, 2, 1));
  Gui().setSensitivity(id(kWalkDown), r > 0 && r < rows);
}

int AutonomGui::firstActiveRow(unsigned long table) { return Gui().getTfActiveRow(table); }

// Keeps the first selected row and deselects the others.
void AutonomGui::onlyOneActiveRow(unsigned long table) {
  const std::vector<int> rows = Gui().getTfActiveRows(table);
  for (std::size_t k = 1; k < rows.size(); ++k) Gui().setTfRowInactive(table, rows[k]);
}

// Swaps the cell texts of two rows and lets the selection travel with them, so a moved point stays
// selected. Data attached to the entries is not swapped.
void AutonomGui::changeRows(unsigned long table, int a, int b) {
  const int cols = Gui().getTfColCount(table);
  for (int c = 1; c <= cols; ++c) {
    const std::string ta = Gui().getTfString(table, a, c), tb = Gui().getTfString(table, b, c);
    Gui().setTfEntry(table, a, c, tb);
    Gui().setTfEntry(table, b, c, ta);
  }
  const bool sa = Gui().getTfActivity(table, a, 1), sb = Gui().getTfActivity(table, b, 1);
  if (sa != sb) {
    Gui().setTfRowActivity(table, a, sb);
    Gui().setTfRowActivity(table, b, sa);
  }
}

// Reads the path through ReadBehaviour, collects the unselected points and rebuilds the table from
// them. With any other behaviour type nothing happens.
void AutonomGui::deleteSelectedWalkPoints() {
  Record rec;
  ReadBehaviour(&rec.r);
  if (rec.r.action_type != 8) return;
  const unsigned long table = Child(kWalkData, kPathTable);
  std::vector<double> kept;
  // Point k stands in row k + 2; the points have to be collected before the table is emptied, as
  // the selection is read from it.
  for (int k = 0; k < rec.r.data.walk.count; ++k)
    if (!Gui().getTfActivity(table, k + 2, 1))
      kept.insert(kept.end(), rec.r.data.walk.way_points[k], rec.r.data.walk.way_points[k] + 3);
  const int n = static_cast<int>(kept.size() / 3);
  Gui().setTfRowCount(table, 1);
  for (int k = 0; k < n; ++k)
    Gui().fillTfRow(
        table, k + 2,
        {OneDecimal(kept[3 * k]), OneDecimal(kept[3 * k + 1]), OneDecimal(kept[3 * k + 2])}, true);
  // The remaining rows are deselected, so repeating the deletion does not remove further points by
  // accident.
  for (int k = 2; k <= n + 1; ++k) Gui().setTfRowInactive(table, k);
}

// ---- files

void AutonomGui::loadBehaviours() {
  // Called for its effect: it fills g_behaviourDir, which the dialog below receives directly.
  const char* dir = BehaviourDir();
  (void)dir;
  if (KV_FileSelect(Text("TX_KV_Open").c_str(), Text("TX_KV_AutonomLoadTitle").c_str(), 0, 0,
                    LoadChosen, g_behaviourDir, sizeof g_behaviourDir, "*") == 3) {
    MessageText(KV_SEV_ERROR, 13, "");
    Process(PROCERR_INVALID_VALUE, __LINE__);
  }
}

void AutonomGui::saveBehaviours() {
  BehaviourDir();
  if (KV_FileSelect(Text("TX_KV_Save").c_str(), Text("TX_KV_AutonomSaveTitle").c_str(), 0, 0,
                    SaveChosen, g_behaviourDir, sizeof g_behaviourDir, "*") == 3) {
    MessageText(KV_SEV_ERROR, 24, "");
    Process(PROCERR_INVALID_VALUE, __LINE__);
  }
}

void AutonomGui::loadBehaviourFile(const std::string& path) {
  if (BaseFile::checkFileName(kMainWindow, path, false, BaseFile::PlainFile)) return;
  int count = 0;
  // A count that cannot be read is treated as none, so the file is then loaded in replace mode
  // without a question.
  if (KVAutonomGetNumOfBehaviours(&count) != ED_OK || count < 0) count = 0;
  tAutonomLoadMode mode = LOAD_REPLACE;
  // The question whether to replace or append comes up just when there are behaviours to lose.
  // Button 1 replaces, 2 appends, and any other answer leaves everything unchanged.
  if (count > 0) {
    unsigned pressed = 0;
    KV_ExtMessageModule(kMainWindow, kModule, KV_SEV_QUERY, "TX_Replace", "TX_KV_Append",
                        "TX_Cancel", nullptr, nullptr, nullptr, 270, 1, &pressed, nullptr,
                        MSG_PAR_END);
    if (pressed == 2)
      mode = LOAD_APPEND;
    else if (pressed != 1)
      return;
  }
  const int rc = KVAutonomLoadBehaviours(path.c_str(), mode);
  if (rc != ED_OK) {
    MessageText(KV_SEV_ERROR, 13, path);
    Fail(rc, __LINE__);
  }
  // The table is rebuilt first, because the edit buttons depend on its selection.
  refreshBehaviourList();
  updateEditButtons();
}

void AutonomGui::saveBehaviourFile(const std::string& path) {
  if (BaseFile::checkFileName(kMainWindow, path, true, BaseFile::PlainFile)) return;
  const int rc = KVAutonomSaveBehaviours(path.c_str());
  // The message names the file before Fail raises the error to the caller.
  if (rc != ED_OK) {
    MessageText(KV_SEV_ERROR, 24, path);
    Fail(rc, __LINE__);
  }
}
