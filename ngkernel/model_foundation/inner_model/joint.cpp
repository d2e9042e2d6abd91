/*
 * Carries a change of angle from a joint to the part that hangs on it. A new value marks the
 * cached rotation and the successor's coordinate system stale, and both are computed again at the
 * next read: the successor calls calcCoordSys, which takes the rotation through getRotation.
 */
#include "ngkernel/model_foundation/inner_model/joint.h"

#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

Joint::Joint(SimpleBodyPart& holder, const std::string& name,
             const std::vector<DOFDefinition>& dofs)
    : SkeletonPoint(holder, name), Modifiable(static_cast<int>(dofs.size())) {
  applyDOFDefinitions(*this, dofs);
  // The set is built from getDOFs(), so the definitions must be applied first.
  initInflPostureDOFs();
}

Joint::Joint(const IModelNode& node, const std::string& /*prefix*/)
    : SkeletonPoint(node.getBaseClassNode("SkeletonPoint"), ""),
      Modifiable(node.getBaseClassNode("Modifiable")) {
  initInflPostureDOFs();
}

// The copy computes its influencing set too, so that it answers like the
// joint it was copied from.
Joint::Joint(const Joint& other) : SkeletonPoint(other), Modifiable(other) {
  initInflPostureDOFs();
}

Joint::~Joint() = default;

// The set is a snapshot of the holder's: after a change of parent it stays as it was until this
// runs again, as in SimpleBodyPart::relinkJoints.
void Joint::initInflPostureDOFs() {
  infl_posture_dofs_.clear();
  if (getParentPtr()) {
    infl_posture_dofs_ = getParent().getInfluencingDOFs(DegreeOfFreedom::kPosture);
  }
  for (const DegreeOfFreedom& dof : getDOFs()) infl_posture_dofs_.insert(dof);
}

void Joint::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("Joint", type);
  SkeletonPoint::save(own, OModelNode::BaseClass, true);
  Modifiable::save(own, OModelNode::BaseClass, true);
}

void Joint::restore(const IModelNode& node) {
  SkeletonPoint::restore(node.getBaseClassNode("SkeletonPoint"));
  Modifiable::restore(node.getBaseClassNode("Modifiable"));
}

const DOFSet& Joint::getOutgoingCoordSysInfluencingDOFs(DegreeOfFreedom::Type type) const {
  // Never deleted, so the returned reference stays valid even while statics are destroyed.
  static const DOFSet* const none = new DOFSet;
  if (type == DegreeOfFreedom::kPosture) return infl_posture_dofs_;
  return getParentPtr() ? getParent().getInfluencingDOFs(type) : *none;
}

CoordSys Joint::holderFrame() const {
  // A joint whose holder is gone turns about the world axes.
  return getParentPtr() ? getParent().getCoordSys() : CoordSys(Matrix3x4());
}

const Matrix3d& Joint::getRotation() const {
  if (!rotation_valid_) calcRotation();
  return rotation_;
}

CoordSys Joint::calcCoordSys() const {
  CoordSys frame = holderFrame();
  frame.setOrigin(getWorldCoordinates());
  return CoordSys(frame * getRotation());
}

DOFMatrixMap Joint::getCoordSysDerivatives(const DOFSet& dofs) const {
  DOFMatrixMap result;
  if (const SimpleBodyPart* holder = getParentPtr()) result = holder->getCoordSysDerivatives(dofs);
  // The position derivatives cover every entry of the holder's cache, not
  // only those asked for: each entry must be right because the successor
  // caches it.
  const DOFPointMap position = getDerivatives(dofs);
  const Matrix3d& rotation = getRotation();
  auto pos = position.begin();
  // Both maps ascend, so one walk pairs them. An entry without a partner gets a zero column: with
  // entries 2, 5, 7 and positions 2, 7, entry 5 gets Point3d().
  for (auto& entry : result) {
    while (pos != position.end() && pos->first < entry.first) ++pos;
    const Point3d p = pos != position.end() && pos->first == entry.first ? pos->second : Point3d();
    entry.second.setCol(3, Vector3d(p.x(), p.y(), p.z()));
    // The rotation does not depend on the holder's degrees of freedom, so the product rule leaves
    // only this term.
    entry.second *= rotation;
  }
  Matrix4d axes(holderFrame());
  axes.setCol(3, Vector3d());
  // Assigned, not inserted: the holder's map may already hold a zero entry for this degree of
  // freedom, which must be replaced.
  for (const DegreeOfFreedom& dof : getDOFs()) result[dof] = axes * getRotationDerivative(dof);
  return result;
}

void Joint::setCurrentValue(int index, double value) {
  Modifiable::setCurrentValue(index, value);
  if (successor_) successor_->invalidateTrafo();
  rotation_valid_ = false;
  // Sent last, so that a listener calling getRotation gets one computed from the new value.
  notifyListeners(DegreeOfFreedom::kPostureModified);
}

void Joint::setLimits(int index, double lower, double upper) {
  Modifiable::setLimits(index, lower, upper);
  notifyListeners(DegreeOfFreedom::kLimitsModified);
}

void Joint::invalidateCoords() {
  BodyPoint::invalidateCoords();
  // Runs on down the chain through the successor's own points and stops at a part that is already
  // invalid. The cached rotation is relative to the holder and stays.
  if (successor_) successor_->invalidateTrafo();
}

}  // namespace NSModelFoundation
