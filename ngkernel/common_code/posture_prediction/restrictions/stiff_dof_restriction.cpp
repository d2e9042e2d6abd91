#include "ngkernel/common_code/posture_prediction/restrictions/stiff_dof_restriction.h"

#include <cmath>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

namespace {
const char* const kSource = "StiffDOFRestriction";

const NSModelFoundation::RegisterStorable kRegister(StiffDOFRestriction::getClassName(),
                                                    &StiffDOFRestriction::create,
                                                    typeid(StiffDOFRestriction));
}  // namespace

StiffDOFRestriction::StiffDOFRestriction(const std::string& dof_name, double value)
    : Restriction("", ""), value_(value), dof_name_(dof_name) {
  setManConsistent(false);
}

StiffDOFRestriction::StiffDOFRestriction(const IModelNode& node, const std::string&)
    : Restriction(node.getBaseClassNode("Restriction"), "", ""),
      value_(node.getDoubleAttribute("Value")),
      dof_name_(node.getStringAttribute("Name")) {
  setManConsistent(false);
}

StiffDOFRestriction::~StiffDOFRestriction() = default;

NSModelFoundation::Storable* StiffDOFRestriction::create(const IModelNode& node,
                                                         const std::string& name) {
  return new StiffDOFRestriction(node, name);
}

void StiffDOFRestriction::save(OModelNode& node, OModelNode::SaveType type, bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  Restriction::save(own, OModelNode::BaseClass, qualified);
  own.setAttribute("Value", value_);
  own.setAttribute("Name", dof_name_);
}

void StiffDOFRestriction::restore(const IModelNode& node) {
  // Everything is read before anything changes.
  const IModelNode base = node.getBaseClassNode("Restriction");
  const double value = node.getDoubleAttribute("Value");
  const std::string name = node.getStringAttribute("Name");
  Restriction::restore(base);
  value_ = value;
  dof_name_ = name;
  bound_ = false;
  setManConsistent(false);
}

const DegreeOfFreedom& StiffDOFRestriction::boundDOF(int line) const {
  if (!bound_) throw PosturePredictionException(kSource, line, 1, dof_name_);
  return dof_;
}

DOFSet StiffDOFRestriction::getFixedDOFs() const { return DOFSet{boundDOF(__LINE__)}; }

void StiffDOFRestriction::applyFixedDOFs() { boundDOF(__LINE__).setCurrentValue(value_); }

bool StiffDOFRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const StiffDOFRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  const int by_name = dof_name_.compare(o->dof_name_);
  if (by_name != 0) return by_name < 0;
  // NaN (from a file) after every number, so that sorted sets stay ordered.
  const bool nan = std::isnan(value_);
  const bool other_nan = std::isnan(o->value_);
  if (nan != other_nan) return other_nan;
  if (!nan && value_ != o->value_) return value_ < o->value_;
  return lessBySerial(other);
}

void StiffDOFRestriction::updateManRef(NSModelFoundation::BasicManikin* manikin) {
  Restriction::updateManRef(manikin);
  bound_ = false;
  if (manikin) {
    // A qualifier that names no attached object finds nothing, as any
    // other unknown name.
    DegreeOfFreedom* found = nullptr;
    try {
      found = manikin->find<DegreeOfFreedom>(dof_name_);
    } catch (const BasicManikinException&) {
      found = nullptr;
    }
    if (found) {
      dof_ = *found;
      bound_ = true;
    }
  }
  setManConsistent(bound_);
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
