// The standard Man built twice in one process, with the model-file reader
// keeping the storage forms that fitted and without (the peer): the second
// build reads its definition and other model files in their kept forms,
// without the failed readings of the other forms.  The counters give the
// first and the second build apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_file_cache.h"
#include "testsupport/standard_body_installation.h"

namespace {

using NSModelFoundation::ModelFile;

korvel_test::StandardBodyInstallation& installation() {
  static auto* i = new korvel_test::StandardBodyInstallation;
  return *i;
}

double BuildMs() {
  const auto start = std::chrono::steady_clock::now();
  auto manikin = std::make_unique<NSKorvel::KorvelManikin>("Bench", "Man");
  benchmark::DoNotOptimize(manikin.get());
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Argument: the files whose forms are kept (0: none, the reader as it was).
void BM_StandardManTwice(benchmark::State& state) {
  installation();
  double first = 0, second = 0;
  for (auto _ : state) {
    NSModelFoundation::setModelFileCache(static_cast<std::size_t>(state.range(0)));
    first += BuildMs();
    second += BuildMs();
  }
  state.counters["first ms"] = first / static_cast<double>(state.iterations());
  state.counters["second ms"] = second / static_cast<double>(state.iterations());
  NSModelFoundation::setModelFileCache(NSModelFoundation::kModelFileCacheSize);
}
BENCHMARK(BM_StandardManTwice)
    ->Arg(0)
    ->Arg(NSModelFoundation::kModelFileCacheSize)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
