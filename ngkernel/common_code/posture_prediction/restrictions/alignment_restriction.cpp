#include "ngkernel/common_code/posture_prediction/restrictions/alignment_restriction.h"

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::IModelNode;

namespace {
const char* const kSource = "AlignmentRestriction";
const char* const kToleranceKey = "bw:AlignmentRestriction.Tolerance";
const char* const kScaleKey = "bw:AlignmentRestriction.Scale";
// The scale of the value: 1000 * (1 - cos).
constexpr double kFactor = 1000.0;
// Below this distance (mm) the two points count as coinciding.
constexpr double kCoincident = 1e-12;

const NSModelFoundation::RegisterStorable kRegister(AlignmentRestriction::getClassName(),
                                                    &AlignmentRestriction::create,
                                                    typeid(AlignmentRestriction));

Vector3d AsVector(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }
}  // namespace

AlignmentRestriction::AlignmentRestriction(const std::string& first_point_name,
                                           const std::string& second_point_name,
                                           const Vector3d& direction)
    : PointPairRestriction(kSource, kToleranceKey, kScaleKey, first_point_name,
                           second_point_name),
      direction_(direction) {}

AlignmentRestriction::AlignmentRestriction(const IModelNode& node, const std::string&)
    : PointPairRestriction(kSource, node, kToleranceKey, kScaleKey) {}

AlignmentRestriction::~AlignmentRestriction() = default;

NSModelFoundation::Storable* AlignmentRestriction::create(const IModelNode& node,
                                                          const std::string& name) {
  return new AlignmentRestriction(node, name);
}

ValueVector AlignmentRestriction::getValues() const {
  checkBound(__LINE__);
  const Vector3d v = AsVector(second_point_->getWorldCoordinates()) -
                     AsVector(first_point_->getWorldCoordinates());
  const double length = v.length();
  if (!(length > kCoincident)) return {kFactor};
  return {(1.0 - (direction_ * v) / length) * kFactor};
}

DerivativeMap AlignmentRestriction::getDerivatives(const DOFSet& dofs) const {
  checkBound(__LINE__);
  const Vector3d v = AsVector(second_point_->getWorldCoordinates()) -
                     AsVector(first_point_->getWorldCoordinates());
  const double length = v.length();
  const NSModelFoundation::DOFPointMap d1 = first_point_->getDerivatives(dofs);
  const NSModelFoundation::DOFPointMap d2 = second_point_->getDerivatives(dofs);
  // Every degree of freedom of the set gets its entry; one that moves
  // neither point gets 0.
  DerivativeMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    const auto h1 = d1.find(dof);
    const auto h2 = d2.find(dof);
    double derivative = 0.0;
    if (length > kCoincident) {
      const Vector3d dp1 = h1 != d1.end() ? AsVector(h1->second) : Vector3d();
      const Vector3d dp2 = h2 != d2.end() ? AsVector(h2->second) : Vector3d();
      const Vector3d dv = dp2 - dp1;
      const Vector3d dunit = dv * (1.0 / length) - v * ((v * dv) / (length * length * length));
      derivative = -kFactor * (direction_ * dunit);
    }
    result.emplace_hint(result.end(), dof, DerivativeVector{derivative});
  }
  return result;
}

void AlignmentRestriction::addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs,
                                               const DOFSet& set, double divisor, double* out,
                                               std::size_t ld) const {
  checkBound(__LINE__);
  const Vector3d v = AsVector(second_point_->getWorldCoordinates()) -
                     AsVector(first_point_->getWorldCoordinates());
  const double length = v.length();
  if (!(length > kCoincident)) return;
  denseDerivatives(dofs, set);
  for (std::size_t i = 0; i < dofs.size(); ++i) {
    const Vector3d dv = AsVector(second_dense_[i]) - AsVector(first_dense_[i]);
    const Vector3d dunit = dv * (1.0 / length) - v * ((v * dv) / (length * length * length));
    out[ld * i] += (-kFactor * (direction_ * dunit)) / divisor;
  }
}

bool AlignmentRestriction::isRelevantForLowerHalf() const {
  if (!first_point_) throw PosturePredictionException(kSource, __LINE__, 2, first_point_name_);
  if (!second_point_) throw PosturePredictionException(kSource, __LINE__, 2, second_point_name_);
  return isPartOfLowerHalf(*first_point_) || isPartOfLowerHalf(*second_point_);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
