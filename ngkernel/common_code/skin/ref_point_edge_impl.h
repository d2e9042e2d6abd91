// A skin reference point placed relative to an edge of the skin's triangle
// mesh and the two triangles that share it:
//   X = P0 + x·e + y·n1 + z·n2
// with P0, P1 the edge's start and end vertex, e = P1 − P0, and n1, n2 the
// unit normals of the two wing triangles (P0, P1, P2) and (P0, P3, P1) that
// have the wing vertices P2 and P3 as third corners.  x runs along the edge
// (0 at the start, 1 at the end), y and z are offsets along the normals.
//
// Model file: element "RefPointEdgeImpl" with "EdgeVertex1", "EdgeVertex2",
// "TriVertex1", "TriVertex2" (vertex names) and "LocalX", "LocalY",
// "LocalZ" (17 significant digits).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_EDGE_IMPL_H
#define KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_EDGE_IMPL_H

#include <functional>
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

class RefPointEdgeImpl : public RefPointImpl, public NSModelFoundation::ChangeListener {
 public:
  using BodyPoint = NSModelFoundation::BodyPoint;
  using SimpleBodyPart = NSModelFoundation::SimpleBodyPart;
  using Triangles = std::vector<NSModelFoundation::BPBasedTriangleRenderId*>;

  // Local coordinates and rating of a fit of a world point to one edge.
  struct EdgeFit {
    Point3d local;
    double rating = 0;
  };

  // Fits an edge of the skin's triangles to `world` (only triangles of
  // `part` when it is not null).  Null when no edge qualifies; rating and
  // part are then untouched.  Otherwise `rating` gets the squared distance
  // of the fit and a null `part` the body part of the edge's first
  // triangle.  The caller owns the result.
  static RefPointEdgeImpl* create(const SlicedSkin& skin, SimpleBodyPart*& part,
                                  const Point3d& world, double& rating);
  // The same fit over a given triangle list.  Edges are keyed by their two
  // vertices in the order of `point_order` (the skin's point list); a vertex
  // that the list lacks ranks after all listed ones, in the order the
  // triangles first name it.
  static RefPointEdgeImpl* create(const Triangles& triangles,
                                  const std::vector<const BodyPoint*>& point_order,
                                  SimpleBodyPart*& part, const Point3d& world, double& rating);
  // The local coordinates of `world` relative to the edge (start, end) with
  // the wings (wing1, wing2), or false when the edge does not qualify: a
  // degenerate wing, folded wings (n1 · n2 < 0), a singular frame, x outside
  // [−1, 2], |y| or |z| above 100, or |y| > 20, |z| > 20 with |y + z| < 5.
  // The rating is the squared distance from the start vertex for x < 0,
  // from the end vertex for x > 1, and |y·n1 + z·n2|² between them.
  static bool edgeLocalCoords(const Point3d& start, const Point3d& end, const Point3d& wing1,
                              const Point3d& wing2, const Point3d& world, EdgeFit& fit);

  // From the "RefPointEdgeImpl" element; the vertices are looked up by name
  // in the registry (SlicedSkinException 16 when one is missing).
  RefPointEdgeImpl(const IModelNode& node, const std::string& prefix);
  static NSModelFoundation::Storable* create(const IModelNode& node, const std::string& prefix);
  ~RefPointEdgeImpl() override;

  static std::string getClassName() { return "RefPointEdgeImpl"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // A copy bound to the vertices of the same names that the registry knows
  // now; SlicedSkinException 2 when one is missing.
  RefPointEdgeImpl* clone() const override;

  void save(OModelNode& node, OModelNode::SaveType type, bool full_name) const override;
  // Not provided: SlicedSkinException 2.
  void restore(const IModelNode& node) override;

  // Cached until a vertex reports "The object has moved".  A wing triangle
  // that has collapsed in the current posture has no normal:
  // SlicedSkinException 4 from these four.
  Point3d getWorldCoordinates() const override;
  // The offset y·n1 + z·n2 of the point from the edge line.
  Vector3d getNormal() const override;
  DOFPointMap getDerivatives(const DOFSet& dofs) const override;
  DOFPointMap getNormalDer(const DOFSet& dofs) const override;
  // The union of the four vertices' sets for posture and anthropometric
  // types; empty for every other type.
  DOFSet getInfluencingDOFs(DegreeOfFreedom::Type type) const override;

  const BodyPoint& getStartVertex() const { return *start_; }
  const BodyPoint& getEndVertex() const { return *end_; }
  const BodyPoint& getWing1Vertex() const { return *wing1_; }
  const BodyPoint& getWing2Vertex() const { return *wing2_; }
  const Point3d& getLocalCoords() const { return local_; }

 private:
  RefPointEdgeImpl(const BodyPoint& start, const BodyPoint& end, const BodyPoint& wing1,
                   const BodyPoint& wing2, const Point3d& local);
  RefPointEdgeImpl(const RefPointEdgeImpl& other);
  RefPointEdgeImpl& operator=(const RefPointEdgeImpl&) = delete;

  // The current frame: P0, e, the raw normals N1, N2 and their unit forms.
  struct Frame;
  Frame frame() const;
  // dn1 and dn2 for every degree of freedom of `dofs`, in set order.
  void normalDerivatives(
      const DOFSet& dofs, const Frame& f,
      const std::function<void(const DegreeOfFreedom&, const Vector3d& dp0, const Vector3d& de,
                               const Vector3d& dn1, const Vector3d& dn2)>& use) const;

  void receiveMsg(const NSModelFoundation::ChangeSender& sender,
                  const NSModelFoundation::Change& change) override;
  void addAsListener();
  void removeAsListener();

  const BodyPoint* start_ = nullptr;
  const BodyPoint* end_ = nullptr;
  const BodyPoint* wing1_ = nullptr;
  const BodyPoint* wing2_ = nullptr;
  Point3d local_;
  mutable Point3d world_;
  mutable bool valid_ = false;
};

// "EDGE: Start = <name>, End = <name>, T1 = <name>, T2 = <name>, Coords =
// <x>, <y>, <z>", without line end.
std::ostream& operator<<(std::ostream& os, const RefPointEdgeImpl& impl);

}  // namespace NSSkin
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_SKIN_REF_POINT_EDGE_IMPL_H
