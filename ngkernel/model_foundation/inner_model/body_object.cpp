/*
 * Stores and reloads the name and attribute list shared by named body objects. The name is read
 * only on construction; a later restore refreshes just the attributes.
 */
#include "ngkernel/model_foundation/inner_model/body_object.h"

namespace NSModelFoundation {

BodyObject::BodyObject(const std::string& name, const std::string& prefix)
    : Storable(name, prefix) {}

BodyObject::BodyObject(const IModelNode& node, const std::string& prefix)
    : Storable(node.getStringAttribute("Name"), prefix),
      attr_list_(node.getMemberNode("AttrList"), "") {}

BodyObject::BodyObject(const BodyObject& other)
    : ChangeSender(other), Storable(other), attr_list_(other.attr_list_) {}

BodyObject::~BodyObject() = default;

std::string BodyObject::localName(const std::string& name) {
  // Cuts at the first separator only: "arm.hand.tip" becomes "hand.tip", and a name without a
  // separator comes back whole.
  const std::string::size_type dot = name.find(getNameSeparator());
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

void BodyObject::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("BodyObject", type);
  own.setAttribute("Name", full_name ? getName() : localName(getName()));
  attr_list_.save(own, OModelNode::Member, true);
}

void BodyObject::restore(const IModelNode& node) {
  attr_list_.restore(node.getMemberNode("AttrList"));
}

}  // namespace NSModelFoundation
