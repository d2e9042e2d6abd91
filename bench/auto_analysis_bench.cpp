// The automatic analysis of 10 manikins x 5 tasks with every kind this
// library builds switched on (coordinates of every point, two joints,
// distances, angles, restrictions, header): the recording of the 50 runs
// and the merging and writing of the results, as CSV, in ms per batch.  The
// postures are set directly (one joint moved per run), not computed.  Run
// with KORVEL_ROOT set to the repository (the library reads korvel.ini at
// load).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "misc/report/analysis_reports.h"
#include "misc/report/auto_analysis.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Setup {
  Setup() {
    KV_SetGetStringFunc([](const char* name) { return name; });
    if (KVS_Init() != KVSERR_OK) return;
    if (korvel_test::CreateTypologyManikin("Bench", &id) != KVSERR_OK) id = 0;
    if (id != 0) KVS_SetActiveManikin(id);
    if (id != 0) KVS_MapName2Id(id, MPM_JOINT, "GSR", &joint);
    char templ[] = "/tmp/korvel-autoana-bench-XXXXXX";
    dir = mkdtemp(templ) ? templ : "/tmp";
  }
  korvel_test::StandardBodyInstallation installation;
  long id = 0;
  long joint = 0;
  std::string dir;
};

Setup& S() {
  static Setup* setup = new Setup;
  return *setup;
}

// Runs the batch up to the results; false when a call failed.
bool RecordBatch(const std::string& out) {
  KV_AutoAnaClear();
  KV_AutoAnaSetTxtOutputFormat("Excel");
  KV_AutoAnaSetFilename(out.c_str(), KV_AUTOANA_OUTPUT_FILE);
  KV_AutoAnaUseHeader();
  KV_AutoAnaUseRestrictions();
  KV_AutoAnaUseAngles();
  KV_AutoAnaDefineDistance("a", "b");
  KV_AutoAnaUseAllBP("COORDINATES_SKELETONPOINT");
  KV_AutoAnaAddBP("JOINTANGLES", "GSR");
  KV_AutoAnaAddBP("JOINTANGLES", "GELR");
  tDistanceEntry distances[2] = {
      {const_cast<char*>("d1"), const_cast<char*>("A"), const_cast<char*>("B"), 10, 1, 2, 3},
      {const_cast<char*>("d2"), const_cast<char*>("C"), const_cast<char*>("D"), 20, 4, 5, 6}};
  tDistanceList list{2, distances};
  KV_SetDistanceValues(&list);
  for (int m = 1; m <= 10; ++m) {
    const std::string data_set = "Manikin" + std::to_string(m);
    KV_AutoAnaSetFilename(data_set.c_str(), DST_BODYMEAS);
    for (int t = 1; t <= 5; ++t) {
      const std::string task = "Task" + std::to_string(t);
      KV_AutoAnaSetFilename(task.c_str(), DST_TASK);
      t3DAngle angles = {0, 0, 5.0 * t + m};
      KVS_MoveJoint(S().id, S().joint, &angles, AM_ABSOLUTE);
      if (KV_AutoAnaRunAll(m, t, t % 2) != 0) return false;
    }
  }
  return true;
}

void BM_AutoAnalysisRecord(benchmark::State& state) {
  if (S().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  const std::string out = S().dir + "/batch";
  for (auto _ : state)
    if (!RecordBatch(out)) state.SkipWithError("run failed");
  KV_AutoAnaClear();
}
BENCHMARK(BM_AutoAnalysisRecord)->Unit(benchmark::kMillisecond);

void BM_AutoAnalysisMergeAndWrite(benchmark::State& state) {
  if (S().id == 0) {
    state.SkipWithError("no manikin");
    return;
  }
  const std::string out = S().dir + "/batch";
  for (auto _ : state) {
    state.PauseTiming();
    const bool recorded = RecordBatch(out);
    state.ResumeTiming();
    if (!recorded || KV_AutoAnaGenResults() != 0) state.SkipWithError("batch failed");
  }
  KV_AutoAnaClear();
}
BENCHMARK(BM_AutoAnalysisMergeAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
