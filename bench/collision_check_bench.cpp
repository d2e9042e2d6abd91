// The collision check of the standard Man against 100 facetted B-spline
// surfaces, configuration "* 10" (every body part, clearance 10).
//
//   check/q      CD_CheckCollision at quality index q (1, 2, 3: facetting
//                qualities 0, 5, 10); counters: records, the facets of all
//                surfaces, and "pruned": the share of facet-skin triangle
//                pairs the part boxes left out
//   fcl_peer/q   the peer: FCL's distance query (OBBRSS hierarchies, built
//                outside the timing) between every surface's facets at that
//                quality and every body part's skin triangles
//
// The surfaces are bicubic 40 x 40 mm sheets on a 10 x 10 raster over the
// body's front and side, some at the skin, most away from it.  One run
// each; milliseconds per call.
#include <benchmark/benchmark.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/distance.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/memory.h"
#include "geom/geofacet.h"
#include "geom/geom_manager.h"
#include "geom/kgs.h"
#include "miscgeom/collisionsutil.h"
#include "ngkernel/flat_interface/kvs.h"
#include "platform/modeller/occt_geometry.h"
#include "testsupport/kvs_typology_manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"

namespace {

// Holds the three corners by value, so a triangle stays usable after the kernel's or the
// facetter's list it was read from is deleted.
typedef std::array<t3DPoint, 3> Tri;

// Tells whether all three corners lie apart, measured as the sum of the coordinate differences.
// Corners (0, 0, 0) and (0, 0, 5e-7) differ by 5e-7, below 1e-6, so that triangle is rejected.
// Three distinct corners on one line still pass.
bool Proper(const Tri& t) {
  auto apart = [](const t3DPoint& a, const t3DPoint& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) >= 1e-6;
  };
  return apart(t[0], t[1]) && apart(t[1], t[2]) && apart(t[0], t[2]);
}

// Builds the bounding volume hierarchy for one triangle set. Corners are not shared between
// triangles: the second triangle starts at base 3 and uses points 3, 4 and 5. The identity
// transform leaves the coordinates as given, so sheets and body parts must come in the same
// coordinate system.
std::shared_ptr<fcl::CollisionObjectd> Fcl(const std::vector<Tri>& tris) {
  auto m = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
  std::vector<Eigen::Vector3d> pts;
  std::vector<fcl::Triangle> idx;
  for (const Tri& t : tris) {
    const int base = static_cast<int>(pts.size());
    for (const t3DPoint& v : t) pts.emplace_back(v.x, v.y, v.z);
    idx.emplace_back(base, base + 1, base + 2);
  }
  m->beginModel();
  m->addSubModel(pts, idx);
  m->endModel();
  return std::make_shared<fcl::CollisionObjectd>(m, fcl::Transform3d::Identity());
}

// Makes a sheet whose poles run from y to y + 40 and from z to z + 40. The sine term shifts the
// poles by at most 4 in x, so the sheet is curved and needs real facetting.
Handle(Geom_BSplineSurface) Sheet(double x, double y, double z) {
  TColgp_Array2OfPnt poles(1, 5, 1, 5);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j)
      poles(i, j) = gp_Pnt(x + 4.0 * std::sin(1.3 * i) * std::cos(0.9 * j), y + 10.0 * (i - 1),
                           z + 10.0 * (j - 1));
  // The multiplicities add up to 4 + 1 + 4 = 9, which must equal 5 poles + degree 3 + 1.
  // Multiplicity 4 at the ends makes the sheet reach its border poles; the inner knot splits it
  // into 2 x 2 patches.
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots(1) = 0;
  knots(2) = 0.5;
  knots(3) = 1;
  mults(1) = mults(3) = 4;
  mults(2) = 1;
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

// The set-up both benchmarks share. An early return in the constructor leaves ok false, and the
// benchmarks then skip with an error. The installation is a member, so it exists before KVS_Init
// runs in the constructor body and outlives KVS_End in the destructor.
struct Scene {
  korvel_test::StandardBodyInstallation installation;
  korvel_test::TempDir dir;
  long man = 0;
  GEOMETRY_MANAGER* gm = nullptr;
  std::vector<unsigned long> ids;
  std::vector<std::shared_ptr<fcl::CollisionObjectd>> parts;
  bool ok = false;

  Scene() {
    KVS_Init();
    if (korvel_test::CreateTypologyManikin("Bench", &man) != KVSERR_OK) return;
    KVS_SetActiveManikin(man);
    tTriangleList* list = nullptr;
    if (KVS_InitTriangleList(man, &list) != KVSERR_OK) return;
    std::vector<Tri> byPart[63];
    // The inverted infinities let the first corner set both bounds. Corners of triangles that
    // Proper later rejects count towards the box too.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (long i = 0; i < list->numOfTriangles; ++i) {
      const tSkinTriangle& s = list->triangles[i];
      if (s.partId < 0 || s.partId >= 63) continue;
      Tri t;
      for (int k = 0; k < 3; ++k) {
        t[k] = {s.vertices[k]->x, s.vertices[k]->y, s.vertices[k]->z};
        const double c[3] = {t[k].x, t[k].y, t[k].z};
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
      }
      if (Proper(t)) byPart[s.partId].push_back(t);
    }
    KVS_DeleteTriangleList(&list);
    // Parts without triangles get no model, so an index into parts is not a part id.
    for (const auto& p : byPart)
      if (!p.empty()) parts.push_back(Fcl(p));
    KGS_Init();
    gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    // 10 x 10 sheets: columns across y, rows up z, each a little farther
    // out in x than the last; the first rows touch the front of the body.
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j) {
        // The offset from the largest body x cycles through -30, -5, 20, 45 and 70, with 20 sheets
        // at each. For i = 2 and j = 4, 6 % 5 = 1 gives hi[0] - 5.
        const double x = hi[0] - 30.0 + 25.0 * ((i + j) % 5);
        // Taking 40 off the span leaves room for the sheet itself: at i = 9 it starts at hi[1] -
        // 40 and its poles end at hi[1].
        const double y = lo[1] + (hi[1] - lo[1] - 40.0) * i / 9.0;
        const double z = lo[2] + (hi[2] - lo[2] - 40.0) * j / 9.0;
        ID* r = gm->CreateObject(new SPLINE(bs3_surface_of(Sheet(x, y, z))), KORVEL_BSPLINE_SURFACE,
                                 true);
        ids.push_back(r->Identifier());
      }
    std::filesystem::create_directories(dir.path() + "/numerik");
    dir.write("numerik/collision.cfg", "* 10\n");
    ok = true;
  }
  // gm is set only after KGS_Init, so it also tells whether the geometry store has to be closed.
  // The objects go first, then the manager, the store and last the kernel.
  ~Scene() {
    if (gm != nullptr) {
      gm->DeleteAll();
      gm->Lose();
      KGS_End();
    }
    KVS_End();
  }
};

// Built on the first call, which both benchmarks make ahead of their timed loop, so they measure
// the same surfaces and body.
Scene& scene() {
  static Scene s;
  return s;
}

void BM_check(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ok) {
    state.SkipWithError("no scene");
    return;
  }
  // Points the run at the directory that holds numerik/collision.cfg, which has to be in place
  // before the first check.
  korvel_test::ScopedEnv rt("KORVEL_RT", s.dir.path());
  int records = 0;
  for (auto _ : state) {
    tCollisionRecordList r{0, nullptr};
    tCollisionFailedList f{0, nullptr};
    if (CD_CheckCollision(s.ids.data(), static_cast<int>(s.ids.size()),
                          static_cast<int>(state.range(0)), &r, &f) != 0)
      state.SkipWithError("check failed");
    records = r.count;
    MemFreeF2(&r.records, __FILE__, __LINE__);
    MemFreeF2(&f.ids, __FILE__, __LINE__);
  }
  // These figures are read once after the loop. With 900 pairs pruned and 100 measured, the
  // counter shows 0.9.
  const CollisionCheckStats& st = lastCollisionCheckStats();
  state.counters["records"] = records;
  state.counters["pruned"] = static_cast<double>(st.trianglesPruned) /
                             static_cast<double>(st.trianglesPruned + st.trianglesMeasured);
}
BENCHMARK(BM_check)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_fcl_peer(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ok) {
    state.SkipWithError("no scene");
    return;
  }
  // Argument 3 gives 5 * 3 - 5 = 10, the facetting quality that belongs to index 3 of the check.
  GeoFacet_SetTriangulationQuality(5 * state.range(0) - 5);
  GeoFacet_Init();
  std::vector<std::shared_ptr<fcl::CollisionObjectd>> sheets;
  long facets = 0;
  for (unsigned long id : s.ids) {
    tGeoTriangleList* list = nullptr;
    GeoFacet_GetTriangles(id, &list);
    std::vector<Tri> tris;
    // A null list counts as a surface without facets.
    for (int i = 0; list != nullptr && i < list->numOfTriangles; ++i) {
      Tri t;
      for (int k = 0; k < 3; ++k)
        t[k] = {list->triangles[i].vertices[k]->x, list->triangles[i].vertices[k]->y,
                list->triangles[i].vertices[k]->z};
      if (Proper(t)) tris.push_back(t);
    }
    GeoFacet_DeleteTriangleList(&list);
    // Counts the facets that passed Proper, which can be fewer than the facetter delivered.
    facets += static_cast<long>(tris.size());
    sheets.push_back(Fcl(tris));
  }
  GeoFacet_End();
  int records = 0;
  for (auto _ : state) {
    records = 0;
    // Runs a distance query for every pair of sheet and body part, with no box test of its own
    // beforehand.
    for (const auto& sheet : sheets)
      for (const auto& part : s.parts) {
        fcl::DistanceRequestd request;
        fcl::DistanceResultd result;
        fcl::distance(sheet.get(), part.get(), request, result);
        // Uses the clearance written to collision.cfg; a gap of exactly 10 counts as a record.
        if (result.min_distance <= 10.0) ++records;
      }
  }
  state.counters["records"] = records;
  state.counters["facets"] = static_cast<double>(facets);
}
BENCHMARK(BM_fcl_peer)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
