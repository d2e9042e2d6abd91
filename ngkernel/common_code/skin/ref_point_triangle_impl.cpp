/*
 * Attaches a skin point to a triangle of three body points, as barycentric weights plus a signed
 * offset along a normal. The flat variant uses the face normal, the interpolated one the weighted
 * sum of the unit corner normals. Both fit through the shared search, which is handed the
 * variant's own local-coordinate function, and both evaluate positions and derivatives from the
 * corners' current state. The position is cached until a corner reports a move, so an object
 * listens to its corners from construction to destruction. Weights and offset are only meaningful
 * together with the normal rule they were fitted with.
 */
#include "ngkernel/common_code/skin/ref_point_triangle_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "ngkernel/common_code/skin/polynomial_roots.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"

namespace NSCommonCode {
namespace NSSkin {

using NSModelFoundation::SaveRestoreRegistry;
using Storable = NSModelFoundation::Storable;
using IModelNode = NSModelFoundation::IModelNode;

namespace {

// Also passed by code that the interpolated variant inherits, so its errors can carry this name
// too.
const char* const kSource = "RefPointTriangleImpl";

// Triangles none of whose corners lies within this distance of the world
// point are not examined.
constexpr double kMaxCornerDistance = 200;

// The cast is needed because create is overloaded; it selects the form that builds an object from
// a model node.
const NSModelFoundation::RegisterStorable kRegisterFlat(
    RefPointTriangleImpl::getClassName(),
    static_cast<Storable* (*)(const IModelNode&, const std::string&)>(
        &RefPointTriangleImpl::create),
    typeid(RefPointTriangleImpl));
const NSModelFoundation::RegisterStorable kRegisterInterpolated(
    RefPointTriangleIntImpl::getClassName(),
    static_cast<Storable* (*)(const IModelNode&, const std::string&)>(
        &RefPointTriangleIntImpl::create),
    typeid(RefPointTriangleIntImpl));

// Throws for an empty or unknown name, so a constructor that gets past its lookups holds three
// valid corners. The error code separates reading a file from copying.
const NSModelFoundation::BodyPoint& lookUp(const std::string& name, int error) {
  const NSModelFoundation::BodyPoint* point =
      name.empty()
          ? nullptr
          : SaveRestoreRegistry::getInstance().findEntity<NSModelFoundation::BodyPoint>(name);
  if (!point) throw SlicedSkinException(kSource, __LINE__, error, name);
  return *point;
}

// Both bounds are inclusive, and NaN fails the test, so a weight spoilt by a numerical breakdown
// is rejected.
bool within(double w, double low, double high) { return w >= low && w <= high; }

// A length that a division may use: positive and finite.
bool usable(double length) { return length > 0 && std::isfinite(length); }

// Takes its argument by value, so the caller's vector keeps its length.
Vector3d unitOf(Vector3d v) { return v.normalize(); }

}  // namespace

// ------------------------------------------------------------------ fitting

bool RefPointTriangleImpl::triangleLocalCoords(const Point3d& p1, const Point3d& p2,
                                               const Point3d& p3, const Point3d& world,
                                               TriangleFit& fit) {
  const Vector3d e1 = p2 - p1, e2 = p3 - p1;
  // Collinear edges span no plane: their cross product has no direction to normalise and the
  // system below would be singular.
  if (e1.collinear(e2)) return false;
  const Vector3d n = unitOf(e1 ^ e2);
  const Vector3d r = world - p1;
  const double offset = n * r;
  // The projection of the point onto the plane, in the triangle's frame:
  // r − o·n = w2·e1 + w3·e2 (the n component of the solution is zero up to
  // rounding).  Solving relative to P1 keeps the system as well conditioned
  // as the triangle itself, wherever the triangle lies.
  Vector3d solution;
  if (!solveLinear3(Matrix3d(e1, e2, n), r - offset * n, solution)) return false;
  // The weights sum to one by construction, so only two of them are solved for.
  const double w2 = solution.x(), w3 = solution.y(), w1 = 1 - w2 - w3;
  // The projection may lie outside the triangle, but only up to a limit: a weight of -0.5 is
  // accepted, one of -1.2 is not. Points beside the skin can therefore still be attached, and the
  // search rates them differently from points above a triangle.
  if (!within(w1, -1, 2) || !within(w2, -1, 2) || !within(w3, -1, 2)) return false;
  fit.weights = Point3d(w1, w2, w3);
  fit.offset = offset;
  return true;
}

// This overload has the signature the search expects and supplies the corners' current world
// positions.
bool RefPointTriangleImpl::triangleLocalCoords(const BPBasedTriangleRenderId& triangle,
                                               const Point3d& world, TriangleFit& fit) {
  return triangleLocalCoords(triangle.getBodyPoint1().getWorldCoordinates(),
                             triangle.getBodyPoint2().getWorldCoordinates(),
                             triangle.getBodyPoint3().getWorldCoordinates(), world, fit);
}

// Returns the triangle with the lowest rating, or null when none fits. In that case the best fit
// is left as the caller passed it and the rating stays at the largest double. Of equally rated
// triangles the first in the list wins, because the comparison is strict.
const NSModelFoundation::BPBasedTriangleRenderId* RefPointTriangleImpl::fitBest(
    const Triangles& triangles, const SimpleBodyPart* part, const Point3d& world,
    LocalCoordsFunction fit_function, TriangleFit& best_fit, double& best_rating) {
  const BPBasedTriangleRenderId* best = nullptr;
  best_rating = std::numeric_limits<double>::max();
  for (const BPBasedTriangleRenderId* triangle : triangles) {
    if (part && &triangle->getBodyPart() != part) continue;
    const double d1 = dist(triangle->getBodyPoint1().getWorldCoordinates(), world);
    const double d2 = dist(triangle->getBodyPoint2().getWorldCoordinates(), world);
    const double d3 = dist(triangle->getBodyPoint3().getWorldCoordinates(), world);
    // A cheap test ahead of the fit: one corner within the limit is enough to keep the triangle.
    if (d1 > kMaxCornerDistance && d2 > kMaxCornerDistance && d3 > kMaxCornerDistance) continue;
    TriangleFit fit;
    if (!fit_function(*triangle, world, fit)) continue;
    const Point3d& w = fit.weights;
    const double nearest = std::min(d1, std::min(d2, d3));
    const double rating =
        w.x() >= 0 && w.y() >= 0 && w.z() >= 0 ? fit.offset * fit.offset : nearest * nearest;
    if (rating < best_rating) {
      best = triangle;
      best_fit = fit;
      best_rating = rating;
    }
  }
  return best;
}

RefPointTriangleImpl* RefPointTriangleImpl::create(const SlicedSkin& skin, SimpleBodyPart*& part,
                                                   const Point3d& world, double& rating,
                                                   bool& over_triangle) {
  return create(skin.getTriangles(), part, world, rating, over_triangle);
}

// On failure it returns null and leaves all three output arguments untouched. A part given by the
// caller restricts the search and is kept; a null part receives that of the winning triangle. The
// caller owns the result.
RefPointTriangleImpl* RefPointTriangleImpl::create(const Triangles& triangles,
                                                   SimpleBodyPart*& part, const Point3d& world,
                                                   double& rating, bool& over_triangle) {
  TriangleFit fit;
  double best_rating = 0;
  const BPBasedTriangleRenderId* best =
      fitBest(triangles, part, world,
              static_cast<LocalCoordsFunction>(&RefPointTriangleImpl::triangleLocalCoords), fit,
              best_rating);
  if (!best) return nullptr;
  if (!part) part = const_cast<SimpleBodyPart*>(&best->getBodyPart());
  rating = best_rating;
  // False when the projection falls outside the chosen triangle, which the flat fit permits.
  over_triangle = fit.weights.x() >= 0 && fit.weights.y() >= 0 && fit.weights.z() >= 0;
  return new RefPointTriangleImpl(best->getBodyPoint1(), best->getBodyPoint2(),
                                  best->getBodyPoint3(), fit.weights, fit.offset);
}

// Looks for a distance t at which the point lies in the triangle whose corners have all been moved
// by t along their own normals. Its weights in that moved triangle are the result. Unlike the flat
// fit, it accepts only weights from 0 to 1.
bool RefPointTriangleIntImpl::interpolatedTriangleLocalCoords(
    const Point3d& p1, const Point3d& p2, const Point3d& p3, const Vector3d& n1, const Vector3d& n2,
    const Vector3d& n3, const Point3d& world, TriangleFit& fit) {
  const Vector3d e1 = p2 - p1, e2 = p3 - p1;
  const Vector3d f2 = n2 - n1, f3 = n3 - n1;
  const Vector3d c = e1 ^ e2;
  // c + t*d + t²*g is the normal of the moved triangle, obtained by multiplying out (e1 + t*f2) ^
  // (e2 + t*f3).
  const Vector3d d = (f2 ^ e2) + (e1 ^ f3);
  const Vector3d g = f2 ^ f3;
  const Vector3d r = world - p1;
  // R − t·n1 lies in the plane spanned by e1 + t·f2 and e2 + t·f3.
  const double k3 = -(g * n1), k2 = g * r - d * n1, k1 = d * r - c * n1, k0 = c * r;
  auto cubic = [&](double t) { return ((k3 * t + k2) * t + k1) * t + k0; };
  const std::vector<double> roots = solvePolynomial3(k3, k2, k1, k0);
  // The first root that gives acceptable weights is taken, so the order in which the solver
  // returns the roots decides when several would do.
  for (double t : roots) {
    // The closed-form roots lose digits when the corner normals are nearly
    // parallel (a small leading coefficient); Newton steps that reduce the
    // residual restore them.
    for (int step = 0; step < 3; ++step) {
      const double slope = (3 * k3 * t + 2 * k2) * t + k1;
      // A flat tangent gives no Newton step, so the root is used as it stands.
      if (slope == 0) break;
      const double next = t - cubic(t) / slope;
      // The negated comparison also stops on a NaN residual, so a step is taken only if it really
      // lowers the error.
      if (!std::isfinite(next) || !(std::fabs(cubic(next)) < std::fabs(cubic(t)))) break;
      t = next;
    }
    // R − t·n1 = w2·(e1 + t·f2) + w3·(e2 + t·f3), solved in the frame of
    // the triangle moved by t along its normals.
    const Vector3d a = e1 + t * f2, b = e2 + t * f3;
    Vector3d solution;
    // The third column is a unit vector across the moved triangle and keeps the system regular;
    // its component of the solution is not used. A root whose moved triangle gives no solution is
    // skipped, and the next one is tried.
    if (!solveLinear3(Matrix3d(a, b, unitOf(a ^ b)), r - t * n1, solution)) continue;
    const double w2 = solution.x(), w3 = solution.y(), w1 = 1 - w2 - w3;
    if (!within(w1, 0, 1) || !within(w2, 0, 1) || !within(w3, 0, 1)) continue;
    fit.weights = Point3d(w1, w2, w3);
    // The distance t applies to the blended normal, which is usually shorter than one, while the
    // position code divides by that length. Multiplying by it here makes the two agree: with t = 5
    // and a blend of length 0.8 the offset is 4, and 4 / 0.8 gives 5 again.
    fit.offset = t * (w1 * n1 + w2 * n2 + w3 * n3).length();
    return true;
  }
  return false;
}

bool RefPointTriangleIntImpl::interpolatedTriangleLocalCoords(
    const BPBasedTriangleRenderId& triangle, const Point3d& world, TriangleFit& fit) {
  const BodyPoint& v1 = triangle.getBodyPoint1();
  const BodyPoint& v2 = triangle.getBodyPoint2();
  const BodyPoint& v3 = triangle.getBodyPoint3();
  // The corner normals are made unit vectors here just as they are in interpolatedNormal; fit and
  // evaluation must use the same scaling, or the stored offset would not lead back to the point.
  return interpolatedTriangleLocalCoords(
      v1.getWorldCoordinates(), v2.getWorldCoordinates(), v3.getWorldCoordinates(),
      unitOf(v1.getNormal()), unitOf(v2.getNormal()), unitOf(v3.getNormal()), world, fit);
}

RefPointTriangleIntImpl* RefPointTriangleIntImpl::create(const SlicedSkin& skin,
                                                         SimpleBodyPart*& part,
                                                         const Point3d& world, double& rating,
                                                         bool& over_triangle) {
  return create(skin.getTriangles(), part, world, rating, over_triangle);
}

// Behaves as the flat factory does towards its arguments, but searches with the interpolated fit.
// Since that fit yields no negative weights, candidates are rated by their squared offset alone.
RefPointTriangleIntImpl* RefPointTriangleIntImpl::create(const Triangles& triangles,
                                                         SimpleBodyPart*& part,
                                                         const Point3d& world, double& rating,
                                                         bool& over_triangle) {
  TriangleFit fit;
  double best_rating = 0;
  const BPBasedTriangleRenderId* best = fitBest(
      triangles, part, world,
      static_cast<LocalCoordsFunction>(&RefPointTriangleIntImpl::interpolatedTriangleLocalCoords),
      fit, best_rating);
  if (!best) return nullptr;
  if (!part) part = const_cast<SimpleBodyPart*>(&best->getBodyPart());
  rating = best_rating;
  over_triangle = fit.weights.x() >= 0 && fit.weights.y() >= 0 && fit.weights.z() >= 0;
  return new RefPointTriangleIntImpl(best->getBodyPoint1(), best->getBodyPoint2(),
                                     best->getBodyPoint3(), fit.weights, fit.offset);
}

// ------------------------------------------------------------- construction

RefPointTriangleImpl::RefPointTriangleImpl(const BodyPoint& vertex1, const BodyPoint& vertex2,
                                           const BodyPoint& vertex3, const Point3d& weights,
                                           double offset)
    : offset_(offset), vertex1_(&vertex1), vertex2_(&vertex2), vertex3_(&vertex3), local_(weights) {
  init();
}

RefPointTriangleImpl::RefPointTriangleImpl(const IModelNode& node, const std::string&) {
  offset_ = node.getDoubleAttribute("Offset");
  local_ = Point3d(node.getDoubleAttribute("LocalX"), node.getDoubleAttribute("LocalY"),
                   node.getDoubleAttribute("LocalZ"));
  vertex1_ = &lookUp(node.getStringAttribute("Vertex1"), SlicedSkinException::NO_REF_POINT);
  vertex2_ = &lookUp(node.getStringAttribute("Vertex2"), SlicedSkinException::NO_REF_POINT);
  vertex3_ = &lookUp(node.getStringAttribute("Vertex3"), SlicedSkinException::NO_REF_POINT);
  // Registration comes last, so a lookup that throws leaves no corner holding a pointer to an
  // object that was never completed.
  init();
}

Storable* RefPointTriangleImpl::create(const IModelNode& node, const std::string& prefix) {
  return new RefPointTriangleImpl(node, prefix);
}

// Weights and offset are copied, whereas the corners are looked up again by name, so the copy
// follows the points the registry knows now. The cached position is not taken over from the
// source.
RefPointTriangleImpl::RefPointTriangleImpl(const RefPointTriangleImpl& other)
    : RefPointImpl(other), ChangeListener(other), offset_(other.offset_), local_(other.local_) {
  vertex1_ = &lookUp(other.vertex1_->getName(), SlicedSkinException::INCONSISTENT);
  vertex2_ = &lookUp(other.vertex2_->getName(), SlicedSkinException::INCONSISTENT);
  vertex3_ = &lookUp(other.vertex3_->getName(), SlicedSkinException::INCONSISTENT);
  init();
}

RefPointTriangleImpl* RefPointTriangleImpl::clone() const {
  return new RefPointTriangleImpl(*this);
}

// Without this the corners would go on notifying an object that no longer exists.
RefPointTriangleImpl::~RefPointTriangleImpl() { removeAsListener(); }

void RefPointTriangleImpl::init() { addAsListener(); }

// The corners are held as const because the geometry only reads them; adding a listener changes
// them, hence the cast.
void RefPointTriangleImpl::addAsListener() {
  for (const BodyPoint* vertex : {vertex1_, vertex2_, vertex3_}) {
    const_cast<BodyPoint*>(vertex)->addListener(this, BodyPoint::kObjectMoved);
  }
}

void RefPointTriangleImpl::removeAsListener() {
  for (const BodyPoint* vertex : {vertex1_, vertex2_, vertex3_}) {
    const_cast<BodyPoint*>(vertex)->removeListener(this);
  }
}

// Only drops the cached position. Nothing is computed until the next request, so several corner
// moves in a row cost one evaluation.
void RefPointTriangleImpl::receiveMsg(const NSModelFoundation::ChangeSender&,
                                      const NSModelFoundation::Change& change) {
  if (change.getId() == BodyPoint::kObjectMoved) valid_ = false;
}

// The interpolated implementation registers through the base constructors;
// a second registration would have no further effect.
RefPointTriangleIntImpl::RefPointTriangleIntImpl(const BodyPoint& vertex1, const BodyPoint& vertex2,
                                                 const BodyPoint& vertex3, const Point3d& weights,
                                                 double offset)
    : RefPointTriangleImpl(vertex1, vertex2, vertex3, weights, offset) {}

// Reads the base data from the nested base-class element, the counterpart of what save writes for
// this variant.
RefPointTriangleIntImpl::RefPointTriangleIntImpl(const IModelNode& node, const std::string& prefix)
    : RefPointTriangleImpl(node.getBaseClassNode(RefPointTriangleImpl::getClassName()), prefix) {}

Storable* RefPointTriangleIntImpl::create(const IModelNode& node, const std::string& prefix) {
  return new RefPointTriangleIntImpl(node, prefix);
}

RefPointTriangleIntImpl::RefPointTriangleIntImpl(const RefPointTriangleIntImpl& other)
    : RefPointTriangleImpl(other) {}

RefPointTriangleIntImpl* RefPointTriangleIntImpl::clone() const {
  return new RefPointTriangleIntImpl(*this);
}

// ---------------------------------------------------------------- persistence

void RefPointTriangleImpl::save(OModelNode& node, OModelNode::SaveType type, bool) const {
  OModelNode own = node.createChild(getClassName(), type);
  own.setAttribute("Offset", offset_);
  own.setAttribute("Vertex1", vertex1_->getName());
  own.setAttribute("Vertex2", vertex2_->getName());
  own.setAttribute("Vertex3", vertex3_->getName());
  own.setAttribute("LocalX", local_.x());
  own.setAttribute("LocalY", local_.y());
  own.setAttribute("LocalZ", local_.z());
}

void RefPointTriangleImpl::restore(const IModelNode&) {
  throw SlicedSkinException(kSource, __LINE__, SlicedSkinException::INCONSISTENT, "restore");
}

void RefPointTriangleIntImpl::save(OModelNode& node, OModelNode::SaveType type,
                                   bool full_name) const {
  OModelNode own = node.createChild(getClassName(), type);
  // The qualified call runs the base version, which adds its own element with corners, weights and
  // offset below this one.
  RefPointTriangleImpl::save(own, OModelNode::BaseClass, full_name);
}

void RefPointTriangleIntImpl::restore(const IModelNode&) {
  throw SlicedSkinException("RefPointTriangleIntImpl", __LINE__, SlicedSkinException::INCONSISTENT,
                            "restore");
}

// ----------------------------------------------------------------- geometry

void RefPointTriangleImpl::throwUndefined(int line) const {
  throw SlicedSkinException(
      kSource, line, SlicedSkinException::NOT_IMPLEMENTED,
      vertex1_->getName() + " " + vertex2_->getName() + " " + vertex3_->getName());
}

// Points are turned into vectors from the origin so that they can be scaled. With weights 0.5,
// 0.25, 0.25 and corner x values 0, 4, 8 the result is x = 3.
Point3d RefPointTriangleImpl::weightedCorners() const {
  const Point3d p1 = vertex1_->getWorldCoordinates();
  const Point3d p2 = vertex2_->getWorldCoordinates();
  const Point3d p3 = vertex3_->getWorldCoordinates();
  return Point3d() + (local_.x() * (p1 - Point3d()) + local_.y() * (p2 - Point3d()) +
                      local_.z() * (p3 - Point3d()));
}

Vector3d RefPointTriangleImpl::cornerNormalSum() const {
  return vertex1_->getNormal() + vertex2_->getNormal() + vertex3_->getNormal();
}

// The direction need not be a unit vector, as its length is divided out: an offset of 3 along a
// vector of length 6 adds half of that vector.
Point3d RefPointTriangleImpl::offsetAlong(const Point3d& base, const Vector3d& direction) const {
  const double length = direction.length();
  if (usable(length)) return base + (offset_ / length) * direction;
  // Neither the normal nor the sum of the corner normals gives a direction.
  const Vector3d fallback = cornerNormalSum();
  const double fallback_length = fallback.length();
  if (!usable(fallback_length)) throwUndefined(__LINE__);
  return base + (offset_ / fallback_length) * fallback;
}

namespace {
// The length is twice the triangle's area, so it is zero for collinear corners; the corner order
// decides which way it points.
Vector3d faceNormal(const Point3d& p1, const Point3d& p2, const Point3d& p3) {
  return (p2 - p1) ^ (p3 - p1);
}
}  // namespace

Point3d RefPointTriangleImpl::getWorldCoordinates() const {
  if (valid_) return world_;
  const Point3d base = weightedCorners();
  // With a zero offset no normal is needed, so even a triangle without area has a position.
  world_ = offset_ == 0 ? base
                        : offsetAlong(base, faceNormal(vertex1_->getWorldCoordinates(),
                                                       vertex2_->getWorldCoordinates(),
                                                       vertex3_->getWorldCoordinates()));
  // Set only after the position has been computed; if offsetAlong throws, the cache stays invalid
  // and the next call tries again.
  valid_ = true;
  return world_;
}

// Not normalised. The usability test matches the one in offsetAlong, so both switch to the sum of
// the corner normals for the same triangles.
Vector3d RefPointTriangleImpl::getNormal() const {
  const Vector3d n = faceNormal(vertex1_->getWorldCoordinates(), vertex2_->getWorldCoordinates(),
                                vertex3_->getWorldCoordinates());
  return usable(n.length()) ? n : cornerNormalSum();
}

// Differentiates the weighted corners and, if there is an offset, the unit face normal too;
// weights and offset are constants. Every requested degree of freedom gets an entry, a zero one if
// it moves no corner.
RefPointImpl::DOFPointMap RefPointTriangleImpl::getDerivatives(const DOFSet& dofs) const {
  const Point3d p1 = vertex1_->getWorldCoordinates();
  const Point3d p2 = vertex2_->getWorldCoordinates();
  const Point3d p3 = vertex3_->getWorldCoordinates();
  const Vector3d e1 = p2 - p1, e2 = p3 - p1, e3 = p3 - p2;
  const Vector3d n = e1 ^ e2;
  const bool with_offset = offset_ != 0;
  // The derivative divides by the normal's length, and the fallback direction of the position is
  // not differentiated here. A triangle without area therefore has derivatives only at zero
  // offset.
  if (with_offset && !usable(n.length())) throwUndefined(__LINE__);
  const DOFPointMap m1 = vertex1_->getDerivatives(dofs);
  const DOFPointMap m2 = vertex2_->getDerivatives(dofs);
  const DOFPointMap m3 = vertex3_->getDerivatives(dofs);
  auto i1 = m1.begin(), i2 = m2.begin(), i3 = m3.begin();
  DOFPointMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    const Vector3d dp1 = advanceTo(i1, m1.end(), dof);
    const Vector3d dp2 = advanceTo(i2, m2.end(), dof);
    const Vector3d dp3 = advanceTo(i3, m3.end(), dof);
    Vector3d dx = local_.x() * dp1 + local_.y() * dp2 + local_.z() * dp3;
    if (with_offset) {
      // Product rule for (p2 - p1) ^ (p3 - p1). The two terms in dp1 combine into (e2 - e1) ^ dp1,
      // and e2 - e1 is e3.
      const Vector3d dn = (e3 ^ dp1) + (dp2 ^ e2) + (e1 ^ dp3);
      // Only the change across the normal counts: for n = (0,0,2) and dn = (1,0,4) the unit normal
      // changes by (0.5,0,0), so an offset of 3 adds 1.5 in x.
      dx += offset_ * unitDerivative(n, dn);
    }
    // The set is walked in ascending order, so the end is always the right place for the hint.
    result.emplace_hint(result.end(), dof, asPoint(dx));
  }
  return result;
}

RefPointImpl::DOFPointMap RefPointTriangleImpl::getNormalDer(const DOFSet& dofs) const {
  const Point3d p1 = vertex1_->getWorldCoordinates();
  const Point3d p2 = vertex2_->getWorldCoordinates();
  const Point3d p3 = vertex3_->getWorldCoordinates();
  const Vector3d e1 = p2 - p1, e2 = p3 - p1, e3 = p3 - p2;
  DOFPointMap result;
  // The same test as in getNormal, so the derivative belongs to the normal that is actually
  // returned.
  if (!usable((e1 ^ e2).length())) {
    // The normal is the sum of the corner normals here.
    const DOFPointMap m1 = vertex1_->getNormalDerivatives(dofs);
    const DOFPointMap m2 = vertex2_->getNormalDerivatives(dofs);
    const DOFPointMap m3 = vertex3_->getNormalDerivatives(dofs);
    auto i1 = m1.begin(), i2 = m2.begin(), i3 = m3.begin();
    for (const DegreeOfFreedom& dof : dofs) {
      result.emplace_hint(result.end(), dof,
                          asPoint(advanceTo(i1, m1.end(), dof) + advanceTo(i2, m2.end(), dof) +
                                  advanceTo(i3, m3.end(), dof)));
    }
    return result;
  }
  const DOFPointMap m1 = vertex1_->getDerivatives(dofs);
  const DOFPointMap m2 = vertex2_->getDerivatives(dofs);
  const DOFPointMap m3 = vertex3_->getDerivatives(dofs);
  auto i1 = m1.begin(), i2 = m2.begin(), i3 = m3.begin();
  for (const DegreeOfFreedom& dof : dofs) {
    const Vector3d dp1 = advanceTo(i1, m1.end(), dof);
    const Vector3d dp2 = advanceTo(i2, m2.end(), dof);
    const Vector3d dp3 = advanceTo(i3, m3.end(), dof);
    // The raw face normal is differentiated without dividing by its length, because getNormal does
    // not normalise it either.
    result.emplace_hint(result.end(), dof, asPoint((e3 ^ dp1) + (dp2 ^ e2) + (e1 ^ dp3)));
  }
  return result;
}

RefPointImpl::DOFSet RefPointTriangleImpl::getInfluencingDOFs(DegreeOfFreedom::Type type) const {
  DOFSet result;
  // Any type other than these two yields an empty set.
  if (type != DegreeOfFreedom::kPosture && type != DegreeOfFreedom::kAnthropometry) return result;
  for (const BodyPoint* vertex : {vertex1_, vertex2_, vertex3_}) {
    const DOFSet own = vertex->getInfluencingDOFs(type);
    // Corners often share degrees of freedom; the set keeps each once. A corner of zero weight is
    // included as well.
    result.insert(own.begin(), own.end());
  }
  return result;
}

// In general shorter than one: weights 0.5, 0.5, 0 on (1,0,0) and (0,1,0) give (0.5, 0.5, 0), of
// length about 0.707. Opposed corner normals can cancel out, so callers check the length before
// dividing by it.
Vector3d RefPointTriangleIntImpl::interpolatedNormal() const {
  return local_.x() * unitOf(vertex1_->getNormal()) + local_.y() * unitOf(vertex2_->getNormal()) +
         local_.z() * unitOf(vertex3_->getNormal());
}

// Shares cache and invalidation with the flat variant; only the offset direction differs.
Point3d RefPointTriangleIntImpl::getWorldCoordinates() const {
  if (valid_) return world_;
  const Point3d base = weightedCorners();
  world_ = offset_ == 0 ? base : offsetAlong(base, interpolatedNormal());
  valid_ = true;
  return world_;
}

Vector3d RefPointTriangleIntImpl::getNormal() const {
  const Vector3d w = interpolatedNormal();
  return usable(w.length()) ? w : cornerNormalSum();
}

// Differentiates the weighted sum of unit normals, which is itself not normalised. Each corner's
// raw normal derivative first goes through unitDerivative.
RefPointImpl::DOFPointMap RefPointTriangleIntImpl::interpolatedNormalDer(const DOFSet& dofs) const {
  const Vector3d m[3] = {vertex1_->getNormal(), vertex2_->getNormal(), vertex3_->getNormal()};
  // The derivative of a unit corner normal divides by its length.
  for (const Vector3d& mi : m) {
    // All three normals are checked, even that of a corner with zero weight, since each of them is
    // divided by its length below.
    if (!usable(mi.length())) throwUndefined(__LINE__);
  }
  const DOFPointMap dm1 = vertex1_->getNormalDerivatives(dofs);
  const DOFPointMap dm2 = vertex2_->getNormalDerivatives(dofs);
  const DOFPointMap dm3 = vertex3_->getNormalDerivatives(dofs);
  auto i1 = dm1.begin(), i2 = dm2.begin(), i3 = dm3.begin();
  DOFPointMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    const Vector3d dn1 = unitDerivative(m[0], advanceTo(i1, dm1.end(), dof));
    const Vector3d dn2 = unitDerivative(m[1], advanceTo(i2, dm2.end(), dof));
    const Vector3d dn3 = unitDerivative(m[2], advanceTo(i3, dm3.end(), dof));
    result.emplace_hint(result.end(), dof,
                        asPoint(local_.x() * dn1 + local_.y() * dn2 + local_.z() * dn3));
  }
  return result;
}

RefPointImpl::DOFPointMap RefPointTriangleIntImpl::getDerivatives(const DOFSet& dofs) const {
  const bool with_offset = offset_ != 0;
  Vector3d w;
  DOFPointMap dw;
  // The normal and its derivatives are computed only for a non-zero offset; otherwise missing
  // corner normals do not matter and the map stays empty.
  if (with_offset) {
    w = interpolatedNormal();
    if (!usable(w.length())) throwUndefined(__LINE__);
    dw = interpolatedNormalDer(dofs);
  }
  const DOFPointMap m1 = vertex1_->getDerivatives(dofs);
  const DOFPointMap m2 = vertex2_->getDerivatives(dofs);
  const DOFPointMap m3 = vertex3_->getDerivatives(dofs);
  // The normal map is not const, so cbegin is needed: the four iterators share one deduced type,
  // and advanceTo takes a const_iterator by reference.
  auto i1 = m1.begin(), i2 = m2.begin(), i3 = m3.begin(), iw = dw.cbegin();
  DOFPointMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    Vector3d dx = local_.x() * advanceTo(i1, m1.end(), dof) +
                  local_.y() * advanceTo(i2, m2.end(), dof) +
                  local_.z() * advanceTo(i3, m3.end(), dof);
    // interpolatedNormalDer gives the change of the raw blend; unitDerivative turns it into that
    // of the unit direction along which the offset is applied.
    if (with_offset) dx += offset_ * unitDerivative(w, advanceTo(iw, dw.cend(), dof));
    result.emplace_hint(result.end(), dof, asPoint(dx));
  }
  return result;
}

RefPointImpl::DOFPointMap RefPointTriangleIntImpl::getNormalDer(const DOFSet& dofs) const {
  // Follows the same choice as getNormal: the blend while its length is usable, otherwise the sum
  // of the corner normals.
  if (usable(interpolatedNormal().length())) return interpolatedNormalDer(dofs);
  // The normal is the sum of the raw corner normals here.
  const DOFPointMap m1 = vertex1_->getNormalDerivatives(dofs);
  const DOFPointMap m2 = vertex2_->getNormalDerivatives(dofs);
  const DOFPointMap m3 = vertex3_->getNormalDerivatives(dofs);
  auto i1 = m1.begin(), i2 = m2.begin(), i3 = m3.begin();
  DOFPointMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    // Each call advances an iterator of its own, so the order in which the operands are evaluated
    // has no effect.
    result.emplace_hint(result.end(), dof,
                        asPoint(advanceTo(i1, m1.end(), dof) + advanceTo(i2, m2.end(), dof) +
                                advanceTo(i3, m3.end(), dof)));
  }
  return result;
}

// Prints weights and offset but not which normal rule they belong to, and adds no line end.
std::ostream& operator<<(std::ostream& os, const RefPointTriangleImpl& impl) {
  return os << "TRI: " << impl.getVertex1().getName() << ", " << impl.getVertex2().getName() << ", "
            << impl.getVertex3().getName() << ", LocalCoords = " << impl.getLocalCoords()
            << ", Offset = " << impl.getOffset();
}

}  // namespace NSSkin
}  // namespace NSCommonCode
