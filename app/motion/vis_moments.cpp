// Force visualisation.
#include "app/motion/vis_moments.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/select.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdsglyph.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdsmansel.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWin = "W_KV_ForceVisualization";
constexpr const char* kEditor = "W_KV_ForceEditor";
constexpr const char* kModule = "FV";

// Set before the callbacks are registered and not cleared again here, so reopening the window does
// not add the same update and New callbacks a second time.
bool g_registered = false;

DM_ID Table() { return KV_FindObject("W_KV_ForceVisualization.TF_Joints"); }

void Show(const char* owner, long number) {
  KV_MessageModule(owner, kModule, KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// Both a failed query and an identifier of 0 or less come out as 0, so callers need just the one
// test !man.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// The graph lookup takes an int while kernel identifiers are long. An identifier that changes when
// narrowed gives null here instead of being cut down to some other manikin's number. JointIndex
// and Redraw both accept the null record.
KDS_Manikin Record(long man) {
  int graph = 0;
  if (man != static_cast<int>(man) ||
      KV_GraphAdminGetManikinGraphID(static_cast<int>(man), &graph) != 0)
    return nullptr;
  return KV_DisplayManikinRecord(graph);
}

// Gives the body point's name in the requested form, or an empty string when it has none. The
// kernel's string is copied first and then freed, also when the call failed but still set the
// pointer.
std::string NameOf(long man, long id, long form) {
  char* name = nullptr;
  std::string out;
  if (KVS_MapId2Name(man, MPM_BODYPOINT, id, form, &name) == KVSERR_OK && name) out = name;
  if (name) kvsFreeString(&name);
  return out;
}

// The joint's display index (-1 when the display has none).
int32_t JointIndex(KDS_Manikin record, const std::string& generic) {
  int32_t pick = -1;
  if (!record ||
      KDS_Manikin_GetDarstId(record, KDS_MANIKIN_JOINT_POINTS, generic.c_str(), &pick) != 0)
    return -1;
  return pick;
}

// The record is updated before the workspaces, so that they are refreshed with the joint modes
// just set. Without a record the workspaces are still updated.
void Redraw(long man) {
  if (KDS_Manikin record = Record(man)) KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
}

void UpdateFunction(int) { KV_VisMomentUpdate(); }
void OnNew(void*) { KV_VisMomentNewManikin(); }

int CancelPick(int) { return KV_VisMomentSelectCancel(); }

}  // namespace

extern "C" {

// Checks everything before it changes anything: each refusal returns before the table gets a row
// and before a display mode is switched.
int KV_VisMomentPickName(const char* name) {
  if (!name) return 38;
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Compared in upper case, so "ghz" matches too. This returns ahead of the wait cursor and
  // without a message.
  if (upper == "GHZ") return 1;
  KV_SetGUIWaitCursor(1);
  // The destructor takes the wait cursor back on every return below, so a new early return needs
  // no call of its own.
  struct CursorOff {
    ~CursorOff() { KV_SetGUIWaitCursor(0); }
  } off;
  const long man = ActiveManikin();
  if (!man) {
    Show(kEditor, 10);
    return 10;
  }
  long id = 0;
  if (KVS_MapName2Id(man, MPM_BODYPOINT, name, &id) != KVSERR_OK) {
    Show(kEditor, 38);
    return 38;
  }
  const std::string generic = NameOf(man, id, OF_GENERIC);
  const std::string individual = NameOf(man, id, OF_INDIVIDUAL);
  // One of the two forms is enough; the missing one leaves its cell in the new row empty.
  if (generic.empty() && individual.empty()) {
    Show(kWin, 99);
    return 99;
  }
  KDS_Manikin record = Record(man);
  const int32_t index = JointIndex(record, generic);
  int32_t on = 0;
  if (index >= 0 && KDS_Manikin_GetJointMomentsMode(record, index, &on) == 0 && on) {
    Show(kEditor, 358);
    return 358;
  }
  const DM_ID table = Table();
  if (!table) return 23;
  // Row 1 is not a joint row: an emptied table has a row count of 1, so the first picked joint
  // goes into row 2. The count has to grow before the cells of the new row are filled.
  const int row = BdmGetInteger(table, DMA_rowcount, 0) + 1;
  BdmSetInteger(table, DMA_rowcount, 0, row);
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), 1, generic.c_str());
  BdmSetStringIdx(table, DMA_content, static_cast<DM_UInt>(row), 2, individual.c_str());
  // -1 marks a row without a generic name; KV_VisMomentDelete then removes the row without looking
  // for a joint to switch off.
  BdmSetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 1, generic.empty() ? -1 : 1);
  if (index >= 0) KDS_Manikin_SetJointMomentsMode(record, index, 1);
  Redraw(man);
  return 0;
}

int KV_VisMomentPicked(KDS_InputList* selected) {
  if (!selected || !selected->first) return 0;
  const KDS_InputElem* first = selected->first;
  if (first->kind != KDS_INPUT_MANIKIN || !first->payload.manikin.name) return 0;
  // The name belongs to the list that is deleted next, so it is copied first. The list is gone
  // before KV_VisMomentPickName can show a message or redraw.
  const std::string name = first->payload.manikin.name;
  KDS_Input_DeleteList(selected);
  return KV_VisMomentPickName(name.c_str());
}

// When the selection cannot be started, its code is shown and returned and the rule is not called,
// but the callbacks stay registered for the next attempt.
int KV_VisMomentNew() {
  if (!g_registered) {
    g_registered = true;
    KV_AddUpdateFunction(kWin, 33288, UpdateFunction);
    KV_RegisterClearAllCallback(OnNew, nullptr);
  }
  // The joints of the active manikin (as the joint selection picks them).
  if (const int rc = KV_InitSelection(0, 0, 1, 0, KV_VisMomentPicked, CancelPick, 1)) {
    Show(kEditor, rc);
    return rc;
  }
  KV_CallIntegerRule("ForceVisMaskInit", 0);
  return 0;
}

int KV_VisMomentSelectCancel() {
  // Both functions are detached before the selection is initialised again, so no further pick or
  // cancel reaches this window.
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  KV_CallIntegerRule("ForceVisMaskInit", 1);
  KV_Statusline(1, MSG_PAR_END);
  return 0;
}

int KV_VisMomentDelete() {
  const long man = ActiveManikin();
  if (!man) {
    Show(kEditor, 10);
    return 10;
  }
  const DM_ID table = Table();
  if (!table) return 23;
  KDS_Manikin record = Record(man);
  // Runs from the last row up, because deleting a row moves the ones below it. With rows 3 and 4
  // selected, 4 goes first and 3 keeps its number. Stopping at 2 spares row 1.
  for (int row = BdmGetInteger(table, DMA_rowcount, 0); row >= 2; --row) {
    if (!BdmGetBooleanIdx(table, DMA_active, static_cast<DM_UInt>(row), 1)) continue;
    // Kernel identifiers are wider than the dialog's integers: the row's
    // user data only marks a resolved joint, its generic name finds it.
    if (BdmGetIntegerIdx(table, DMA_userdata, static_cast<DM_UInt>(row), 1) != -1) {
      const char* generic = BdmGetStringIdxEx(table, DMA_content, static_cast<DM_UInt>(row), 1, 0);
      const int32_t index = JointIndex(record, generic ? generic : "");
      if (index >= 0) KDS_Manikin_SetJointMomentsMode(record, index, 0);
    }
    // Comes last in the loop, since the generic name that finds the joint is read from this row.
    KV_DeleteTFRow(table, row);
  }
  Redraw(man);
  return 0;
}

// Shows no message when no manikin is active, unlike the pick and delete functions, because it
// also runs as the registered update callback.
int KV_VisMomentUpdate() {
  const long man = ActiveManikin();
  if (!man) return 10;
  Redraw(man);
  return 0;
}

void KV_VisMomentNewManikin() {
  // A count of 1 keeps the first row and drops the joint rows. The display modes of the joints are
  // not touched here.
  if (const DM_ID table = Table()) BdmSetInteger(table, DMA_rowcount, 0, 1);
}

}  // extern "C"
