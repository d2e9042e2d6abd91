/*
 * Manages a body point's link to its part, its local coordinates and its activity, and tells
 * listeners when these change. The link has two states: an adopted point is held by its part and
 * needs no watch, while a loose point listens for the part's destruction so that its pointer never
 * dangles. adopt and release switch between the two, and linkLoose sets up every loose link.
 */
#include "ngkernel/model_foundation/inner_model/body_point.h"

#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

// Forgets the parent when the parent announces its destruction.
class BodyPoint::ParentWatch : public ChangeListener {
 public:
  ParentWatch(BodyPoint& point, SimpleBodyPart& part) : point_(point), part_(&part) {
    part.addListener(this, ChangeSender::kObjectDestroyed);
  }
  ~ParentWatch() override {
    // After the part has announced its destruction part_ is null, so nothing is called on a part
    // that is gone.
    if (part_) part_->removeListener(this);
  }
  void receiveMsg(const ChangeSender&, const Change& change) override {
    if (change.getId() != ChangeSender::kObjectDestroyed) return;
    part_ = nullptr;
    point_.parent_ = nullptr;
  }

 private:
  BodyPoint& point_;
  SimpleBodyPart* part_;
};

const ChangeId BodyPoint::kObjectMoved("The object has moved");
const ChangeId BodyPoint::kActivationChanged("The activation status has changed");

BodyPoint::BodyPoint(SimpleBodyPart& parent, const std::string& name, const std::string& prefix)
    : BodyObject(name, prefix) {
  linkLoose(&parent);
}

BodyPoint::BodyPoint(const IModelNode& node, const std::string& prefix)
    : BodyObject(node.getBaseClassNode("BodyObject"), prefix) {
  BodyPoint::restore(node);
  // restore leaves this flag alone, so a freshly loaded point is marked here as having no valid
  // coordinates yet.
  coords_valid_ = false;
}

BodyPoint::BodyPoint(const BodyPoint& other)
    : BodyObject(other),
      DerivablePoint(other),
      local_(other.local_),
      world_(other.world_),
      coords_valid_(other.coords_valid_),
      activity_(other.activity_) {
  // The copy looks the part up by name and links to it loosely; it is not added to the part's
  // points. If the name is not found, the copy has no parent.
  if (other.parent_) {
    linkLoose(
        SaveRestoreRegistry::getInstance().findEntity<SimpleBodyPart>(other.parent_->getName()));
  }
}

BodyPoint::~BodyPoint() {
  // The watch goes first, while the part it must unregister from is still known. parent_ and
  // owned_ are then cleared before remove, so the part meets a point that is already detached.
  watch_.reset();
  if (SimpleBodyPart* parent = parent_) {
    parent_ = nullptr;
    owned_ = false;
    BodyPoint* self = this;
    parent->remove(self);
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
  // Only the change from valid to invalid is announced: two calls of setLocalCoordinates in a row
  // send one message, until setCoordsValid arms it again.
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

void BodyPoint::adopt(SimpleBodyPart& part) {
  watch_.reset();
  parent_ = &part;
  owned_ = true;
}

// The parent stays the same, but as the part no longer holds the point, a watch has to guard the
// pointer again.
void BodyPoint::release() {
  owned_ = false;
  linkLoose(parent_);
}

void BodyPoint::linkLoose(SimpleBodyPart* part) {
  watch_.reset();
  parent_ = part;
  if (part) watch_ = std::make_unique<ParentWatch>(*this, *part);
}

void BodyPoint::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("BodyPoint", type);
  BodyObject::save(own, OModelNode::BaseClass, full_name);
  own.setAttribute("x", local_.x());
  own.setAttribute("y", local_.y());
  own.setAttribute("z", local_.z());
  // Written even without a parent, as an empty string, which restore reads back as null.
  own.setAttribute("Parent", parent_ ? parent_->getName() : std::string());
  // An inactive point gets no such attribute, and restore takes its absence as inactive.
  if (activity_ == kActive) own.setAttribute("Activity", std::string("active"));
}

void BodyPoint::restore(const IModelNode& node) {
  BodyObject::restore(node.getBaseClassNode("BodyObject"));
  const std::string parent = node.getStringAttribute("Parent");
  // A point held by its part stays with it: the part is its parent.
  if (!owned_) {
    linkLoose(parent.empty()
                  ? nullptr
                  : SaveRestoreRegistry::getInstance().findEntity<SimpleBodyPart>(parent));
  }
  local_ = Point3d(node.getDoubleAttribute("x"), node.getDoubleAttribute("y"),
                   node.getDoubleAttribute("z"));
  activity_ = node.attributeExists("Activity") && node.getStringAttribute("Activity") == "active"
                  ? kActive
                  : kInactive;
}

}  // namespace NSModelFoundation
