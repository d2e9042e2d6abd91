// The point-by-point sight analyses on a 500 x 500 raster (251,001 vertices).
//
//   Mirror/ConstantCost, Visible/ConstantCost, Shadow/ConstantCost: the
//   analyses with view objects that answer at once (a miss), so the time is
//   the analysis' own per-vertex work: the ray set-up, the filter, the mesh
//   updates and the progress reports.
//   Mirror/BruteForce10k, Visible/BruteForce10k, Shadow/BruteForce10k: the
//   same with view objects that test every one of 10,000 triangles per query
//   (one iteration each: some seconds).
//   Shadow runs two lamp groups of one lamp each, with criteria that never
//   hold, on the horizontal surface alone.
//   ShadowRasterMesh/Construct: the two test-surface rasters of a 24 m x 1 m
//   ground strip and a 2 m x 1 m board (test rectangles of 1 m x 1 m and
//   0.5 m x 0.5 m; sizes of a typical set-up, assumed) at the raster given
//   as the argument (mm).
//   OpticalResolution/Classify: computeORInformation on a 1001 x 1001 road
//   raster (1,002,001 points).
//
// No library does these analyses: the figures stand alone; the constant-cost
// rows against the brute-force rows give the share of the analysis against
// that of the view objects.  Run with KORVEL_ROOT set
// (KORVEL_ROOT=$PWD build/bench/sight_analysis_bench).
#include <benchmark/benchmark.h>

#include <vector>

#include "misc/sight/mirror_view_analysis.h"
#include "misc/sight/optical_resolution.h"
#include "misc/sight/shadow_raster_mesh.h"
#include "misc/tests/view_object_doubles.h"

namespace {

using sight_test::GridSoup;
using sight_test::TriangleSetRay;

constexpr int kCells = 500;

struct Miss : ViewObjectsRay {
  tHitRecord intersect(const t3DPoint&, const t3DVector&, bool, double, double) override {
    return tHitRecord{0, {0, 0, 0}};
  }
};
struct NeverHidden : ViewObjectsProjectionOSF {
  bool isHidden(const t3DPoint&) override { return false; }
};

// 10,000 small triangles in a plane the rays never reach, all tested.
std::vector<TriangleSetRay::Triangle> FarTriangles() {
  std::vector<TriangleSetRay::Triangle> out;
  for (int k = 0; k < 10000; ++k) {
    const double x = (k % 100) * 10.0, y = (k / 100) * 10.0;
    out.push_back({{x, y, -5000}, {x + 5, y, -5000}, {x, y + 5, -5000}});
  }
  return out;
}

// Hidden when the segment from the eye crosses one of the triangles.
struct TrianglesHidden : ViewObjectsProjectionOSF {
  TrianglesHidden() : set(FarTriangles()) {}
  bool isHidden(const t3DPoint& p) override {
    const t3DVector d = sight_test::Sub(p, eye);
    const tHitRecord hit = set.intersect(eye, d, false, 0, 0);
    return hit.objectIndex != 0;
  }
  TriangleSetRay set;
  t3DPoint eye{250, 250, 1000};
};

struct Never : IlluminationCriteria {
  bool illuminationCriteriaFulfilled() const override { return false; }
};

struct Level {
  GridSoup soup{t3DPoint{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, kCells, kCells, 1, {0, 0, 1}};
  tGeoTriangleList list = soup.list();
  MirrorTriangleMesh mesh{list};
};
struct Mirror {
  GridSoup soup{t3DPoint{1000, -250, -250}, {0, 1, 0}, {0, 0, 1}, kCells, kCells, 1, {-1, 0, 0}};
  tGeoTriangleList list = soup.list();
  MirrorTriangleMesh mesh{list};
};

void Items(benchmark::State& state, std::size_t perIteration) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * perIteration));
}

template <class Ray>
void MirrorBench(benchmark::State& state, Ray& ray) {
  Mirror m;
  const t3DPoint eye{0, 0, 0};
  for (auto _ : state)
    benchmark::DoNotOptimize(
        computeMirrorInformation(&eye, nullptr, {&ray}, m.mesh, true, nullptr, nullptr, false, 0));
  Items(state, m.mesh.vertices().size());
}

void BM_MirrorConstantCost(benchmark::State& state) {
  Miss miss;
  MirrorBench(state, miss);
}
void BM_MirrorBruteForce10k(benchmark::State& state) {
  TriangleSetRay set(FarTriangles());
  MirrorBench(state, set);
}

template <class Hidden>
void VisibleBench(benchmark::State& state, Hidden& hidden) {
  Level g;
  for (auto _ : state)
    benchmark::DoNotOptimize(computeVisibleAreaInformation(t3DPoint{250, 250, 1000}, {&hidden},
                                                           g.mesh, nullptr, nullptr));
  Items(state, g.mesh.vertices().size());
}
void BM_VisibleConstantCost(benchmark::State& state) {
  NeverHidden never;
  VisibleBench(state, never);
}
void BM_VisibleBruteForce10k(benchmark::State& state) {
  TrianglesHidden hidden;
  VisibleBench(state, hidden);
}

template <class Ray>
void ShadowBench(benchmark::State& state, Ray& ray) {
  Level g;
  MirrorTriangleMesh empty(tGeoTriangleList{0, nullptr});
  const std::vector<tLampDefinition> lamps = {{1, {250, 250, 2000}, 0}, {2, {200, 250, 2000}, 0}};
  Never never;
  int tested = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(computeShadowInformation(lamps, {&ray}, 5, 100, 0, false, g.mesh,
                                                      empty, &never, tested, nullptr, nullptr,
                                                      false, 0));
  Items(state, 2 * g.mesh.vertices().size());  // vertex tests
}
void BM_ShadowConstantCost(benchmark::State& state) {
  Miss miss;
  ShadowBench(state, miss);
}
void BM_ShadowBruteForce10k(benchmark::State& state) {
  TriangleSetRay set(FarTriangles());
  ShadowBench(state, set);
}

void BM_ShadowRasterMeshConstruct(benchmark::State& state) {
  const double raster = static_cast<double>(state.range(0));
  const tTestLineDefinitionData ground{1000,      24000,     1000,      1000, raster,
                                       {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 90};
  const tTestLineDefinitionData board{1000,         2000,      500,       500, raster,
                                      {5000, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90};
  std::size_t vertices = 0;
  for (auto _ : state) {
    ShadowRasterMesh srm(&ground, &board, ShadowRasterMesh::ACCUMULATE);
    vertices = srm.getMirrorTriangleMesh(ShadowRasterMesh::HORIZONTAL)->vertices().size() +
               srm.getMirrorTriangleMesh(ShadowRasterMesh::VERTICAL)->vertices().size();
    benchmark::DoNotOptimize(vertices);
  }
  Items(state, vertices);
}

void BM_OpticalResolutionClassify(benchmark::State& state) {
  OpticalResolutionRasterMesh orm(tRoadPlane{{0, 0, 1200}, 0, 0, 10000, 5000, 5000, 10});
  const tOpticalResolutionDefinitionData data{20, 30000, 4, 8};
  for (auto _ : state) benchmark::DoNotOptimize(orm.computeORInformation(data, nullptr, nullptr));
  Items(state, orm.mesh()->vertices().size());
}

}  // namespace

BENCHMARK(BM_MirrorConstantCost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorBruteForce10k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_VisibleConstantCost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleBruteForce10k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShadowConstantCost)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowBruteForce10k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShadowRasterMeshConstruct)->Arg(100)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpticalResolutionClassify)->Unit(benchmark::kMillisecond);
