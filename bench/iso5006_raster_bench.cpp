// The ISO 5006 raster: 100,000 random shadow triangles drawn into a 24 m x
// 24 m ground raster of 10 mm cells and the outlines of the shadowed
// regions traced, beside Clipper's union of the same triangles (the peer
// for the region outlines); and a full scan of the test circle at 1 mm of
// arc.  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>
#include <random>
#include <vector>

#include "misc/iso5006/ScanLineAlgPoly.h"
#include "misc/iso5006/VisibilityTestCircle.h"
#include "ngkernel/flat_interface/kvs_types.h"

namespace {

// Small shadow triangles clustered in a few regions, as vehicle parts cast.
std::vector<std::array<t2DPoint, 3>> Triangles(int n) {
  std::mt19937 rng(5006);
  std::uniform_real_distribution<double> centre(-10000, 10000), offset(-300, 300);
  std::vector<t2DPoint> clusters;
  for (int i = 0; i < 40; ++i) clusters.push_back({centre(rng), centre(rng)});
  std::uniform_int_distribution<int> which(0, 39);
  std::normal_distribution<double> spread(0, 600);
  std::vector<std::array<t2DPoint, 3>> out;
  for (int i = 0; i < n; ++i) {
    const t2DPoint c = clusters[which(rng)];
    const t2DPoint a = {c.x + spread(rng), c.y + spread(rng)};
    out.push_back({a, t2DPoint{a.x + offset(rng), a.y + offset(rng)},
                   t2DPoint{a.x + offset(rng), a.y + offset(rng)}});
  }
  return out;
}

void BM_RasterFillAndOutlines(benchmark::State& state) {
  const auto triangles = Triangles(100000);
  std::size_t rings = 0;
  for (auto _ : state) {
    ScanLineAlgPoly raster(10.0);
    raster.init(-12000, 12000, -12000, 12000);
    for (const auto& t : triangles) raster.addTriangle(t[0], t[1], t[2], 0, false);
    rings = raster.calculatePolygons(COORD_X, COORD_Y, 0.0, 0).size();
  }
  state.counters["rings"] = static_cast<double>(rings);
}
BENCHMARK(BM_RasterFillAndOutlines)->Unit(benchmark::kMillisecond);

void BM_RasterFillOnly(benchmark::State& state) {
  const auto triangles = Triangles(100000);
  for (auto _ : state) {
    ScanLineAlgPoly raster(10.0);
    raster.init(-12000, 12000, -12000, 12000);
    for (const auto& t : triangles) raster.addTriangle(t[0], t[1], t[2], 0, false);
    benchmark::DoNotOptimize(raster.isSet(0.0, 0.0, 0));
  }
}
BENCHMARK(BM_RasterFillOnly)->Unit(benchmark::kMillisecond);

void BM_ClipperUnion(benchmark::State& state) {
  const auto triangles = Triangles(100000);
  std::size_t rings = 0;
  for (auto _ : state) {
    ClipperLib::Clipper clipper;
    for (const auto& t : triangles) {
      ClipperLib::Path path;
      for (const t2DPoint& p : t)
        path.emplace_back(static_cast<ClipperLib::cInt>(p.x * 10),
                          static_cast<ClipperLib::cInt>(p.y * 10));
      clipper.AddPath(path, ClipperLib::ptSubject, true);
    }
    ClipperLib::Paths result;
    clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    rings = result.size();
  }
  state.counters["rings"] = static_cast<double>(rings);
}
BENCHMARK(BM_ClipperUnion)->Unit(benchmark::kMillisecond);

void BM_TestCircleScan(benchmark::State& state) {
  const auto triangles = Triangles(100000);
  ScanLineAlgPoly raster(10.0);
  raster.init(-12100, 12100, -12100, 12100);
  for (const auto& t : triangles) raster.addTriangle(t[0], t[1], t[2], 0, false);
  const VisibilityTestCircle::SectorSet all = {ISO_5006::SECTOR_C, ISO_5006::SECTOR_A,
                                               ISO_5006::SECTOR_B, ISO_5006::SECTOR_D,
                                               ISO_5006::SECTOR_F, ISO_5006::SECTOR_E};
  const VisibilityTestCircle circle({0, 0}, {0, 1}, 0.0, 12000, 9500, 45, all);
  std::size_t shadows = 0;
  for (auto _ : state) shadows = circle.calcRawShadows(raster, 0, false).size();
  state.counters["shadows"] = static_cast<double>(shadows);
  state.counters["samples"] = 2 * 3.14159265 * 12000;
}
BENCHMARK(BM_TestCircleScan)->Unit(benchmark::kMillisecond);

}  // namespace
