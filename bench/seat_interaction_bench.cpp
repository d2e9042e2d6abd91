// The seat load evaluation of one seat part: the pressure distribution of a
// 7 × 10 net (108 triangles, 70 vertices) on a seat of 2 · 40 · 40 facets,
// with the signed vertex distances by the linear scan over the seat's
// triangles; beside it, FCL's distance query (a bounding-volume tree over
// the same facets) for the same 70 vertices.
//
// On the example seat (examples/data/seat_interaction.ksd, loaded through the
// seat definition window) with the standard Man in the contact contour's
// seated posture, the program's dialog and store headless:
//   ButtockObjective   one evaluation of the buttock search's objective: the
//                      posture with "GHZ" fixed, the contour's reference
//                      points, the eight seat parts' meshes and pressures;
//   SeatInteraction    the whole calculation with the seat (the installed
//                      parameter file: sinking, thigh inclination, torso and
//                      whole posture), as KV_AutoMove with the seat switch;
//   PlainAutoMove      the peer: KV_AutoMove of the same task without it;
//   PostureWithTheHipFixed  the objective's posture alone ("GHZ" fixed at
//                      the candidate, pre-positioning on).
// The posture is restored outside the timing.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/geometry/shape/sphere.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/distance.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/manstate.h"
#include "app/core/undoredo.h"
#include "app/shell/automove.h"
#include "app/vehicle/autmov_seatinteraction.h"
#include "app/vehicle/korvel_sitzt_init_process.h"
#include "app/vehicle/seatdefwindow.h"
#include "base/str.h"
#include "bench/gui_bench_scene.h"
#include "testsupport/standard_body_installation.h"

namespace {

// A wavy cushion z = 5 sin(x/50) cos(y/70) over [−400, 400]².
SeatTriangles Cushion(int n) {
  SeatTriangles t;
  auto at = [n](int i, int j) {
    const double x = -400 + 800.0 * i / n, y = -400 + 800.0 * j / n;
    return t3DPoint{x, y, 5 * std::sin(x / 50) * std::cos(y / 70)};
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      t.push_back(SeatTriangle{{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
      t.push_back(SeatTriangle{{at(i, j), at(i, j + 1), at(i + 1, j + 1)}});
    }
  return t;
}

SeatPartMesh Buttock() {
  SurfaceReferenceNet net;
  net.rows = 7;
  net.cols = 10;
  net.points.assign(7, std::vector<int>(10));
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 10; ++c) net.points[r][c] = r * 10 + c;
  SeatPartMesh m;
  KV_SeatPartMeshBuild(
      net,
      [](int n, t3DPoint* at, void*) {
        const double x = -150 + 30.0 * (n % 10), y = -90 + 30.0 * (n / 10);
        *at = {x, y, -3 + 0.001 * (x * x + y * y)};
        return true;
      },
      nullptr, &m);
  return m;
}

void BM_PressureDistribution(benchmark::State& state) {
  const SeatTriangles seat = Cushion(40);
  const SeatPartMesh mesh = Buttock();
  SeatPressureOptions o;
  o.element = 1;
  o.method = 1;
  for (auto _ : state) benchmark::DoNotOptimize(KV_SeatPressureDistribution(mesh, seat, 400, o));
  state.counters["vertex distances"] = 3.0 * mesh.normals.size();
}
BENCHMARK(BM_PressureDistribution)->Unit(benchmark::kMillisecond);

void BM_VertexDistancesScan(benchmark::State& state) {
  const SeatTriangles seat = Cushion(40);
  const SeatPartMesh mesh = Buttock();
  SeatPressureOptions o;
  for (auto _ : state)
    for (const t3DPoint& v : mesh.points) {
      double d = 0;
      KV_SeatVertexDistance(seat, v, o, &d);
      benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_VertexDistancesScan)->Unit(benchmark::kMillisecond);

// The peer: FCL's distance from a point (a sphere of radius 0) to the
// facets in a bounding-volume tree.
void BM_VertexDistancesFcl(benchmark::State& state) {
  const SeatTriangles seat = Cushion(40);
  const SeatPartMesh mesh = Buttock();
  auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
  model->beginModel();
  for (const SeatTriangle& t : seat)
    model->addTriangle(fcl::Vector3d(t.v[0].x, t.v[0].y, t.v[0].z),
                       fcl::Vector3d(t.v[1].x, t.v[1].y, t.v[1].z),
                       fcl::Vector3d(t.v[2].x, t.v[2].y, t.v[2].z));
  model->endModel();
  fcl::CollisionObjectd seatObject(model);
  auto point = std::make_shared<fcl::Sphered>(1e-6);
  for (auto _ : state)
    for (const t3DPoint& v : mesh.points) {
      fcl::CollisionObjectd probe(point, fcl::Transform3d(fcl::Translation3d(v.x, v.y, v.z)));
      fcl::DistanceRequestd request(true);
      fcl::DistanceResultd result;
      fcl::distance(&probe, &seatObject, request, result);
      benchmark::DoNotOptimize(result.min_distance);
    }
}
BENCHMARK(BM_VertexDistancesFcl)->Unit(benchmark::kMillisecond);

// The standard Man seated before the example seat.
struct SeatScene {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  tKvManState start{};
  SeatDefData seat{};
  SeatTriangles back, cushion;
  KinematicSimulationParameter p;

  SeatScene() {
    const std::string root = KORVEL_SOURCE_DIR;
    setenv("KORVEL_SITZT", (root + "/runtime/korvel_sitzt").c_str(), 1);
    char local[] = "/tmp/korvel-seat-benchXXXXXX";  // no user's parameter file
    if (!mkdtemp(local)) std::abort();
    setenv("LOCAL_DIR", local, 1);
    const bench_support::GuiBenchScene gui = bench_support::StartGuiBenchScene(false);
    man = gui.man;
    DM_SetAnswerer([](DM_ID, void*) {}, nullptr);  // message boxes run dry
    if (KV_InitUndoRedo(10, nullptr, nullptr) != 0 || KTCont_process_TamberContourInitDirs() != 0)
      std::abort();
    if (KVS_LoadDataSet(man,
                        (root + "/runtime/korvel_sitzt/tambercontour/model/KTCont.pos").c_str(),
                        DST_POSTURE) != KVSERR_OK ||
        KVS_RotateManikin(man, 180, AOR_GLOBAL_Z) != KVSERR_OK)
      std::abort();
    KV_SeatStiffnessNew();
    if (KV_SeatDefInit() != 0 ||
        KV_SeatDefLoadKSD((root + "/examples/data/seat_interaction.ksd").c_str()) != 0 ||
        KV_SeatDefApply(0) != 0)
      std::abort();
    // The seat's stiffness: a linear back and the cushion's origin model.
    SeatStiffnessState& s = KV_SeatStiffnessState();
    s.back.defined = s.back.calibrated = 1;
    s.back.rows = s.back.cols = 1;
    s.back.degree = 1;
    s.back.angle = 20;
    s.back.points.assign(1, std::vector<SeatStiffnessPoint>(1));
    s.back.points[0][0].coefficients = {0.01};
    SeatCushionOriginStiffness& o = s.cushionOrigin;
    o.defined = o.calibrated = 1;
    o.maxPressure[0] = o.maxPressure[1] = 1e9;
    o.seatCushionAngle = 10;
    o.c[0] = -15;
    if (KV_SeatDefGetDefinition(&seat) != 0 ||
        KV_SeatTrianglesOf(static_cast<unsigned long>(seat.backGroup), &back) != 0 ||
        KV_SeatTrianglesOf(static_cast<unsigned long>(seat.cushionGroup), &cushion) != 0 ||
        KV_ReadKinematicSimulationParameter(&p) != 0 ||
        KV_SaveManState(&start, KV_MS_POSTURE | KV_MS_POSITION) != 0)
      std::abort();
    // "GHZ" over the cushion's rear third, 100 above it.
    const t3DPoint w1 = seat.points[2], w2 = seat.points[3];
    hip = {w1.x + (w2.x - w1.x) / 3, w1.y, w1.z + 100};
  }
  t3DPoint hip{0, 0, 0};
  void Restore() { KV_RestoreManState(&start, KV_MS_POSTURE | KV_MS_POSITION); }
  static tAnimParam Options() {
    tAnimParam options{};
    options.forceMode = FB_ENABLED;
    options.selfPenetration = RESTR_INACTIVE;
    options.comfortOpt = COMFORT_OPT_OFF;
    options.prepositionMode = PS_PREPOSITION_OFF;
    return options;
  }
};

SeatScene& Seat() {
  static SeatScene* scene = new SeatScene;
  return *scene;
}

void BM_ButtockObjective(benchmark::State& state) {
  SeatScene& s = Seat();
  s.Restore();
  tAnimParam options = SeatScene::Options();
  long diag = 0;
  SeatSearchContext c;
  c.manikin = s.man;
  c.p = &s.p;
  c.back = &s.back;
  c.cushion = &s.cushion;
  c.options = &options;
  c.diag = &diag;
  c.start = s.hip;
  KV_SeatSearchUseKernel(&c);
  // The search's posture places "GHZ" by pre-positioning, as in the run.
  char* before = nullptr;
  KVS_GetPreAdjustmentPoint(s.man, &before);
  KVS_SetPreAdjustmentPoint(s.man, "GHZ");
  double value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Restore();
    state.ResumeTiming();
    value = KV_SeatButtockObjective(&c, c.start);
    benchmark::DoNotOptimize(value);
  }
  state.counters["objective"] = value;
  if (before) {
    KVS_SetPreAdjustmentPoint(s.man, before);
    StrFreeF2(&before, __FILE__, __LINE__);
  }
  if (value >= 1e10) state.SkipWithError("no posture at the candidate");
}
BENCHMARK(BM_ButtockObjective)->Unit(benchmark::kMillisecond);

void RunAutoMove(benchmark::State& state, int seatInteraction) {
  SeatScene& s = Seat();
  for (auto _ : state) {
    state.PauseTiming();
    s.Restore();
    tAnimParam options = SeatScene::Options();
    long diag = 0;
    state.ResumeTiming();
    if (KV_AutoMove(s.man, &options, &diag, seatInteraction, 0, 0) != 0)
      state.SkipWithError("the calculation failed");
  }
}
void BM_SeatInteraction(benchmark::State& state) { RunAutoMove(state, 1); }
BENCHMARK(BM_SeatInteraction)->Unit(benchmark::kMillisecond);
void BM_PlainAutoMove(benchmark::State& state) { RunAutoMove(state, 0); }
BENCHMARK(BM_PlainAutoMove)->Unit(benchmark::kMillisecond);

// The objective's own posture alone: "GHZ" fixed at the candidate and
// reached by pre-positioning.
void BM_PostureWithTheHipFixed(benchmark::State& state) {
  SeatScene& s = Seat();
  char* before = nullptr;
  KVS_GetPreAdjustmentPoint(s.man, &before);
  KVS_SetPreAdjustmentPoint(s.man, "GHZ");
  for (auto _ : state) {
    state.PauseTiming();
    s.Restore();
    tAnimParam options = SeatScene::Options();
    options.prepositionMode = PS_PREPOSITION_ON;
    long diag = 0, id = 0;
    KVS_DefineFixRestri(s.man, "GHZ", s.hip.x, s.hip.y, s.hip.z, 0, "", 0, &id);
    state.ResumeTiming();
    if (KV_AutoMove(s.man, &options, &diag, 0, 0, 0) != 0 || diag != MD_OK)
      state.SkipWithError("the hip was not reached");
    state.PauseTiming();
    tIDList ids{1, &id};
    KVS_DelFixRestr(s.man, FEM_DEL_SPECIFIED, &ids);
    state.ResumeTiming();
  }
  if (before) {
    KVS_SetPreAdjustmentPoint(s.man, before);
    StrFreeF2(&before, __FILE__, __LINE__);
  }
}
BENCHMARK(BM_PostureWithTheHipFixed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
