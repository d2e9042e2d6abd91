#include "ngkernel/common_code/posture_prediction/restrictions/line_lean_restriction.h"

#include <algorithm>

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BodyPoint;

namespace {
const char* const kSource = "LineLeanRestriction";

Vector3d Change(const NSModelFoundation::DOFPointMap& map, const DegreeOfFreedom& dof) {
  const auto hit = map.find(dof);
  return hit != map.end() ? hit->second - Point3d() : Vector3d(0.0, 0.0, 0.0);
}
}  // namespace

LineLeanRestriction::LineLeanRestriction(const BodyPoint& from, const BodyPoint& to, View view,
                                         double lower, double upper)
    : MemoryOnlyRestriction(kSource, "", ""),
      from_(from),
      to_(to),
      view_(view),
      lower_(lower),
      upper_(upper) {
  setManConsistent(true);
  setGeomConsistent(true);
}

double LineLeanRestriction::lean(Vector3d* derivative) const {
  return ProbabilityBasedPostureModel::leanAngle(
      view_, to_.getWorldCoordinates() - from_.getWorldCoordinates(), derivative);
}

double LineLeanRestriction::excess(double value) const {
  return value < lower_ ? value - lower_ : value > upper_ ? value - upper_ : 0.0;
}

ValueVector LineLeanRestriction::getValues() const { return {lean(nullptr)}; }

DerivativeMap LineLeanRestriction::getDerivatives(const DOFSet& dofs) const {
  Vector3d dphi;
  lean(&dphi);
  const NSModelFoundation::DOFPointMap f = from_.getDerivatives(dofs), t = to_.getDerivatives(dofs);
  DerivativeMap result;
  for (const DegreeOfFreedom& dof : dofs)
    result.emplace_hint(result.end(), dof,
                        DerivativeVector{dphi * (Change(t, dof) - Change(f, dof))});
  return result;
}

double LineLeanRestriction::getSqrError() const {
  const double e = excess(lean(nullptr));
  return e * e;
}

GradientMap LineLeanRestriction::getSqrErrorDer(const DOFSet& dofs) const {
  const double e = excess(lean(nullptr));
  GradientMap result;
  for (const auto& [dof, d] : getDerivatives(dofs)) result.emplace(dof, 2.0 * e * d[0]);
  return result;
}

DOFSet LineLeanRestriction::getInfluencingDOFs() const {
  DOFSet dofs = from_.getInfluencingDOFs(DegreeOfFreedom::kPosture);
  const DOFSet more = to_.getInfluencingDOFs(DegreeOfFreedom::kPosture);
  dofs.insert(more.begin(), more.end());
  return dofs;
}

bool LineLeanRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const LineLeanRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  if (from_.getName() != o->from_.getName()) return from_.getName() < o->from_.getName();
  if (to_.getName() != o->to_.getName()) return to_.getName() < o->to_.getName();
  return lessBySerial(other);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
