// The computed stepping activities on the standard Man: a walking step's
// initialisation (its key postures with the leg solution) and its ticks,
// and a ladder middle step's tick (with the holding arm's solution), beside
// the bare leg and arm solutions they make: the activities' own cost.  Run
// with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "misc/autonom/AcvLadderStepUpRight.h"
#include "misc/autonom/AcvStepLeft.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/ObjectAnimationManager.h"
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

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  CAutonomObjectManager objects;
  CObjectAnimationManager* ani = new CObjectAnimationManager;
  CObjectTimeManager time;

  Scene() {
    if (KVS_Init() != KVSERR_OK || korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK)
      std::abort();
    objects.setPathName(Data(""));
    objects.setObjAniManager(ani);
    ani->init(&objects, Data("Keys/LastDefinedPostures.txt"), Data("Null.posture"),
              Data("hypermobility.flex"));
    if (ani->initManikin(man, Data("refpoints.Naked")) != ED_OK) std::abort();
    ani->setKorvelRotation(CAngle3D(20, 0, 0));
  }
  ~Scene() {
    objects.setObjAniManager(nullptr);
    KVS_End();
  }
  CVector3D point(const char* name) {
    CVector3D p;
    ani->getKorvelRefPointPos(name, p);
    return p;
  }
  // The left foot 300 mm ahead along the body heading (and up).
  CFootStep step(double up) {
    const CVector3D h = ani->getHeading(false) * 300.0 + CVector3D(0, 0, up);
    CFootStep s;
    s.heel = point("AUTONOM_RP_LEFT_HEEL") + h;
    s.ball = point("AUTONOM_RP_LEFT_BOF") + h;
    CVector3D d = CVector3D(s.ball) - CVector3D(s.heel);
    d.z = 0;
    d.normalize();
    s.heading = d;
    s.length = 300;
    s.left = true;
    return s;
  }
  CHandPoint grip(bool left) {
    CHandPoint g;
    g.position = ani->getKorvelAbsJointPosition(left ? "GM1L" : "GM1R") +
                 ani->getHeading(false) * 150.0 + CVector3D(0, 0, 350);
    CVector3D across = CVector3D(0, 0, 1) | ani->getHeading(false);
    across.normalize();
    g.direction = across;
    g.normal = CVector3D(0, 1, 0);
    g.side = left ? 1 : 2;
    return g;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

struct Walk : CAcvStepLeft {
  using CAcvStepLeft::CAcvStepLeft;
  using CAcvStepLeft::getMovement;
  using CAcvStepLeft::initialize;
};

struct Ladder : CAcvLadderStepUpRight {
  using CAcvLadderStepUpRight::CAcvLadderStepUpRight;
  using CAcvLadderStepUpRight::getMovement;
};

void Free(std::vector<CMovement*>& m) {
  for (CMovement* x : m) delete x;
  m.clear();
}

// Key frames 0, 0.2, 0.6 and 1.0 of a regular step, the last by the leg
// solution, and the interpolator.
void BM_WalkStepInitialise(benchmark::State& state) {
  Scene& s = TheScene();
  const CFootStep target = s.step(0);
  for (auto _ : state) {
    Walk w(nullptr);
    w.setTargetFootStep(target);
    w.init(s.ani, &s.time);
    if (w.initialize(Ms(0)) != ED_TRUE) std::abort();
  }
}
BENCHMARK(BM_WalkStepInitialise)->Unit(benchmark::kMillisecond);

// One tick of that step: the interpolated joints and the root that keeps
// the standing ball in place (the movements are made, not applied).
void BM_WalkStepTick(benchmark::State& state) {
  Scene& s = TheScene();
  Walk w(nullptr);
  w.setTargetFootStep(s.step(0));
  w.init(s.ani, &s.time);
  if (w.initialize(Ms(0)) != ED_TRUE) std::abort();
  std::vector<CMovement*> m;
  int t = 0;
  for (auto _ : state) {
    t = (t + 37) % 500;
    benchmark::DoNotOptimize(w.getMovement(Ms(t), m, true));
    Free(m);
  }
}
BENCHMARK(BM_WalkStepTick)->Unit(benchmark::kMillisecond);

// The leg solution the step's end posture makes.
void BM_BareLegValues(benchmark::State& state) {
  Scene& s = TheScene();
  const CFootStep target = s.step(0);
  const CAngle3D rotation = s.ani->getKorvelRotation();
  for (auto _ : state) {
    CAngle3D hip, knee, ankle;
    benchmark::DoNotOptimize(s.ani->calcKorvelLegValues(true, target.ball, target.heel, rotation,
                                                        CVector3D(), hip, knee, ankle, true, false,
                                                        false));
  }
}
BENCHMARK(BM_BareLegValues)->Unit(benchmark::kMillisecond);

// One tick of a ladder middle step: the interpolated joints, the holding
// arm solved onto its grip, the root.
void BM_LadderMiddleStepTick(benchmark::State& state) {
  Scene& s = TheScene();
  Ladder l(nullptr);
  CFootStep right = s.step(250), left = s.step(0);
  right.left = false;
  right.heel =
      s.point("AUTONOM_RP_RIGHT_HEEL") + s.ani->getHeading(false) * 150.0 + CVector3D(0, 0, 250);
  right.ball =
      s.point("AUTONOM_RP_RIGHT_BOF") + s.ani->getHeading(false) * 150.0 + CVector3D(0, 0, 250);
  left.heel = s.point("AUTONOM_RP_LEFT_HEEL");
  left.ball = s.point("AUTONOM_RP_LEFT_BOF");
  l.setTargetFootStep(right);
  l.setAnchorFootStep(left);
  l.setAnchorHandPoint(s.grip(false));
  l.setTargetHandPoint(s.grip(true));
  l.init(s.ani, &s.time);
  if (l.initialize(Ms(0)) != ED_TRUE) std::abort();
  std::vector<CMovement*> m;
  int t = 0;
  for (auto _ : state) {
    t = (t + 37) % 500;
    if (l.getMovement(Ms(t), m, true) != ED_TRUE) std::abort();
    Free(m);
  }
}
BENCHMARK(BM_LadderMiddleStepTick)->Unit(benchmark::kMillisecond);

// The arm solution that tick makes: the right hand onto its grip with the
// trunk chain at its current angles.
void BM_BareArmValues(benchmark::State& state) {
  Scene& s = TheScene();
  const CHandPoint g = s.grip(false);
  std::vector<CKeyFrameJointData*> chain;
  for (std::string name = "GSBR"; !name.empty() && name != "GHZ"; name = s.ani->getFatherOf(name)) {
    auto* j = new CKeyFrameJointData;
    j->name = name;
    j->angles = s.ani->getKorvelJointAngles(name);
    chain.insert(chain.begin(), j);
  }
  const CAngle3D rotation = s.ani->getKorvelRotation();
  for (auto _ : state) {
    CAngle3D shoulder, elbow, hand;
    benchmark::DoNotOptimize(s.ani->calcKorvelArmValues(false, g.position, g.normal, g.direction,
                                                        rotation, CVector3D(), chain, shoulder,
                                                        elbow, hand));
  }
  for (CKeyFrameJointData* j : chain) delete j;
}
BENCHMARK(BM_BareArmValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
