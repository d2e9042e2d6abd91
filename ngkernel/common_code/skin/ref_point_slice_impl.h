// A skin reference point fixed in the local frame of one skin slice.  The
// full variant follows the slice's whole deformation (its rotations, effect
// scales and stretch); the stiff variant only the slice's body-part frame
// and its own scales.
//
// Model file: element "RefPointSliceImpl" with "Slice" (the slice's name),
// "LocalX", "LocalY", "LocalZ" (17 significant digits) and "Simple" (1
// stiff, 0 full).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_SLICE_IMPL_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_SLICE_IMPL_H

#include <iosfwd>
#include <string>

#include "base/vector.h"
#include "ngkernel/common_code/skin/ref_point_impl.h"

namespace NSModelFoundation {
class SimpleBodyPart;
}  // namespace NSModelFoundation

namespace NSCommonCode {
namespace NSSkin {

class SkinSlice;
class SlicedSkin;

class RefPointSliceImpl : public RefPointImpl {
 public:
  using SimpleBodyPart = NSModelFoundation::SimpleBodyPart;

  // Fits the slice of `skin` nearest to `world` (only slices of `part` when
  // it is not null): the stiff fit rates a slice by the squared distance of
  // `world` from its centre, the full fit by the mean of that and the
  // squared length of the local coordinates.  The first of equally rated
  // slices wins.  Null when no slice qualifies; otherwise `part` receives
  // the slice's body part.  `rating` is not computed and stays untouched.
  // The caller owns the result.
  static RefPointSliceImpl* create(const SlicedSkin& skin, SimpleBodyPart*& part, bool stiff,
                                   const Point3d& world, double& rating);

  // From the "RefPointSliceImpl" element; SlicedSkinException 16 when the
  // registry does not know the slice.
  RefPointSliceImpl(const IModelNode& node, const std::string& prefix);
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);

  static std::string getClassName() { return "RefPointSliceImpl"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // A copy bound to the slice of the same name that the registry knows now;
  // SlicedSkinException 2 when there is none.
  RefPointSliceImpl* clone() const override;

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Not provided: SlicedSkinException 2.
  void restore(const IModelNode& node) override;

  // Computed on every call from the slice's current mapping.
  Point3d getWorldCoordinates() const override;
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;
  // The slice's degrees of freedom of that type that act on the local point.
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;
  // The point minus the slice centre (not normalised).
  Vector3d getNormal() const override;
  DOFPointMap getNormalDer(const DOFSet& dofs) const override;

  const SkinSlice& getSlice() const { return *slice_; }
  const Point3d& getLocalCoords() const { return local_; }
  bool isStiff() const { return stiff_; }

 private:
  RefPointSliceImpl(const SkinSlice& slice, const Point3d& local, bool stiff);
  RefPointSliceImpl(const RefPointSliceImpl& other);
  RefPointSliceImpl& operator=(const RefPointSliceImpl&) = delete;

  const SkinSlice* slice_ = nullptr;
  Point3d local_;
  bool stiff_ = false;
};

// "SLICE: Slice = <name>, Coords = <x>, <y>, <z>", without line end.
std::ostream& operator<<(std::ostream& os, const RefPointSliceImpl& impl);

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_SLICE_IMPL_H
