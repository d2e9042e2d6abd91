// The sight geometry: hull polygons of triangle soups by the edge method and
// by the Clipper union (the peer: Clipper's one-shot union of all triangles),
// and the camera's pyramid test per triangle.  Run with KORVEL_ROOT set.
//
// The soups are random triangles of edge about 2 in a 10 × 10 square (the
// same seed for every method).  The edge method compares every edge with
// every other edge, so it is quadratic by design.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <random>
#include <sstream>
#include <vector>

#include "misc/sight/camera.h"
#include "misc/sight/hull_polygons.h"

namespace {

using Ring = std::vector<t3DPoint>;

std::vector<Ring> Soup(int n) {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> where(0, 10), offset(-1, 1);
  std::vector<Ring> rings;
  for (int i = 0; i < n; ++i) {
    const t3DPoint a{where(random), where(random), 0};
    const t3DPoint b{a.x + offset(random), a.y + offset(random), 0};
    const t3DPoint c{a.x + offset(random), a.y + offset(random), 0};
    rings.push_back({a, b, c, a});
  }
  return rings;
}

void HullPolygonsMethod(benchmark::State& state, int algorithm) {
  const auto rings = Soup(static_cast<int>(state.range(0)));
  const t3DVector z{0, 0, 1};
  for (auto _ : state) {
    HullPolygons hull;
    std::istringstream in("algorithm = " + std::to_string(algorithm) +
                          "\nepsIdenticalPoints = 0.001\nepsCollectEdges = 1e-12");
    hull.readParameter(in);
    hull.addPolygons(rings, &z);
    benchmark::DoNotOptimize(hull.polygons().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HullEdgeMethod(benchmark::State& state) { HullPolygonsMethod(state, 0); }
void BM_HullClipperMethod(benchmark::State& state) { HullPolygonsMethod(state, 1); }

// Peer: Clipper's union of all triangles in one call.
void BM_ClipperOneShotUnion(benchmark::State& state) {
  const auto rings = Soup(static_cast<int>(state.range(0)));
  ClipperLib::Paths paths;
  for (const Ring& r : rings) {
    ClipperLib::Path p;
    for (int i = 0; i < 3; ++i)
      p.emplace_back(std::llround(r[i].x * 1e6), std::llround(r[i].y * 1e6));
    if (!ClipperLib::Orientation(p)) ClipperLib::ReversePath(p);
    paths.push_back(p);
  }
  for (auto _ : state) {
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(out.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_HullEdgeMethod)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HullClipperMethod)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOneShotUnion)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// One million triangles against the pyramid, no allocation.
void BM_TriangleOutsideViewFrustum(benchmark::State& state) {
  const Camera camera("c", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 40, 60, "");
  std::mt19937 random(2);
  std::uniform_real_distribution<double> where(-100, 100);
  std::vector<t3DPoint> corners(3 * 1000000);
  for (t3DPoint& p : corners) p = {where(random), where(random), where(random)};
  for (auto _ : state) {
    int outside = 0;
    for (std::size_t i = 0; i < corners.size(); i += 3)
      outside += camera.triangleOutsideViewFrustum(corners[i], corners[i + 1], corners[i + 2]);
    benchmark::DoNotOptimize(outside);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_TriangleOutsideViewFrustum)->Unit(benchmark::kMillisecond);

}  // namespace
