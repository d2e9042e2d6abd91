// Deleting manikins with their graphics.
#include "app/posture/kvdelman.h"

#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/macroplay.h"
#include "app/core/manstate.h"
#include "app/core/prefman.h"
#include "app/core/undoredo.h"
#include "app/geometry/skintrilist.h"
#include "app/posture/movejointwin.h"
#include "app/toolkit/kvpreview.h"
#include "app/toolkit/select.h"
#include "base/memory.h"
#include "base/msgfile.h"
#include "misc/anthro/adf_file.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Macro lines of the deletions (rows of the command table).
constexpr int kDeleteManikinRow = 72;
constexpr int kDeleteAllManikinsRow = 128;

// The manikin identifiers of the graphic administration.
struct ManikinIds {
  // Members are initialised in the order they stand, so count and ids must come before rc, whose
  // initialiser passes their addresses and has them filled.
  int count = 0;
  int* ids = nullptr;
  int rc = KV_GraphAdminGetManikinIDs(&count, &ids);
  ~ManikinIds() {
    // The array belongs to this object once the call has filled it. It is released on every way
    // out, including the early returns that follow a bad rc.
    if (ids) MemFreeF2(reinterpret_cast<void**>(&ids), __FILE__, __LINE__);
  }
};

// Picked elements that name the display record leave the selection, so
// that none points at a freed record.
void ForgetSelected(const void* record) {
  KDS_InputList* list = nullptr;
  if (KV_GetListOfSelectedObjects(&list) != 0 || !list) return;
  for (KDS_InputElem* e = list->first; e;) {
    // The successor is read first, because e must not be touched once it has been taken from the
    // list.
    KDS_InputElem* next = e->next;
    if (e->kind == KDS_INPUT_MANIKIN && e->payload.manikin.manikin == record)
      KDS_Input_DeleteFromList(list, e);
    e = next;
  }
}

// Every manikin with its restrictions: 0, 45 or a deletion's code.
int DeleteEveryManikin() {
  // The identifiers are fetched once, before the first deletion, so the loop does not walk a list
  // that shrinks under it. The first failure ends it, and manikins deleted up to then stay
  // deleted.
  ManikinIds all;
  if (all.rc) return all.rc;
  for (int k = 0; k < all.count; ++k) {
    if (KV_DeleteManRestrictions(all.ids[k])) return 45;
    if (const int rc = KV_DeleteManikin(all.ids[k])) return rc;
  }
  return 0;
}

// The callback type returns nothing, so the deletion's code is dropped here.
void ClearAll(void*) { DeleteEveryManikin(); }

// A playing macro counts as a yes. Otherwise only KV_ANS_NO stops the caller, and every other
// answer lets the deletion go on.
bool Asked(long number) {
  if (KV_MacroPlayMode()) return true;
  int answer = 0;
  KV_Message("W_KV_Main", KV_SEV_QUERY, KV_MB_YESNO, number, &answer, MSG_PAR_END);
  return answer != KV_ANS_NO;
}

// The return value only says whether the name is one of the two commands. Success or failure of
// the deletion goes through rc, which may be null, so a failed deletion still returns true.
bool DeleteCommand(const std::string& name, Tcl_Interp*, int, const char*[], int* rc) {
  const bool one = name == "DeleteManikin";
  if (!one && name != "DeleteAllManikins") return false;
  if (rc) *rc = one ? KV_DeleteActiveManikin() : KV_DeleteAllManikins();
  return true;
}

struct InstallCommands {
  InstallCommands() { KV_MacroAddCommandHook(DeleteCommand); }
} g_installCommands;

}  // namespace

extern "C" {

int KV_DeleteManRestrictions(long manikin) {
  return KVS_DelAllRestrictions(manikin) == KVSERR_OK ? 0 : 45;
}

int KV_DeleteManikin(long manikin) {
  int context = 1;
  KV_AnthroFileContext(0, &context);
  int graph = 0;
  // The graphic administration works with int. A long that does not survive the round trip is
  // refused with 52, so that a shortened value cannot name another manikin.
  if (manikin != static_cast<int>(manikin) ||
      KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0)
    return 52;
  if (const int rc = KV_GraphAdminDeleteManikin(graph)) return rc;
  // The selection is matched by the record's address, so this has to come before
  // KV_DisplayManikinDelete.
  ForgetSelected(KV_DisplayManikinRecord(graph));
  KV_PrefmanDeleteKDSManikin(graph);
  if (KV_DisplayManikinDelete(graph) != 0) return 1;
  if (KVS_DeleteManikin(manikin) != KVSERR_OK) return 1;
  KV_SetUndo(nullptr, nullptr, nullptr, nullptr);
  KV_SetRedo(nullptr, nullptr, nullptr, nullptr);
  KV_WspUpdateShadow(0);
  {
    // A fresh list, taken after the deletion, tells whether this was the last manikin. The block
    // releases it before the selection is reset.
    ManikinIds rest;
    if (rest.rc) return rest.rc;
    if (rest.count == 0) KV_WspResetVisMode4AllWorkspaces();
  }
  KV_SelectInit();
  return 0;
}

int KV_DeleteActiveManikin() {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  if (!Asked(11)) return 1;
  if (KV_DeleteManikin(manikin) != 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 52, nullptr, MSG_PAR_END);
    return 52;
  }
  KV_UpdateAnalysis(KV_UPD_MANIKINS);
  UpdateExistingWorkspaces(KV_UPD_ALL_MANIKINS);
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kDeleteManikinRow);
  return KV_SelectActiveManikin(1, 0);
}

int KV_DeleteAllManikins() {
  tListObject all{};
  // This list only proves that the kernel can list its manikins and is released at once.
  // DeleteEveryManikin takes its identifiers from the graphic administration.
  if (KVS_GetAllManikins(&all.manikins) != KVSERR_OK) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 1000, nullptr, MSG_PAR_END);
    return 1000;
  }
  if (all.manikins.count > 0) DestroyListObjectCont(&all, LT_MANIKINS);
  if (!Asked(100)) return 1;
  // The code is kept rather than returned at once: after a failure part way some manikins are
  // already gone, so the analyses and workspaces must still be refreshed.
  const int rc = DeleteEveryManikin();
  KV_UpdateAnalysis(KV_UPD_MANIKINS);
  UpdateExistingWorkspaces(KV_UPD_ALL_MANIKINS);
  if (KV_MacroRecordMode()) KV_MacroRecordCommand(kDeleteAllManikinsRow);
  return rc;
}

int KV_DeleteManInit() { return KV_RegisterClearAllCallback(ClearAll, nullptr); }

}  // extern "C"

namespace {
// Geometry previews are drawn without manikins.
int ClearManikinsForPreview() {
  if (KV_MoveJointDeleteGraphics() != 0) return 1;
  tListObject all{};
  if (KVS_GetAllManikins(&all.manikins) != KVSERR_OK) return 1;
  bool failed = false;
  // A flag ends the loop instead of a return, so the kernel's list is released after a failure
  // too.
  for (int i = 0; i < all.manikins.count && !failed; ++i)
    failed = KV_DeleteManRestrictions(all.manikins.ids[i]) != 0 ||
             KV_DeleteManikin(all.manikins.ids[i]) != 0;
  DestroyListObjectCont(&all, LT_MANIKINS);
  return failed ? 1 : 0;
}
// Geometry previews and the triangle-list loading remove manikins through
// these.
struct InstallHooks {
  // Previews get the variant that asks nothing. The triangle-list loading gets the dialog path,
  // with question 11 and its error messages.
  InstallHooks() {
    KV_PreviewSetClearManikins(ClearManikinsForPreview);
    KV_SkinTriListSetDeleteActiveManikin(KV_DeleteActiveManikin);
  }
} g_installHooks;
}  // namespace
