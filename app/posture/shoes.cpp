// Shoes of the active manikin and the shoe model list of the shoes window.
#include "app/posture/shoes.h"

#include <string>

#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvmessage.h"
#include "app/core/kvupdate.h"
#include "app/core/kvworkspace.h"
#include "app/core/prefman.h"
#include "base/msgfile.h"
#include "base/str.h"
#include "graphic/bdm.h"
#include "graphic/kdsmanikin.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

constexpr const char* kWindow = "W_KV_Shoes";
constexpr std::size_t kNameLength = 100;

// The state record as the kernel is asked for it.
tManState EmptyState() {
  // Value initialisation clears the fields not named below. The null shoe name lets callers test
  // whether there is a string to release, even when KVS_GetManState failed.
  tManState s{};
  s.model = MODEL_UNKNOWN;
  s.gender = GENDER_UNKNOWN;
  s.shoeModel = nullptr;
  s.typologyHeight = TH_UNKNOWN_BODY_HEIGHT;
  s.typologyCorpulence = TC_UNKNOWN_WAIST;
  s.typologyProportion = TP_UNKNOWN_TORSO;
  s.ageGroup = AGE_UNKNOWN;
  s.nation = NATION_UNKNOWN;
  s.childAgeMonths = -1;
  s.accelerationYear = 0;
  return s;
}

// A failed query and an id that is not positive both come back as 0, so callers need a single test
// for having no manikin.
long ActiveManikin() {
  long id = 0;
  return KVS_GetActiveManikin(&id) == KVSERR_OK && id > 0 ? id : 0;
}

// The active manikin and its state: 0, 10 or 23 with the message over
// `owner`.  The caller releases the state's shoe name.
int ReadState(const char* owner, long* manikin, tManState* state) {
  *manikin = ActiveManikin();
  if (!*manikin) {
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, 10, nullptr, MSG_PAR_END);
    return 10;
  }
  *state = EmptyState();
  if (KVS_GetManState(*manikin, state) != KVSERR_OK) {
    // On failure the name is released here, because the callers return at once on a nonzero result
    // and do not touch the state again.
    if (state->shoeModel) kvsFreeString(&state->shoeModel);
    KV_Message(owner, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, "KVS_GetManState",
               MSG_PAR_END);
    return 23;
  }
  return 0;
}

// Null counts as the empty name, so a barefoot manikin matches a null request as well as an empty
// one.
bool SameName(const char* a, const char* b) {
  return StrCompare(a ? a : "", b ? b : "", kNameLength) == 0;
}

// The lists that show the shoe models: the model and the window's copy of it.
void FillList(DM_ID list, const tNameList& names) {
  if (!list) return;
  for (int k = 0; k < names.count; ++k) {
    // Item 1 is left as it stands, hence the offset: three names go to items 2, 3 and 4 and the
    // count below becomes 4; with no names the count is 1.
    const DM_UInt item = static_cast<DM_UInt>(k + 2);
    BdmSetString(list, DMA_text, item, names.names[k]);
    BdmSetString(list, DMA_userdata, item, names.names[k]);
  }
  BdmSetInteger(list, DMA_itemcount, 0, names.count + 1);
}

void UpdateByCurrentManikin(int) { KV_UpdateShoeModelsByCurrentManikin(); }

// The manikin's drawing after its shoes changed: 0, 29 or 1.
int RefreshManikin(long manikin) {
  int graph = 0;
  // The graph lookup takes an int, so an id that does not survive the narrowing from long is
  // turned away with 29 instead of being looked up as a different number.
  if (manikin != static_cast<int>(manikin) ||
      KV_GraphAdminGetManikinGraphID(static_cast<int>(manikin), &graph) != 0)
    return 29;
  KDS_Manikin record = KV_DisplayManikinRecord(graph);
  int32_t flags = 0;
  // The flags are read and written back unchanged before the record is updated. The first step
  // that fails skips the rest, and the workspaces and analyses below are then not refreshed.
  if (!record || KDS_Manikin_GetRenderables(record, &flags) != 0 ||
      KDS_Manikin_UpdateRenderables(record, flags) != 0 || KDS_Manikin_Update(record) != 0)
    return 1;
  KV_PrefmanUpdateFromConfig(1);
  UpdateExistingWorkspaces(KV_UPD_ACTIVE_MANIKIN);
  KV_UpdateAnalysis(KV_UPD_MANIKINS);
  return 0;
}

}  // namespace

extern "C" {

int KV_UpdateShoeModelsByGender(long sex) {
  tListObject models{};
  if (KVS_GetShoeModels(sex, &models.names) != KVSERR_OK) {
    KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 23, nullptr, MSG_PAR_STRING, "KVS_GetShoeModels",
               MSG_PAR_END);
    return 23;
  }
  // The dialog manager's models are templates only: the window's list is
  // filled beside its model.
  FillList(KV_FindObject("M_MT_ShoeModel"), models.names);
  FillList(KV_FindObject("W_KV_Shoes.MT_ShoeModel"), models.names);
  // The name list belongs to this function once the kernel has filled it, so it is released after
  // both lists have taken their texts.
  if (models.names.count > 0) DestroyListObjectCont(&models, LT_NAMES);
  return 0;
}

int KV_InitShoeModelsByGender(long sex) { return KV_UpdateShoeModelsByGender(sex); }

int KV_InitShoeModelMask() {
  long manikin = 0;
  tManState state{};
  if (const int rc = ReadState("W_KV_Main", &manikin, &state)) return rc;
  // The copy lets the kernel's string be released here, ahead of the several exits below.
  const std::string worn = state.shoeModel ? state.shoeModel : "";
  if (state.shoeModel) kvsFreeString(&state.shoeModel);
  const DM_ID list = KV_FindObject("W_KV_Shoes.MT_ShoeModel");
  if (!list) return 1;
  const int count = BdmGetInteger(list, DMA_itemcount, 0);
  for (int item = 1; item <= count; ++item) {
    const std::string data = BdmGetStringEx(list, DMA_userdata, static_cast<DM_UInt>(item), 0);
    // The user data is compared, not the shown text. A barefoot manikin gives an empty name and so
    // selects the first item whose user data is empty.
    if (SameName(data.c_str(), worn.c_str())) {
      BdmSetInteger(list, DMA_activeitem, 0, item);
      return 0;
    }
  }
  return 1;
}

int KV_UpdateShoeModelsByCurrentManikin() {
  // This value stays in force when there is no manikin or its state cannot be read.
  long sex = GENDER_MAN;
  if (const long manikin = ActiveManikin()) {
    tManState state = EmptyState();
    if (KVS_GetManState(manikin, &state) == KVSERR_OK) {
      sex = state.gender;
      KV_InitShoeModelMask();
    }
    // Released outside the success branch, so a name left by a failed read is freed too.
    if (state.shoeModel) kvsFreeString(&state.shoeModel);
  }
  return KV_UpdateShoeModelsByGender(sex);
}

int KV_InitShoeModels() {
  // Removing the function first keeps a repeated start-up from registering it twice.
  KV_RemUpdateFunction("", KV_UPD_MANIKINS, UpdateByCurrentManikin);
  KV_AddUpdateFunction("", KV_UPD_MANIKINS, UpdateByCurrentManikin);
  return 0;
}

int KV_ChangeShoes(const char* name) {
  long manikin = 0;
  tManState state{};
  if (const int rc = ReadState(kWindow, &manikin, &state)) return rc;
  // Checked before anything is changed: the same name, or no name for a barefoot manikin, returns
  // without detaching, attaching or redrawing.
  if (SameName(state.shoeModel, name)) {
    if (state.shoeModel) kvsFreeString(&state.shoeModel);
    return 0;
  }
  KV_PrefmanInitMask();
  // The old shoes come off before the new ones are attached, which is why a refused attach leaves
  // none on.
  if (state.shoeModel && state.shoeModel[0]) KVS_RemoveShoes(manikin);
  if (state.shoeModel) kvsFreeString(&state.shoeModel);
  int result = 0;
  if (name && name[0]) {
    const long rc = KVS_AttachShoes(manikin, name);
    if (rc != KVSERR_OK) {
      KV_Message(kWindow, KV_SEV_ERROR, KV_MB_OK, 418, nullptr, MSG_PAR_LONG, rc, MSG_PAR_END);
      result = 418;
    }
  }
  // Shown also after a refused attach: the manikin is barefoot then.
  if (const int rc = RefreshManikin(manikin)) return rc;
  // Reached only after a successful redraw; a redraw failure (29 or 1) is returned in place of
  // 418.
  return result;
}

}  // extern "C"
