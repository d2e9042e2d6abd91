// The triangle-mesh contour of a 20,000-triangle surface (a wavy 100 x 100
// grid under a point light): the central projection and the hull polygons
// (Clipper union inside HullPolygons, as the contour window computes them)
// beside Clipper's union of the same projected triangles called directly.
// The difference is the contour's projection and ring overhead; storing
// the result in the geometry store is not part of either.
// Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <polyclipping/clipper.hpp>
#include <sstream>
#include <vector>

#include "app/motion/trianglemeshcontour.h"
#include "base/memory.h"
#include "misc/sight/hull_polygons.h"

namespace {

const t3DPoint kLight{500, 500, 1500};
const CPlane kFloor{0, 0, 1, 0};

std::vector<std::vector<t3DPoint>> Surface() {
  std::vector<std::vector<t3DPoint>> rings;
  auto at = [](int i, int j) {
    const double x = 10.0 * i, y = 10.0 * j;
    return t3DPoint{x, y, 300 + 40 * std::sin(x / 90) * std::cos(y / 70)};
  };
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      const t3DPoint a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      rings.push_back({a, b, c, a});
      rings.push_back({a, c, d, a});
    }
  return rings;
}

void BM_TriangleMeshContour(benchmark::State& state) {
  const auto surface = Surface();
  const t3DVector up{0, 0, 1};
  for (auto _ : state) {
    auto rings = surface;
    KV_TriangleMeshContourProject(kLight, kFloor, &rings);
    HullPolygons hull;
    std::istringstream clipper("algorithm = 1\n");
    hull.readParameter(clipper);
    hull.addPolygons(rings, &up);
    std::vector<t3DPolygon> out = hull.getHullPolygons();
    benchmark::DoNotOptimize(out.size());
    for (t3DPolygon& p : out) MemFreeF2(&p.points, __FILE__, __LINE__);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(surface.size()));
}

// Peer: Clipper's union of the projected triangles in one call.
void BM_ClipperUnionOfShadows(benchmark::State& state) {
  auto rings = Surface();
  KV_TriangleMeshContourProject(kLight, kFloor, &rings);
  ClipperLib::Paths paths;
  for (const auto& r : rings) {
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
  state.SetItemsProcessed(state.iterations() * static_cast<long>(rings.size()));
}

BENCHMARK(BM_TriangleMeshContour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperUnionOfShadows)->Unit(benchmark::kMillisecond);

}  // namespace
