/*
 * Keeps a body part's link to the compound that contains it and answers questions that follow from
 * that link. In a stored model the link is the compound's name, which loading turns back into a
 * pointer through the registry. Containment is decided by climbing the parent links, the
 * predecessor by asking the start joint.
 */
#include "ngkernel/model_foundation/inner_model/abstract_body_part.h"

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/inner_model/compound_body_part.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

const ChangeId AbstractBodyPart::kBodyPointAdded("A bodypoint has been added");
const ChangeId AbstractBodyPart::kBodyPointRemoved("A bodypoint has been removed");
const ChangeId AbstractBodyPart::kCoordSysChanged(
    "The coordinate system of a body part has changed");

AbstractBodyPart::AbstractBodyPart(const IModelNode& node, const std::string& /*prefix*/)
    : BodyObject(node.getBaseClassNode("BodyObject"), "") {
  // The lookup happens during construction, so the compound must already be findable by name;
  // otherwise the link stays null.
  parent_ = node.attributeExists("Parent")
                ? SaveRestoreRegistry::getInstance().findEntity<CompoundBodyPart>(
                      node.getStringAttribute("Parent"))
                : nullptr;
}

// Uses the name constructor instead of BodyObject's copy constructor, which would bring the
// attributes along.
AbstractBodyPart::AbstractBodyPart(const AbstractBodyPart& other)
    : BodyObject(other.getName(), "") {}

AbstractBodyPart::AbstractBodyPart(const std::string& name) : BodyObject(name, "") {}

AbstractBodyPart::~AbstractBodyPart() = default;

void AbstractBodyPart::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("AbstractBodyPart", type);
  // Always the full name, since loading adds no prefix that could complete a shortened one.
  BodyObject::save(own, OModelNode::BaseClass, true);
  if (parent_) own.setAttribute("Parent", parent_->getName());
}

void AbstractBodyPart::restore(const IModelNode& node) {
  BodyObject::restore(node.getBaseClassNode("BodyObject"));
  parent_ = node.attributeExists("Parent")
                ? SaveRestoreRegistry::getInstance().findEntity<CompoundBodyPart>(
                      node.getStringAttribute("Parent"))
                : nullptr;
}

SimpleBodyPart* AbstractBodyPart::getPredecessor() {
  Joint* joint = getStartJoint();
  return joint ? joint->getParentPtr() : nullptr;
}

const SimpleBodyPart* AbstractBodyPart::getPredecessor() const {
  const Joint* joint = getStartJoint();
  return joint ? joint->getParentPtr() : nullptr;
}

bool AbstractBodyPart::isPartOf(const AbstractBodyPart& part) const {
  // Climbs from the argument towards the root, looking for this part. With a hand inside an arm,
  // arm.isPartOf(hand) is true and hand.isPartOf(arm) is false.
  for (const AbstractBodyPart* p = &part; p; p = p->getParent()) {
    if (p == this) return true;
  }
  return false;
}

bool AbstractBodyPart::isPartOf(const BodyPoint& point) const {
  const SimpleBodyPart* parent = point.getParentPtr();
  return parent && isPartOf(*parent);
}

}  // namespace NSModelFoundation
