// The trajectory store: the display curve of a 3,000-point trajectory;
// evaluation at 10,000 times through the store (name lookup and read of the
// curve per call) beside evaluating the description the benchmark holds;
// and the table import of 99 trajectories x 5,000 frames beside parsing the
// same file with CSVFileReader.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core/kvdisplay.h"
#include "app/core/kvgraphadmin.h"
#include "app/motion/simulator.h"
#include "base/CSVFileReader.h"
#include "base/memory.h"
#include "base/str.h"
#include "bench/bench_support.h"
#include "geom/kgs.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "graphic/kdsinit.h"
#include "ngkernel/flat_interface/kvs.h"

namespace {

// The global instance at the end makes this constructor run during static initialisation, so the
// kernel, display and store are up before a benchmark body runs. The installation has to be
// selected first because KVS_Init follows it, and the chain of || stops at the first start-up step
// that fails and aborts.
struct Environment {
  Environment() {
    bench_support::UseRepositoryInstallation(__FILE__);
    // The environment the imported point objects are shown in.
    if (KVS_Init() != KVSERR_OK || KDS_Init(0) != 0 || KV_GraphAdminInit() != 0 ||
        KGS_Init() != 0 || KV_DisplayInstall() != 0)
      std::abort();
  }
} g_environment;

// Creates a point object without giving a name and returns the one KGS_Create hands back. The name
// is copied into the std::string before StrFreeF2 releases the original, and the coordinates are
// set through the global id.
std::string Point(double x, double y, double z) {
  long changed = 0;
  unsigned long local = 0, global = 0;
  char* unique = nullptr;
  KGS_Create(GT_POINT, 0, nullptr, &changed, &local, &global, &unique);
  set_point(global, x, y, z);
  std::string name = unique ? unique : "";
  StrFreeF2(&unique, __FILE__, __LINE__);
  return name;
}

// A helix sampled at n support points, 10 ms apart.
tTrajectory* Helix(int n) {
  auto* t = static_cast<tTrajectory*>(MemAlloc0F2(sizeof(tTrajectory), __FILE__, __LINE__));
  t->name = StrNewF2("HELIX", __FILE__, __LINE__);
  t->geomName = StrNewF2("HELIX_CURVE", __FILE__, __LINE__);
  t->type = 1;
  t->numSupportPoints = t->numSupportPoints3DPos = n;
  t->suppPtList = static_cast<tSupportPoint*>(
      MemAlloc0F2(sizeof(tSupportPoint) * static_cast<size_t>(n), __FILE__, __LINE__));
  // With n = 3000 the times run from 0 to 29.99, the angle reaches 29.99 rad (nearly five turns of
  // radius 100) and the height 299.9.
  for (int i = 0; i < n; ++i) {
    tSupportPoint& p = t->suppPtList[i];
    p.time = i * 0.01;
    p.pointUsed = 1;
    // The support point gets only the name; the coordinates live in the point object that Point
    // creates in the store.
    p.name = StrNewF2(Point(100 * std::cos(i * 0.01), 100 * std::sin(i * 0.01), i * 0.1).c_str(),
                      __FILE__, __LINE__);
  }
  return t;
}

tTrajectory* g_helix = nullptr;
// Built on the first call and shared by the benchmarks below. Code that reads suppPtList[2999] for
// the end time depends on the count of 3000 here.
tTrajectory* Trajectory3000() {
  if (!g_helix) g_helix = Helix(3000);
  return g_helix;
}

void BM_Render3000(benchmark::State& state) {
  tTrajectory* t = Trajectory3000();
  // Each pass frees the curve it received, so the measured time includes DestroyGeoObjCont.
  for (auto _ : state) {
    kvs_geometry_object c{};
    if (KV_TrajAdminGetRender(t, &c) != 0) state.SkipWithError("render");
    DestroyGeoObjCont(&c);
  }
}
BENCHMARK(BM_Render3000)->Unit(benchmark::kMillisecond);

// The store keeps B-spline curves (not polynomial ones): the trajectory's
// curve is a B-spline through the first support points' positions.
const kvs_geometry_object& StoredCurve() {
  // The initialiser runs once. It puts the curve into the store under the trajectory's geomName
  // and keeps a description read back from there, so both evaluation benchmarks work on the same
  // curve.
  static kvs_geometry_object curve = [] {
    tTrajectory* t = Trajectory3000();
    long changed = 0;
    unsigned long local = 0, global = 0;
    char* unique = nullptr;
    KGS_Create(GT_BSPLINE_CURVE, 0, t->geomName, &changed, &local, &global, &unique);
    StrFreeF2(&unique, __FILE__, __LINE__);
    const double t0 = 0, t1 = t->suppPtList[2999].time;
    // Eight knots for four control points give order 4, a single cubic segment. The fourfold end
    // knots make it start at (0, 0, 0) at time 0 and end at (400, 0, 200) at 29.99. The control
    // points are fixed numbers; only the end time comes from the trajectory.
    const double knots[8] = {t0, t0, t0, t0, t1, t1, t1, t1};
    const t3DPoint ctrl[4] = {{0, 0, 0}, {100, 300, 0}, {300, 300, 100}, {400, 0, 200}};
    set_BSplineCurve(global, 4, 0, 8, knots, ctrl, nullptr);
    kvs_geometry_object o{};
    KGS_GetData(GT_BSPLINE_CURVE, global, &o);
    return o;
  }();
  return curve;
}

void BM_EvalAtTimeThroughStore(benchmark::State& state) {
  tTrajectory* t = Trajectory3000();
  // Called for its side effect: the curve must be in the store before the loop, also when this
  // benchmark is run alone.
  StoredCurve();
  const double end = t->suppPtList[2999].time;
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) {
      double p[3];
      // The times are spread evenly with both ends included: i = 0 gives 0 and i = 9999 gives the
      // end time.
      if (KV_TrajAdminEvalAtTime(t, end * i / 9999, p) != 0) state.SkipWithError("eval");
      benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_EvalAtTimeThroughStore)->Unit(benchmark::kMillisecond);

void BM_EvalHeldDescription(benchmark::State& state) {
  const kvs_geometry_object& c = StoredCurve();
  const double end = Trajectory3000()->suppPtList[2999].time;
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) {
      t3DPoint p{};
      if (EvalBSplineCurve(&c, end * i / 9999, &p) != 0) state.SkipWithError("eval");
      benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_EvalHeldDescription)->Unit(benchmark::kMillisecond);

const std::string& Table() {
  static const std::string path = [] {
    const std::string file = std::string(getenv("TEMP")) + "/table.csv";
    FILE* f = std::fopen(file.c_str(), "wb");
    for (int frame = 0; frame < 5000; ++frame) {
      std::fprintf(f, "%.3f", frame * 0.01);
      // A row has 1 + 99 * 3 = 298 columns and there is no heading row. For frame 10 and t = 2 the
      // three values are 3.000, 4.000 and 6.000.
      for (int t = 0; t < 99; ++t)
        std::fprintf(f, ",%.3f,%.3f,%.3f", t + frame * 0.1, t * 2.0, frame * 0.5 + 1);
      std::fprintf(f, "\n");
    }
    std::fclose(f);
    return file;
  }();
  return path;
}

void BM_TableImport(benchmark::State& state) {
  // Fetched before the loop so that writing the file on first use is not timed.
  const std::string& path = Table();
  for (auto _ : state) {
    int n = 0;
    tTrajectory** records = nullptr;
    const int rc = KV_TrajAdminImportTrajectories(path.c_str(), &n, &records, 0, 0);
    state.PauseTiming();
    if (rc != 0) {
      state.SkipWithError(("import: " + std::to_string(rc)).c_str());
      break;
    }
    for (int i = 0; i < n; ++i) {
      // The point objects go first, because their names are stored in the support points that
      // KV_TrajAdminFreeTrajectory is about to release. The array of records is freed last, and
      // all of this happens with the clock stopped.
      for (int j = 0; j < records[i]->numSupportPoints; ++j)
        KGS_DeleteByName(records[i]->suppPtList[j].name);
      KV_TrajAdminFreeTrajectory(&records[i]);
    }
    MemFreeF2(&records, __FILE__, __LINE__);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TableImport)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TableCSVFileReader(benchmark::State& state) {
  const std::string& path = Table();
  for (auto _ : state) {
    // The reader is constructed inside the loop so that its work on the file counts, and summing
    // every cell adds the conversion to double.
    CSVFileReader reader(path);
    double sum = 0;
    for (int r = 0; r < reader.getNrRows(); ++r)
      for (int c = 0; c < reader.getNrColumns(r); ++c) sum += reader.getAsDouble(r, c);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TableCSVFileReader)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
