/*
 * Moves the active manikin's fixation point and lets the posture follow. A target comes from a
 * pick, from typed coordinates or from the macro command, and each route ends in Fixate, which
 * links a chain from the head or eye to the body point PFIX and animates it onto the target.
 * Interactive picking is a session: KV_DefineNewFixationPoint saves the posture in g_pending,
 * picks may then move the point repeatedly, and KV_FixationPointOk or KV_CancelNewFixPoint closes
 * it. The shared g_pending tells whether such a session holds a saved posture.
 */
#include "app/analysis/fixation.h"

#include <cmath>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/toolkit/select.h"
#include "base/baseutils.h"
#include "base/kgsconvutil.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsenviron.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdspick.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_FixationPoint";
constexpr const char* kRule = "FixationChangeMaskState";
constexpr const char* kUndo = "TX_KV_PointOfVision";
constexpr int kRecSetFixationPoint = 51;

// Posture from before the picking session, owned here until EndSelection hands it to the undo or a
// cancel restores and frees it. Null means there is nothing to undo or restore.
tKvManState* g_pending = nullptr;

// Folds a failed query and a non-positive id into 0, so callers need just one test for "no
// manikin", which they mostly report as 10.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

DM_ID Field(const char* name) {
  return KV_FindObject((std::string(kWindow) + ".GB_FixPoint." + name).c_str());
}

// The window's mask-state rule; false when the dialog lacks it.
bool Rule(int value) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = value;
  DM_Value result{};
  result.type = DT_integer;
  if (DM_CallRule(KV_GetDialogID(), kRule, 1, &arg, &result)) return true;
  DM_ErrorCode codes[16];
  // Drains the error queue after the failed call, so that its codes are not left for a later query
  // to pick up.
  while (DM_QueryError(codes, 16, 0)) {
  }
  return false;
}

// Gives -1 for an unknown name; 0 counts as a valid id, which is why callers test for less than
// zero.
long BodyPoint(long man, const char* name) {
  long id = -1;
  return KVS_MapName2Id(man, MPM_BODYPOINT, name, &id) == KVSERR_OK ? id : -1;
}

// The chain's start: the eye of the current sight, or the head joint.
long ChainStart(long man) {
  DM_ID eyes = KV_FindObject("W_KV_FixationPoint.GB_FixPoint.RB_EyeControl");
  if (eyes && BdmGetBoolean(eyes, DMA_active, 0)) {
    long eye = 0;
    t3DAngle angles{};
    double length = 0;
    if (KVS_GetSightInfo(man, &eye, &angles, &length) != KVSERR_OK) return -1;
    // Any eye other than left or right falls to GAUM.
    return BodyPoint(man, eye == EYE_LEFT ? "GAUL" : eye == EYE_RIGHT ? "GAUR" : "GAUM");
  }
  return BodyPoint(man, "GHH");
}

// Returns a state the caller must pass on or release with FreeState, or null when allocation or
// saving fails. With man 0 the state stays blank.
tKvManState* NewState(long man) {
  auto* s = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!s) return nullptr;
  *s = tKvManState{};
  if (man && KV_SaveManState(s, KV_MS_POSTURE) != 0) {
    KV_FreeManState(s);
    MemFreeF2(reinterpret_cast<void**>(&s), __FILE__, __LINE__);
    return nullptr;
  }
  return s;
}

// Takes the address of the pointer so that the caller's copy becomes null too; a second call then
// does nothing.
void FreeState(tKvManState** s) {
  if (!*s) return;
  KV_FreeManState(*s);
  MemFreeF2(reinterpret_cast<void**>(s), __FILE__, __LINE__);
  *s = nullptr;
}

void Redraw(long man) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
}

// Records the position read back from the manikin after the move, not the requested target, so the
// two may differ when the target was a surface or was not reached.
void RecordPosition() {
  double p[3];
  if (KV_MacroRecordMode() && KV_GetFixationPointPos(p) == 0)
    KV_MacroRecordCommand(kRecSetFixationPoint, p[0], p[1], p[2]);
}

// Borrows the target; the caller still has to release what it holds. Returns 3 for a null target,
// 10 without an active manikin, 1 when a body point, the link, the animation or the mask refresh
// fails.
int Fixate(const kvs_geometry_object* target) {
  if (!target) return 3;
  const long man = ActiveManikin();
  if (!man) return 10;
  const long pfix = BodyPoint(man, "PFIX"), start = ChainStart(man);
  if (pfix < 0 || start < 0) return 1;
  // A played macro has no picking session to supply an undo state, so it is saved here, before the
  // posture changes. If saving fails, the move still goes ahead without an undo step.
  if (KV_MacroPlayMode()) {
    if (tKvManState* s = NewState(man)) KV_UseManStateForUndo(s, kUndo);
  }
  const long linked = KVS_AnimLinkChain(man, start, pfix, target);
  // A healed target object still yields a usable link, so that code is accepted beside KVSERR_OK.
  if (linked != KVSERR_OK && linked != KVSERR_TARGET_OBJECT_HEALED) return 1;
  // One animation takes three calls in this order, with the same options apart from the step.
  for (long step : {AS_START, AS_CONTINUE, AS_END}) {
    const tAnimParam options{AT_STD_CHAIN, step,    COMFORT_OPT_ON,     RESTR_INACTIVE,
                             FB_DISABLED,  LOG_OFF, PS_PREPOSITION_OFF, SPF_GRID_SEARCH};
    long diag = 0;
    if (KVS_Animate(man, &options, &diag) != KVSERR_OK) return 1;
  }
  Redraw(man);
  RecordPosition();
  // The refresh fails when the window is not open, which would turn a successful macro command
  // into an error; hence it is skipped during play.
  if (!KV_MacroPlayMode() && KV_FixationPointMaskRefresh() != 0) return 1;
  return 0;
}

int FixatePoint(double x, double y, double z) {
  kvs_geometry_object target{};
  // A local array serves as the name, so this target must not go to DestroyGeoObjCont.
  char name[] = "DummyTmpPoint";
  target.name = name;
  target.type = GT_POINT;
  target.data.point = t3DPoint{x, y, z};
  return Fixate(&target);
}

// Shared end of a session, also installed as the selection's cancel callback. Through that
// callback the new posture stays and becomes an undo step; going back to the old one takes
// KV_CancelNewFixPoint.
int EndSelection(int) {
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  Rule(1);
  KV_Statusline(1, MSG_PAR_END);
  if (g_pending) {
    // g_pending is cleared before the handover, so the state cannot be passed on or freed a second
    // time from here.
    tKvManState* s = g_pending;
    g_pending = nullptr;
    KV_UseManStateForUndo(s, kUndo);
  }
  return 0;
}

std::string OneDecimal(double v) {
  char t[19];
  StrFromDoubleDP(t, sizeof t, v, 1);
  return t;
}

// The macro command SetFixationPoint X Y Z.
bool FixationCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  // The return value tells whether the name was recognised; success or failure of the command
  // itself goes into rc.
  if (name != "SetFixationPoint") return false;
  if (!rc) return true;
  double v[3];
  // Tcl ends argv with a null, so a missing coordinate stops the loop before anything beyond it is
  // read.
  for (int k = 0; k < 3; ++k)
    if (!argv[1 + k] || StrToDouble(argv[1 + k], &v[k]) != 0) {
      *rc = 1;
      return true;
    }
  *rc = KV_FixationPointUpdate(v[0], v[1], v[2]);
  return true;
}

// The constructor of the static object registers the hook at program start, so no explicit
// initialisation call is needed.
struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(FixationCommand); }
} g_installCommands;

}  // namespace

extern "C" {

// Leaves point untouched unless the result is 0.
int KV_GetFixationPointPos(double* point) {
  const long man = ActiveManikin();
  if (!man) return 10;
  const long pfix = BodyPoint(man, "PFIX");
  t3DPoint p{};
  if (!point || pfix < 0 || KVS_GetBodyPointCoords(man, pfix, &p) != KVSERR_OK) return 1;
  point[0] = p.x;
  point[1] = p.y;
  point[2] = p.z;
  return 0;
}

int KV_FixationPointMaskRefresh() {
  if (!ActiveManikin()) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  double p[3];
  if (KV_GetFixationPointPos(p) != 0 || !KV_FindObject(kWindow)) return 1;
  const char* names[3] = {"ET_X", "ET_Y", "ET_Z"};
  for (int k = 0; k < 3; ++k) {
    DM_ID f = Field(names[k]);
    if (!f || !KV_SetStringNoRule(f, DMA_content, 0, OneDecimal(p[k]).c_str())) return 1;
  }
  return 0;
}

int KV_FixationPointUpdate(double x, double y, double z) { return FixatePoint(x, y, z); }

int KV_DefineNewFixationPoint() {
  // Picking mode first: the dialog must have the rule.
  if (!Rule(0)) return 1;
  const long man = ActiveManikin();
  if (!man) {
    Rule(1);
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  KDS_InputObject entry{};
  // The count stays 0 unless an environment record is found below.
  KDS_InputObjectList filter{0, &entry};
  int env = 0;
  if (KV_GraphAdminGetEnvironmentGraphID(1, &env) == 0)
    if (void* record = KV_DisplayEnvironmentRecord(env)) {
      entry = KDS_InputObject{KV_SELECT_ENVIRONMENT, record, 0x3CFF00};
      filter.count = 1;
    }
  KV_SelectInit();
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  KV_SelectSetWorkFunc(KV_FixationPointPicked);
  KV_SelectSetCancelFunc(EndSelection);
  KV_SelectSetSelectFilter(&filter);
  KV_FixationPointMaskRefresh();
  KV_Statusline(2, MSG_PAR_END);
  // Starting again during a session drops the earlier saved posture; a cancel then returns to the
  // posture at the latest start.
  FreeState(&g_pending);
  g_pending = NewState(man);
  return g_pending ? 0 : 8;
}

int KV_FixationPointPicked(KDS_InputList* selected) {
  if (!selected) return 3;
  kvs_geometry_object target{};
  if (const KDS_InputElem* e = selected->first) {
    const long type = e->payload.environ.storeType;
    const unsigned long id = static_cast<unsigned long>(e->payload.environ.storeId);
    if (e->kind != KV_SELECT_ENVIRONMENT || KGS_GetData(type, id, &target) != 0) {
      DestroyGeoObjCont(&target);
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 1, nullptr, MSG_PAR_STRING, "KGS_GetData",
                 MSG_PAR_END);
      return 1;
    }
    if (type == GT_PLANE) {
      // Converted through a local, so that planePV has been read completely before the plane is
      // written into the same data.
      CPlane plane{};
      CPlanePVToCPlane(&target.data.planePV, &plane);
      target.data.plane = plane;
    }
  } else {
    // A click into empty space: the point moves in the screen plane.
    tAppCntxt* c = nullptr;
    if (KV_AppCntxtGet(&c) != 0 || !c->workspace) return 1;
    tWspContext* w = KV_WspOfInput(c->workspace);
    const long man = ActiveManikin();
    if (!man) return 10;
    double p[3];
    if (KV_GetFixationPointPos(p) != 0) return 23;
    const float world[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                            static_cast<float>(p[2])};
    uint32_t x = 0, y = 0, z = 0;
    // Only the depth z is used: combined with the mouse's x and y, it keeps the point at its
    // present distance in the view.
    if (KDS_Workst_Map_World_to_X(w->workstation, world, &x, &y, &z) != 0) return 23;
    float at[3];
    if (KDS_Workst_Map_X_to_World(w->workstation, static_cast<uint32_t>(w->input.event.x),
                                  static_cast<uint32_t>(w->input.event.y), z, at) != 0)
      return 23;
    return FixatePoint(at[0], at[1], at[2]);
  }
  const int rc = Fixate(&target);
  DestroyGeoObjCont(&target);
  return rc;
}

int KV_FixationPointOk() {
  if (!g_pending) return 1;
  EndSelection(0);
  return 0;
}

int KV_CancelNewFixPoint() {
  // Restoring and freeing come before EndSelection, which then finds g_pending null and creates no
  // undo step for the abandoned move.
  if (g_pending) {
    KV_RestoreManState(g_pending, KV_MS_POSTURE);
    FreeState(&g_pending);
  }
  EndSelection(0);
  const long man = ActiveManikin();
  if (!man) return 10;
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) != 0) return 1;
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  if (!record || KDS_Manikin_Update(record) != 0) return 1;
  UpdateExistingWorkspaces(4);
  KV_UpdateAnalysis(1);
  RecordPosition();
  return 0;
}

int KV_FixationPointModified() {
  if (!KV_FindObject(kWindow)) return 1;
  double now[3], typed[3];
  if (KV_GetFixationPointPos(now) != 0) return 1;
  const char* names[3] = {"ET_X", "ET_Y", "ET_Z"};
  bool moved = false;
  for (int k = 0; k < 3; ++k) {
    DM_ID f = Field(names[k]);
    if (!f) return 1;
    const char* text = BdmGetString(f, DMA_content, 0);
    // Unreadable or non-finite text is replaced by the current coordinate, so a bad entry in one
    // field does not block the other two.
    if (!text || StrToDouble(text, &typed[k]) != 0 || !std::isfinite(typed[k])) {
      typed[k] = now[k];
      if (!KV_SetStringNoRule(f, DMA_content, 0, OneDecimal(now[k]).c_str())) return 1;
    }
    // The fields show one decimal, so an untouched one can differ by up to about 0.05. A point at
    // 123.44 shows 123.4; the difference of 0.04 is no move, while typing 123.6 gives 0.16 and is.
    if (std::fabs(typed[k] - now[k]) >= 0.1) moved = true;
  }
  if (moved) return FixatePoint(typed[0], typed[1], typed[2]) != 0 ? 1 : 0;
  return KV_FixationPointMaskRefresh() != 0 ? 1 : 0;
}

int KV_FixationPointPending() { return g_pending ? 1 : 0; }

}  // extern "C"
