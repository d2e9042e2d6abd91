// Facetting through the store at qualities 0, 5 and 10: a bicubic B-spline
// surface of 20 x 20 poles and a trimmed face on it.  The peer is Open
// CASCADE's BRepMesh_IncrementalMesh on the same trimmed face with the same
// deflections, called directly.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>

#include "geom/geofacet.h"
#include "geom/geofacet_detail.h"
#include "geom/geom_manager.h"
#include "geom/tests/surface_fixture.h"

namespace {

// Meshes one wavy surface and a trimmed face on it through the store, and an equal face directly
// in Open CASCADE. The constructor builds all three from the same poles, and TheScene() keeps them
// for every benchmark, so construction happens once and outside the timed loops. Facet() serves
// both store benchmarks and brackets its loop with GeoFacet_Init and GeoFacet_End. The peer takes
// its deflections from the same quality number through geofacet_detail.
struct Scene {
  Handle(Geom_BSplineSurface) surface;
  unsigned long surface_id = 0;
  unsigned long face_id = 0;
  TopoDS_Face peer;
  Scene() {
    TColgp_Array2OfPnt poles(1, 20, 1, 20);
    for (int i = 1; i <= 20; ++i)
      for (int j = 1; j <= 20; ++j)
        poles(i, j) = gp_Pnt(500.0 * (i - 1) / 19, 500.0 * (j - 1) / 19,
                             40.0 * std::sin(i * 0.9) * std::cos(j * 0.6));
    TColStd_Array1OfReal knots(1, 18);
    TColStd_Array1OfInteger mults(1, 18);
    // The end knots have multiplicity 4, so the surface reaches its border poles. The
    // multiplicities must add up to poles + degree + 1: 4 + 16 + 4 = 24 = 20 + 3 + 1. The knots
    // run from 0 to 1, which is the range the trimming square refers to.
    for (int k = 1; k <= 18; ++k) {
      knots(k) = (k - 1) / 17.0;
      mults(k) = (k == 1 || k == 18) ? 4 : 1;
    }
    surface = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    GEOMETRY_MANAGER* gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    ID* s = gm->CreateObject(new SPLINE(bs3_surface_of(surface)), KORVEL_BSPLINE_SURFACE, true);
    ID *face, *bound[4], *free[2];
    korvel_test::FaceWithCurves(gm, s, face, bound, free);
    surface_id = s->Identifier();
    face_id = face->Identifier();
    // The same face built in Open CASCADE: the square [0.2, 0.8]².
    BRepBuilderAPI_MakeWire wire;
    // The first corner is repeated at the end so that edge i can run from c[i] to c[i + 1]; edge 3
    // returns from (0.2, 0.8) to (0.2, 0.2) and closes the wire.
    const double c[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
    for (int i = 0; i < 4; ++i)
      wire.Add(
          BRepBuilderAPI_MakeEdge(korvel_test::Line2d(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]),
                                  surface, 0.0, 1.0)
              .Edge());
    peer = BRepBuilderAPI_MakeFace(surface, wire.Wire(), true).Face();
    // The edges were made from parameter curves on the surface alone; this computes their curves
    // in space.
    BRepLib::BuildCurves3d(peer);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Facet(benchmark::State& state, bool face) {
  Scene& s = TheScene();
  GeoFacet_SetTriangulationQuality(state.range(0));
  GeoFacet_Init();
  long triangles = 0;
  for (auto _ : state) {
    tGeoTriangleList* list = nullptr;
    GeoFacet_GetTriangles(face ? s.face_id : s.surface_id, &list);
    // A null list counts as no triangles. Only the count of the last iteration reaches the
    // counter.
    triangles = list != nullptr ? list->numOfTriangles : 0;
    GeoFacet_DeleteTriangleList(&list);
  }
  GeoFacet_End();
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_GetTrianglesSurface(benchmark::State& state) { Facet(state, false); }
void BM_GetTrianglesFace(benchmark::State& state) { Facet(state, true); }

void BM_PeerIncrementalMeshFace(benchmark::State& state) {
  Scene& s = TheScene();
  const long q = state.range(0);
  const double linear = geofacet_detail::SurfaceTolerance(q);
  // The mesher expects radians, while the deviation is converted here from degrees.
  const double angular = geofacet_detail::NormalDeviation(q) * M_PI / 180.0;
  for (auto _ : state) {
    // The mesh is stored on the shape itself. Without removing it, later iterations would find a
    // fitting mesh and measure almost nothing.
    BRepTools::Clean(s.peer);
    BRepMesh_IncrementalMesh mesh(s.peer, linear, false, angular, false);
    benchmark::DoNotOptimize(mesh.IsDone());
  }
}

BENCHMARK(BM_GetTrianglesSurface)->Arg(0)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetTrianglesFace)->Arg(0)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerIncrementalMeshFace)->Arg(0)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
