#include "ngkernel/common_code/posture_prediction/restrictions/sole_level_restriction.h"

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::BodyPoint;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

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
    : Restriction(kToleranceKey, kScaleKey),
      first_point_name_(first_point_name),
      second_point_name_(second_point_name) {
  setManConsistent(false);
}

SoleLevelRestriction::SoleLevelRestriction(const IModelNode& node, const std::string&)
    : Restriction(node.getBaseClassNode("Restriction"), kToleranceKey, kScaleKey) {
  throw PosturePredictionException(kSource, __LINE__, 63, "");
}

SoleLevelRestriction::~SoleLevelRestriction() = default;

NSModelFoundation::Storable* SoleLevelRestriction::create(const IModelNode& node,
                                                          const std::string& name) {
  return new SoleLevelRestriction(node, name);
}

void SoleLevelRestriction::save(OModelNode&, OModelNode::SaveType, bool) const {
  throw PosturePredictionException(kSource, __LINE__, 2, "");
}

void SoleLevelRestriction::restore(const IModelNode&) {
  throw PosturePredictionException(kSource, __LINE__, 2, "");
}

Restriction* SoleLevelRestriction::clone() const {
  throw PosturePredictionException(kSource, __LINE__, 2, "");
}

void SoleLevelRestriction::checkBound(int line) const {
  if (!first_point_) throw PosturePredictionException(kSource, line, 1, first_point_name_);
  if (!second_point_) throw PosturePredictionException(kSource, line, 1, second_point_name_);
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
  first_dense_.resize(dofs.size());
  second_dense_.resize(dofs.size());
  first_point_->getDenseDerivatives(dofs, set, first_dense_.data());
  second_point_->getDenseDerivatives(dofs, set, second_dense_.data());
  for (std::size_t i = 0; i < dofs.size(); ++i)
    out[ld * i] += (second_dense_[i].z() - first_dense_[i].z()) / divisor;
}

DOFSet SoleLevelRestriction::getInfluencingDOFs() const {
  checkBound(__LINE__);
  DOFSet dofs = first_point_->getInfluencingDOFs(DegreeOfFreedom::kPosture);
  const DOFSet second = second_point_->getInfluencingDOFs(DegreeOfFreedom::kPosture);
  dofs.insert(second.begin(), second.end());
  return dofs;
}

bool SoleLevelRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const SoleLevelRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  const int first = first_point_name_.compare(o->first_point_name_);
  if (first != 0) return first < 0;
  const int second = second_point_name_.compare(o->second_point_name_);
  if (second != 0) return second < 0;
  return lessBySerial(other);
}

void SoleLevelRestriction::updateManRef(NSModelFoundation::BasicManikin* manikin) {
  Restriction::updateManRef(manikin);
  first_point_ = nullptr;
  second_point_ = nullptr;
  setManConsistent(false);
  if (!manikin) return;
  first_point_ = manikin->find<BodyPoint>(first_point_name_);
  second_point_ = manikin->find<BodyPoint>(second_point_name_);
  setManConsistent(first_point_ && second_point_);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
