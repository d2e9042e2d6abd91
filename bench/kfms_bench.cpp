// The key-frame motion simulation on the standard Man: ten key postures
// (the arms and a leg turned a little further each time), 30 frames per
// segment, the whole computation (parameters, motion skin points, saved and
// restored simulator and restrictions, trajectories, the nine segments, the
// joined and named animation) beside the animation simulator's segment
// computations alone on the same trajectories, start and end postures (the
// trajectories, restrictions and postures made outside the timing).  Run
// with KORVEL_ROOT set to the repository (the support library reads
// korvel.ini at load).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/autonomy/keyframemotionsimulation.h"
#include "app/core/appcntxt.h"
#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/core/undoredo.h"
#include "app/motion/animsim.h"
#include "app/motion/inbetween.h"
#include "app/motion/traject.h"
#include "app/shell/manikincreate.h"
#include "geom/kgs.h"
#include "graphic/bdm.h"
#include "graphic/kdsinit.h"
#include "korvel_source_dir.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/dialog/dm.h"
#include "testsupport/standard_body_installation.h"

namespace {

constexpr int kPostures = 10, kFrames = 30;

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  KFMSPostureValues start;

  void Turn(const char* joint, double x, double y = 0) {
    long id = 0;
    const t3DAngle turn{x, y, 0};
    if (KVS_MapName2Id(man, MPM_JOINT, joint, &id) == KVSERR_OK)
      KVS_MoveJoint(man, id, &turn, AM_INCREMENTAL);
  }
  Scene() {
    const std::string runtime = std::string(KORVEL_SOURCE_DIR) + "/runtime";
    setenv("KORVEL_RT", runtime.c_str(), 1);
    unsetenv("LOCAL_DIR");
    if (!DM_Initialize(nullptr, nullptr, 0)) std::abort();
    if (!DM_LoadDialog((runtime + "/dialog/korvel.dlg").c_str(), 0) || KV_InitEventHandling() != 0)
      std::abort();
    if (KV_InitUndoRedo(10, nullptr, nullptr) != 0) std::abort();
    if (KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 ||
        KGS_Init() != 0 || KV_DisplayInstall() != 0 || KV_TrajectoriesInit() != 0)
      std::abort();
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams typology{};
    typology.mode = MDT_TYPOLOGY;
    typology.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    typology.typologyCorpulence = TC_MEDIUM_WAIST;
    typology.typologyProportion = TP_MEDIUM_TORSO;
    typology.ageGroup = AGE_ALL;
    typology.nation = NATION_USA;
    typology.accelerationYear = 2012;
    if (KV_CreateManikin("Man", &definition, &typology, "", &man) != 0) std::abort();
    KVS_SetActiveManikin(man);
    if (KV_AnimSimInit() != 0) std::abort();
    KeyFrameMotionSimulation& s = KV_KFMSObject();
    if (!KeyFrameMotionSimulation::captureManikinPosture(man, &start)) std::abort();
    for (int k = 0; k < kPostures; ++k) {
      Turn("GSR", 6, 3);
      Turn("GELR", 5);
      Turn("GSL", 4);
      Turn("GKNL", 2);
      if (!s.appendPosture(man)) std::abort();
    }
    KeyFrameMotionSimulation::applyPosture(man, start);
  }
};

Scene& S() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_WholeComputation(benchmark::State& state) {
  Scene& s = S();
  KeyFrameMotionSimulation& k = KV_KFMSObject();
  for (auto _ : state) {
    if (!k.computeMotion(s.man, kFrames, 1)) {
      state.SkipWithError("the computation failed");
      return;
    }
    state.PauseTiming();
    KeyFrameMotionSimulation::applyPosture(s.man, s.start);
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(TW_GetNumOfKeyFrames(s.man));
}
BENCHMARK(BM_WholeComputation)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same segments handed to the simulator directly, with the trajectories
// and postures the computation gives each segment.
void BM_SegmentsAlone(benchmark::State& state) {
  Scene& s = S();
  KeyFrameMotionSimulation& k = KV_KFMSObject();
  if (!k.readParameters()) std::abort();
  long model = 0;
  KVS_GetPostureModel(s.man, &model);
  for (auto _ : state) {
    state.PauseTiming();
    char path[512];
    std::snprintf(path, sizeof path, "%s/runtime/motion_simulation/Man_MOTION.skinpoints",
                  KORVEL_SOURCE_DIR);
    KVS_LoadDataSet(s.man, path, DST_SKINPOINTS);
    k.endEffectorFrames = k.computeEndEffectorFrames(s.man);
    BdmSetString(DM_PathToID(KV_GetDialogID(), "W_KV_AnimationSimulator.GB_Frames.ET_Frames"),
                 DMA_content, 0, std::to_string(kFrames).c_str());
    for (const char* box : {"GB_Options.CB_DynPosOptimization", "GB_Options.CB_OptComfort",
                            "GB_Options.CB_ConsiderBoundaryPostures"})
      BdmSetBoolean(
          DM_PathToID(KV_GetDialogID(), (std::string("W_KV_AnimationSimulator.") + box).c_str()),
          DMA_active, 0, 1);
    BdmSetBoolean(
        DM_PathToID(KV_GetDialogID(), "W_KV_AnimationSimulator.GB_Options.CB_PrePosition"),
        DMA_active, 0, 0);
    state.ResumeTiming();
    for (int seg = 0; seg + 1 < kPostures; ++seg) {
      state.PauseTiming();
      KFMSHandTiming timing{};
      const KFMSTrajectoryPairs pairs = k.computeSegmentTrajectories(s.man, seg, 1, &timing);
      KeyFrameMotionSimulation::insertTrajectoryRestrictions(s.man, pairs);
      KeyFrameMotionSimulation::applyPosture(s.man, k.postures[static_cast<size_t>(seg)].values);
      KV_AnimSimGetStartPostFromMan(1);
      KeyFrameMotionSimulation::applyPosture(s.man,
                                             k.postures[static_cast<size_t>(seg) + 1].values);
      KV_AnimSimGetEndPostFromMan(1);
      state.ResumeTiming();
      if (KV_ComputeAnimationForKFMS(seg, kPostures - 1, &timing, k.parameters.my1,
                                     k.parameters.my2) != 0) {
        state.SkipWithError("a segment failed");
        return;
      }
      state.PauseTiming();
      KV_DeleteAllAnimationRestrictions();
      KV_DeleteAllTrajectories(nullptr);
      state.ResumeTiming();
    }
    state.PauseTiming();
    KVS_SetPostureModel(s.man, model);
    KeyFrameMotionSimulation::applyPosture(s.man, s.start);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SegmentsAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
