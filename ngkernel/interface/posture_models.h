// The object-interface facades of posture models: the statistical models of
// preferred joint angles that posture prediction optimises against.  The
// models are registered kernel objects (the posture-model registry owns
// them), so every handle here is non-owning and stays valid while its model
// stays registered.
#ifndef KORVEL_NGKERNEL_INTERFACE_POSTURE_MODELS_H
#define KORVEL_NGKERNEL_INTERFACE_POSTURE_MODELS_H

#include <string>
#include <vector>

#include "ngkernel/common_code/ergonomics/force_based_posture_model.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/posture_model_h30.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/common_code/posture_models/user_defined_posture_model.h"
#include "ngkernel/interface/facade.h"

namespace NSKorvel {
namespace NSInterface {

class Manikin;

// Base of every posture-model handle.
class IPostureModel {
 public:
  IPostureModel(NSCommonCode::PostureModel* model, bool undestroyable)
      : posture_model_(model, undestroyable) {}
  IPostureModel(const IPostureModel&) = default;
  IPostureModel& operator=(const IPostureModel&) = default;
  virtual ~IPostureModel() = default;

  NSCommonCode::PostureModel* getObject() const { return posture_model_.get(); }
  bool isValid() const { return posture_model_.get() != nullptr; }

  // The registered model of that name (loaded on first use); a facade
  // without model for a name no model has.
  static IPostureModel find(const std::string& name);
  // Names of the registered models, and of the pre-adjustment postures, in
  // name order.
  static std::vector<std::string> getPostureModels();
  static std::vector<std::string> getPreAdjustmentPostures();
  // Whether the name is listed as a user-defined model.
  static bool isUserDefinedPostureModel(const std::string& name);
  // Whether the model is a user-defined one (kernel exceptions pass as
  // they are).
  bool isUserDefinedPostureModel() const;
  // The operations below need a facade holding a model.
  void setNeutralPosture(Manikin& manikin) const;
  double getOptimalAngle(const std::string& dofName) const;

 private:
  FacadeRef<NSCommonCode::PostureModel> posture_model_;
};

// A model of one probability function per degree of freedom.
class IProbabilityBasedPostureModel : public IPostureModel {
 public:
  IProbabilityBasedPostureModel(NSCommonCode::ProbabilityBasedPostureModel* model,
                                bool undestroyable)
      : IPostureModel(model, false), probability_model_(model, undestroyable) {}
  // The model of `model` when it is probability based, else none (the
  // base level keeps `model`'s model).
  explicit IProbabilityBasedPostureModel(const IPostureModel& model)
      : IPostureModel(model),
        probability_model_(
            dynamic_cast<NSCommonCode::ProbabilityBasedPostureModel*>(model.getObject()), false) {}
  IProbabilityBasedPostureModel(const IProbabilityBasedPostureModel&) = default;
  IProbabilityBasedPostureModel& operator=(const IProbabilityBasedPostureModel&) = default;
  ~IProbabilityBasedPostureModel() override = default;

  NSCommonCode::ProbabilityBasedPostureModel* getObject() const { return probability_model_.get(); }
  bool isValid() const { return probability_model_.get() != nullptr; }

  // The optimal value (radians for angles) of the named degree of freedom
  // from the model's own table; 40003 for a name the model does not hold.
  double getOptimalAngle(const std::string& dofName) const;
  // The model's probability function of the degree of freedom at its
  // current value in the manikin (kernel exceptions pass as they are).
  double evalProbabilityFunction(const Manikin& manikin, const std::string& dofName) const;

 private:
  FacadeRef<NSCommonCode::ProbabilityBasedPostureModel> probability_model_;
};

// A model rating a posture by the loads on the joints.
class IForceBasedPostureModel : public IPostureModel {
 public:
  IForceBasedPostureModel(NSCommonCode::ForceBasedPostureModel* model, bool undestroyable)
      : IPostureModel(model, false), force_model_(model, undestroyable) {}
  explicit IForceBasedPostureModel(const IPostureModel& model)
      : IPostureModel(model),
        force_model_(dynamic_cast<NSCommonCode::ForceBasedPostureModel*>(model.getObject()),
                     false) {}
  IForceBasedPostureModel(const IForceBasedPostureModel&) = default;
  IForceBasedPostureModel& operator=(const IForceBasedPostureModel&) = default;
  ~IForceBasedPostureModel() override = default;

  NSCommonCode::ForceBasedPostureModel* getObject() const { return force_model_.get(); }
  bool isValid() const { return force_model_.get() != nullptr; }

  // The value that the posture "0g" stores for the named degree of freedom:
  // 40004 when no "0g" is listed (whatever the name), 40003 for a name
  // that "0g" does not store.
  double getOptimalAngle(const std::string& dofName) const;

 private:
  FacadeRef<NSCommonCode::ForceBasedPostureModel> force_model_;
};

// A probability-based model blended from two others by the H30 value.
class IPostureModelH30 : public IProbabilityBasedPostureModel {
 public:
  IPostureModelH30(NSCommonCode::PostureModelH30* model, bool undestroyable)
      : IProbabilityBasedPostureModel(model, false), h30_model_(model, undestroyable) {}
  IPostureModelH30(const IPostureModelH30&) = default;
  // The model of that name when it is an H30 model, else a facade whose
  // levels all hold none.
  static IPostureModelH30 getInstance(const std::string& name);
  IPostureModelH30& operator=(const IPostureModelH30&) = default;
  ~IPostureModelH30() override = default;

  NSCommonCode::PostureModelH30* getObject() const { return h30_model_.get(); }
  bool isValid() const { return h30_model_.get() != nullptr; }

  // Sets the value and recomputes the model.  A value outside the model's
  // limits (40006) or a failing blend changes nothing.
  void setH30Value(double value);
  double getH30Value() const;
  // The lowest and the highest H30 value the model accepts.
  void getLimits(double& lower, double& upper) const;

 private:
  FacadeRef<NSCommonCode::PostureModelH30> h30_model_;
};

// A probability-based model derived at run time from another one and edited.
class IUserDefinedPostureModel : public IProbabilityBasedPostureModel {
 public:
  IUserDefinedPostureModel(NSCommonCode::UserDefinedPostureModel* model, bool undestroyable)
      : IProbabilityBasedPostureModel(model, false), user_model_(model, undestroyable) {}
  explicit IUserDefinedPostureModel(const IPostureModel& model)
      : IProbabilityBasedPostureModel(model),
        user_model_(dynamic_cast<NSCommonCode::UserDefinedPostureModel*>(model.getObject()),
                    false) {}
  IUserDefinedPostureModel(const IUserDefinedPostureModel&) = default;
  IUserDefinedPostureModel& operator=(const IUserDefinedPostureModel&) = default;
  ~IUserDefinedPostureModel() override = default;

  NSCommonCode::UserDefinedPostureModel* getObject() const { return user_model_.get(); }
  bool isValid() const { return user_model_.get() != nullptr; }

  // Sets the optimal value of one degree of freedom; 40003 for a name the
  // model does not hold.
  void setOptimalAngle(const std::string& dofName, double value);
  // The model's functions and optima become those of `base`'s kernel model
  // (the name stays) and base's name is remembered.  A handle holding no
  // model: 90018, nothing changed.
  void setBaseModel(IProbabilityBasedPostureModel& base);
  // The name of the model the data came from last.
  const std::string& getBaseModelName() const;

 private:
  FacadeRef<NSCommonCode::UserDefinedPostureModel> user_model_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_POSTURE_MODELS_H
