// The dialog manager and the dialog access on a dialog of 20,100 objects
// (100 windows of 10 group boxes of 19 edit texts): ns per path lookup,
// string read and integer write, and the time to load the dialog file.
// There is no peer: the GUI makes these calls by the thousand per action.
#include <benchmark/benchmark.h>

#include <string>

#include "graphic/bdm.h"
#include "platform/dialog/dm.h"

namespace {

std::string MakeDialog() {
  std::string t = "<dialog name=\"BENCH\">\n";
  for (int w = 0; w < 100; ++w) {
    t += "<window name=\"W_" + std::to_string(w) + "\" width=\"80\" height=\"40\">\n";
    for (int g = 0; g < 10; ++g) {
      t += "<groupbox name=\"GB_" + std::to_string(g) + "\">\n";
      for (int e = 0; e < 19; ++e)
        t += "<edittext name=\"ET_" + std::to_string(e) + "\" content=\"  value " +
             std::to_string(e) + "  \" width=\"12\"/>\n";
      t += "</groupbox>\n";
    }
    t += "</window>\n";
  }
  return t + "</dialog>\n";
}

const std::string& Text() {
  static const std::string text = MakeDialog();
  return text;
}

// Loads the dialog once for the access benchmarks.
DM_ID Loaded() {
  static DM_ID dialog = [] {
    DM_Initialize(nullptr, nullptr, 0);
    return DM_LoadDialogText(Text().data(), Text().size(), "bench.dlg");
  }();
  return dialog;
}

void BM_LoadDialog(benchmark::State& state) {
  DM_ShutDown();
  for (auto _ : state) {
    DM_Initialize(nullptr, nullptr, 0);
    DM_ID d = DM_LoadDialogText(Text().data(), Text().size(), "bench.dlg");
    if (!d) state.SkipWithError("the dialog did not load");
    state.PauseTiming();
    DM_ShutDown();
    state.ResumeTiming();
  }
  state.counters["objects"] = 20100;
}
BENCHMARK(BM_LoadDialog)->Unit(benchmark::kMillisecond);

void BM_PathToID(benchmark::State& state) {
  if (!Loaded()) state.SkipWithError("the dialog did not load");
  int k = 0;
  static const char* const paths[] = {"W_7.GB_3.ET_11", "W_93.GB_9.ET_18", "W_50.GB_0.ET_0",
                                      "W_21.GB_6.ET_5"};
  for (auto _ : state) benchmark::DoNotOptimize(DM_PathToID(0, paths[k++ & 3]));
}
BENCHMARK(BM_PathToID);

void BM_BdmGetString(benchmark::State& state) {
  if (!Loaded()) state.SkipWithError("the dialog did not load");
  DM_ID et = DM_PathToID(0, "W_42.GB_4.ET_7");
  for (auto _ : state) benchmark::DoNotOptimize(BdmGetString(et, DMA_content, 0));
}
BENCHMARK(BM_BdmGetString);

void BM_BdmSetInteger(benchmark::State& state) {
  if (!Loaded()) state.SkipWithError("the dialog did not load");
  DM_ID et = DM_PathToID(0, "W_42.GB_4.ET_7");
  DM_Int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(BdmSetInteger(et, DMA_width, 0, ++v & 255));
}
BENCHMARK(BM_BdmSetInteger);

}  // namespace
