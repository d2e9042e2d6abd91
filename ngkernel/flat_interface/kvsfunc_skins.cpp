// Presentation skins of the flat interface: the catalogue, the skin each
// manikin wears, OBJ skins and the materials of user-attached objects.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/fname.h"
#include "base/str.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_skins.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/flat_interface/kvs_list.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/presentation_skins.h"
#include "ngkernel/model_foundation/manikin/attached_object.h"

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::Manikin;
using NSKorvel::NSInterface::PresentationSkinInfo;

namespace {

const char* const kModule = "kvsfunc";
const char kObjImportSkin[] = "[OBJ-IMPORT-SKIN]";

char* newText(const std::string& text) {
  char* copy = StrNewF2(text.c_str(), __FILE__, __LINE__);
  if (!copy) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return copy;
}

// The skin each manikin wears, by manikin identifier.  An entry goes with
// its manikin.
class SkinTable {
 public:
  static SkinTable& get() {
    static SkinTable table;
    return table;
  }
  const std::string* find(long id) const {
    const auto it = skins_.find(id);
    return it == skins_.end() ? nullptr : &it->second;
  }
  void set(long id, const std::string& skin) { skins_[id] = skin; }
  void remove(long id) { skins_.erase(id); }

 private:
  SkinTable() {
    KvsInterf::getInstance().addCleanupHook([this](long id) {
      if (id == 0) {
        skins_.clear();
      } else {
        remove(id);
      }
    });
  }
  std::map<long, std::string> skins_;
};

std::string niceSkinName(Manikin& manikin) { return manikin.getGender() + "NiceSkin"; }

// Runs `load` with the manikin's object `name` put aside under a free name:
// it is deleted when the load succeeds and gets its name back when it fails.
template <class Load>
void replaceAttached(Manikin& manikin, const std::string& name, Load load) {
  NSKorvel::KorvelManikin& kernel = *manikin.getObject();
  NSModelFoundation::AttachedObject* old = NSKorvel::NSInterface::guarded([&] {
    NSModelFoundation::AttachedObject* found = kernel.findAttachedObject(name);
    if (found) {
      std::string parked = name + "#replaced";
      while (kernel.findAttachedObject(parked)) parked += "#";
      found->setName(parked, "");
    }
    return found;
  });
  try {
    load();
  } catch (...) {
    if (old) old->setName(name, "");
    throw;
  }
  NSKorvel::NSInterface::guarded([&] { delete old; });
}

// The OBJ file's directory followed by the material file name; false when
// the name cannot be split or the path not built.
bool materialPath(const char* obj_file, const std::string& material, std::string& path) {
  FlnComponents parts{};
  if (FlnSplit(obj_file, &parts) != 0) return false;
  FlnComponents built{};
  std::strcpy(built.fnc_drive, parts.fnc_drive);
  std::strcpy(built.fnc_dir, parts.fnc_dir);
  if (material.size() >= sizeof(built.fnc_name)) return false;
  std::strcpy(built.fnc_name, material.c_str());
  char buffer[261] = {};
  if (FlnBuild(&built, nullptr, buffer, 260) != 0) return false;
  path = buffer;
  // A cut name is no path of the material file.
  const std::string expected = std::string(built.fnc_drive) + built.fnc_dir + material;
  return path == expected;
}

}  // namespace

extern "C" long KVS_GetSupportedPresentationSkins(long gender, tNameList* skins) {
  return kvsFrame("KVS_GetSupportedPresentationSkins", [&] {
    kvsCheckPointers(skins);
    KvsInterf::getInstance().checkInitFlag(true);
    const std::string gender_name = KvsEnum::mapGender(gender);
    const std::vector<std::string> names =
        NSKorvel::NSInterface::getSupportedPresentationSkins(gender_name);
    tNameList filled{};
    KvsList::allocNameListContent(filled, static_cast<long>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      filled.names[i] = StrNewF2(names[i].c_str(), __FILE__, __LINE__);
      if (!filled.names[i]) {
        KvsList::freeNameListContent(filled);
        KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
      }
    }
    *skins = filled;
  });
}

extern "C" long KVS_GetPresentationSkinInfo(const char* skinName, tPresentationSkinInfo* info) {
  return kvsFrame("KVS_GetPresentationSkinInfo", [&] {
    kvsCheckPointers(skinName, info);
    KvsInterf::getInstance().checkInitFlag(true);
    const PresentationSkinInfo entry = NSKorvel::NSInterface::getPresentationSkin(skinName);
    if (entry.name.empty()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_PRESENTATION_SKIN);
    tPresentationSkinInfo filled{};
    filled.gender = KvsEnum::mapGender(entry.gender);
    try {
      filled.name = newText(entry.name);
      filled.attachedObjectFile = newText(entry.attachedObjectFile);
      filled.previewImageFile = newText(entry.previewImageFile);
    } catch (...) {
      StrFreeF2(&filled.name, __FILE__, __LINE__);
      StrFreeF2(&filled.attachedObjectFile, __FILE__, __LINE__);
      throw;
    }
    *info = filled;
  });
}

extern "C" long KVS_SetPresentationSkin(long manikinId, const char* skinName) {
  return kvsFrame("KVS_SetPresentationSkin", [&] {
    kvsCheckPointers(skinName);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    const PresentationSkinInfo entry = NSKorvel::NSInterface::getPresentationSkin(skinName);
    if (entry.name.empty()) KVS_RAISE(kModule, InterfaceException::UNKNOWN_PRESENTATION_SKIN);
    if (manikin.getGender() != entry.gender) {
      KVS_RAISE(kModule, InterfaceException::INVALID_PRESENTATION_SKIN_GENDER);
    }
    // The skin worn so far goes only once the new one has loaded.
    replaceAttached(manikin, niceSkinName(manikin),
                    [&] { manikin.loadExtObject(entry.attachedObjectFile); });
    SkinTable::get().set(manikinId, skinName);
  });
}

extern "C" long KVS_GetPresentationSkin(long manikinId, char** skinName) {
  return kvsFrame("KVS_GetPresentationSkin", [&] {
    KvsInterf::getInstance().checkInitFlag(true);
    const std::string* skin = SkinTable::get().find(manikinId);
    if (!skin) KVS_RAISE(kModule, InterfaceException::NO_PRESENTATION_SKIN);
    if (skinName) *skinName = newText(*skin);
  });
}

extern "C" long KVS_IsObjSkinAttached(long manikinId, long* attached) {
  KvsError::clearLastFailure();
  if (!attached) return KVSERR_NULL_POINTER;
  *attached = KVS_GetPresentationSkin(manikinId, nullptr) == KVSERR_OK ? 1 : 0;
  KvsError::clearLastFailure();  // no skin is an answer here, not a failure
  return KVSERR_OK;
}

extern "C" long KVS_DeletePresentationSkin(long manikinId) {
  return kvsFrame("KVS_DeletePresentationSkin", [&] {
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    SkinTable::get().remove(manikinId);
    manikin.removeAttachedObject(niceSkinName(manikin));
  });
}

extern "C" long KVS_DeleteObjSkin(long manikinId) { return KVS_DeletePresentationSkin(manikinId); }

extern "C" long KVS_GetExtObjectMaterialNames(long manikinId, char*** names, long* count) {
  return kvsFrame("KVS_GetExtObjectMaterialNames", [&] {
    kvsCheckPointers(names, count);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    const std::vector<std::string> materials = manikin.getExtObjectMaterialNames();
    char** array = nullptr;
    if (!materials.empty()) {
      array = static_cast<char**>(std::calloc(materials.size(), sizeof(char*)));
      if (!array) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
      for (std::size_t i = 0; i < materials.size(); ++i) {
        array[i] = StrNewF2(materials[i].c_str(), __FILE__, __LINE__);
        if (!array[i]) {
          for (std::size_t k = 0; k < i; ++k) StrFreeF2(&array[k], __FILE__, __LINE__);
          std::free(array);
          KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
        }
      }
    }
    *names = array;
    *count = static_cast<long>(materials.size());
  });
}

extern "C" long KVS_SetExtObjectMaterialFilename(long manikinId, const char* fileName) {
  return kvsFrame("KVS_SetExtObjectMaterialFilename", [&] {
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    manikin.setExtObjectMaterialFilename(fileName ? fileName : "");
  });
}

extern "C" long KVS_ImportSkinFromObj(long manikinId, const char* objFile, void (*progress)(int)) {
  return kvsFrame("KVS_ImportSkinFromObj", [&] {
    kvsCheckPointers(objFile);
    KvsInterf::getInstance().checkInitFlag(true);
    Manikin manikin = KvsInterf::getInstance().getKvsManikin(manikinId).getManikin();
    const std::string skin = niceSkinName(manikin);
    std::string material;
    manikin.importSkinFromObj(objFile, skin, material, progress);
    std::string path;
    if (!materialPath(objFile, material, path)) return;
    manikin.findRenderable(skin).setStringAttribute("KVS-MaterialFile", path);
    SkinTable::get().set(manikinId, kObjImportSkin);
  });
}
