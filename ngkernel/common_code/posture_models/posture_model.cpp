#include "ngkernel/common_code/posture_models/posture_model.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/manikin/posture.h"

namespace NSCommonCode {

using NSModelFoundation::MasterList;
using NSModelFoundation::Posture;

namespace {

// The registry's lists and the user-defined names.  A list is taken out of
// its holder before it is deleted, so that the destructors of the models it
// deletes find no list to clean up.
struct Registry {
  std::unique_ptr<MasterList<PostureModel>> models;
  std::unique_ptr<MasterList<Posture>> pre_adjustment;
  std::vector<std::string> user_defined;

  void clear() {
    std::unique_ptr<MasterList<PostureModel>> old_models = std::move(models);
    std::unique_ptr<MasterList<Posture>> old_postures = std::move(pre_adjustment);
    old_models.reset();
    old_postures.reset();
    user_defined.clear();
  }
  ~Registry() { clear(); }
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

PostureModel::PostureModel(const std::string& name) : Storable(name, "") {}

PostureModel::PostureModel(const NSModelFoundation::IModelNode& node, const std::string&)
    : Storable(node.getStringAttribute("Name"), "") {}

PostureModel::~PostureModel() {
  if (MasterList<PostureModel>* list = registry().models.get()) list->forget(getName(), this);
}

MasterList<PostureModel>& PostureModel::getPostureModelList() {
  Registry& r = registry();
  if (!r.models)
    r.models = std::make_unique<MasterList<PostureModel>>("POSTURE_MODELS", "PostureModels", ".pm");
  return *r.models;
}

MasterList<Posture>& PostureModel::getPreAdjustmentPostureList() {
  Registry& r = registry();
  if (!r.pre_adjustment)
    r.pre_adjustment =
        std::make_unique<MasterList<Posture>>("POSTURE_MODELS", "PreAdjustmentPostures", ".pap");
  return *r.pre_adjustment;
}

PostureModel* PostureModel::find(const std::string& name) {
  return getPostureModelList().get(name);
}

void PostureModel::registerPostureModel(const std::string& name, PostureModel* model) {
  getPostureModelList().registerObject(name, model);
}

void PostureModel::unregisterPostureModel(const std::string& name) {
  getPostureModelList().remove(name);
}

bool PostureModel::unregisterIfHeld(const std::string& name, const PostureModel* model) {
  MasterList<PostureModel>* list = registry().models.get();
  if (!list) return true;
  auto it = list->getEntries().find(name);
  if (it == list->getEntries().end() || !it->second.object) return true;
  if (it->second.object != model) return false;
  list->remove(name);
  return true;
}

std::vector<std::string> PostureModel::getPostureModels() {
  return getPostureModelList().getNames();
}

bool PostureModel::isUserDefinedPostureModel(const std::string& name) {
  const std::vector<std::string>& names = registry().user_defined;
  return std::find(names.begin(), names.end(), name) != names.end();
}

void PostureModel::registerUserDefinedPostureModel(const std::string& name) {
  if (!isUserDefinedPostureModel(name)) registry().user_defined.push_back(name);
}

void PostureModel::deregisterUserDefinedPostureModel(const std::string& name) {
  std::vector<std::string>& names = registry().user_defined;
  auto it = std::find(names.begin(), names.end(), name);
  if (it != names.end()) names.erase(it);
}

std::vector<std::string> PostureModel::getPreAdjustmentPostures() {
  return getPreAdjustmentPostureList().getNames();
}

Posture* PostureModel::findPreAdjustmentPosture(const std::string& name) {
  return getPreAdjustmentPostureList().get(name);
}

void PostureModel::resetRegistry() { registry().clear(); }

void PostureModel::addDenseGradient(const BasicManikin& manikin,
                                    const std::vector<NSModelFoundation::DegreeOfFreedom>& dofs,
                                    const DOFSet& set, double* out) {
  for (const auto& [dof, v] : evaluateGradient(manikin, set)) {
    auto it = std::lower_bound(dofs.begin(), dofs.end(), dof);
    if (it != dofs.end() && *it == dof) out[it - dofs.begin()] += v;
  }
}

}  // namespace NSCommonCode
