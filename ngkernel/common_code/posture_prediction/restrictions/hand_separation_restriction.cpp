#include "ngkernel/common_code/posture_prediction/restrictions/hand_separation_restriction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/common_code/posture_prediction/restrictions/group.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

namespace {
const char* const kSource = "HandSeparationRestriction";
}  // namespace

HandSeparationRestriction::HandSeparationRestriction(const BodyPoint& right, const BodyPoint& left,
                                                     double least)
    : MemoryOnlyRestriction(kSource, "", ""), right_(right), left_(left), least_(least) {
  setManConsistent(true);
  setGeomConsistent(true);
}

HandSeparationRestriction::HandSeparationRestriction(const BodyPoint& right, const BodyPoint& left,
                                                     double least, const BodyPoint& rightSide,
                                                     const BodyPoint& leftSide)
    : HandSeparationRestriction(right, left, least) {
  rightSide_ = &rightSide;
  leftSide_ = &leftSide;
}

HandSeparationRestriction::HandSeparationRestriction(const BodyPoint& right, const BodyPoint& left,
                                                     double least, const BodyPoint& rightSide,
                                                     const BodyPoint& leftSide,
                                                     const Point3d& middle, double offset)
    : HandSeparationRestriction(right, left, least, rightSide, leftSide) {
  middle_ = middle;
  offset_ = offset;
  hasMiddle_ = true;
}

namespace {
Vector3d Change(const NSModelFoundation::DOFPointMap& map, const DegreeOfFreedom& dof) {
  const auto hit = map.find(dof);
  return hit != map.end() ? hit->second - Point3d() : Vector3d(0.0, 0.0, 0.0);
}
}  // namespace

ValueVector HandSeparationRestriction::getValues() const {
  const Vector3d d = right_.getWorldCoordinates() - left_.getWorldCoordinates();
  ValueVector values{d.length() - least_};
  if (rightSide_ != nullptr) {
    const Vector3d s = leftSide_->getWorldCoordinates() - rightSide_->getWorldCoordinates();
    const double across = s.length();
    if (!hasMiddle_) {
      values.push_back(across > 0.0 ? -(d * s) / across : 0.0);
    } else {
      const Vector3d u = across > 0.0 ? (1.0 / across) * s : Vector3d(0.0, 0.0, 0.0);
      values.push_back((middle_ - right_.getWorldCoordinates()) * u - offset_);
      values.push_back((left_.getWorldCoordinates() - middle_) * u - offset_);
    }
  }
  return values;
}

DerivativeMap HandSeparationRestriction::getDerivatives(const DOFSet& dofs) const {
  const Vector3d d = right_.getWorldCoordinates() - left_.getWorldCoordinates();
  const double length = d.length();
  const NSModelFoundation::DOFPointMap r = right_.getDerivatives(dofs),
                                       l = left_.getDerivatives(dofs);
  Vector3d s(0.0, 0.0, 0.0);
  double across = 0.0;
  NSModelFoundation::DOFPointMap rs, ls;
  if (rightSide_ != nullptr) {
    s = leftSide_->getWorldCoordinates() - rightSide_->getWorldCoordinates();
    across = s.length();
    rs = rightSide_->getDerivatives(dofs);
    ls = leftSide_->getDerivatives(dofs);
  }
  DerivativeMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    const Vector3d change = Change(r, dof) - Change(l, dof);
    // Points on one spot have no direction apart: no derivative.
    DerivativeVector values{length > 0.0 ? (d * change) / length : 0.0};
    if (rightSide_ != nullptr) {
      // -(d . s) / |s|: the change of d along u, and of u itself
      // ((ds - u (u . ds)) / |s|).
      double order = 0.0, rightSide = 0.0, leftSide = 0.0;
      if (across > 0.0) {
        const Vector3d u = (1.0 / across) * s;
        const Vector3d ds = Change(ls, dof) - Change(rs, dof);
        const Vector3d du = (1.0 / across) * (ds - (u * ds) * u);
        order = -(change * u) - d * du;
        rightSide = -(Change(r, dof) * u) + (middle_ - right_.getWorldCoordinates()) * du;
        leftSide = Change(l, dof) * u + (left_.getWorldCoordinates() - middle_) * du;
      }
      if (!hasMiddle_) {
        values.push_back(order);
      } else {
        values.push_back(rightSide);
        values.push_back(leftSide);
      }
    }
    result.emplace_hint(result.end(), dof, values);
  }
  return result;
}

double HandSeparationRestriction::getSqrError() const {
  double sum = 0.0;
  for (const double v : getValues()) sum += std::min(0.0, v) * std::min(0.0, v);
  return sum;
}

GradientMap HandSeparationRestriction::getSqrErrorDer(const DOFSet& dofs) const {
  const ValueVector values = getValues();
  GradientMap result;
  for (const auto& [dof, d] : getDerivatives(dofs)) {
    double g = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) g += 2.0 * std::min(0.0, values[i]) * d[i];
    result.emplace(dof, g);
  }
  return result;
}

BoundVector HandSeparationRestriction::getBounds() const {
  return BoundVector(getNumOfValues(), {0.0, std::numeric_limits<double>::max()});
}

DOFSet HandSeparationRestriction::getInfluencingDOFs() const {
  DOFSet dofs = right_.getInfluencingDOFs(DegreeOfFreedom::kPosture);
  for (const BodyPoint* p : {&left_, rightSide_, leftSide_}) {
    if (p == nullptr) continue;
    const DOFSet more = p->getInfluencingDOFs(DegreeOfFreedom::kPosture);
    dofs.insert(more.begin(), more.end());
  }
  return dofs;
}

bool HandSeparationRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const HandSeparationRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  if (right_.getName() != o->right_.getName()) return right_.getName() < o->right_.getName();
  if (left_.getName() != o->left_.getName()) return left_.getName() < o->left_.getName();
  return lessBySerial(other);
}

namespace {

// Calls `width` with the distance across each pair of opposite points of
// the hand's skin rings (HA<side>_<ring>_k and _k+8).
template <typename F>
void ForEachPalmWidth(const NSModelFoundation::BasicManikin& manikin, char side, F width) {
  const std::string prefix = std::string("HA") + side + "_";
  for (int ring = 0;; ++ring) {
    const std::string base = prefix + std::to_string(ring) + "_";
    if (manikin.find<BodyPoint>(base + "1") == nullptr) break;
    for (int k = 1; k <= 8; ++k) {
      const BodyPoint* a = manikin.find<BodyPoint>(base + std::to_string(k));
      const BodyPoint* b = manikin.find<BodyPoint>(base + std::to_string(k + 8));
      if (a == nullptr || b == nullptr) continue;
      width((a->getWorldCoordinates() - b->getWorldCoordinates()).length());
    }
  }
}

}  // namespace

double HandSeparationRestriction::handBreadth(const NSModelFoundation::BasicManikin& manikin,
                                              char side) {
  double widest = 0.0;
  ForEachPalmWidth(manikin, side, [&](double width) { widest = std::max(widest, width); });
  return widest;
}

namespace {
void ExtendBox(const Point3d& p, Point3d& low, Point3d& high) {
  low = Point3d(std::min(low.x(), p.x()), std::min(low.y(), p.y()), std::min(low.z(), p.z()));
  high = Point3d(std::max(high.x(), p.x()), std::max(high.y(), p.y()), std::max(high.z(), p.z()));
}
// Calls `at` with points of the object: a surface or curve sampled over its
// parameters, or else the corners of its bounding box (`sampled` false);
// false for an unbounded object (a plane) or one with nothing to visit.
template <typename F>
bool ForEachSample(const GeometryObject& object, F at, int depth) {
  if (depth > 8) return false;
  if (dynamic_cast<const Plane*>(&object) != nullptr) return false;
  if (const auto* group = dynamic_cast<const Group*>(&object)) {
    bool any = false;
    for (const GeometryObject* member : group->getSubObjects())
      if (member != nullptr && ForEachSample(*member, at, depth + 1)) any = true;
    return any;
  }
  if (const auto* shape = dynamic_cast<const ParametrizedGeometryObject*>(&object)) {
    constexpr int kSamples = 32;
    const int dimension = shape->getParamDimension();
    if (dimension < 1 || dimension > 2) return false;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    shape->getParamLimits(0, u0, u1);
    if (dimension == 2) shape->getParamLimits(1, v0, v1);
    for (int i = 0; i <= kSamples; ++i)
      for (int j = 0; j <= (dimension == 2 ? kSamples : 0); ++j) {
        std::vector<double> params{u0 + (u1 - u0) * i / kSamples};
        if (dimension == 2) params.push_back(v0 + (v1 - v0) * j / kSamples);
        at(shape->evalAt(params), true);
      }
    return true;
  }
  const BoundingBox& box = object.getBoundingBox();
  if (!(box.xMin() <= box.xMax() && box.yMin() <= box.yMax() && box.zMin() <= box.zMax()))
    return false;
  at(Point3d(box.xMin(), box.yMin(), box.zMin()), false);
  at(Point3d(box.xMax(), box.yMax(), box.zMax()), false);
  return true;
}
bool BoxOf(const GeometryObject& object, Point3d& low, Point3d& high) {
  return ForEachSample(
      object, [&](const Point3d& p, bool) { ExtendBox(p, low, high); }, 0);
}
}  // namespace

std::optional<std::pair<Point3d, Point3d>> HandSeparationRestriction::boxOf(
    const GeometryObject& object) {
  constexpr double kHuge = std::numeric_limits<double>::max();
  Point3d low(kHuge, kHuge, kHuge), high(-kHuge, -kHuge, -kHuge);
  if (!BoxOf(object, low, high)) return std::nullopt;
  for (const double c : {low.x(), low.y(), low.z(), high.x(), high.y(), high.z()})
    if (!std::isfinite(c) || std::fabs(c) >= kHuge) return std::nullopt;
  return std::make_pair(low, high);
}

double HandSeparationRestriction::sampledDistance(const GeometryObject& object,
                                                  const Point3d& point) {
  double nearest = std::numeric_limits<double>::infinity();
  bool sampled = true;
  const bool any = ForEachSample(
      object,
      [&](const Point3d& p, bool onObject) {
        sampled = sampled && onObject;
        nearest = std::min(nearest, (p - point).length());
      },
      0);
  return any && sampled && std::isfinite(nearest) ? nearest : 0.0;
}

bool HandSeparationRestriction::onHand(const BodyPoint& point, char side) {
  const std::string part = point.getParent().getName();
  if (part.size() == 3) return part[0] == 'H' && part[1] == 'A' && part[2] == side;
  return part.size() == 4 && std::string("DZMRK").find(part[0]) != std::string::npos &&
         part[1] == 'G' && part[2] >= '1' && part[2] <= '3' && part[3] == side;
}

double HandSeparationRestriction::handThickness(const NSModelFoundation::BasicManikin& manikin,
                                                char side) {
  double least = 0.0;
  ForEachPalmWidth(manikin, side, [&](double width) {
    if (width > 0.0 && (least == 0.0 || width < least)) least = width;
  });
  return least;
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
