// Shared pieces of the posture-model tests: an installation whose
// "POSTURE_MODELS" is a private directory, model-file texts of
// probability-based models, and a posture model that is not probability
// based.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_TESTS_POSTURE_MODEL_TEST_SUPPORT_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_TESTS_POSTURE_MODEL_TEST_SUPPORT_H

#include <cmath>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/sanitizer.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/model_foundation/base_mechanisms/io/i_model_node.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/register_storable.h"
#include "ngkernel/model_foundation/inner_model/inner_model.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/scoped_env.h"

#if KORVEL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace posture_model_testing {

// One function of a model file: name, optimal angle in degrees, points.
struct DofText {
  std::string name;
  double opt_degrees;
  std::vector<std::pair<double, double>> points;
};

inline std::string Number(double value) {
  std::ostringstream out;
  out.precision(17);
  out << value;
  return out.str();
}

// The model-file text of a probability-based model.
inline std::string ProbabilityModelFile(const std::string& name, const std::vector<DofText>& dofs) {
  std::string body = "<MProbabilityBasedPostureModel><BPostureModel Name=\"" + name + "\"/>";
  for (const DofText& dof : dofs) {
    body += "<MDOFInfo Name=\"" + dof.name + "\" OptAngle=\"" + Number(dof.opt_degrees) + "\">";
    for (const auto& point : dof.points) {
      body += "<MItem RelDofVal=\"" + Number(point.first) + "\" FuncVal=\"" + Number(point.second) +
              "\"/>";
    }
    body += "</MDOFInfo>";
  }
  body += "</MProbabilityBasedPostureModel>";
  return "<KORVELModelNode><VersionInfoNode VERSION=\"0\" REVISION=\"0\" PATCHLVL=\"0\"/>" + body +
         "</KORVELModelNode>";
}

// An installation (runtime/ for messages, parameters and definitions)
// whose "POSTURE_MODELS" is the private directory models(); the registry
// starts and ends empty, "FileAccess" and "Errors" are logged.
class PostureModelInstallation {
 public:
  PostureModelInstallation()
      : installation_(
            ini_.write("korvelng.ini", "RUNTIME \"" + korvel_test::SourceDir() +
                                           "/runtime\"\n"
                                           "ERR_MSG \"$RUNTIME/msg\"\n"
                                           "MODEL_DEFINITION \"$RUNTIME/model_definition\"\n"
                                           "NUMERICAL_PARAMS \"$RUNTIME/numerical_params\"\n"
                                           "POSTURE_MODELS \"" +
                                           models_.path() + "\"\n")) {
    installation_.temp().write("LogLevels", "FileAccess YES\nFailedFileAccess YES\nErrors YES\n");
    NSCommonCode::PostureModel::resetRegistry();
    NSModelFoundation::NumericalParamFile::resetCache();
  }
  ~PostureModelInstallation() { NSCommonCode::PostureModel::resetRegistry(); }

  const korvel_test::TempDir& models() const { return models_; }

 private:
  korvel_test::TempDir ini_;
  korvel_test::TempDir models_;
  korvel_test::KernelInstallation installation_;
};

// An installation that stays until the process ends, for the tests of what
// the registry deletes at exit; the leak checker does not report it.
inline PostureModelInstallation* InstallationKeptToExit() {
#if KORVEL_ASAN
  __lsan::ScopedDisabler disabler;
#endif
  return new PostureModelInstallation();
}

// A posture model that is not probability based: optimum 0 for the listed
// degrees of freedom, the sum of squared values as objective.  Counts the
// destructions of all its objects.
class TestPostureModel : public NSCommonCode::PostureModel {
 public:
  TestPostureModel(const std::string& name, std::vector<std::string> dofs)
      : PostureModel(name), dofs_(std::move(dofs)) {}
  TestPostureModel(const NSModelFoundation::IModelNode& node, const std::string& context)
      : PostureModel(node.getBaseClassNode("PostureModel"), context) {}
  ~TestPostureModel() override { ++destroyed; }

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& context) {
    return new TestPostureModel(node, context);
  }
  std::string getClassNameForObject() const override { return "TestPostureModel"; }
  void save(NSModelFoundation::OModelNode&, NSModelFoundation::OModelNode::SaveType,
            bool) const override {}
  void restore(const NSModelFoundation::IModelNode&) override {}

  void setNeutralPosture(BasicManikin&, const DOFSet& dofs) override {
    for (const auto& dof : dofs) {
      if (covers(dof.getName())) dof.setCurrentValue(0.0);
    }
  }
  void setNeutralPosture(BasicManikin& manikin) override {
    for (const std::string& name : dofs_) {
      if (auto* dof = manikin.getInnerModel().find<NSModelFoundation::DegreeOfFreedom>(name))
        dof->setCurrentValue(0.0);
    }
  }
  double getOptimalAngle(const std::string&) const override { return 0.0; }
  double evaluate(const BasicManikin& manikin) override {
    double sum = 0.0;
    for (const std::string& name : dofs_) {
      if (auto* dof = manikin.getInnerModel().find<NSModelFoundation::DegreeOfFreedom>(name))
        sum += dof->getCurrentValue() * dof->getCurrentValue();
    }
    return sum;
  }
  Gradient evaluateGradient(const BasicManikin&, const DOFSet& dofs) override {
    Gradient gradient;
    for (const auto& dof : dofs) {
      if (covers(dof.getName())) gradient[dof] = 2.0 * dof.getCurrentValue();
    }
    return gradient;
  }

  inline static int destroyed = 0;

 private:
  bool covers(const std::string& name) const {
    for (const std::string& dof : dofs_) {
      if (dof == name) return true;
    }
    return false;
  }
  std::vector<std::string> dofs_;
};

inline const NSModelFoundation::RegisterStorable kRegisterTestPostureModel(
    "TestPostureModel", &TestPostureModel::create, typeid(TestPostureModel));

}  // namespace posture_model_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_MODELS_TESTS_POSTURE_MODEL_TEST_SUPPORT_H
