// One frame of the animation simulator on the standard Man: KV_ComputeFrame
// for one restriction of the right hand along a straight trajectory (the
// frame machinery: the task saved, the frame's point object and fixed-point
// restriction, the posture computation, the target-line deviations, the
// task restored) beside bare KVS_Animate calls on the same per-frame task
// (the restriction defined at the trajectory's point and deleted again).
// The posture is restored outside the timing.  Run with KORVEL_ROOT set to
// the repository (the support library reads korvel.ini at load).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/manstate.h"
#include "app/core/undoredo.h"
#include "app/geometry/kvgeoobj.h"
#include "app/motion/simulator.h"
#include "app/motion/simulator_frame.h"
#include "app/motion/traject.h"
#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Steps one manikin through a ten-frame cycle, once through the simulator and once through direct
// kernel calls. Both benchmarks share the Scene that S() builds on first use and return to its
// saved start state whenever the frame index wraps to 0. Within a cycle each frame starts from the
// posture the previous one left. Frame f stands for time f + 1, so the ten frames span the
// trajectory's times 1 to 10.
constexpr int kFrames = 10;

struct Scene {
  // Declared first, so the installation is set up before the constructor body starts the kernel.
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  tKvManState start{};
  tTrajectory* path = nullptr;
  tAnimRestriction row{};

  Scene() {
    if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
    const std::string dialog = std::string(KORVEL_SOURCE_DIR) + "/runtime/dialog/korvel.dlg";
    if (!DM_LoadDialog(dialog.c_str(), 0) || KV_InitEventHandling() != 0) std::abort();
    if (KV_InitUndoRedo(10, nullptr, nullptr) != 0) std::abort();
    // The chain runs left to right and stops at the first failure, so its order is the start-up
    // order.
    if (KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 ||
        KGS_Init() != 0 || KV_DisplayInstall() != 0 || KV_TrajectoriesInit() != 0)
      std::abort();
    if (korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK) std::abort();
    KVS_SetActiveManikin(man);
    long hand = 0;
    t3DPoint h{};
    KVS_MapName2Id(man, MPM_BODYPOINT, "RG1R_0_6", &hand);
    KVS_GetBodyPointCoords(man, hand, &h);
    // The hand's path: 150 mm forward and 100 mm up over the times 1 to 10.
    path = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
    // The body point, the trajectory and the restriction row all carry this same name.
    path->name = StrNewF2("RG1R_0_6", __FILE__, __LINE__);
    path->geomName = StrNewF2("BRCRG1R_0_6", __FILE__, __LINE__);
    path->type = 1;
    path->numSupportPoints = path->numSupportPoints3DPos = 2;
    path->suppPtList =
        static_cast<tSupportPoint*>(MemAlloc0F2(2 * sizeof(tSupportPoint), __FILE__, __LINE__));
    const t3DPoint points[2] = {h, {h.x + 150, h.y, h.z + 100}};
    for (int i = 0; i < 2; ++i) {
      kvs_geometry_object p{};
      p.type = GT_POINT;
      p.data.point = points[i];
      long global = 0, local = 0;
      const std::string name = "HAND_P" + std::to_string(i);
      if (KV_UtilCreateGeoObjectWithNameOnAnyLayer(&p, 0, &global, &local, name.c_str(), 0) != 0)
        std::abort();
      DestroyGeoObjCont(&p);
      // Gives times 1 and 10 for the two points; a different kFrames needs a different end time
      // here.
      path->suppPtList[i].time = 1 + 9 * i;
      path->suppPtList[i].pointUsed = 1;
      path->suppPtList[i].name = StrNewF2(name.c_str(), __FILE__, __LINE__);
    }
    if (KV_TrajAdminGenerateTrajectoryID(path) != 0 || KV_TrajAdminInsertTrajectory(path) != 0 ||
        KV_DrawTrajectory(path) != 0)
      std::abort();
    // The row's text fields are not const but point at literals here, so nothing may write through
    // them.
    row = tAnimRestriction{
        const_cast<char*>("RG1R_0_6"), const_cast<char*>("RG1R_0_6"), RESTR_ACTIVE, 1, 2.0, -1};
    // Saved last, as the state every cycle begins from.
    if (KV_SaveManState(&start, KV_MS_POSTURE | KV_MS_POSITION) != 0) std::abort();
  }
  void Restore() { KV_RestoreManState(&start, KV_MS_POSTURE | KV_MS_POSITION); }
};

Scene& S() {
  // Allocated once and never deleted, so the Scene's destructor does not run at exit.
  static Scene* scene = new Scene;
  return *scene;
}

void BM_ComputeFrame(benchmark::State& state) {
  Scene& s = S();
  // The setup holds a pointer to the row inside the shared Scene, which outlives the simulation.
  tAnimSimSetup setup{{1, &s.row}, nullptr, kFrames};
  if (KV_InitAnimSim(&setup) != 0) std::abort();
  const tAnimSimOptions options{COMFORT_OPT_ON, RESTR_INACTIVE, FB_DISABLED, PS_PREPOSITION_OFF};
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (frame == 0) s.Restore();
    tFrameComputationState result{};
    state.ResumeTiming();
    if (KV_ComputeFrame(frame + 1, &options, &result) != 0) state.SkipWithError("frame failed");
    // Releasing the result falls inside the timed part, unlike the restore above.
    KV_FreeFrameComputationState(&result);
    frame = (frame + 1) % kFrames;
  }
  KV_EndAnimSim();
  // kIsRate divides the iteration count by the measured time: 50 frames in 2 seconds report 25.
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComputeFrame)->Unit(benchmark::kMillisecond);

void BM_AnimateBare(benchmark::State& state) {
  Scene& s = S();
  tAnimParam params{};
  params.animType = AT_LINK_CHAIN;
  // Comfort, self-penetration, force and preposition settings repeat the options of
  // BM_ComputeFrame. Keep them equal, or the two timings no longer cover the same task.
  params.animState = AS_START;
  params.startPointMode = SPF_GRID_SEARCH;
  params.comfortOpt = COMFORT_OPT_ON;
  params.selfPenetration = RESTR_INACTIVE;
  params.forceMode = FB_DISABLED;
  params.prepositionMode = PS_PREPOSITION_OFF;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (frame == 0) s.Restore();
    state.ResumeTiming();
    double p[3];
    // Frame 0 is evaluated at time 1.0 and frame 9 at 10.0, the two ends of the path.
    KV_TrajAdminEvalAtTime(s.path, 1.0 + frame, p);
    long id = 0, diag = 0;
    KVS_DefineFixRestri(s.man, "RG1R_0_6", p[0], p[1], p[2], 1, "", 2.0, &id);
    if (KVS_Animate(s.man, &params, &diag) != KVSERR_OK) state.SkipWithError("animate failed");
    // Without this the restrictions would pile up, and each frame would solve for the earlier
    // targets too.
    KVS_DelAllRestrictions(s.man);
    frame = (frame + 1) % kFrames;
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimateBare)->Unit(benchmark::kMillisecond);

}  // namespace
