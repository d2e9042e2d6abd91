// The contract of the implementations that attach a skin reference point to
// the sliced skin: to an edge between two skin triangles, to one triangle
// (flat or interpolated normals) or to one skin slice.  The owning
// sliced-skin reference point forwards its world position, derivatives,
// influencing degrees of freedom and normal to its implementation
// (`SlicedSkinRefPoint::RefPointImpl` is this class).
//
// An implementation is a storable without a name of its own: it is written
// as a member of its reference point under its own class name, and read back
// by the registry.  Positions are computed on request from the skin points
// the implementation is bound to; no implementation sends changes itself.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_IMPL_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_IMPL_H

#include <cmath>
#include <string>

#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/io/storable.h"
#include "ngkernel/model_foundation/inner_model/dof_containers.h"

namespace NSCommonCode {
namespace NSSkin {

class RefPointImpl : public NSModelFoundation::Storable {
 public:
  using DegreeOfFreedom = NSModelFoundation::DegreeOfFreedom;
  using DOFSet = NSModelFoundation::DOFSet;
  using DOFPointMap = NSModelFoundation::DOFPointMap;
  using IModelNode = NSModelFoundation::IModelNode;
  using OModelNode = NSModelFoundation::OModelNode;

  ~RefPointImpl() override = default;

  // Writes the implementation's element (its class name) below `node`.
  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override = 0;
  // Implementations are recreated from the model file, never restored in
  // place.
  void restore(const IModelNode& node) override = 0;
  std::string getClassNameForObject() const override = 0;

  // The reference point's position in world coordinates.
  virtual Point3d getWorldCoordinates() const = 0;
  // The derivative of that position by every degree of freedom of `dofs`.
  virtual DOFPointMap getDerivatives(const DOFSet& dofs) const = 0;
  // The degrees of freedom of that type that move the point.
  virtual DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const = 0;
  // A copy bound to the skin points of the same names that the registry
  // knows now (those of a manikin being copied, in its creation scope).
  virtual RefPointImpl* clone() const = 0;
  // The offset direction of the point from the skin (not normalised unless
  // the implementation says so).
  virtual Vector3d getNormal() const = 0;
  // The derivative of getNormal by every degree of freedom of `dofs`, the
  // vectors' components held as points.
  virtual DOFPointMap getNormalDer(const DOFSet& dofs) const = 0;

 protected:
  RefPointImpl() : Storable("", "") {}
  RefPointImpl(const RefPointImpl& other) = default;

  // Helpers of the derivative computations of the implementations.

  // The entry of `dof` in `map` as a vector; zero when the map lacks it.
  static Vector3d entry(const DOFPointMap& map, const DegreeOfFreedom& dof) {
    const auto found = map.find(dof);
    return found == map.end() ? Vector3d() : found->second - Point3d();
  }
  // Moves `it` to the entry of `dof` in an ordered map walked in step with
  // an ordered set of degrees of freedom; the entry's vector, or zero when
  // the map has none for `dof`.  One pass over map and set together.
  static Vector3d advanceTo(DOFPointMap::const_iterator& it, const DOFPointMap::const_iterator& end,
                            const DegreeOfFreedom& dof) {
    while (it != end && it->first < dof) ++it;
    if (it != end && !(dof < it->first)) return it->second - Point3d();
    return Vector3d();
  }
  // The derivative of n = N / |N| for the derivative dN of N:
  // dN / |N| − N (N · dN) / |N|³.
  static Vector3d unitDerivative(const Vector3d& n_raw, const Vector3d& dn_raw) {
    const double length = n_raw.length();
    return dn_raw / length - n_raw * ((n_raw * dn_raw) / (length * length * length));
  }
  static Point3d asPoint(const Vector3d& v) { return Point3d() + v; }
};

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_IMPL_H
