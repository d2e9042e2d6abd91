/*
 * Keeps the inputs of the maximum forces window (manikin, joint, body point, direction,
 * percentage) in one shared state and turns them into displayed results. Typed names, picks on the
 * manikin and the direction entry all end in Evaluate, which computes once the joint, body point
 * and direction are present and clears the results otherwise. After a successful computation an
 * update function repeats it when the manikin changes, and a second one keeps the direction's
 * start point on the body point. Two flags in the state mirror these registrations, so each change
 * of a registration must go with its flag. KV_MaxForceInit has to run first, since it stores the
 * manikin that the kernel calls use.
 */
#include "app/vehicle/maxforce.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/toolkit/kvdirselect.h"
#include "app/toolkit/select.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_MaxForces";
constexpr const char* kModule = "MF";

// An id of 0 for joint or bodyPoint means that none is set. startPointFollowing and resultsShown
// tell whether RefreshStart and Recompute are registered, and detailsRebuild asks for new detail
// entries at the next computation.
struct State {
  long manikin = 0;
  long joint = 0;
  long bodyPoint = 0;
  int percent = 100;
  double direction[3] = {0, 0, 0};
  bool directionValid = false;
  bool startPointFollowing = false;
  bool resultsShown = false;
  bool detailsRebuild = true;
  std::vector<DM_ID> entries;  // the detail entries, one per joint of the chain
};
State g;

DM_ID Obj(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }

int Show(long number) {
  KV_MessageModule(kWindow, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
  return static_cast<int>(number);
}

// Red marks a refused entry; otherwise the normal field colour comes back. If the colour object is
// not found, the field keeps its colour.
void Background(DM_ID field, bool red) {
  if (!field) return;
  if (DM_ID colour = KV_FindObject(red ? "BaseGui_Color_Red" : "KV_ET_Background"))
    BdmSetColor(field, DMA_bgc, 0, colour);
}

void SetText(DM_ID field, const std::string& text) {
  if (field) BdmSetString(field, DMA_content, 0, text.c_str());
}

std::string Text(DM_ID field) {
  const char* t = field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr;
  return t ? t : "";
}

std::string OneDecimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

void ReadPercent() {
  DM_ID menu = Obj("GB_Task.MT_ForceExertion");
  if (!menu) return;
  const DM_Int item = BdmGetInteger(menu, DMA_activeitem, 0);
  // With no active item the former percentage stays, at first 100.
  if (item > 0)
    g.percent = static_cast<int>(BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(item)));
}

// Declared here because functions further up than their definitions register and remove them as
// callbacks.
void Recompute(int);
void RefreshStart(int);

// Destroys the entries before their handles are dropped, then lets a dialog rule do its part of
// the clearing.
void ClearDetails() {
  for (DM_ID entry : g.entries) DM_Destroy(entry, 0);
  g.entries.clear();
  DM_CallRule(KV_GetDialogID(), "MaxForceClearDetails", 0, nullptr, nullptr);
}

// Empties the result fields and blocks the details button. The rule that hides the details runs
// just when they are visible.
void HideResults() {
  DM_ID details = Obj("GB_Details");
  if (details && BdmGetBoolean(details, DMA_visible, 0))
    DM_CallRule(KV_GetDialogID(), "MaxForceHideDetails", 0, nullptr, nullptr);
  SetText(Obj("GB_Result.ET_MaxPassiveForce"), "");
  SetText(Obj("GB_Result.ET_MaxActiveForce"), "");
  SetText(Obj("GB_Result.ET_SupportForce"), "");
  if (DM_ID button = Obj("PB_ShowDetails")) BdmSetBoolean(button, DMA_sensitive, 0, 0);
}

// The flag guards the removal, so a call while nothing is registered has no effect on the update
// list.
void StopRecomputing() {
  if (g.resultsShown) KV_RemUpdateFunction(kWindow, 3, Recompute);
  g.resultsShown = false;
}

// Fills one entry per joint record and returns 0, or 23 when a dialog object or a joint name
// cannot be had. Entries are reused between computations, so a posture change updates bars and
// texts without creating the objects again.
int Details(const tMaxForceJointMoment* records, long count) {
  DM_ID details = Obj("GB_Details");
  if (!details) return 23;
  const bool visible = BdmGetBoolean(details, DMA_visible, 0) != 0;
  // Entries are built anew when an input changed or when the number of joints no longer matches.
  // The second test also keeps the index into g.entries below within range.
  if (g.detailsRebuild || static_cast<long>(g.entries.size()) != count) {
    // Hidden while the entries are exchanged, so the half-built list does not show.
    BdmSetBoolean(details, DMA_visible, 0, 0);
    ClearDetails();
    DM_ID model = KV_FindObject("M_GB_MaxMomentEntry");
    if (!model) return 23;
    for (long k = 0; k < count; ++k) {
      DM_ID entry = DM_CreateObject(model, details, 0);
      if (!entry) return 23;
      g.entries.push_back(entry);
      char* name = nullptr;
      if (KVS_MapId2Name(g.manikin, MPM_BODYPOINT, records[k].jointId, OF_GENERIC, &name) !=
          KVSERR_OK) {
        kvsFreeString(&name);
        return 23;
      }
      if (DM_ID label = DM_PathToID(entry, "ST_JointName"))
        BdmSetString(label, DMA_text, 0, name ? name : "");
      kvsFreeString(&name);
      // The entry's user data holds the one-based position of its joint in the chain.
      BdmSetInteger(entry, DMA_userdata, 0, static_cast<DM_Int>(k + 1));
    }
  }
  for (long k = 0; k < count; ++k) {
    const t3DVector& mv = records[k].moment;
    // The joint's moment is the length of the vector. The bar takes it unscaled, while the text
    // takes the percentage: (3, 4, 0) gives 5, so with a maximum of 20 the bar gets 25, and at 50
    // percent the text reads "2.5".
    const double m = std::sqrt(mv.x * mv.x + mv.y * mv.y + mv.z * mv.z);
    DM_ID entry = g.entries[static_cast<std::size_t>(k)];
    if (DM_ID bar = DM_PathToID(entry, "GB_RelativeMoment"))
      KV_UpdateProgressBar(bar, KV_MaxForceRelativeMoment(m, records[k].maxMoment));
    if (DM_ID current = DM_PathToID(entry, "ST_CurMoment"))
      BdmSetString(current, DMA_text, 0, OneDecimal(g.percent * m / 100).c_str());
  }
  if (g.detailsRebuild && visible) BdmSetBoolean(details, DMA_visible, 0, 1);
  g.detailsRebuild = false;
  return 0;
}

// Asks the kernel for the forces and writes them to the window. Returns 0 or a message number and
// shows no message itself; the callers stop the recomputing, hide the results and report.
int Compute() {
  // The kernel gets the reverse of the entered direction: (0, 0, 1) is passed as (0, 0, -1).
  const t3DVector direction{-g.direction[0], -g.direction[1], -g.direction[2]};
  double passive = 0, active = 0;
  t3DVector support{};
  long count = 0;
  tMaxForceJointMoment* records = nullptr;
  const long rc = KVS_GetMaxForce(g.manikin, g.joint, g.bodyPoint, &direction, &passive, &active,
                                  &support, &count, &records);
  if (rc != KVSERR_OK) {
    HideResults();
    if (count > 0 && records) MemFreeF2(&records, __FILE__, __LINE__);
    // Translates the kernel's result codes to this window's message numbers; a code without its
    // own message becomes 23.
    switch (rc) {
      case 505:
        return 139;
      case 1813:
        return 58;
      case 3002:
        return 903;
      default:
        return 23;
    }
  }
  if (DM_ID button = Obj("PB_ShowDetails")) BdmSetBoolean(button, DMA_sensitive, 0, 1);
  // Both forces are scaled by the force exertion type: 200 at 75 percent is shown as "150.0". The
  // support force below is shown unscaled.
  SetText(Obj("GB_Result.ET_MaxPassiveForce"), OneDecimal(g.percent * passive / 100));
  SetText(Obj("GB_Result.ET_MaxActiveForce"), OneDecimal(g.percent * active / 100));
  char text[128];
  std::snprintf(text, sizeof text, "%.1f, %.1f, %.1f", support.x, support.y, support.z);
  SetText(Obj("GB_Result.ET_SupportForce"), text);
  const int detail = Details(records, count);
  // The records are needed until Details has read them, so they are released here and not earlier.
  if (count > 0 && records) MemFreeF2(&records, __FILE__, __LINE__);
  return detail;
}

// Brings registrations and results in line with the current inputs. Returns 0 after a computation,
// a message number after a failure, and 43 without a message while an input is still lacking.
int Evaluate() {
  // Follows the body point as soon as a direction and a body point exist, even without a joint.
  // Removing depends on the direction alone, so clearing the body point keeps the registration.
  if (g.directionValid && g.bodyPoint && !g.startPointFollowing) {
    KV_AddUpdateFunction(kWindow, 3, RefreshStart);
    g.startPointFollowing = true;
  } else if (!g.directionValid && g.startPointFollowing) {
    KV_RemUpdateFunction(kWindow, 3, RefreshStart);
    g.startPointFollowing = false;
  }
  if (g.joint && g.bodyPoint && g.directionValid) {
    if (int rc = Compute()) {
      StopRecomputing();
      HideResults();
      return Show(rc);
    }
    // Registered once, after the first success; later calls of Evaluate find the flag set and do
    // not add Recompute a second time.
    if (!g.resultsShown) {
      KV_AddUpdateFunction(kWindow, 3, Recompute);
      g.resultsShown = true;
    }
    return 0;
  }
  StopRecomputing();
  HideResults();
  return 43;
}

void Recompute(int) {
  DM_ID window = KV_FindObject(kWindow);
  // Nothing is computed for a window that is gone or hidden.
  if (!window || !BdmGetBoolean(window, DMA_visible, 0)) return;
  if (int rc = Compute()) {
    // Unregistering before the message keeps one failure from being reported again at each further
    // update.
    StopRecomputing();
    HideResults();
    Show(rc);
  }
}

// Places the direction's start point at the body point, or at the origin when none is set. Returns
// 44 when the coordinates cannot be read or the entry refuses them.
int RefreshStartPoint() {
  DM_ID entry = Obj("GB_Task.GB_Direction");
  double p[3] = {0, 0, 0};
  if (g.bodyPoint) {
    t3DPoint c{};
    if (KVS_GetBodyPointCoords(g.manikin, g.bodyPoint, &c) != KVSERR_OK) return 44;
    p[0] = c.x;
    p[1] = c.y;
    p[2] = c.z;
    if (entry && KV_DirSelectSetForcedStartPoint(entry, p) != 0) return 44;
  }
  DM_ID window = KV_FindObject(kWindow);
  // The start point is passed on for display only with a valid direction and a visible window.
  if (g.directionValid && window && BdmGetBoolean(window, DMA_visible, 0) && entry)
    KV_DirSelectSetStartPoint(entry, p);
  return 0;
}

void RefreshStart(int) { RefreshStartPoint(); }

// Maps the field's name to an identifier (a second try upper-cased); shows
// the individual name for a generic one.  0 when it names nothing.
long MapName(DM_ID field) {
  std::string text = Text(field);
  long id = 0;
  if (KVS_MapName2Id(g.manikin, MPM_BODYPOINT, text.c_str(), &id) != KVSERR_OK) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // letters outside ASCII can give.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (KVS_MapName2Id(g.manikin, MPM_BODYPOINT, text.c_str(), &id) != KVSERR_OK) return 0;
  }
  long kind = 0;
  char* other = nullptr;
  if (GenOrIndName(g.manikin, text.c_str(), MPM_BODYPOINT, &kind, &other) == 0 &&
      kind == OF_GENERIC && other && *other)
    SetText(field, other);
  else
    SetText(field, text);
  if (other) StrFreeF2(&other, __FILE__, __LINE__);
  return id;
}

void CloseOnManikinsChange(int) { KV_MaxForceClose(); }

// The select and stop buttons of a picking: `picking` shows the stop button.
void Buttons(const char* select, const char* stop, bool picking) {
  if (DM_ID b = Obj(select)) BdmSetBoolean(b, DMA_visible, 0, picking ? 0 : 1);
  if (DM_ID b = Obj(stop)) BdmSetBoolean(b, DMA_visible, 0, picking ? 1 : 0);
}

// There is no separate flag for a running picking: the visible stop button is the state.
bool Picking(const char* stop) {
  DM_ID b = Obj(stop);
  return b && BdmGetBoolean(b, DMA_visible, 0);
}

// Ends a picking: plain selection, the select button back.
int EndPicking(const char* select, const char* stop) {
  // Read before Buttons hides the stop button, as that would erase the answer. If no picking was
  // running, the selection's functions stay untouched, so the call does not disturb a selection
  // started elsewhere.
  const bool was = Picking(stop);
  Buttons(select, stop, false);
  if (!was) return 0;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int JointCancel(int) { return EndPicking("GB_Task.PB_SelectJoint", "GB_Task.PB_StopJoint"); }
int BPCancel(int) { return EndPicking("GB_Task.PB_SelectBP", "GB_Task.PB_StopBP"); }

// The picked manikin part's name; empty when the pick holds none.
std::string PickedName(const KDS_InputList* selected) {
  if (!selected) return "";
  for (const KDS_InputElem* e = selected->first; e; e = e->next)
    if (e->kind == KDS_INPUT_MANIKIN && e->payload.manikin.name) return e->payload.manikin.name;
  return "";
}

int StartPicking(long status, tSelectWorkFunc work, tSelectCancelFunc cancel, const char* select,
                 const char* stop) {
  const int rc = KV_InitSelection(0, 0, status == 5 ? 1 : 194, 0, work, cancel, status);
  // On failure the buttons stay as they were, so the window does not look as if a picking were
  // running.
  if (rc) return Show(rc);
  Buttons(select, stop, true);
  if (DM_ID window = KV_FindObject(kWindow)) BdmSetBoolean(window, DMA_visible, 0, 1);
  return 0;
}

void DirectionChosen(const double* v, void*) { KV_MaxForceSetDirection(v); }

void DirectionError(int number, void*) {
  DM_ID entry = Obj("GB_Task.GB_Direction");
  DM_ID field = Obj("GB_Task.GB_Direction.ET_Direction");
  if (entry) KV_DirSelectShowVector(entry, 0);
  g.directionValid = false;
  // An empty field is no error: the direction is just unset and the field keeps its normal colour.
  // Text that could not be read turns red and gets the message.
  if (!Text(field).empty()) {
    Background(field, true);
    Show(number);
  } else {
    Background(field, false);
  }
  RefreshStartPoint();
  Evaluate();
}

}  // namespace

extern "C" {

int KV_MaxForceRelativeMoment(double moment, double maxMoment) {
  // Joints without strength data have no maximum: their share is 0.
  if (!(maxMoment > 0) || !std::isfinite(maxMoment) || !std::isfinite(moment)) return 0;
  // Adding 0.5 makes the cast below round to the nearest percent: 2 of 3 gives 67.17 and so 67,
  // while 50 of 40 gives 125.5 and is cut to 100.
  double share = moment / maxMoment * 100.0 + 0.5;
  if (!(share >= 0)) share = 0;
  if (share > 100) share = 100;
  return static_cast<int>(share);
}

int KV_MaxForceSetDirection(const double* v) {
  if (!v) return 3;
  DM_ID entry = Obj("GB_Task.GB_Direction");
  DM_ID field = Obj("GB_Task.GB_Direction.ET_Direction");
  for (int i = 0; i < 3; ++i) g.direction[i] = v[i];
  // The zero vector has no direction, and the other branch divides by the length, so it is refused
  // here.
  if (v[0] == 0 && v[1] == 0 && v[2] == 0) {
    if (entry) KV_DirSelectShowVector(entry, 0);
    g.directionValid = false;
    Background(field, true);
    Show(332);
  } else {
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    char text[128];
    // The text shows the unit vector while g.direction keeps the vector as delivered: (0, 3, 4)
    // reads "0.00, 0.60, 0.80".
    std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", v[0] / n, v[1] / n, v[2] / n);
    SetText(field, text);
    g.directionValid = true;
    Background(field, false);
  }
  RefreshStartPoint();
  return Evaluate();
}

int KV_MaxForceJointModified(void) {
  // The old joint is dropped first, so no refusal below can leave it in use next to a new text.
  g.joint = 0;
  g.detailsRebuild = true;
  DM_ID field = Obj("GB_Task.ET_Joint");
  if (Text(field).empty()) {
    Background(field, false);
    return Evaluate();
  }
  const long id = MapName(field);
  if (!id) {
    Background(field, true);
    Show(99);
    Evaluate();
    return 99;
  }
  char* generic = nullptr;
  if (KVS_MapId2Name(g.manikin, MPM_BODYPOINT, id, OF_GENERIC, &generic) != KVSERR_OK) {
    kvsFreeString(&generic);
    return 23;
  }
  // The test uses the generic name, so an individual name for the same point is refused as well.
  const bool refused = generic && std::string(generic) == "GHZ";
  kvsFreeString(&generic);
  if (refused) {
    Background(field, true);
    Show(8010);
    Evaluate();
    return 8010;
  }
  g.joint = id;
  Background(field, false);
  return Evaluate();
}

int KV_MaxForceBPModified(void) {
  g.bodyPoint = 0;
  g.detailsRebuild = true;
  DM_ID field = Obj("GB_Task.ET_BodyPoint");
  if (Text(field).empty()) {
    Background(field, false);
  } else if (long id = MapName(field)) {
    g.bodyPoint = id;
    Background(field, false);
  } else {
    Background(field, true);
    Show(99);
    // With the body point now 0 the start point moves back to the origin, and Evaluate clears the
    // old results.
    RefreshStartPoint();
    Evaluate();
    return 99;
  }
  RefreshStartPoint();
  return Evaluate();
}

int KV_MaxForceTypeModified(void) {
  ReadPercent();
  // The percentage is stored in any case; without shown results there is nothing to recompute, and
  // the next computation uses it.
  if (!g.resultsShown) return 0;
  if (int rc = Compute()) {
    StopRecomputing();
    HideResults();
    return Show(rc);
  }
  return 0;
}

// May be called at any time: ending a joint or body point picking that is not running just sets
// the buttons.
int KV_MaxForceSelectCancel(void) {
  if (DM_ID entry = Obj("GB_Task.GB_Direction")) KV_DirSelectCancel(entry);
  JointCancel(0);
  BPCancel(0);
  return 0;
}

int KV_MaxForceSelectJointInit(void) {
  // Joints only (selection mask 1).
  return StartPicking(5, KV_MaxForceJointPicked, JointCancel, "GB_Task.PB_SelectJoint",
                      "GB_Task.PB_StopJoint");
}

int KV_MaxForceSelectBPInit(void) {
  // Skeleton, active and reference points (selection mask 194).
  return StartPicking(6, KV_MaxForceBPPicked, BPCancel, "GB_Task.PB_SelectBP", "GB_Task.PB_StopBP");
}

int KV_MaxForceJointPicked(KDS_InputList* selected) {
  if (!selected) return 3;
  const std::string name = PickedName(selected);
  long id = 0;
  if (name.empty() || KVS_MapName2Id(g.manikin, MPM_BODYPOINT, name.c_str(), &id) != KVSERR_OK)
    return 0;  // not a joint: the picking goes on
  char* generic = nullptr;
  if (KVS_MapId2Name(g.manikin, MPM_BODYPOINT, id, OF_GENERIC, &generic) != KVSERR_OK) {
    kvsFreeString(&generic);
    return 23;
  }
  const bool refused = generic && std::string(generic) == "GHZ";
  kvsFreeString(&generic);
  // A refused point is ignored and the picking goes on, whereas the same name typed into the field
  // gets message 8010.
  if (refused) return 0;
  SetText(Obj("GB_Task.ET_Joint"), name);
  // The pick takes the same path as typed text, so checks, colours and the computation are shared.
  KV_MaxForceJointModified();
  // The body point is picked next.
  JointCancel(0);
  return KV_MaxForceSelectBPInit();
}

int KV_MaxForceBPPicked(KDS_InputList* selected) {
  if (!selected) return 3;
  const std::string name = PickedName(selected);
  long id = 0;
  if (name.empty() || KVS_MapName2Id(g.manikin, MPM_BODYPOINT, name.c_str(), &id) != KVSERR_OK)
    return 0;
  SetText(Obj("GB_Task.ET_BodyPoint"), name);
  const int rc = KV_MaxForceBPModified();
  BPCancel(0);
  return rc;
}

int KV_MaxForceClearMask(void) {
  KV_MaxForceSelectCancel();
  if (DM_ID entry = Obj("GB_Task.GB_Direction")) KV_DirSelectReinit(entry);
  g.directionValid = false;
  for (const char* path :
       {"GB_Task.GB_Direction.ET_Direction", "GB_Task.ET_Joint", "GB_Task.ET_BodyPoint"}) {
    SetText(Obj(path), "");
    Background(Obj(path), false);
  }
  g.joint = g.bodyPoint = 0;
  // With all inputs empty, Evaluate takes both update functions off and hides the results.
  Evaluate();
  return 0;
}

int KV_MaxForceInit(void) {
  long manikin = 0;
  KVS_GetActiveManikin(&manikin);
  g.manikin = manikin;
  g.startPointFollowing = false;
  g.resultsShown = false;
  g.detailsRebuild = true;
  g.entries.clear();
  ReadPercent();
  // Set up once per entry object; opening the window again keeps the existing callbacks.
  if (DM_ID entry = Obj("GB_Task.GB_Direction"))
    if (!KV_DirSelectIsInit(entry))
      KV_DirSelectInit(entry, 1, DirectionChosen, DirectionError, nullptr, nullptr);
  KV_MaxForceClearMask();
  HideResults();
  // Removed before it is added, so that opening the window repeatedly does not pile up
  // registrations.
  KV_RemUpdateFunction(kWindow, 32, CloseOnManikinsChange);
  KV_AddUpdateFunction(kWindow, 32, CloseOnManikinsChange);
  return 0;
}

int KV_MaxForceClose(void) {
  if (DM_ID entry = Obj("GB_Task.GB_Direction")) {
    KV_DirSelectDeregisterObject(entry);
    KV_DirSelectClearData(entry);
  }
  KV_RemUpdateFunction(kWindow, 32, CloseOnManikinsChange);
  KV_MaxForceClearMask();
  if (g.startPointFollowing) KV_RemUpdateFunction(kWindow, 3, RefreshStart);
  g.startPointFollowing = false;
  // The detail entries were created by this window's code and are destroyed with the closing.
  ClearDetails();
  if (DM_ID window = KV_FindObject(kWindow)) BdmSetBoolean(window, DMA_visible, 0, 0);
  return 0;
}

}  // extern "C"
