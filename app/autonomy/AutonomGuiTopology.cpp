// The autonomous-manikin controller's topology objects: the topology window's
// table, the edit window with one data group per kind, the checks before an
// object goes to the core, and topology files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <unistd.h>

#include "app/autonomy/AutonomGuiUtil.h"
#include "app/core/kvfilesel.h"
#include "app/core/kvmessage.h"
#include "app/toolkit/BaseFile.h"
#include "app/toolkit/SelectMngr.h"
#include "base/matfunc.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "misc/autonom/AutonomCInterface.h"

using namespace autonom_gui;

namespace {

AutonomGui& G() { return AutonomGui::getInstance(); }
unsigned long Id(int index) { return G().id(index); }
unsigned long Child(int parent, int index) { return G().child(Id(parent), index); }

// Gives the name of a dialog text, not the text itself; callers pass it through Text(). Kinds
// outside 1 to 6 give the entry for unknown.
const char* KindText(int kind) {
  static const char* const kTexts[7] = {
      "TX_KV_unknown",     "TX_KV_TopolFloor", "TX_KV_TopolLadder",    "TX_KV_TopolSeat",
      "TX_KV_TopolStairs", "TX_KV_TopolStep",  "TX_KV_TopolPushButton"};
  return kind >= 1 && kind <= 6 ? kTexts[kind] : kTexts[0];
}
// Maps a core kind to the index of its data group, because the two orders differ: kind 6, the push
// button, has the first group in kPaths. The result -1 means no group, and callers test for it
// before using the index.
int GroupOfKind(int kind) {
  static const int kGroups[7] = {-1,           kTFloorData, kTLadderData, kTSeatData,
                                 kTStairsData, kTStepData,  kTPushData};
  return kind >= 1 && kind <= 6 ? kGroups[kind] : -1;
}

// Format for sizes and distances put into the edit window: 30.26 appears as "30.3".
std::string OneDecimal(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

// A direction entry: (group, entry, normalised).
struct DirEntry {
  int group, entry;
  bool normalise;
};
// The literal numbers are positions in kPaths, resolved below the group beside them. Entry 52, the
// seat's offset, is the only one not normalised: its length matters and it may be zero. The loops
// over this table and g_dirClients use the fixed size 8, so a new row needs both changed.
const DirEntry kDirs[] = {{kTPushData, 49, true},   {kTSeatData, 50, true},  {kTSeatData, 51, true},
                          {kTSeatData, 52, false},  {kTStepData, 54, true},  {kTStepData, 55, true},
                          {kTStairsData, 59, true}, {kTLadderData, 63, true}};
struct DirClient {
  DirSelect* select = nullptr;
  int entry = 0;
};
// The selection objects receive pointers to these records as user data, so the records are static
// and stay in place after setup has returned.
DirClient g_dirClients[8];

// Geometry-name entries: (group, entry, filter); topology entries: (group, entry, kind).
struct NameEntry {
  int group, entry, value;
};
// The last number is handed to the geometry selection as its filter.
const NameEntry kGeoNames[] = {{kTPushData, 45, 8448},
                               {kTFloorData, 46, 24576},
                               {kTSeatData, 47, 8448},
                               {kTStepData, 48, 8448}};
// The last number is the kind that the entry accepts: 5, a step, for the lowest step of stairs and
// ladders, and 1, a floor, for the others. g_topoClients runs parallel to this table and has the
// same seven places.
const NameEntry kTopoNames[] = {{kTSeatData, 53, 1},   {kTStairsData, 56, 5}, {kTStairsData, 57, 1},
                                {kTStairsData, 58, 1}, {kTLadderData, 60, 5}, {kTLadderData, 61, 1},
                                {kTLadderData, 62, 1}};

DirSelect* Dir(int group, int entry) {
  return SelectMngr::getInstance().getDirSelectById(Child(group, entry));
}
GeometryNameSelect* GeoName(int group, int entry) {
  return SelectMngr::getInstance().getGeometryNameSelectById(Child(group, entry));
}
TopologySelect* Topo(int group, int entry) {
  return SelectMngr::getInstance().getTopologySelectById(Child(group, entry));
}

// Called with the vector of a direction entry. A length of 0.001 or less gives no usable
// direction, so it is reported and the entry emptied; (0.0005, 0, 0) is refused this way.
// Exceptions are held back from the calling selection code.
void DirectionFunction(const double* v, void* user) {
  const auto* c = static_cast<const DirClient*>(user);
  if (!c || !c->select || !v) return;
  try {
    if (std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) <= 0.001) {
      MessageText(KV_SEV_ERROR, 623, c->select->getDescription());
      c->select->clearVector();
    }
  } catch (...) {
  }
}

// Statuses 47 and 132 are reported with the name, and the entry keeps its content. Any other
// status empties the entry without a message.
void GeometryErrorFunction(int status, void* user) {
  auto* s = static_cast<GeometryNameSelect*>(user);
  if (!s) return;
  try {
    if (status == 47 || status == 132)
      MessageText(KV_SEV_INFO, status == 47 ? 300 : 301, s->getGeoName());
    else
      s->clearGeoName();
  } catch (...) {
  }
}

// The topology entries' error function is the behaviour window's; it works
// on the wrapper of a record without number menu.
struct TopoClient {
  TopologySelect* select = nullptr;
  unsigned long menu = 0;
};
TopoClient g_topoClients[7];

// Works like GeometryErrorFunction() for object names: 616, 617 and 628 show a message and leave
// the name in place, and other statuses clear it.
void TopologyError(int status, void* user) {
  const auto* e = static_cast<const TopoClient*>(user);
  if (!e || !e->select) return;
  try {
    if (status == 616 || status == 617)
      MessageText(KV_SEV_INFO, status == 616 ? 302 : 303, e->select->getName());
    else if (status == 628)
      Message(KV_SEV_INFO, 304);
    else
      e->select->clearName();
  } catch (...) {
  }
}

// An empty text becomes a null pointer in the record, which is why ReadTopology() tests the
// reference name for null as well. The text is allocated with StrNewF2 and has to be released with
// StrFreeF2, as Owned does.
char* NewText(const std::string& s) {
  return s.empty() ? nullptr : StrNewF2(s.c_str(), __FILE__, __LINE__);
}

// A record this module made: its texts are freed with it.
struct Owned {
  tAutonomTopoObject r{};
  // Runs when a check in ReadTopology() throws, too, so a half-filled record gives back its texts.
  ~Owned() {
    StrFreeF2(&r.name, __FILE__, __LINE__);
    StrFreeF2(&r.reference_name, __FILE__, __LINE__);
    // Which part of the data holds texts depends on the kind. ReadTopology() therefore stores the
    // kind before it allocates the first text.
    if (r.kind == 2 || r.kind == 4) {
      StrFreeF2(&r.data.ladder.lowest_step, __FILE__, __LINE__);
      StrFreeF2(&r.data.ladder.upper_floor, __FILE__, __LINE__);
      StrFreeF2(&r.data.ladder.lower_floor, __FILE__, __LINE__);
    } else if (r.kind == 3) {
      StrFreeF2(&r.data.seat.base_floor, __FILE__, __LINE__);
    }
  }
};

// A direction of the edit window: 624 when unreadable.
void ReadDir(int group, int entry, double* v) {
  DirSelect* d = Dir(group, entry);
  // An unreadable direction stops the whole reading with a message that names the entry.
  try {
    d->getVector(v, false);
  } catch (const GuiKorvelError&) {
    MessageText(KV_SEV_ERROR, 624, d->getDescription());
    Shown(624, __LINE__);
  }
  // The length is checked before the direction is normalised (623 below).
}

// The message number doubles as the number in the exception. Shown() throws, so control does not
// run past the catch block.
double ReadNumber(int index, int message) {
  try {
    return Gui().getEtDouble(Id(index));
  } catch (const GuiError&) {
    Message(KV_SEV_ERROR, message);
    Shown(message, __LINE__);
  }
}

int ReadWhole(int index, int message) {
  try {
    return Gui().getEtInt(Id(index));
  } catch (const GuiError&) {
    Message(KV_SEV_ERROR, message);
    Shown(message, __LINE__);
  }
}

// The checks of 3 to 5 in the kind's field order.
void CheckTopoName(int group, int entry) {
  // An object named by another one has to be given and has to exist in the core: an empty entry is
  // reported as 629 with the entry's description, an unknown name as 620.
  TopologySelect* t = Topo(group, entry);
  const std::string name = t->getName();
  if (name.empty()) {
    MessageText(KV_SEV_ERROR, 629, t->getDescription());
    Shown(629, __LINE__);
  }
  if (!KVAutonomTopoObjectExists(name.c_str())) {
    MessageText(KV_SEV_ERROR, 620, name);
    Shown(620, __LINE__);
  }
}
void CheckLength(int group, int entry, double* v) {
  // The length is tested on the raw vector, since a direction close to zero cannot be normalised.
  // A vector (3, 0, 4) has length 5 and leaves as (0.6, 0, 0.8).
  if (std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) <= 0.001) {
    MessageText(KV_SEV_ERROR, 623, Dir(group, entry)->getDescription());
    Shown(623, __LINE__);
  }
  MAT_NormalizeVector(v);
}
// Two directions on the same line do not define a position in space, so the seat and the step need
// directions that differ. Both vectors have already passed CheckLength() at this point.
void CheckCollinear(int group, int a, int b, const double* u, const double* v) {
  if (MAT_Collinear(u, v)) {
    MessageTexts(KV_SEV_ERROR, 625, Dir(group, a)->getDescription(),
                 Dir(group, b)->getDescription());
    Shown(625, __LINE__);
  }
}

// Reads the edit window (algorithm of the Part: read, then check).
void ReadTopology(tAutonomTopoObject* r, bool create) {
  BaseGui& g = Gui();
  const std::string name = g.getEtContent(Id(kTopoName));
  const unsigned long menu = Id(kKindMenu);
  // The kind is the number stored with the menu item, not the item's position in the menu.
  const int kind = g.getMtEntryData(menu, g.getMtActiveItem(menu));
  r->kind = kind;
  // Kind 0 has no fields to read or check; the record keeps its zero values.
  if (kind == 0) return;
  r->name = NewText(name);
  const int gi = GroupOfKind(kind);
  // The group of the chosen kind must be the one on display. Otherwise the values read would come
  // from fields the user cannot see.
  if (gi >= 0 && !g.getVisibility(Id(gi))) Process(PROCERR_INVALID_VALUE, __LINE__);
  // Directions stay in local vectors until the checks have passed and are copied into the record
  // only then, already normalised. All fields are read before any check, so an unreadable width is
  // reported ahead of a missing name.
  double d1[3] = {0, 0, 0}, d2[3] = {0, 0, 0}, d3[3] = {0, 0, 0};
  switch (kind) {
    case 1:
      r->reference_name = NewText(GeoName(gi, 46)->getGeoName());
      break;
    case 3:
      r->reference_name = NewText(GeoName(gi, 47)->getGeoName());
      ReadDir(gi, 50, d1);
      ReadDir(gi, 51, d2);
      ReadDir(gi, 52, d3);
      r->data.seat.base_floor = NewText(Topo(gi, 53)->getName());
      break;
    case 5:
      r->reference_name = NewText(GeoName(gi, 48)->getGeoName());
      ReadDir(gi, 54, d1);
      ReadDir(gi, 55, d2);
      r->data.step.width = ReadNumber(kStepWidth, 630);
      r->data.step.depth = ReadNumber(kStepDepth, 630);
      break;
    case 6:
      r->reference_name = NewText(GeoName(gi, 45)->getGeoName());
      ReadDir(gi, 49, d1);
      break;
    case 2:
    case 4: {
      // Ladder and stairs share one data layout and differ only in their dialog entries and
      // message numbers. The same choice by kind is made again in the checks, in EmptyGroup() and
      // in topologyEditInit().
      const bool ladder = kind == 2;
      tAutonomTopoLadderData& l = r->data.ladder;
      l.lowest_step = NewText(Topo(gi, ladder ? 60 : 56)->getName());
      ReadDir(gi, ladder ? 63 : 59, d1);
      l.step_count = ReadWhole(ladder ? kLadderNumber : kStairsNumber, ladder ? 634 : 633);
      l.step_distance = ReadNumber(ladder ? kLadderFactor : kStairsFactor, 632);
      l.upper_floor = NewText(Topo(gi, ladder ? 61 : 57)->getName());
      l.lower_floor = NewText(Topo(gi, ladder ? 62 : 58)->getName());
      break;
    }
    default:
      break;
  }
  // 1. the name
  if (name.empty()) {
    Message(KV_SEV_ERROR, 619);
    Shown(619, __LINE__);
  }
  // A new object needs an unused name and an update an existing one, so the same lookup leads to
  // opposite errors: 621 when creating, 620 when applying.
  const bool exists = KVAutonomTopoObjectExists(name.c_str()) != 0;
  if (create && exists) {
    MessageText(KV_SEV_ERROR, 621, name);
    Shown(621, __LINE__);
  }
  if (!create && !exists) {
    MessageText(KV_SEV_ERROR, 620, name);
    Shown(620, __LINE__);
  }
  // 2. the reference geometry
  if ((kind == 1 || kind == 3 || kind == 5 || kind == 6) &&
      (!r->reference_name || !r->reference_name[0])) {
    Message(KV_SEV_ERROR, 622);
    Shown(622, __LINE__);
  }
  // 3 to 5 in field order.
  switch (kind) {
    case 2:
    case 4: {
      const bool ladder = kind == 2;
      CheckTopoName(gi, ladder ? 60 : 56);
      CheckLength(gi, ladder ? 63 : 59, d1);
      CheckTopoName(gi, ladder ? 61 : 57);
      CheckTopoName(gi, ladder ? 62 : 58);
      for (int k = 0; k < 3; ++k) r->data.ladder.course[k] = d1[k];
      break;
    }
    case 3:
      CheckLength(gi, 50, d1);
      CheckLength(gi, 51, d2);
      CheckCollinear(gi, 50, 51, d1, d2);
      CheckTopoName(gi, 53);
      for (int k = 0; k < 3; ++k) {
        r->data.seat.seat_area[k] = d1[k];
        r->data.seat.sit_on_orientation[k] = d2[k];
        // The offset goes over as it was read. It is a distance rather than a direction, so
        // neither the length check nor normalising applies to it.
        r->data.seat.sit_on_offset[k] = d3[k];
      }
      break;
    case 5:
      CheckLength(gi, 54, d1);
      CheckLength(gi, 55, d2);
      CheckCollinear(gi, 54, 55, d1, d2);
      for (int k = 0; k < 3; ++k) {
        r->data.step.step_area[k] = d1[k];
        r->data.step.down_course[k] = d2[k];
      }
      break;
    case 6:
      CheckLength(gi, 49, d1);
      for (int k = 0; k < 3; ++k) r->data.button.direction[k] = d1[k];
      break;
    default:
      break;
  }
}

// Empties a kind's group.
void EmptyGroup(int kind) {
  BaseGui& g = Gui();
  const int gi = GroupOfKind(kind);
  switch (kind) {
    case 1:
      GeoName(gi, 46)->clearGeoName();
      break;
    case 2:
    case 4: {
      const bool ladder = kind == 2;
      Dir(gi, ladder ? 63 : 59)->clearVector();
      for (int e : {ladder ? 60 : 56, ladder ? 61 : 57, ladder ? 62 : 58}) Topo(gi, e)->clearName();
      // The number restarts at "1", while the factor is left blank and has to be typed in before
      // the object can be stored.
      g.setEtContent(Id(ladder ? kLadderNumber : kStairsNumber), "1");
      g.clearEtContent(Id(ladder ? kLadderFactor : kStairsFactor));
      break;
    }
    case 3:
      GeoName(gi, 47)->clearGeoName();
      for (int e : {50, 51, 52}) Dir(gi, e)->clearVector();
      Topo(gi, 53)->clearName();
      break;
    case 5:
      GeoName(gi, 48)->clearGeoName();
      Dir(gi, 54)->clearVector();
      Dir(gi, 55)->clearVector();
      g.clearEtContent(Id(kStepWidth));
      g.clearEtContent(Id(kStepDepth));
      break;
    case 6:
      GeoName(gi, 45)->clearGeoName();
      Dir(gi, 49)->clearVector();
      break;
    default:
      break;
  }
}

int SelectedKind() {
  const unsigned long menu = Id(kKindMenu);
  return Gui().getMtEntryData(menu, Gui().getMtActiveItem(menu));
}

// The window grows by the height of the group it takes in, and hideTopologyGroup() takes the same
// amount away. A window of 300 with a group of 120 becomes 420 and later 300 again. The two must
// be called in turn, or the height drifts.
void ShowGroup(int gi) {
  BaseGui& g = Gui();
  const unsigned long window = Id(kTopologyEdit), box = Id(gi);
  g.setObjectHeight(window, g.getObjectHeight(window) + g.getObjectHeight(box));
  g.setVisible(box);
}

// Searches the menu for the item that carries the kind, counting from 1, and throws if there is
// none.
void SelectKind(int kind) {
  const unsigned long menu = Id(kKindMenu);
  const int n = Gui().getMtItemCount(menu);
  for (int k = 1; k <= n; ++k)
    if (Gui().getMtEntryData(menu, k) == kind) {
      Gui().setMtActiveItem(menu, k);
      return;
    }
  Fail(ED_BEHAVIOUR_NOT_FOUND, __LINE__);
}

char g_topologyDir[256] = "";
void TopologyDir() {
  // The profile directory is looked up only while the buffer is empty. Loading and saving share
  // the buffer, so both dialogs work with the same directory.
  if (!g_topologyDir[0]) KV_UserProfileDir(g_topologyDir, sizeof g_topologyDir);
}
// Passed to the file dialog as its callback. A null path becomes an empty string, and the comma
// expression returns 0 whatever the guarded call reports; errors have been dealt with inside it.
int LoadChosen(const char* path) {
  return KV_RunGuiCallback([path] { G().loadTopologyFile(path ? path : ""); }), 0;
}
int SaveChosen(const char* path) {
  return KV_RunGuiCallback([path] { G().saveTopologyFile(path ? path : ""); }), 0;
}

}  // namespace

// Rebuilds the table from the core's list. The list has to be given back to the core on the error
// path and at the end, and its names are read before that.
void AutonomGui::refreshTopologyList() {
  tAutonomTopoObjectList list{};
  const int rc = KVAutonomGetTopoObjects(&list);
  if (rc != ED_OK) {
    KVAutonomFreeTopoObjList(&list);
    Fail(rc, __LINE__);
  }
  const unsigned long table = id(kTopologyTable);
  // Shrinking to one row drops all data rows and keeps row 1, so the objects are written from row
  // 2. The save button is available only if there is something to save.
  Gui().setTfRowCount(table, 1);
  Gui().setSensitivity(id(kSaveTopologies), list.count > 0);
  // The map sorts the rows by name and keeps the position in the core's list, from which the kind
  // is read. An object without a name is listed under the empty string.
  std::map<std::string, int> byName;
  for (int k = 0; k < list.count; ++k)
    byName.emplace(list.objects[k].name ? list.objects[k].name : "", k);
  int row = 1;
  for (const auto& e : byName) {
    ++row;
    Gui().fillTfRow(table, row,
                    {std::to_string(row - 1), e.first, Text(KindText(list.objects[e.second].kind))},
                    true);
  }
  KVAutonomFreeTopoObjList(&list);
}

void AutonomGui::updateTopologyButtons() {
  const bool any = Gui().getTfActiveRow(id(kTopologyTable)) > 0;
  Gui().setSensitivity(id(kEditTopology), any);
  Gui().setSensitivity(id(kDeleteTopology), any);
}

// Connects the entries of the edit window with their selection objects. One failing entry does not
// stop the others; the failure is remembered and thrown once at the end.
void AutonomGui::setupTopologySelections() {
  bool failed = false;
  auto attempt = [&failed](auto&& f) {
    try {
      f();
    } catch (...) {
      failed = true;
    }
  };
  // Geometry and object names are set up once. The flag is set only if all of them succeeded, so
  // after a failure the next call tries again.
  if (!topologySelectionsReady_) {
    for (const NameEntry& e : kGeoNames)
      attempt([&] {
        GeometryNameSelect* s = GeoName(e.group, e.entry);
        s->init(e.value, nullptr, GeometryErrorFunction, s);
      });
    for (std::size_t k = 0; k < 7; ++k)
      attempt([&] {
        TopoClient& c = g_topoClients[k];
        c.select = Topo(kTopoNames[k].group, kTopoNames[k].entry);
        c.select->init(kTopoNames[k].value, nullptr, TopologyError, &c);
      });
    topologySelectionsReady_ = !failed;
  }
  // Directions are initialised on every call, and their arrows start hidden.
  // showTopologyGroupEmpty() shows those of the chosen group afterwards, which is why it has to
  // run later.
  for (std::size_t k = 0; k < 8; ++k)
    attempt([&] {
      DirClient& c = g_dirClients[k];
      c.select = Dir(kDirs[k].group, kDirs[k].entry);
      c.entry = kDirs[k].entry;
      if (kDirs[k].normalise)
        c.select->initWithCallback(true, DirectionFunction, &c);
      else
        c.select->init(false);
      c.select->hideVector();
    });
  if (failed) Fail(ED_FAILED, __LINE__);
}

// Clears and hides the visible data group and shrinks the window again. The loop relies on the six
// group indices being consecutive.
void AutonomGui::hideTopologyGroup() {
  BaseGui& g = Gui();
  for (int gi = kTPushData; gi <= kTStepData; ++gi) {
    const unsigned long box = id(gi);
    if (!g.getVisibility(box)) continue;
    for (const NameEntry& e : kGeoNames)
      if (e.group == gi) GeoName(gi, e.entry)->clearGeoName();
    for (const NameEntry& e : kTopoNames)
      if (e.group == gi) Topo(gi, e.entry)->clearName();
    for (const DirEntry& e : kDirs)
      if (e.group == gi) {
        Dir(gi, e.entry)->clearVector();
        Dir(gi, e.entry)->hideVector();
      }
    const unsigned long window = id(kTopologyEdit);
    g.setObjectHeight(window, g.getObjectHeight(window) - g.getObjectHeight(box));
    g.setInvisible(box);
    // At most one group is on display, because the callers hide the old one before showing
    // another; the search can stop here.
    return;
  }
}

// Takes the kind from the menu, so the menu must be set before the call. The fields are emptied
// before the group appears, and an unknown kind shows no group at all.
void AutonomGui::showTopologyGroupEmpty() {
  const int kind = SelectedKind();
  const int gi = GroupOfKind(kind);
  if (gi < 0) return;
  EmptyGroup(kind);
  ShowGroup(gi);
  for (const DirEntry& e : kDirs)
    if (e.group == gi) Dir(gi, e.entry)->showVector();
}

void AutonomGui::topologyCreateInit() {
  Gui().clearEtContent(id(kTopoName));
  // A new object starts as a push button. This comes before showTopologyGroupEmpty(), which reads
  // the menu to choose the group.
  SelectKind(6);
  setupTopologySelections();
  hideTopologyGroup();
  showTopologyGroupEmpty();
  Gui().setVisible(id(kTopologyEdit));
}

// Used when the window stays open for another new object or kind: the name and the menu choice are
// kept, and only the data group is built anew.
void AutonomGui::topologyCreateReInit() {
  setupTopologySelections();
  hideTopologyGroup();
  showTopologyGroupEmpty();
}

// Fills the window from a stored object. The record comes from the core and is freed on each way
// out after the request: a failed request, an exception while filling, and success. The window
// becomes visible only after everything has been filled in.
void AutonomGui::topologyEditInit(const char* name) {
  if (!name) Process(PROC_NULL_ARGUMENT, __LINE__);
  tAutonomTopoObject r{};
  const int rc = KVAutonomGetTopoObject(name, &r);
  if (rc != ED_OK) {
    KVAutonomFreeTopoObject(&r);
    Fail(rc, __LINE__);
  }
  try {
    BaseGui& g = Gui();
    g.setEtContent(id(kTopoName), r.name ? r.name : "");
    SelectKind(r.kind);
    setupTopologySelections();
    // The old group goes first, since hiding clears its fields. The new values are then written,
    // and ShowGroup() follows at the end.
    hideTopologyGroup();
    const int gi = GroupOfKind(r.kind);
    const char* ref = r.reference_name ? r.reference_name : "";
    switch (r.kind) {
      case 1:
        GeoName(gi, 46)->setGeoName(ref);
        break;
      case 3:
        GeoName(gi, 47)->setGeoName(ref);
        Dir(gi, 50)->setVector(r.data.seat.seat_area);
        Dir(gi, 51)->setVector(r.data.seat.sit_on_orientation);
        Dir(gi, 52)->setVector(r.data.seat.sit_on_offset);
        Topo(gi, 53)->setName(r.data.seat.base_floor ? r.data.seat.base_floor : "");
        break;
      case 5:
        GeoName(gi, 48)->setGeoName(ref);
        Dir(gi, 54)->setVector(r.data.step.step_area);
        Dir(gi, 55)->setVector(r.data.step.down_course);
        g.setEtContent(id(kStepWidth), OneDecimal(r.data.step.width));
        g.setEtContent(id(kStepDepth), OneDecimal(r.data.step.depth));
        break;
      case 6:
        GeoName(gi, 45)->setGeoName(ref);
        Dir(gi, 49)->setVector(r.data.button.direction);
        break;
      case 2:
      case 4: {
        const bool ladder = r.kind == 2;
        const tAutonomTopoLadderData& l = r.data.ladder;
        // Null texts in the record are shown as empty entries. They pair with the same entry
        // numbers as in ReadTopology(), so a change to one place has to be made in both.
        Topo(gi, ladder ? 60 : 56)->setName(l.lowest_step ? l.lowest_step : "");
        Dir(gi, ladder ? 63 : 59)->setVector(l.course);
        g.setEtContent(id(ladder ? kLadderFactor : kStairsFactor), OneDecimal(l.step_distance));
        g.setEtContent(id(ladder ? kLadderNumber : kStairsNumber), std::to_string(l.step_count));
        Topo(gi, ladder ? 61 : 57)->setName(l.upper_floor ? l.upper_floor : "");
        Topo(gi, ladder ? 62 : 58)->setName(l.lower_floor ? l.lower_floor : "");
        break;
      }
      default:
        break;
    }
    if (gi >= 0) ShowGroup(gi);
  } catch (...) {
    KVAutonomFreeTopoObject(&r);
    throw;
  }
  KVAutonomFreeTopoObject(&r);
  Gui().setVisible(id(kTopologyEdit));
}

void AutonomGui::topologyEditClose() {
  Gui().setInvisible(id(kTopologyEdit));
  // Without a completed setup there are no selections to cancel. Afterwards, all of them are
  // cancelled, whichever group is on display, so none stays active for a closed window.
  if (!topologySelectionsReady_) return;
  for (const NameEntry& e : kGeoNames) GeoName(e.group, e.entry)->cancel();
  for (const DirEntry& e : kDirs) Dir(e.group, e.entry)->cancel();
  for (const NameEntry& e : kTopoNames) Topo(e.group, e.entry)->cancel();
}

void AutonomGui::commitTopology(bool create) {
  // Frees its texts at the end of this method, also when reading or the core call fails. An
  // exception from ReadTopology() means that the core has not been touched.
  Owned rec;
  ReadTopology(&rec.r, create);
  const int rc = create ? KVAutonomAddTopoObject(&rec.r) : KVAutonomUpdateTopoObject(&rec.r);
  if (rc != ED_OK) {
    MessageInt(KV_SEV_ERROR, create ? 614 : 615, rc);
    Fail(rc, __LINE__);
  }
}

void AutonomGui::createTopology() { commitTopology(true); }
void AutonomGui::applyTopology() { commitTopology(false); }

// Removes the marked objects by name. The table is not changed here, so the row numbers stay valid
// during the loop, but the caller has to refresh the list. A failure ends the loop, and objects
// already removed stay removed.
void AutonomGui::deleteSelectedTopologies() {
  const unsigned long table = id(kTopologyTable);
  const std::vector<int> rows = Gui().getTfActiveRows(table);
  std::string edited;
  // The name in the edit window counts only while the window and its apply button are both
  // visible; with the button hidden, the entry does not stand for a stored object.
  if (Gui().getVisibility(id(kTopologyEdit)) && Gui().getVisibility(id(kTopoApply)))
    edited = Gui().getEtContent(id(kTopoName));
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    const std::string name = Gui().getTfString(table, *r, 2);
    // Closes the window before its object goes, since applying would afterwards fail with 620.
    if (!edited.empty() && edited == name) Gui().setInvisible(id(kTopologyEdit));
    Check(KVAutonomRemoveTopoObject(name.c_str()), __LINE__);
  }
}

// Empties the fields of the current kind, cancels its selections and hides its arrows. The group
// itself, the name and the kind stay.
void AutonomGui::clearTopologyData() {
  const int kind = SelectedKind();
  const int gi = GroupOfKind(kind);
  if (gi < 0) return;
  EmptyGroup(kind);
  for (const NameEntry& e : kGeoNames)
    if (e.group == gi) GeoName(gi, e.entry)->cancel();
  for (const NameEntry& e : kTopoNames)
    if (e.group == gi) Topo(gi, e.entry)->cancel();
  for (const DirEntry& e : kDirs)
    if (e.group == gi) {
      Dir(gi, e.entry)->cancel();
      Dir(gi, e.entry)->hideVector();
    }
}

// Check for the width and depth entries. An unreadable value and one that is not positive both
// empty the entry and throw 630; 0 and -5 also show message 631.
void AutonomGui::stepSizeModified(unsigned long entry) {
  double v = 0;
  try {
    v = Gui().getEtDouble(entry);
  } catch (const GuiError&) {
    Gui().clearEtContent(entry);
    throw GuiKorvelError(630, __FILE__, __LINE__);
  }
  if (v <= 0) {
    Message(KV_SEV_ERROR, 631);
    Gui().clearEtContent(entry);
    throw GuiKorvelError(630, __FILE__, __LINE__);
  }
}

// Same pattern as stepSizeModified() for the distance factor of stairs and ladders, with 635 shown
// for values of 0 or less and 632 thrown.
void AutonomGui::offsetFactorModified(unsigned long entry) {
  double v = 0;
  try {
    v = Gui().getEtDouble(entry);
  } catch (const GuiError&) {
    Gui().clearEtContent(entry);
    throw GuiKorvelError(632, __FILE__, __LINE__);
  }
  if (v <= 0) {
    Message(KV_SEV_ERROR, 635);
    Gui().clearEtContent(entry);
    throw GuiKorvelError(632, __FILE__, __LINE__);
  }
}

void AutonomGui::numberModified(unsigned long entry) {
  // One handler serves both number entries. Any entry other than the one for stairs is treated as
  // the ladder's, which decides between 633 and 634 and between 636 and 637.
  const bool stairs = entry == id(kStairsNumber);
  const int code = stairs ? 633 : 634;
  int v = 0;
  try {
    v = Gui().getEtInt(entry);
  } catch (const GuiError&) {
    Gui().clearEtContent(entry);
    throw GuiKorvelError(code, __FILE__, __LINE__);
  }
  if (v <= 0) {
    Message(KV_SEV_ERROR, stairs ? 636 : 637);
    Gui().clearEtContent(entry);
    throw GuiKorvelError(code, __FILE__, __LINE__);
  }
}

void AutonomGui::loadTopologies() {
  TopologyDir();
  // The result 3 is treated as a failure of the dialog and reported with an empty file name. The
  // file itself is loaded from LoadChosen().
  if (KV_FileSelect(Text("TX_KV_Open").c_str(), Text("TX_KV_AutonomLoadTopologyTitle").c_str(), 0,
                    0, LoadChosen, g_topologyDir, sizeof g_topologyDir, "*") == 3) {
    MessageText(KV_SEV_ERROR, 13, "");
    Process(PROCERR_INVALID_VALUE, __LINE__);
  }
}

void AutonomGui::saveTopologies() {
  TopologyDir();
  if (KV_FileSelect(Text("TX_KV_Save").c_str(), Text("TX_KV_AutonomSaveTopologyTitle").c_str(), 0,
                    0, SaveChosen, g_topologyDir, sizeof g_topologyDir, "*") == 3) {
    MessageText(KV_SEV_ERROR, 24, "");
    Process(PROCERR_INVALID_VALUE, __LINE__);
  }
}

// Replaces the present objects with those of a file. The sequence is: save the old ones, empty the
// core, load, and on failure bring the old ones back.
void AutonomGui::loadTopologyFile(const std::string& path) {
  // A nonzero result ends the operation before anything has been changed.
  if (BaseFile::checkFileName(kMainWindow, path, false, BaseFile::PlainFile)) return;
  // The objects the user defined are kept in a private file while the new
  // ones load, so that a damaged or foreign file does not lose them.
  std::string backup;
  // Without existing objects there is nothing to keep, and the empty backup name tells the later
  // steps so.
  if (KVAutonomGetNumTopoObjects() > 0) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvtopoXXXXXX";
    // mkdtemp() writes the generated letters into its argument, so it needs a writable,
    // null-terminated copy. The backup path then has a form such as /tmp/kvtopoAb12Cd/objects.env.
    std::vector<char> name(dir.begin(), dir.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) Process(PROC_NO_MEMORY, __LINE__);
    backup = std::string(name.data()) + "/objects.env";
    if (KVAutonomSaveTopoObjects(backup.c_str()) != ED_OK) {
      // The old objects are still in the core here, so giving up loses nothing. They are removed
      // only after the backup has been written.
      rmdir(name.data());
      MessageText(KV_SEV_ERROR, 13, path);
      Fail(ED_TOPO_SAVE_FAILED, __LINE__);
    }
    KVAutonomRemoveAllTopoObjects();
  }
  const int rc = KVAutonomLoadTopoObjects(path.c_str());
  if (rc != ED_OK) {
    // A failed load may have added some objects already. These are removed first, so they do not
    // mix with the ones restored from the backup.
    KVAutonomRemoveAllTopoObjects();
    if (!backup.empty()) KVAutonomLoadTopoObjects(backup.c_str());
  }
  if (!backup.empty()) {
    // The file goes before its directory, because rmdir() removes only empty directories. Cutting
    // the path at the last slash gives the directory back.
    std::remove(backup.c_str());
    rmdir(backup.substr(0, backup.rfind('/')).c_str());
  }
  if (rc != ED_OK) {
    // The list is refreshed on failure too, since the objects have been taken out and put back.
    // The user is told only after the table matches the core again.
    refreshTopologyList();
    MessageText(KV_SEV_ERROR, 13, path);
    Fail(rc, __LINE__);
  }
  refreshTopologyList();
  updateTopologyButtons();
}

// Writes all objects of the core to the file. A refused file name returns quietly, while a failed
// write is shown as 24 with the path and then thrown.
void AutonomGui::saveTopologyFile(const std::string& path) {
  if (BaseFile::checkFileName(kMainWindow, path, true, BaseFile::PlainFile)) return;
  const int rc = KVAutonomSaveTopoObjects(path.c_str());
  if (rc != ED_OK) {
    MessageText(KV_SEV_ERROR, 24, path);
    Fail(rc, __LINE__);
  }
}

void AutonomGui::removeAllTopologies() { Check(KVAutonomRemoveAllTopoObjects(), __LINE__); }
