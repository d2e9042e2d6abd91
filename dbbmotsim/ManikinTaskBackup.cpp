/*
 * Gives a simulation part a manikin without its own skin points and restrictions, and puts them
 * back afterwards. The constructor saves each kind of state before clearing it, and the destructor
 * loads the two records again and releases them. AC_LoadSkinPointDataSet is separate and works on
 * the manikin directly.
 */
#include "dbbmotsim/ManikinTaskBackup.h"

#include <string>

#include "base/str.h"
#include "dbbmotsim/MiscFunctionality.h"
#include "ngkernel/flat_interface/kvs.h"

namespace NSAnimCore {

ManikinTaskBackup::ManikinTaskBackup(int manikin) : manikin_(manikin) {
  char empty[1] = "";
  KVS_SaveState2Memory(manikin_, 1, TAC_SKINPOINTS, &skinPoints_);
  KVS_SetSkinPointState(manikin_, SPAM_ALL, "", SPS_INACTIVE);
  KVS_ChgSkinPointNames(manikin_, SPAM_ALL, SPO_DELETE, empty, empty);
  KVS_SaveState2Memory(manikin_, 1, TAC_RESTRICTIONS, &restrictions_);
  KVS_DelAllRestrictions(manikin_);
}

ManikinTaskBackup::~ManikinTaskBackup() {
  KVS_LoadStateFromMemory(manikin_, &skinPoints_);
  DestroyDataRecordCont(&skinPoints_);
  KVS_LoadStateFromMemory(manikin_, &restrictions_);
  DestroyDataRecordCont(&restrictions_);
}

}  // namespace NSAnimCore

int AC_LoadSkinPointDataSet(int manikin) {
  tManState state{};
  if (KVS_GetManState(manikin, &state) != KVSERR_OK) return 2;
  // Copied first, because the string read with the state is released on the next line.
  const std::string shoe = state.shoeModel ? state.shoeModel : "";
  StrFreeF2(&state.shoeModel, __FILE__, __LINE__);
  const char* file = nullptr;
  // The sex is tested before the shoe, so 3 takes precedence over 4.
  if (state.gender == GENDER_MAN)
    file = "ManPelko.bpt";
  else if (state.gender == GENDER_WOMAN)
    file = "WomanPelko.bpt";
  else
    return 3;
  if (shoe != "Pelko") return 4;
  const std::string path =
      AC_EvaluatePath(std::string("%KORVEL_RT%\\dbbmotsim\\manikin_data\\skin_points\\") + file);
  return KVS_LoadDataSet(manikin, path.c_str(), DST_SKINPOINTS) != KVSERR_OK ? 2 : 0;
}
