// The equilibration restriction in the solver callback of the force-based
// posture model: getValues, and getValues with getDerivatives over all its
// influencing degrees of freedom, on the fixture manikin "Fixture" (eight
// body-part centres of gravity, 21 posture degrees of freedom) with two
// variable support forces along the world axes at the toes and a constant
// force at the head (6 force coefficients).  Every iteration first changes
// one angle, as a solver step does, so that positions and derivative
// matrices are rebuilt.  No peer; the figure is reported only.
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/equilibration_bench_support.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/common_code/posture_prediction/restrictions/force_coupling_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/path_map.h"
#include "testsupport/mass_test_doubles.h"

namespace {

using NSCommonCode::NSPosturePrediction::ForceCouplingDefinition;
using NSCommonCode::NSPosturePrediction::ForceCouplingRestriction;

struct Setup {
  Setup() {
    // The fixture installation of the repository.
    bench_support::UseRepositoryInstallation(__FILE__);
    setenv("KORVELNG_INI_FILE",
           (std::string(KORVEL_SOURCE_DIR) + "/testsupport/installation/korvelng.ini").c_str(), 1);
    NSModelFoundation::PathMap::reset();
    manikin = std::make_unique<NSKorvel::KorvelManikin>("Bench", "Fixture");
    auto& couplings = equilibration.couplings;
    couplings.emplace_back(new ForceCouplingRestriction("LToe", "", ForceCouplingDefinition(1)));
    couplings.emplace_back(new ForceCouplingRestriction("RToe", "", ForceCouplingDefinition(1)));
    couplings.emplace_back(
        new ForceCouplingRestriction("Head", "", ForceCouplingDefinition(Vector3d(1, 0, 0), 20)));
    equilibration.bind(*manikin, "HipL-y");
  }

  std::unique_ptr<NSKorvel::KorvelManikin> manikin;
  equilibration_bench::Equilibration equilibration;
};

Setup& setup() {
  static Setup* s = new Setup;
  return *s;
}

void BM_EquilibrationValues(benchmark::State& state) {
  equilibration_bench::RunValues(state, setup().equilibration);
}
BENCHMARK(BM_EquilibrationValues)->Unit(benchmark::kMicrosecond);

void BM_EquilibrationValuesAndDerivatives(benchmark::State& state) {
  equilibration_bench::RunValuesAndDerivatives(state, setup().equilibration);
}
BENCHMARK(BM_EquilibrationValuesAndDerivatives)->Unit(benchmark::kMicrosecond);

}  // namespace
