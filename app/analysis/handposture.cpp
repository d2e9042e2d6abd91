#include "app/analysis/handposture.h"

#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/posture/grasplib.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_HandPosture";
constexpr const char* kUndo = "TX_KV_HandPostureMod";
constexpr int kRecSetHandPosture = 52;

tKvManState g_saved{};
bool g_undoMade = false;

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// The grasp library hands on this module's identifier and the object of
// the choice, whose user data is the grip mode; the hand is the one its
// window shows.
void* FromGraspLib(void*, void* source) {
  const DM_ID grip = KV_GraspLibDialogObject(source);
  if (!grip) return nullptr;
  int hand = HT_RIGHT;
  if (const DM_ID menu = KV_FindObject("W_KV_GraspLibrary.MT_HandType")) {
    const int item = static_cast<int>(BdmGetInteger(menu, DMA_activeitem, 0));
    if (item >= 1)
      hand = static_cast<int>(BdmGetInteger(menu, DMA_userdata, static_cast<DM_UInt>(item)));
  }
  KV_HandPostureFromGraspLib(hand, grip);
  return nullptr;
}

// The macro command SetHandPosture Hand Mode.
bool HandCommand(const std::string& name, Tcl_Interp*, int, const char* argv[], int* rc) {
  if (name != "SetHandPosture") return false;
  if (!rc) return true;
  double hand = 0, mode = 0;
  if (!argv[1] || !argv[2] || StrToDouble(argv[1], &hand) != 0 ||
      StrToDouble(argv[2], &mode) != 0 || (hand != 0 && hand != 1) || mode < 0 || mode > 1000) {
    *rc = 1;
    return true;
  }
  *rc = KV_SetHandPosture(HT_RIGHT + static_cast<int>(hand), GRIP_FREE + static_cast<int>(mode));
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(HandCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_InitHandPosture() {
  g_undoMade = false;
  static int identifier = 0;
  KV_ConnectToGraspLib(&identifier, FromGraspLib);
  KV_SelGraspModelFromGripMode(GRIP_FREE);
  if (DM_ID menu = KV_FindObject("W_KV_GraspLibrary.MT_HandType"))
    BdmSetBoolean(menu, DMA_sensitive, 0, 1);
  KV_FreeManState(&g_saved);
  g_saved = tKvManState{};
  return KV_SaveManState(&g_saved, KV_MS_POSTURE);
}

int KV_HandPostureFromGraspLib(int handType, DM_ID gripObject) {
  return KV_SetHandPosture(handType, static_cast<int>(BdmGetInteger(gripObject, DMA_userdata, 0)));
}

int KV_SetHandPosture(int handType, int gripMode) {
  const long man = ActiveManikin();
  if (!man) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  const bool playing = KV_MacroPlayMode() != 0;
  if (!g_undoMade || playing) {
    // A replayed grip is undone to the posture just before it.
    if (playing) {
      KV_FreeManState(&g_saved);
      g_saved = tKvManState{};
      KV_SaveManState(&g_saved, KV_MS_POSTURE);
    }
    auto* copy = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
    if (copy) {
      *copy = tKvManState{};
      if (KV_CopyManState(&g_saved, copy) == 0) {
        KV_UseManStateForUndo(copy, kUndo);
      } else {
        MemFreeF2(reinterpret_cast<void**>(&copy), __FILE__, __LINE__);
      }
    }
    g_undoMade = true;
  }
  if (KVS_SetGraspingMode2(man, handType, gripMode) != KVSERR_OK) {
    KV_MessageModule(kWindow, "MP", KV_SEV_ERROR, KV_MB_OK, 60, nullptr, MSG_PAR_END);
    return 60;
  }
  int graph = 0;
  if (KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) == 0)
    if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(442);
  KV_UpdateAnalysis(1);
  if (KV_MacroRecordMode())
    KV_MacroRecordCommand(kRecSetHandPosture, static_cast<long>(handType - HT_RIGHT),
                          static_cast<long>(gripMode - GRIP_FREE));
  return 0;
}

int KV_HandPostureApply() {
  DM_ID hand = KV_FindObject("W_KV_HandPosture.MT_Hand");
  DM_ID grip = KV_FindObject("W_KV_HandPosture.LB_Grip");
  if (!hand || !grip) return 1;
  const int handType = BdmGetInteger(hand, DMA_activeitem, 0) == 2 ? HT_LEFT : HT_RIGHT;
  const int item = BdmGetLBActiveitem(grip);
  if (item < 1) return 0;
  const DM_Int mode = BdmGetInteger(grip, DMA_userdata, static_cast<DM_UInt>(item));
  return KV_SetHandPosture(handType, static_cast<int>(mode));
}

void KV_HandPostureReset() {
  KV_FreeManState(&g_saved);
  g_saved = tKvManState{};
  g_undoMade = false;
}

}  // extern "C"
