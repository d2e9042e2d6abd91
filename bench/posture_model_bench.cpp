// A probability-based posture model in the solver callback: evaluate plus
// evaluateGradient over every covered degree of freedom, beside a bare Boost
// pchip evaluation (value and derivative) of the same functions at the same
// relative values, so that the difference is the model's own cost (relative
// values from the degrees of freedom, clamping, costs, the gradient map).
//
// Bodies: the installation's model "auto" on the standard body Man (read
// from its definition file), a third of the way from each optimum towards
// alternating limits; and a chain of 20 three-angle joints (60 posture degrees of freedom,
// about as many as a whole-body model covers), one function of 7 points per
// angle.  With step:1 every iteration first changes one angle, as a solver
// step does.
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

// Boost 1.74's pchip.hpp calls isnan unqualified.
using std::isnan;

#include <boost/math/interpolators/pchip.hpp>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_models/posture_model.h"
#include "ngkernel/common_code/posture_models/probability_based_posture_model.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/inner_model/simple_body_part.h"
#include "ngkernel/model_foundation/inner_model/simple_joint.h"
#include "ngkernel/model_foundation/inner_model/start_body_part.h"
#include "ngkernel/model_foundation/manikin/basic_manikin.h"

namespace {

using NSCommonCode::ProbabilityBasedPostureModel;
using namespace NSModelFoundation;

constexpr int kJoints = 20;

// p = erf(|r| 1.645 / sqrt 2) at r = -1, -2/3, ..., 1, forced to 1 at the
// ends: the shape of a function made from a published range.
ProbabilityBasedPostureModel::Points Function() {
  ProbabilityBasedPostureModel::Points points;
  for (int k = -3; k <= 3; ++k) {
    const double r = k / 3.0;
    const double p = std::abs(k) == 3 ? 1.0 : std::erf(std::abs(r) * 1.645 / std::sqrt(2.0));
    points.push_back({r, p});
  }
  return points;
}

struct Fixture {
  Fixture() {
    bench_support::UseRepositoryInstallation(std::string(KORVEL_SOURCE_DIR) +
                                             "/bench/posture_model_bench.cpp");
    auto posture = [](const std::string& name, double value) {
      return DOFDefinition{name, DegreeOfFreedom::kPosture, -2.0, 2.5, value};
    };
    auto* start = new StartBodyPart(
        "STE", std::vector<DOFDefinition>{posture("tx", 0), posture("ty", 0), posture("tz", 0)});
    CompoundBodyPart::Children children{start};
    SimpleBodyPart* holder = start;
    model = std::make_unique<ProbabilityBasedPostureModel>("bench");
    for (int i = 0; i < kJoints; ++i) {
      const std::string n = std::to_string(i);
      auto* joint = new SimpleJoint(
          *holder, "J" + n,
          {posture("J" + n + "x", 0.4), posture("J" + n + "y", -0.7), posture("J" + n + "z", 1.3)},
          0, 1, 2);
      auto* part = new SimpleBodyPart("P" + n, {}, joint);
      children.push_back(part);
      holder = part;
      for (const char* axis : {"x", "y", "z"}) {
        model->setProbFunction("J" + n + axis, Function(), 0.1 * (i % 5) - 0.2);
      }
    }
    manikin = std::make_unique<BasicManikin>("Chain", "Body", children);
    for (auto it = manikin->begin<DegreeOfFreedom>(); it != manikin->end<DegreeOfFreedom>(); ++it) {
      if (it->getType() == DegreeOfFreedom::kPosture && it->getName()[0] == 'J') dofs.insert(*it);
    }
  }
  std::unique_ptr<ProbabilityBasedPostureModel> model;
  std::unique_ptr<BasicManikin> manikin;
  DOFSet dofs;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_ModelEvaluateAndGradient(benchmark::State& state) {
  Fixture& f = TheFixture();
  const bool step = state.range(0) != 0;
  DegreeOfFreedom moved = *f.dofs.begin();
  double sign = 1.0;
  for (auto _ : state) {
    if (step) {
      moved.setCurrentValue(moved.getCurrentValue() + sign * 1e-3);
      sign = -sign;
    }
    benchmark::DoNotOptimize(f.model->evaluate(*f.manikin));
    auto gradient = f.model->evaluateGradient(*f.manikin, f.dofs);
    benchmark::DoNotOptimize(gradient);
  }
  state.counters["dofs"] = static_cast<double>(f.dofs.size());
}
BENCHMARK(BM_ModelEvaluateAndGradient)->ArgName("step")->Arg(0)->Arg(1);

// Boost pchip with the same points and end slopes (taken from the model's
// coefficients), evaluated at the same relative values.
void BarePchip(benchmark::State& state, const ProbabilityBasedPostureModel& model,
               const DOFSet& dofs) {
  std::vector<boost::math::interpolators::pchip<std::vector<double>>> functions;
  std::vector<double> relative;
  for (const DegreeOfFreedom& dof : dofs) {
    const auto& entry = model.getEntries().at(dof.getName());
    std::vector<double> x, y;
    for (const auto& p : entry.points) {
      x.push_back(p.relDofVal);
      y.push_back(p.funcVal);
    }
    const double h0 = x[1] - x[0], hn = x.back() - x[x.size() - 2];
    const double m0 = entry.coefficients.front().y() / h0;
    const Vector4d& last = entry.coefficients.back();
    const double mn = (last.y() + 2 * last.z() + 3 * last.w()) / hn;
    functions.emplace_back(std::move(x), std::move(y), m0, mn);
    double lower, upper;
    dof.getLimits(lower, upper);
    const double v = dof.getCurrentValue(), o = entry.optAngle;
    relative.push_back(v < o ? (v - o) / (o - lower) : (v - o) / (upper - o));
  }
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t k = 0; k < functions.size(); ++k) {
      sum += functions[k](relative[k]) + functions[k].prime(relative[k]);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["dofs"] = static_cast<double>(functions.size());
}

void BM_BarePchip(benchmark::State& state) {
  Fixture& f = TheFixture();
  BarePchip(state, *f.model, f.dofs);
}
BENCHMARK(BM_BarePchip);

// A model of the installation ("auto" unless named) on Man: his bare
// definition, or with `whole` the whole manikin a study makes of him, his
// centres of gravity included (the standing model prices where his weight
// rests over his heels).
struct ManFixture {
  explicit ManFixture(const char* name = "auto", bool whole = false) {
    TheFixture();  // points the kernel at the repository's installation first
    if (whole) {
      manikin = std::make_unique<NSKorvel::KorvelManikin>("M", "Man");
    } else {
      NSModelFoundation::ModelFile file(std::string(KORVEL_SOURCE_DIR) +
                                        "/runtime/model_definition/Man.def");
      manikin.reset(dynamic_cast<BasicManikin*>(file.create(nullptr)));
    }
    model = dynamic_cast<ProbabilityBasedPostureModel*>(NSCommonCode::PostureModel::find(name));
    int k = 0;
    for (const auto& [name, entry] : model->getEntries()) {
      DegreeOfFreedom& dof = manikin->getInnerModel().findRef<DegreeOfFreedom>(name);
      double lower = 0, upper = 0;
      dof.getLimits(lower, upper);
      const double o = entry.optAngle;
      dof.setCurrentValue(o + (++k % 2 ? (upper - o) : (lower - o)) / 3.0);
      dofs.insert(dof);
    }
  }
  std::unique_ptr<BasicManikin> manikin;
  ProbabilityBasedPostureModel* model = nullptr;
  DOFSet dofs;
};

ManFixture& TheManFixture() {
  static ManFixture fixture;
  return fixture;
}

void BM_AutoOnMan(benchmark::State& state) {
  ManFixture& f = TheManFixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.model->evaluate(*f.manikin));
    auto gradient = f.model->evaluateGradient(*f.manikin, f.dofs);
    benchmark::DoNotOptimize(gradient);
  }
  state.counters["dofs"] = static_cast<double>(f.dofs.size());
}
BENCHMARK(BM_AutoOnMan);

// The standing model on Man as the solver calls it (evaluate and the dense
// gradient over every covered degree of freedom), with its line leans
// (lean:1) and with its joint functions alone (lean:0): the leans' share.
void BM_StehOnMan(benchmark::State& state) {
  // Kept to the process's end and never destroyed: the manikin's body
  // measures unregister themselves from the kernel's own statics, which the
  // exit may already have taken down.
  static ManFixture& f = *new ManFixture("steh", true);
  static const std::unique_ptr<ProbabilityBasedPostureModel> joints_only = [] {
    auto m = std::make_unique<ProbabilityBasedPostureModel>("joints");
    for (const auto& [name, entry] : f.model->getEntries())
      m->setProbFunction(name, entry.points, entry.optAngle);
    return m;
  }();
  ProbabilityBasedPostureModel& model = state.range(0) ? *f.model : *joints_only;
  const std::vector<DegreeOfFreedom> list(f.dofs.begin(), f.dofs.end());
  std::vector<double> gradient(list.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(model.evaluate(*f.manikin));
    std::fill(gradient.begin(), gradient.end(), 0.0);
    model.addDenseGradient(*f.manikin, list, f.dofs, gradient.data());
    benchmark::DoNotOptimize(gradient.data());
  }
  state.counters["leans"] = static_cast<double>(model.getLineLeans().size());
}
BENCHMARK(BM_StehOnMan)->ArgName("lean")->Arg(0)->Arg(1);

void BM_BarePchipAutoOnMan(benchmark::State& state) {
  ManFixture& f = TheManFixture();
  BarePchip(state, *f.model, f.dofs);
}
BENCHMARK(BM_BarePchipAutoOnMan);

}  // namespace
