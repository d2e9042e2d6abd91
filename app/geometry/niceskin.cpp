// Switching the active manikin between its standard and presentation skin.
#include "app/geometry/niceskin.h"

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "app/core/skinlib.h"
#include "app/geometry/skintrilist.h"
#include "base/msgfile.h"
#include "graphic/bdm.h"
#include "graphic/kdserror.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// Keeps the active manikin's displayed skin in step with the presentation skin menu item.
// KV_UpdateNiceSkin does the work: it derives the wanted render mask from the item, compares it
// with the graphic record and applies the difference. It runs directly or as a registered update
// function, while the setters only store a level or a request in g_state for its next run.
// KV_SetPresModeFromManikin goes the other way and sets the menu from the manikin.
constexpr const char* kNiceItem = "W_KV_Main.M_Manikin.MI_Nice";
constexpr const char* kDeleteItem = "W_KV_Main.M_Manikin.MI_DeletePresentationSkin";
constexpr const char* kHumanModelItem = "W_KV_Main.M_HumanModel.MI_Nice";
// Contains the kSkinChanged bit: 1056 = 1024 + 32.
constexpr int kUpdateMask = 1056;
constexpr int kSkinChanged = 1024;
constexpr int kRefused = 404;

// `level` belongs to the manikin stored beside it and is not carried over to another. `compare` 0
// requests one update even if the mask is unchanged. The initial -1 matches no active manikin.
struct State {
  long manikin = -1;
  int level = 0;
  int compare = 1;
};
State g_state;

long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

bool Checked(const char* path) {
  DM_ID item = KV_FindObject(path);
  return item && BdmGetBoolean(item, DMA_active, 0) != 0;
}
void Check(const char* path, bool on) {
  if (DM_ID item = KV_FindObject(path)) BdmSetBoolean(item, DMA_active, 0, on ? 1 : 0);
}

void UpdateFunc(int) { KV_UpdateNiceSkin(); }

// Registers the update function; registering again replaces it.
void Register() {
  KV_RemUpdateFunction("", kUpdateMask, UpdateFunc);
  KV_AddUpdateFunction("", kUpdateMask, UpdateFunc);
}

// Without an active manikin the former pair stays, so the level is never stored without its owner.
void Remember(int level) {
  if (const long manikin = ActiveManikin()) {
    g_state.manikin = manikin;
    g_state.level = level;
  }
}

// A manikin without a presentation skin of its own puts on the first one
// the installation offers for its gender; false when there is none.
bool WearsPresentationSkin(long manikin) {
  if (KVS_GetPresentationSkin(manikin, nullptr) == KVSERR_OK) return true;
  tManState state{};
  if (KVS_GetManState(manikin, &state) != KVSERR_OK) return false;
  // Only the gender is needed from the state, but its shoe model string has to be released as
  // well.
  kvsFreeString(&state.shoeModel);
  tListObject skins{};
  bool worn = false;
  if (KVS_GetSupportedPresentationSkins(state.gender, &skins.names) == KVSERR_OK) {
    // Missing names and skins the kernel refuses are passed over; the first accepted one ends the
    // loop.
    for (int i = 0; i < skins.names.count && !worn; ++i) {
      worn = skins.names.names[i] != nullptr &&
             KVS_SetPresentationSkin(manikin, skins.names.names[i]) == KVSERR_OK;
    }
  }
  DestroyListObjectCont(&skins, LT_NAMES);
  return worn;
}

// Returns 0 only with a usable record; otherwise the administration's code, or 1 for an id beyond
// int or a graph without a record.
int GraphOf(long manikin, KDS_Manikin* record) {
  int graph = 0;
  if (manikin != static_cast<int>(manikin)) return 1;
  if (const int rc = KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph)) return rc;
  *record = KV_DisplayManikinRecord(graph);
  return *record ? 0 : 1;
}

}  // namespace

extern "C" {

int KV_UpdateNiceSkin() {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  KDS_Manikin record = nullptr;
  if (const int rc = GraphOf(manikin, &record)) return rc;
  int32_t old = 0;
  KDS_Manikin_GetRenderables(record, &old);
  int chosen = KV_RENDER_SKIN;
  if (Checked(kNiceItem)) {
    long kdf = 0;
    KV_GetKDFManikinCurrentlyLoaded(&kdf);
    if (kdf) {
      KV_MessageModule("W_KV_Main", "NS", KV_SEV_ERROR, KV_MB_OK, kRefused, nullptr, MSG_PAR_END);
      // The item is unchecked so that the menu agrees with the standard skin, which stays chosen.
      Check(kNiceItem, false);
    } else {
      WearsPresentationSkin(manikin);
      chosen = KV_RENDER_NICE_SKIN;
    }
  }
  // Only the two skin bits are exchanged; whatever else is rendered for this manikin keeps its
  // bit.
  const int32_t mask = (old & ~(KV_RENDER_SKIN | KV_RENDER_NICE_SKIN)) | chosen;
  // The request is used up here, so a forced update happens once and later calls again return
  // early when the mask is unchanged.
  if (g_state.compare == 0)
    g_state.compare = 1;
  else if (mask == old)
    return 0;
  // After a change of manikin the level starts at 0. For the same manikin the remembered level is
  // set before the renderables are updated.
  if (manikin != g_state.manikin) {
    g_state.manikin = manikin;
    g_state.level = 0;
  } else {
    int32_t level = 0;
    if (KDS_Manikin_GetNiceSkin(record, &level) == KDS_OK && level != g_state.level)
      KDS_Manikin_SetNiceSkin(record, g_state.level);
  }
  const int32_t applied = KDS_Manikin_UpdateRenderables(record, mask);
  KV_PrefmanUpdateFromConfig(KVS_GetPresentationSkin(manikin, nullptr) == KVSERR_OK ? 0 : 1);
  KDS_Manikin_Update(record);
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  // A refused mask unchecks the item and shows a message, yet the function still returns 0.
  if (applied != KDS_OK) {
    Check(kNiceItem, false);
    KV_MessageModule("W_KV_Main", "NS", KV_SEV_ERROR, KV_MB_OK, kRefused, nullptr, MSG_PAR_END);
  }
  return 0;
}

int KV_RenderManikinNicely() {
  Register();
  KV_UpdateNiceSkin();
  KV_UpdateAnalysis(kSkinChanged);
  return 0;
}

int KV_UpdateNiceSkinAlways() {
  g_state.compare = 0;
  return 0;
}

// Nothing is drawn here; the level takes effect at the next update that gets past the mask
// comparison.
int KV_SetNiceSkin(int level) {
  Remember(level);
  return 0;
}

int KV_SetPresModeFromManikin() {
  const long manikin = ActiveManikin();
  if (!manikin) return 10;
  KDS_Manikin record = nullptr;
  if (const int rc = GraphOf(manikin, &record)) return rc;
  int32_t mask = 0;
  KDS_Manikin_GetRenderables(record, &mask);
  Check(kNiceItem, (mask & KV_RENDER_NICE_SKIN) != 0);
  char* skin = nullptr;
  const bool wears = KVS_GetPresentationSkin(manikin, &skin) == KVSERR_OK;
  if (DM_ID item = KV_FindObject(kDeleteItem)) BdmSetBoolean(item, DMA_sensitive, 0, wears ? 1 : 0);
  // The skin's name must stay valid for this call, so it is freed only afterwards.
  KV_SkinLibrarySetBI(wears ? skin : nullptr, 1, GENDER_UNKNOWN);
  kvsFreeString(&skin);
  return 0;
}

void KV_SwitchToNiceSkin() {
  KV_PrefmanMatFilesExist(1);
  // If the item is already checked, the mask would not change, so `compare` is cleared to get the
  // new level past the early return. The update is left to the function registered for this
  // change.
  if (Checked(kNiceItem)) {
    Remember(1);
    g_state.compare = 0;
    KV_UpdateAnalysis(kSkinChanged);
    return;
  }
  Check(kNiceItem, true);
  KV_SetGUIWaitCursor(1);
  // Remembering comes before the update, which would otherwise reset the level to 0 for a manikin
  // it has not seen.
  Remember(1);
  Register();
  KV_UpdateNiceSkin();
  KV_UpdateAnalysis(kSkinChanged);
  KV_SetGUIWaitCursor(0);
  Check(kHumanModelItem, true);
}

long KV_NiceSkinRemembered(int* level, int* compare) {
  if (level) *level = g_state.level;
  if (compare) *compare = g_state.compare;
  return g_state.manikin;
}

}  // extern "C"
