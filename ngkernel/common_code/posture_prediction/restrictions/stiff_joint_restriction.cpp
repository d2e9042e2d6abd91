#include "ngkernel/common_code/posture_prediction/restrictions/stiff_joint_restriction.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "ngkernel/common_code/posture_prediction/restrictions/value_order.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

using NSModelFoundation::IModelNode;
using NSModelFoundation::Joint;
using NSModelFoundation::OModelNode;

namespace {
const char* const kSource = "StiffJointRestriction";
const char* const kToleranceKey = "bw:StiffJointRestriction.Tolerance";
const char* const kBasePart = "BodyObjectDepRestriction-Joint-";

const NSModelFoundation::RegisterStorable kRegister(StiffJointRestriction::getClassName(),
                                                    &StiffJointRestriction::create,
                                                    typeid(StiffJointRestriction));

std::string ValueName(std::size_t i) { return "V" + std::to_string(i); }

// "ValueCount" values "V0", "V1", ... of the member "JointValues".  Each
// value must be there, so a count from a file cannot make more values than
// the file holds.
std::vector<double> ReadValues(const IModelNode& node) {
  const IModelNode member = node.getMemberNode("JointValues");
  const int count = member.getIntAttribute("ValueCount");
  std::vector<double> values;
  for (int i = 0; i < count; ++i) {
    values.push_back(member.getDoubleAttribute(ValueName(static_cast<std::size_t>(i))));
  }
  return values;
}

bool ReadFlag(const IModelNode& node) {
  return node.attributeExists("toBeUpdated") && node.getIntAttribute("toBeUpdated") != 0;
}
}  // namespace

StiffJointRestriction::StiffJointRestriction(const std::string& joint,
                                             const std::vector<double>& values)
    : BodyObjectDepRestriction(joint, kToleranceKey, ""), values_(values) {}

StiffJointRestriction::StiffJointRestriction(const IModelNode& node, const std::string&)
    : BodyObjectDepRestriction(node.getBaseClassNode(kBasePart), kToleranceKey, ""),
      values_(ReadValues(node)),
      to_be_updated_(ReadFlag(node)) {}

StiffJointRestriction::~StiffJointRestriction() = default;

NSModelFoundation::Storable* StiffJointRestriction::create(const IModelNode& node,
                                                           const std::string& name) {
  return new StiffJointRestriction(node, name);
}

void StiffJointRestriction::save(OModelNode& node, OModelNode::SaveType type,
                                 bool qualified) const {
  OModelNode own = node.createChild(getClassName(), type);
  BodyObjectDepRestriction::save(own, OModelNode::BaseClass, qualified);
  OModelNode member = own.createChild("JointValues", OModelNode::Member);
  member.setAttribute("ValueCount", static_cast<int>(values_.size()));
  for (std::size_t i = 0; i < values_.size(); ++i) member.setAttribute(ValueName(i), values_[i]);
  if (to_be_updated_) own.setAttribute("toBeUpdated", 1);
}

void StiffJointRestriction::restore(const IModelNode& node) {
  // Everything is read before anything changes.
  const IModelNode base = node.getBaseClassNode(kBasePart);
  std::vector<double> values = ReadValues(node);
  const bool flag = ReadFlag(node);
  BodyObjectDepRestriction::restore(base);
  values_ = std::move(values);
  to_be_updated_ = flag;
}

const Joint& StiffJointRestriction::checkedJoint(int line) const {
  const Joint* joint = getBodyObject();
  if (!joint) throw PosturePredictionException(kSource, line, 1, "");
  if (static_cast<std::size_t>(joint->getNumDOFs()) != values_.size()) {
    throw PosturePredictionException(kSource, line, 5, "");
  }
  return *joint;
}

DOFSet StiffJointRestriction::getFixedDOFs() const {
  const Joint* joint = getBodyObject();
  if (!joint) throw PosturePredictionException(kSource, __LINE__, 1, "");
  const std::vector<DegreeOfFreedom>& dofs = joint->getDOFs();
  return DOFSet(dofs.begin(), dofs.end());
}

void StiffJointRestriction::applyFixedDOFs() {
  const Joint& joint = checkedJoint(__LINE__);
  for (std::size_t i = 0; i < values_.size(); ++i)
    joint.getDOF(static_cast<int>(i)).setCurrentValue(values_[i]);
}

bool StiffJointRestriction::isFulfilled() const {
  const Joint& joint = checkedJoint(__LINE__);
  const double tolerance = getTolerance();
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (!(std::fabs(joint.getCurrentValue(static_cast<int>(i)) - values_[i]) <= tolerance)) {
      return false;
    }
  }
  return true;
}

bool StiffJointRestriction::lessThan(const Restriction& other) const {
  const auto* o = dynamic_cast<const StiffJointRestriction*>(&other);
  if (!o) return lessRestrOfDifferentTypes(other);
  const int by_name = compare(*o);
  if (by_name != 0) return by_name < 0;
  const std::size_t common = std::min(values_.size(), o->values_.size());
  for (std::size_t i = 0; i < common; ++i) {
    const int c = CompareValue(values_[i], o->values_[i]);
    if (c != 0) return c < 0;
  }
  // Value lists that agree over their common length: the shorter first.
  // Going to the creation serial here would not be an order ({1, 3} before
  // {1} before {1, 2} by creation, {1, 2} before {1, 3} by value).
  if (values_.size() != o->values_.size()) return values_.size() < o->values_.size();
  return lessBySerial(other);
}

void StiffJointRestriction::updateJointValues(const std::vector<double>& values) {
  values_ = values;
  notifyModified();
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
