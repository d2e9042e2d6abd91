// The seat load evaluation of one seat part: the pressure distribution of a
// 7 × 10 net (108 triangles, 70 vertices) on a seat of 2 · 40 · 40 facets,
// with the signed vertex distances by the linear scan over the seat's
// triangles; beside it, FCL's distance query (a bounding-volume tree over
// the same facets) for the same 70 vertices.  The whole posture calculation
// with the seat is measured by the seat interaction tests' run time, not
// here (it needs the program's dialog and workspaces).  Run with
// KORVEL_ROOT and KORVEL_INI_FILE set.
#include <benchmark/benchmark.h>

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/geometry/shape/sphere.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/distance.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/vehicle/autmov_seatinteraction.h"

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

}  // namespace

BENCHMARK_MAIN();
