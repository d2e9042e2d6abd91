// The body-measure lists of the analysis windows.
#include "app/posture/bodymeas.h"

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kSystemWindow = "W_KV_BodyMeasuresAnalysis";

void UpdateSystemList(int) { KV_InitBodyMeasList(); }

int Failed() {
  KV_Message(kSystemWindow, KV_SEV_ERROR, KV_MB_OK, 20, nullptr, MSG_PAR_END);
  return 20;
}

}  // namespace

void KV_BodyMeasValueText(double value, char (&text)[7]) {
  // Seven bytes: six characters at most, else six asterisks.
  StrFromDoubleDP(text, sizeof text, value, 1);
}

extern "C" {

int KV_InitBodyMeasList2(int which) {
  const char* path = which == 0 ? "W_KV_BodyMeasuresAnalysis.TF_BodyMeasuresList"
                                : "W_KV_UserBodyMeasuresAnalysis.TF_BodyMeasuresList";
  const long selector = which == 0 ? BMD_SYSTEM : which == 1 ? BMD_USERDEF : BMD_ALL_MEASURES;
  const DM_ID table = KV_FindObject(path);
  if (table) {
    BdmSetInteger(table, DMA_rowcount, 0, 2);
    KV_ClearTFRow(table, 2);
  }
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) return 1;
  tListObject list{};
  if (KVS_CalcBodyMeasures(manikin, selector, &list.bodyMeasIds) != KVSERR_OK) {
    if (list.count > 0) DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
    return Failed();
  }
  const tAnthroIDList& measures = list.bodyMeasIds;
  int result = 0;
  for (int k = 0; k < measures.count; ++k) {
    char* name = nullptr;
    if (KVS_MapId2Name(manikin, MPM_BODYMEAS, measures.ids[k], OF_INDIVIDUAL_PREFERED, &name) !=
        KVSERR_OK) {
      if (name) kvsFreeString(&name);
      result = Failed();
      break;
    }
    char value[7];
    KV_BodyMeasValueText(measures.values[k], value);
    if (table) {
      if (k + 2 > BdmGetInteger(table, DMA_rowcount, 0))
        BdmSetInteger(table, DMA_rowcount, 0, k + 2);
      const DM_UInt row = static_cast<DM_UInt>(k + 2);
      BdmSetStringIdx(table, DMA_content, row, 1, name ? name : "");
      BdmSetStringIdx(table, DMA_content, row, 2, value);
    }
    if (name) kvsFreeString(&name);
  }
  if (result == 0 && table) BdmSetInteger(table, DMA_rowcount, 0, measures.count + 1);
  if (list.count > 0) DestroyListObjectCont(&list, LT_BODYMEAS_W_IDS);
  return result;
}

int KV_InitBodyMeasList() { return KV_InitBodyMeasList2(0); }

int KV_BodyMeasInit() {
  KV_RemUpdateFunction(kSystemWindow, 34, UpdateSystemList);
  KV_AddUpdateFunction(kSystemWindow, 34, UpdateSystemList);
  return 0;
}

}  // extern "C"
