#include "ngkernel/common_code/posture_prediction/restrictions/dof_replacement_restriction.h"

#include <iostream>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::IModelNode;
using NSModelFoundation::Modifiable;
using NSModelFoundation::OModelNode;

namespace {
const char* const kSource = "DOFReplacementRestriction";
}  // namespace

DOFReplacementRestriction::DOFReplacementRestriction() : Restriction("", ""), Modifiable(1) {}

DOFReplacementRestriction::DOFReplacementRestriction(const IModelNode& node)
    : Restriction(node.getBaseClassNode("Restriction"), "", ""), Modifiable(1) {}

DOFReplacementRestriction::DOFReplacementRestriction(const DOFReplacementRestriction& other) =
    default;

DOFReplacementRestriction::~DOFReplacementRestriction() = default;

void DOFReplacementRestriction::save(OModelNode& node, OModelNode::SaveType type,
                                     bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  Restriction::save(own, OModelNode::BaseClass, qualified);
}

void DOFReplacementRestriction::restore(const IModelNode& node) {
  Restriction::restore(node.getBaseClassNode("Restriction"));
  replaced_dofs_.clear();
}

DOFSet DOFReplacementRestriction::getInfluencingDOFs() const { return DOFSet{getDOF(0)}; }

DOFSet DOFReplacementRestriction::getFixedDOFs() const { return getReplacedDOFs(); }

DOFSet DOFReplacementRestriction::getReplacedDOFs() const {
  return DOFSet(replaced_dofs_.begin(), replaced_dofs_.end());
}

void DOFReplacementRestriction::applyFixedDOFs() { setCurrentValue(0, 0.0); }

Restriction* DOFReplacementRestriction::clone() const {
  std::cout << "Method DOFReplacementRestriction::clone not yet implemented in file "
               "DOFReplacementRestriction, line 108"
            << std::endl;
  return nullptr;
}

bool DOFReplacementRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const DOFReplacementRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  const int by_name = getDOFName(0).compare(o->getDOFName(0));
  if (by_name != 0) return by_name < 0;
  return lessBySerial(other);
}

std::vector<double> DOFReplacementRestriction::checkedValues(double x) const {
  std::vector<double> values = calcReplacedDOFValues(x);
  if (values.size() != replaced_dofs_.size()) {
    throw PosturePredictionException(kSource, __LINE__, 2, "");
  }
  return values;
}

void DOFReplacementRestriction::setCurrentValue(int index, double x) {
  // The replacement is clamped before it is mapped, so that the replaced
  // degrees of freedom always hold the values of the replacement's own
  // value (the clamping order of Modifiable: upper limit first).
  double lower = 0.0, upper = 0.0;
  getLimits(index, lower, upper);
  double clamped = x;
  if (clamped > upper) {
    clamped = upper;
  } else if (clamped < lower) {
    clamped = lower;
  }
  const std::vector<double> values = checkedValues(clamped);
  for (std::size_t i = 0; i < replaced_dofs_.size(); ++i) {
    replaced_dofs_[i].setCurrentValue(values[i]);
  }
  Modifiable::setCurrentValue(index, clamped);
}

GradientMap DOFReplacementRestriction::getReplacedDOFDerivatives() const {
  const std::vector<double> derivatives = calcReplacedDOFDerivatives(getCurrentValue(0));
  if (derivatives.size() != replaced_dofs_.size()) {
    throw PosturePredictionException(kSource, __LINE__, 2, "");
  }
  GradientMap result;
  for (std::size_t i = 0; i < replaced_dofs_.size(); ++i) {
    result.emplace(replaced_dofs_[i], derivatives[i]);
  }
  return result;
}

void DOFReplacementRestriction::setReplacementInfo(
    const std::vector<DegreeOfFreedom>& replaced_dofs, const std::pair<double, double>& limits) {
  replaced_dofs_ = replaced_dofs;
  replacement_limits_ = limits;
  std::string name = "DOFReplacement";
  for (const DegreeOfFreedom& dof : replaced_dofs_) name += "-" + dof.getName();
  setDOFName(0, name);
  setDOFType(0, DegreeOfFreedom::kPosture);
  setLimits(0, limits.first, limits.second);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
