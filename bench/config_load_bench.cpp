// The full configuration load of every start: the system, site and a user
// file with every section the program registers (the start-up sections,
// the option sections, the clip planes and vision circles, WORKSPACES,
// COLOR_DEFINITIONS, the manikin and environment display preferences and
// the background colours) read into the program's dialog.  Peer: the
// same three files split into words by the C++ standard library, the floor of any reader of them.
// Run with KORVEL_ROOT set (the kernel's installation).
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/kvconfig.h"
#include "app/core/optsections.h"
#include "app/core/prefman.h"
#include "app/shell/prefenv.h"
#include "base/baseutils.h"
#include "misc/cfg_handler.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"

namespace {

struct Files {
  std::vector<std::string> paths;
  bool ready = false;
};

const Files& SetUp() {
  static Files files = [] {
    Files f;
    SetApplicationName(1);
    DM_Initialize(nullptr, nullptr, 0);
    const std::string dir = KORVEL_SOURCE_DIR;
    if (!DM_LoadDialog((dir + "/runtime/dialog/korvel.dlg").c_str(), 0)) return f;
    if (KVS_Init() != KVSERR_OK) return f;
    if (KV_OptionsEarlyInit() || KV_OptionsInit() || KV_InitWinCfg() || KV_OldColorsInit() ||
        KV_PrefmanInit() || KV_PrefenvInit() || KV_BackgroundColorInit())
      return f;
    f.paths = {dir + "/runtime/system_nt.korvelrc", dir + "/runtime/site_nt.korvelrc"};
    for (const std::string& p : f.paths)
      if (CFG_LoadConfiguration(p.c_str(), 0) != 0) return f;
    // The user file: every section, as a save writes it.
    const std::string user = "/tmp/korvel_config_load_bench_user.rc";
    if (CFG_SaveConfiguration(user.c_str(), 1) != 0) return f;
    f.paths.push_back(user);
    f.ready = true;
    return f;
  }();
  return files;
}

void BM_FullConfigurationLoad(benchmark::State& state) {
  const Files& f = SetUp();
  if (!f.ready) {
    state.SkipWithError("set-up failed (KORVEL_ROOT?)");
    return;
  }
  for (auto _ : state)
    for (const std::string& p : f.paths)
      benchmark::DoNotOptimize(CFG_LoadConfiguration(p.c_str(), 0));
}
BENCHMARK(BM_FullConfigurationLoad)->Unit(benchmark::kMillisecond);

void BM_Peer_SplitIntoWords(benchmark::State& state) {
  const Files& f = SetUp();
  if (!f.ready) {
    state.SkipWithError("set-up failed (KORVEL_ROOT?)");
    return;
  }
  for (auto _ : state) {
    std::size_t words = 0;
    for (const std::string& p : f.paths) {
      std::ifstream in(p);
      std::string word;
      while (in >> word) ++words;
    }
    benchmark::DoNotOptimize(words);
  }
}
BENCHMARK(BM_Peer_SplitIntoWords)->Unit(benchmark::kMillisecond);

}  // namespace
