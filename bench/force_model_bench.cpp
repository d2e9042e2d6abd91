// The force-based posture model "kraft" on the Man (test strength files of
// ngkernel/common_code/ergonomics/tests/man_force_installation.h, with its
// stand-in mass; the installation ships no strength data yet, so the
// absolute figures are those of these stand-in files).
//
// (a) ForcePrediction/cache:{1,0}: the seated reach of seated_reach.h in ms
//     per posture with the strength files' parse cache on and off.  The
//     final postures of both ways are compared bit for bit (an error is
//     reported when they differ); "file reads" counts the strength files
//     read per posture.
// (b) Gradient vs GradientWithChecker: evaluateGradient of the model over
//     the degrees of freedom of the prediction's variables (about those of
//     the reach), without and with the central-difference checker (the
//     tolerance set so high that it reports nothing): the checker's cost is
//     the difference.
// (c) StandingLoad/comfort:{1,0}: the Man standing upright with both feet
//     held where they stand ("FUL_3_6", "FUR_3_6") and the right hand
//     ("HAR_0_1") holding 200 mm forward and 100 mm up under a downward
//     50 N, with the force-based model (comfort on) and without a posture
//     model (comfort off, the peer); "code" is the prediction's result code
//     and "evaluations" the model's evaluations per posture.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ngkernel/common_code/ergonomics/force_analysis.h"
#include "ngkernel/common_code/ergonomics/tests/man_force_installation.h"
#include "ngkernel/common_code/ergonomics/tests/seated_reach.h"
#include "ngkernel/common_code/posture_prediction/posture_prediction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/equilibration_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/fixed_point_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
// The stand-in mass definition is made of the registered test volumes.
#include "testsupport/mass_test_doubles.h"

namespace {

using ergonomics_testing::SeatedReach;
using NSKorvel::ForceAnalysis;

// The stand-in mass (a box on the pelvis), as in the prediction test: the
// installation's sliced-skin masses make every evaluation several times
// slower.
struct Setup {
  Setup() { NSCommonCode::PostureModel::resetRegistry(); }
  ergonomics_testing::ManForceInstallation installation{false};
};

Setup& setup() {
  static Setup* s = new Setup;
  return *s;
}

// The final posture of the last reach of each way.
std::vector<double> g_postures[2];

void ForcePrediction(benchmark::State& state) {
  setup();
  const bool cache = state.range(0) != 0;
  ForceAnalysis::setParseCacheEnabled(cache);
  const long reads = ForceAnalysis::getFileReadCount();
  long postures = 0;
  std::streambuf* out = std::cout.rdbuf();
  std::ostringstream quiet;
  for (auto _ : state) {
    state.PauseTiming();
    SeatedReach reach;
    std::cout.rdbuf(quiet.rdbuf());
    state.ResumeTiming();
    const SeatedReach::Result result = reach.run();
    state.PauseTiming();
    std::cout.rdbuf(out);
    quiet.str("");
    g_postures[cache ? 1 : 0] = result.posture;
    ++postures;
    state.ResumeTiming();
  }
  ForceAnalysis::setParseCacheEnabled(true);
  state.counters["file reads"] = static_cast<double>(ForceAnalysis::getFileReadCount() - reads) /
                                 static_cast<double>(postures);
  if (!g_postures[0].empty() && !g_postures[1].empty() && g_postures[0] != g_postures[1]) {
    state.SkipWithError("the postures with and without the parse cache differ");
  }
}
BENCHMARK(ForcePrediction)
    ->ArgName("cache")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A reach's model over the seated posture with coefficients on the support
// forces, and the degrees of freedom the prediction varies.
struct GradientCase {
  GradientCase() {
    std::vector<NSCommonCode::NSPosturePrediction::Restriction*> all;
    for (auto& r : reach.task) all.push_back(&r);
    equilibration =
        std::make_unique<NSCommonCode::NSPosturePrediction::EquilibrationRestriction>(all);
    equilibration->updateManRef(reach.man.get());
    for (int i = 0; i < equilibration->getNumDOFs(); ++i)
      equilibration->setCurrentValue(i, 5.0 + 10.0 * i);
    for (auto& r : reach.task) {
      for (const auto& d : r.getInfluencingDOFs()) dofs.insert(d);
    }
    for (const auto& d : equilibration->getDOFs()) dofs.insert(d);
    reach.kraft->readParameters();
    reach.kraft->collectForceCouplings(reach.task);
  }
  Setup& installation = setup();  // before the reach: the kernel reads it
  SeatedReach reach;
  std::unique_ptr<NSCommonCode::NSPosturePrediction::EquilibrationRestriction> equilibration;
  NSModelFoundation::DOFSet dofs;
};

void RunGradient(benchmark::State& state, const char* tolerance) {
  GradientCase c;
  setup().installation.setParam("bw", "ForceBasedPostureModel.DerivativeCheckerEpsRelError",
                                tolerance);
  c.reach.kraft->readParameters();
  const long before = c.reach.kraft->getEvaluationCount();
  for (auto _ : state)
    benchmark::DoNotOptimize(c.reach.kraft->evaluateGradient(*c.reach.man, c.dofs));
  state.counters["degrees of freedom"] = static_cast<double>(c.dofs.size());
  state.counters["evaluations per gradient"] =
      static_cast<double>(c.reach.kraft->getEvaluationCount() - before) /
      static_cast<double>(state.iterations());
  setup().installation.setParam("bw", "ForceBasedPostureModel.DerivativeCheckerEpsRelError",
                                "-1.0");
}

void Gradient(benchmark::State& state) { RunGradient(state, "-1.0"); }
void GradientWithChecker(benchmark::State& state) { RunGradient(state, "1e300"); }
BENCHMARK(Gradient)->Unit(benchmark::kMillisecond);
BENCHMARK(GradientWithChecker)->Unit(benchmark::kMillisecond);

void StandingLoad(benchmark::State& state) {
  using namespace NSCommonCode::NSPosturePrediction;
  setup();
  const bool comfort = state.range(0) != 0;
  int code = -1;
  long evaluations = 0, postures = 0;
  std::streambuf* out = std::cout.rdbuf();
  std::ostringstream quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto man = ergonomics_testing::ManForceInstallation::makeMan();
    RestrSet task;
    task.setManikin(man.get());
    for (const char* foot : {"FUL_3_6", "FUR_3_6"}) {
      task.addRestriction(new FixedPointRestriction(foot, man->getWorldCoordinates(foot)));
    }
    auto* hand = new FixedPointRestriction(
        "HAR_0_1", man->getWorldCoordinates("HAR_0_1") + Vector3d(200, 0, 100));
    hand->setTolerance(1.0);
    task.addRestriction(hand);
    task.addRestriction(new ForceCouplingRestriction(
        "HAR_0_1", "", ForceCouplingDefinition(Vector3d(0, 0, -1), 50.0)));
    auto* kraft = dynamic_cast<NSCommonCode::ForceBasedPostureModel*>(
        NSCommonCode::PostureModel::find("kraft"));
    if (kraft == nullptr) {
      state.SkipWithError("\"kraft\" is not a force-based model");
      break;
    }
    kraft->readParameters();
    kraft->collectForceCouplings(task);
    const long before = kraft->getEvaluationCount();
    std::cout.rdbuf(quiet.rdbuf());
    state.ResumeTiming();
    PosturePrediction prediction(&task, comfort ? kraft : nullptr);
    prediction.enablePreadjustment(false);
    code = prediction.computeCompletePosture();
    state.PauseTiming();
    std::cout.rdbuf(out);
    quiet.str("");
    evaluations += kraft->getEvaluationCount() - before;
    ++postures;
    state.ResumeTiming();
  }
  state.counters["code"] = code;
  state.counters["evaluations"] =
      static_cast<double>(evaluations) / static_cast<double>(postures > 0 ? postures : 1);
}
BENCHMARK(StandingLoad)
    ->ArgName("comfort")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
