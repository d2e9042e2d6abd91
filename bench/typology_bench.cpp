// Body measures from leading measures on the installed USA tables: 0, 1, 2
// and 3 leading measures given by value, beside the plain row of the middle
// type.  The counter "rows" is the number of table rows read per request.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "bench/bench_support.h"
#include "ngkernel/common_code/anthropometry/typology.h"
#include "ngkernel/common_code/anthropometry/typology_info.h"

namespace {

using NSKorvel::MeasureMap;
using NSKorvel::Typology;
using LM = Typology::LeadingMeasure;

// The repository's installation and a private temporary directory, set
// before anything of the kernel starts.
struct Environment {
  Environment() { bench_support::UseRepositoryInstallation(__FILE__); }
} g_environment;

Typology& Usa() {
  static Typology typology = [] {
    Typology t("Man");
    t.setNationAndAgeGroup("USA", "18-70", 0);
    return t;
  }();
  return typology;
}

void Report(benchmark::State& state, long rows_before) {
  state.counters["rows"] = benchmark::Counter(
      static_cast<double>(Usa().getRowsRead() - rows_before) / state.iterations());
}

void BM_MiddleTypeRow(benchmark::State& state) {
  Typology& t = Usa();
  const long before = t.getRowsRead();
  for (auto _ : state) benchmark::DoNotOptimize(t.getMeasuresOfType("322", 2012));
  Report(state, before);
}
BENCHMARK(BM_MiddleTypeRow)->Unit(benchmark::kMicrosecond);

// Leading measures between the classes (none hits a row), free by `free`:
// bit 0 KPH, bit 1 TU, bit 2 STL.
void BM_LeadingMeasures(benchmark::State& state) {
  Typology& t = Usa();
  const int free = static_cast<int>(state.range(0));
  const LM kph = free & 1 ? LM(0, 1781.3) : LM(0, 4, -1.0);
  const LM tu = free & 2 ? LM(1, 987.6) : LM(1, 2, -1.0);
  const LM stl = free & 4 ? LM(2, 921.4) : LM(2, 2, -1.0);
  Typology::TypologyInfo info;
  const long before = t.getRowsRead();
  for (auto _ : state) benchmark::DoNotOptimize(t.getBodyMeasures(kph, tu, stl, 2012, info));
  Report(state, before);
}
// 0 free; 1 free (KPH); 2 free (TU and STL; KPH and TU); 3 free.
BENCHMARK(BM_LeadingMeasures)
    ->Arg(0)
    ->Arg(1)
    ->Arg(6)
    ->Arg(3)
    ->Arg(7)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
