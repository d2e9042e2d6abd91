/*
 * Backs up the anthropometric degrees of freedom of a manikin or a body part by handing the work
 * to DOFBackup, which gets the type, the reset flag and, for a whole manikin, the watched
 * attributes. Saving nests the base-class content inside an element of this class and restoring
 * reads it from that same place, so the two must change together.
 */
#include "ngkernel/model_foundation/manikin/body_dimensions.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/kernel_keys.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSModelFoundation {

namespace {

const RegisterStorable kRegisterBodyDimensions(BodyDimensions::getClassName(),
                                               &BodyDimensions::create, typeid(BodyDimensions));

}  // namespace

BodyDimensions::WatchedAttributes BodyDimensions::watchedAttributes() {
  return {{kAttrTypologyInfo, BasicManikin::kAnthropometryChanged},
          {kAttrBodyMeasureFileName, BasicManikin::kAnthropometryChanged}};
}

BodyDimensions::BodyDimensions() : DOFBackup(watchedAttributes()) {}

BodyDimensions::BodyDimensions(BasicManikin& manikin, bool reset_on_destroy)
    : DOFBackup(manikin, DegreeOfFreedom::kAnthropometry, watchedAttributes(), reset_on_destroy) {}

BodyDimensions::BodyDimensions(CompoundBodyPart& part, bool reset_on_destroy)
    : DOFBackup(part, DegreeOfFreedom::kAnthropometry, reset_on_destroy) {}

BodyDimensions::BodyDimensions(const IModelNode& node, const std::string&)
    : DOFBackup(watchedAttributes()) {
  // The base is already built with the watched attributes here, so the element is read into a
  // backup set up for them. The qualified call fixes which restore runs.
  BodyDimensions::restore(node);
}

Storable* BodyDimensions::create(const IModelNode& node, const std::string& name) {
  return new BodyDimensions(node, name);
}

void BodyDimensions::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode self = node.createChild(getClassName(), type);
  DOFBackup::save(self, OModelNode::BaseClass, qualified);
}

void BodyDimensions::restore(const IModelNode& node) {
  DOFBackup::restore(node.getBaseClassNode(DOFBackup::getClassName()));
}

}  // namespace NSModelFoundation
