// Moving the standard chain of the active manikin towards a target.
#include "app/geometry/movestd.h"

#include <cctype>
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
#include "app/geometry/manlights.h"
#include "app/toolkit/coordentry.h"
#include "app/toolkit/select.h"
#include "base/kgsconvutil.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Moves a chain of the active manikin, from a joint to a body point, stepwise towards a stored
// target. Typed and picked names meet in KV_MoveStdETChanged, which checks them, switches the
// window's mask state and passes a complete set to KV_MoveStdDefineChain. Movement runs through
// KV_MoveStdMoveChainControl, which holds a posture snapshot in the module state from the start
// until it becomes an undo entry or a cancel restores it. The macro commands reach the same two
// functions directly. The chain must be defined before a movement starts, because a step passes
// only the manikin and the options.
constexpr const char* kWindow = "W_KV_MoveStd";
constexpr const char* kUndoName = "TX_KV_StandardChain";
constexpr int kMacroDefineChain = 43;
// Indexed by the KV_MOVESTD_ action, so the order must match that enum and the names in kMoves:
// KV_MOVESTD_FINISH is 2 and picks 46.
constexpr int kMacroMoveChain[5] = {44, 45, 46, 47, 48};  // start ... back
constexpr int kMacroGetKorvelID = 56;
constexpr int kMacroGetJointID = 57;
constexpr int kMacroGetBodyPointID = 58;
constexpr int kMacroGetGeoObjectID = 59;

// State shared by the window callbacks and the macro commands. There is one instance, so one
// movement, one temporary target and one target line exist at a time.
struct Module {
  // Kept between steps: Animate changes only animState, and a start puts the other settings back
  // to these values.
  tAnimParam options{AT_STD_CHAIN, AS_START, COMFORT_OPT_ON,     RESTR_ACTIVE,
                     FB_ENABLED,   LOG_OFF,  PS_PREPOSITION_OFF, SPF_GRID_SEARCH};
  long diagnostic = 0;
  // Posture snapshot taken at the start of a movement and owned here until PendingToUndo hands it
  // over or FreePending releases it; null when no movement is open.
  tKvManState* pending = nullptr;
  bool temporary = false;
  // Global store id of the temporary point, meaningful only while `temporary` is true.
  unsigned long temporaryId = 0;
  int targetLine = 0;  // graph identifier, 0 when none
  bool registered = false;
};
Module g;

DM_ID Field(const char* path) { return KV_FindObject((std::string(kWindow) + "." + path).c_str()); }
DM_ID JointField() { return Field("GB_TaskBox.ET_JointPoint"); }
DM_ID BodyField() { return Field("GB_TaskBox.ET_BodyPoint"); }
DM_ID GeoField() { return Field("GB_TaskBox.ET_GeoObject"); }

// A missing field and a null content both read as an empty string, so callers need to test only
// for empty.
std::string Text(DM_ID field) {
  const char* text = field ? BdmGetStringEx(field, DMA_content, 0, 0) : nullptr;
  return text ? text : "";
}
// Writes without triggering the field's rule; the handlers here write back into the fields they
// are reacting to.
void SetText(DM_ID field, const std::string& text) {
  if (field) KV_SetStringNoRule(field, DMA_content, 0, text.c_str());
}

// Returns 0 when the kernel reports an error or no positive id, so the callers treat 0 as "no
// manikin".
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

void MaskState(int state) {
  DM_Value arg{};
  arg.type = DT_integer;
  arg.value.integer = state;
  DM_Value result{};
  result.type = DT_integer;
  // When the rule call fails, the queued dialog errors are read until none is left, so that they
  // do not turn up at a later, unrelated query.
  if (!DM_CallRule(KV_GetDialogID(), "MoveStdChangeMaskState", 1, &arg, &result)) {
    DM_ErrorCode codes[16];
    while (DM_QueryError(codes, 16, 0)) {
    }
  }
}

// The window comes to the front with the field focused.
// The keyboard focus of the three task fields is kept in their user
// attribute "focus".
DM_Attribute FocusAttr() { return KV_GetUserAttribute(".focus"); }
bool Focused(DM_ID field) {
  const DM_Attribute attr = FocusAttr();
  return field && attr && BdmGetBoolean(field, attr, 0) != 0;
}
// Exactly one of the three fields ends up with the attribute set, because the loop clears the
// others. KV_MoveStdPicked relies on this to decide where a picked joint goes.
void Attention(DM_ID field) {
  if (DM_ID window = KV_FindObject(kWindow)) DM_OpenWindow(window);
  if (const DM_Attribute attr = FocusAttr())
    for (DM_ID f : {JointField(), BodyField(), GeoField()})
      if (f) BdmSetBoolean(f, attr, 0, f == field ? 1 : 0);
}

void Message(const char* owner, long number, const std::string* name = nullptr) {
  if (name)
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_STRING, name->c_str(),
               MSG_PAR_END);
  else
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII letters.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Returns 0 for an empty name or one the kernel does not map. The callers use that 0 as "unknown",
// so an empty name never reaches the kernel.
long Resolve(long manikin, long kind, const std::string& name) {
  long id = 0;
  if (name.empty() || KVS_MapName2Id(manikin, kind, name.c_str(), &id) != KVSERR_OK) return 0;
  return id;
}

std::string NameOf(long manikin, long kind, long id, long form) {
  char* name = nullptr;
  std::string result;
  if (KVS_MapId2Name(manikin, kind, id, form, &name) == KVSERR_OK && name) result = name;
  // The name is copied into the result first and the kernel's string is released on every path,
  // also after a failed mapping.
  kvsFreeString(&name);
  return result;
}

// The shown form of a resolved name: a generic name with an individual
// name shows the individual one.
std::string Shown(long manikin, long kind, const std::string& typed) {
  long form = 0;
  char* other = nullptr;
  const int rc = GenOrIndName(manikin, typed.c_str(), kind, &form, &other);
  std::string result = typed;
  // The typed text stays unless the lookup succeeded, the typed form was the generic one and a
  // non-empty counterpart exists.
  if (rc == 0 && form == OF_GENERIC && other && *other) result = other;
  if (other) StrFreeF2(&other, __FILE__, __LINE__);
  return result;
}

bool TargetKnown(const std::string& name, unsigned long* global) {
  unsigned long local = 0;
  // `missing` starts at 1, so a name counts as known only if the store explicitly clears the flag.
  long type = 0, missing = 1;
  if (name.empty() || KGS_GetTypeAndIdsByName(name.c_str(), &local, &type, global, &missing) != 0)
    return false;
  return missing == 0;
}

void ClearFields() {
  for (const char* f : {"GB_ResBox.ET_Distance", "GB_ResBox.ET_PrevDist", "GB_ResBox.ET_ActDist"})
    SetText(Field(f), "");
}

std::string Distance(double value) {
  char text[30];
  StrFromDoubleDP(text, sizeof text, value, 1);
  return text;
}

// The target line and the distances; `clear` removes them.  0, 117, 119.
int Distances(bool clear) {
  // The kernel's line is looked up afresh on each call. Anything but exactly one line, or a line
  // already fulfilled, leaves `line` null, which leads to the same removal as `clear`.
  tListObject list{};
  const tTargetLine* line = nullptr;
  const long manikin = ActiveManikin();
  if (!clear && manikin &&
      KVS_CalcTargetLines(manikin, AT_STD_CHAIN, TLT_TARGET_POINT, SPF_GRID_SEARCH,
                          &list.targetLines) == KVSERR_OK &&
      list.targetLines.count == 1) {
    line = static_cast<const tTargetLine*>(list.targetLines.lines);
    if (line->fulfilled) line = nullptr;
  }
  int rc = 0;
  if (!line) {
    // Without a shown line nothing is deleted, cleared or redrawn, so repeated calls with `clear`
    // cost nothing.
    if (g.targetLine) {
      KV_GraphAdminDeleteTargetLine(g.targetLine);
      KV_DisplayTargetLineDelete(g.targetLine);
      g.targetLine = 0;
      ClearFields();
      UpdateExistingWorkspaces(KV_UPD_TARGETLINES);
    }
  } else {
    const float start[3] = {static_cast<float>(line->bodyPoint.x),
                            static_cast<float>(line->bodyPoint.y),
                            static_cast<float>(line->bodyPoint.z)};
    const float end[3] = {static_cast<float>(line->targetPoint.x),
                          static_cast<float>(line->targetPoint.y),
                          static_cast<float>(line->targetPoint.z)};
    if (!g.targetLine) {
      int graph = 0;
      if (KV_DisplayTargetLineCreate(1, 0, start, end, &graph) != 0) {
        rc = 119;
      } else {
        // The graph must be known to the graph administration as well as to the display. If the
        // insertion fails, the new graph is deleted again and g.targetLine stays 0.
        const tGATargetLine entry{static_cast<int>(manikin), 1, 0, 0, graph};
        if (KV_GraphAdminInsertTargetLine(&entry) != 0) {
          KV_DisplayTargetLineDelete(graph);
          rc = 119;
        } else {
          g.targetLine = graph;
          // ET_Distance is written only when a line is created, so it keeps the distance from the
          // beginning while ET_ActDist follows every update.
          SetText(Field("GB_ResBox.ET_Distance"), Distance(line->distance));
        }
      }
    }
    // A line created just above passes through here too; that is how its ET_ActDist gets a first
    // value.
    if (!rc) {
      if (KV_DisplayTargetLineUpdate(g.targetLine, start, end) != 0) {
        rc = 117;
      } else {
        SetText(Field("GB_ResBox.ET_ActDist"), Distance(line->distance));
        UpdateExistingWorkspaces(KV_UPD_TARGETLINES);
      }
    }
  }
  // `line` points into this list, so the list may be destroyed only after the last use of the
  // coordinates and the distance.
  DestroyListObjectCont(&list, LT_TARGET_LINES);
  return rc;
}

// Returns 0 when there is nothing to delete and 53 on failure. The flag and id are cleared only
// after the store has deleted the point, so a failed deletion can be tried again.
int DeleteTemporary() {
  if (!g.temporary) return 0;
  char* name = nullptr;
  if (KGS_GetName(g.temporaryId, &name) != 0 || !name) return 53;
  const long rc = KGS_DeleteByName(name);
  StrFreeF2(&name, __FILE__, __LINE__);
  if (rc != 0) return 53;
  g.temporary = false;
  g.temporaryId = 0;
  KV_UpdateAnalysis(KV_UPD_GEOMETRY);
  return 0;
}

int CreateTemporary() {
  DeleteTemporary();
  tAppCntxt* c = nullptr;
  double p[3];
  unsigned long local = 0, global = 0;
  long changed = 0;
  char* unique = nullptr;
  // The steps depend on each other and stop at the first failure: the picked position is read
  // before a point is created, so a failed read leaves nothing in the store.
  bool ok = KV_AppCntxtGet(&c) == 0 && KV_GetWorldCoordinates(c, &p[0], &p[1], &p[2]) == 0 &&
            KGS_Create(GT_POINT, -2, "", &changed, &local, &global, &unique) == 0;
  if (ok) {
    kvs_geometry_object point{};
    point.name = unique;
    point.type = GT_POINT;
    point.data.point = t3DPoint{p[0], p[1], p[2]};
    ok = KGS_SetData(global, &point) == 0;
    // A point that was created but could not be given its coordinates is removed again.
    if (!ok) KGS_DeleteByName(unique);
  }
  if (!ok) {
    if (unique) StrFreeF2(&unique, __FILE__, __LINE__);
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 54, nullptr, MSG_PAR_STRING,
               "CreateTemporaryTargetPoint", MSG_PAR_END);
    return 54;
  }
  g.temporary = true;
  g.temporaryId = global;
  KV_UpdateAnalysis(KV_UPD_GEOMETRY);
  // The generated name goes into the target field, from where KV_MoveStdETChanged resolves it like
  // a typed one. It must be set before the string is freed.
  SetText(GeoField(), unique);
  StrFreeF2(&unique, __FILE__, __LINE__);
  return 0;
}

// Undoes what the window shows or created: temporary point, chain highlight, target line and
// distances. It serves as the selection's cancel callback and is also called by
// KV_MoveStdSelectCancel.
int CancelFunc(int) {
  DeleteTemporary();
  KV_DeleteLastHighLightedManikinChain();
  Distances(true);
  MaskState(1);
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int AbortFunc(tAppCntxt*) {
  SetText(JointField(), "");
  SetText(BodyField(), "");
  SetText(GeoField(), "");
  // With all fields blank the check stops at the missing joint, which removes the chain highlight
  // and sets mask state 2.
  KV_MoveStdETChanged();
  return 0;
}

// Sends one step to the kernel, then refreshes the manikin's graphic, the analyses and the
// workspaces. `*rc` is written only on failure, so callers must set it to 0 first; after a failure
// nothing is redrawn.
void Animate(long manikin, long step, int* rc) {
  g.options.animState = step;
  if (KVS_Animate(manikin, &g.options, &g.diagnostic) != KVSERR_OK) {
    *rc = 77;
    return;
  }
  int graph = 0;
  // Kernel ids are long but the graph administration takes int; an id that would not survive the
  // conversion is skipped instead of addressing another manikin.
  if (manikin == static_cast<int>(manikin) &&
      KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  KV_UpdateAnalysis(KV_UPD_POSTURE);
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
}

// The manikin lookup is recorded before the move that refers to it. `action` indexes
// kMacroMoveChain and must lie between 0 and 4.
void RecordStep(long manikin, int action) {
  if (!KV_MacroRecordMode()) return;
  KV_MacroRecordCommand(kMacroGetKorvelID, manikin);
  KV_MacroRecordCommand(kMacroMoveChain[action], manikin);
}

void PendingToUndo() {
  if (!g.pending) return;
  // The undo list takes over the snapshot, so the pointer is dropped without being freed;
  // otherwise a later FreePending would release a state still in use.
  KV_UseManStateForUndo(g.pending, kUndoName);
  g.pending = nullptr;
}

void FreePending() {
  if (!g.pending) return;
  // Two stages: first what the state holds, then the block allocated for it at the start.
  KV_FreeManState(g.pending);
  MemFreeF2(&g.pending, __FILE__, __LINE__);
}

// Macro commands: DefineChain Korvel Joint BodyPoint GeoObj, the MoveChain
// commands with Korvel, and DlgMoveChain.
bool ToLong(const char* text, long* value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  *value = std::strtol(text, &end, 10);
  // The whole text has to be consumed: "12" gives 12, while "12a" and an empty text are refused.
  return end && !*end;
}

// The return value says whether the command belongs to this module; the outcome goes into `*rc`.
// False leaves the name to others, while a wrong argument count or number still returns true with
// `*rc` 1.
bool ChainCommand(const std::string& name, Tcl_Interp*, int argc, const char* argv[], int* rc) {
  static const char* const kMoves[5] = {"MoveChainStart", "MoveChainContinue", "MoveChainFinish",
                                        "MoveChainCancel", "MoveChainBack"};
  int action = -1;
  for (int k = 0; k < 5; ++k)
    if (name == kMoves[k]) action = k;
  if (name != "DefineChain" && name != "DlgMoveChain" && action < 0) return false;
  if (!rc) return true;
  if (name == "DlgMoveChain") {
    if (DM_ID window = KV_FindObject(kWindow)) DM_OpenWindow(window);
    *rc = KV_MoveStdSelectInit();
    return true;
  }
  long manikin = 0;
  if (argc < 2 || !ToLong(argv[1], &manikin)) {
    *rc = 1;
    return true;
  }
  if (action >= 0) {
    *rc = KV_MoveStdMoveChainControl(manikin, action);
    return true;
  }
  long joint = 0, point = 0, target = 0;
  // Five entries are needed including the command name: "DefineChain 1 5 12 40" gives manikin 1,
  // joint 5, body point 12 and target 40. A negative target is refused because it would turn into
  // a huge unsigned id.
  if (argc < 5 || !ToLong(argv[2], &joint) || !ToLong(argv[3], &point) ||
      !ToLong(argv[4], &target) || target < 0) {
    *rc = 1;
    return true;
  }
  *rc = KV_MoveStdDefineChain(manikin, joint, point, static_cast<unsigned long>(target));
  return true;
}

// The constructor of this static object installs the hook while the program loads, so the macro
// commands work before the window has ever been opened.
struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(ChainCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_MoveStdDefineChain(long manikin, long joint, long bodyPoint, unsigned long target) {
  long type = 0;
  unsigned long local = 0;
  kvs_geometry_object object{};
  if (KGS_GetLocalIndex(target, &type, &local) != 0 || KGS_GetData(type, local, &object) != 0) {
    DestroyGeoObjCont(&object);
    return 56;
  }
  // A plane comes out of the store in its planePV form but is handed to the kernel as a CPlane.
  // The converted copy is held in a local while the old contents are destroyed and the object is
  // reset.
  if (type == GT_PLANE) {
    CPlane plane{};
    CPlanePVToCPlane(&object.data.planePV, &plane);
    DestroyGeoObjCont(&object);
    object = kvs_geometry_object{};
    object.type = GT_PLANE;
    object.data.plane = plane;
  }
  const long rc = KVS_AnimLinkChain(manikin, joint, bodyPoint, &object);
  DestroyGeoObjCont(&object);
  if (rc != KVSERR_OK) return 76;
  // Recorded only after the kernel has accepted the chain. The lookups by name come first and the
  // definition with the ids last.
  if (KV_MacroRecordMode()) {
    const std::string jointName = NameOf(manikin, MPM_JOINT, joint, OF_INDIVIDUAL_PREFERED);
    const std::string pointName = NameOf(manikin, MPM_BODYPOINT, bodyPoint, OF_INDIVIDUAL_PREFERED);
    char* targetName = nullptr;
    KGS_GetName(target, &targetName);
    KV_MacroRecordCommand(kMacroGetKorvelID, manikin);
    KV_MacroRecordCommand(kMacroGetJointID, manikin, jointName.c_str());
    KV_MacroRecordCommand(kMacroGetBodyPointID, manikin, pointName.c_str());
    KV_MacroRecordCommand(kMacroGetGeoObjectID, targetName ? targetName : "");
    KV_MacroRecordCommand(kMacroDefineChain, manikin, joint, bodyPoint, static_cast<long>(target));
    if (targetName) StrFreeF2(&targetName, __FILE__, __LINE__);
  }
  return 0;
}

// Maps an action to a kernel step and does the snapshot and macro work around it. An action
// outside the enum repeats the step stored last in the options.
int KV_MoveStdMoveChainControl(long manikin, int action) {
  long step = g.options.animState;
  switch (action) {
    case KV_MOVESTD_START:
      g.options = tAnimParam{AT_STD_CHAIN, AS_START, COMFORT_OPT_ON,     RESTR_ACTIVE,
                             FB_ENABLED,   LOG_OFF,  PS_PREPOSITION_OFF, SPF_GRID_SEARCH};
      step = AS_START;
      // The distance shown at the beginning becomes the previous distance of the first step.
      SetText(Field("GB_ResBox.ET_PrevDist"), Text(Field("GB_ResBox.ET_Distance")));
      RecordStep(manikin, action);
      // A movement still open from an earlier start becomes its own undo entry before its pointer
      // is replaced by the new snapshot.
      PendingToUndo();
      g.pending = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
      // Without memory for the snapshot the movement does not begin, as it could be neither undone
      // nor cancelled.
      if (!g.pending) return 8;
      KV_SaveManState(g.pending, KV_MS_POSTURE);
      break;
    case KV_MOVESTD_CONTINUE:
      step = AS_CONTINUE;
      RecordStep(manikin, action);
      break;
    case KV_MOVESTD_FINISH:
      step = AS_END;
      // The snapshot holds the posture at the start, so the undo entry spans the whole movement
      // however many steps were made.
      PendingToUndo();
      RecordStep(manikin, action);
      break;
    case KV_MOVESTD_CANCEL:
      step = AS_ABORT;
      RecordStep(manikin, action);
      break;
    case KV_MOVESTD_BACK:
      step = AS_STEP_BACK;
      RecordStep(manikin, action);
      break;
    default:
      break;
  }
  int rc = 0;
  Animate(manikin, step, &rc);
  if (action == KV_MOVESTD_CANCEL) {
    // The kernel's abort keeps the computed posture: the joints return to
    // their angles at the start before the pending state goes.
    if (g.pending) {
      KV_RestoreManState(g.pending, KV_MS_POSTURE);
      int graph = 0;
      if (manikin == static_cast<int>(manikin) &&
          KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) == 0)
        if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
      KV_UpdateAnalysis(KV_UPD_POSTURE);
      UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
    }
    // A cancelled movement leaves no undo entry. This also runs when the kernel refused the abort,
    // and 77 is still returned then.
    FreePending();
  }
  return rc;
}

// Entry for the window's buttons: 10 without an active manikin, and 77 for any failed action, also
// for missing memory. A start is followed at once by a first continue step, so one click already
// moves the chain.
int KV_MoveStdControl(int action) {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  if (action != KV_MOVESTD_START) return KV_MoveStdMoveChainControl(manikin, action) ? 77 : 0;
  if (KV_MoveStdMoveChainControl(manikin, KV_MOVESTD_START) != 0) return 77;
  // This continue step bypasses KV_MoveStdMoveChainControl, so it has to be recorded here for a
  // replayed macro to make the same movement.
  RecordStep(manikin, KV_MOVESTD_CONTINUE);
  int rc = 0;
  Animate(manikin, AS_CONTINUE, &rc);
  if (rc) return 77;
  MaskState(4);
  return 0;
}

// Central check after every change of a field. Body point and joint are resolved first, then their
// chain, then the target; only a complete set is passed on as a chain. Returns 0, 1 for incomplete
// input, 10 without a manikin, or a message number.
int KV_MoveStdETChanged() {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  const std::string body = Text(BodyField());
  long point = 0;
  bool stop = false;
  // An empty body point does not stop the check yet: with a valid joint the chain is still
  // highlighted, and then the function ends with mask state 2 and the focus on the body field. An
  // unknown name stops at once.
  if (body.empty()) {
    Attention(BodyField());
  } else if (!(point = Resolve(manikin, MPM_BODYPOINT, body))) {
    Attention(BodyField());
    stop = true;
  } else {
    SetText(BodyField(), Shown(manikin, MPM_BODYPOINT, body));
  }
  const std::string jointName = Text(JointField());
  long joint = 0;
  if (!stop) {
    if (jointName.empty()) {
      Attention(JointField());
      KV_DeleteLastHighLightedManikinChain();
      stop = true;
    } else if (!(joint = Resolve(manikin, MPM_JOINT, jointName))) {
      Attention(JointField());
      stop = true;
    } else {
      SetText(JointField(), Shown(manikin, MPM_JOINT, jointName));
      KV_HighLightManikinChain(manikin, joint, 0);
      if (body.empty()) stop = true;
    }
  }
  if (stop) {
    MaskState(2);
    return 1;
  }
  long flag = 0;
  // The body point must lie on the chain of this joint; two names valid on their own are not
  // enough.
  if (KVS_IsPointPartOfChain(manikin, joint, point, &flag) != KVSERR_OK || !flag) {
    MaskState(2);
    Message("W_KV_Main", 139);
    return 139;
  }
  unsigned long target = 0;
  if (!TargetKnown(Text(GeoField()), &target)) {
    Attention(GeoField());
    MaskState(2);
    // Without a valid target the line and distances of the previous one would be out of date, so
    // they are removed.
    Distances(true);
    return 1;
  }
  MaskState(3);
  if (const int rc = KV_MoveStdDefineChain(manikin, joint, point, target)) {
    MaskState(2);
    Message("W_KV_Main", rc);
    return rc;
  }
  // Removing the line first forces a new one to be created, and only creation writes ET_Distance.
  // A plain update would keep the starting distance of the former chain.
  Distances(true);
  Distances(false);
  return 0;
}

int KV_MoveStdETBodyPntChanged() {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  std::string name = Text(BodyField());
  long id = Resolve(manikin, MPM_BODYPOINT, name);
  if (!id) {
    // The name is tried as typed and then in capitals, so "abc" is also found as "ABC". The
    // message shows the capital form if both attempts fail.
    name = Upper(name);
    id = Resolve(manikin, MPM_BODYPOINT, name);
  }
  long number = 0;
  if (!id)
    number = 603;
  else if (NameOf(manikin, MPM_BODYPOINT, id, OF_GENERIC) == "GHZ")
    number = 8014;
  if (number) {
    Message(kWindow, number, &name);
    Attention(BodyField());
    MaskState(2);
    return 1;
  }
  SetText(BodyField(), Shown(manikin, MPM_BODYPOINT, name));
  return KV_MoveStdETChanged();
}

int KV_MoveStdETJointPntChanged() {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  std::string name = Text(JointField());
  // A joint name must resolve as a body point and its element must also be of the joint kind. An
  // ordinary body point passes the first test and fails the second.
  auto isJoint = [&](const std::string& n) {
    if (!Resolve(manikin, MPM_BODYPOINT, n)) return false;
    char* element = nullptr;
    long kind = 0;
    const bool ok =
        KVS_MapElement2Type(manikin, n.c_str(), &element, &kind) == KVSERR_OK && kind == MPM_JOINT;
    kvsFreeString(&element);
    return ok;
  };
  bool known = isJoint(name);
  if (!known) {
    name = Upper(name);
    known = isJoint(name);
  }
  long number = 0;
  if (!known)
    number = 604;
  else if (NameOf(manikin, MPM_BODYPOINT, Resolve(manikin, MPM_BODYPOINT, name), OF_GENERIC) ==
           "GHZ")
    number = 8013;
  if (number) {
    Message(kWindow, number, &name);
    KV_DeleteLastHighLightedManikinChain();
    Attention(JointField());
    MaskState(2);
    return 1;
  }
  SetText(JointField(), Shown(manikin, MPM_JOINT, name));
  return KV_MoveStdETChanged();
}

int KV_MoveStdETGeoChanged() {
  const std::string name = Text(GeoField());
  unsigned long target = 0;
  // A known target goes through the full check, since joint and body point may still be missing;
  // an unknown one is reported here with 132.
  if (TargetKnown(name, &target)) return KV_MoveStdETChanged();
  Message(kWindow, 132, &name);
  MaskState(2);
  Distances(true);
  return 1;
}

// Shifts the current distance into the previous one before recalculating. If ET_ActDist shows 80
// and the new distance is 60, the window then shows 80 and 60; the reverse order would show 60
// twice.
void KV_MoveStdUpdateDistances(int) {
  SetText(Field("GB_ResBox.ET_PrevDist"), Text(Field("GB_ResBox.ET_ActDist")));
  Distances(false);
}

// A geometry change is not a step of the movement, so the previous distance stays.
void KV_MoveStdGeometryUpdate(int) { Distances(false); }

int KV_MoveStdSelectInit() {
  // `registered` is never reset, so reopening the window does not add the update functions a
  // second time.
  if (!g.registered) {
    g.registered = true;
    KV_AddUpdateFunction(kWindow, 16, KV_MoveStdGeometryUpdate);
    KV_AddUpdateFunction(kWindow, 8483, KV_MoveStdUpdateDistances);
  }
  g.temporary = false;
  g.temporaryId = 0;
  if (!ActiveManikin()) {
    Message("W_KV_Main", 10);
    return 1;
  }
  const int rc = KV_InitSelection(4, 1, 195, 3997440, KV_MoveStdPicked, CancelFunc, 19);
  if (rc) return rc;
  KV_SelectSetAbortFunc(AbortFunc);
  MaskState(0);
  return 0;
}

int KV_MoveStdSelectCancel() {
  // The cleanup runs while the callbacks are still installed; they are removed afterwards, before
  // the selection is initialised anew.
  CancelFunc(1);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectInit();
  return 0;
}

// Selection callback. No element means a click into empty space and creates a temporary point; an
// environment object fills the target field, a manikin part the joint or body field. Other hits
// return 0 and change no field.
int KV_MoveStdPicked(KDS_InputList* selected) {
  const KDS_InputElem* e = selected ? selected->first : nullptr;
  if (!e) {
    if (const int rc = CreateTemporary()) return rc;
    KV_MoveStdETChanged();
    return 0;
  }
  if (e->kind == KDS_INPUT_ENVIRON) {
    DeleteTemporary();
    std::string name = e->payload.environ.name ? e->payload.environ.name : "";
    // If the pick carries no name, the store is asked for it through the object's id.
    if (name.empty()) {
      char* stored = nullptr;
      if (KGS_GetName(static_cast<unsigned long>(e->payload.environ.storeId), &stored) == 0 &&
          stored)
        name = stored;
      if (stored) StrFreeF2(&stored, __FILE__, __LINE__);
    }
    SetText(GeoField(), name);
  } else if (e->kind == KDS_INPUT_MANIKIN) {
    const KDS_ManikinSelection& hit = e->payload.manikin;
    const std::string name = hit.name ? hit.name : "";
    const long kind = KDS_Manikin_SelectToManPartMode(hit.selType);
    // The name is resolved against the manikin that was hit, which need not be the active one.
    const long id = Resolve(hit.manId, kind, name);
    if (!id || NameOf(hit.manId, kind, id, OF_GENERIC) == "GHZ") return 0;
    if (kind == MPM_JOINT) {
      DM_ID joint = JointField(), body = BodyField();
      // A joint can also serve as the end point. It goes into the body field only if that field
      // has the focus, and the focus then changes over: the first joint picked fills the joint
      // field, a second one the body field.
      const bool intoBody = !Focused(joint) && Focused(body);
      SetText(intoBody ? body : joint, name);
      Attention(intoBody ? joint : body);
    } else if (kind == MPM_SKINPOINT || kind == MPM_ACTIVE_SKINPOINT || kind == MPM_BODYPOINT) {
      SetText(BodyField(), name);
    } else {
      return 0;
    }
  } else {
    return 0;
  }
  KV_MoveStdETChanged();
  return 0;
}

unsigned long KV_MoveStdTemporaryTarget() { return g.temporary ? g.temporaryId : 0; }
int KV_MoveStdTargetLineShown() { return g.targetLine ? 1 : 0; }
int KV_MoveStdPending() { return g.pending ? 1 : 0; }

}  // extern "C"
