/*
 * Attaches a world point to the best rated mesh edge between two triangles and lets it follow the
 * skin as the manikin moves. The fit turns the point into three local coordinates, which stay
 * constant for the life of the object. Position, normal and their derivatives are then computed
 * from those coordinates and the current places of the four vertices. The object listens to these
 * vertices, and a move only marks the cached position as stale. Saving writes vertex names and
 * coordinates, from which the registered factory builds the object again.
 */
#include "ngkernel/common_code/skin/ref_point_edge_impl.h"

#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <unordered_map>
#include <utility>

#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSCommonCode {
namespace NSSkin {

using NSModelFoundation::BPBasedTriangleRenderId;
using NSModelFoundation::SaveRestoreRegistry;

namespace {

const char* const kSource = "RefPointEdgeImpl";

// Corners farther than this from the world point do not make an edge.
constexpr double kMaxCornerDistance = 200;

// Makes the class known by name, so that a saved element can be turned back into an object. The
// cast selects the model-node overload among the three static create functions.
const NSModelFoundation::RegisterStorable kRegister(
    RefPointEdgeImpl::getClassName(),
    static_cast<NSModelFoundation::Storable* (*)(const NSModelFoundation::IModelNode&,
                                                 const std::string&)>(&RefPointEdgeImpl::create),
    typeid(RefPointEdgeImpl));

// An empty name counts as missing and is not passed to the registry. Either way the caller's error
// code is thrown, so a returned reference stands for a vertex that was found.
const NSModelFoundation::BodyPoint& lookUp(const std::string& name, int error) {
  const NSModelFoundation::BodyPoint* point =
      name.empty()
          ? nullptr
          : SaveRestoreRegistry::getInstance().findEntity<NSModelFoundation::BodyPoint>(name);
  if (!point) throw SlicedSkinException(kSource, __LINE__, error, name);
  return *point;
}

}  // namespace

// ------------------------------------------------------------------ fitting

bool RefPointEdgeImpl::edgeLocalCoords(const Point3d& start, const Point3d& end,
                                       const Point3d& wing1, const Point3d& wing2,
                                       const Point3d& world, EdgeFit& fit) {
  // The factors are in opposite order for the two wings, so that both normals point to the same
  // side of a flat mesh: with e along +x, a along +y and b along −y, both come out along +z.
  // frame() must use the same order, or stored y and z would change their meaning.
  const Vector3d e = end - start;
  const Vector3d a = wing1 - start;
  const Vector3d b = wing2 - start;
  Vector3d n1 = e ^ a;
  Vector3d n2 = b ^ e;
  n1.normalize();
  n2.normalize();
  if (n1.length() == 0 || n2.length() == 0) return false;  // a collapsed wing
  if (n1 * n2 < 0) return false;                           // the wings fold against each other
  // The frame (e, n1, n2) at P0 is singular when its determinant
  // e · (n1 × n2) vanishes.  Otherwise the coordinates are those of the
  // inverse frame applied to the world point, computed in the frame's own
  // terms so that they neither depend on where the manikin stands nor lose
  // the point when the wings are nearly coplanar: both normals are
  // perpendicular to e, so x comes from e alone, and (y, z) solve a 2×2
  // system in the basis of the normals' bisector u and v = e × u, where the
  // nearly equal normals differ only in their small v components of
  // opposite sign.
  const Vector3d w = n1 ^ n2;
  // A perfectly flat edge has n1 = n2, hence w = 0, and is rejected here. As e is not normalised,
  // the bound scales with the edge length.
  if (std::abs(e * w) < 1e-12) return false;
  const Vector3d d = world - start;
  const double x = (d * e) / e.sqrlen();
  const Vector3d r = d - x * e;
  Vector3d u = n1 + n2;  // |n1 + n2| >= sqrt(2) as n1 · n2 >= 0
  u.normalize();
  Vector3d v = e ^ u;
  v.normalize();
  // Cramer's rule for r = y·n1 + z·n2. Take e = (10, 0, 0) from the origin, n1 = (0, 0, 1), n2 =
  // (0, 1, 0) and the world point (5, 3, 4): x = 50 / 100 = 0.5, r = (0, 3, 4), det = −1, y = 4
  // and z = 3.
  const double a1 = n1 * u, a2 = n2 * u, b1 = n1 * v, b2 = n2 * v;
  const double ru = r * u, rv = r * v;
  const double det = a1 * b2 - a2 * b1;
  const double y = (ru * b2 - a2 * rv) / det;
  const double z = (a1 * rv - ru * b1) / det;
  const Point3d local(x, y, z);
  if (x < -1 || x > 2) return false;
  if (std::abs(y) > 100 || std::abs(z) > 100) return false;
  // Large offsets that nearly cancel, such as y = 60 and z = −58, describe a nearby point by two
  // long opposite steps; a slight turn of one normal would then throw the point far off.
  if (std::abs(y) > 20 && std::abs(z) > 20 && std::abs(y + z) < 5) return false;
  fit.local = local;
  // Together the three cases give the squared distance to the edge segment, which is continuous at
  // x = 0 and x = 1. The example above, with x = 0.5, rates 4² + 3² = 25.
  if (x < 0) {
    fit.rating = (world - start).sqrlen();
  } else if (x > 1) {
    fit.rating = (world - end).sqrlen();
  } else {
    fit.rating = (y * n1 + z * n2).sqrlen();
  }
  return true;
}

RefPointEdgeImpl* RefPointEdgeImpl::create(const SlicedSkin& skin, SimpleBodyPart*& part,
                                           const Point3d& world, double& rating) {
  // The copy hands the skin's point order to the overload below, which ranks the vertices by it.
  const std::vector<const BodyPoint*> order(skin.getSkinPoints().begin(),
                                            skin.getSkinPoints().end());
  return create(skin.getTriangles(), order, part, world, rating);
}

RefPointEdgeImpl* RefPointEdgeImpl::create(const Triangles& triangles,
                                           const std::vector<const BodyPoint*>& point_order,
                                           SimpleBodyPart*& part, const Point3d& world,
                                           double& rating) {
  // Vertices rank by their place in the point list, so that the edge keys,
  // and with them the winner among equally rated edges, do not depend on
  // where the points happen to lie in memory.
  std::unordered_map<const BodyPoint*, std::size_t> rank;
  // The table is filled on the first request. emplace leaves an existing entry alone, so a listed
  // point keeps its rank, and a point listed twice keeps its first place. An unlisted point gets a
  // number beyond the list: with 5 distinct points listed, the first such point ranks 10 and the
  // next 11.
  auto rankOf = [&](const BodyPoint* point) {
    if (rank.empty()) {
      for (std::size_t i = 0; i < point_order.size(); ++i) rank.emplace(point_order[i], i);
    }
    return rank.emplace(point, point_order.size() + rank.size()).first->second;
  };

  struct Wing {
    const BPBasedTriangleRenderId* triangle;
    const BodyPoint* opposite;
  };
  // The wings stand in the order of the triangle list, which decides which of them becomes wing1.
  struct Edge {
    const BodyPoint* first;
    const BodyPoint* second;
    std::vector<Wing> wings;
  };
  std::map<std::pair<std::size_t, std::size_t>, Edge> edges;
  // Neighbouring triangles may run through a shared edge in opposite directions. Putting the lower
  // rank first brings both to one entry: ranks (7, 3) and (3, 7) both become the key (3, 7). The
  // lower ranked vertex is thereby the start, where x = 0.
  auto addEdge = [&](const BodyPoint* p, const BodyPoint* q, const BPBasedTriangleRenderId* t,
                     const BodyPoint* opposite) {
    std::size_t rp = rankOf(p), rq = rankOf(q);
    if (rq < rp) {
      std::swap(p, q);
      std::swap(rp, rq);
    }
    Edge& edge = edges[{rp, rq}];
    edge.first = p;
    edge.second = q;
    edge.wings.push_back({t, opposite});
  };

  for (const BPBasedTriangleRenderId* triangle : triangles) {
    // With a given part, an edge between a triangle of that part and one of another part collects
    // a single wing and drops out below.
    if (part && &triangle->getBodyPart() != part) continue;
    const BodyPoint* c1 = &triangle->getBodyPoint1();
    const BodyPoint* c2 = &triangle->getBodyPoint2();
    const BodyPoint* c3 = &triangle->getBodyPoint3();
    // Both ends of an edge must be near, while the opposite corner may be farther away. The test
    // depends on the edge's own vertices alone, so it admits or drops an edge alike for both of
    // its triangles and does not distort the wing count.
    const bool near1 = dist(c1->getWorldCoordinates(), world) < kMaxCornerDistance;
    const bool near2 = dist(c2->getWorldCoordinates(), world) < kMaxCornerDistance;
    const bool near3 = dist(c3->getWorldCoordinates(), world) < kMaxCornerDistance;
    if (near1 && near2) addEdge(c1, c2, triangle, c3);
    if (near2 && near3) addEdge(c2, c3, triangle, c1);
    if (near3 && near1) addEdge(c3, c1, triangle, c2);
  }

  const Edge* best = nullptr;
  EdgeFit best_fit;
  best_fit.rating = std::numeric_limits<double>::max();
  for (const auto& entry : edges) {
    const Edge& edge = entry.second;
    // Border edges (one triangle) and edges of three or more triangles are
    // never used.
    if (edge.wings.size() != 2) continue;
    EdgeFit fit;
    if (!edgeLocalCoords(edge.first->getWorldCoordinates(), edge.second->getWorldCoordinates(),
                         edge.wings[0].opposite->getWorldCoordinates(),
                         edge.wings[1].opposite->getWorldCoordinates(), world, fit)) {
      continue;
    }
    // The strict comparison keeps the earlier edge on a tie, which is the one with the lower rank
    // pair because the map is walked in key order.
    if (fit.rating < best_fit.rating) {
      best = &edge;
      best_fit = fit;
    }
  }
  if (!best) return nullptr;
  if (!part) part = const_cast<SimpleBodyPart*>(&best->wings[0].triangle->getBodyPart());
  rating = best_fit.rating;
  // The wings must be passed in the order used for the fit, since y belongs to the normal of
  // wings[0] and z to that of wings[1]. Swapping them would turn n1 into −n2 and n2 into −n1 and
  // so move the point.
  return new RefPointEdgeImpl(*best->first, *best->second, *best->wings[0].opposite,
                              *best->wings[1].opposite, best_fit.local);
}

// ------------------------------------------------------------- construction

RefPointEdgeImpl::RefPointEdgeImpl(const BodyPoint& start, const BodyPoint& end,
                                   const BodyPoint& wing1, const BodyPoint& wing2,
                                   const Point3d& local)
    : start_(&start), end_(&end), wing1_(&wing1), wing2_(&wing2), local_(local) {
  addAsListener();
}

// All lookups come before the registration as listener. If one throws, the destructor does not
// run, and no vertex has yet been given a pointer to the unfinished object.
RefPointEdgeImpl::RefPointEdgeImpl(const IModelNode& node, const std::string&) {
  local_ = Point3d(node.getDoubleAttribute("LocalX"), node.getDoubleAttribute("LocalY"),
                   node.getDoubleAttribute("LocalZ"));
  start_ = &lookUp(node.getStringAttribute("EdgeVertex1"), SlicedSkinException::NO_REF_POINT);
  end_ = &lookUp(node.getStringAttribute("EdgeVertex2"), SlicedSkinException::NO_REF_POINT);
  wing1_ = &lookUp(node.getStringAttribute("TriVertex1"), SlicedSkinException::NO_REF_POINT);
  wing2_ = &lookUp(node.getStringAttribute("TriVertex2"), SlicedSkinException::NO_REF_POINT);
  addAsListener();
}

NSModelFoundation::Storable* RefPointEdgeImpl::create(const IModelNode& node,
                                                      const std::string& prefix) {
  return new RefPointEdgeImpl(node, prefix);
}

// The cached position is not taken over: valid_ starts as false, so the copy computes its position
// from its own vertices at the first request.
RefPointEdgeImpl::RefPointEdgeImpl(const RefPointEdgeImpl& other)
    : RefPointImpl(other), ChangeListener(other), local_(other.local_) {
  start_ = &lookUp(other.start_->getName(), SlicedSkinException::INCONSISTENT);
  end_ = &lookUp(other.end_->getName(), SlicedSkinException::INCONSISTENT);
  wing1_ = &lookUp(other.wing1_->getName(), SlicedSkinException::INCONSISTENT);
  wing2_ = &lookUp(other.wing2_->getName(), SlicedSkinException::INCONSISTENT);
  addAsListener();
}

RefPointEdgeImpl* RefPointEdgeImpl::clone() const { return new RefPointEdgeImpl(*this); }

// The vertices are held by plain pointers and are called here once more, so they must outlive this
// object.
RefPointEdgeImpl::~RefPointEdgeImpl() { removeAsListener(); }

void RefPointEdgeImpl::addAsListener() {
  for (const BodyPoint* vertex : {start_, end_, wing1_, wing2_}) {
    const_cast<BodyPoint*>(vertex)->addListener(this, BodyPoint::kObjectMoved);
  }
}

void RefPointEdgeImpl::removeAsListener() {
  for (const BodyPoint* vertex : {start_, end_, wing1_, wing2_}) {
    const_cast<BodyPoint*>(vertex)->removeListener(this);
  }
}

// Nothing is computed here. When several vertices move one after another, the next
// getWorldCoordinates pays for a single evaluation.
void RefPointEdgeImpl::receiveMsg(const NSModelFoundation::ChangeSender&,
                                  const NSModelFoundation::Change& change) {
  if (change.getId() == BodyPoint::kObjectMoved) valid_ = false;
}

// ---------------------------------------------------------------- persistence

void RefPointEdgeImpl::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  // The attribute names must match those read by the model-node constructor. The vertices are
  // stored by name alone, so they have to be in the registry before this element is read.
  OModelNode own = node.createChild(getClassName(), type);
  own.setAttribute("EdgeVertex1", start_->getName());
  own.setAttribute("EdgeVertex2", end_->getName());
  own.setAttribute("TriVertex1", wing1_->getName());
  own.setAttribute("TriVertex2", wing2_->getName());
  own.setAttribute("LocalX", local_.x());
  own.setAttribute("LocalY", local_.y());
  own.setAttribute("LocalZ", local_.z());
}

// An existing object cannot be refilled; loading goes through the factory registered in kRegister,
// which creates a new one.
void RefPointEdgeImpl::restore(const IModelNode&) {
  throw SlicedSkinException(kSource, __LINE__, SlicedSkinException::INCONSISTENT, "restore");
}

// ----------------------------------------------------------------- geometry

struct RefPointEdgeImpl::Frame {
  Point3d p0;
  Vector3d e, a, b;
  // The cross products are kept beside the unit normals because normalDerivatives differentiates
  // them before normalisation.
  Vector3d big_n1, big_n2;
  Vector3d n1, n2;
};

// Reads the four vertices anew at each call and caches nothing, so the result holds for the
// current posture only.
RefPointEdgeImpl::Frame RefPointEdgeImpl::frame() const {
  Frame f;
  f.p0 = start_->getWorldCoordinates();
  f.e = end_->getWorldCoordinates() - f.p0;
  f.a = wing1_->getWorldCoordinates() - f.p0;
  f.b = wing2_->getWorldCoordinates() - f.p0;
  f.big_n1 = f.e ^ f.a;
  f.big_n2 = f.b ^ f.e;
  const double l1 = f.big_n1.length(), l2 = f.big_n2.length();
  // A wing that has collapsed in this posture has no normal; the point's
  // position would be NaN.
  if (!(l1 > 0) || !(l2 > 0) || !std::isfinite(l1) || !std::isfinite(l2)) {
    // The negated comparisons above also catch a NaN length, which a plain test for zero would let
    // through.
    throw SlicedSkinException(kSource, __LINE__, SlicedSkinException::NOT_IMPLEMENTED,
                              start_->getName() + " " + end_->getName());
  }
  f.n1 = f.big_n1 / l1;
  f.n2 = f.big_n2 / l2;
  return f;
}

Point3d RefPointEdgeImpl::getWorldCoordinates() const {
  if (valid_) return world_;
  const Frame f = frame();
  // If frame() throws, this line and the next are not reached, so the cache stays invalid and a
  // later call tries again.
  world_ = f.p0 + local_.x() * f.e + local_.y() * f.n1 + local_.z() * f.n2;
  valid_ = true;
  return world_;
}

// The result is not a unit vector: y = 4 and z = 3 on perpendicular normals give length 5, and a
// point on the edge line gives zero.
Vector3d RefPointEdgeImpl::getNormal() const {
  const Frame f = frame();
  return local_.y() * f.n1 + local_.z() * f.n2;
}

// The frame must belong to the current posture, because its vectors are combined with derivatives
// that the vertices deliver now.
void RefPointEdgeImpl::normalDerivatives(
    const DOFSet& dofs, const Frame& f,
    const std::function<void(const DegreeOfFreedom&, const Vector3d&, const Vector3d&,
                             const Vector3d&, const Vector3d&)>& use) const {
  // Each vertex is asked once; its map is walked in step with the set.
  const DOFPointMap m0 = start_->getDerivatives(dofs);
  const DOFPointMap m1 = end_->getDerivatives(dofs);
  const DOFPointMap m2 = wing1_->getDerivatives(dofs);
  const DOFPointMap m3 = wing2_->getDerivatives(dofs);
  auto i0 = m0.begin(), i1 = m1.begin(), i2 = m2.begin(), i3 = m3.begin();
  for (const DegreeOfFreedom& dof : dofs) {
    const Vector3d dp0 = advanceTo(i0, m0.end(), dof);
    const Vector3d dp1 = advanceTo(i1, m1.end(), dof);
    const Vector3d dp2 = advanceTo(i2, m2.end(), dof);
    const Vector3d dp3 = advanceTo(i3, m3.end(), dof);
    // e, a and b are all measured from P0, so its derivative is subtracted from each. A degree of
    // freedom that shifts all four vertices equally gives zero for all three, and the normals do
    // not change.
    const Vector3d de = dp1 - dp0, da = dp2 - dp0, db = dp3 - dp0;
    // The product rule for N1 = e × a and N2 = b × e, with the factors in the same order as in
    // frame(); exchanging them would flip the sign.
    const Vector3d dn1_raw = (de ^ f.a) + (f.e ^ da);
    const Vector3d dn2_raw = (db ^ f.e) + (f.b ^ de);
    use(dof, dp0, de, unitDerivative(f.big_n1, dn1_raw), unitDerivative(f.big_n2, dn2_raw));
  }
}

// Differentiates the formula of getWorldCoordinates term by term with constant local coordinates,
// so the two must be changed together. The callback runs in set order, hence each new key belongs
// at the end of the map and the hint saves a search.
RefPointImpl::DOFPointMap RefPointEdgeImpl::getDerivatives(const DOFSet& dofs) const {
  const Frame f = frame();
  DOFPointMap result;
  normalDerivatives(dofs, f,
                    [&](const DegreeOfFreedom& dof, const Vector3d& dp0, const Vector3d& de,
                        const Vector3d& dn1, const Vector3d& dn2) {
                      result.emplace_hint(
                          result.end(), dof,
                          asPoint(dp0 + local_.x() * de + local_.y() * dn1 + local_.z() * dn2));
                    });
  return result;
}

// The terms of P0 and x·e are left out because getNormal contains only the offset from the edge
// line.
RefPointImpl::DOFPointMap RefPointEdgeImpl::getNormalDer(const DOFSet& dofs) const {
  const Frame f = frame();
  DOFPointMap result;
  normalDerivatives(dofs, f,
                    [&](const DegreeOfFreedom& dof, const Vector3d&, const Vector3d&,
                        const Vector3d& dn1, const Vector3d& dn2) {
                      result.emplace_hint(result.end(), dof,
                                          asPoint(local_.y() * dn1 + local_.z() * dn2));
                    });
  return result;
}

RefPointImpl::DOFSet RefPointEdgeImpl::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  DOFSet result;
  if (type != DegreeOfFreedom::kPosture && type != DegreeOfFreedom::kAnthropometry) return result;
  // The wing vertices count as well: moving one can turn n1 or n2 and so shift the point even when
  // the edge stands still.
  for (const BodyPoint* vertex : {start_, end_, wing1_, wing2_}) {
    const DOFSet own = vertex->getInfluencingDOFs(type);
    result.insert(own.begin(), own.end());
  }
  return result;
}

// Uses only stored names and coordinates, so it also prints in a posture in which frame() would
// throw.
std::ostream& operator<<(std::ostream& os, const RefPointEdgeImpl& impl) {
  return os << "EDGE: "
            << "Start = " << impl.getStartVertex().getName()
            << ", End = " << impl.getEndVertex().getName()
            << ", T1 = " << impl.getWing1Vertex().getName()
            << ", T2 = " << impl.getWing2Vertex().getName()
            << ", Coords = " << impl.getLocalCoords();
}

}  // namespace NSSkin
}  // namespace NSCommonCode
