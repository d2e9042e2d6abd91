// Climbing a ladder of 10 rungs with the standard Man: the planning of the
// whole climb (path, foot steps, grips), and the climb driven by the time
// manager in 50 ms steps (simulated seconds per wall-clock second), beside
// the bare ticks of the same step activities with the plan given (the
// action's share is the difference).  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/str.h"
#include "geom/kgs.h"
#include "misc/autonom/ActionLadderClimbUp.h"
#include "misc/autonom/AcvWalkLadder.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/EnvObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

// The scene stands the manikin at the foot of a ladder built in front of it and links the
// animation, time and behaviour managers. From there the climb runs in two ways: climb() queues
// the action and lets the clock drive it, while bare() plans once and feeds the step activities in
// by hand. Both begin with start(), which clears what the last run left and restores the stored
// posture, so runs can follow one another in any order. The planning benchmark uses plan() without
// moving the clock.
std::string Data(const std::string& file) {
  return korvel_test::SourceDir() + "/runtime/autonomsystem/" + file;
}

CVHTime Ms(int ms) {
  CVHTime t;
  t.set(ms, 0, 0, 0);
  return t;
}

// The climb with its step activities at hand.
struct Climb : CActionLadderClimbUp {
  using CActionLadderClimbUp::CActionLadderClimbUp;
  using CActionLadderClimbUp::makeStepActivity;
};

// Makes a geometry entry and returns its global id; the local id is not needed. The name that
// comes back through unique is a separate string and is freed here.
unsigned long Geo(int type, const char* name) {
  long changed;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  if (KGS_CreateGeoObjectEntry(type, name, 0, 0, 0, &changed, &local, &global, &unique) != 0)
    std::abort();
  StrFreeF2(&unique, nullptr, 0);
  return global;
}

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  CAutonomObjectManager objects;
  CEnvObjectManager env;
  CObjectAnimationManager* ani = new CObjectAnimationManager;
  CObjectSensorManager sensor;
  CObjectTimeManager time;
  CObjectBehaviourManager bm;

  Scene() {
    if (KVS_Init() != KVSERR_OK || korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK)
      std::abort();
    objects.setPathName(Data(""));
    objects.setObjAniManager(ani);
    ani->init(&objects, Data("Keys/LastDefinedPostures.txt"), Data("Null.posture"),
              Data("hypermobility.flex"));
    if (ani->initManikin(man, Data("refpoints.Naked")) != ED_OK) std::abort();
    if (KGS_Init() != 0) std::abort();
    objects.setEnvObjectManager(&env);
    // The two managers refer to each other: the time manager gets the behaviour manager first,
    // then that one gets the time manager in its own init.
    time.init(&bm, CVHTime());
    if (bm.init(ani, &sensor, &time, Data("AniStateGraph.asg")) != ED_TRUE) std::abort();
    const double level = ani->getFloorLevel();
    // The heading is flattened and brought back to length 1, so the slope below does not depend on
    // where the manikin looks up or down.
    CVector3D h = ani->getHeading(false);
    h.z = 0;
    h.normalize();
    // The ladder leans forward by 0.25 for every 1 upwards, about 14 degrees from the vertical.
    // Normalised, its z part is about 0.970, so 300 along the ladder gains about 291 in height.
    CVector3D c = h * 0.25 + CVector3D(0, 0, 1);
    c.normalize();
    CVector3D q = ani->getPosition();
    q.z = level;
    // The lowest rung lies 300 along the ladder from the manikin's position at floor level.
    const CVector3D low = q + c * 300;
    // Both planes have the normal (0, 0, 1). The deck lies 10 * 300 = 3000 along the course, about
    // 2910 above the ground, which is the height of the tenth rung.
    if (set_point(Geo(GT_POINT, "rung_pt"), low.x, low.y, low.z) != 0 ||
        set_Plane(Geo(GT_PLANE, "ground_pl"), 0, 0, 1, 0, 0, level) != 0 ||
        set_Plane(Geo(GT_PLANE, "deck_pl"), 0, 0, 1, 0, 0, level + 3000 * c.z) != 0)
      std::abort();
    env.registerEnvObject(new CBaseFloor("Ground", "ground_pl"));
    env.registerEnvObject(new CBaseFloor("Deck", "deck_pl"));
    auto* rung = new CBaseRanks("Rung", "rung_pt");
    rung->setDownCourse(h);
    rung->setWideOfStepArea(400);
    env.registerEnvObject(rung);
    auto* ladder = new CBaseLadder("Ladder");
    // The ladder refers to its rung and floors by name, so these strings must match those given to
    // the objects above. The count and spacing also have to agree with the 3000 used for the deck.
    ladder->setRank("Rung");
    ladder->setRanksCountNumber(10);
    ladder->setRanksTranslationFactor(300);
    ladder->setNormalizedCourseVector(c);
    ladder->setStartBaseFloor("Ground");
    ladder->setEndBaseFloor("Deck");
    env.registerEnvObject(ladder);
    // The posture is stored while the manikin still stands as initManikin left it. The entries of
    // angles follow the order of links, and start() relies on that.
    links = ani->getLinkIDVec();
    for (const std::string& link : links) angles.push_back(ani->getKorvelJointAngles(link));
    position = ani->getPosition();
  }
  ~Scene() {
    objects.setObjAniManager(nullptr);
    KGS_End();
    KVS_End();
  }
  // The whole climb from the start; the simulated milliseconds.
  int climb() {
    start();
    auto* c = new CActionLadderClimbUp(&bm);
    c->setTargetName("Ladder");
    c->setStepsToGo(-1);
    c->init(Ms(0), &time, nullptr);
    bm.addAction(c, false, true, true);
    int now = 0;
    // The run is over when no action is queued and no activity is left; looking at one of them
    // alone could stop between two steps. The limit ends a climb that does not finish. The result
    // is one step past the last update: a last tick at 5000 ms returns 5050.
    for (; now <= 120000 && !(bm.getActionQueue().empty() && ani->getActivityVec().empty());
         now += 50)
      time.update(Ms(now));
    return now;
  }
  // The plan of the whole climb.
  void plan(CActionWalkTopology& c) {
    c.setTargetName("Ladder");
    c.setStepsToGo(-1);
    // The calls go from path to foot steps to hand points, and the first that fails ends the
    // program. Taking the base class lets both kinds of climb action use this.
    if (c.updatePath() != ED_TRUE || c.updateFootSteps() != ED_TRUE ||
        c.updateHandPoints() != ED_TRUE)
      std::abort();
  }
  // The same step activities one after the other, with the plan given.
  int bare() {
    start();
    int edges = 0;
    // This action is not given to the behaviour manager, so the loop below chooses and starts the
    // steps itself.
    Climb c(&bm);
    c.init(Ms(0), &time, nullptr);
    plan(c);
    const auto& targets = c.getTargetFootSteps();
    const auto& grips = c.getTargetHandPoints();
    const CFootStep* anchor = c.getAnchorFootSteps().front();
    int now = 0;
    for (size_t k = 0; k < targets.size(); ++k) {
      const bool left = targets[k]->left;
      // The first step takes edge 0 or 1, those between 2 or 3 and the last 4 or 5, with the even
      // number for the left foot. Five steps beginning on the left give 0, 3, 2, 3, 4. A single
      // step counts as a first one.
      const int edge = k == 0 ? (left ? 0 : 1) : k + 1 < targets.size() ? (left ? 2 : 3)
                                                                       : (left ? 4 : 5);
      CActivityKeyFrame* a = c.makeStepActivity(edge);
      // Activities of another type are run as they were made, without the ladder data.
      if (auto* step = dynamic_cast<CAcvWalkLadder*>(a)) {
        step->setTargetFootStep(*targets[k]);
        step->setAnchorFootStep(*anchor);
        step->setAnchorHandPoint(grips[k]);
        // A step moves from grip k to grip k + 1, so there must be one more grip than there are
        // steps.
        step->setTargetHandPoint(grips[k + 1]);
        step->setLadderAngle(c.getLadderAngle());
      }
      // The foot just placed carries the next step. This stands outside the type check so that the
      // chain goes on after an activity of another type.
      anchor = targets[k];
      ++edges;
      c.initAcv(a, Ms(now));
      c.addActivity(a);
      // The time runs on from step to step, so the limit of 120,000 ms holds for the whole climb.
      for (; !ani->getActivityVec().empty() && now <= 120000; now += 50) time.update(Ms(now));
    }
    steps = edges;
    return now;
  }
  int steps = 0;
  // The standing Man where the scene began.
  void start() {
    // Actions and activities go first, so that nothing left over from the last run is still active
    // when the clock and the posture are set back.
    bm.resetActions();
    ani->resetActivities();
    time.resetTimeManager();
    time.setLastTime(CVHTime());
    for (size_t i = 0; i < links.size(); ++i) ani->setKorvelJointAngles(links[i], angles[i]);
    ani->setKorvelPosition(position);
    ani->setCurrentPosture(ASV_STANDING);
    ani->setActionState(AA_WAITING);
    ani->setFloor(nullptr);
  }
  std::vector<std::string> links;
  std::vector<CAngle3D> angles;
  CVector3D position;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_PlanTenRungs(benchmark::State& state) {
  Scene& s = TheScene();
  // Once is enough, because planning runs no clock ticks and the actions made in the loop are not
  // queued.
  s.start();
  for (auto _ : state) {
    CActionLadderClimbUp c(&s.bm);
    s.plan(c);
    benchmark::DoNotOptimize(c.getFootSteps().size());
  }
}
BENCHMARK(BM_PlanTenRungs)->Unit(benchmark::kMicrosecond);

void BM_ClimbTenRungs(benchmark::State& state) {
  Scene& s = TheScene();
  double simulated = 0;
  for (auto _ : state) simulated += s.climb() / 1000.0;
  // kIsRate divides the sum by the measured time, which UseRealTime makes wall-clock time: 20
  // simulated seconds in 0.5 s show as 40. The reset in start() is inside that time.
  state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClimbTenRungs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareLadderStepTicks(benchmark::State& state) {
  Scene& s = TheScene();
  double simulated = 0;
  for (auto _ : state) simulated += s.bare() / 1000.0;
  state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["steps"] = s.steps;
}
BENCHMARK(BM_BareLadderStepTicks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
