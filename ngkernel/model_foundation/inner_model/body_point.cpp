#include "ngkernel/model_foundation/inner_model/body_point.h"

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

const ChangeId BodyPoint::kObjectMoved("The object has moved");
const ChangeId BodyPoint::kActivationChanged("The activation status has changed");

BodyPoint::BodyPoint(SimpleBodyPart& parent, const std::string& name, const std::string& prefix)
    : BodyObject(name, prefix), parent_(&parent) {}

BodyPoint::BodyPoint(const IModelNode& node, const std::string& prefix)
    : BodyObject(node.getBaseClassNode("BodyObject"), prefix) {
  BodyPoint::restore(node);
  coords_valid_ = false;
}

BodyPoint::BodyPoint(const BodyPoint& other)
    : BodyObject(other),
      DerivablePoint(other),
      local_(other.local_),
      world_(other.world_),
      coords_valid_(other.coords_valid_),
      activity_(other.activity_) {
  if (other.parent_) {
    parent_ =
        SaveRestoreRegistry::getInstance().findEntity<SimpleBodyPart>(other.parent_->getName());
  }
}

BodyPoint::~BodyPoint() {
  if (parent_) {
    BodyPoint* self = this;
    parent_->remove(self);
  }
  if (activity_ == kActive) notifyListeners(kActivationChanged);
}

Vector3d BodyPoint::getNormal() const { return Vector3d(); }

DOFPointMap BodyPoint::getNormalDerivatives(const DOFSet& dofs) const {
  DOFPointMap result;
  for (const DegreeOfFreedom& dof : dofs) result.emplace(dof, Point3d());
  return result;
}

void BodyPoint::invalidateCoords() {
  if (!coords_valid_) return;
  coords_valid_ = false;
  notifyListeners(kObjectMoved);
}

void BodyPoint::setCoordsValid() { coords_valid_ = true; }

void BodyPoint::setActivity(int activity) {
  if (activity == activity_) return;
  activity_ = activity;
  notifyListeners(kActivationChanged);
}

void BodyPoint::setLocalCoordinates(const Point3d& local) {
  local_ = local;
  invalidateCoords();
}

void BodyPoint::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("BodyPoint", type);
  BodyObject::save(own, OModelNode::BaseClass, full_name);
  own.setAttribute("x", local_.x());
  own.setAttribute("y", local_.y());
  own.setAttribute("z", local_.z());
  own.setAttribute("Parent", parent_ ? parent_->getName() : std::string());
  if (activity_ == kActive) own.setAttribute("Activity", std::string("active"));
}

void BodyPoint::restore(const IModelNode& node) {
  BodyObject::restore(node.getBaseClassNode("BodyObject"));
  const std::string parent = node.getStringAttribute("Parent");
  parent_ = parent.empty() ? nullptr
                           : SaveRestoreRegistry::getInstance().findEntity<SimpleBodyPart>(parent);
  local_ = Point3d(node.getDoubleAttribute("x"), node.getDoubleAttribute("y"),
                   node.getDoubleAttribute("z"));
  activity_ = node.attributeExists("Activity") && node.getStringAttribute("Activity") == "active"
                  ? kActive
                  : kInactive;
}

}  // namespace NSModelFoundation
