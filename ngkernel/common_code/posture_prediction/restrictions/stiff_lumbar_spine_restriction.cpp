#include "ngkernel/common_code/posture_prediction/restrictions/stiff_lumbar_spine_restriction.h"

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/torso_angle_lumbar_curvature.h"
#include "ngkernel/common_code/posture_prediction/restrictions/value_order.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "ngkernel/model_foundation/manikin/basic_manikin_exception.h"

namespace NSKorvel {

using NSCommonCode::NSPosturePrediction::CompareValue;
using NSCommonCode::NSPosturePrediction::PosturePredictionException;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::IModelNode;
using NSModelFoundation::OModelNode;

namespace {
const char* const kSource = "StiffLumbarSpineRestriction";

const NSModelFoundation::RegisterStorable kRegister(StiffLumbarSpineRestriction::getClassName(),
                                                    &StiffLumbarSpineRestriction::create,
                                                    typeid(StiffLumbarSpineRestriction));

void ReadFixedDOFs(const IModelNode& node, std::vector<std::string>& names,
                   std::vector<double>& values) {
  for (const IModelNode& member : node.getMemberNodes("FixedDOFs")) {
    names.push_back(member.getStringAttribute("Name"));
    values.push_back(member.getDoubleAttribute("Value"));
  }
}
}  // namespace

StiffLumbarSpineRestriction::StiffLumbarSpineRestriction(
    const std::map<std::string, double>& fixed_dofs)
    : Restriction("", "") {
  for (const auto& entry : fixed_dofs) {
    names_.push_back(entry.first);
    values_.push_back(entry.second);
  }
  setManConsistent(false);
}

StiffLumbarSpineRestriction::StiffLumbarSpineRestriction(const IModelNode& node, const std::string&)
    : Restriction(node.getBaseClassNode("Restriction"), "", "") {
  ReadFixedDOFs(node, names_, values_);
  setManConsistent(false);
}

StiffLumbarSpineRestriction::~StiffLumbarSpineRestriction() = default;

NSModelFoundation::Storable* StiffLumbarSpineRestriction::create(const IModelNode& node,
                                                                 const std::string& name) {
  return new StiffLumbarSpineRestriction(node, name);
}

void StiffLumbarSpineRestriction::save(OModelNode& node, OModelNode::SaveType type,
                                       bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  Restriction::save(own, OModelNode::BaseClass, qualified);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    OModelNode member = own.createChild("FixedDOFs", OModelNode::Member);
    member.setAttribute("Name", names_[i]);
    member.setAttribute("Value", values_[i]);
  }
}

void StiffLumbarSpineRestriction::restore(const IModelNode& node) {
  // Everything is read before anything changes.
  const IModelNode base = node.getBaseClassNode("Restriction");
  std::vector<std::string> names;
  std::vector<double> values;
  ReadFixedDOFs(node, names, values);
  Restriction::restore(base);
  names_ = std::move(names);
  values_ = std::move(values);
  dofs_.clear();
  setManConsistent(false);
}

DOFSet StiffLumbarSpineRestriction::getInfluencingDOFs() const {
  if (dofs_.empty()) throw PosturePredictionException(kSource, __LINE__, 1, "");
  return DOFSet();
}

DOFSet StiffLumbarSpineRestriction::getFixedDOFs() const {
  if (dofs_.empty()) throw PosturePredictionException(kSource, __LINE__, 1, "");
  return DOFSet(dofs_.begin(), dofs_.end());
}

void StiffLumbarSpineRestriction::applyFixedDOFs() {
  if (dofs_.size() != names_.size()) throw PosturePredictionException(kSource, __LINE__, 1, "");
  for (std::size_t i = 0; i < dofs_.size(); ++i) dofs_[i].setCurrentValue(values_[i]);
}

bool StiffLumbarSpineRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const StiffLumbarSpineRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  if (names_.size() != o->names_.size()) return names_.size() < o->names_.size();
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const int by_name = names_[i].compare(o->names_[i]);
    if (by_name != 0) return by_name < 0;
    const int by_value = CompareValue(values_[i], o->values_[i]);
    if (by_value != 0) return by_value < 0;
  }
  return lessBySerial(other);
}

void StiffLumbarSpineRestriction::updateManRef(NSModelFoundation::BasicManikin* manikin) {
  Restriction::updateManRef(manikin);
  dofs_.clear();
  setManConsistent(false);
  if (!manikin) return;
  for (const std::string& name : names_) {
    DegreeOfFreedom* dof = nullptr;
    try {
      dof = manikin->find<DegreeOfFreedom>(name);
    } catch (const BasicManikinException&) {
      dof = nullptr;
    }
    if (!dof) return;
    dofs_.push_back(*dof);
  }
  setManConsistent(true);
}

std::set<std::string> StiffLumbarSpineRestriction::getRelevantDOFNames(
    NSModelFoundation::BasicManikin& manikin) {
  std::set<std::string> names;
  for (const auto& entry : TotalLumbarCurvatureGetDOFValues(manikin, 0.0)) {
    names.insert(entry.first);
  }
  return names;
}

}  // namespace NSKorvel
