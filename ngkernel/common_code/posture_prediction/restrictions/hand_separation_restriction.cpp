#include "ngkernel/common_code/posture_prediction/restrictions/hand_separation_restriction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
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
    values.push_back(across > 0.0 ? -(d * s) / across : 0.0);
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
      double order = 0.0;
      if (across > 0.0) {
        const Vector3d u = (1.0 / across) * s;
        const Vector3d ds = Change(ls, dof) - Change(rs, dof);
        const Vector3d du = (1.0 / across) * (ds - (u * ds) * u);
        order = -(change * u) - d * du;
      }
      values.push_back(order);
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

bool HandSeparationRestriction::onHand(const BodyPoint& point, char side) {
  const std::string part = point.getParent().getName();
  if (part.size() == 3) return part[0] == 'H' && part[1] == 'A' && part[2] == side;
  return part.size() == 4 && std::string("DZMRK").find(part[0]) != std::string::npos &&
         part[1] == 'G' && part[2] >= '1' && part[2] <= '3' && part[3] == side;
}

double HandSeparationRestriction::handThickness(const NSModelFoundation::BasicManikin& manikin,
                                                char side) {
  double least = 0.0;
  const std::string prefix = std::string("HA") + side + "_";
  for (int ring = 0;; ++ring) {
    const std::string base = prefix + std::to_string(ring) + "_";
    if (manikin.find<BodyPoint>(base + "1") == nullptr) break;
    for (int k = 1; k <= 8; ++k) {
      const BodyPoint* a = manikin.find<BodyPoint>(base + std::to_string(k));
      const BodyPoint* b = manikin.find<BodyPoint>(base + std::to_string(k + 8));
      if (a == nullptr || b == nullptr) continue;
      const double width = (a->getWorldCoordinates() - b->getWorldCoordinates()).length();
      if (width > 0.0 && (least == 0.0 || width < least)) least = width;
    }
  }
  return least;
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
