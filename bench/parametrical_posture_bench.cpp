// The parametrical posture on the standard Man (ten active coordinates:
// both knees and the right grasping point in x, y and z, the eye point in
// x; two axes: the tangents of both feet, all taken from the neutral
// posture) beside KV_AutoMove on the same restrictions defined directly
// (planes and targets made once, outside the timing).  The difference is
// the cost of keeping, replacing and giving back the task and of the
// temporary planes.  The start posture is restored outside the timing.
// Run with KORVEL_ROOT set to the repository.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <set>
#include <string>

#include "app/core/manstate.h"
#include "app/core/undoredo.h"
#include "app/posture/parametricalposture.h"
#include "app/shell/automove.h"
#include "bench/gui_bench_scene.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

struct Scene {
  bench_support::GuiBenchScene gui;
  PPPointTargetMap points;
  PPElementDirectionMap elements;
  tKvManState start{};

  Scene() : gui(bench_support::StartGuiBenchScene(true)) {
    if (KV_InitUndoRedo(10, nullptr, nullptr) != 0) std::abort();
    KV_SetNeutralPosture(gui.man);
    for (const char* name : {"GKNR", "GKNL", "RG1R_0_6", "GAUM"}) {
      long id = 0;
      t3DPoint p{};
      if (KVS_MapName2Id(gui.man, MPM_BODYPOINT, name, &id) != KVSERR_OK ||
          KVS_GetBodyPointCoords(gui.man, id, &p) != KVSERR_OK)
        std::abort();
      const t3DPoint local = KV_PPToLocal(p);
      PPPointTarget& t = points[name];
      t.x = local.x;
      t.y = local.y;
      t.z = local.z;
      t.activeX = true;
      t.activeY = t.activeZ = std::string(name) != "GAUM";
    }
    for (const char* name : {"FUR", "FUL"}) {
      long id = 0;
      t3DPoint origin{};
      t3DVector axes[3];
      if (KVS_MapName2Id(gui.man, MPM_ELEMENT, name, &id) != KVSERR_OK ||
          KVS_GetElementCoordSys(gui.man, id, &origin, &axes[0], &axes[1], &axes[2]) != KVSERR_OK)
        std::abort();
      elements[name].tangent = axes[0];
      elements[name].activeTangent = true;
    }
    if (KV_SaveManState(&start, KV_MS_POSTURE | KV_MS_POSITION) != 0) std::abort();
  }
  void Restore() { KV_RestoreManState(&start, KV_MS_POSTURE | KV_MS_POSITION); }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_ParametricalPosture(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) {
    state.PauseTiming();
    s.Restore();
    state.ResumeTiming();
    if (KV_PPComputePosture(s.gui.man, s.points, s.elements, false, {}) != 0)
      state.SkipWithError("the computation failed");
  }
}
BENCHMARK(BM_ParametricalPosture)->Unit(benchmark::kMillisecond);

// The same task defined directly, then the bare computation.
void BM_AutoMoveSameRestrictions(benchmark::State& state) {
  Scene& s = S();
  KVS_DelAllRestrictions(s.gui.man);
  std::set<std::string> planes;
  KV_PPDefinePointTargets(s.gui.man, s.points, planes);
  KV_PPDefineElementOrientations(s.gui.man, s.elements);
  KV_PPFixHandChain("HAR", s.gui.man);
  KV_PPFixHandChain("HAL", s.gui.man);
  for (auto _ : state) {
    state.PauseTiming();
    s.Restore();
    KV_SetNeutralPosture(s.gui.man);
    tAnimParam options{AT_LINK_CHAIN, AS_START, COMFORT_OPT_ON,     RESTR_INACTIVE,
                       FB_DISABLED,   LOG_OFF,  PS_PREPOSITION_OFF, SPF_GRID_SEARCH};
    long diag = 0;
    state.ResumeTiming();
    if (KV_AutoMove(s.gui.man, &options, &diag, 0, 0, 0) != 0) state.SkipWithError("failed");
  }
  for (const std::string& name : planes) KVS_DelTargetRestriObject(s.gui.man, name.c_str());
  KVS_DelAllRestrictions(s.gui.man);
}
BENCHMARK(BM_AutoMoveSameRestrictions)->Unit(benchmark::kMillisecond);

}  // namespace
