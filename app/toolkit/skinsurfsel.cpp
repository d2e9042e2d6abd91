/*
 * Lets the user pick one skin surface of a manikin from a list window and hands its generic name
 * to a callback. The list shows individual names where they exist, so a name is translated once
 * when the list is filled and back again when an item is chosen. The manikin and callback of the
 * open choice are held in one file-wide record, which opening sets, selecting reads and ending
 * clears. A second way of opening lists the surfaces of all elements of the active manikin without
 * a callback.
 */
#include "app/toolkit/skinsurfsel.h"

#include <string>

#include "app/core/kvdlgutil.h"
#include "app/core/kvmessage.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "misc/tools/kv_utils.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_SkinSurfSel";
constexpr const char* kList = "W_KV_SkinSurfSel.LB_SkinSurface";

// There is a single pending choice: opening another one replaces it. A null callback means that a
// selection has nobody to report to.
struct Choice {
  long manikin = 0;
  tKVSkinSurfCallback callback = nullptr;
};
Choice g_choice;

// The other name of a skin surface when `name` is of the given form (the
// generic name of one with an individual name, or an individual name);
// empty otherwise.
std::string OtherName(long manikin, const char* name, long form) {
  long kind = 0;
  char* other = nullptr;
  std::string result;
  // The kind must match as well, so a name that is already in the wanted form gives an empty
  // result and the callers keep the name they have.
  if (GenOrIndName(manikin, name, MPM_SKIN_SURFACE, &kind, &other) == 0 && kind == form && other)
    result = other;
  StrFreeF2(&other, __FILE__, __LINE__);
  return result;
}

}  // namespace

extern "C" {

int KV_SelectSkinSurface(long manikin, const tNameList* surfaces, tKVSkinSurfCallback callback) {
  if (!surfaces || !callback) return 3;
  if (surfaces->count <= 0) return 2;
  if (!surfaces->names) return 3;
  // A lone surface needs no choice: the callback runs at once, its result becomes the return
  // value, and neither window nor pending choice is touched.
  if (surfaces->count == 1) return callback(surfaces->names[0] ? surfaces->names[0] : "");
  DM_ID window = KV_FindObject(kWindow);
  DM_ID list = KV_FindObject(kList);
  if (!window || !list) return 1;
  if (BdmSetInteger(list, DMA_itemcount, 0, 0) != 0) return 1;
  for (int k = 0; k < surfaces->count; ++k) {
    const char* name = surfaces->names[k] ? surfaces->names[k] : "";
    const std::string individual = OtherName(manikin, name, OF_GENERIC);
    if (BdmAppLBEntry(list, individual.empty() ? name : individual.c_str()) < 0) return 1;
  }
  // Stored only once the list is complete, and before the window appears, so that a selection
  // finds the manikin and callback belonging to the items shown.
  g_choice.manikin = manikin;
  g_choice.callback = callback;
  BdmSetBoolean(window, DMA_visible, 0, 1);
  return 0;
}

// The choice stays pending afterwards, so further items can be selected until
// KV_SkinSurfaceSelectEnd. The callback's result is not passed on.
int KV_SkinSurfaceSelected(int item) {
  DM_ID list = KV_FindObject(kList);
  if (item < 1 || !list || !g_choice.callback) return 1;
  // Only items of the list: a number past its end names no surface.
  if (item > BdmGetInteger(list, DMA_itemcount, 0)) return 1;
  const char* shown = BdmGetString(list, DMA_content, static_cast<DM_UInt>(item));
  const std::string text = shown ? shown : "";
  const std::string generic = OtherName(g_choice.manikin, text.c_str(), OF_INDIVIDUAL);
  // Copied first, so the call does not depend on the shared record, which the callback may replace
  // by opening or ending a choice.
  const tKVSkinSurfCallback callback = g_choice.callback;
  callback(generic.empty() ? text.c_str() : generic.c_str());
  return 0;
}

void KV_SkinSurfaceSelectEnd() { g_choice = Choice{}; }

int KV_SkinSurfaceChoiceOpen(void) {
  long manikin = 0;
  if (KVS_GetActiveManikin(&manikin) != KVSERR_OK || manikin <= 0) {
    KV_Message("W_KV_Main", KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  DM_ID window = KV_FindObject(kWindow);
  DM_ID list = KV_FindObject(kList);
  if (!window || !list) return 1;
  tNameList elements{};
  if (KVS_GetElementNames(manikin, &elements) != KVSERR_OK) return 1;
  BdmSetInteger(list, DMA_itemcount, 0, 0);
  int result = 0;
  // A failed append ends both loops through `result` instead of returning, so the name lists are
  // still released below.
  for (int i = 0; i < elements.count && result == 0; ++i) {
    // Fresh and zeroed for each element, because the list is destroyed below even when the kernel
    // call fails.
    tNameList surfaces{};
    if (KVS_GetSkinSurfaces(manikin, elements.names[i], &surfaces) == KVSERR_OK) {
      for (int k = 0; k < surfaces.count && result == 0; ++k) {
        const char* name = surfaces.names[k] ? surfaces.names[k] : "";
        const std::string individual = OtherName(manikin, name, OF_GENERIC);
        if (BdmAppLBEntry(list, individual.empty() ? name : individual.c_str()) < 0) result = 1;
      }
    }
    DestroyListObjectCont(reinterpret_cast<tListObject*>(&surfaces), LT_NAMES);
  }
  DestroyListObjectCont(reinterpret_cast<tListObject*>(&elements), LT_NAMES);
  if (result != 0) return result;
  // With no callback set, KV_SkinSurfaceSelected returns 1 for this list.
  g_choice = Choice{manikin, nullptr};
  BdmSetBoolean(window, DMA_visible, 0, 1);
  return 0;
}

}  // extern "C"
