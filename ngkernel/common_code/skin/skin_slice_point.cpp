/*
 * Turns the local coordinates of a slice's points and centre into world positions, normals and
 * derivatives by degree of freedom. Points pass the work to their slice, the centre to its body
 * part, and a missing slice or part throws as soon as it is needed. World positions are computed
 * on first request and then cached, so code that replaces local data has to invalidate the cache.
 * For storage, each class nests its base class's data in a child node, and the constructors and
 * restore() unwrap the nodes in the same order.
 */
#include "ngkernel/common_code/skin/skin_slice_point.h"

#include <algorithm>

#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSCommonCode {
namespace NSSkin {

using NSModelFoundation::DOFPointMap;
using NSModelFoundation::DOFSet;
using NSModelFoundation::Storable;

namespace {

// These objects register the create functions when they are constructed at static initialisation.
// The string is the same one that save() uses for its node and getClassName() returns, so the
// three have to change together.
const NSModelFoundation::RegisterStorable kRegisterSimple("SimpleSkinSlicePoint",
                                                          &SimpleSkinSlicePoint::create,
                                                          typeid(SimpleSkinSlicePoint));
const NSModelFoundation::RegisterStorable kRegisterBlend("BlendSkinSlicePoint",
                                                         &BlendSkinSlicePoint::create,
                                                         typeid(BlendSkinSlicePoint));
const NSModelFoundation::RegisterStorable kRegisterCenter("SkinSliceCenter",
                                                          &SkinSliceCenter::create,
                                                          typeid(SkinSliceCenter));

// Callers pass __LINE__ themselves so that the exception carries their line and not this one.
// Because of [[noreturn]], they can dereference right after their null check.
[[noreturn]] void fail(const char* module, int line) {
  throw SlicedSkinException(module, line, SlicedSkinException::INCONSISTENT, "");
}

// a − b entry by entry over `dofs` (a missing entry counts as zero).
DOFPointMap difference(const DOFPointMap& a, const DOFPointMap& b, const DOFSet& dofs) {
  DOFPointMap result;
  for (const auto& dof : dofs) {
    auto x = a.find(dof);
    auto y = b.find(dof);
    const Point3d pa = x == a.end() ? Point3d() : x->second;
    const Point3d pb = y == b.end() ? Point3d() : y->second;
    // The result gets an entry for each requested degree of freedom, even where the difference is
    // zero. The end hint is cheap if dofs runs in the map's order; otherwise it costs only time.
    // Adding to Point3d() turns the difference vector into the point type the map stores.
    result.emplace_hint(result.end(), dof, Point3d() + (pa - pb));
  }
  return result;
}

Point3d asPoint(const Vector3d& v) { return Point3d(v.x(), v.y(), v.z()); }

}  // namespace

// ------------------------------------------------------------ SkinSlicePoint

SkinSlicePoint::~SkinSlicePoint() {
  if (!slice_) return;
  // slice_ is cleared before the owners are called, so anything they reach through this point
  // already sees it without a slice. The subclass part is destroyed by now, and virtual calls on
  // this no longer arrive there.
  SkinSlice* slice = slice_;
  slice_ = nullptr;
  try {
    const auto& points = slice->getPoints();
    // The slice may have dropped the point already, so it is asked to remove only a point it still
    // lists.
    if (std::find(points.begin(), points.end(), this) != points.end()) slice->removePoint(this);
    if (SlicedSkin* skin = slice->getSlicedSkin()) skin->removeSkinPoint(this);
  } catch (...) {
    // Destructors do not throw: a point its owners no longer list is gone.
  }
}

SkinSlice& SkinSlicePoint::getSlice() const {
  if (!slice_) fail("SkinSlicePoint", __LINE__);
  return *slice_;
}

void SkinSlicePoint::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("SkinSlicePoint", type);
  SkinPoint::save(own, OModelNode::BaseClass, full_name);
}

void SkinSlicePoint::restore(const IModelNode& node) {
  SkinPoint::restore(node.getBaseClassNode("SkinPoint"));
}

// Blend points use this version and the derivatives below; simple points override both. The two
// belong together, and changing one formula requires the same change in the other.
Vector3d SkinSlicePoint::getNormal() const {
  return getWorldCoordinates() - getSlice().getCenter().getWorldCoordinates();
}

DOFPointMap SkinSlicePoint::getNormalDerivatives(const DOFSet& dofs) const {
  // The derivative of a difference is the difference of the derivatives, so the centre's own
  // movement is subtracted here too.
  return difference(getDerivatives(dofs), getSlice().getCenter().getDerivatives(dofs), dofs);
}

// ------------------------------------------------------ SimpleSkinSlicePoint

SimpleSkinSlicePoint::SimpleSkinSlicePoint(const IModelNode& node, const std::string& prefix)
    : SkinSlicePoint(node.getBaseClassNode("SkinSlicePoint"), prefix) {}

Storable* SimpleSkinSlicePoint::create(const IModelNode& node, const std::string& prefix) {
  return new SimpleSkinSlicePoint(node, prefix);
}

SimpleSkinSlicePoint* SimpleSkinSlicePoint::clone() const {
  // The copy constructor leaves the slice pointer null, so the clone needs setSlice() before calls
  // that go through getSlice(), which throws until then. The caller receives the raw pointer from
  // new.
  return new SimpleSkinSlicePoint(*this);
}

void SimpleSkinSlicePoint::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("SimpleSkinSlicePoint", type);
  SkinSlicePoint::save(own, OModelNode::BaseClass, full_name);
}

void SimpleSkinSlicePoint::restore(const IModelNode& node) {
  SkinSlicePoint::restore(node.getBaseClassNode("SkinSlicePoint"));
  // A world position cached before the restore belongs to the old local coordinates.
  invalidateCoords();
}

Point3d SimpleSkinSlicePoint::getWorldCoordinates() const {
  if (coordsValid()) return cachedWorldCoordinates();
  const Point3d world = getSlice().localToWorld(getLocalCoordinates());
  cacheWorldCoordinates(world);
  return world;
}

DOFSet SimpleSkinSlicePoint::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  // The coordinates are passed along because the answer depends on where the point lies, unlike
  // for a blend point, which asks for the slice's whole set.
  return getSlice().collectInflDOFs(type, getLocalCoordinates());
}

DOFPointMap SimpleSkinSlicePoint::getDerivatives(const DOFSet& dofs) const {
  return getSlice().getDerivatives(getLocalCoordinates(), dofs);
}

void SimpleSkinSlicePoint::getDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs,
                                               const DOFSet& set, Point3d* out) const {
  getSlice().getDenseDerivatives(getLocalCoordinates(), dofs, set, out);
}

Vector3d SimpleSkinSlicePoint::getNormal() const {
  const Point3d& p = getLocalCoordinates();
  const SkinSlice& slice = getSlice();
  // Dropping x removes the part of the offset along the slice's own x axis: local (2, 3, 4) is
  // measured as (0, 3, 4). A point with y = z = 0 maps onto the centre and yields a zero vector,
  // so callers that normalise must expect that.
  return slice.localToWorld(Point3d(0, p.y(), p.z())) - slice.getCenter().getWorldCoordinates();
}

DOFPointMap SimpleSkinSlicePoint::getNormalDerivatives(const DOFSet& dofs) const {
  const Point3d& p = getLocalCoordinates();
  const SkinSlice& slice = getSlice();
  // x is zeroed exactly as in getNormal(); with the full coordinates these would be derivatives of
  // a different vector.
  return difference(slice.getDerivatives(Point3d(0, p.y(), p.z()), dofs),
                    slice.getCenter().getDerivatives(dofs), dofs);
}

void SimpleSkinSlicePoint::setLocalCoords(const Point3d& p) { setLocalCoordinates(p); }

// ------------------------------------------------------- BlendSkinSlicePoint

BlendSkinSlicePoint::BlendSkinSlicePoint(const IModelNode& node, const std::string& prefix)
    : SkinSlicePoint(node.getBaseClassNode("SkinSlicePoint"), prefix) {
  readBlendPoints(node);
}

void BlendSkinSlicePoint::readBlendPoints(const IModelNode& node) {
  // The attributes sit on the blend point's own node, not on the base class node, so the
  // constructor and restore() both pass the outer node. The names must match those written by
  // save().
  p1_ = Point3d(node.getDoubleAttribute("x1"), node.getDoubleAttribute("y1"),
                node.getDoubleAttribute("z1"));
  p2_ = Point3d(node.getDoubleAttribute("x2"), node.getDoubleAttribute("y2"),
                node.getDoubleAttribute("z2"));
}

Storable* BlendSkinSlicePoint::create(const IModelNode& node, const std::string& prefix) {
  return new BlendSkinSlicePoint(node, prefix);
}

BlendSkinSlicePoint* BlendSkinSlicePoint::clone() const { return new BlendSkinSlicePoint(*this); }

void BlendSkinSlicePoint::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("BlendSkinSlicePoint", type);
  SkinSlicePoint::save(own, OModelNode::BaseClass, full_name);
  own.setAttribute("x1", p1_.x());
  own.setAttribute("y1", p1_.y());
  own.setAttribute("z1", p1_.z());
  own.setAttribute("x2", p2_.x());
  own.setAttribute("y2", p2_.y());
  own.setAttribute("z2", p2_.z());
}

void BlendSkinSlicePoint::restore(const IModelNode& node) {
  SkinSlicePoint::restore(node.getBaseClassNode("SkinSlicePoint"));
  readBlendPoints(node);
  invalidateCoords();
}

Point3d BlendSkinSlicePoint::getWorldCoordinates() const {
  if (coordsValid()) return cachedWorldCoordinates();
  // The slice applies its blend factor to the two positions, so the cached value depends on that
  // factor as well as on p1_ and p2_. Changing the factor therefore also calls for invalidating
  // this point.
  const Point3d world = getSlice().blendToWorld(p1_, p2_);
  cacheWorldCoordinates(world);
  return world;
}

DOFSet BlendSkinSlicePoint::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  return getSlice().getInfluencingDOFs(type);
}

DOFPointMap BlendSkinSlicePoint::getDerivatives(const DOFSet& dofs) const {
  return getSlice().getBlendDerivatives(p1_, p2_, dofs);
}

void BlendSkinSlicePoint::setLocalCoords(const Point3d& p) { setBlendPoints(p, p); }

void BlendSkinSlicePoint::setBlendPoints(const Point3d& p1, const Point3d& p2) {
  p1_ = p1;
  p2_ = p2;
  // Without this, getWorldCoordinates() would go on returning the position of the old pair.
  invalidateCoords();
}

// ----------------------------------------------------------- SkinSliceCenter

SkinSliceCenter::SkinSliceCenter(const IModelNode& node, const std::string& prefix)
    : BodyPoint(node.getBaseClassNode("BodyPoint"), prefix) {}

Storable* SkinSliceCenter::create(const IModelNode& node, const std::string& prefix) {
  return new SkinSliceCenter(node, prefix);
}

SkinSliceCenter* SkinSliceCenter::clone() const { return new SkinSliceCenter(*this); }

void SkinSliceCenter::save(OModelNode& node, OModelNode::SaveType type, bool full_name) const {
  OModelNode own = node.createChild("SkinSliceCenter", type);
  BodyPoint::save(own, OModelNode::BaseClass, full_name);
}

void SkinSliceCenter::restore(const IModelNode& node) {
  BodyPoint::restore(node.getBaseClassNode("BodyPoint"));
  invalidateCoords();
}

const NSModelFoundation::SimpleBodyPart& SkinSliceCenter::part() const {
  if (!getParentPtr()) fail("SkinSliceCenter", __LINE__);
  return *getParentPtr();
}

Point3d SkinSliceCenter::getWorldCoordinates() const {
  if (coordsValid()) return cachedWorldCoordinates();
  // The scaled frame makes the centre move with the part's scales, whereas getNormal() takes its
  // axis from the unscaled frame.
  const Point3d world = part().getScaledCoordSys() * getLocalCoordinates();
  cacheWorldCoordinates(world);
  return world;
}

DOFSet SkinSliceCenter::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  const NSModelFoundation::SimpleBodyPart& holder = part();
  DOFSet result = holder.getInfluencingDOFs(type);
  // The filter below concerns scales only; posture moves the centre whatever its coordinates are.
  if (type == DegreeOfFreedom::kPosture) return result;
  const Point3d& p = getLocalCoordinates();
  const double coords[3] = {p.x(), p.y(), p.z()};
  DOFSet retained;
  for (int axis = 0; axis < 3; ++axis) {
    // A scale multiplies the coordinate on its axis, so at exactly 0 it cannot move the centre.
    // Any other value, however small, keeps the degree of freedom.
    if (coords[axis] == 0) continue;
    if (const DegreeOfFreedom* dof = holder.getDOFForAxis(axis)) retained.insert(*dof);
  }
  // Collecting first and erasing afterwards matters when one degree of freedom serves several
  // axes. For a centre at (2, 0, 0), one shared by y and z is erased, but one shared by x and y
  // stays because of x. Only the part's own degrees of freedom are candidates; others in the
  // result are kept.
  for (const DegreeOfFreedom& dof : holder.getDOFs()) {
    if (!retained.count(dof)) result.erase(dof);
  }
  return result;
}

DOFPointMap SkinSliceCenter::getDerivatives(const DOFSet& dofs) const {
  return part().getPointDerivatives(dofs, getLocalCoordinates());
}

Vector3d SkinSliceCenter::getNormal() const { return part().getCoordSys().getXAxis(); }

DOFPointMap SkinSliceCenter::getNormalDerivatives(const DOFSet& dofs) const {
  const NSModelFoundation::DOFMatrixMap& frames = part().getCoordSysDerivatives(dofs);
  DOFPointMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    auto it = frames.find(dof);
    // Column 0 of a frame derivative is the derivative of the x axis, which is what getNormal()
    // returns. A degree of freedom without a matrix does not turn the frame and gets a zero entry,
    // so the result covers all of dofs.
    result.emplace_hint(result.end(), dof,
                        it == frames.end() ? Point3d() : asPoint(it->second.getCol(0)));
  }
  return result;
}

}  // namespace NSSkin
}  // namespace NSCommonCode
