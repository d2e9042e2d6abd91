// The force-based posture model on the Man with test strength files
// (man_force_installation.h): its gradient against central differences of
// its value for every assess function with and without damping, the edge
// cases of the value, the gradient and the derivative checker, the joint
// filter and factors, the relative joint loads, the neutral posture, and
// the parse cache of the strength files.
#include "ngkernel/common_code/ergonomics/force_based_posture_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/ergonomics/force_analysis.h"
#include "ngkernel/common_code/ergonomics/tests/man_force_installation.h"
#include "ngkernel/common_code/posture_models/posture_model_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/equilibration_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/restr_set.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/inner_model/joint.h"
#include "ngkernel/model_foundation/manikin/posture.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"
#include "testsupport/finite_diff.h"
#include "testsupport/xml_document.h"

namespace KORVEL_UNITY_ID {

using NSCommonCode::ForceBasedPostureModel;
using NSCommonCode::NSPosturePrediction::EquilibrationRestriction;
using NSCommonCode::NSPosturePrediction::ForceCouplingDefinition;
using NSCommonCode::NSPosturePrediction::ForceCouplingRestriction;
using NSCommonCode::NSPosturePrediction::RestrSet;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;
using NSModelFoundation::Joint;

// Degrees of freedom moved by the tests: legs, trunk, right arm.
const char* const kMoved[] = {"GHUR-z", "GHUL-y", "GKNR-y", "GLL-z",  "GBB-y",
                              "GSR-y",  "GSR-z",  "GELR-y", "GHAR-y", "GSPR-z"};

long ErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const NSModelFoundation::BaseException& e) {
    return e.getErrorNum();
  }
  return 0;
}

// Standard output of `f`.
std::string Printed(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  return testing::internal::GetCapturedStdout();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ForceBasedPostureModelTest : public ::testing::Test {
 protected:
  ForceBasedPostureModelTest() : man_(ergonomics_testing::ManForceInstallation::makeMan()) {
    task_.setManikin(man_.get());
  }

  ForceBasedPostureModel& model() {
    if (!model_) model_ = std::make_unique<ForceBasedPostureModel>("kraft");
    return *model_;
  }
  void set(const std::string& name, const std::string& value) {
    installation_.setParam("bw", "ForceBasedPostureModel." + name, value);
    if (model_) model_->readParameters();
  }
  const DegreeOfFreedom& dof(const std::string& name) {
    return *man_->getInnerModel().find<DegreeOfFreedom>(name);
  }
  // A downward constant 50 N at the right hand, and variable support forces
  // along the world axes at both heels with their coefficients.
  void addCouplings() {
    task_.addRestriction(new ForceCouplingRestriction(
        "HAR_0_1", "", ForceCouplingDefinition(Vector3d(0, 0, -1), 50.0)));
    task_.addRestriction(new ForceCouplingRestriction("FUL_3_6", "", ForceCouplingDefinition(1)));
    task_.addRestriction(new ForceCouplingRestriction("FUR_3_6", "", ForceCouplingDefinition(1)));
    std::vector<NSCommonCode::NSPosturePrediction::Restriction*> all;
    for (auto& r : task_) all.push_back(&r);
    equilibration_ = std::make_unique<EquilibrationRestriction>(all);
    equilibration_->updateManRef(man_.get());
    for (int i = 0; i < equilibration_->getNumDOFs(); ++i) {
      equilibration_->setCurrentValue(i, 5.0 + 10.0 * i);
    }
    model().collectForceCouplings(task_);
  }
  DOFSet forceDOFs() const {
    DOFSet out;
    if (!equilibration_) return out;
    for (const auto& d : equilibration_->getDOFs()) out.insert(d);
    return out;
  }
  // Every moved degree of freedom at a seeded point of its middle range.
  void seededPosture(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.2, 0.8);
    for (const char* name : kMoved) {
      double lo = 0.0, hi = 0.0;
      dof(name).getLimits(lo, hi);
      dof(name).setCurrentValue(lo + unit(random) * (hi - lo));
    }
  }
  DOFSet movedDOFs() {
    DOFSet out = forceDOFs();
    for (const char* name : kMoved) out.insert(dof(name));
    return out;
  }

  ergonomics_testing::ManForceInstallation installation_;
  std::unique_ptr<NSKorvel::KorvelManikin> man_;
  RestrSet task_;
  std::unique_ptr<EquilibrationRestriction> equilibration_;
  std::unique_ptr<ForceBasedPostureModel> model_;
  std::unique_ptr<NSKorvel::KorvelManikin> other;
  NSKorvel::KorvelManikin* other_() {
    if (!other) other = ergonomics_testing::ManForceInstallation::makeMan("Other");
    return other.get();
  }
};

// The analytic gradient against central differences of evaluate on 20
// seeded postures, each assess function with damping on and off.
TEST_F(ForceBasedPostureModelTest, GradientAgreesWithCentralDifferences) {
  addCouplings();
  std::mt19937 random(20261217);
  korvel_test::FiniteDiffOptions options;
  options.rel_tol = 1e-5;
  const DOFSet dofs = movedDOFs();
  for (int k = 0; k < 20; ++k) {
    const int assess = k % 4;
    const bool damping = (k / 4) % 2 == 0;
    set("AssessFunction", std::to_string(assess));
    set("DampingFactor", damping ? "0.1" : "0");
    seededPosture(random);
    // The model's lines are kept off the output; the comparisons are
    // reported after.
    std::vector<testing::AssertionResult> checks;
    double total = 0.0;
    Printed([&] {
      const auto gradient = model().evaluateGradient(*man_, dofs);
      for (const DegreeOfFreedom& d : dofs) {
        const auto it = gradient.find(d);
        const double analytic = it != gradient.end() ? it->second : 0.0;
        total += std::fabs(analytic);
        // The value is quadratic in a force coefficient (newtons): a step of
        // 1 N keeps the quotient's rounding (the value is of order 1e10)
        // below the tolerance.
        options.step = d.getType() == DegreeOfFreedom::kEquilibration ? 1.0 : 1e-4;
        checks.push_back(korvel_test::MatchesCentralDifference(
            {analytic},
            [&](double t) {
              d.setCurrentValue(t);
              return std::vector<double>{model().evaluate(*man_)};
            },
            d.getCurrentValue(), d.getName() + " assess " + std::to_string(assess), options));
      }
    });
    for (const auto& check : checks) {
      EXPECT_TRUE(check) << "posture " << k << (damping ? " with damping" : "");
    }
    EXPECT_GT(total, 0.0) << "posture " << k;
  }
}

TEST_F(ForceBasedPostureModelTest, ValueEdgeCases) {
  addCouplings();
  std::mt19937 random(7);
  seededPosture(random);
  std::set<std::string> jointNames;
  for (auto it = man_->getInnerModel().begin<Joint>(); it != man_->getInnerModel().end<Joint>();
       ++it) {
    jointNames.insert(it->getName());
  }
  const int joints = static_cast<int>(jointNames.size());

  // An unknown assess function: damping only, one line per joint visited.
  set("AssessFunction", "4");
  double value = 0.0;
  std::string out = Printed([&] { value = model().evaluate(*man_); });
  ASSERT_GT(model().getJointsToIgnore().size(), 2u);
  EXPECT_EQ(Count(out, "*** Unknown assess function '4' for force based posture model\n"),
            joints - static_cast<int>(model().getJointsToIgnore().size()));
  double damping = 0.0;
  for (const auto* c : model().getForceCouplings()) damping += c->calcVariableForce().sqrlen();
  EXPECT_GT(damping, 0.0);
  EXPECT_DOUBLE_EQ(value, 0.1 * damping);
  // No damping factor: nothing, even with variable forces.
  set("DampingFactor", "0");
  Printed([&] { value = model().evaluate(*man_); });
  EXPECT_EQ(value, 0.0);
  set("DampingFactor", "-1");
  Printed([&] { value = model().evaluate(*man_); });
  EXPECT_EQ(value, 0.0);

  // Nothing enters: the damping term alone.
  set("AssessFunction", "1");
  set("UseRecedingMoments", "0");
  set("UseForcesMoments", "0");
  set("UseWeightMoments", "0");
  Printed([&] { value = model().evaluate(*man_); });
  EXPECT_EQ(value, 0.0);
  set("DampingFactor", "0.5");
  Printed([&] { value = model().evaluate(*man_); });
  EXPECT_DOUBLE_EQ(value, 0.5 * damping);
  set("DampingFactor", "0");

  // Receding moments only, assess function 2: without the maximal receding
  // moments every term is rf |R|^2; with them, a joint of |R| below 1e-5
  // adds nothing and the others |R|/m.
  set("UseRecedingMoments", "1");
  set("AssessFunction", "2");
  set("UseMaximalRecedingMoments", "0");
  NSKorvel::ForceAnalysis analysis(*man_, 0);
  double plain = 0.0, related = 0.0;
  for (auto it = man_->getInnerModel().begin<Joint>(); it != man_->getInnerModel().end<Joint>();
       ++it) {
    if (model().getJointsToIgnore().count(it->getName())) continue;
    const Vector3d r = analysis.getRecedingMoment(*it, false);
    plain += r.sqrlen();
    if (r.length() >= 1e-5) related += std::pow(r.length() / analysis.getMaximumMoment(*it, r), 2);
  }
  EXPECT_GT(plain, 0.0);
  Printed([&] { value = model().evaluate(*man_); });
  EXPECT_NEAR(value, plain, 1e-9 * plain);
  set("UseMaximalRecedingMoments", "1");
  Printed([&] { value = model().evaluate(*man_); });
  EXPECT_NEAR(value, related, 1e-9 * related);
}

TEST_F(ForceBasedPostureModelTest, JointFilterFactorsAndManikinChange) {
  // Default parameters: the all-joints factors of bw.par are 1.
  installation_.setParam("bw", "ForceBasedPostureModel.AllJoints.RecedingFactor", "2");
  installation_.setParam("bw", "ForceBasedPostureModel.GELL.RecedingFactor", "3");
  std::string out = Printed([&] { model().evaluate(*man_); });
  EXPECT_EQ(model().getRecedingFactors().at("GELL"), 3.0);
  EXPECT_EQ(model().getRecedingFactors().at("GELR"), 2.0);
  EXPECT_EQ(model().getLoadFactors().at("GELL"), 1.0);
  EXPECT_EQ(Count(out, "Using Receding Factor 2 for all Joints.\n"), 1);
  EXPECT_EQ(Count(out, "Using Receding Factor 3 for 'GELL'.\n"), 1);
  // The same manikin again, through the gradient: no factor line.
  out = Printed([&] { model().evaluateGradient(*man_, {dof("GELR-y")}); });
  EXPECT_EQ(Count(out, "Using "), 0);
  // Another manikin rebuilds filter and factors.
  auto second = ergonomics_testing::ManForceInstallation::makeMan("Second");
  out = Printed([&] { model().evaluateGradient(*second, {}); });
  EXPECT_EQ(Count(out, "Using Receding Factor 3 for 'GELL'.\n"), 1);
  // The filter: "GHZ", "GBRK" and the joints beyond the hands, not the
  // hands' own joints.
  const auto& ignored = model().getJointsToIgnore();
  EXPECT_TRUE(ignored.count("GHZ") && ignored.count("GBRK"));
  EXPECT_TRUE(ignored.count("GD1R") && ignored.count("GZ3L"));
  EXPECT_FALSE(ignored.count("GHAR") || ignored.count("GHAL") || ignored.count("GELR"));

  // No factor keys: every factor 1, nothing printed.
  for (const char* key :
       {"AllJoints.RecedingFactor", "AllJoints.LoadFactor", "GELL.RecedingFactor"}) {
    installation_.setParam("bw", std::string("ForceBasedPostureModel.") + key, "");
  }
  ForceBasedPostureModel fresh("fresh");
  out = Printed([&] { fresh.evaluate(*man_); });
  EXPECT_EQ(out.find("Using "), std::string::npos);
  for (const auto& entry : fresh.getRecedingFactors()) EXPECT_EQ(entry.second, 1.0);
  for (const auto& entry : fresh.getLoadFactors()) EXPECT_EQ(entry.second, 1.0);
}

TEST_F(ForceBasedPostureModelTest, GradientEdgeCasesAndTheChecker) {
  std::mt19937 random(11);
  seededPosture(random);
  set("AssessFunction", "0");
  set("DampingFactor", "0");
  // No coupling, no damping: a translation of the whole body moves no
  // moment and is absent.
  DOFSet dofs = {dof("GELR-y"), dof("GKNR-y"), dof("Translation-x")};
  auto gradient = model().evaluateGradient(*man_, dofs);
  EXPECT_EQ(gradient.count(dof("Translation-x")), 0u);
  EXPECT_EQ(gradient.count(dof("GELR-y")), 1u);
  // Damping on: every degree of freedom of the set, 0 without a coupling.
  set("DampingFactor", "0.1");
  gradient = model().evaluateGradient(*man_, dofs);
  EXPECT_EQ(gradient.size(), dofs.size());
  EXPECT_EQ(gradient.at(dof("Translation-x")), 0.0);

  // Tolerance -1: the checker evaluates nothing.
  const long before = model().getEvaluationCount();
  std::string out = Printed([&] { gradient = model().evaluateGradient(*man_, dofs); });
  EXPECT_EQ(model().getEvaluationCount(), before);
  EXPECT_EQ(out, "");
  // Tolerance 0: two evaluations per derivative, a report for each whose
  // relative difference is above 0 and whose value exceeds 1e-5.
  set("DerivativeCheckerEpsRelError", "0");
  out = Printed([&] { gradient = model().evaluateGradient(*man_, dofs); });
  EXPECT_EQ(model().getEvaluationCount(), before + 2 * static_cast<long>(gradient.size()));
  const std::regex report(
      "\\*\\*\\* ERROR in derivative checker \\(assess posture\\)  with (\\S+), currentValue = "
      "(\\S+)\n  value = (\\S+), checker = (\\S+)\n  difference = (\\S+), relDiff = (\\S+)\n");
  int reports = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), report), end; it != end; ++it) {
    ++reports;
    const DegreeOfFreedom& d = dof((*it)[1]);
    std::ostringstream degrees, value;
    degrees << d.getCurrentValue() * 180.0 / 3.14159265358979323846;
    value << gradient.at(d);
    EXPECT_EQ((*it)[2], degrees.str());
    EXPECT_EQ((*it)[3], value.str());
  }
  int large = 0;
  for (const auto& [d, v] : gradient) large += std::fabs(v) > 1e-5;
  EXPECT_GT(large, 0);
  EXPECT_EQ(reports, large);
  EXPECT_EQ(Count(out, "*** ERROR in derivative checker"), reports);
}

TEST_F(ForceBasedPostureModelTest, RelativeLoadsNeutralPostureAndOtherManikins) {
  addCouplings();
  std::mt19937 random(5);
  seededPosture(random);
  const auto loads = model().getRelativeJointLoads(*man_);
  std::map<std::string, double> byName;
  for (const auto& [joint, value] : loads) byName[joint->getName()] = value;
  // Every joint with data, the filtered ones too; none without.
  std::istringstream names(ergonomics_testing::ManForceInstallation::strengthJoints());
  std::string name;
  while (names >> name) EXPECT_EQ(byName.count(name), 1u) << name;
  EXPECT_EQ(byName.count("GELR"), 1u);
  EXPECT_EQ(byName.count("GD1R"), 0u);
  EXPECT_EQ(byName.at("GAUM"), 0.0);
  EXPECT_GT(byName.at("GELR"), 0.0);
  // Listed in the inner model's joint order.
  std::vector<const Joint*> order;
  for (auto it = man_->getInnerModel().begin<Joint>(); it != man_->getInnerModel().end<Joint>();
       ++it) {
    if (loads.count(&*it)) order.push_back(&*it);
  }
  std::vector<const Joint*> listed;
  for (const auto& entry : loads) listed.push_back(entry.first);
  EXPECT_EQ(listed, order);

  // The neutral posture is "0g" while the attribute is empty.
  model().setNeutralPosture(*man_);
  NSModelFoundation::Posture* zero = NSCommonCode::PostureModel::findPreAdjustmentPosture("0g");
  ASSERT_NE(zero, nullptr);
  for (const auto& [dofName, v] : zero->getValuesByName()) {
    if (const auto* d = man_->getInnerModel().find<DegreeOfFreedom>(dofName)) {
      EXPECT_EQ(d->getCurrentValue(), v) << dofName;
      EXPECT_EQ(model().getOptimalAngle(dofName), v);
    }
  }
  EXPECT_EQ(ErrorNumber([&] { model().getOptimalAngle("Nope-z"); }), 40003);
  man_->getAttrList().addAttribute(
      new NSModelFoundation::StringAttr(NSModelFoundation::kAttrPreadjustmentPosture, "nope"),
      true);
  EXPECT_EQ(ErrorNumber([&] { model().setNeutralPosture(*man_); }), 40004);

  // A manikin of another class: code 4 from every operation.
  std::unique_ptr<NSModelFoundation::BasicManikin> plain =
      NSModelFoundation::manikin_testing::MakeManikin();
  EXPECT_EQ(ErrorNumber([&] { model().evaluate(*plain); }), 40004);
  EXPECT_EQ(ErrorNumber([&] { model().evaluateGradient(*plain, {}); }), 40004);
  EXPECT_EQ(ErrorNumber([&] { model().getRelativeJointLoads(*plain); }), 40004);
  // Not saved or restored: one line each.
  korvel_test::XmlDocument node("<ForceBasedPostureModel/>");
  EXPECT_NE(Printed([&] {
              model().restore(node.root());
            }).find("Method ForceBasedPostureModel::restore not yet implemented in file "),
            std::string::npos);
}

// The parse cache: each strength file is read once until the parameter
// cache is reset, and values are the same bit for bit with and without it.
// Within a computation the evaluations of its manikin share one analysis:
// values and gradients bit for bit those of evaluations that build their
// own, over postures the solver would visit; another manikin, or the time
// after the computation, gets no shared analysis.
TEST_F(ForceBasedPostureModelTest, ComputationSharesOneAnalysisWithoutChangingResults) {
  addCouplings();
  const DOFSet dofs = movedDOFs();
  struct Sample {
    double value;
    NSCommonCode::PostureModel::Gradient gradient;
  };
  auto run = [&](bool shared) {
    std::mt19937 random(7);
    std::vector<Sample> out;
    ForceBasedPostureModel::ComputationScope scope(model(), shared ? *man_ : *other_());
    EXPECT_EQ(model().computationAnalysis(*man_) != nullptr, shared);
    Printed([&] {
      for (int k = 0; k < 8; ++k) {
        set("AssessFunction", std::to_string(k % 4));
        // Now and then the same posture twice, as the solver's line search
        // asks it: the kept outputs of the strength model are reused then.
        if (k % 3 != 2) seededPosture(random);
        out.push_back({model().evaluate(*man_), model().evaluateGradient(*man_, dofs)});
      }
    });
    return out;
  };
  const std::vector<Sample> shared = run(true);
  EXPECT_EQ(model().computationAnalysis(*man_), nullptr);
  const std::vector<Sample> own = run(false);
  ASSERT_EQ(shared.size(), own.size());
  for (std::size_t k = 0; k < own.size(); ++k) {
    EXPECT_EQ(shared[k].value, own[k].value) << k;
    EXPECT_EQ(shared[k].gradient, own[k].gradient) << k;
    EXPECT_GT(own[k].value, 0.0) << k;
  }
}

TEST_F(ForceBasedPostureModelTest, ParseCacheKeepsTheValues) {
  addCouplings();
  std::mt19937 random(3);
  seededPosture(random);
  set("AssessFunction", "3");
  const DOFSet dofs = movedDOFs();
  double cached = 0.0, uncached = 0.0;
  NSCommonCode::PostureModel::Gradient g1, g2;
  Printed([&] { cached = model().evaluate(*man_); });
  const long reads = NSKorvel::ForceAnalysis::getFileReadCount();
  Printed([&] {
    cached = model().evaluate(*man_);
    g1 = model().evaluateGradient(*man_, dofs);
  });
  EXPECT_EQ(NSKorvel::ForceAnalysis::getFileReadCount(), reads);
  NSModelFoundation::NumericalParamFile::resetCache();
  Printed([&] { model().evaluate(*man_); });
  EXPECT_EQ(NSKorvel::ForceAnalysis::getFileReadCount(), reads + 3);

  NSKorvel::ForceAnalysis::setParseCacheEnabled(false);
  Printed([&] {
    uncached = model().evaluate(*man_);
    g2 = model().evaluateGradient(*man_, dofs);
  });
  NSKorvel::ForceAnalysis::setParseCacheEnabled(true);
  EXPECT_EQ(NSKorvel::ForceAnalysis::getFileReadCount(), reads + 9);
  EXPECT_EQ(cached, uncached);
  EXPECT_EQ(g1, g2);
}

}  // namespace KORVEL_UNITY_ID
