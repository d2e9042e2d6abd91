// The autonomous manikin's animation manager on the standard Man: one
// animation step applying 20 joint movements beside the bare joint moves;
// the leg placement beside one drag-link-chain calculation; Hermite path
// initialisation for 10 and 100 way points and distance queries.  Run
// with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/HermiteSpline.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "ngkernel/flat_interface/kvs.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

// The timings share one Scene with a single manikin, apart from the Hermite ones, which are plain
// arithmetic on made-up way points. For the animation step, Swing hands the manager the same 20
// rotations that the bare loop sends straight to the kernel, so the gap between the two is the
// manager's work. The leg placement and the drag-link chain likewise aim at points shifted by the
// same amount. Names, targets and way points are prepared before the timed loops.
const char* const kJoints[] = {"GKNL", "GKNR", "GHUL", "GHUR", "GSPL", "GSPR", "GSL",
                               "GSR",  "GELL", "GELR", "GHAL", "GHAR", "GSBL", "GSBR"};

std::string Data(const std::string& file) {
  return korvel_test::SourceDir() + "/runtime/autonomsystem/" + file;
}

struct Scene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  CAutonomObjectManager objects;
  // Made before the constructor body runs, then handed to objects, which the destructor tells to
  // let go of it before the kernel ends.
  CObjectAnimationManager* ani = new CObjectAnimationManager;
  std::vector<long> ids;

  Scene() {
    if (KVS_Init() != KVSERR_OK || korvel_test::CreateTypologyManikin("Man", &man) != KVSERR_OK)
      std::abort();
    objects.setPathName(Data(""));
    objects.setObjAniManager(ani);
    ani->init(&objects, Data("Keys/LastDefinedPostures.txt"), Data("Null.posture"),
              Data("hypermobility.flex"));
    if (ani->initManikin(man, Data("refpoints.Naked")) != ED_OK) std::abort();
    // There are 14 names for 20 entries, so entries 14 to 19 repeat the first six joints. Swing
    // uses the same i % 14, which keeps both sides on the same joints in the same order.
    for (int i = 0; i < 20; ++i) {
      long id = 0;
      // The names are turned into ids once, so the bare moves are timed without any lookup.
      if (KVS_MapName2Id(man, MPM_JOINT, kJoints[i % 14], &id) != KVSERR_OK) std::abort();
      ids.push_back(id);
    }
  }
  ~Scene() {
    objects.setObjAniManager(nullptr);
    KVS_End();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Hands out 20 relative joint rotations at every update.
class Swing : public CActivity {
 public:
  // The sign flips before use, so the first call turns by -0.5 and the second by +0.5. The steps
  // cancel in pairs and the posture does not drift, however many passes the benchmark runs. The
  // first six joints come twice in a call and so turn by 1.0 in all. The time is ignored.
  bool update(const CVHTime&, std::vector<CMovement*>& out) override {
    sign_ = -sign_;
    for (int i = 0; i < 20; ++i) {
      // Swing keeps no pointer to the movement; it passes to the caller through out, and its
      // allocation is part of the timed step.
      auto* m = new CMovement;
      m->link = kJoints[i % 14];
      m->rotation = true;
      m->relative = true;
      m->angles = CAngle3D(0, sign_ * 0.5, 0);
      out.push_back(m);
    }
    return true;
  }

 private:
  double sign_ = 1;
};

void BM_AnimationStep20Movements(benchmark::State& state) {
  Scene& s = TheScene();
  // The manager is shared, so it is emptied before and after; otherwise an activity from elsewhere
  // would be timed too.
  s.ani->deleteVec();
  s.ani->addActivity(new Swing);
  // The time can stay the same for every step because Swing does not look at it.
  CVHTime now;
  for (auto _ : state) benchmark::DoNotOptimize(s.ani->update(now, true));
  s.ani->deleteVec();
}
BENCHMARK(BM_AnimationStep20Movements);

void BM_Bare20MoveJoint(benchmark::State& state) {
  Scene& s = TheScene();
  double sign = 1;
  for (auto _ : state) {
    // The sign flips as in Swing, so an even number of passes brings the joints back to where they
    // began.
    sign = -sign;
    const t3DAngle step = {0, sign * 0.5, 0};
    for (long id : s.ids) benchmark::DoNotOptimize(KVS_MoveJoint(s.man, id, &step, AM_INCREMENTAL));
  }
}
BENCHMARK(BM_Bare20MoveJoint);

void BM_CalcLegValues(benchmark::State& state) {
  Scene& s = TheScene();
  CVector3D heel, ball;
  s.ani->getKorvelRefPointPos("AUTONOM_RP_LEFT_HEEL", heel);
  s.ani->getKorvelRefPointPos("AUTONOM_RP_LEFT_BOF", ball);
  // Heel and ball are shifted by the same vector, so their distance stays that of the real foot.
  // The shift is applied once, before the loop, and every pass gets the same targets.
  heel += CVector3D(30, 0, 20);
  ball += CVector3D(30, 0, 20);
  const CAngle3D rotation = s.ani->getKorvelRotation();
  for (auto _ : state) {
    CAngle3D hip, knee, ankle;
    benchmark::DoNotOptimize(s.ani->calcKorvelLegValues(true, ball, heel, rotation, CVector3D(),
                                                        hip, knee, ankle, true, false, false));
  }
}
BENCHMARK(BM_CalcLegValues)->Unit(benchmark::kMillisecond);

// One calculation of the same three-point chain (set up once).
void BM_DragLinkChainCalc(benchmark::State& state) {
  Scene& s = TheScene();
  long hip = 0, p[3];
  const char* names[3] = {"AUTONOM_RP_LEFT_BOF_LEFT_OUTSIDE", "AUTONOM_RP_LEFT_BOF_RIGHT_OUTSIDE",
                          "AUTONOM_RP_LEFT_HEEL"};
  KVS_MapName2Id(s.man, MPM_JOINT, "GHUL", &hip);
  tDragLinkChainElement e[3]{};
  tDragLinkChainTarget t[3]{};
  // The targets are the points' present positions moved by 30 in x and 20 in z, the same shift as
  // for the leg placement.
  for (int i = 0; i < 3; ++i) {
    KVS_MapName2Id(s.man, MPM_BODYPOINT, names[i], &p[i]);
    e[i] = {p[i], 1, 0, 0, 1.0, 0.1};
    KVS_GetBodyPointCoords(s.man, p[i], &t[i].position);
    t[i].position.x += 30;
    t[i].position.z += 20;
  }
  // The chain has to be open before it can be calculated, and it is closed again after the loop.
  // Neither step is timed.
  if (KVS_DragLinkChainInit(s.man, hip, e, 3, 0, 0) != KVSERR_OK) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(KVS_DragLinkChainCalc(s.man, t, 3));
  KVS_EndDragLinkChain(s.man, AS_END);
}
BENCHMARK(BM_DragLinkChainCalc)->Unit(benchmark::kMillisecond);

// The list is flat, three numbers a point: point 0 is (0, 0, 0), point 1 about (400, 193.3, 0),
// and 10 points give 30 values.
std::vector<double> WayPoints(int n) {
  std::vector<double> p;
  for (int i = 0; i < n; ++i) p.insert(p.end(), {400.0 * i, 300.0 * std::sin(0.7 * i), 0.0});
  return p;
}

void BM_HermiteInit(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> points = WayPoints(n);
  // Tangents and points must match in length, so the zeros are sized from the points.
  std::vector<double> tangents(points.size(), 0.0);
  for (auto _ : state) {
    // A new spline every pass means that no result of an earlier initialisation can be reused.
    CHermiteSpline s;
    benchmark::DoNotOptimize(s.initialize(tangents, points));
  }
}
BENCHMARK(BM_HermiteInit)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Hermite1e5DistanceQueries(benchmark::State& state) {
  const std::vector<double> points = WayPoints(10);
  CHermiteSpline s;
  s.initialize(std::vector<double>(points.size(), 0.0), points);
  const double length = s.getSplineLength();
  for (auto _ : state) {
    double x, y, z, dx, dy, dz;
    // The distance climbs from 0 to 996/997 of the length and falls back to 0 at i = 997, so the
    // end itself is not asked for. 100,000 queries make about 100 such sweeps.
    for (int i = 0; i < 100000; ++i)
      benchmark::DoNotOptimize(
          s.getPositionAtDistance(length * (i % 997) / 997.0, x, y, z, dx, dy, dz));
  }
}
BENCHMARK(BM_Hermite1e5DistanceQueries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
