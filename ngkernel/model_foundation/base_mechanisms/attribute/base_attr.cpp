#include "ngkernel/model_foundation/base_mechanisms/attribute/base_attr.h"

namespace NSModelFoundation {

BaseAttr::BaseAttr(const std::string& name, bool persistent)
    : Storable(name, ""), persistent_(persistent) {}

BaseAttr::BaseAttr(const IModelNode& node)
    : Storable(node.getStringAttribute("Name"), ""), persistent_(true) {}

BaseAttr::~BaseAttr() = default;

void BaseAttr::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  node.createChild("BaseAttr", type).setAttribute("Name", getName());
}

void BaseAttr::restore(const IModelNode&) { persistent_ = true; }

std::string BaseAttr::getClassNameForObject() const { return "BaseAttr"; }

}  // namespace NSModelFoundation
