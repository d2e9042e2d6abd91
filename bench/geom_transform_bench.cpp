// Closest points and non-uniform scaling through the geometry store.
//
// ClosestPoint on a 20 × 20 bicubic surface through the manager, beside
// Open CASCADE's projection on the same surface (the layer's cost), and a
// non-uniform ScaleEntity of that surface carrying one face of four
// boundary curves and two free curves (the recomputation of their edges
// included).
#include <benchmark/benchmark.h>

#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <string>

#include "geom/cad_services.h"
#include "geom/geom_manager.h"
#include "geom/tests/surface_fixture.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/queries.h"

namespace {

// 20 × 20 bicubic control points over [0, 10]².
Handle(Geom_BSplineSurface) Bicubic20() { return korvel_test::WavySurface(0.0, 20); }

// Probe points around the surface.
gp_Pnt Probe(int k) {
  return gp_Pnt(0.5 * ((k * 7) % 19), 0.5 * ((k * 11) % 19), 2.0 * std::sin(k));
}

void BM_ClosestPointManager(benchmark::State& state) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID* s = gm->CreateObject(new SPLINE(bs3_surface_of(Bicubic20())), KORVEL_BSPLINE_SURFACE, true);
  const unsigned long id = s->Identifier();
  int k = 0;
  for (auto _ : state) {
    const gp_Pnt p = Probe(k++);
    double f[3], n[3], u, v;
    benchmark::DoNotOptimize(
        gm->ClosestPoint(id, p.X(), p.Y(), p.Z(), f[0], f[1], f[2], n[0], n[1], n[2], u, v));
  }
  state.SetItemsProcessed(state.iterations());
  GEOMETRY_MANAGER::Shutdown();
}
BENCHMARK(BM_ClosestPointManager);

void BM_ClosestPointOcct(benchmark::State& state) {
  const Handle(Geom_BSplineSurface) s = Bicubic20();
  int k = 0;
  for (auto _ : state) {
    GeomAPI_ProjectPointOnSurf proj(Probe(k++), s);
    double u, v;
    proj.LowerDistanceParameters(u, v);
    benchmark::DoNotOptimize(u + v);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClosestPointOcct);

// One face of four boundary curves and two free curves on the surface.
void BM_ScaleSurfaceWithFace(benchmark::State& state) {
  GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
  ID* s = gm->CreateObject(new SPLINE(bs3_surface_of(Bicubic20())), KORVEL_BSPLINE_SURFACE, true);
  ID* face = nullptr;
  ID* bound[4];
  ID* free[2];
  if (!korvel_test::FaceWithCurves(gm, s, face, bound, free)) state.SkipWithError("no edges");
  bool grow = true;
  for (auto _ : state) {
    // Alternating factors keep the geometry bounded.
    gm->ScaleEntity(s, 0, 0, 0, grow ? 2.0 : 0.5, 1.0, grow ? 0.5 : 2.0);
    grow = !grow;
  }
  state.SetItemsProcessed(state.iterations());
  GEOMETRY_MANAGER::Shutdown();
}
BENCHMARK(BM_ScaleSurfaceWithFace);

}  // namespace
