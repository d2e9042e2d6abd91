// A probability-based posture model that the user derives at run time from
// another probability-based model (its base model) and then edits, e.g. its
// optimal angles.  It lives in memory only and is found through the
// posture-model registry under its own name like a model read from a file.
//
// Created from a name and a base model, it registers itself in the registry
// (which owns it from then on; ModelBaseException 60 when the name holds
// another model, and then nothing is registered) and among the user-defined
// names.  Its destructor takes the name out of both, unless the registry
// holds another model under the name; the base model is neither deleted nor
// unloaded.
//
// Model-file form (read only): "UserDefinedPostureModel" with the attribute
// "BaseModelName" and a base part "ProbabilityBasedPostureModel".  A model
// read so is registered by the registry that reads it, not by itself.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_USER_DEFINED_POSTURE_MODEL_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_USER_DEFINED_POSTURE_MODEL_H

#include <string>

#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"

namespace NSCommonCode {

class UserDefinedPostureModel : public ProbabilityBasedPostureModel {
 public:
  // A copy of the base model's functions under `name`, registered.
  UserDefinedPostureModel(const std::string& name, const ProbabilityBasedPostureModel& base);
  UserDefinedPostureModel(const NSModelFoundation::IModelNode& node, const std::string& context);
  ~UserDefinedPostureModel() override;

  static std::string getClassName() { return "UserDefinedPostureModel"; }
  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& context);
  std::string getClassNameForObject() const override { return getClassName(); }

  // Not supported: each writes a line on standard output and does nothing.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  void restore(const NSModelFoundation::IModelNode& node) override;

  // The functions and optima become a copy of `base`'s (those changed
  // before included); the model keeps its own name.
  void setBaseModel(const ProbabilityBasedPostureModel& base);
  const std::string& getBaseModelName() const { return base_model_name_; }

 private:
  std::string base_model_name_;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_USER_DEFINED_POSTURE_MODEL_H
