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
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/queries.h"

namespace {

Handle(Geom_BSplineSurface) Bicubic20() {
  const int n = 20;
  TColgp_Array2OfPnt poles(1, n, 1, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      poles.SetValue(i, j, gp_Pnt(i, j, std::sin(0.4 * i) * std::cos(0.3 * j)));
  const int inner = n - 4;
  TColStd_Array1OfReal knots(1, inner + 2);
  TColStd_Array1OfInteger mults(1, inner + 2);
  for (int k = 1; k <= inner + 2; ++k) {
    knots.SetValue(k, static_cast<double>(k - 1) / (inner + 1));
    mults.SetValue(k, k == 1 || k == inner + 2 ? 4 : 1);
  }
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

Handle(Geom2d_BSplineCurve) Line2d(double u0, double v0, double u1, double v1) {
  TColgp_Array1OfPnt2d poles(1, 2);
  poles.SetValue(1, gp_Pnt2d(u0, v0));
  poles.SetValue(2, gp_Pnt2d(u1, v1));
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0.0);
  knots.SetValue(2, 1.0);
  TColStd_Array1OfInteger mults(1, 2);
  mults.SetValue(1, 2);
  mults.SetValue(2, 2);
  return new Geom2d_BSplineCurve(poles, knots, mults, 1);
}

// Probe points around the surface.
gp_Pnt Probe(int k) { return gp_Pnt(1 + (k * 7) % 19, 1 + (k * 11) % 19, 2.0 * std::sin(k)); }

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
  auto* spline = dynamic_cast<SPLINE*>(s->Entity());
  ID* face = gm->CreateObject(KORVEL_FACE, "F", 0);
  const double corner[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
  COEDGE* ring[4];
  for (int i = 0; i < 4; ++i) {
    ring[i] = dynamic_cast<COEDGE*>(gm->CreateObject(KORVEL_CONS, "", 0)->Entity());
    ring[i]->set_geometry(new PCURVE(
        bs2_curve_of(Line2d(corner[i][0], corner[i][1], corner[i + 1][0], corner[i + 1][1])),
        bs3_surface_copy(spline->def())));
    insertEdge(ring[i], 0, 1, i > 0 ? ring[i - 1]->end() : nullptr,
               i == 3 ? ring[0]->start() : nullptr);
  }
  auto* loop = new LOOP(ring[0], nullptr);
  for (int i = 0; i < 4; ++i) {
    ring[i]->set_next(ring[(i + 1) % 4]);
    ring[i]->set_previous(ring[(i + 3) % 4]);
    ring[i]->set_owner(loop);
  }
  auto* f = dynamic_cast<FACE*>(face->Entity());
  loop->set_face(f);
  f->set_loop(loop);
  f->set_geometry(spline);
  for (int i = 0; i < 2; ++i) {
    auto* c = dynamic_cast<COEDGE*>(gm->CreateObject(KORVEL_CONS, "", 0)->Entity());
    c->set_geometry(new PCURVE(bs2_curve_of(Line2d(0.1, 0.1 + 0.5 * i, 0.9, 0.3 + 0.5 * i)),
                               bs3_surface_copy(spline->def())));
    insertEdge(c, 0, 1, nullptr, nullptr);
    c->set_owner(spline);
  }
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
