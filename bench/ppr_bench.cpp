// One full refresh of the posture preference rating's windows on the
// standard Man (the ratings of the 24 joints, the regions and the body, the
// joints table, the seven charts and colour resources; no display, so no
// manikin colours), beside computeRatings alone.  Run with KORVEL_ROOT set
// to the repository.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/analysis/posturepreferencerating.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "graphic/bdm.h"
#include "korvel_source_dir.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  DM_ID korvel = 0;

  Scene() {
    if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
    korvel =
        DM_LoadDialog((std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg").c_str(), 0);
    if (!korvel || KV_InitEventHandling() != 0 || KVS_Init() != KVSERR_OK) std::abort();
    KV_SetGetStringFunc(KV_GetStringFromISA);
    if (korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK) std::abort();
    KVS_SetActiveManikin(man);
    if (KV_PPRInit() != 0 || !pprObject()) std::abort();
  }
};

Scene& S() {
  static Scene s;
  return s;
}

void BM_PprRefresh(benchmark::State& state) {
  S();
  for (auto _ : state) pprRefresh(false);
}
BENCHMARK(BM_PprRefresh)->Unit(benchmark::kMicrosecond);

void BM_ComputeRatings(benchmark::State& state) {
  PosturePreferenceRating* ppr = (S(), pprObject());
  for (auto _ : state) benchmark::DoNotOptimize(ppr->computeRatings(1, 1, 1));
}
BENCHMARK(BM_ComputeRatings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
