#include "app/analysis/makesym.h"

#include "app/shell/kvdisplay.h"
#include "app/shell/kvgraphadmin.h"
#include "app/shell/kvmessage.h"
#include "app/shell/kvupdate.h"
#include "app/shell/kvworkspace.h"
#include "base/msgfile.h"
#include "graphic/kdsmanikin.h"
#include "misc/tools/lumbar_symmetry.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

void Show(long number, int code = -1) {
  if (code >= 0)
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_INT, code,
               MSG_PAR_END);
  else
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, number, nullptr, MSG_PAR_END);
}

}  // namespace

extern "C" int KV_MakeSymmetricalAllJoints(int side) {
  if (side != 1 && side != 2) return 23;
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) {
    Show(10);
    return 1;
  }
  int graph = 0;
  if (int rc = KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph)) {
    Show(rc);
    return rc;
  }
  if (SYM_MakeAllSymmetricalJoints(manikin, side) != 0) {
    Show(261);
    return 261;
  }
  if (KDS_Manikin record = KV_DisplayManikinRecord(graph)) KDS_Manikin_Update(record);
  KV_UpdateAnalysis(1);
  UpdateExistingWorkspaces(442);
  return 0;
}
