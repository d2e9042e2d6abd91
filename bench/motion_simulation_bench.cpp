// A whole motion simulation run on the standard Man: the installation's
// generated database with the model's copy that adds the hand-point
// trajectory and the inverse-kinematic adaption at filter rate 1 (every
// frame of the reach through the kernel's posture calculation).
//
//   start_motion_simulation  MSC_StartMotionSimulation of the regular motion:
//                            selection, key frames, body points, inverse
//                            kinematics on every frame, the in-betweening;
//   bare_animate             the peer: the same number of KVS_Animate calls
//                            (one per frame of the selected trial) with the
//                            hand point fixed on each frame's position.
// The difference is the engine's overhead over the kernel.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "dbbmotsim/c_wrapper.h"
#include "geom/kgs.h"
#include "misc/motion/inbetween.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/motion_database_fixture.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

char** Strings(const std::vector<std::string>& values) {
  char** out = static_cast<char**>(MemAlloc0F2(sizeof(char*) * values.size(), __FILE__, __LINE__));
  for (std::size_t i = 0; i < values.size(); ++i)
    out[i] = StrNewF2(values[i].c_str(), __FILE__, __LINE__);
  return out;
}

unsigned long Point(const char* name, double x, double y, double z) {
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  KGS_Create(GT_POINT, 0, name, &changed, &local, &global, &unique);
  StrFreeF2(&unique, __FILE__, __LINE__);
  set_point(global, x, y, z);
  return global;
}

struct Run {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::ScopedEnv runtime{"KORVEL_RT", korvel_test::SourceDir() + "/runtime"};
  std::string dir;
  long man = 0;
  MSC_MotionDatabase* database = nullptr;
  tMSC_Actions actions{};
  tMSC_Task task{};
  int frames = 0;

  Run() {
    const char* t = std::getenv("TMPDIR");
    std::string pattern = std::string(t ? t : "/tmp") + "/korvel-motion-simulation-bench-XXXXXX";
    dir = mkdtemp(&pattern[0]) ? pattern : std::string(".");
    korvel_test::MotionModelChanges changes;
    changes.handTrajectory = true;
    changes.ikFrameFilterRate = 1;
    changes.interpolatedPostures = 1;
    const std::string file = korvel_test::WriteMotionDatabaseFixture(dir + "/db", changes);
    KVS_Init();
    KGS_Init();
    tManDefinition definition{GENDER_MAN, MODEL_M0597};
    tManCreationParams params{};
    params.mode = MDT_TYPOLOGY;
    params.height.typologyHeight = TH_MEDIUM_BODY_HEIGHT;
    params.typologyCorpulence = TC_MEDIUM_WAIST;
    params.typologyProportion = TP_MEDIUM_TORSO;
    params.ageGroup = AGE_ALL;
    params.nation = NATION_USA;
    params.accelerationYear = 2012;
    KVS_CreateManikin("Man", &definition, &params, &man);
    KVS_SetActiveManikin(man);
    KVS_AttachShoes(man, "Pelko");
    Point("S", 1200, -150, 420);
    Point("T", 1600, -400, 770);
    MSC_LoadMotionDatabase(file.c_str(), &database, nullptr);
    actions = MSC_GetActions(database);
    MSC_InitTask(&task);
    task.action = StrNewF2("REACH", __FILE__, __LINE__);
    task.strategy = StrNewF2("RIGHT_HAND", __FILE__, __LINE__);
    task.numSubStrategies = 1;
    task.subStrategyTypes = Strings({"SPEED"});
    task.subStrategyNames = Strings({"NORMAL"});
    task.numEnvironment = 2;
    task.environmentObjects = Strings({"TARGET", "SEAT"});
    task.environmentGeometry = Strings({"T", "S"});
    task.numRestrictions = 1;
    task.restrictionNames = Strings({"TARGET"});
    task.restrictionObjects = Strings({"T"});
    task.restrictionActive = static_cast<int*>(MemAlloc0F2(sizeof(int), __FILE__, __LINE__));
    task.restrictionActive[0] = 1;
  }
  ~Run() {
    MSC_FreeTask(&task);
    MSC_FreeActions(&actions);
    MSC_DeleteMotionDatabase(&database);
    TW_DeInitInBetweening(man);
    TW_ClearMapContainer(man);
    KGS_End();
    KVS_End();
    std::filesystem::remove_all(dir);
  }
  const MSC_MotionModel* model() const {
    return actions.numActions > 0 ? actions.entries[0].models[0] : nullptr;
  }
};

// Made on first use, ended in main before the kernel's own statics go.
Run* g_run = nullptr;
Run& Shared() {
  if (!g_run) g_run = new Run;
  return *g_run;
}

// The hand point of every key frame of the run's in-betweening.
std::vector<t3DPoint> HandPath(long man) {
  std::vector<t3DPoint> path;
  long hand = 0;
  KVS_MapPointName2Id(man, "PMSR", &hand);
  for (long k = 1; k <= TW_GetNumOfKeyFrames(man); ++k) {
    t3DPoint at{};
    TW_CalcPosture(man, TW_MapKeyFrameNumToFrameNum(man, k));
    KVS_GetBodyPointCoords(man, hand, &at);
    path.push_back(at);
  }
  return path;
}

void start_motion_simulation(benchmark::State& state) {
  Run& run = Shared();
  for (auto _ : state) {
    const int rc =
        MSC_StartMotionSimulation(run.man, &run.task, run.model(), 0, nullptr, nullptr, nullptr);
    if (rc != 0) {
      state.SkipWithError("the run failed");
      break;
    }
  }
  run.frames = static_cast<int>(TW_GetNumOfKeyFrames(run.man));
  state.counters["frames"] = run.frames;
}
BENCHMARK(start_motion_simulation)->Unit(benchmark::kMillisecond);

void bare_animate(benchmark::State& state) {
  Run& run = Shared();
  if (run.frames == 0)
    MSC_StartMotionSimulation(run.man, &run.task, run.model(), 0, nullptr, nullptr, nullptr);
  // The hand path the run computed, frame by frame, under the run's
  // posture model and pre-adjustment point.
  const std::vector<t3DPoint> path = HandPath(run.man);
  const int frames = static_cast<int>(path.size());
  long model = PM_UNKNOWN;
  KVS_GetPostureModel(run.man, &model);
  KVS_SetPostureModel(run.man, PM_CAR);
  const long preposition = KVS_SetPreAdjustmentPoint(run.man, "PMSR") == KVSERR_OK
                               ? PS_PREPOSITION_ON
                               : PS_PREPOSITION_OFF;
  tAnimParam options{AT_LINK_CHAIN, AS_START, COMFORT_OPT_ON, RESTR_INACTIVE,
                     FB_DISABLED,   LOG_OFF,  preposition,    SPF_GRID_SEARCH};
  for (auto _ : state) {
    for (const t3DPoint& at : path) {
      long id = 0, diagnostic = 0;
      KVS_DefineFixRestri(run.man, "PMSR", at.x, at.y, at.z, 0, "", 0, &id);
      KVS_Animate(run.man, &options, &diagnostic);
      KVS_DelAllRestrictions(run.man);
    }
    options.animState = AS_END;
    long diagnostic = 0;
    KVS_Animate(run.man, &options, &diagnostic);
    options.animState = AS_START;
  }
  KVS_SetPostureModel(run.man, model);
  state.counters["frames"] = frames;
}
BENCHMARK(bare_animate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_run;
  return 0;
}
