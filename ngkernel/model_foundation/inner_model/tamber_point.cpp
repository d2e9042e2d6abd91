/*
 * Computes a point's world position, influence set and derivatives from the scaled frame of the
 * part that holds it. Nothing is reused between calls, so each answer reflects the holder's state
 * at that moment. Storage wraps the BodyPoint data in a node of its own, which the node
 * constructor and restore unwrap.
 */
#include "ngkernel/model_foundation/inner_model/tamber_point.h"

#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSKorvel {

using NSModelFoundation::SimpleBodyPart;

namespace {
const NSModelFoundation::RegisterStorable kRegisterTamberPoint("TamberPoint", &TamberPoint::create,
                                                               typeid(TamberPoint));
}  // namespace

// Unlike a SkeletonPoint, the point is not appended to the holder here.
TamberPoint::TamberPoint(SimpleBodyPart& holder, const std::string& name)
    : BodyPoint(holder, name, "") {}

TamberPoint::TamberPoint(const IModelNode& node, const std::string& /*prefix*/)
    : BodyPoint(node.getBaseClassNode("BodyPoint"), "") {}

TamberPoint* TamberPoint::clone() const { return new TamberPoint(*this); }

NSModelFoundation::Storable* TamberPoint::create(const IModelNode& node,
                                                 const std::string& prefix) {
  return new TamberPoint(node, prefix);
}

void TamberPoint::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild("TamberPoint", type);
  BodyPoint::save(own, OModelNode::BaseClass, true);
}

void TamberPoint::restore(const IModelNode& node) {
  BodyPoint::restore(node.getBaseClassNode("BodyPoint"));
}

::Point3d TamberPoint::getWorldCoordinates() const {
  const ::Point3d world = getParent().getScaledCoordSys() * getLocalCoordinates();
  // The value is handed to the base class, but this method does not consult it on the next call.
  cacheWorldCoordinates(world);
  return world;
}

TamberPoint::DOFSet TamberPoint::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  const SimpleBodyPart& holder = getParent();
  DOFSet result = holder.getInfluencingDOFs(type);
  if (type == DegreeOfFreedom::kPosture) return result;
  const ::Point3d& local = getLocalCoordinates();
  const double coords[3] = {local.x(), local.y(), local.z()};
  DOFSet moving;
  for (int axis = 0; axis < 3; ++axis) {
    const DegreeOfFreedom* scale = holder.getDOFForAxis(axis);
    // A point at (0, 0, 40) keeps at most the holder's z scaling; an axis without a scaling
    // contributes nothing.
    if (coords[axis] != 0.0 && scale) moving.insert(*scale);
  }
  // Degrees of freedom from parts above the holder are not touched by this loop and remain in the
  // result.
  for (const DegreeOfFreedom& own : holder.getDOFs()) {
    if (moving.find(own) == moving.end()) result.erase(own);
  }
  return result;
}

TamberPoint::DOFPointMap TamberPoint::getDerivatives(const DOFSet& dofs) const {
  DOFPointMap result;
  const ::Point3d& local = getLocalCoordinates();
  // The local position is constant, so the derivative of frame * local is the frame's derivative
  // applied to local. The result has the keys of the holder's map, which may be more than dofs: a
  // StartBodyPart returns everything it has cached.
  for (const auto& entry : getParent().getScaledCoordSysDerivatives(dofs)) {
    result.emplace_hint(result.end(), entry.first, entry.second * local);
  }
  return result;
}

}  // namespace NSKorvel
