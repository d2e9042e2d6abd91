// The view tools of a workspace: the program's dialog and display behind one
// headless 3D workspace of 800 x 600 pixels (offscreen software Mesa)
// showing the standard Man (the shipped typology) and 2,000 planes of the
// geometry store in environment 1.
//
//   fill_workspace  KV_ZoomFillWsp with the manikins and the environment
//                   (contents 3, neither reset rule nor plane adjustment):
//                   the boxes, the mapping of the corners, the window, the
//                   projection distance and the redraw.
//   track_motion    one middle-button motion of the track view (pan) as the
//                   user makes it: queued on the canvas, dispatched through
//                   the application context, the view moved and redrawn.
//   bare_boxes      the peer of the fill's own work: the display's boxes of
//                   the Man and the environment alone.
//   bare_redraw     the peer of both: the workspace drawn again with its
//                   view (UpdateWorkspace with bit 1).
// Reported in milliseconds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/core/zoomlights.h"
#include "app/toolkit/kvgeoutil.h"
#include "base/str.h"
#include "bench/gui_bench_scene.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "misc/tools/enum_texts.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr int kPlanes = 2000;

DM_Int Position(int x, int y) {
  return static_cast<DM_Int>((static_cast<uint32_t>(y) << 16) |
                             (static_cast<uint32_t>(x) & 0xFFFFu));
}

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  int manGraph = 0, env = 0;
  tWspContext* w = nullptr;

  Scene() {
    const bench_support::GuiBenchScene gui = bench_support::StartGuiBenchScene(true);
    const DM_ID korvel = gui.korvel;
    man = gui.man;
    manGraph = gui.manGraph;
    if (KV_WorkspaceCreate(korvel, 600, 800, &w) != 0 || !w->workstation) std::abort();
    // 2,000 planes on a grid in front of the Man, facing him.
    std::vector<long> types(kPlanes, GT_PLANE), locals;
    for (int i = 0; i < kPlanes; ++i) {
      long changed = 0;
      unsigned long local = 0, global = 0;
      char* unique = nullptr;
      const std::string name = "E_" + std::to_string(i);
      if (KGS_Create(GT_PLANE, 0, name.c_str(), &changed, &local, &global, &unique) != 0)
        std::abort();
      if (unique) StrFreeF2(&unique, nullptr, 0);
      if (set_Plane(global, 1, 0, 0, 800 + 10.0 * (i % 40), -2000 + 80.0 * (i / 40), 0) != 0)
        std::abort();
      locals.push_back(static_cast<long>(global));
    }
    const tGeoIDList typed{kPlanes, types.data(), locals.data(), nullptr};
    const tIDList none{0, nullptr};
    if (KV_AddObjectsToEnvironment(&typed, &none) != 0) std::abort();
    if (KV_GraphAdminGetEnvironmentGraphID(1, &env) != 0) std::abort();
    UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
  }
  void Pump() {
    for (int k = 0; k < 20 && DM_PendingEvents(); ++k) DM_EventLoop(1);
  }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_fill_workspace(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state)
    if (KV_ZoomFillWsp(s.w->input.canvas, 3, 0, 0) != 0) state.SkipWithError("fill failed");
}
BENCHMARK(BM_fill_workspace)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_track_motion(benchmark::State& state) {
  Scene& s = S();
  const DM_ID canvas = s.w->input.canvas;
  DM_QueueCanvasMessage(canvas, DM_MSG_MBUTTONDOWN, DM_MK_CONTROL, Position(400, 300), 0);
  s.Pump();
  int k = 0;
  for (auto _ : state) {
    // Back and forth by 20 pixels, so that the view stays near the scene.
    const int x = (++k % 2) ? 420 : 400;
    DM_QueueCanvasMessage(canvas, DM_MSG_MOUSEMOVE, DM_MK_CONTROL | DM_MK_MBUTTON, Position(x, 300),
                          0);
    s.Pump();
  }
  DM_QueueCanvasMessage(canvas, DM_MSG_MBUTTONUP, 0, Position(400, 300), 0);
  s.Pump();
}
BENCHMARK(BM_track_motion)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_bare_boxes(benchmark::State& state) {
  Scene& s = S();
  const tWspDisplayHooks* hooks = KV_WspGetDisplayHooks();
  for (auto _ : state) {
    KDS_MinMaxBox man{}, env{};
    hooks->manikinBox(s.w->workstation, s.manGraph, &man);
    hooks->environmentBox(s.w->workstation, s.env, &env);
    benchmark::DoNotOptimize(man);
    benchmark::DoNotOptimize(env);
  }
}
BENCHMARK(BM_bare_boxes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_bare_redraw(benchmark::State& state) {
  Scene& s = S();
  for (auto _ : state) UpdateWorkspace(s.w, KV_UPD_VIEW);
}
BENCHMARK(BM_bare_redraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
