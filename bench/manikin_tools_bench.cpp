// The manikin tools over the GUI core, headless (the program's dialog, one
// 3D workspace of 800 x 600 pixels, offscreen software Mesa, the standard
// Man of the shipped typology).
//
//   drag_press        the press of a translation drag: the inner model's
//                     lines read from the kernel, projected into the
//                     workspace's pixels and drawn as the rubber band.
//   drag_motion       one motion event of the drag: the band erased at the
//                     old shift and drawn at the new one.
//   bare_map          the peer: KDS_Workst_MapList_World_to_X of the same
//                     line end points alone.
//   chain_continue    one continue step of the standard chain (right
//                     shoulder to the hand point, a point ahead of the
//                     hand): KVS_Animate, the display record marked, the
//                     analyses and the workspaces updated.
//   bare_animate      the peer: KVS_Animate alone with the same options.
// Reported in microseconds.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/core/appcntxt.h"
#include "app/core/kvworkspace.h"
#include "app/geometry/movestd.h"
#include "app/geometry/translateman.h"
#include "base/str.h"
#include "bench/gui_bench_scene.h"
#include "geom/kgs.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

struct Scene {
  bench_support::GuiBenchScene s;
  tWspContext* w = nullptr;
  tAppCntxt* c = nullptr;
  unsigned long target = 0;
  std::vector<float> world;
  std::vector<uint32_t> xs, ys, zs;

  Scene() : s(bench_support::StartGuiBenchScene(false)) {
    if (KV_WorkspaceCreate(s.korvel, 600, 800, &w) != 0 || !w->workstation) std::abort();
    UpdateExistingWorkspaces(KV_UPD_EVERYTHING);
    if (KV_AppCntxtGet(&c) != 0) std::abort();
    c->workspace = &w->input;
    // The peer's points: the inner model's line ends.
    tListObject list{};
    if (KVS_GetRenderLines(s.man, "InnerModel", &list.renderLines) != KVSERR_OK) std::abort();
    for (int k = 0; k < list.renderLines.count; ++k)
      for (const t3DPoint* p : {&list.renderLines.lines[k].p1, &list.renderLines.lines[k].p2})
        for (double v : {p->x, p->y, p->z}) world.push_back(static_cast<float>(v));
    if (list.renderLines.count > 0) DestroyListObjectCont(&list, LT_RENDER_LINES);
    xs.resize(world.size() / 3);
    ys.resize(xs.size());
    zs.resize(xs.size());
    // The chain's target ahead of the right hand.
    long hand = 0, changed = 0;
    t3DPoint at{};
    unsigned long local = 0;
    char* unique = nullptr;
    if (KVS_MapName2Id(s.man, MPM_BODYPOINT, "RG1R_0_6", &hand) != KVSERR_OK ||
        KVS_GetBodyPointCoords(s.man, hand, &at) != KVSERR_OK ||
        KGS_Create(GT_POINT, 0, "T_Bench", &changed, &local, &target, &unique) != 0 ||
        set_point(target, at.x + 150, at.y - 100, at.z + 250) != 0)
      std::abort();
    StrFreeF2(&unique, __FILE__, __LINE__);
  }
  void Event(int x, int y) {
    w->input.event.x = x;
    w->input.event.y = y;
  }
  void Chain() {
    long joint = 0, hand = 0;
    KVS_MapName2Id(s.man, MPM_JOINT, "GSR", &joint);
    KVS_MapName2Id(s.man, MPM_BODYPOINT, "RG1R_0_6", &hand);
    if (KV_MoveStdDefineChain(s.man, joint, hand, target) != 0 ||
        KV_MoveStdMoveChainControl(s.man, KV_MOVESTD_START) != 0)
      std::abort();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void drag_press(benchmark::State& state) {
  Scene& sc = TheScene();
  if (KV_TranslateInit() != 0) std::abort();
  sc.Event(400, 300);
  for (auto _ : state)
    if (KV_TranslateDragPress(sc.c) != 0) std::abort();
  KV_TranslateCancel();
}
BENCHMARK(drag_press)->Unit(benchmark::kMicrosecond);

void drag_motion(benchmark::State& state) {
  Scene& sc = TheScene();
  if (KV_TranslateInit() != 0) std::abort();
  sc.Event(400, 300);
  if (KV_TranslateDragPress(sc.c) != 0) std::abort();
  int k = 0;
  for (auto _ : state) {
    sc.Event(400 + (k & 31), 300 + (k & 15));
    ++k;
    KV_TranslateDragMotion(sc.c);
  }
  state.counters["segments"] = KV_TranslatePreviewSegments();
  KV_TranslateCancel();
}
BENCHMARK(drag_motion)->Unit(benchmark::kMicrosecond);

void bare_map(benchmark::State& state) {
  Scene& sc = TheScene();
  const auto n = static_cast<int32_t>(sc.xs.size());
  for (auto _ : state)
    if (KDS_Workst_MapList_World_to_X(sc.w->workstation, n, sc.world.data(), sc.xs.data(),
                                      sc.ys.data(), sc.zs.data()) != 0)
      std::abort();
  state.counters["points"] = n;
}
BENCHMARK(bare_map)->Unit(benchmark::kMicrosecond);

void chain_continue(benchmark::State& state) {
  Scene& sc = TheScene();
  sc.Chain();
  for (auto _ : state)
    if (KV_MoveStdMoveChainControl(sc.s.man, KV_MOVESTD_CONTINUE) != 0) std::abort();
  KV_MoveStdMoveChainControl(sc.s.man, KV_MOVESTD_CANCEL);
}
BENCHMARK(chain_continue)->Unit(benchmark::kMicrosecond);

void bare_animate(benchmark::State& state) {
  Scene& sc = TheScene();
  sc.Chain();
  const tAnimParam param{AT_STD_CHAIN, AS_CONTINUE, COMFORT_OPT_ON,     RESTR_ACTIVE,
                         FB_ENABLED,   LOG_OFF,     PS_PREPOSITION_OFF, SPF_GRID_SEARCH};
  long diagnostic = 0;
  for (auto _ : state)
    if (KVS_Animate(sc.s.man, &param, &diagnostic) != KVSERR_OK) std::abort();
  KV_MoveStdMoveChainControl(sc.s.man, KV_MOVESTD_CANCEL);
}
BENCHMARK(bare_animate)->Unit(benchmark::kMicrosecond);

}  // namespace
