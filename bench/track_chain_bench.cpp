// Drag steps of the track chain: the standard Man (the shipped typology),
// the program's dialog and display behind one headless 3D workspace of
// 800 x 600 pixels (offscreen software Mesa), the chain from the shoulder
// "GSR" to the wrist "GHAR" defined by picks and the left button pressed on
// the wrist.
//
//   drag_step   one mouse motion through the application context: the
//               position clamped and mapped to the world at the point's
//               depth, the kernel's drag chain computed, the manikin's
//               display, the workspaces and the analyses updated.
//   calc_chain  the peer: bare KVS_CalcDragLinkChain calls to the same two
//               world targets on a chain of the kernel alone.
// Reported in microseconds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/analysis/trackchain.h"
#include "app/core/appcntxt.h"
#include "app/core/kvworkspace.h"
#include "app/toolkit/pickpred.h"
#include "app/toolkit/select.h"
#include "bench/gui_bench_scene.h"
#include "graphic/kdsinput.h"
#include "graphic/kdsworkstmap.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0, joint = 0, point = 0;
  tWspContext* workspace = nullptr;
  int x = 0, y = 0;
  t3DPoint targets[2];

  static void Pick(int type, const char* name) {
    KDS_InputElem elem{};
    std::string copy = name;
    long man = 0;
    KVS_GetActiveManikin(&man);
    elem.kind = KV_SELECT_MANIKIN;
    elem.payload.manikin.manId = static_cast<int32_t>(man);
    elem.payload.manikin.selType = type;
    elem.payload.manikin.name = &copy[0];
    KDS_InputList list{1, &elem};
    if (KV_TrackChainPicked(&list) != 0) std::abort();
  }

  Scene() {
    const bench_support::GuiBenchScene gui = bench_support::StartGuiBenchScene(false);
    man = gui.man;
    if (KV_WorkspaceCreate(gui.korvel, 600, 800, &workspace) != 0) std::abort();
    if (KVS_MapName2Id(man, MPM_JOINT, "GSR", &joint) != KVSERR_OK ||
        KVS_MapName2Id(man, MPM_BODYPOINT, "GHAR", &point) != KVSERR_OK)
      std::abort();
    if (KV_TrackChainInit() != 0) std::abort();
    Pick(KV_PICK_JOINT, "GSR");
    Pick(KV_PICK_BODYPOINT, "GHAR");
    t3DPoint p{};
    if (KVS_GetBodyPointCoords(man, point, &p) != KVSERR_OK) std::abort();
    const float world[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z)};
    uint32_t px = 0, py = 0, pz = 0;
    if (KDS_Workst_Map_World_to_X(workspace->workstation, world, &px, &py, &pz) != 0) std::abort();
    x = static_cast<int>(px);
    y = static_cast<int>(py);
    for (int k = 0; k < 2; ++k) {
      float out[3];
      if (KDS_Workst_Map_X_to_World(workspace->workstation, px + (k ? 8 : 0), py, pz, out) != 0)
        std::abort();
      targets[k] = t3DPoint{out[0], out[1], out[2]};
    }
    if (Input(KV_INPUT_PRESS, x) != 0) std::abort();
  }

  int Input(int kind, int atX) {
    tAppCntxt* c = nullptr;
    if (KV_AppCntxtGet(&c) != 0) return 1;
    c->workspace = &workspace->input;
    workspace->input.event = tWspInputEvent{kind, 1, atX, y, 0, KV_BUTTON_LEFT, 0, 0};
    return static_cast<int>(KV_HandleExtEvent(c));
  }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_DragStep(benchmark::State& state) {
  Scene& s = S();
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    if (s.Input(KV_INPUT_MOTION, s.x + (k ? 8 : 0)) != 0) state.SkipWithError("drag step failed");
  }
}
BENCHMARK(BM_DragStep)->Name("drag_step")->Unit(benchmark::kMicrosecond);

void BM_CalcChain(benchmark::State& state) {
  Scene& s = S();
  s.Input(KV_INPUT_RELEASE, s.x);
  KV_TrackChainOk();
  if (KVS_InitDragLinkChain(s.man, s.joint, s.point, 0) != KVSERR_OK) std::abort();
  int k = 0;
  for (auto _ : state) {
    k ^= 1;
    if (KVS_CalcDragLinkChain(s.man, &s.targets[k], nullptr, nullptr) != KVSERR_OK)
      state.SkipWithError("KVS_CalcDragLinkChain failed");
  }
  KVS_EndDragLinkChain(s.man, AS_END);
}
BENCHMARK(BM_CalcChain)->Name("calc_chain")->Unit(benchmark::kMicrosecond);

}  // namespace
