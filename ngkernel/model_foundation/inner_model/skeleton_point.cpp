/*
 * Places a point in the world through its parent part and tells which degrees of freedom move it
 * and how fast. Positions are cached until the base class reports them invalid, while influence
 * sets and derivatives are asked of the parent on each call. The queries also accept a point whose
 * parent is gone: it then has no influencing degrees of freedom and zero derivatives.
 */
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSModelFoundation {

namespace {
const RegisterStorable kRegisterSkeletonPoint("SkeletonPoint", &SkeletonPoint::create,
                                              typeid(SkeletonPoint));
}  // namespace

SkeletonPoint::SkeletonPoint(SimpleBodyPart& parent, const std::string& name)
    : BodyPoint(parent, name, "") {
  // Only this constructor appends the point; the node constructor leaves that to its caller, so
  // appending there too would enter the point twice.
  parent.push_back(this);
}

SkeletonPoint::SkeletonPoint(const IModelNode& node, const std::string& /*prefix*/)
    : BodyPoint(node.getBaseClassNode("BodyPoint"), "") {}

SkeletonPoint* SkeletonPoint::clone() const { return new SkeletonPoint(*this); }

Storable* SkeletonPoint::create(const IModelNode& node, const std::string& prefix) {
  return new SkeletonPoint(node, prefix);
}

void SkeletonPoint::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("SkeletonPoint", type);
  BodyPoint::save(own, OModelNode::BaseClass, true);
}

void SkeletonPoint::restore(const IModelNode& node) {
  BodyPoint::restore(node.getBaseClassNode("BodyPoint"));
}

Point3d SkeletonPoint::getWorldCoordinates() const {
  if (!coordsValid()) {
    // A point without part (its part is gone) stays where its local
    // coordinates put it.
    const SimpleBodyPart* parent = getParentPtr();
    cacheWorldCoordinates(parent ? parent->getScaledCoordSys() * getLocalCoordinates()
                                 : getLocalCoordinates());
  }
  return cachedWorldCoordinates();
}

DOFSet SkeletonPoint::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  if (!getParentPtr()) return DOFSet();
  return InfluencingDOFsOfPoint(getParent(), getLocalCoordinates(), type);
}

DOFSet InfluencingDOFsOfPoint(const SimpleBodyPart& parent, const Point3d& local,
                              DegreeOfFreedom::Type type) {
  DOFSet result = parent.getInfluencingDOFs(type);
  if (type == DegreeOfFreedom::kPosture) return result;
  const double coords[3] = {local.x(), local.y(), local.z()};
  DOFSet moving;
  for (int k = 0; k < 3; ++k) {
    const DegreeOfFreedom* scale = parent.getDOFForAxis(k);
    // The test against zero is exact, so even a tiny offset counts as off the origin. With local
    // (5, 15, 0) on a part that scales only y, x has no scaling, y is kept and z is skipped
    // because its coordinate is 0, which leaves moving = {y scaling}.
    if (coords[k] != 0.0 && scale) moving.insert(*scale);
  }
  for (const DegreeOfFreedom& own : parent.getDOFs()) {
    // Only the parent's own degrees of freedom are candidates for removal; those that the set
    // takes from parts further up stay, since they move the whole part.
    if (moving.find(own) == moving.end()) result.erase(own);
  }
  return result;
}

DOFPointMap SkeletonPoint::getDerivatives(const DOFSet& dofs) const {
  DOFPointMap result;
  if (!getParentPtr()) {
    // The set is walked in ascending order, so the end is always the right hint.
    for (const DegreeOfFreedom& dof : dofs) result.emplace_hint(result.end(), dof, Point3d());
    return result;
  }
  return getParent().getPointDerivatives(dofs, getLocalCoordinates());
}

void SkeletonPoint::getDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                                        Point3d* out) const {
  if (!getParentPtr()) {
    // The caller provides room for dofs.size() points; out[i] belongs to dofs[i].
    for (std::size_t i = 0; i < dofs.size(); ++i) out[i] = Point3d();
    return;
  }
  getParent().getDensePointDerivatives(dofs, set, getLocalCoordinates(), out);
}

}  // namespace NSModelFoundation
