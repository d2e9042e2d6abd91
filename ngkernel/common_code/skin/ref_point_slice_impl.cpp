/*
 * Ties a skin point to one slice by storing its coordinates in the slice's local frame, so that
 * the point moves with the slice. The factory converts the world point into the frame of each
 * candidate slice and keeps the best-rated pair; later queries map the stored coordinates back
 * through that slice. The stiff flag has to select the same mapping in the fit, the position and
 * the derivatives. Files and copies refer to the slice by name, so the registry must know that
 * name when an object is read or cloned.
 */
#include "ngkernel/common_code/skin/ref_point_slice_impl.h"

#include <limits>
#include <ostream>
#include <stdexcept>

#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"

namespace NSCommonCode {
namespace NSSkin {

using NSModelFoundation::SaveRestoreRegistry;

namespace {

const char* const kSource = "RefPointSliceImpl";

// The cast picks the overload of create that takes a model node and a prefix; the fitting overload
// has the same name.
const NSModelFoundation::RegisterStorable kRegister(
    RefPointSliceImpl::getClassName(),
    static_cast<NSModelFoundation::Storable* (*)(const NSModelFoundation::IModelNode&,
                                                 const std::string&)>(&RefPointSliceImpl::create),
    typeid(RefPointSliceImpl));

// An empty name counts as unknown and is not passed to the registry. The caller chooses the error
// code, which tells a failed read from a failed copy.
const SkinSlice& lookUp(const std::string& name, int error) {
  const SkinSlice* slice =
      name.empty() ? nullptr : SaveRestoreRegistry::getInstance().findEntity<SkinSlice>(name);
  if (!slice) throw SlicedSkinException(kSource, __LINE__, error, name);
  return *slice;
}

}  // namespace

RefPointSliceImpl* RefPointSliceImpl::create(const SlicedSkin& skin, SimpleBodyPart*& part,
                                             bool stiff, const Point3d& world, double&) {
  const SkinSlice* best = nullptr;
  Point3d best_local;
  double best_rating = std::numeric_limits<double>::max();
  for (const SkinSlice* slice : skin.getSlices()) {
    // The caller's part acts as a filter here and is overwritten only after a slice has been
    // found, so a failed fit leaves it as it was.
    if (part && slice->getBodyPart() != part) continue;
    Point3d local;
    try {
      local = slice->worldToLocal(world, stiff);
    } catch (const std::runtime_error&) {
      continue;  // a singular frame: the slice cannot take the point
    }
    // For a point 10 from the centre whose local coordinates have length 6, the stiff rating is
    // 100 and the full one 0.5 * 36 + 0.5 * 100 = 68.
    double rating = (world - slice->getCenter().getWorldCoordinates()).sqrlen();
    if (!stiff) rating = 0.5 * (local - Point3d()).sqrlen() + 0.5 * rating;
    if (rating < best_rating) {
      best = slice;
      best_local = local;
      best_rating = rating;
    }
  }
  if (!best) return nullptr;
  part = const_cast<SimpleBodyPart*>(best->getBodyPart());
  return new RefPointSliceImpl(*best, best_local, stiff);
}

RefPointSliceImpl::RefPointSliceImpl(const SkinSlice& slice, const Point3d& local, bool stiff)
    : slice_(&slice), local_(local), stiff_(stiff) {}

RefPointSliceImpl::RefPointSliceImpl(const IModelNode& node, const std::string&) {
  local_ = Point3d(node.getDoubleAttribute("LocalX"), node.getDoubleAttribute("LocalY"),
                   node.getDoubleAttribute("LocalZ"));
  stiff_ = node.getIntAttribute("Simple") != 0;
  slice_ = &lookUp(node.getStringAttribute("Slice"), SlicedSkinException::NO_REF_POINT);
}

NSModelFoundation::Storable* RefPointSliceImpl::create(const IModelNode& node,
                                                       const std::string& prefix) {
  return new RefPointSliceImpl(node, prefix);
}

// The source is asked only for its slice's name; the pointer itself is not copied, since the copy
// may belong to another manikin.
RefPointSliceImpl::RefPointSliceImpl(const RefPointSliceImpl& other)
    : RefPointImpl(other),
      slice_(&lookUp(other.slice_->getName(), SlicedSkinException::INCONSISTENT)),
      local_(other.local_),
      stiff_(other.stiff_) {}

RefPointSliceImpl* RefPointSliceImpl::clone() const { return new RefPointSliceImpl(*this); }

// The attribute names must stay the same as those the node constructor reads.
void RefPointSliceImpl::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild(getClassName(), type);
  own.setAttribute("Slice", slice_->getName());
  own.setAttribute("LocalX", local_.x());
  own.setAttribute("LocalY", local_.y());
  own.setAttribute("LocalZ", local_.z());
  own.setAttribute("Simple", stiff_ ? 1 : 0);
}

void RefPointSliceImpl::restore(const IModelNode&) {
  throw SlicedSkinException(kSource, __LINE__, SlicedSkinException::INCONSISTENT, "restore");
}

Point3d RefPointSliceImpl::getWorldCoordinates() const {
  return stiff_ ? slice_->localToWorldRigid(local_) : slice_->localToWorld(local_);
}

RefPointImpl::DOFPointMap RefPointSliceImpl::getDerivatives(const DOFSet& dofs) const {
  return stiff_ ? slice_->getRigidDerivatives(local_, dofs) : slice_->getDerivatives(local_, dofs);
}

RefPointImpl::DOFSet RefPointSliceImpl::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  return slice_->collectInflDOFs(type, local_);
}

Vector3d RefPointSliceImpl::getNormal() const {
  return getWorldCoordinates() - slice_->getCenter().getWorldCoordinates();
}

RefPointImpl::DOFPointMap RefPointSliceImpl::getNormalDer(const DOFSet& dofs) const {
  DOFPointMap result = getDerivatives(dofs);
  const DOFPointMap centre = slice_->getCenter().getDerivatives(dofs);
  // Both maps are sorted by degree of freedom, so one iterator moving forward finds every match.
  auto it = centre.begin();
  for (auto& entry : result) {
    entry.second -= advanceTo(it, centre.end(), entry.first);
  }
  // A degree of freedom that only the centre's map holds.
  for (const auto& entry : centre) {
    if (result.find(entry.first) == result.end()) {
      // The point's own derivative is zero here, which leaves minus the centre's: (1, 0, 2)
      // becomes (-1, 0, -2).
      result.emplace(entry.first, Point3d() - (entry.second - Point3d()));
    }
  }
  return result;
}

std::ostream& operator<<(std::ostream& os, const RefPointSliceImpl& impl) {
  return os << "SLICE: "
            << "Slice = " << impl.getSlice().getName() << ", Coords = " << impl.getLocalCoords();
}

}  // namespace NSSkin
}  // namespace NSCommonCode
