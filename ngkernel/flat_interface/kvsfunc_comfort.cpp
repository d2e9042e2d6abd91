// Whether a manikin's posture model supports comfort values.
#include <string>

#include "ngkernel/flat_interface/kvs_enum.h"
#include "ngkernel/flat_interface/kvs_error.h"
#include "ngkernel/flat_interface/kvs_func_comfort.h"
#include "ngkernel/flat_interface/kvs_interf.h"
#include "ngkernel/interface/analyses.h"
#include "ngkernel/interface/interface_exception.h"
#include "ngkernel/interface/posture_models.h"

using NSKorvel::NSInterface::IDiscomfort;
using NSKorvel::NSInterface::IPostureModel;
using NSKorvel::NSInterface::IProbabilityBasedPostureModel;
using NSKorvel::NSInterface::IUserDefinedPostureModel;

namespace {

// Whether the probability-based model of that name has a discomfort
// evaluation with at least one value; a missing or broken definitions
// file counts as none.
bool hasDiscomfortDefinitions(const std::string& model) {
  try {
    const IDiscomfort discomfort(model);
    return discomfort.isValid() && !discomfort.getListOfValueNames().empty();
  } catch (const NSKorvel::NSInterface::InterfaceException&) {
    return false;
  }
}

}  // namespace

extern "C" long KVS_IsComfortValid(long manikinId, long* valid) {
  return kvsFrame("KVS_IsComfortValid", [&] {
    kvsCheckPointers(valid);
    *valid = 0;
    KvsInterf& registry = KvsInterf::getInstance();
    registry.checkInitFlag(true);
    const std::string name = registry.getKvsManikin(manikinId).getManikin().getPostureModel();
    if (name.empty()) return;
    long type = KvsEnum::mapPostureModel(name);
    if (type == PM_USERDEF) {
      const IPostureModel model = IPostureModel::find(name);
      const IUserDefinedPostureModel user(model);
      if (!model.isValid() || !IProbabilityBasedPostureModel(model).isValid() || !user.isValid()) {
        return;
      }
      // A base that is itself user-defined counts as unsupported: its type
      // is PM_USERDEF again.
      type = KvsEnum::mapPostureModel(user.getBaseModelName());
    }
    switch (type) {
      case PM_CAR:
      case PM_VAN:
      case PM_FORCE:
      case PM_PASSENGER:
      case PM_H30:
      case PM_CC0:
        *valid = 1;
        break;
      case PM_USERDEF:
        break;
      default:
        // Any other probability-based model whose discomfort definitions
        // the installation ships (the standing model's, the seat-height
        // variants of H30) is rated as well.
        *valid = hasDiscomfortDefinitions(name) ? 1 : 0;
        break;
    }
  });
}
