/*
 * Builds a posture model as an editable copy of another one, either directly from a base model or
 * from a model-file node through the factory registered at start-up. Only the base model's name is
 * kept, so later changes to that model arrive here only through setBaseModel.
 */
#include "ngkernel/common_code/posture_models/user_defined_posture_model.h"

#include <iostream>
#include <typeinfo>

#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"

namespace NSCommonCode {

using NSModelFoundation::IModelNode;

namespace {

const NSModelFoundation::RegisterStorable kRegister(UserDefinedPostureModel::getClassName(),
                                                    &UserDefinedPostureModel::create,
                                                    typeid(UserDefinedPostureModel));

// Callers pass their own __LINE__, so the message points at the unsupported method. It returns
// normally, so a caller of save or restore gets no error.
void unsupported(const char* operation, int line) {
  std::cout << "Method " << UserDefinedPostureModel::getClassName() << "::" << operation
            << " not yet implemented in file user_defined_posture_model.cpp, line " << line
            << std::endl;
}

}  // namespace

UserDefinedPostureModel::UserDefinedPostureModel(const std::string& name,
                                                 const ProbabilityBasedPostureModel& base)
    : ProbabilityBasedPostureModel(name, base), base_model_name_(base.getName()) {
  // Must come first: if it throws, the name is not yet among the user-defined ones, and this
  // destructor will not run to remove it.
  registerPostureModel(name, this);  // 60 leaves the registry as it was
  registerUserDefinedPostureModel(name);
}

UserDefinedPostureModel::UserDefinedPostureModel(const IModelNode& node, const std::string& context)
    : ProbabilityBasedPostureModel(node.getBaseClassNode("ProbabilityBasedPostureModel"), context),
      base_model_name_(node.getStringAttribute("BaseModelName")) {
  registerUserDefinedPostureModel(getName());
}

// The loop clears repeated entries: a name listed twice takes two passes.
UserDefinedPostureModel::~UserDefinedPostureModel() {
  // Another model registered under the name keeps its entry and its place
  // among the user-defined names.
  if (!unregisterIfHeld(getName(), this)) return;
  while (isUserDefinedPostureModel(getName())) deregisterUserDefinedPostureModel(getName());
}

NSModelFoundation::Storable* UserDefinedPostureModel::create(const IModelNode& node,
                                                             const std::string& context) {
  return new UserDefinedPostureModel(node, context);
}

void UserDefinedPostureModel::save(NSModelFoundation::OModelNode&,
                                   NSModelFoundation::OModelNode::SaveType, bool) const {
  unsupported("save", __LINE__);
}

void UserDefinedPostureModel::restore(const IModelNode&) { unsupported("restore", __LINE__); }

void UserDefinedPostureModel::setBaseModel(const ProbabilityBasedPostureModel& base) {
  // Assigns the base part only, so base_model_name_ has to be updated separately.
  ProbabilityBasedPostureModel::operator=(base);
  base_model_name_ = base.getName();
}

}  // namespace NSCommonCode
