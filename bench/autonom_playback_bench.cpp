// The autonomous manikin's playback: one timer tick of the window (ten
// passes of the dialog's event loop, the clock read and shown, the core's
// update and the redraw of one headless 800 x 600 workspace that its
// notifications ask for) during a walk of the standard Man, beside
// KVAutonomUpdate alone on the same walk (the difference is the window's and
// the redraw's share).  Both advance 40 ms of simulated time per step and
// start the walk again when it has ended.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/autonomy/autonomfunc.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/playclock.h"
#include "base/memory.h"
#include "bench/gui_bench_scene.h"
#include "misc/autonom/AutonomCInterface.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

std::int32_t g_now = 1000;
bool g_finished = false;
void Noted(tAutonomCallbackMode mode) {
  if (mode == MODE_ANIMATION_FINISHED) g_finished = true;
}

// A walk of three points, 400 mm each, in front of the Man.
void AddWalk() {
  if (KVAutonomDeleteBehaviours() != ED_OK) std::abort();
  tAutonomBehaviour r{};
  r.trigger_criterion = 1;
  r.action_type = 8;
  r.speed_factor = 1.0;
  r.data.walk.count = 3;
  r.data.walk.way_points =
      static_cast<tAutonomPosition*>(MemAlloc0F2(3 * sizeof(tAutonomPosition), __FILE__, __LINE__));
  for (int k = 0; k < 3; ++k) r.data.walk.way_points[k][0] = 400.0 * (k + 1);
  if (KVAutonomAddBehaviour(&r) != ED_OK) std::abort();
  KVAutonomFreeBehaviour(&r);
}

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::ScopedEnv rt{"KORVEL_RT", std::string(KORVEL_SOURCE_DIR) + "/runtime"};
  bench_support::GuiBenchScene gui;
  tWspContext* workspace = nullptr;
  Scene() : gui(bench_support::StartGuiBenchScene(true)) {
    if (KV_WorkspaceCreate(gui.korvel, 600, 800, &workspace) != 0 || !workspace->workstation)
      std::abort();
    AutonomGui::getInstance().clock().setTimeSource([] { return g_now; });
    if (KV_AutonomInit() != 0) std::abort();
  }
};

Scene& TheScene() {
  static Scene s;
  return s;
}

void BM_PlaybackTick(benchmark::State& state) {
  TheScene();
  AutonomGui& g = AutonomGui::getInstance();
  int walks = 0;
  for (auto _ : state) {
    if (!g.clock().started()) {
      state.PauseTiming();
      // The core anew (the clock starts from zero again).
      if (KV_AutonomReset() != 0) std::abort();
      AddWalk();
      if (KV_AutonomControl(4) != 0) std::abort();
      ++walks;
      state.ResumeTiming();
    }
    g_now += 40;
    if (KV_AutonomTimerCallback() != 0) std::abort();
  }
  state.counters["walks"] = walks;
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMillisecond);

void BM_UpdateAlone(benchmark::State& state) {
  TheScene();
  if (KV_AutonomControl(2) != 0) std::abort();
  KV_AutonomDeInit();
  int ms = 0, walks = 0;
  g_finished = false;
  for (auto _ : state) {
    if (walks == 0 || g_finished || ms > 60000) {
      state.PauseTiming();
      // The core with a notification function that only notes the end.
      KVAutonomDeInit();
      if (KVAutonomInit(Noted) != ED_OK || KVAutonomInitManikin(TheScene().gui.man) != ED_OK)
        std::abort();
      AddWalk();
      ms = 0;
      ++walks;
      g_finished = false;
      state.ResumeTiming();
    }
    ms += 40;
    const tAutonomTime t{0, 0, ms / 60000, ms % 60000};
    if (KVAutonomUpdate(t) != ED_OK) std::abort();
  }
  state.counters["walks"] = walks;
}
BENCHMARK(BM_UpdateAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
