// Skin reference points over one triangle of the skin's mesh: barycentric
// weights (w1, w2, w3) of the corners P1, P2, P3 and a signed offset o
// along a normal:
//   flat normals (RefPointTriangleImpl):
//     X = Σ wi·Pi + o·N/|N|,  N = (P2 − P1) × (P3 − P1)
//   interpolated normals (RefPointTriangleIntImpl):
//     X = Σ wi·Pi + o·W/|W|,  W = Σ wi·ni,  ni the corners' unit normals
// Where the normal vanishes the direction is the sum of the corners' raw
// normals; where that vanishes too, or a corner normal that a derivative
// needs vanishes, the point has no defined position: SlicedSkinException 4.
//
// Both fits solve in the triangle's own frame (coordinates relative to P1,
// w1 = 1 − w2 − w3), so whether and how a point binds does not depend on
// where the manikin stands.
//
// Model file: "RefPointTriangleImpl" with "Offset", "Vertex1", "Vertex2",
// "Vertex3" (corner names) and "LocalX", "LocalY", "LocalZ" (the weights,
// 17 significant digits); "RefPointTriangleIntImpl" holds that element as
// its base-class part.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_TRIANGLE_IMPL_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_TRIANGLE_IMPL_H

#include <iosfwd>
#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/skin/ref_point_impl.h"
#include "ngkernel/model_foundation/base_mechanisms/attribute/change_listener.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSModelFoundation {
class BPBasedTriangleRenderId;
class SimpleBodyPart;
}  // namespace NSModelFoundation

namespace NSCommonCode {
namespace NSSkin {

class SlicedSkin;

class RefPointTriangleImpl : public RefPointImpl, public NSModelFoundation::ChangeListener {
 public:
  using BodyPoint = NSModelFoundation::BodyPoint;
  using SimpleBodyPart = NSModelFoundation::SimpleBodyPart;
  using BPBasedTriangleRenderId = NSModelFoundation::BPBasedTriangleRenderId;
  using Triangles = std::vector<BPBasedTriangleRenderId*>;

  // Barycentric weights and offset of a world point over one triangle.
  struct TriangleFit {
    Point3d weights;
    double offset = 0;
  };

  // Fits the best triangle of `skin` to `world`: only triangles of `part`
  // when it is not null, and only triangles with a corner within 200 of
  // `world`.  A point over its triangle (all weights ≥ 0) is rated by its
  // squared offset, one beside it by its squared distance from the nearest
  // corner; the first of equally rated triangles wins.  Null when none
  // fits (nothing is written then); otherwise `rating` gets the rating,
  // `over_triangle` whether all weights are ≥ 0, and a null `part` the
  // triangle's body part.  The caller owns the result.
  static RefPointTriangleImpl* create(const SlicedSkin& skin, SimpleBodyPart*& part,
                                      const Point3d& world, double& rating, bool& over_triangle);
  // The same fit over a given triangle list.
  static RefPointTriangleImpl* create(const Triangles& triangles, SimpleBodyPart*& part,
                                      const Point3d& world, double& rating, bool& over_triangle);

  // Weights and offset of `world` over the triangle (p1, p2, p3) with its
  // flat normal: false for collinear corners and for a weight outside
  // [−1, 2].
  static bool triangleLocalCoords(const Point3d& p1, const Point3d& p2, const Point3d& p3,
                                  const Point3d& world, TriangleFit& fit);
  static bool triangleLocalCoords(const BPBasedTriangleRenderId& triangle, const Point3d& world,
                                  TriangleFit& fit);

  // From the "RefPointTriangleImpl" element; SlicedSkinException 16 when
  // the registry does not know a corner.
  RefPointTriangleImpl(const IModelNode& node, const std::string& prefix);
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  ~RefPointTriangleImpl() override;

  static std::string getClassName() { return "RefPointTriangleImpl"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // A copy bound to the corners of the same names that the registry knows
  // now; SlicedSkinException 2 when one is missing.
  RefPointTriangleImpl* clone() const override;

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Not provided: SlicedSkinException 2.
  void restore(const IModelNode& node) override;

  // Cached until a corner reports "The object has moved".
  Point3d getWorldCoordinates() const override;
  // N, or the sum of the corner normals where N vanishes (not normalised).
  Vector3d getNormal() const override;
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;
  // The derivative of getNormal.
  DOFPointMap getNormalDer(const DOFSet& dofs) const override;
  // The union of the corners' sets for posture and anthropometric types;
  // empty for every other type.
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;

  const BodyPoint& getVertex1() const { return *vertex1_; }
  const BodyPoint& getVertex2() const { return *vertex2_; }
  const BodyPoint& getVertex3() const { return *vertex3_; }
  const Point3d& getLocalCoords() const { return local_; }
  double getOffset() const { return offset_; }

 protected:
  using LocalCoordsFunction = bool (*)(const BPBasedTriangleRenderId&, const Point3d&,
                                       TriangleFit&);
  // The best triangle by `fit_function` (the steps of create); null when
  // none fits.
  static const BPBasedTriangleRenderId* fitBest(const Triangles& triangles,
                                                const SimpleBodyPart* part, const Point3d& world,
                                                LocalCoordsFunction fit_function,
                                                TriangleFit& best_fit, double& best_rating);

  RefPointTriangleImpl(const BodyPoint& vertex1, const BodyPoint& vertex2, const BodyPoint& vertex3,
                       const Point3d& weights, double offset);
  RefPointTriangleImpl(const RefPointTriangleImpl& other);
  RefPointTriangleImpl& operator=(const RefPointTriangleImpl&) = delete;

  // Registers at the three corners for "The object has moved".
  void init();
  void addAsListener();
  void removeAsListener();
  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;

  // Σ wi·Pi, and the sum of the raw corner normals.
  Point3d weightedCorners() const;
  Vector3d cornerNormalSum() const;
  // B + o·d/|d|; SlicedSkinException 4 when the direction vanishes.
  Point3d offsetAlong(const Point3d& base, const Vector3d& direction) const;
  void throwUndefined(int line) const;

  double offset_ = 0;
  const BodyPoint* vertex1_ = nullptr;
  const BodyPoint* vertex2_ = nullptr;
  const BodyPoint* vertex3_ = nullptr;
  Point3d local_;
  mutable Point3d world_;
  mutable bool valid_ = false;
};

class RefPointTriangleIntImpl : public RefPointTriangleImpl {
 public:
  // As RefPointTriangleImpl::create with interpolated normals.  Only points
  // over a triangle (weights in [0, 1]) fit, so the rating is always the
  // squared offset and `over_triangle` is true whenever a triangle is
  // found.
  static RefPointTriangleIntImpl* create(const SlicedSkin& skin, SimpleBodyPart*& part,
                                         const Point3d& world, double& rating, bool& over_triangle);
  static RefPointTriangleIntImpl* create(const Triangles& triangles, SimpleBodyPart*& part,
                                         const Point3d& world, double& rating, bool& over_triangle);

  // Weights w (Σ wi = 1, each in [0, 1]) and offset of `world` = Σ wi·(Pi +
  // t·ni) over the triangle with the unit corner normals n1, n2, n3; t is
  // the first real root of the plane condition's cubic whose weights
  // qualify, and the offset is t·|Σ wi·ni|.  False when no root qualifies.
  static bool interpolatedTriangleLocalCoords(const Point3d& p1, const Point3d& p2,
                                              const Point3d& p3, const Vector3d& n1,
                                              const Vector3d& n2, const Vector3d& n3,
                                              const Point3d& world, TriangleFit& fit);
  static bool interpolatedTriangleLocalCoords(const BPBasedTriangleRenderId& triangle,
                                              const Point3d& world, TriangleFit& fit);

  // From the "RefPointTriangleIntImpl" element (its base-class part
  // "RefPointTriangleImpl").
  RefPointTriangleIntImpl(const IModelNode& node, const std::string& prefix);
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);

  static std::string getClassName() { return "RefPointTriangleIntImpl"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  RefPointTriangleIntImpl* clone() const override;

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  void restore(const IModelNode& node) override;

  Point3d getWorldCoordinates() const override;
  // W, or the sum of the raw corner normals where W vanishes.
  Vector3d getNormal() const override;
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;
  DOFPointMap getNormalDer(const DOFSet& dofs) const override;

 private:
  RefPointTriangleIntImpl(const BodyPoint& vertex1, const BodyPoint& vertex2,
                          const BodyPoint& vertex3, const Point3d& weights, double offset);
  RefPointTriangleIntImpl(const RefPointTriangleIntImpl& other);

  // W = Σ wi·ni from the corners' current normals.
  Vector3d interpolatedNormal() const;
  // dW for every degree of freedom of `dofs`, in set order; `for_offset`
  // tells the error text what needed it.
  DOFPointMap interpolatedNormalDer(const DOFSet& dofs) const;
};

// "TRI: <v1>, <v2>, <v3>, LocalCoords = <w1>, <w2>, <w3>, Offset = <o>",
// without line end; also for the interpolated-normal implementation.
std::ostream& operator<<(std::ostream& os, const RefPointTriangleImpl& impl);

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_TRIANGLE_IMPL_H
