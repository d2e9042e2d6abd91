// Distances between archive objects.
//
//   mesh_pair       two 10,000-triangle meshes (wavy 50 x 100 grids, 2 apart)
//                   measured triangle by triangle (KGS_GtmpArchCompDistance)
//   fcl_mesh_pair   the peer: FCL's distance query on the same triangles
//                   (OBBRSS hierarchies built once, outside the timing)
//   group_point     a group of 200 bicubic B-spline surfaces against a point
//                   (the box bound prunes the pairs; "pairs" per call)
//   every_pair      the same 200 surfaces each measured against the point
//
// One run each; milliseconds per call.
#include <benchmark/benchmark.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/distance.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geom/archdist.h"
#include "geom/geom_manager.h"
#include "geom/gtmp_arch.h"
#include "geom/kgs.h"
#include "geom/trianglemesh.h"
#include "platform/modeller/construct.h"

namespace {

struct Grid {
  std::vector<SPAposition> points;
  std::vector<std::array<long, 3>> triangles;
};

// nu x nv quads, two triangles each, lifted by z0.
Grid MakeGrid(int nu, int nv, double z0) {
  Grid g;
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j)
      g.points.emplace_back(0.2 * i, 0.2 * j, z0 + 0.3 * std::sin(0.7 * i) * std::cos(0.4 * j));
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const long a = i * (nv + 1) + j, b = a + 1, c = a + nv + 1, d = c + 1;
      g.triangles.push_back({a, c, b});
      g.triangles.push_back({b, c, d});
    }
  return g;
}

TRIANGLEMESH* Mesh(const Grid& g) {
  auto* m = new TRIANGLEMESH();
  m->set_num_of_vertices(static_cast<long>(g.points.size()));
  for (std::size_t i = 0; i < g.points.size(); ++i)
    m->set_vertex(static_cast<long>(i), g.points[i]);
  std::vector<TRIANGLE*> tris;
  for (const auto& t : g.triangles) {
    auto* tri = new TRIANGLE();
    tri->set_vertex_indices(t[0], t[1], t[2]);
    tris.push_back(tri);
  }
  m->set_triangles(tris);
  return m;
}

std::unique_ptr<fcl::CollisionObjectd> Fcl(const Grid& g) {
  auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
  std::vector<Eigen::Vector3d> pts;
  for (const SPAposition& p : g.points) pts.emplace_back(p.x(), p.y(), p.z());
  std::vector<fcl::Triangle> tris;
  for (const auto& t : g.triangles) tris.emplace_back(t[0], t[1], t[2]);
  model->beginModel();
  model->addSubModel(pts, tris);
  model->endModel();
  return std::make_unique<fcl::CollisionObjectd>(model, fcl::Transform3d::Identity());
}

unsigned long Enter(GEOMETRY_MANAGER* gm, ENTITY* e, KORVELTypes kind) {
  ID* r = gm->CreateObject(e, kind, true);
  KGS_GtmpArchAddGeomObject(0, r->Identifier());
  return r->Identifier();
}

// A bicubic 4 x 4 patch around (x, y, z).
SPLINE* Patch(double x, double y, double z) {
  std::vector<SPAposition> pts;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pts.emplace_back(x + i, y + j, z + 0.2 * ((i * j) % 3));
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  return new SPLINE(bs3_surface_from_ctrlpts(3, false, 0, 4, 3, false, 0, 4, pts.data(), nullptr,
                                             1e-6, 8, knots, 8, knots, 1e-10));
}

double Measure(unsigned long a, unsigned long b) {
  double dx, dy, dz, d, pa[3], pb[3];
  unsigned long ia, ib;
  KGS_GtmpArchCompDistance(a, b, 0, &dx, &dy, &dz, &d, &ia, &ib, &pa[0], &pa[1], &pa[2], &pb[0],
                           &pb[1], &pb[2]);
  KGS_GtmpArchDeleteObject(ia);
  KGS_GtmpArchDeleteObject(ib);
  return d;
}

const Grid& A() {
  static const Grid g = MakeGrid(50, 100, 0.0);
  return g;
}
const Grid& B() {
  static const Grid g = MakeGrid(50, 100, 2.0);
  return g;
}

void BM_mesh_pair(benchmark::State& state) {
  KGS_Init();
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  const unsigned long a = Enter(gm, Mesh(A()), KORVEL_TRIANGLE_MESH);
  const unsigned long b = Enter(gm, Mesh(B()), KORVEL_TRIANGLE_MESH);
  double d = 0.0;
  for (auto _ : state) benchmark::DoNotOptimize(d = Measure(a, b));
  state.counters["distance"] = d;
  KGS_GtmpArchDeleteGtmpArch();
  gm->Lose();
  KGS_End();
}
BENCHMARK(BM_mesh_pair)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_fcl_mesh_pair(benchmark::State& state) {
  const auto a = Fcl(A());
  const auto b = Fcl(B());
  double d = 0.0;
  for (auto _ : state) {
    fcl::DistanceRequestd request(true);
    fcl::DistanceResultd result;
    d = fcl::distance(a.get(), b.get(), request, result);
    benchmark::DoNotOptimize(d);
  }
  state.counters["distance"] = d;
}
BENCHMARK(BM_fcl_mesh_pair)->Iterations(1)->Unit(benchmark::kMillisecond);

struct Surfaces {
  GEOMETRY_MANAGER* gm;
  std::vector<unsigned long> ids;
  unsigned long group, point;
};

Surfaces MakeSurfaces() {
  KGS_Init();
  Surfaces s;
  s.gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID* g = s.gm->CreateObject(KORVEL_GROUP, "", 0);
  for (int i = 0; i < 200; ++i) {
    const unsigned long id =
        Enter(s.gm, Patch(10.0 * (i % 20), 10.0 * (i / 20), 3.0 * (i % 7)), KORVEL_BSPLINE_SURFACE);
    s.ids.push_back(id);
    s.gm->AddToGroup(g->Identifier(), id);
  }
  KGS_GtmpArchAddGeomObject(0, g->Identifier());
  s.group = g->Identifier();
  s.point = Enter(s.gm, new APOINT(57.0, 43.0, 10.0), KORVEL_POINT);
  return s;
}

void Done(Surfaces& s) {
  KGS_GtmpArchDeleteGtmpArch();
  s.gm->Lose();
  KGS_End();
}

void BM_group_point(benchmark::State& state) {
  Surfaces s = MakeSurfaces();
  double d = 0.0;
  resetArchDistancePairsMeasured();
  for (auto _ : state) benchmark::DoNotOptimize(d = Measure(s.group, s.point));
  state.counters["distance"] = d;
  state.counters["pairs"] = static_cast<double>(archDistancePairsMeasured());
  Done(s);
}
BENCHMARK(BM_group_point)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_every_pair(benchmark::State& state) {
  Surfaces s = MakeSurfaces();
  double best = 0.0;
  for (auto _ : state) {
    best = HUGE_VAL;
    for (unsigned long id : s.ids) best = std::min(best, Measure(id, s.point));
    benchmark::DoNotOptimize(best);
  }
  state.counters["distance"] = best;
  state.counters["pairs"] = static_cast<double>(s.ids.size());
  Done(s);
}
BENCHMARK(BM_every_pair)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
