#include "ngkernel/interface/posture_models.h"

#include "ngkernel/interface/manikin.h"

namespace NSKorvel {
namespace NSInterface {

// ---- IPostureModel ----

IPostureModel IPostureModel::find(const std::string& name) {
  return guarded([&] { return IPostureModel(NSCommonCode::PostureModel::find(name), false); });
}

std::vector<std::string> IPostureModel::getPostureModels() {
  return guarded([] { return NSCommonCode::PostureModel::getPostureModels(); });
}

std::vector<std::string> IPostureModel::getPreAdjustmentPostures() {
  return guarded([] { return NSCommonCode::PostureModel::getPreAdjustmentPostures(); });
}

bool IPostureModel::isUserDefinedPostureModel(const std::string& name) {
  return guarded([&] { return NSCommonCode::PostureModel::isUserDefinedPostureModel(name); });
}

bool IPostureModel::isUserDefinedPostureModel() const {
  return dynamic_cast<const NSCommonCode::UserDefinedPostureModel*>(posture_model_.get()) !=
         nullptr;
}

void IPostureModel::setNeutralPosture(Manikin& manikin) const {
  guarded([&] { posture_model_.get()->setNeutralPosture(*manikin.getObject()); });
}

double IPostureModel::getOptimalAngle(const std::string& dofName) const {
  return guarded([&] { return posture_model_.get()->getOptimalAngle(dofName); });
}

// ---- IProbabilityBasedPostureModel ----

double IProbabilityBasedPostureModel::evalProbabilityFunction(const Manikin& manikin,
                                                              const std::string& dofName) const {
  return probability_model_.get()->evalProbabilityFunction(*manikin.getObject(), dofName);
}

double IProbabilityBasedPostureModel::getOptimalAngle(const std::string& dofName) const {
  return guarded([&] { return probability_model_.get()->getOptimalAngle(dofName); });
}

// ---- IForceBasedPostureModel ----

double IForceBasedPostureModel::getOptimalAngle(const std::string& dofName) const {
  return guarded([&] { return force_model_.get()->getOptimalAngle(dofName); });
}

// ---- IPostureModelH30 ----

IPostureModelH30 IPostureModelH30::getInstance(const std::string& name) {
  return guarded([&] {
    return IPostureModelH30(
        dynamic_cast<NSCommonCode::PostureModelH30*>(NSCommonCode::PostureModel::find(name)),
        false);
  });
}

void IPostureModelH30::setH30Value(double value) {
  guarded([&] { h30_model_.get()->setH30Value(value); });
}

double IPostureModelH30::getH30Value() const {
  return guarded([&] { return h30_model_.get()->getH30Value(); });
}

void IPostureModelH30::getLimits(double& lower, double& upper) const {
  guarded([&] { h30_model_.get()->getLimits(lower, upper); });
}

// ---- IUserDefinedPostureModel ----

void IUserDefinedPostureModel::setOptimalAngle(const std::string& dofName, double value) {
  guarded([&] { user_model_.get()->setOptimalAngle(dofName, value); });
}

void IUserDefinedPostureModel::setBaseModel(IProbabilityBasedPostureModel& base) {
  NSCommonCode::ProbabilityBasedPostureModel* model = base.getObject();
  if (model == nullptr) {
    throw InterfaceException(InterfaceException::INVALID_POSTURE_MODEL, "invalid posture model");
  }
  guarded([&] { user_model_.get()->setBaseModel(*model); });
}

const std::string& IUserDefinedPostureModel::getBaseModelName() const {
  return guarded([&]() -> const std::string& { return user_model_.get()->getBaseModelName(); });
}

}  // namespace NSInterface
}  // namespace NSKorvel
