// One step of the move-joint window: the standard Man (the shipped
// typology), the program's dialog and display behind one headless 3D
// workspace of 800 x 600 pixels (offscreen software Mesa), the hip "GHUR"
// shown in the window with every arc.
//
//   scroll_step_arcs  KV_MoveJointScroll: the scroll bar's position read,
//                     the angle entry written, the joint moved through
//                     KV_MoveJointPerformMove and its arcs (every valid one
//                     of the six) computed by the kernel and rebuilt in the
//                     display, the analyses and workspaces updated.
//   perform_move      the peer: KV_MoveJointPerformMove of the elbow with
//                     the window closed (no arcs, no refresh of the window).
// Reported in microseconds; the counter gives the arcs drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvdlgutil.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/kvworkspace.h"
#include "app/core/movejoint.h"
#include "app/posture/movejointwin.h"
#include "bench/gui_bench_scene.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0, hip = 0, elbow = 0;
  DM_ID scroll = 0;

  Scene() {
    const bench_support::GuiBenchScene gui = bench_support::StartGuiBenchScene(false);
    const DM_ID korvel = gui.korvel;
    man = gui.man;
    tWspContext* w = nullptr;
    if (KV_WorkspaceCreate(korvel, 600, 800, &w) != 0) std::abort();
    if (KVS_MapName2Id(man, MPM_JOINT, "GHUR", &hip) != KVSERR_OK ||
        KVS_MapName2Id(man, MPM_JOINT, "GELR", &elbow) != KVSERR_OK)
      std::abort();
    if (KV_MoveJointInit() != 0 || KV_MoveJointSelectInit(0) != 0 ||
        KV_MoveJointSetArcFlags(7) != 0 || KV_MoveJointSetJoint("GHUR") != 0)
      std::abort();
    scroll = DM_DialogPathToID(korvel, 0, "W_KV_MoveJoint.GB_Box.X_Box.SB_AngleX");
    if (!scroll) std::abort();
  }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

int Arcs() {
  tMoveJointInfo info{};
  KV_MoveJointGetInfo(&info);
  return info.arcCount;
}

void BM_ScrollStepArcs(benchmark::State& state) {
  Scene& s = S();
  const DM_Attribute cur = KV_GetUserAttribute(".curvalue");
  int position = 400;
  for (auto _ : state) {
    position = position == 400 ? 600 : 400;
    BdmSetInteger(s.scroll, cur, 0, position);
    if (KV_MoveJointScroll(1) != 0) state.SkipWithError("KV_MoveJointScroll failed");
  }
  state.counters["arcs"] = Arcs();
}
BENCHMARK(BM_ScrollStepArcs)->Name("scroll_step_arcs")->Unit(benchmark::kMicrosecond);

void BM_PerformMove(benchmark::State& state) {
  Scene& s = S();
  KV_MoveJointSelectCancel();
  t3DDof limits{};
  if (KVS_GetJointAngleLimits(s.man, s.elbow, &limits) != KVSERR_OK) std::abort();
  double a[2][3];
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 2; ++j)
      a[j][k] = limits.dofLimits[k][0] +
                (j ? 0.6 : 0.4) * (limits.dofLimits[k][1] - limits.dofLimits[k][0]);
  int j = 0;
  for (auto _ : state) {
    j ^= 1;
    if (KV_MoveJointPerformMove(s.man, s.elbow, a[j][0], a[j][1], a[j][2]) != 0)
      state.SkipWithError("KV_MoveJointPerformMove failed");
  }
  state.counters["arcs"] = 0;
}
BENCHMARK(BM_PerformMove)->Name("perform_move")->Unit(benchmark::kMicrosecond);

}  // namespace
