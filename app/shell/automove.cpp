// Posture computation of a manikin from its task.
#include "app/shell/automove.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/core/undoredo.h"
#include "app/posture/restriction.h"
#include "app/shell/macrorec.h"
#include "app/shell/restrstate.h"
#include "app/toolkit/select.h"
#include "app/vehicle/autmov_seatinteraction.h"
#include "base/baseutils.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

int g_running = 0;
int g_showIntermediate = 0;
long g_internalUpdate = 0;
int g_intermediateNumber = 1;
// The manikin of the last posture computation and its result (0: computed).
long g_lastManikin = 0;
int g_lastResult = 0;

void Record(long manikin, int result) {
  g_lastManikin = manikin;
  g_lastResult = result;
}

// Set with a value of at most 9 characters.
bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strlen(value) <= 9;
}

constexpr const char* kPrePositionBox = "W_KV_AutomaticMovement.GB_Options.CB_PrePosition";

// The task keeps the pre-position choice it was computed (or last switched)
// with, so that its data set file brings it back.
void RememberPrePosition(long manikin, long mode) {
  if (manikin > 0) KVS_SetTaskPrePosition(manikin, mode);
}

void UncheckPrePosition() {
  if (DM_ID box = KV_FindObject(kPrePositionBox)) BdmSetBoolean(box, DMA_active, 0, 0);
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) == KVSERR_OK) RememberPrePosition(manikin, PS_PREPOSITION_OFF);
}

void UpdateScreen() {
  if (DM_ID dialog = KV_GetDialogID()) BdmUpdateScreen(dialog);
}

// The manikin's display record marked changed (nothing without a display).
void MarkChanged(long manikin) {
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0) return;
  if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
}

void RefreshAfterPosture(long manikin) {
  MarkChanged(manikin);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(1);
}

void FreeSaved(tKvManState* saved) {
  if (!saved) return;
  KV_FreeManState(saved);
  MemFreeF2(reinterpret_cast<void**>(&saved), __FILE__, __LINE__);
}

// Posture and place of the active manikin before a computation, for its
// undo; null when it cannot be saved.
tKvManState* SavePosture() {
  auto* saved = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
  if (saved && KV_SaveManState(saved, KV_MS_POSTURE | KV_MS_POSITION) != 0) {
    FreeSaved(saved);
    saved = nullptr;
  }
  return saved;
}

// Asked by the kernel once per iteration: keeps the dialog live, so that a
// stop can arrive; 1 stops the computation.
int AbortCheck() {
  for (int pass = 0; pass < 10 && g_running; ++pass) DM_EventLoop(1);
  const bool stop = !g_running;
  long active = 0;
  if (g_showIntermediate && KVS_GetActiveManikin(&active) == KVSERR_OK && active > 0) {
    g_internalUpdate = 1;
    MarkChanged(active);
    UpdateExistingWorkspaces(442);
    std::printf("---------------------- do posture update (Nr. %d) -----------------\n",
                g_intermediateNumber++);
    std::fflush(stdout);
    KV_UpdateAnalysis(1);
    KV_UpdateRestrictionStates();
    g_internalUpdate = 0;
    if (stop) g_intermediateNumber = 0;
  }
  return stop ? 1 : 0;
}

int Drive(long manikin, tAnimParam* options, long* diag, int update, int undo) {
  RememberPrePosition(manikin, options->prepositionMode == PS_PREPOSITION_ON ? PS_PREPOSITION_ON
                                                                             : PS_PREPOSITION_OFF);
  options->animType = AT_LINK_CHAIN;
  options->animState = AS_START;
  options->logMode = LOG_OFF;
  options->startPointMode = SPF_GRID_SEARCH;
  tKvManState* saved = undo ? SavePosture() : nullptr;
  KVS_SetAnimateCheckAbortFunc(AbortCheck);
  const long code = KVS_Animate(manikin, options, diag);
  KVS_SetAnimateCheckAbortFunc(nullptr);
  if (code != KVSERR_OK) {
    FreeSaved(saved);
    g_running = 0;
    if (code == KVSERR_UNDEF_RESTRICTION_FOUND) return 420;
    if (code == KVSERR_EXT_GRIP_TOO_MANY_RESTR) return 395;
    if (code == KVSERR_PREPOSITION_IMPOSSIBLE) return 408;
    return 1;
  }
  long scratch = 0;
  tAnimParam finish = *options;
  if (g_running) {
    finish.animState = AS_END;
    if (KVS_Animate(manikin, &finish, &scratch) != KVSERR_OK) {
      FreeSaved(saved);
      g_running = 0;
      return 23;
    }
    g_running = 0;
    if (saved) KV_UseManStateForUndo(saved, "TX_KV_AutoMove");
    saved = nullptr;
    if (KV_MacroRecordMode()) {
      KV_MacroRecordCommand(56, manikin);
      KV_MacroRecordCommand(55, manikin, options->forceMode == FB_ENABLED ? 1L : 0L,
                            options->selfPenetration == RESTR_ACTIVE ? 1L : 0L,
                            options->comfortOpt == COMFORT_OPT_ON ? 1L : 0L,
                            options->prepositionMode == PS_PREPOSITION_ON ? 1L : 0L);
    }
  } else {
    finish.animState = AS_ABORT;
    const long rc = KVS_Animate(manikin, &finish, &scratch);
    FreeSaved(saved);
    if (rc != KVSERR_OK) return 23;
  }
  int result = 0;
  if (update) {
    g_internalUpdate = 1;
    RefreshAfterPosture(manikin);
    KV_UpdateRestrictionStates();
    result = KV_AutoMoveEvaluateDiagFlag(*diag);
    // A computation that left restrictions out does not read as done.
    const int left = KV_CountInconsistentRestrictions(manikin);
    if (left > 0 && (*diag == MD_OK || *diag == MD_FINISHED || *diag == MD_NO_IMPROVEMENT ||
                     *diag == MD_MAXIMUM_ITERATIONS_REACHED))
      KV_PostCalcStatus(14, MSG_PAR_INT, left, MSG_PAR_END);
    if (*diag != MD_ABORTED) KV_AutoMoveShowEquilibration(manikin);
    g_internalUpdate = 0;
  }
  UpdateScreen();
  return result;
}

constexpr const char* kWindow = "W_KV_AutomaticMovement";

bool Checked(const char* box) {
  const std::string path = std::string(kWindow) + ".GB_Options." + box;
  DM_ID id = KV_FindObject(path.c_str());
  return id && BdmGetBoolean(id, DMA_active, 0);
}

void ChangeMaskState(bool unlocked) {
  DM_Value arg{};
  arg.type = DT_boolean;
  arg.value.boolean = unlocked ? 1 : 0;
  DM_Value result{};
  result.type = DT_boolean;
  DM_CallRule(KV_GetDialogID(), "AutMovChangeMaskState", 1, &arg, &result);
}

bool RestrictionWindowVisible() {
  DM_ID window = KV_FindObject("W_KV_Restriction");
  return window && BdmGetBoolean(window, DMA_visible, 0);
}

// The task editor's own loading, emptying and target-line update.
const tKvAutMovTaskEditorOps kTaskEditor{KV_InitRestrict, KV_DeInitRestrict,
                                         KV_UpdateTargetDistances};
tKvAutMovTaskEditorOps g_editor = kTaskEditor;

// One start; *again is set when it is to be repeated without pre-positioning.
int StartOnce(bool* again) {
  *again = false;
  if (EnvSet("KORVEL_AUTMOV_SHOW_INTERMEDIATE_POSTURES")) g_showIntermediate = 1;
  KV_SelectInit();
  if (g_running) return 0;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 1;
  }
  const bool seat = Checked("CB_ConsiderSeatInteraction");
  ChangeMaskState(false);
  g_running = 1;
  for (int pass = 0; pass < 20; ++pass) DM_EventLoop(1);
  int result = 0;
  bool computed = false;
  if (g_running) {
    tAnimParam options{};
    options.comfortOpt = Checked("CB_OptComfort") ? COMFORT_OPT_ON : COMFORT_OPT_OFF;
    options.selfPenetration = Checked("CB_CheckSelfPenetration") ? RESTR_ACTIVE : RESTR_INACTIVE;
    options.forceMode = FB_ENABLED;
    options.prepositionMode = Checked("CB_PrePosition") ? PS_PREPOSITION_ON : PS_PREPOSITION_OFF;
    long diag = 0;
    if (seat) {
      RememberPrePosition(manikin, options.prepositionMode);
      result = KV_DoAutoMoveWithSeatInteraction(manikin, &options, &diag, 1);
      Record(manikin, result);
      g_running = 0;
      // It shows its own messages.
      ChangeMaskState(true);
      return result;
    } else {
      result = Drive(manikin, &options, &diag, 1, 1);
    }
    computed = true;
    Record(manikin, result);
    switch (result) {
      case 0:
        break;
      case 1:
        KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, "DoAutoMove",
                   MSG_PAR_END);
        break;
      case 408: {
        int answer = 0;
        KV_Message(kWindow, KV_SEV_QUERY, KV_MB_YESNO, 72, &answer, MSG_PAR_END);
        KV_Message(kWindow, KV_SEV_INFO, KV_MB_OK, 57, nullptr, MSG_PAR_END);
        UncheckPrePosition();
        if (answer == KV_ANS_YES) {
          ChangeMaskState(true);
          *again = true;
          return 0;
        }
        break;
      }
      default:
        KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, result, nullptr, MSG_PAR_END);
        break;
    }
  }
  ChangeMaskState(true);
  if (result == 0 && computed) KV_AutoMoveWriteResultFiles(manikin);
  return result;
}

}  // namespace

extern "C" {

int KV_AutoMove(long manikin, tAnimParam* options, long* diag, int seatInteraction, int update,
                int undo) {
  if (!options || !diag) return 1;
  if (EnvSet("KORVEL_AUTMOV_SHOW_INTERMEDIATE_POSTURES")) g_showIntermediate = 1;
  g_running = 1;
  if (seatInteraction) {
    RememberPrePosition(manikin, options->prepositionMode == PS_PREPOSITION_ON
                                     ? PS_PREPOSITION_ON
                                     : PS_PREPOSITION_OFF);
    const int rc = KV_DoAutoMoveWithSeatInteraction(manikin, options, diag, update);
    g_running = 0;
    Record(manikin, rc);
    return rc;
  }
  const int result = Drive(manikin, options, diag, update, undo);
  Record(manikin, result);
  KV_AutoMoveWriteResultFiles(manikin);
  return result;
}

int KV_StartAutoMove() {
  bool again = false;
  int result = StartOnce(&again);
  // Pre-positioning impossible and the user agreed: once more without it.
  if (again) result = StartOnce(&again);
  if (again) {
    ChangeMaskState(true);
    result = 408;
  }
  return result;
}

int KV_AutoMovePrePositionSwitched() {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 0;
  const DM_ID box = KV_FindObject(kPrePositionBox);
  if (!box) return 0;
  RememberPrePosition(manikin,
                      BdmGetBoolean(box, DMA_active, 0) ? PS_PREPOSITION_ON : PS_PREPOSITION_OFF);
  return 0;
}

int KV_AutoMoveShowTaskPrePosition(long manikin) {
  long mode = PS_PREPOSITION_ON;
  if (KVS_GetTaskPrePosition(manikin, &mode) != KVSERR_OK) return 23;
  if (const DM_ID box = KV_FindObject(kPrePositionBox))
    BdmSetBoolean(box, DMA_active, 0, mode == PS_PREPOSITION_ON ? 1 : 0);
  return 0;
}

int KV_StopAutoMove() {
  g_running = 0;
  return 0;
}

long KV_AutoMoveGetInternalUpdateFlag() { return g_internalUpdate; }

int KV_AutoMoveLastResult(long manikin) { return manikin == g_lastManikin ? g_lastResult : 0; }

int KV_AutoMoveUpdateManikin(long manikin) {
  if (g_internalUpdate) {
    MarkChanged(manikin);
    UpdateExistingWorkspaces(442);
    KV_UpdateAnalysis(1);
    KV_UpdateRestrictionStates();
    g_internalUpdate = 0;
  }
  UpdateScreen();
  return 0;
}

int KV_SetDefaultPosture() {
  KV_SelectInit();
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 0;
  auto* saved = static_cast<tKvManState*>(MemAlloc0F2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!saved) return 1;
  if (KV_SaveManState(saved, KV_MS_POSTURE) != 0) {
    FreeSaved(saved);
    return 1;
  }
  if (KV_SetNeutralPosture(manikin) != 0) {
    FreeSaved(saved);
    return 1;
  }
  KV_UseManStateForUndo(saved, "TX_KV_DefaultPosture");
  RefreshAfterPosture(manikin);
  return 0;
}

int KV_EnableForceBasedPostureModelInGUI() {
  if (!KV_ForcePostureModelIsEnabled()) return 0;
  if (DM_ID window = KV_FindObject(kWindow)) BdmSetInteger(window, DMA_height, 0, 32);
  if (DM_ID table = KV_FindObject("W_KV_AutomaticMovement.TF_RestrictionType"))
    BdmSetInteger(table, DMA_height, 0, 14);
  if (DM_ID field = KV_FindObject("W_KV_AutomaticMovement.ET_BalanceResult"))
    BdmSetBoolean(field, DMA_visible, 0, 1);
  if (DM_ID editor = KV_FindObject("W_KV_Restriction")) BdmSetInteger(editor, DMA_minwidth, 0, 153);
  if (DM_ID button = KV_FindObject("W_KV_Restriction.PB_Balance"))
    BdmSetInteger(button, DMA_xleft, 0, 129);
  if (DM_ID button = KV_FindObject("W_KV_Restriction.PB_ForceCoupling"))
    BdmSetBoolean(button, DMA_visible, 0, 1);
  return 0;
}

void KV_AutoMoveSetTaskEditorOps(const tKvAutMovTaskEditorOps* ops) {
  g_editor = ops ? *ops : kTaskEditor;
}

int KV_UpdateAutmovRestrictions() {
  if (!RestrictionWindowVisible() && g_editor.initRestrict) g_editor.initRestrict();
  return 0;
}

int KV_CloseAutomaticMovement() {
  if (!RestrictionWindowVisible() && g_editor.deInitRestrict && g_editor.deInitRestrict() != 0)
    return 23;
  return 0;
}

int KV_UpdateAutmovTargetLines() {
  if (g_internalUpdate && !RestrictionWindowVisible() && g_editor.updateTargetDistances)
    g_editor.updateTargetDistances();
  return 0;
}

int KV_GetAutoMoveState() { return g_running; }

int KV_SetAutoMoveState(int state) {
  g_running = state;
  return 0;
}

int KV_AutoMoveEvaluateDiagFlag(long diag) {
  struct Row {
    long diag;
    long status;
    bool uncheck;
    int result;
  };
  static const Row kRows[] = {
      {MD_OK, 2, true, 0},
      {MD_FINISHED, 3, false, 0},
      {MD_ABORTED, 4, false, 118},
      {MD_MAXIMUM_ITERATIONS_REACHED, 5, true, 0},
      {MD_INTERNAL_ERROR, 6, false, 23},
      {MD_TASK_NOT_FULFILLED, 7, false, 0},
      {MD_COMFORT_NOT_OPTIMIZED, 8, false, 0},
      {MD_SELF_PENETRATION, 9, false, 0},
      {MD_TASK_TOO_COMPLEX, 10, false, 1},
      {MD_UNKNOWN, 11, false, 1},
      {MD_NOT_ENOUGH_SUPPORTPOINTS, 12, false, 1},
      {MD_NO_IMPROVEMENT, 13, true, 0},
  };
  for (const Row& row : kRows) {
    if (row.diag != diag) continue;
    KV_PostCalcStatus(row.status, MSG_PAR_END);
    if (row.uncheck) UncheckPrePosition();
    return row.result;
  }
  KV_PostCalcStatus(1, MSG_PAR_END);
  if (diag == MD_PREPOSITION_IMPOSSIBLE) {
    KV_Message("W_KV_AutomaticMovement", KV_SEV_INFO, KV_MB_OK, 57, nullptr, MSG_PAR_END);
    UncheckPrePosition();
    return 408;
  }
  return 23;
}

long KV_AutoMoveSetInternalUpdateFlag(long flag) {
  g_internalUpdate = flag;
  return flag;
}

int KV_SetNeutralPosture(long manikin) {
  tListObject list{};
  long rc = KVS_GetJointAngleList(manikin, &list.joints);
  if (rc != KVSERR_OK) return static_cast<int>(rc);
  for (int i = 0; i < list.joints.count; ++i) {
    t3DAngle optimal{}, base{};
    if (KVS_GetOptimalAngles(manikin, list.joints.ids[i], &optimal, &base) == KVSERR_OK)
      std::memcpy(list.joints.angles[i], optimal, sizeof(t3DAngle));
  }
  rc = KVS_SetJointAngles(manikin, &list.joints, 0, nullptr);
  DestroyListObjectCont(&list, LT_JOINTS);
  if (rc != KVSERR_OK) return static_cast<int>(rc);
  return static_cast<int>(KVS_SetLineOfVisionLength(manikin, 1000.0));
}

int KV_IsStandingPostureModel(long model) {
  return model == PM_STANDING_RIGHT || model == PM_STANDING_LEFT || model == PM_STANDING ||
                 model == PM_STANDING_SYMMETR
             ? 1
             : 0;
}

int KV_ForcePostureModelIsEnabled() {
  return EnvSet("KORVEL_FORCE_BASED_POSTURE_MODEL_ENABLED") ? 1 : 0;
}

}  // extern "C"
