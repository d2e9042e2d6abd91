// Roles through the role factory, and the role a manikin carries.
#include <string>

#include "base/str.h"
#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_roles.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/anthropometry.h"
#include "ngkernel/interface/roles.h"

using NSKorvel::NSInterface::InterfaceException;
using NSKorvel::NSInterface::IPostureLimits;
using NSKorvel::NSInterface::IRole;
using NSKorvel::NSInterface::IRoleFactory;

namespace {

const char* const kModule = "kvsfunc";

// A new text of the caller's, null for an empty one.
char* textOrNull(const std::string& text) {
  if (text.empty()) return nullptr;
  char* copy = StrNewF2(text.c_str(), "kvsfunc", __LINE__);
  if (!copy) KVS_RAISE(kModule, InterfaceException::OUT_OF_MEM);
  return copy;
}

// The name of a constant; the empty name for one without.
template <class Map>
std::string nameOf(Map map, long value) {
  try {
    return map(value);
  } catch (const InterfaceException&) {
    return std::string();
  }
}

}  // namespace

extern "C" long KVS_CreateRole(const char* name, long postureModel,
                               const char* userdefPostureModelName, long flexibility,
                               const char* flexibilityName, long hPointDefinition,
                               const char* prepositioningPoint, const char* prepositioningPosture) {
  return kvsFrame("KVS_CreateRole", [&] {
    kvsCheckPointers(name);
    IRole role = IRoleFactory::instance().createRole(name);
    if (!role.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    role.setName(name);
    role.setPostureModel(nameOf([](long v) { return KvsEnum::mapPostureModel(v); }, postureModel));
    if (userdefPostureModelName) role.setUserdefPostureModelName(userdefPostureModelName);
    role.setFlexibility(nameOf([](long v) { return KvsEnum::mapFlexibility(v); }, flexibility));
    if (flexibilityName) role.setFlexibility(flexibilityName);
    role.setHPointDefinition(
        nameOf([](long v) { return KvsEnum::mapSeatType(v); }, hPointDefinition));
    if (prepositioningPoint) role.setPrepositioningPoint(prepositioningPoint);
    if (prepositioningPosture) role.setPrepositioningPosture(prepositioningPosture);
  });
}

extern "C" long KVS_DelRole(const char* name) {
  return kvsFrame("KVS_DelRole", [&] {
    kvsCheckPointers(name);
    IRoleFactory::instance().deleteRole(name);
  });
}

extern "C" long KVS_GetRole(const char* name, long* postureModel, char** userdefPostureModelName,
                            long* flexibility, char** flexibilityName, long* hPointDefinition,
                            char** prepositioningPoint, char** prepositioningPosture) {
  return kvsFrame("KVS_GetRole", [&] {
    kvsCheckPointers(name);
    IRole role = IRoleFactory::instance().findRole(name);
    if (!role.isValid()) KVS_RAISE(kModule, InterfaceException::INVALID_PARAMETER);
    const std::string flexibility_name = role.getFlexibility();
    const bool userdef = IPostureLimits::isUserDefinedPostureLimits(flexibility_name);
    if (postureModel) {
      *postureModel = role.getPostureModel().empty()
                          ? PM_UNKNOWN
                          : KvsEnum::mapPostureModel(role.getPostureModel());
    }
    if (userdefPostureModelName)
      *userdefPostureModelName = textOrNull(role.getUserdefPostureModelName());
    if (flexibility) {
      *flexibility = userdef ? FLEX_USERDEFINED : KvsEnum::mapFlexibility(flexibility_name);
    }
    if (flexibilityName) *flexibilityName = userdef ? textOrNull(flexibility_name) : nullptr;
    if (hPointDefinition) *hPointDefinition = KvsEnum::mapSeatType(role.getHPointDefinition());
    if (prepositioningPoint) *prepositioningPoint = textOrNull(role.getPrepositioningPoint());
    if (prepositioningPosture) *prepositioningPosture = textOrNull(role.getPrepositioningPosture());
  });
}

extern "C" long KVS_GetRoleName(long manikinId, char** name) {
  return kvsFrame("KVS_GetRoleName", [&] {
    kvsCheckPointers(name);
    const std::string role =
        KvsInterf::getInstance().getKvsManikin(manikinId).getManikin().getRoleName();
    *name = textOrNull(role);
  });
}

extern "C" long KVS_SetRoleName(long manikinId, const char* name) {
  return kvsFrame("KVS_SetRoleName", [&] {
    KvsInterf::getInstance().getKvsManikin(manikinId).getManikin().setRoleName(name ? name : "");
  });
}

extern "C" long KVS_ApplyRole(long manikinId, const char* name) {
  return kvsFrame("KVS_ApplyRole", [&]() -> long {
    kvsCheckPointers(name);
    const bool applied =
        KvsInterf::getInstance().getKvsManikin(manikinId).getManikin().applyRole(name);
    return applied ? static_cast<long>(KVSERR_OK) : static_cast<long>(KVSERR_UNSPECIFIED_ERROR);
  });
}
