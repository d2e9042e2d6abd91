// The automatic analysis of 3 body-dimension data sets x 4 tasks (the
// standard Man of three body heights, tasks without restrictions) with the
// restriction report as CSV: once through the batch macro the window writes
// (written, then played by the macro player), once with the same loading,
// posture, per-combination and report calls made directly.  The
// difference is the macro's overhead for 12 combinations.  Run with
// KORVEL_ROOT set to the repository.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/analysis/kvauto.h"
#include "app/core/appcntxt.h"
#include "app/core/macroplay.h"
#include "app/posture/restriction.h"
#include "app/shell/autoanalysis.h"
#include "app/shell/automove.h"
#include "app/shell/datasetcmd.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Prepares the files and the manikin that both ways of running the batch share. Only a run through
// to the last line sets ok; after an early return both benchmarks skip.
struct Setup {
  Setup() {
    const char* root = std::getenv("KORVEL_ROOT");
    if (!root || !DM_Initialize(nullptr, nullptr, 0)) return;
    if (!DM_LoadDialog((std::string(root) + "/runtime/dialog/korvel.dlg").c_str(), 0)) return;
    KV_InitEventHandling();
    if (KVS_Init() != KVSERR_OK) return;
    char templ[] = "/tmp/korvel-autoana-macro-bench-XXXXXX";
    if (!mkdtemp(templ)) return;
    dir = templ;
    const long heights[3] = {TH_SHORT_BODY_HEIGHT, TH_MEDIUM_BODY_HEIGHT, TH_TALL_BODY_HEIGHT};
    // Saves one body-dimension file per height. The first two manikins are deleted once saved; the
    // third stays, and manikin holds its identifier when the loop ends.
    for (int k = 0; k < 3; ++k) {
      long id = 0;
      if (korvel_test::CreateTypologyManikin("Bench", &id, GENDER_MAN, heights[k]) != KVSERR_OK)
        return;
      const std::string file = dir + "/man" + std::to_string(k) + ".bdm";
      KVS_SaveDataSet(id, file.c_str(), DST_BODYMEAS);
      sets.push_back(AutoAnaDataSetRow{file, false, {}});
      if (k < 2) KVS_DeleteManikin(id);
      manikin = id;
    }
    KVS_SetActiveManikin(manikin);
    // All four task files are saved from the same unchanged manikin, so they differ in name only
    // and the combinations differ by body height.
    for (int k = 0; k < 4; ++k) {
      AutoAnaTaskRow t;
      t.file = dir + "/task" + std::to_string(k) + ".res";
      t.switches[4] = 0;
      KVS_SaveDataSet(manikin, t.file.c_str(), DST_TASK);
      tasks.push_back(t);
    }
    settings.report[3] = true;  // restrictions
    settings.outputRequested = true;
    settings.txtFormat = 6;
    settings.outputFile = dir + "/batch";
    settings.manikin = manikin;
    ok = true;
  }
  korvel_test::StandardBodyInstallation installation;
  std::string dir;
  long manikin = 0;
  std::vector<AutoAnaDataSetRow> sets;
  std::vector<AutoAnaTaskRow> tasks;
  AutoAnaMacroSettings settings;
  bool ok = false;
};

// Never deleted, so the installation stays in place until the process ends.
Setup& S() {
  static Setup* setup = new Setup;
  return *setup;
}

// Generating the text, writing the file and playing it all happen in here, so all three count as
// macro overhead.
bool ThroughTheMacro() {
  std::string text;
  if (KV_AutoMacroText(S().sets, S().tasks, S().settings, &text, nullptr) != 0) return false;
  const std::string path = S().dir + "/batch.tcl";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the player opens it.
  std::ofstream(path) << text;
  // Three data sets times four tasks give 12 records. The count catches a macro that plays without
  // error but leaves out combinations.
  return KV_MacroEvalFile(path.c_str()) == 0 && KV_AutoAnalysisRecordCount() == 12;
}

// Makes the batch's calls without a macro and applies the same test of 12 records, so a shortened
// run can't pass as a faster one.
bool Directly() {
  // Starts from an empty analysis, so that the final count covers this run alone and not earlier
  // iterations.
  KV_AutoAnalysisClear();
  KV_AutoAnalysisSetFilename(S().settings.outputFile.c_str(), -2);
  KV_AutoAnalysisSetTxtOutputFormat("Excel");
  KV_AutoAnalysisUseRestrictions();
  for (std::size_t i = 0; i < S().sets.size(); ++i) {
    const char* body = S().sets[i].file.c_str();
    // Body data is loaded in the outer loop and tasks in the inner one: 3 body loads and 12 task
    // loads per batch.
    if (KV_NGLoadDataSet(DST_BODYMEAS, body) != 0) return false;
    KV_AutoAnalysisSetFilename(body, DST_BODYMEAS);
    for (std::size_t j = 0; j < S().tasks.size(); ++j) {
      const char* task = S().tasks[j].file.c_str();
      if (KV_NGLoadDataSet(DST_TASK, task) != 0) return false;
      KV_AutoAnalysisSetFilename(task, DST_TASK);
      // Zero-initialised for every combination, so fields not set here are zero and nothing
      // carries over from the previous move.
      tAnimParam options{};
      options.forceMode = FB_ENABLED;
      options.selfPenetration = RESTR_INACTIVE;
      options.comfortOpt = COMFORT_OPT_ON;
      options.prepositionMode = PS_PREPOSITION_OFF;
      long diag = 0;
      // The order matters: restrictions are set up before the move, and the target distances are
      // updated after it, so the run below records the new posture.
      KV_InitRestrict();
      KV_AutoMove(S().manikin, &options, &diag, 0, 1, 1);
      KV_UpdateTargetDistances();
      // Data sets and tasks are numbered from 1 here: i = 2 and j = 3 are passed as 3 and 4.
      KV_AutoAnalysisRunAll(static_cast<int>(i + 1), static_cast<int>(j + 1));
    }
  }
  return KV_AutoAnalysisGenResults() == 0 && KV_AutoAnalysisRecordCount() == 12;
}

void BM_AutoAnalysisThroughTheMacro(benchmark::State& state) {
  // Calling S() here also builds the setup before the loop, which keeps it out of the timing.
  if (!S().ok) return state.SkipWithError("no installation (KORVEL_ROOT)");
  for (auto _ : state)
    if (!ThroughTheMacro()) state.SkipWithError("the batch failed");
  // The inverted rate gives the time of one iteration divided by 12, in seconds: a batch of 1.2 s
  // yields 0.1.
  state.counters["per_combination_ms"] = benchmark::Counter(
      12, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutoAnalysisThroughTheMacro)->Unit(benchmark::kMillisecond);

void BM_AutoAnalysisDirectCalls(benchmark::State& state) {
  if (!S().ok) return state.SkipWithError("no installation (KORVEL_ROOT)");
  for (auto _ : state)
    if (!Directly()) state.SkipWithError("the batch failed");
  // Computed as for the macro, so subtracting the two values gives the overhead of one
  // combination.
  state.counters["per_combination_ms"] = benchmark::Counter(
      12, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AutoAnalysisDirectCalls)->Unit(benchmark::kMillisecond);

}  // namespace
