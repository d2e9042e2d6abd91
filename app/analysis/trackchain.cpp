/*
 * Runs a session of picking and dragging on a Module and binds one Module, g, to the single track
 * chain. Start installs the selection; Pick takes the joint, then the point, has the chain defined
 * and lets StartTracking replace the selection by Press, Motion and Release. Press keeps the
 * point's depth, DragTo turns mouse positions into world positions at that depth, and the drag
 * step moves the kernel's chain and calls AfterDragStep. Ok, Cancel, Close and Update leave
 * through End. The block holds the posture from before the drags and serves both Cancel and undo.
 */
#include "app/analysis/trackchain.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/analysis/trackchain_engine.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/geometry/manlights.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "app/toolkit/trackview.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdspick.h"
#include "graphic/kdsworkstmap.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace trackchain {
namespace {

// Rows of the macro command table.
constexpr int kRecGetKorvelID = 56, kRecGetJointID = 57, kRecGetBodyPointID = 58;
constexpr int kRecDragChain = 53, kRecDefineDragChain = 54;

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

void Msg(const char* owner, long number) {
  KV_MessageModule(owner, "MP", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// Calls the window's mask rule with 1 or 0. If the call fails, the error codes are read until none
// is left and then dropped, and the session goes on.
void Rule(const Module& m, bool value) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = value ? 1 : 0;
  DM_Value result{};
  result.type = DT_integer;
  if (!DM_CallRule(KV_GetDialogID(), m.rule, 1, &arg, &result)) {
    DM_ErrorCode codes[16];
    while (DM_QueryError(codes, 16, 0)) {
    }
  }
}

// Declared ahead because ExitHandler needs Of, and Of recognises the mode by the address of
// ExitHandler.
Module* Of(tAppCntxt* c);

// The drag's mode ends with the interaction that replaces it.
int ExitHandler(tAppCntxt* c) {
  Module* m = Of(c);
  return m ? m->close() : 0;
}

// The module is taken from modeData only while exitMode is this engine's handler; under another
// mode modeData belongs to that mode and the cast would be wrong.
Module* Of(tAppCntxt* c) {
  return c && c->exitMode == ExitHandler ? static_cast<Module*>(c->modeData) : nullptr;
}

void ClearHandlers(tAppCntxt* c) {
  c->pressLeft = c->releaseLeft = nullptr;
  c->pressRight = c->releaseRight = nullptr;
  c->pressMiddle = c->releaseMiddle = nullptr;
  c->motion = nullptr;
  c->exitMode = nullptr;
  c->modeData = nullptr;
}

std::string Take(char* text) {
  std::string s = text ? text : "";
  if (text) StrFreeF2(&text, __FILE__, __LINE__);
  return s;
}

std::string DisplayName(long manikin, const char* picked, long mapType) {
  long kind = 0;
  char* other = nullptr;
  GenOrIndName(manikin, picked, mapType, &kind, &other);
  const std::string name = Take(other);
  // The picked name is shown when no other name is found.
  return name.empty() ? std::string(picked ? picked : "") : name;
}

void SetField(const Module& m, const char* field, const std::string& text) {
  if (DM_ID f = KV_FindObject((std::string(m.window) + "." + field).c_str()))
    KV_SetStringNoRule(f, DMA_content, 0, text.c_str());
}

void SetFilter(const Module& m, int mask) {
  KDS_InputObject entry{};
  KDS_InputObjectList filter{0, &entry};
  // Without a display record the filter is passed on with a count of 0.
  if (void* record = m.graph ? KV_DisplayManikinRecord(m.graph) : nullptr) {
    entry = KDS_InputObject{KV_SELECT_MANIKIN, record, mask};
    filter.count = 1;
  }
  KV_SelectSetSelectFilter(&filter);
}

// Opens the picking of a joint on the manikin active now, with the mask rule switched to 0 until
// End or EndDrag sets it back to 1. The posture is not saved here, because Init needs that and
// ReInit must not do it.
int Start(Module& m) {
  const long man = ActiveManikin();
  if (!man) {
    Msg("W_KV_Main", 10);
    return 10;
  }
  m.manikin = man;
  m.graph = 0;
  KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &m.graph);
  KV_SelectInit();
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  KV_SelectSetWorkFunc(m.pick);
  KV_SelectSetCancelFunc(m.cancelPick);
  SetFilter(m, 1);
  Rule(m, false);
  m.state = kJoint;
  KV_Statusline(5, MSG_PAR_END);
  return 0;
}

int EndDrag(Module& m) {
  // A session that ends in the middle of a drag gets no Release, so the change is noted here;
  // otherwise Ok would make no undo step for it.
  if (m.state == kDragging) {
    m.modified = true;
    m.state = kDefined;
  }
  tAppCntxt* c = nullptr;
  // Every Module installs the same ExitHandler, so the module itself is compared as well; handlers
  // of another chain or mode stay in place.
  if (KV_AppCntxtGet(&c) == 0 && Of(c) == &m) ClearHandlers(c);
  Rule(m, true);
  if (KVS_EndDragLinkChain(m.manikin, AS_END) != KVSERR_OK) {
    Msg("W_KV_Main", 70);
    return 70;
  }
  return 0;
}

int End(Module& m) {
  // Leaving a mode can lead back here through the module's close function; the flag lets the inner
  // call return at once.
  if (m.ending) return 0;
  m.ending = true;
  if (m.state == kJoint || m.state == kPoint || m.state == kCollect) {
    // The cancel function is cleared before KV_SelectInit below, since for the track chain it is
    // KV_TrackChainClose and would start a second close.
    KV_SelectSetWorkFunc(nullptr);
    KV_SelectSetCancelFunc(nullptr);
    Rule(m, true);
  } else if (m.state == kDefined || m.state == kDragging) {
    // A failure to end the chain has shown its message 70 already; the session is closed all the
    // same.
    EndDrag(m);
  } else {
    Rule(m, true);
  }
  KV_Statusline(1, MSG_PAR_END);
  KV_SelectInit();
  m.state = kEnded;
  KV_DeleteLastHighLightedManikinChain();
  m.ending = false;
  return 0;
}

// KV_FreeManState releases what the block holds and MemFreeF2 the block itself, so both are
// needed, in this order.
void FreeBlock(Module& m) {
  if (!m.block) return;
  KV_FreeManState(m.block);
  MemFreeF2(reinterpret_cast<void**>(&m.block), __FILE__, __LINE__);
  m.block = nullptr;
}

// A copy of the block handed to undo; 8 without memory.
int BlockToUndo(Module& m, const char* text) {
  // Without a saved posture there is nothing to undo, which is no error. Otherwise undo gets its
  // own copy, and the module's block stays usable for Cancel.
  if (!m.block) return 0;
  auto* copy = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!copy) return 8;
  *copy = tKvManState{};
  if (KV_CopyManState(m.block, copy) != 0) {
    MemFreeF2(reinterpret_cast<void**>(&copy), __FILE__, __LINE__);
    return 8;
  }
  KV_UseManStateForUndo(copy, text);
  return 0;
}

int UpdateDisplay(Module& m) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(m.manikin), &graph) != 0) return 1;
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  return record && KDS_Manikin_Update(record) == 0 ? 0 : 1;
}

tWspContext* Workspace(tAppCntxt* c) {
  return c && c->workspace ? KV_WspOfInput(c->workspace) : nullptr;
}

int DragTo(Module& m, tWspContext* w, int x, int y) {
  // Holds the mouse inside the workspace: at a width of 800, x = 850 becomes 799 and x = -5
  // becomes 0. With a width of 0 the result is 0, because the lower bound is applied last.
  x = std::max(0, std::min(x, w->clientWidth - 1));
  y = std::max(0, std::min(y, w->clientHeight - 1));
  float world[3];
  if (KDS_Workst_Map_X_to_World(w->workstation, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                m.depth, world) != 0)
    return 1;
  return m.dragStep(m.manikin, world[0], world[1], world[2]);
}

// Ends the drag but not the chain: the state goes back to kDefined, so another press can drag the
// same point again.
int Release(tAppCntxt* c) {
  Module* m = Of(c);
  if (!m) return 0;
  c->motion = nullptr;
  m->modified = true;
  m->state = kDefined;
  return 0;
}

int Motion(tAppCntxt* c) {
  Module* m = Of(c);
  tWspContext* w = Workspace(c);
  if (!m || !w) return 0;
  // With bit 0x1 of the event state clear, the movement counts as a release. A release that never
  // reached the workspace therefore cannot leave the point hanging on the mouse.
  if (!(w->input.event.state & 0x1)) return Release(c);
  return DragTo(*m, w, w->input.event.x, w->input.event.y);
}

int Press(tAppCntxt* c) {
  Module* m = Of(c);
  tWspContext* w = Workspace(c);
  if (!m || !w) return 3;
  if (!ActiveManikin()) {
    // With manikin 0, Ok and Cancel neither file nor restore a posture.
    m->manikin = 0;
    return 10;
  }
  t3DPoint p{};
  if (KVS_GetBodyPointCoords(m->manikin, m->point, &p) != KVSERR_OK) return 23;
  const float world[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                          static_cast<float>(p.z)};
  uint32_t x = 0, y = 0, z = 0;
  // Only the depth of the mapped point is kept. DragTo pairs it with the mouse's x and y, so it
  // must be stored before the first step; the point then moves in the plane it lay in when the
  // button went down.
  if (KDS_Workst_Map_World_to_X(w->workstation, world, &x, &y, &z) != 0) return 23;
  m->depth = z;
  c->motion = Motion;
  m->state = kDragging;
  return DragTo(*m, w, w->input.event.x, w->input.event.y);
}

}  // namespace

// Replaces the posture held in the block. An existing block is used again: its contents are
// released, then it is set to empty before the new save fills it.
int SaveBlock(Module& m) {
  if (m.block) {
    KV_FreeManState(m.block);
  } else {
    m.block = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
    if (!m.block) return 8;
  }
  *m.block = tKvManState{};
  return KV_SaveManState(m.block, KV_MS_POSTURE);
}

int StartTracking(Module& m) {
  tAppCntxt* c = nullptr;
  if (KV_AppCntxtGet(&c) != 0) return 3;
  // Must come before the old mode is left, as the cancel function would otherwise close the
  // session that is just about to drag.
  KV_SelectSetCancelFunc(nullptr);
  // Ends a view movement that may still be running under the middle button before its handlers are
  // replaced.
  if (c->releaseMiddle) c->releaseMiddle(c);
  // The selection leaves (its cancel function is gone).
  if (tAppCntxtFunc leave = c->exitMode) leave(c);
  // Copied after the old mode has left, so the record carries the context as that mode leaves it
  // and only the fields set below differ.
  tAppCntxt record = *c;
  record.pressLeft = Press;
  record.releaseLeft = Release;
  record.pressMiddle = KV_TrackViewInit;
  record.releaseMiddle = KV_TrackViewDeInit;
  record.pressRight = record.releaseRight = nullptr;
  record.motion = nullptr;
  record.exitMode = ExitHandler;
  record.modeData = &m;
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(3, &cursor) == 0) record.cursor = cursor;
  return KV_AppCntxtSet(&record);
}

// Records the lookups of manikin, joint and body point by name before the definition that takes
// their identifiers. A name that cannot be found is recorded as an empty string; both strings are
// freed once the lines are written.
void RecordDefinition(long manikin, long joint, long point) {
  if (!KV_MacroRecordMode()) return;
  char* jointName = nullptr;
  char* pointName = nullptr;
  KVS_MapId2Name(manikin, MPM_JOINT, joint, OF_INDIVIDUAL_PREFERED, &jointName);
  KVS_MapId2Name(manikin, MPM_BODYPOINT, point, OF_INDIVIDUAL_PREFERED, &pointName);
  KV_MacroRecordCommand(kRecGetKorvelID, manikin);
  KV_MacroRecordCommand(kRecGetJointID, manikin, jointName ? jointName : "");
  KV_MacroRecordCommand(kRecGetBodyPointID, manikin, pointName ? pointName : "");
  KV_MacroRecordCommand(kRecDefineDragChain, manikin, joint, point);
  Take(jointName);
  Take(pointName);
}

int AfterDragStep(Module& m, long manikin, double x, double y, double z) {
  // The module's update function is registered for mask 1, the value KV_UpdateAnalysis gets below.
  // While busy is set, Update ignores the call; without it, a drag step could close its own
  // window.
  m.busy = true;
  m.manikin = manikin;
  if (UpdateDisplay(m) != 0) {
    m.busy = false;
    return 1;
  }
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  m.busy = false;
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kRecDragChain, manikin, x, y, z);
  // In playback each step becomes its own undo step, from the block that
  // KV_TrackChainToWorldCoords saved just before it. In a mouse drag the undo step waits for Ok.
  if (KV_MacroPlayMode()) return BlockToUndo(m, m.playUndo);
  return 0;
}

int Init(Module& m) {
  if (!m.registered) {
    m.registered = true;
    KV_AddUpdateFunction(m.window, 1, m.update);
  }
  if (const int rc = Start(m)) return rc;
  // This is the posture that Cancel returns to until an Ok with changes replaces it.
  if (m.manikin > 0) return SaveBlock(m);
  return 0;
}

// Picks a new joint without saving the posture, so Cancel still goes back behind the earlier
// drags. The flag is set before Start because a Close running meanwhile reads it and leaves the
// window visible.
int ReInit(Module& m) {
  m.reinit = true;
  const int rc = Start(m);
  if (rc == 0) m.reinit = false;
  return rc;
}

int Cancel(Module& m) {
  // The kernel's chain is ended before the posture is put back.
  End(m);
  if (m.manikin > 0 && m.block) {
    // If restoring fails the block is kept and its code returned; it is freed only after success.
    if (const int rc = KV_RestoreManState(m.block, KV_MS_POSTURE)) return rc;
    FreeBlock(m);
    if (UpdateDisplay(m) != 0) return 1;
  }
  m.busy = true;
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  m.busy = false;
  return 0;
}

int Ok(Module& m) {
  End(m);
  // Several drags since the last Ok make one undo step, because the block still holds the posture
  // before the first of them. SaveBlock then takes the present posture as the new one for Cancel.
  // Without a drag nothing is filed.
  if (m.manikin > 0 && m.modified) {
    if (BlockToUndo(m, "TX_KV_TrackChain") != 0) return 8;
    m.modified = false;
    return SaveBlock(m);
  }
  return 0;
}

// Closing accepts the drags as Ok does and does not take them back. If Ok fails, the window stays
// open.
int Close(Module& m) {
  if (const int rc = Ok(m)) return rc;
  if (!m.reinit)
    if (DM_ID w = KV_FindObject(m.window)) BdmSetBoolean(w, DMA_visible, 0, 0);
  return 0;
}

int Update(Module& m) {
  // Changes made by the module itself, marked by busy, and calls after the end are ignored. Any
  // other call hides the window and ends the session without filing or restoring a posture.
  if (m.busy || m.state == kEnded) return 0;
  if (DM_ID w = KV_FindObject(m.window)) BdmSetBoolean(w, DMA_visible, 0, 0);
  return End(m);
}

int Pick(Module& m, KDS_InputList* selected) {
  // A null list does not stand for a pick: the multi chain defines its chain on it, provided its
  // state is already kDefined; otherwise the result is 3.
  if (!selected) return m.multi && m.state == kDefined ? m.defineChain(m) : 3;
  const KDS_InputElem* e = selected->first;
  if (m.state == kJoint) {
    // Anything but a named joint is ignored with 0, and the selection goes on waiting for one.
    if (!e || !KV_Pick_IsManJointSel(e) || !e->payload.manikin.name) return 0;
    m.points.clear();
    long id = -1;
    const char* name = e->payload.manikin.name;
    if (KVS_MapName2Id(m.manikin, MPM_JOINT, name, &id) != KVSERR_OK) {
      Msg("W_KV_Main", 23);
      return 23;
    }
    m.joint = id;
    m.state = kPoint;
    KV_Statusline(6, MSG_PAR_END);
    SetField(m, "ET_JointPoint", DisplayName(m.manikin, name, MPM_JOINT));
    KV_HighLightManikinChain(m.manikin, id, 0);
    // From here on the filter asks for the manikin's points instead of its joints.
    SetFilter(m, KV_Pick_GetManAllPts(m.manikin, 2));
    return 0;
  }
  if (m.state != kPoint && !(m.multi && m.state == kCollect)) return 0;
  if (!e || !KV_Pick_IsManPointSel(e) || !e->payload.manikin.name) return 0;
  const char* name = e->payload.manikin.name;
  long id = -1;
  if (KVS_MapName2Id(m.manikin, MPM_BODYPOINT, name, &id) != KVSERR_OK) {
    Msg("W_KV_Main", 23);
    return 23;
  }
  const std::string shown = DisplayName(m.manikin, name, MPM_BODYPOINT);
  if (m.state == kCollect) {
    if (static_cast<int>(m.points.size()) >= kMaxPoints) return 0;
    if (DM_ID lb = KV_FindObject((std::string(m.window) + ".LB_FixedBodyPoints").c_str())) {
      // points[0] is the dragged point and is not listed, so the size before the push is the item
      // number: the first fixed point finds a size of 1 and becomes item 1. The limit of 20 thus
      // leaves room for 19 fixed points.
      const int count = static_cast<int>(m.points.size());
      BdmSetInteger(lb, DMA_itemcount, 0, count);
      BdmSetString(lb, DMA_content, static_cast<DM_UInt>(count), shown.c_str());
    }
    m.points.push_back(id);
    return 0;
  }
  m.point = id;
  SetField(m, "ET_BodyPoint", shown);
  if (m.multi) {
    m.points.assign(1, id);
    m.state = kCollect;
    if (DM_ID b = KV_FindObject((std::string(m.window) + ".PB_StopSelection").c_str()))
      BdmSetBoolean(b, DMA_sensitive, 0, 1);
    std::printf("now select body-points to fix, press stop-button to start dragging\n");
    return 0;
  }
  // After a failure the state is still kPoint, so another body point can be picked.
  if (m.defineChain(m) != 0) {
    Msg("W_KV_Main", 69);
    return 69;
  }
  m.state = kDefined;
  StartTracking(m);
  KV_StatuslineModule("MP", 7, MSG_PAR_END);
  return 0;
}

void Reset(Module& m) {
  FreeBlock(m);
  m.manikin = m.joint = m.point = 0;
  m.graph = 0;
  m.state = kEnded;
  // With registered false, the next Init adds the update function again.
  m.modified = m.reinit = m.busy = m.registered = m.ending = false;
  m.points.clear();
  m.targets.clear();
  m.lastChainJoint = -1;
}

}  // namespace trackchain

namespace {

// Declared ahead because g takes its address, while its body needs g.
int TrackPick(KDS_InputList* selected);
int TrackClose() { return KV_TrackChainClose(); }
void TrackUpdate(int) { KV_TrackChainUpdate(); }
int TrackDefine(trackchain::Module& m) {
  return KV_TrackChainDefineChain(m.manikin, m.joint, m.point);
}
int TrackStep(long manikin, double x, double y, double z) {
  return KV_TrackChainToWorldCoords(manikin, x, y, z);
}

// Breaking off the selection closes the window as Close does, so drags made before a ReInit are
// kept as an undo step.
int TrackCancelPick(int) { return KV_TrackChainClose(); }

trackchain::Module g(false, "W_KV_TrackChain", "TrackChainChangeMaskState", "TX_KV_TrackChain",
                     TrackDefine, TrackStep, TrackPick, TrackClose, TrackCancelPick, TrackUpdate);

int TrackPick(KDS_InputList* selected) { return trackchain::Pick(g, selected); }

// Reads the number as a double and cuts off the fraction, so "12.7" gives 12. A missing or
// unreadable text gives false and leaves v unchanged.
bool ToLongArg(const char* s, long* v) {
  double d = 0;
  if (!s || StrToDouble(s, &d) != 0) return false;
  *v = static_cast<long>(d);
  return true;
}

// The macro commands DefineDragChain Korvel Joint BodyPoint and DragChain
// Korvel X Y Z.
bool DragChainCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "DefineDragChain" && name != "DragChain") return false;
  // A null rc only asks whether the command is known; nothing is run.
  if (!rc) return true;
  long manikin = 0;
  if (!ToLongArg(argv[1], &manikin)) {
    *rc = 1;
    return true;
  }
  if (name == "DefineDragChain") {
    long joint = 0, point = 0;
    // The arguments are tested from left to right and the first null ends the test, so nothing
    // behind a missing argument is read. The loop over the coordinates works the same way.
    if (!ToLongArg(argv[2], &joint) || !ToLongArg(argv[3], &point)) {
      *rc = 1;
      return true;
    }
    *rc = KV_TrackChainDefineChain(manikin, joint, point);
    return true;
  }
  double v[3];
  for (int k = 0; k < 3; ++k)
    if (!argv[2 + k] || StrToDouble(argv[2 + k], &v[k]) != 0) {
      *rc = 1;
      return true;
    }
  *rc = KV_TrackChainToWorldCoords(manikin, v[0], v[1], v[2]);
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(DragChainCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_TrackChainInit() { return trackchain::Init(g); }
int KV_TrackChainReInit() { return trackchain::ReInit(g); }
int KV_TrackChainCancel() { return trackchain::Cancel(g); }
int KV_TrackChainOk() { return trackchain::Ok(g); }
int KV_TrackChainClose() { return trackchain::Close(g); }
int KV_TrackChainUpdate() { return trackchain::Update(g); }
int KV_TrackChainPicked(KDS_InputList* selected) { return trackchain::Pick(g, selected); }

// Serves both the picked chain and the macro command. The module takes over the three identifiers
// only after the kernel has accepted them; a refusal shows message 351 but returns 23.
int KV_TrackChainDefineChain(long manikin, long joint, long bodyPoint) {
  long rc = KVS_InitDragLinkChain(manikin, joint, bodyPoint, 0);
  if (rc == KVSERR_CHAIN_ALREADY_INIT) {
    // A chain left by an earlier definition (a replayed macro has no end).
    KVS_EndDragLinkChain(manikin, AS_END);
    rc = KVS_InitDragLinkChain(manikin, joint, bodyPoint, 0);
  }
  if (rc != KVSERR_OK) {
    KV_MessageModule("W_KV_TrackChain", "MP", KV_SEV_ERROR, KV_MB_OK, 351, nullptr, MSG_PAR_END);
    return 23;
  }
  g.manikin = manikin;
  g.joint = joint;
  g.point = bodyPoint;
  trackchain::RecordDefinition(manikin, joint, bodyPoint);
  return 0;
}

int KV_TrackChainToWorldCoords(long manikin, double x, double y, double z) {
  // In playback the posture is saved before the step moves it, so that undo gets the state before
  // this step. In a mouse drag the block is left alone, as it must keep the posture for Cancel.
  if (KV_MacroPlayMode() && trackchain::SaveBlock(g) != 0) return 8;
  const t3DPoint p{x, y, z};
  if (KVS_CalcDragLinkChain(manikin, &p, nullptr, nullptr) != KVSERR_OK) return 1;
  return trackchain::AfterDragStep(g, manikin, x, y, z);
}

// Translates the engine's states, which leave a place for collecting: kDefined, 3 there, is 2 here
// and kDragging, 4 there, is 3. The default covers kEnded.
int KV_TrackChainState() {
  switch (g.state) {
    case trackchain::kJoint:
      return 0;
    case trackchain::kPoint:
      return 1;
    case trackchain::kDefined:
      return 2;
    case trackchain::kDragging:
      return 3;
    default:
      return 4;
  }
}

void KV_TrackChainReset() { trackchain::Reset(g); }

}  // extern "C"
