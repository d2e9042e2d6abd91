// Shoes of a manikin.
#include <algorithm>
#include <string>
#include <vector>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_shoes.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;

namespace {
const char* const kModule = "kvsshoes";
}

extern "C" long KVS_AttachShoes(long id, const char* shoeModel) {
  return kvsFrame("KVS_AttachShoes", [&] {
    kvsCheckPointers(shoeModel);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
    KvsInterf::getInstance().checkNotComputing(id);
    const std::string model = shoeModel;
    if (model.empty()) KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    const std::string current = manikin.getShoeModel();
    if (model == current) return;
    // A model the gender does not list is refused before the worn shoes
    // come off.
    const std::vector<std::string> models = Manikin::getListOfShoeModels(manikin.getGender());
    if (std::find(models.begin(), models.end(), model) == models.end()) {
      KVS_RAISE(kModule, InterfaceException::NO_MAPPING);
    }
    if (!current.empty()) manikin.removeShoes(true);
    try {
      manikin.attachShoes(model, true, nullptr);
    } catch (...) {
      // Whatever the new model left is taken off and the old shoes go back
      // on, so that a failure does not leave the manikin barefoot.
      if (!current.empty()) {
        if (!manikin.getShoeModel().empty()) manikin.removeShoes(false);
        manikin.attachShoes(current, true, nullptr);
      }
      throw;
    }
  });
}

extern "C" long KVS_RemoveShoes(long id) {
  return kvsFrame("KVS_RemoveShoes", [&] {
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(id).getManikin();
    KvsInterf::getInstance().checkNotComputing(id);
    if (!manikin.getShoeModel().empty()) manikin.removeShoes(true);
  });
}

extern "C" long KVS_GetShoeModels(long gender, tNameList* models) {
  return kvsFrame("KVS_GetShoeModels", [&] {
    kvsCheckPointers(models);
    KvsList::allocNameListContent(*models, 0);
    KvsInterf::getInstance().checkInitFlag(true);
    const std::vector<std::string> names = Manikin::getListOfShoeModels(KvsEnum::mapGender(gender));
    tNameList filled{};
    KvsList::allocNameListContent(filled, static_cast<long>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      filled.names[i] = StrNewF2(names[i].c_str(), __FILE__, __LINE__);
      if (!filled.names[i]) {
        KvsList::freeNameListContent(filled);
        KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
      }
    }
    *models = filled;
  });
}
