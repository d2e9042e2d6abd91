// The walking action on the standard Man: a walk of about 20 steps along a
// curved path, driven by the time manager in 50 ms steps (simulated
// seconds per wall-clock second), beside the bare ticks of the same step
// activities with the walk's foot steps planned beforehand (the planning's
// and the action's share is the difference).  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "misc/autonom/ActionWalk.h"
#include "misc/autonom/AcvWalk.h"
#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectSensorManager.h"
#include "misc/autonom/ObjectTimeManager.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

std::string Data(const std::string& file) {
  return korvel_test::SourceDir() + "/runtime/autonomsystem/" + file;
}

CVHTime Ms(int ms) {
  CVHTime t;
  t.set(ms, 0, 0, 0);
  return t;
}

// One step activity of the walk: its transition and foot steps.
struct Step {
  int edge;
  CFootStep target, anchor;
};

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  CAutonomObjectManager objects;
  CObjectAnimationManager* ani = new CObjectAnimationManager;
  CObjectSensorManager sensor;
  CObjectTimeManager time;
  CObjectBehaviourManager bm;
  std::vector<CVector3D> way_points;
  std::vector<Step> steps;

  Scene() {
    if (KVS_Init() != KVSERR_OK || korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK)
      std::abort();
    objects.setPathName(Data(""));
    objects.setObjAniManager(ani);
    ani->init(&objects, Data("Keys/LastDefinedPostures.txt"), Data("Null.posture"),
              Data("hypermobility.flex"));
    if (ani->initManikin(man, Data("refpoints.Naked")) != ED_OK) std::abort();
    time.init(&bm, CVHTime());
    if (bm.init(ani, &sensor, &time, Data("AniStateGraph.asg")) != ED_TRUE) std::abort();
    double leg = 0;
    ani->getKorvelRightLegLength(leg);
    const double l = 0.5 * leg;
    CVector3D h = ani->getHeading(false);
    h.z = 0;
    h.normalize();
    const CVector3D side = CVector3D(0, 0, 1) | h;
    const CVector3D p = ani->getPosition();
    way_points = {p + h * (10 * l) + side * (1.5 * l), p + h * (19 * l)};
    links = ani->getLinkIDVec();
    for (const std::string& link : links) angles.push_back(ani->getKorvelJointAngles(link));
    position = ani->getPosition();
  }
  ~Scene() {
    objects.setObjAniManager(nullptr);
    KVS_End();
  }
  // The walk from the start, to its end; the simulated milliseconds.
  int walk(bool record) {
    start();
    auto* w = new CActionWalk(&bm);
    w->setTargetPosVec(way_points);
    w->init(Ms(0), &time, nullptr);
    bm.addAction(w, false, true, true);
    int now = 0;
    std::vector<int> ids;
    for (; now <= 120000 && !(bm.getActionQueue().empty() && ani->getActivityVec().empty());
         now += 50) {
      time.update(Ms(now));
      if (!record) continue;
      for (CActivity* a : ani->getActivityVec()) {
        bool known = false;
        for (int id : ids) known = known || id == a->getID();
        if (known) continue;
        ids.push_back(a->getID());
        const int edge = a->getAniType().getValue();
        if (edge < ASE_WALK_START_LEFT || edge > ASE_WALK_END_RIGHT) continue;
        Step s{edge, {}, {}};
        if (auto* step = dynamic_cast<CAcvWalk*>(a)) {
          s.target = step->getTargetFootStep();
          s.anchor = step->getAnchorFootStep();
        }
        steps.push_back(s);
      }
    }
    return now;
  }
  // The same step activities one after the other, with the planned steps.
  int bare() {
    start();
    int now = 0;
    for (const Step& s : steps) {
      CActivity* a = CAniStateEdge(s.edge).getActivity();
      if (auto* step = dynamic_cast<CAcvWalk*>(a)) {
        step->setTargetFootStep(s.target);
        step->setAnchorFootStep(s.anchor);
      }
      a->setStartIndex(Ms(now));
      a->init(ani, &time);
      ani->addActivity(a);
      for (; !ani->getActivityVec().empty() && now <= 120000; now += 50) time.update(Ms(now));
    }
    return now;
  }
  // The standing Man where the scene began.
  void start() {
    bm.resetActions();
    ani->resetActivities();
    time.resetTimeManager();
    time.setLastTime(CVHTime());
    for (size_t i = 0; i < links.size(); ++i) ani->setKorvelJointAngles(links[i], angles[i]);
    ani->setKorvelPosition(position);
    ani->setCurrentPosture(ASV_STANDING);
    ani->setActionState(AA_WAITING);
    ani->resetFloorLevelUpToDate();
  }
  std::vector<std::string> links;
  std::vector<CAngle3D> angles;
  CVector3D position;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_Walk20Steps(benchmark::State& state) {
  Scene& s = TheScene();
  if (s.steps.empty()) s.walk(true);
  double simulated = 0;
  for (auto _ : state) simulated += s.walk(false) / 1000.0;
  state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["steps"] = static_cast<double>(s.steps.size());
}
BENCHMARK(BM_Walk20Steps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareStepTicks(benchmark::State& state) {
  Scene& s = TheScene();
  if (s.steps.empty()) s.walk(true);
  double simulated = 0;
  for (auto _ : state) simulated += s.bare() / 1000.0;
  state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["steps"] = static_cast<double>(s.steps.size());
}
BENCHMARK(BM_BareStepTicks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
