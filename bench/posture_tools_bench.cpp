// The posture tools: one force-model computation on the standard Man
// (a force with its ellipsoid, a static job with the arm-weight term) and
// one inverse leg geometry of the SAE H-point template.  Time per call.
// Run with KORVEL_ROOT set to the repository (the library reads korvel.ini
// at load).
#include <benchmark/benchmark.h>

#include "misc/tools/force_model.h"
#include "misc/tools/sae_tools.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

void BM_BerechneKraft(benchmark::State& state) {
  korvel_test::StandardBodyInstallation installation;
  if (KVS_Init() != KVSERR_OK) {
    state.SkipWithError("KVS_Init failed");
    return;
  }
  long man = 0;
  if (korvel_test::CreateTypologyManikin("Bench", &man) != KVSERR_OK ||
      InitialisiereKraftmodul(man) != 0) {
    state.SkipWithError("no manikin or force model");
    KVS_End();
    return;
  }
  const double gravity[3] = {0, 0, -1}, direction[3] = {0.3, 0.5, -0.8};
  tKraftErgebnis result;
  for (auto _ : state) {
    int rc = BerechneKraft(man, 0, 35, 0, 1, gravity, KRAFT_TYPE_FORCE, direction, 0,
                           KRAFT_JOB_STATIC, 20, 2, 1, &result);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(result.acceptable);
  }
  KVS_End();
}
BENCHMARK(BM_BerechneKraft)->Unit(benchmark::kMicrosecond);

void BM_SAE_CalcAnglesFromLocations(benchmark::State& state) {
  const double pi = 3.141592653589793;
  t3DPoint knee, ankle, heel, ball;
  SAE_CalcLocationsFromAngles(25 * pi / 180, 95 * pi / 180, 120 * pi / 180, 95 * pi / 180, 0, 3000,
                              -350, 600, 456, 459.1, &knee, &ankle, &heel, &ball);
  double hip = 0, kn = 0;
  for (auto _ : state) {
    int rc = SAE_CalcAnglesFromLocations(3000, -350, 600, heel.x, heel.y, heel.z, 25 * pi / 180,
                                         95 * pi / 180, 456, 459.1, 135, 1.025, &hip, &kn);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(hip);
  }
}
BENCHMARK(BM_SAE_CalcAnglesFromLocations)->Unit(benchmark::kMicrosecond);

}  // namespace
