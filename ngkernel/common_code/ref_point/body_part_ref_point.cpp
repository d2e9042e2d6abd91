/*
 * Pins a point to a body part by storing its coordinates in the part's scaled frame and turning
 * them back into a world position on demand. Each way of constructing the point ends by
 * subscribing to the parent part, whose change message drops the cached world position, and the
 * destructor unsubscribes. Influence sets and derivatives come from the part, with the set
 * narrowed according to the local coordinates.
 */
#include "ngkernel/common_code/ref_point/body_part_ref_point.h"

#include <algorithm>

#include "ngkernel/common_code/ref_point/ref_point_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSCommonCode {
namespace NSRefPoint {

using NSModelFoundation::AbstractBodyPart;

namespace {

const char* const kSource = "BodyPartRefPoint";

// Constructed during static initialization, which registers the class under its element name. The
// cast picks the node-reading overload of create, since the name alone is ambiguous.
const NSModelFoundation::RegisterStorable kRegister(
    BodyPartRefPoint::getClassName(),
    static_cast<NSModelFoundation::Storable* (*)(const NSModelFoundation::IModelNode&,
                                                 const std::string&)>(&BodyPartRefPoint::create),
    typeid(BodyPartRefPoint));

}  // namespace

BodyPartRefPoint* BodyPartRefPoint::create(SimpleBodyPart& part, const Point3d& world,
                                           const std::string& name) {
  return new BodyPartRefPoint(part, name, world);
}

BodyPartRefPoint::BodyPartRefPoint(SimpleBodyPart& part, const std::string& name,
                                   const Point3d& world)
    : RefPoint(part, name, "") {
  updateLocalCoords(part, world);
  listenToParent();
}

BodyPartRefPoint::BodyPartRefPoint(const IModelNode& node, const std::string& prefix)
    : RefPoint(node.getBaseClassNode("RefPoint"), prefix) {
  // A point whose part is not there would have no frame to live in.
  if (!getParentPtr()) throw RefPointException(kSource, __LINE__, 2, getName());
  // This follows the null check because listenToParent goes through getParent(). If the check
  // throws, the destructor does not run, and no subscription is left behind.
  listenToParent();
}

NSModelFoundation::Storable* BodyPartRefPoint::create(const IModelNode& node,
                                                      const std::string& prefix) {
  return new BodyPartRefPoint(node, prefix);
}

// The part knows its listeners by address, so the copy has to subscribe itself; copying the
// ChangeListener base is followed by an explicit registration.
BodyPartRefPoint::BodyPartRefPoint(const BodyPartRefPoint& other)
    : RefPoint(other), ChangeListener(other) {
  if (!getParentPtr()) throw RefPointException(kSource, __LINE__, 2, getName());
  listenToParent();
}

BodyPartRefPoint* BodyPartRefPoint::clone() const { return new BodyPartRefPoint(*this); }

BodyPartRefPoint::~BodyPartRefPoint() {
  // Without this the part would keep a pointer to a destroyed listener. With no parent there is
  // nothing to unsubscribe from.
  if (SimpleBodyPart* parent = getParentPtr()) parent->removeListener(this);
}

void BodyPartRefPoint::listenToParent() {
  // Only this kind of change is subscribed to, which is why receiveMsg can invalidate without
  // looking at the change.
  getParent().addListener(this, AbstractBodyPart::kCoordSysChanged);
}

void BodyPartRefPoint::receiveMsg(const NSModelFoundation::ChangeSender&,
                                  const NSModelFoundation::Change&) {
  invalidateCoords();
}

void BodyPartRefPoint::updateLocalCoords(const SimpleBodyPart& part, const Point3d& world) {
  // Inverts the mapping used in getWorldCoordinates, so the frame must be invertible. With an
  // unrotated frame at (10,0,0) scaled by 2 along x, world (14,0,0) becomes local (2,0,0); if that
  // scale later becomes 3, the point moves to (16,0,0).
  const Matrix4d frame(part.getScaledCoordSys());
  setLocalCoordinates(frame.inverse() * world);
}

void BodyPartRefPoint::updateConnection(const Point3d& world) {
  updateLocalCoords(getParent(), world);
}

void BodyPartRefPoint::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  // The base data goes inside this class's own element, where the reading constructor looks for it
  // with getBaseClassNode("RefPoint").
  OModelNode own = node.createChild(getClassName(), type);
  RefPoint::save(own, OModelNode::BaseClass, full_name);
}

void BodyPartRefPoint::restore(const IModelNode&) {
  throw RefPointException(kSource, __LINE__, 2, "restore");
}

Point3d BodyPartRefPoint::getWorldCoordinates() const {
  if (coordsValid()) return cachedWorldCoordinates();
  const Point3d world = getParent().getScaledCoordSys() * getLocalCoordinates();
  cacheWorldCoordinates(world);
  return world;
}

BodyPartRefPoint::DOFSet BodyPartRefPoint::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  const SimpleBodyPart& part = getParent();
  DOFSet result = part.getInfluencingDOFs(type);
  if (type == DegreeOfFreedom::kPosture) return result;
  // Scaling an axis moves the point only when it lies off the plane of
  // that axis; the part's other own degrees of freedom do not move it.
  const Point3d& local = getLocalCoordinates();
  const double coords[3] = {local.x(), local.y(), local.z()};
  std::vector<DegreeOfFreedom> axes;
  for (int i = 0; i < 3; ++i) {
    // The comparison is exact, so even a tiny offset keeps the axis. Local (5,0,3) collects the
    // degrees of freedom of axes 0 and 2, where the part has them.
    if (coords[i] == 0) continue;
    if (const DegreeOfFreedom* dof = part.getDOFForAxis(i)) axes.push_back(*dof);
  }
  for (int i = 0; i < part.getNumDOFs(); ++i) {
    const DegreeOfFreedom& own = part.getDOF(i);
    // Only the part's own degrees of freedom can be erased; others in its set stay. One that
    // serves several axes survives if any of those axes has a non-zero coordinate.
    if (std::find(axes.begin(), axes.end(), own) == axes.end()) result.erase(own);
  }
  return result;
}

BodyPartRefPoint::DOFPointMap BodyPartRefPoint::getDerivatives(const DOFSet& dofs) const {
  // The requested set is passed on as given, without the filtering done in getInfluencingDOFs.
  return getParent().getPointDerivatives(dofs, getLocalCoordinates());
}

}  // namespace NSRefPoint
}  // namespace NSCommonCode
