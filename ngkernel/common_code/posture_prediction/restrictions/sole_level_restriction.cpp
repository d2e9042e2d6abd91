#include "ngkernel/common_code/posture_prediction/restrictions/sole_level_restriction.h"

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::IModelNode;

namespace {
const char* const kSource = "SoleLevelRestriction";
const char* const kToleranceKey = "bw:SoleLevelRestriction.Tolerance";
const char* const kScaleKey = "bw:SoleLevelRestriction.Scale";

const NSModelFoundation::RegisterStorable kRegister(SoleLevelRestriction::getClassName(),
                                                    &SoleLevelRestriction::create,
                                                    typeid(SoleLevelRestriction));
}  // namespace

SoleLevelRestriction::SoleLevelRestriction(const std::string& first_point_name,
                                           const std::string& second_point_name)
    : PointPairRestriction(kSource, kToleranceKey, kScaleKey, first_point_name,
                           second_point_name) {}

SoleLevelRestriction::SoleLevelRestriction(const IModelNode& node, const std::string&)
    : PointPairRestriction(kSource, node, kToleranceKey, kScaleKey) {}

SoleLevelRestriction::~SoleLevelRestriction() = default;

NSModelFoundation::Storable* SoleLevelRestriction::create(const NSModelFoundation::IModelNode& node,
                                                          const std::string& name) {
  return new SoleLevelRestriction(node, name);
}

ValueVector SoleLevelRestriction::getValues() const {
  checkBound(__LINE__);
  return {second_point_->getWorldCoordinates().z() - first_point_->getWorldCoordinates().z()};
}

DerivativeMap SoleLevelRestriction::getDerivatives(const DOFSet& dofs) const {
  checkBound(__LINE__);
  const NSModelFoundation::DOFPointMap d1 = first_point_->getDerivatives(dofs);
  const NSModelFoundation::DOFPointMap d2 = second_point_->getDerivatives(dofs);
  // Every degree of freedom of the set gets its entry; one that moves
  // neither point gets 0.
  DerivativeMap result;
  for (const DegreeOfFreedom& dof : dofs) {
    const auto h1 = d1.find(dof);
    const auto h2 = d2.find(dof);
    const double z1 = h1 != d1.end() ? h1->second.z() : 0.0;
    const double z2 = h2 != d2.end() ? h2->second.z() : 0.0;
    result.emplace_hint(result.end(), dof, DerivativeVector{z2 - z1});
  }
  return result;
}

void SoleLevelRestriction::addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs,
                                               const DOFSet& set, double divisor, double* out,
                                               std::size_t ld) const {
  checkBound(__LINE__);
  denseDerivatives(dofs, set);
  for (std::size_t i = 0; i < dofs.size(); ++i)
    out[ld * i] += (second_dense_[i].z() - first_dense_[i].z()) / divisor;
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
