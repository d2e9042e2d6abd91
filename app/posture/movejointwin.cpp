// The move-joint window and the animated arcs of its joint.
#include "app/posture/movejointwin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/core/movejoint.h"
#include "app/core/optsections.h"
#include "app/core/undoredo.h"
#include "app/geometry/kvlayer.h"
#include "app/toolkit/select.h"
#include "base/cm_interface.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsarc.h"
#include "graphic/kdsworkstmap.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_MoveJoint";
constexpr const char* kMain = "W_KV_Main";
constexpr const char* kUndoLabel = "TX_KV_JointMove";
constexpr double kPi = 3.14159265358979323846;
// Degrees to radians. Joint angles, limits and arc ends are kept in degrees here and multiplied by
// this when they go to the drawing or geometry calls; dividing by it converts back.
constexpr double kRad = kPi / 180.0;
// The angle tolerance of the entries, the scroll bars and the arc drags:
// 1.745329e-05 radians, in degrees (the move step's own).
constexpr double kEps = 1.745329e-05 / kRad;
// Longer joint names are cut to this length before they are shown. The cut name is also the one
// kept for the list of moved joints, so both agree.
constexpr std::size_t kShownNameLength = 49;
// The status line after a move (the joint and its three angles), and once
// the window closes after moves (the joints moved).
constexpr long kMovedStatus = 4174;
constexpr long kClosedAfterMovesStatus = 4196;
// The colours of the X, Y and Z arcs.
constexpr tColorEnum kArcColour[3] = {static_cast<tColorEnum>(5), static_cast<tColorEnum>(6),
                                      static_cast<tColorEnum>(3)};
const char kAxes[3] = {'X', 'Y', 'Z'};

// Dialog object ids of the window, looked up once. An id of 0 means the object was not found, and
// the small setters below skip it, so a window without some control still works.
struct Ids {
  bool found = false;
  DM_ID window = 0, name = 0, box = 0, arcMenu = 0, copyGroup = 0, keepSym = 0, flexMenu = 0,
        misc = 0, open = 0, save = 0, reset = 0, close = 0, status = 0;
  DM_ID dofBox[3]{}, scroll[3]{}, entry[3]{}, minLabel[3]{}, maxLabel[3]{}, minEntry[3]{},
      maxEntry[3]{}, copyMin[3]{}, copyMax[3]{};
};

// The module's whole state, one instance for the one window. A pick or a typed name fills joint,
// angle, lower and upper; the scroll bar, the entry or an arc changes angle[k]; Move sends all
// three angles to the kernel and corrects them from the answer. Angles and limits are in degrees,
// and index k is 0, 1, 2 for X, Y, Z.
struct State {
  Ids ids;
  long manikin = 0, joint = 0;
  int manikinGraph = 0;
  // SetCurrentJoint orders the limits so that lower is not above upper; an absent axis has both at
  // 0. The scroll and clamp arithmetic relies on that order.
  double angle[3]{}, lower[3]{}, upper[3]{};
  t3DDof limits{};
  // While this is false, joint, angle and the limits are leftovers of an earlier joint and must
  // not be used. The scroll bar, entry and arc handlers test it first.
  bool jointSet = false;
  bool modeRuns = false;
  // Posture to return to on Undo. It is null after the first move has handed it to the undo stack,
  // and stays null until PushUndo(true) or a new start of the mode takes another.
  tKvManState* saved = nullptr;
  // A move made since `saved` was taken (its step is still to come).
  bool movedSinceSaved = false;
  // The joint's name as the window shows it.
  std::string shownJoint;
  // The joints moved since the window opened, by their shown names in the
  // order first moved.
  std::vector<std::string> movedJoints;
  // Set while a move or a refresh runs. It makes KV_ReInitMoveJoint return at once, so an update
  // triggered by the window's own move cannot reload the joint in the middle of it.
  bool busy = false;
  // Two arcs per axis: 2k and 2k + 1 belong to axis k, so i / 2 gives the axis of arc i
  // throughout. The handle and graph number arrays below use the same index.
  int arcFlags[6]{};
  KDS_AnimArcHandle arc[6]{};
  int arcGraph[6]{};
  // Numbers start at 1 because 0 in arcGraph stands for no arc. They are not reused after an arc
  // is deleted.
  int nextArcGraph = 1;
  // Geometry from the last successful query. PickArc measures against it, so it has to describe
  // the arcs now on screen.
  tManAnimArcs arcs{};
  // Calls into the range editing. Each pointer may be null and is tested before use.
  tMoveJointRangeOps ranges{};
};
State g;

// Keeps each name once, at its first position, so moving one joint ten times gives one entry in
// the closing status line.
void NoteMoved(const std::string& joint) {
  if (joint.empty()) return;
  for (const std::string& j : g.movedJoints)
    if (j == joint) return;
  g.movedJoints.push_back(joint);
}

DM_ID Child(DM_ID root, const std::string& path) {
  return root ? BdmGetObjectID(0, root, path.c_str()) : 0;
}

void LookUpIds() {
  Ids& d = g.ids;
  // found is set only once the window itself exists. Until then every call tries again, so calling
  // this before the dialog is loaded does no harm.
  if (d.found) return;
  d.window = BdmGetObjectID(0, 0, kWindow);
  if (!d.window) return;
  d.found = true;
  d.name = Child(d.window, "ET_JointName");
  d.box = Child(d.window, "GB_Box");
  for (int k = 0; k < 3; ++k) {
    const std::string a(1, kAxes[k]);
    const std::string box = "GB_Box." + a + "_Box.";
    d.dofBox[k] = Child(d.window, "GB_Box." + a + "_Box");
    d.scroll[k] = Child(d.window, box + "SB_Angle" + a);
    d.entry[k] = Child(d.window, box + "ET_Angle" + a);
    d.minLabel[k] = Child(d.window, box + "ST_Min" + a);
    d.maxLabel[k] = Child(d.window, box + "ST_Max" + a);
    d.minEntry[k] = Child(d.window, box + "ET_Min" + a);
    d.maxEntry[k] = Child(d.window, box + "ET_Max" + a);
    d.copyMin[k] = Child(d.window, "GB_MinMaxCopyBtn.PB_JointCopyMin" + a);
    d.copyMax[k] = Child(d.window, "GB_MinMaxCopyBtn.PB_JointCopyMax" + a);
  }
  d.arcMenu = Child(d.window, "MT_AnimArcs");
  d.copyGroup = Child(d.window, "GB_MinMaxCopyBtn");
  d.keepSym = Child(d.window, "GB_Misc.CB_JointKeepSymetrical");
  d.flexMenu = Child(d.window, "GB_Misc.MT_Flexibility");
  d.misc = Child(d.window, "GB_Misc");
  d.open = Child(d.window, "PB_Open");
  d.save = Child(d.window, "PB_Save");
  d.reset = Child(d.window, "GB_Misc.PB_Reset");
  d.close = Child(d.window, "PB_Close");
  d.status = Child(d.window, "ST_Status");
}

void SetFlagsFromMode(int mode) {
  // Bit k of the mode switches both arcs of axis k. Mode 5 (binary 101) sets flags 0, 1, 4 and 5:
  // the arcs of X and Z, none for Y.
  for (int k = 0; k < 3; ++k) g.arcFlags[2 * k] = g.arcFlags[2 * k + 1] = (mode >> k) & 1;
}

// The arc mode of the option menu's active item.
void ReadArcMode() {
  const DM_ID menu = g.ids.arcMenu;
  if (!menu) return;
  const DM_Int item = BdmGetInteger(menu, DMA_activeitem, 0);
  // Without an active item, or with user data outside 0 to 7, the flags keep their former values.
  if (item < 1) return;
  const DM_Int mode = BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(item));
  if (mode >= 0 && mode <= 7) SetFlagsFromMode(static_cast<int>(mode));
}

std::string OneDecimal(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);
  // No "-0.0" for a value that rounds to zero.
  if (std::strcmp(text, "-0.0") == 0) return "0.0";
  return text;
}

void SetText(DM_ID object, const std::string& text) {
  if (object) BdmSetString(object, DMA_content, 0, text.c_str());
}
void SetLabel(DM_ID object, const std::string& text) {
  if (object) BdmSetString(object, DMA_text, 0, text.c_str());
}
void SetSensitive(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_sensitive, 0, on ? 1 : 0);
}
void SetVisible(DM_ID object, bool on) {
  if (object) BdmSetBoolean(object, DMA_visible, 0, on ? 1 : 0);
}
// The sliders' user attributes.
DM_Attribute CurValue() { return KV_GetUserAttribute(".curvalue"); }
void SetScrollValue(int k, int value) {
  const DM_ID sb = g.ids.scroll[k];
  // The attribute is looked up by name and may be missing, in which case the slider is left alone.
  if (sb && CurValue()) BdmSetInteger(sb, CurValue(), 0, value);
}
void SetScroll(int k, int value, int minimum, int maximum) {
  const DM_ID sb = g.ids.scroll[k];
  if (!sb) return;
  if (const DM_Attribute a = KV_GetUserAttribute(".minvalue")) BdmSetInteger(sb, a, 0, minimum);
  if (const DM_Attribute a = KV_GetUserAttribute(".maxvalue")) BdmSetInteger(sb, a, 0, maximum);
  // The value is set after both ends, so it is never written against the range of the previous
  // joint.
  SetScrollValue(k, value);
}

int ScrollPosition(int k) {
  const double span = g.upper[k] - g.lower[k];
  // Equal limits would divide by zero; the slider then stands at 0.
  if (span == 0) return 0;
  // Thousandths of the range, truncated. With limits -30 and 90 and an angle of 0 this is 30 / 120
  // * 1000 = 250; KV_MoveJointScroll turns 250 back into -30 * 0.75 + 90 * 0.25 = 0.
  return static_cast<int>((g.angle[k] - g.lower[k]) / span * 1000.0);
}

void ClearWindow() {
  const Ids& d = g.ids;
  SetText(d.name, "");
  for (int k = 0; k < 3; ++k) {
    SetScroll(k, 0, 0, 0);
    SetSensitive(d.dofBox[k], false);
    SetLabel(d.minLabel[k], "");
    SetLabel(d.maxLabel[k], "");
    SetText(d.entry[k], "");
    SetText(d.minEntry[k], "");
    SetText(d.maxEntry[k], "");
    SetSensitive(d.copyMin[k], false);
    SetSensitive(d.copyMax[k], false);
  }
}

int CallBoolRule(const char* rule, bool value) {
  DM_Value arg{};
  arg.type = DT_boolean;
  arg.value.boolean = value ? DM_TRUE : DM_FALSE;
  // Turns the toolkit's true for success into this module's 0 for success.
  return DM_CallRule(KV_GetDialogID(), rule, 1, &arg, nullptr) ? 0 : 1;
}

void Error(const char* owner, long number) {
  KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// ---- Arcs ------------------------------------------------------------------

bool AnyArc() {
  for (KDS_AnimArcHandle a : g.arc)
    if (a) return true;
  return false;
}

// The manikin and every drawn arc may be picked.
void RebuildFilter() {
  // Room for the manikin and six arcs, the most that can be entered. Raise it together with the
  // number of arcs.
  KDS_InputObject entries[7];
  int count = 0;
  if (void* record = KV_DisplayManikinRecord(g.manikinGraph))
    entries[count++] = KDS_InputObject{KV_SELECT_MANIKIN, record, 1};
  for (KDS_AnimArcHandle a : g.arc)
    if (a) entries[count++] = KDS_InputObject{KV_SELECT_OBJECT, a, KDS_PICK_ANIMARC};
  const KDS_InputObjectList filter{count, entries};
  KV_SelectSetSelectFilter(&filter);
}

void DeleteArc(int i) {
  if (!g.arc[i]) return;
  // The display may already have dropped the arc, so its existence is asked first. The handle and
  // the administration record are cleared in either case.
  if (KDS_AnimArc_Exist(g.arc[i])) KDS_AnimArc_Delete(&g.arc[i]);
  g.arc[i] = nullptr;
  KV_GraphAdminDeleteAnimArc(g.arcGraph[i]);
  g.arcGraph[i] = 0;
}

// Deletes every arc; whether one was drawn.
bool DeleteAllArcs() {
  // Asked before the loop, which clears the handles. Callers use the answer to redraw the
  // workspaces only when something disappeared.
  const bool any = AnyArc();
  for (int i = 0; i < 6; ++i) DeleteArc(i);
  return any;
}

// The arcs of the joint with the flags: 0 or 1; *changed when an arc was
// drawn, moved or taken away.
int UpdateJointArcs(const int* flags, long joint, long manikin, bool* changed) {
  *changed = false;
  bool any = false;
  // With no flag set the kernel is not asked at all, and the loop below only takes away what is
  // drawn.
  for (int i = 0; i < 6; ++i) any = any || flags[i];
  t3DAngle angles{};
  t3DPoint position{};
  if (any) {
    tManAnimArcs arcs{};
    if (KVS_CalcJointAnimArcs(manikin, joint, &arcs) != KVSERR_OK) return 1;
    if (KVS_GetBodyPointCoords(manikin, joint, &position) != KVSERR_OK) return 1;
    if (KVS_GetJointAngles(manikin, joint, &angles) != KVSERR_OK) return 1;
    // Stored only after all three queries succeeded. A failure before this leaves both the old
    // geometry and the drawn arcs as they were, so a pick still matches the screen.
    g.arcs = arcs;
  }
  bool madeOrDeleted = false;
  for (int i = 0; i < 6; ++i) {
    // An arc is wanted when its flag is set and the kernel calls it valid for this joint;
    // otherwise one still drawn from an earlier joint or mode is removed.
    if (!(any && flags[i] && g.arcs.arcValid[i])) {
      if (g.arc[i]) {
        DeleteArc(i);
        madeOrDeleted = *changed = true;
      }
      continue;
    }
    const tAnimArc& a = g.arcs.arc[i];
    const KDS_CircleDef circle{a.radius,
                               a.lowerAngle * kRad,
                               a.upperAngle * kRad,
                               {a.center.x, a.center.y, a.center.z},
                               {a.vector1.x, a.vector1.y, a.vector1.z},
                               {a.vector2.x, a.vector2.y, a.vector2.z}};
    // The first two arcs have their apex at their own centre, the other four at the joint's body
    // point.
    const double apex[3] = {i < 2 ? a.center.x : position.x, i < 2 ? a.center.y : position.y,
                            i < 2 ? a.center.z : position.z};
    // The arc's scale is shifted against the joint's by arcOffset. A joint angle of 20 with an
    // offset of 90 is marked at 110 degrees on the arc; KV_MoveJointArcAngleToJoint subtracts the
    // same offset when the arc is picked.
    const double current = (angles[i / 2] + g.arcs.arcOffset[i]) * kRad;
    if (g.arc[i] && KDS_AnimArc_Exist(g.arc[i])) {
      // An existing arc is updated in place and keeps its handle, so the pick filter stays valid
      // and need not be rebuilt.
      if (KDS_AnimArc_Update(g.arc[i], &circle, apex, current) != 0) return 1;
      *changed = true;
      continue;
    }
    KDS_AnimArcHandle handle = nullptr;
    if (KDS_AnimArc_Create(CM_GetConstColor(kArcColour[i / 2]), &circle, apex, current, &handle) !=
        0)
      return 1;
    g.arc[i] = handle;
    g.arcGraph[i] = g.nextArcGraph++;
    const tGAAnimArc record{i, g.arcGraph[i]};
    KV_GraphAdminInsertAnimArc(&record);
    madeOrDeleted = *changed = true;
  }
  // The filter lists arcs by handle, so it has to follow every creation and deletion. Outside the
  // mode the selection belongs to others and is left alone.
  if (madeOrDeleted && g.modeRuns) RebuildFilter();
  return 0;
}

int RedrawArcs() {
  // A macro that plays moves joints without their arcs.
  if (KV_MacroPlayMode()) return 0;
  bool changed = false;
  const int rc = UpdateJointArcs(g.arcFlags, g.joint, g.manikin, &changed);
  if (changed) UpdateExistingWorkspaces(KV_UPD_ANIMARCS);
  return rc;
}

// PerformMove's redraw: the arcs of the joint it moved when it is ours.
int RedrawAfterMove(long manikin, long joint) {
  // Moves of other joints or manikins leave the shown arcs untouched. This is installed by
  // KV_MoveJointInit and called back during the move step, so Move itself does not redraw arcs.
  if (!g.jointSet || manikin != g.manikin || joint != g.joint) return 0;
  bool changed = false;
  return UpdateJointArcs(g.arcFlags, joint, manikin, &changed);
}

// ---- Joint -----------------------------------------------------------------

long ActiveManikin() {
  long id = 0;
  // Gives 0 both for a failed query and for no active manikin; callers treat 0 as none.
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// The posture saved into the new record; a record whose save failed is
// dropped, so that no empty undo entry is made of it.
void SaveOrDrop() {
  if (KV_SaveManState(g.saved, KV_MS_POSTURE) == 0) return;
  KV_FreeManState(g.saved);
  // Freeing also leaves g.saved null, which the rest of the module reads as nothing to push. The
  // mode goes on without that undo step.
  MemFreeF2(&g.saved, __FILE__, __LINE__);
}

// The saved state to the undo stack; a new one is taken when `again`.
// Moves made since the saved state was taken leave their step; none leave
// none (an Undo chosen while the window is open then takes back the step
// before it).
int PushUndo(bool again) {
  // Example: the mode starts with posture A saved, and the first move hands A to the stack and
  // leaves saved null. Further moves of that joint find nothing to push. When another joint is
  // picked, this is skipped and posture B is saved below, so Undo goes back joint by joint.
  if (g.saved && (g.movedSinceSaved || KV_MoveJointMoved())) {
    KV_UseManStateForUndo(g.saved, kUndoLabel);
    // The stack has the record now; the pointer must be given up here or it would be freed or
    // pushed a second time.
    g.saved = nullptr;
  } else if (g.saved) {
    KV_FreeManState(g.saved);
    MemFreeF2(&g.saved, __FILE__, __LINE__);
  }
  g.movedSinceSaved = false;
  if (!again) return 0;
  g.saved = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!g.saved) {
    Error(kMain, 8);
    return 8;
  }
  SaveOrDrop();
  return 0;
}

void ClearJoint() {
  ClearWindow();
  if (g.ranges.clear) g.ranges.clear();
  // The workspaces are redrawn only if an arc was really on screen.
  if (DeleteAllArcs()) UpdateExistingWorkspaces(KV_UPD_ANIMARCS);
  g.jointSet = false;
}

int SetCurrentJoint(const char* given, bool pushUndo) {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  g.manikin = manikin;
  std::string name = given ? given : "";
  // Moves made so far belong to the joint still shown, so they are noted and their undo step
  // closed before shownJoint and joint are overwritten further down.
  if (KV_MoveJointMoved()) {
    g.movedSinceSaved = true;
    if (g.jointSet) NoteMoved(g.shownJoint);
    // A reselect or refresh passes false: the same joint is only reloaded, and its moves stay in
    // the open step.
    if (pushUndo)
      if (const int rc = PushUndo(true)) {
        KV_MoveJointResetMoved();
        return rc;
      }
    KV_MoveJointResetMoved();
  }
  long isJoint = 0, isStart = 0;
  if (KVS_IsJoint(manikin, name.c_str(), &isJoint) != KVSERR_OK) return 1;
  if (!isJoint) {
    // The name is tried as typed first and in capitals only when that is no joint, so names with
    // small letters keep working.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (KVS_IsJoint(manikin, name.c_str(), &isJoint) != KVSERR_OK) return 1;
  }
  if (isJoint && KVS_IsModelStart(manikin, name.c_str(), &isStart) != KVSERR_OK) return 1;
  // The model start counts as no joint here. An empty name clears the window silently, while any
  // other refused name also shows message 261. The result is 0 in both cases.
  if (!isJoint || isStart) {
    if (!name.empty()) Error(kWindow, 261);
    ClearJoint();
    return 0;
  }
  long kind = 0;
  char* other = nullptr;
  std::string shown = name;
  // The other name replaces the given one only when the lookup reports OF_GENERIC and that name is
  // not empty; otherwise the name that was accepted is shown.
  if (GenOrIndName(manikin, name.c_str(), MPM_JOINT, &kind, &other) == 0 && kind == OF_GENERIC &&
      other && *other)
    shown = other;
  if (other) StrFreeF2(&other, __FILE__, __LINE__);
  if (shown.size() > kShownNameLength) shown.resize(kShownNameLength);
  long joint = 0;
  t3DDof limits{};
  t3DAngle angles{};
  // All three queries come before the first change to the stored joint, so a failure here leaves
  // the previous joint, its limits and the window's fields in place.
  if (KVS_MapName2Id(manikin, MPM_JOINT, name.c_str(), &joint) != KVSERR_OK ||
      KVS_GetJointAngleLimits(manikin, joint, &limits) != KVSERR_OK ||
      KVS_GetJointAngles(manikin, joint, &angles) != KVSERR_OK)
    return 1;
  KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &g.manikinGraph);
  g.joint = joint;
  g.limits = limits;
  g.shownJoint = shown;
  const Ids& d = g.ids;
  SetText(d.name, shown);
  for (int k = 0; k < 3; ++k) {
    // Kept for absent axes too, because Move always passes three angles and an absent one must go
    // back unchanged.
    g.angle[k] = angles[k];
    const bool present = limits.dofExists[k] != 0;
    SetSensitive(d.copyMin[k], present);
    SetSensitive(d.copyMax[k], present);
    if (!present) {
      g.lower[k] = g.upper[k] = 0;
      SetScroll(k, 0, 0, 0);
      SetSensitive(d.dofBox[k], false);
      SetLabel(d.minLabel[k], "");
      SetLabel(d.maxLabel[k], "");
      SetText(d.entry[k], "");
      SetText(d.minEntry[k], "");
      SetText(d.maxEntry[k], "");
      continue;
    }
    SetSensitive(d.dofBox[k], true);
    // Orders the two limits whichever way round they arrive; a swapped pair would give a negative
    // span and break the range tests.
    g.lower[k] = std::fmin(limits.dofLimits[k][0], limits.dofLimits[k][1]);
    g.upper[k] = std::fmax(limits.dofLimits[k][0], limits.dofLimits[k][1]);
    SetText(d.entry[k], OneDecimal(g.angle[k]));
    SetLabel(d.minLabel[k], OneDecimal(g.lower[k]));
    SetLabel(d.maxLabel[k], OneDecimal(g.upper[k]));
    SetText(d.minEntry[k], OneDecimal(g.lower[k]));
    SetText(d.maxEntry[k], OneDecimal(g.upper[k]));
    // An axis can exist and still not be movable. Its angle and limits are then shown, but slider
    // and entry are locked.
    const bool movable = limits.dofMovable[k] != 0;
    SetSensitive(d.scroll[k], movable);
    SetSensitive(d.entry[k], movable);
    if (movable)
      SetScroll(k, ScrollPosition(k), 0, 1000);
    else
      SetScroll(k, 0, 0, 0);
  }
  g.jointSet = true;
  RedrawArcs();
  // Loading a joint is not a move; without the reset the next selection could push an undo step
  // for it.
  KV_MoveJointResetMoved();
  // Comes last, when the joint is fully set. The installed handler makes the range record current
  // without asking for a reselect, so it does not lead back into this function.
  if (g.ranges.jointSet) g.ranges.jointSet(manikin, joint);
  return 0;
}

int Move() {
  // The former value is restored instead of false, so a move inside an already busy section does
  // not end that section early.
  const bool was = g.busy;
  g.busy = true;
  const int rc = KV_MoveJointPerformMove(g.manikin, g.joint, g.angle[0], g.angle[1], g.angle[2]);
  g.busy = was;
  if (rc == 0) {
    // The first move since the state was taken is a step at once, so that
    // Undo is offered while the window stays open; the joint's later moves
    // belong to it.
    if (g.saved) {
      KV_UseManStateForUndo(g.saved, kUndoLabel);
      g.saved = nullptr;
    }
    g.movedSinceSaved = true;
    NoteMoved(g.shownJoint);
    // The body's ranges that tie joints together (the hamstrings across hip
    // and knee, the neck's joints together) may stop the joint short of the
    // angles asked for: the window shows where it stands.
    t3DAngle now = {0, 0, 0};
    if (KVS_GetJointAngles(g.manikin, g.joint, &now) == KVSERR_OK) {
      for (int k = 0; k < 3; ++k) {
        // Written as a negated test so that an angle that is not a number is skipped as well, and
        // differences within the tolerance do not disturb the entry or the slider.
        if (!(std::fabs(now[k] - g.angle[k]) > kEps)) continue;
        g.angle[k] = now[k];
        SetText(g.ids.entry[k], OneDecimal(g.angle[k]));
        SetScrollValue(k, ScrollPosition(k));
      }
    }
    // The move said, in place of the pick's prompt.
    char angles[3][32];
    for (int k = 0; k < 3; ++k) std::snprintf(angles[k], sizeof angles[k], "%.1f", g.angle[k]);
    KV_Statusline(kMovedStatus, MSG_PAR_STRING, g.shownJoint.c_str(), MSG_PAR_STRING, angles[0],
                  MSG_PAR_STRING, angles[1], MSG_PAR_STRING, angles[2], MSG_PAR_END);
  }
  return rc;
}

// The angle into the range as the scroll bar takes it.
double ClampAngle(int k, double angle) {
  // Values up to the tolerance of about 0.001 degrees outside a limit pass unchanged; anything
  // further out becomes the limit itself.
  if (angle < g.lower[k] - kEps) return g.lower[k];
  if (angle > g.upper[k] + kEps) return g.upper[k];
  return angle;
}

int EndMoveJointMode(int) {
  if (!g.modeRuns) return 0;
  // Cleared first, so a second call during the clean-up returns at once and the arcs deleted below
  // do not rebuild a filter.
  g.modeRuns = false;
  if (g.jointSet && KV_MoveJointMoved()) NoteMoved(g.shownJoint);
  // Must come before the moved flag is reset, because PushUndo uses that flag to decide between
  // pushing the saved posture and freeing it.
  PushUndo(false);
  KV_MoveJointResetMoved();
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  if (DeleteAllArcs()) UpdateExistingWorkspaces(KV_UPD_ANIMARCS);
  g.jointSet = false;
  // The flags are read back from the option menu, so the next joint starts with the arcs the menu
  // shows.
  LookUpIds();
  ReadArcMode();
  CallBoolRule("MoveJointChangeMenueState", true);
  SetVisible(g.ids.window, false);
  // What the window did stays said, in place of the pick's prompt.
  if (g.movedJoints.empty()) {
    KV_Statusline(1, 0);
  } else {
    std::string joints;
    // Gives the names in the order first moved, parted by a comma and a blank, with none in front
    // of the first.
    for (const std::string& j : g.movedJoints) joints += (joints.empty() ? "" : ", ") + j;
    KV_Statusline(kClosedAfterMovesStatus, MSG_PAR_STRING, joints.c_str(), MSG_PAR_END);
  }
  g.movedJoints.clear();
  return 0;
}

// The cursor's ray in world coordinates: the points of the pixel on the
// near and the far plane.
bool CursorRay(double* point, double* direction) {
  tAppCntxt* context = nullptr;
  if (KV_AppCntxtGet(&context) != 0 || !context || !context->workspace) return false;
  tWspContext* w = KV_WspOfInput(context->workspace);
  if (!w) return false;
  const int x = w->input.event.x, y = w->input.event.y;
  // A negative pixel position is taken as no usable cursor position.
  if (x < 0 || y < 0) return false;
  uint32_t nearZ = 0, farZ = 0;
  float a[3], b[3];
  if (KDS_Workst_Get_Z_Value(w->workstation, KDS_Z_NEAR, &nearZ) != 0 ||
      KDS_Workst_Get_Z_Value(w->workstation, KDS_Z_FAR, &farZ) != 0 ||
      KDS_Workst_Map_X_to_World(w->workstation, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                nearZ, a) != 0 ||
      KDS_Workst_Map_X_to_World(w->workstation, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                farZ, b) != 0)
    return false;
  for (int k = 0; k < 3; ++k) {
    point[k] = a[k];
    // Runs from the near to the far plane and is not normalized; callers may use it only as a
    // direction.
    direction[k] = b[k] - a[k];
  }
  return direction[0] != 0 || direction[1] != 0 || direction[2] != 0;
}

int PickArc(int i) {
  double point[3], direction[3];
  if (!CursorRay(point, direction)) return 1;
  double angle = 0;
  if (const int rc = KV_MoveJointAngleOnArc(&g.arcs.arc[i], point, direction, &angle)) return rc;
  const int k = i / 2;
  // Arc degrees become joint degrees within the limits, so a drag past the end of the range stops
  // at the limit.
  g.angle[k] = KV_MoveJointArcAngleToJoint(angle, g.arcs.arcOffset[i], g.lower[k], g.upper[k]);
  SetText(g.ids.entry[k], OneDecimal(g.angle[k]));
  SetScrollValue(k, ScrollPosition(k));
  return Move();
}

void UpdateByAnalysis(int) { KV_ReInitMoveJoint(); }
// Only removes the arcs; it asks for no redraw, and joint and mode stay as they are.
void ClearAll(void*) { DeleteAllArcs(); }

// Temporary store objects of an arc pick, deleted with the object.
struct TempObject {
  unsigned long id = 0;
  char* name = nullptr;
  bool archived = false;
  ~TempObject() {
    if (archived) KGS_GtmpArchDeleteObject(id);
    if (name) {
      KGS_DeleteByName(name);
      StrFreeF2(&name, __FILE__, __LINE__);
    }
  }
  bool Make(const kvs_geometry_object& record, const char* wanted) {
    long changed = 0;
    unsigned long local = 0;
    // The store returns the name it really used. Deletion goes by that one, not by the wanted
    // name.
    if (KGS_Create(record.type, KV_GetDefaultLayer(1), wanted, &changed, &local, &id, &name) != 0)
      return false;
    if (KGS_SetData(id, &record) != 0) return false;
    archived = KGS_GtmpArchAddGeomObject(record.type, id) >= 0;
    return archived;
  }
};

}  // namespace

extern "C" {

int KV_MoveJointAngleOnArc(const tAnimArc* arc, const double* point, const double* direction,
                           double* angle) {
  if (!arc || !point || !direction || !angle) return 1;
  kvs_geometry_object line{};
  line.type = GT_LINE;
  line.data.line.p1 = {point[0], point[1], point[2]};
  // The second point carries the direction of the ray, not another point on it.
  line.data.line.p2 = {direction[0], direction[1], direction[2]};
  kvs_geometry_object circle{};
  circle.type = GT_CIRCLE;
  circle.data.circle.radius = arc->radius;
  circle.data.circle.startAngle = arc->lowerAngle * kRad;
  circle.data.circle.endAngle = arc->upperAngle * kRad;
  circle.data.circle.center = arc->center;
  circle.data.circle.majorAxis = arc->vector1;
  circle.data.circle.minorAxis = arc->vector2;
  TempObject ray, curve;
  // If only the ray could be made, leaving here still deletes it through its destructor.
  if (!ray.Make(line, "#KV#_MoveJointRay") || !curve.Make(circle, "#KV#_MoveJointArc")) return 54;
  double dx, dy, dz, distance, pa[3], pb[3];
  unsigned long pointA = 0, pointB = 0;
  if (KGS_GtmpArchCompDistance(ray.id, curve.id, 0, &dx, &dy, &dz, &distance, &pointA, &pointB,
                               &pa[0], &pa[1], &pa[2], &pb[0], &pb[1], &pb[2]) != 0)
    return 1;
  // The distance call leaves its two foot points as objects in the store. They are not covered by
  // TempObject and have to be deleted here.
  KGS_GtmpArchDeleteObject(pointA);
  KGS_GtmpArchDeleteObject(pointB);
  // Vector from the arc's centre to the point of the arc nearest to the ray, expressed below
  // through the arc's two axis vectors.
  const double d[3] = {pb[0] - arc->center.x, pb[1] - arc->center.y, pb[2] - arc->center.z};
  const double u[3] = {arc->vector1.x, arc->vector1.y, arc->vector1.z};
  const double v[3] = {arc->vector2.x, arc->vector2.y, arc->vector2.z};
  // d = m u + l v in the two coordinates with the largest determinant.
  int r = 0, s = 1;
  double best = 0;
  // Two coordinates are enough for the two unknowns. Taking the pair with the largest determinant
  // avoids dividing by nearly zero when the arc is seen edge-on along one axis; if all three are 0
  // the vectors span no plane and there is no angle.
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      const double det = u[a] * v[b] - u[b] * v[a];
      if (std::fabs(det) > std::fabs(best)) best = det, r = a, s = b;
    }
  if (best == 0) return 1;
  const double m = (d[r] * v[s] - d[s] * v[r]) / best;
  const double l = (u[r] * d[s] - u[s] * d[r]) / best;
  double t;
  // atan covers only -90 to 90, so the half with negative m gets 180 added and the result lies
  // between -90 and 270. For m = -1 and l = -1, atan(1) is 45 and the angle is 225; for m = 1 and
  // l = -1 it is -45.
  if (m > 0)
    t = l == 0 ? 0 : std::atan(l / m) / kRad;
  else if (m == 0)
    t = l < 0 ? -90 : 90;
  else
    t = l == 0 ? 180 : std::atan(l / m) / kRad + 180;
  *angle = t;
  return 0;
}

double KV_MoveJointArcAngleToJoint(double angle, double offset, double lower, double upper) {
  angle -= offset;
  // Brings the angle back to a half turn either way, adding or taking one full turn at most. An
  // arc angle of 225 with offset 0 becomes -135, which a range of -150 to 10 then accepts;
  // unwrapped it would be cut to 10.
  if (angle < -180.00001745329)
    angle += 360;
  else if (angle > 180.00001745329)
    angle -= 360;
  if (angle < lower - kEps) return lower;
  if (angle > upper + kEps) return upper;
  return angle;
}

int KV_MoveJointSelectInit(int mode) {
  // When the mode is restarted while running, the list is kept, since EndMoveJointMode below still
  // needs it for the closing status line and clears it itself.
  if (!g.modeRuns) g.movedJoints.clear();
  g.jointSet = false;
  KV_MoveJointResetMoved();
  // The range editing may refuse the start; this is asked before window, selection or undo state
  // are touched.
  if (g.ranges.start)
    if (const int rc = g.ranges.start(mode)) return rc;
  LookUpIds();
  ReadArcMode();
  const long manikin = ActiveManikin();
  if (!manikin) {
    Error(kMain, 10);
    return 10;
  }
  g.manikin = manikin;
  g.manikinGraph = 0;
  KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &g.manikinGraph);
  // Ends a running session before a new posture is saved, so its undo step is settled and its
  // saved record is not overwritten.
  if (g.modeRuns) EndMoveJointMode(0);
  if (g.saved) PushUndo(false);
  g.saved = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!g.saved) {
    Error(kMain, 8);
    return 8;
  }
  SaveOrDrop();
  KV_SelectInit();
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  KV_SelectSetWorkFunc(KV_MoveJointPick);
  KV_SelectSetCancelFunc(EndMoveJointMode);
  g.modeRuns = true;
  RebuildFilter();
  // Undo stays offered: chosen while the window is open, it ends the mode
  // (the moves made so far become their step) and takes that step back.
  KV_Statusline(5, 0);
  CallBoolRule("MoveJointChangeMenueState", false);
  ClearWindow();
  // The range controls need both mode 1 and an expert user; everyone else gets the plain
  // move-joint window, even when mode 1 is asked for.
  const bool flexibility = mode == 1 && KV_OptionsAmIExpertUser();
  const Ids& d = g.ids;
  if (d.window) {
    DM_ID title =
        BdmGetObjectID(0, 0, flexibility ? "TX_KV_FlexibilityTitle" : "TX_KV_MoveJointTitle");
    char* text = title ? BdmGetString(title, DMA_text, 0) : nullptr;
    if (text) BdmSetString(d.window, DMA_title, 0, text);
  }
  for (int k = 0; k < 3; ++k) {
    SetVisible(d.minEntry[k], flexibility);
    SetVisible(d.maxEntry[k], flexibility);
  }
  for (DM_ID o : {d.copyGroup, d.keepSym, d.flexMenu, d.misc, d.save, d.open, d.reset, d.status})
    SetVisible(o, flexibility);
  CallBoolRule("MoveJointMaskState", flexibility);
  SetVisible(d.window, true);
  return 0;
}

int KV_MoveJointSelectCancel() { return EndMoveJointMode(0); }

int KV_MoveJointSetJoint(const char* name) { return SetCurrentJoint(name, true); }

int KV_MoveJointReselect(const char* name) { return SetCurrentJoint(name, false); }

// Without a joint this succeeds and does nothing, so the range editing may call it at any time.
int KV_MoveJointRedrawArcs() { return g.jointSet ? RedrawArcs() : 0; }

int KV_MoveJointScroll(int dof) {
  if (dof < 1 || dof > 3 || !g.jointSet) return 1;
  const int k = dof - 1;
  const DM_Int position =
      g.ids.scroll[k] && CurValue() ? BdmGetInteger(g.ids.scroll[k], CurValue(), 0) : 0;
  // Weighted so that the ends give the limits exactly.
  const double f = static_cast<double>(position) / 1000.0;
  const double angle = g.lower[k] * (1.0 - f) + g.upper[k] * f;
  // The weighted value already lies in the range for positions 0 to 1000; the clamp catches
  // positions outside it.
  g.angle[k] = ClampAngle(k, angle);
  SetText(g.ids.entry[k], OneDecimal(g.angle[k]));
  return Move();
}

int KV_MoveJointETChanged(int field) {
  // Fields 11 to 13 and 21 to 23 are the limit entries and go to the range editing; only 1 to 3
  // are the angles handled below.
  if ((field >= 11 && field <= 13) || (field >= 21 && field <= 23))
    return g.ranges.limitEntry ? g.ranges.limitEntry(field) : 0;
  if (field < 1 || field > 3 || !g.jointSet) return 1;
  const int k = field - 1;
  const DM_ID entry = g.ids.entry[k];
  char* text = entry ? BdmGetString(entry, DMA_content, 0) : nullptr;
  double value = 0;
  int error = 0;
  if (!text || StrToDouble(text, &value) != 0 || !std::isfinite(value))
    error = 43;
  else if (value < g.lower[k] - kEps || value > g.upper[k] + kEps)
    error = 371;
  if (error) {
    // The entry goes back to the angle in force, so after the message the window again shows the
    // real posture.
    SetText(entry, OneDecimal(g.angle[k]));
    Error(kWindow, error);
    return error;
  }
  // The entry shows one decimal, but the full value is used: 12.34 is shown as 12.3 and moved to
  // as 12.34.
  SetText(entry, OneDecimal(value));
  if (value == g.angle[k]) return 0;
  g.angle[k] = value;
  SetScrollValue(k, ScrollPosition(k));
  return Move();
}

int KV_MoveJointSetArcFlags(int mode) {
  if (mode < 0 || mode > 7) return 1;
  // Stored even without a joint, so the next joint set is drawn with these flags unless the menu
  // is read again first.
  SetFlagsFromMode(mode);
  if (!g.jointSet) return 0;
  return RedrawArcs() ? 1 : 0;
}

int KV_MoveJointPick(KDS_InputList* selected) {
  if (!ActiveManikin()) {
    Error(kMain, 10);
    return 10;
  }
  if (!selected) return 3;
  if (selected->count < 1 || !selected->first) return 0;
  const KDS_InputElem& e = *selected->first;
  if (e.kind == KV_SELECT_MANIKIN) {
    const char* name = e.payload.manikin.name;
    if (!name) return 3;
    long isStart = 0;
    // Picking the model start is ignored without a message; the same name typed in would give 261
    // and clear the window.
    if (KVS_IsModelStart(ActiveManikin(), name, &isStart) == KVSERR_OK && isStart) return 0;
    // The range record is switched before the joint. A name that is no joint comes back as 0 from
    // the installed handler, so SetCurrentJoint reports it once.
    if (g.ranges.refresh)
      if (const int rc = g.ranges.refresh(name, 0)) return rc;
    return SetCurrentJoint(name, true);
  }
  if (e.kind == KV_SELECT_OBJECT && g.jointSet)
    for (int i = 0; i < 6; ++i)
      if (g.arc[i] && g.arc[i] == e.payload.animArc.handle) return PickArc(i);
  return 0;
}

int KV_MoveJointInit() {
  KV_MoveJointInstallRanges();
  KV_MoveJointSetArcRedraw(RedrawAfterMove);
  KV_AddUpdateFunction(kWindow, 8483, UpdateByAnalysis);
  return KV_RegisterClearAllCallback(ClearAll, nullptr);
}

int KV_MoveJointInitIDs() {
  LookUpIds();
  ReadArcMode();
  return 0;
}

int KV_ReInitMoveJoint() {
  // Moves made by this window raise updates too; Move has already set the new angles, so those are
  // skipped.
  if (g.busy) return 0;
  LookUpIds();
  char* text = g.ids.name ? BdmGetString(g.ids.name, DMA_content, 0) : nullptr;
  const std::string name = text ? text : "";
  // Nothing to refresh while no joint is shown, which is also the case after the mode has ended.
  if (name.empty() || !g.jointSet) return 0;
  g.busy = true;
  const bool moved = KV_MoveJointMoved() != 0;
  if (g.ranges.refresh && g.ranges.refresh(name.c_str(), 0) != 0) {
    g.busy = false;
    // If the range record cannot be refreshed, the joint is not reloaded; busy has to be cleared
    // on this way out as well.
    return 0;
  }
  SetCurrentJoint(name.c_str(), false);
  if (moved) KV_MoveJointResetMoved();
  g.busy = false;
  return 0;
}

int KV_MoveJointUpdateGraphics() {
  // Reloads angles and limits first, so the arcs are drawn from current values. If the shown joint
  // is not on the active manikin afterwards, its arcs are removed.
  KV_ReInitMoveJoint();
  if (g.jointSet && g.manikin == ActiveManikin()) return RedrawArcs();
  if (DeleteAllArcs()) UpdateExistingWorkspaces(KV_UPD_ANIMARCS);
  return 0;
}

int KV_MoveJointDeleteGraphics() {
  if (DeleteAllArcs()) UpdateExistingWorkspaces(KV_UPD_ANIMARCS);
  return 0;
}

void KV_MoveJointSetRangeOps(const tMoveJointRangeOps* ops) {
  // The table is copied, so the caller's need not live on; null takes all range calls out again.
  g.ranges = ops ? *ops : tMoveJointRangeOps{};
}

void KV_MoveJointGetInfo(tMoveJointInfo* info) {
  if (!info) return;
  *info = tMoveJointInfo{};
  info->jointSet = g.jointSet ? 1 : 0;
  info->manikin = g.manikin;
  info->joint = g.joint;
  for (int k = 0; k < 3; ++k) {
    info->angle[k] = g.angle[k];
    info->lower[k] = g.lower[k];
    info->upper[k] = g.upper[k];
  }
  for (int i = 0; i < 6; ++i) {
    info->arcFlags[i] = g.arcFlags[i];
    // The handles still belong to this module and end with the next deletion of the arcs; callers
    // may look at them but not delete them.
    info->arc[i] = g.arc[i];
    if (g.arc[i]) ++info->arcCount;
  }
  info->modeRuns = g.modeRuns ? 1 : 0;
}

// Points into the module's state: the contents change with the next successful arc query and stay
// in place after the arcs are deleted.
const tManAnimArcs* KV_MoveJointArcData() { return &g.arcs; }

}  // extern "C"
