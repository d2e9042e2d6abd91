#include "ngkernel/model_foundation/manikin/posture_limits.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterPostureLimits(PostureLimits::getClassName(), &PostureLimits::create,
                                              typeid(PostureLimits));

}  // namespace

PostureLimits::WatchedAttributes PostureLimits::watchedAttributes() {
  return {{kAttrFlexibility, BasicManikin::kPostureLimitsChanged}};
}

PostureLimits::PostureLimits() : DOFBackup(watchedAttributes()) {}

PostureLimits::PostureLimits(CompoundBodyPart& part, bool reset_on_destroy)
    : DOFBackup(part, DegreeOfFreedom::kPosture, reset_on_destroy) {}

PostureLimits::PostureLimits(BasicManikin& manikin, bool reset_on_destroy)
    : DOFBackup(manikin, DegreeOfFreedom::kPosture, watchedAttributes(), reset_on_destroy) {}

PostureLimits::PostureLimits(const IModelNode& node, const std::string&)
    : DOFBackup(watchedAttributes()) {
  PostureLimits::restore(node);
}

Storable* PostureLimits::create(const IModelNode& node, const std::string& context) {
  return new PostureLimits(node, context);
}

void PostureLimits::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode self = node.createChild(getClassName(), type);
  DOFBackup::save(self, OModelNode::BaseClass, qualified);
}

void PostureLimits::restore(const IModelNode& node) {
  DOFBackup::restore(node.getBaseClassNode(DOFBackup::getClassName()));
}

}  // namespace NSModelFoundation
