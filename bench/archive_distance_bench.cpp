// Distances between archive objects.
//
//   mesh_pair       two 10,000-triangle meshes (wavy 50 x 100 grids, 2 apart)
//                   measured triangle by triangle (KGS_GtmpArchCompDistance)
//   fcl_mesh_pair   the peer: FCL's distance query on the same triangles
//                   (OBBRSS hierarchies built once, outside the timing)
//   group_point     a group of 200 bicubic B-spline surfaces against a point
//                   (the box bound prunes the pairs; "pairs" per call)
//   every_pair      the same 200 surfaces each measured against the point
//   man_skin        the standard Man's trunk skin ("RUMPF", KVS_CalcSkinSurf)
//                   as an archive manikin surface against a 20 x 20 bicubic
//                   surface before his chest
//   occt_man_skin   the peer: Open CASCADE's BRepExtrema on faces of the same
//                   two B-spline surfaces (built outside the timing)
//
// One run each; milliseconds per call.
#include <benchmark/benchmark.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/distance.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geom/archdist.h"
#include "geom/geom_manager.h"
#include "geom/gtmp_arch.h"
#include "geom/kgs.h"
#include "geom/trianglemesh.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/modeller/construct.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/occt_bspline.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Each triangle holds three indices into points, so the order of points must not change once the
// triangles are made.
struct Grid {
  std::vector<SPAposition> points;
  std::vector<std::array<long, 3>> triangles;
};

// nu x nv quads, two triangles each, lifted by z0.
Grid MakeGrid(int nu, int nv, double z0) {
  Grid g;
  // Points are stored with j running fastest, nv + 1 to a row. A 50 x 100 grid has 51 * 101 = 5151
  // points and 10,000 triangles.
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j)
      g.points.emplace_back(0.2 * i, 0.2 * j, z0 + 0.3 * std::sin(0.7 * i) * std::cos(0.4 * j));
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      // Corners of one quad: b is the next point in the row, c the same place in the next row.
      // With nv = 100, i = 1 and j = 2 this gives a = 103, b = 104, c = 204, d = 205. Both
      // triangles share the edge b-c and wind the same way, with normals towards positive z.
      const long a = i * (nv + 1) + j, b = a + 1, c = a + nv + 1, d = c + 1;
      g.triangles.push_back({a, c, b});
      g.triangles.push_back({b, c, d});
    }
  return g;
}

// Copies the grid into a heap mesh, keeping the vertex numbering so that the triangle indices stay
// valid. The vertex count is set before the vertices are filled in.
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

// Builds the FCL object from the same points and indices as Mesh. The hierarchy is built in
// endModel, so this has to run before the timed loop. The points are already in common
// coordinates, hence the identity transform.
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

// Registers the entity with the geometry manager, then enters it in the archive under the
// manager's identifier. That identifier is what Measure and AddToGroup take.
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
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. With no interior knots the patch is
  // a single cubic span that passes through its corner control points.
  const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  return new SPLINE(bs3_surface_from_ctrlpts(3, false, 0, 4, 3, false, 0, 4, pts.data(), nullptr,
                                             1e-6, 8, knots, 8, knots, 1e-10));
}

// Returns only the distance. The call also hands back two identifiers, ia and ib, and both objects
// are deleted at once so that repeated measurements don't pile them up in the archive. That
// deletion is part of the measured time.
double Measure(unsigned long a, unsigned long b) {
  double dx, dy, dz, d, pa[3], pb[3];
  unsigned long ia, ib;
  KGS_GtmpArchCompDistance(a, b, 0, &dx, &dy, &dz, &d, &ia, &ib, &pa[0], &pa[1], &pa[2], &pb[0],
                           &pb[1], &pb[2]);
  KGS_GtmpArchDeleteObject(ia);
  KGS_GtmpArchDeleteObject(ib);
  return d;
}

// Kept static so that the archive and the FCL benchmark measure identical triangles.
const Grid& A() {
  static const Grid g = MakeGrid(50, 100, 0.0);
  return g;
}
// The same wave as A() lifted by 2, so every vertex has its twin straight above it and the
// distance can't exceed 2.
const Grid& B() {
  static const Grid g = MakeGrid(50, 100, 2.0);
  return g;
}

void BM_mesh_pair(benchmark::State& state) {
  KGS_Init();
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  // Meshes are built and entered before the loop, so only the distance call is timed.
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
    // True asks for the nearest points as well, which the archive call also delivers.
    fcl::DistanceRequestd request(true);
    // A fresh result for each pass: one that was reused would carry over its smallest distance and
    // cut the next search short.
    fcl::DistanceResultd result;
    d = fcl::distance(a.get(), b.get(), request, result);
    benchmark::DoNotOptimize(d);
  }
  state.counters["distance"] = d;
}
BENCHMARK(BM_fcl_mesh_pair)->Iterations(1)->Unit(benchmark::kMillisecond);

// The surfaces are reachable both singly, through ids, and together, through group, so two
// benchmarks can measure the same scene in different ways.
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
  // Lays the patches out 20 to a row, 10 apart and 3 wide, so they don't overlap in x and y. Patch
  // 45 starts at (50, 20, 9).
  for (int i = 0; i < 200; ++i) {
    const unsigned long id =
        Enter(s.gm, Patch(10.0 * (i % 20), 10.0 * (i / 20), 3.0 * (i % 7)), KORVEL_BSPLINE_SURFACE);
    s.ids.push_back(id);
    s.gm->AddToGroup(g->Identifier(), id);
  }
  // The group needs its own archive entry, since Measure addresses it by its identifier like a
  // single object.
  KGS_GtmpArchAddGeomObject(0, g->Identifier());
  s.group = g->Identifier();
  // Patch 86 starts at (60, 40, 6) and has a corner at (60, 43, 6), which is 3 away in x and 4 in
  // z, so the distance is at most 5.
  s.point = Enter(s.gm, new APOINT(57.0, 43.0, 10.0), KORVEL_POINT);
  return s;
}

// Takes down what MakeSurfaces set up in reverse order: archive contents first, then the manager,
// then KGS itself.
void Done(Surfaces& s) {
  KGS_GtmpArchDeleteGtmpArch();
  s.gm->Lose();
  KGS_End();
}

void BM_group_point(benchmark::State& state) {
  Surfaces s = MakeSurfaces();
  double d = 0.0;
  // The pair count is kept outside this function, so it is reset after the setup. It equals the
  // pairs per call only because the benchmark runs a single iteration.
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
    // Reset inside the loop so that each pass finds its own minimum. The smallest of the single
    // distances is the group's distance, which makes the two "distance" counters comparable.
    best = HUGE_VAL;
    for (unsigned long id : s.ids) best = std::min(best, Measure(id, s.point));
    benchmark::DoNotOptimize(best);
  }
  state.counters["distance"] = best;
  state.counters["pairs"] = static_cast<double>(s.ids.size());
  Done(s);
}
BENCHMARK(BM_every_pair)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- the standard Man's skin against a bicubic surface

// Uniform clamped knots of a cubic with n control points.
std::vector<double> CubicKnots(int n) {
  // Four zeros, n - 4 interior knots and four ones make n + 4 in all. For n = 20 the interior
  // knots are 1/17 to 16/17, which gives the 24 passed on in BM_man_skin; for n = 4 there are
  // none.
  std::vector<double> k(4, 0.0);
  for (int i = 1; i < n - 3; ++i) k.push_back(static_cast<double>(i) / (n - 3));
  k.insert(k.end(), 4, 1.0);
  return k;
}

// Holds the skin record and both control nets for the two skin benchmarks, so both libraries
// measure the same surfaces.
struct ManSkin {
  korvel_test::StandardBodyInstallation installation;
  long man = 0;
  kvs_geometry_object skin{};
  std::vector<std::vector<Point3d>> skinNet;   // the record's control net
  std::vector<std::vector<Point3d>> patchNet;  // 20 x 20, before the chest
  bool ok = false;

  ManSkin() {
    KVS_Init();
    korvel_test::CreateTypologyManikin("Bench", &man);
    // On failure ok stays false and both benchmarks skip; the nets are then still empty.
    if (KVS_CalcSkinSurf(man, "RUMPF", &skin) != KVSERR_OK) return;
    const tBSplineSurface& s = skin.data.bsplineSurface;
    // The bounds start inverted, so the first control point sets both ends.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    skinNet.resize(s.numOfControlPtsU);
    for (int i = 0; i < s.numOfControlPtsU; ++i)
      for (int j = 0; j < s.numOfControlPtsV; ++j) {
        const t3DPoint& p = s.controlPts[i][j];
        skinNet[i].emplace_back(p.x, p.y, p.z);
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
      }
    // A wavy sheet 40 mm beyond the trunk's largest x, over its y and z.
    patchNet.resize(20);
    // The wave adds at most 15 either way, so the sheet's control points lie 25 to 55 beyond the
    // net's largest x and the two nets can't touch.
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j)
        patchNet[i].emplace_back(hi[0] + 40.0 + 15.0 * std::sin(0.6 * i) * std::cos(0.5 * j),
                                 lo[1] + (hi[1] - lo[1]) * i / 19.0,
                                 lo[2] + (hi[2] - lo[2]) * j / 19.0);
    ok = true;
  }
  // The skin record is released while KVS is still running, and KVS_End comes last.
  ~ManSkin() {
    DestroyGeoObjCont(&skin);
    KVS_End();
  }
};

ManSkin& manSkin() {
  static ManSkin s;
  return s;
}

void BM_man_skin(benchmark::State& state) {
  ManSkin& m = manSkin();
  if (!m.ok) {
    state.SkipWithError("no skin surface");
    return;
  }
  KGS_Init();
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  // A negative return means refusal, so the result stays signed until it has been checked.
  const long skin = KGS_GtmpArchAddManikinSurface(&m.skin, m.man, "RUMPF");
  // Flattened row by row, the second index running fastest, which is the layout Patch uses too.
  std::vector<SPAposition> pts;
  for (const auto& row : m.patchNet)
    for (const Point3d& p : row) pts.emplace_back(p.x(), p.y(), p.z());
  const std::vector<double> knots = CubicKnots(20);
  const unsigned long patch = Enter(
      gm,
      new SPLINE(bs3_surface_from_ctrlpts(3, false, 0, 20, 3, false, 0, 20, pts.data(), nullptr,
                                          1e-6, 24, knots.data(), 24, knots.data(), 1e-10)),
      KORVEL_BSPLINE_SURFACE);
  double d = 0.0;
  // An error set before the loop makes it run no passes, so a negative identifier never reaches
  // Measure, while the cleanup below still takes place.
  if (skin < 0) state.SkipWithError("the archive refused the skin");
  for (auto _ : state)
    benchmark::DoNotOptimize(d = Measure(static_cast<unsigned long>(skin), patch));
  state.counters["distance"] = d;
  KGS_GtmpArchDeleteGtmpArch();
  gm->Lose();
  KGS_End();
}
BENCHMARK(BM_man_skin)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_occt_man_skin(benchmark::State& state) {
  ManSkin& m = manSkin();
  if (!m.ok) {
    state.SkipWithError("no skin surface");
    return;
  }
  const tBSplineSurface& s = m.skin.data.bsplineSurface;
  // The orders and knots come straight from the record, so the skin is not refitted. Orders are
  // degree plus one, hence the 4, 4 for the cubic patch below.
  const auto skin = korvel_test::MakeOcctSurface(
      m.skinNet, {}, std::vector<double>(s.knotsU, s.knotsU + s.numOfKnotsU),
      std::vector<double>(s.knotsV, s.knotsV + s.numOfKnotsV), s.ordU, s.ordV);
  const std::vector<double> knots = CubicKnots(20);
  const auto patch = korvel_test::MakeOcctSurface(m.patchNet, {}, knots, knots, 4, 4);
  const TopoDS_Face a = BRepBuilderAPI_MakeFace(skin, 1e-7);
  const TopoDS_Face b = BRepBuilderAPI_MakeFace(patch, 1e-7);
  double d = 0.0;
  for (auto _ : state) {
    BRepExtrema_DistShapeShape distance(a, b);
    // A real distance can't be negative, so -1 in the counter marks a computation that did not
    // finish.
    benchmark::DoNotOptimize(d = distance.IsDone() ? distance.Value() : -1.0);
  }
  state.counters["distance"] = d;
}
BENCHMARK(BM_occt_man_skin)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
