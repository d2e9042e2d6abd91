/*
 * Mirrors joint angles of the active manikin, all at once from one side or joint by joint during a
 * picking session. A session runs from KV_MakeSymmetricalSelectInit to KV_MakeSymmetricalCancel
 * and keeps its manikin, graph and opening posture in the module state g. Picked joints arrive
 * through the selection's work function and end in KV_MakeSymmetricalSetJoint. A successful
 * mirroring goes through Changed, which marks the session and redraws. The cancel turns the saved
 * posture into the undo step or frees it.
 */
#include "app/analysis/makesym.h"

#include <cctype>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/manstate.h"
#include "app/core/undoredo.h"
#include "app/posture/parametricalposture.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsmanikin.h"
#include "graphic/kdspick.h"
#include "misc/tools/lumbar_symmetry.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// saved owns the opening posture until the cancel frees it or hands it to the undo list; changed
// decides between the two. open tells whether the session has undo and redo blocked.
struct Session {
  long manikin = 0;
  int graph = 0;
  tKvManState* saved = nullptr;
  bool changed = false;
  bool open = false;
};
Session g;

void Show(long number, int code = -1) {
  if (code >= 0)
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_INT, code,
               MSG_PAR_END);
  else
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

// The active manikin and its graph; 0, or the code shown.
int ActiveManikin(long* manikin, int* graph) {
  if (KVS_GetActiveManikin(manikin) != KVSERR_OK || *manikin <= 0) {
    Show(10);
    return 1;
  }
  if (int rc = KV_GraphAdminGetManikinGraphID(static_cast<int>(*manikin), graph)) {
    Show(rc);
    return rc;
  }
  return 0;
}

// KV_MakeSymmetricalAllJoints sets the flag too, even with no session running. The next
// KV_MakeSymmetricalSelectInit clears it, so such a call alone leads to no undo step here.
void Changed(int graph) {
  g.changed = true;
  if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  KV_UpdateAnalysis(1);
  UpdateExistingWorkspaces(442);
}

void Rule(bool value) { KV_CallBooleanRule("MakeSymmetricalChangeMenueState", value ? 1 : 0); }

DM_ID JointField() { return KV_FindObject("W_KV_MakeSymmetrical.ET_JointName"); }

void FreeSaved() {
  if (!g.saved) return;
  // KV_FreeManState releases what the state holds and needs the structure for it, so MemFreeF2 on
  // the structure itself must come second.
  KV_FreeManState(g.saved);
  MemFreeF2(reinterpret_cast<void**>(&g.saved), __FILE__, __LINE__);
  g.saved = nullptr;
}

int CancelFunc(int) { return KV_MakeSymmetricalCancel(); }

}  // namespace

extern "C" int KV_MakeSymmetricalAllJoints(int side) {
  if (side != 1 && side != 2) return 23;
  long manikin = 0;
  int graph = 0;
  if (int rc = ActiveManikin(&manikin, &graph)) return rc;
  if (SYM_MakeAllSymmetricalJoints(manikin, side) != 0) {
    Show(261);
    return 261;
  }
  Changed(graph);
  return 0;
}

extern "C" int KV_MakeSymmetricalSelectInit() {
  g.changed = false;
  long manikin = 0;
  int graph = 0;
  if (int rc = ActiveManikin(&manikin, &graph)) return rc;
  g.manikin = manikin;
  g.graph = graph;
  KDS_InputObject entry{};
  KDS_InputObjectList filter{0, &entry};
  if (void* record = KV_DisplayManikinRecord(graph)) {
    entry = KDS_InputObject{KV_SELECT_MANIKIN, record, 1};
    filter.count = 1;
  }
  // Opening the tool again without closing it leaves an older state here; it is freed before the
  // pointer is overwritten.
  FreeSaved();
  g.saved = static_cast<tKvManState*>(MemAllocF2(sizeof(tKvManState), __FILE__, __LINE__));
  if (!g.saved) return 8;
  *g.saved = tKvManState{};
  KV_SaveManState(g.saved, KV_MS_POSTURE);
  // Blocked once per session, however often the tool is opened, to match the single
  // KV_AllowUndoRedo(1) in the cancel.
  if (!g.open) KV_AllowUndoRedo(0);
  g.open = true;
  KV_SelectInit();
  DM_ID cursor = 0;
  if (KV_GetCursorIDForType(2, &cursor) == 0) KV_AppCntxtSetCursorID(cursor);
  KV_SelectSetWorkFunc(MakeSymmetricalJointSelectInit);
  KV_SelectSetCancelFunc(CancelFunc);
  KV_SelectSetSelectFilter(&filter);
  Rule(false);
  if (DM_ID f = JointField()) KV_SetStringNoRule(f, DMA_content, 0, "");
  if (DM_ID w = KV_FindObject("W_KV_MakeSymmetrical")) BdmSetBoolean(w, DMA_visible, 0, 1);
  return 0;
}

extern "C" int MakeSymmetricalJointSelectInit(KDS_InputList* selected) {
  if (!selected) return 3;
  if (!selected->first) return 0;
  // A pick that is no joint is not an error: it returns 0 and mirrors nothing.
  if (!KV_Pick_IsManJointSel(selected->first) || !selected->first->payload.manikin.name) return 0;
  return KV_MakeSymmetricalSetJoint(selected->first->payload.manikin.name);
}

extern "C" int KV_MakeSymmetricalSetJoint(const char* joint) {
  if (!joint) {
    Show(8);
    return 8;
  }
  std::string name = joint;
  const long manikin = g.manikin;
  long id = -1;
  if (KVS_MapName2Id(manikin, MPM_JOINT, name.c_str(), &id) != KVSERR_OK) {
    // toupper takes values in the range of unsigned char, hence the cast; a negative plain char
    // would lie outside it.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (KVS_MapName2Id(manikin, MPM_JOINT, name.c_str(), &id) != KVSERR_OK) {
      Show(261);
      return 261;
    }
  }
  // The field shows the preferred name the kernel has for the joint, and the mirroring gets the
  // same name. Without one, the text that was found stays in use.
  char* preferred = nullptr;
  if (KVS_MapId2Name(manikin, MPM_JOINT, id, OF_INDIVIDUAL_PREFERED, &preferred) == KVSERR_OK &&
      preferred)
    name = preferred;
  if (preferred) StrFreeF2(&preferred, __FILE__, __LINE__);
  if (DM_ID f = JointField()) KV_SetStringNoRule(f, DMA_content, 0, name.c_str());
  if (SYM_MakeSingleSymmetricalJoint(manikin, name.c_str()) != 0) {
    Show(261);
    return 261;
  }
  Changed(g.graph);
  return 0;
}

extern "C" int KV_MakeSymmetricalCancel() {
  if (!g.open) return 0;
  // Cleared first, so that a further call while the tool is closing returns at once.
  g.open = false;
  if (g.changed && g.saved) {
    tKvManState* state = g.saved;
    // The state now belongs to the undo list; with the pointer cleared, a later FreeSaved cannot
    // free it a second time.
    g.saved = nullptr;
    KV_UseManStateForUndo(state, "TX_KV_MakeSymmetrical_");
  } else {
    FreeSaved();
  }
  g.changed = false;
  KV_SelectSetWorkFunc(nullptr);
  KV_SelectSetCancelFunc(nullptr);
  KV_SelectInit();
  Rule(true);
  if (DM_ID w = KV_FindObject("W_KV_MakeSymmetrical")) BdmSetBoolean(w, DMA_visible, 0, 0);
  KV_AllowUndoRedo(1);
  return 0;
}

namespace {
// Symmetric parametrical postures are made so here.
struct InstallParamPostureHook {
  // The constructor of the global object registers the function during static initialisation, so
  // no start-up code has to call it.
  InstallParamPostureHook() { KV_ParamPostureSetMakeSymmetrical(KV_MakeSymmetricalAllJoints); }
} g_installParamPostureHook;
}  // namespace
