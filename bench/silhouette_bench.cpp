// The silhouette of a group of 50 B-spline panels (a 10 × 5 sheet, gently
// curved), whole and its hidden-line stage alone, beside Open CASCADE's
// hidden-line algorithm on the same faces; surfaces from a 50 × 50 grid of
// points with each of the four methods.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BSplineSurface.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "geom/geom_manager.h"
#include "geom/gridsurface.h"
#include "geom/kgs.h"
#include "geom/silhouette.h"
#include "platform/modeller/facet.h"
#include "platform/modeller/hidden_line.h"
#include "platform/modeller/occt_geometry.h"

namespace {

// One height field feeds both the panels and the point grid. Neighbouring panels sample it at the
// same x or y along their common edge, so their border poles coincide: pole a = 3 of panel (0, j)
// and pole a = 0 of panel (1, j) both lie at x = 10.
double Height(double x, double y) { return 5 * std::sin(x / 20) * std::cos(y / 15); }

// Panel (i, j) over [10 i, 10 i + 10] × [10 j, 10 j + 10], bicubic on 4 × 4
// poles sampled from the height.
Handle(Geom_BSplineSurface) Panel(int i, int j) {
  // Open CASCADE arrays take inclusive bounds, here 1 to 4, hence the a + 1 and b + 1 below.
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      // The 10.0 keeps the division in floating point; panel (2, 1) with a = 1, b = 3 gives x =
      // 23.33, y = 20.
      const double x = 10 * i + 10.0 * a / 3, y = 10 * j + 10.0 * b / 3;
      poles(a + 1, b + 1) = gp_Pnt(x, y, Height(x, y));
    }
  TColStd_Array1OfReal k(1, 2);
  TColStd_Array1OfInteger m(1, 2);
  k(1) = 0;
  k(2) = 1;
  // Multiplicity 4 is degree 3 plus 1, which clamps the surface to its border poles. The pole
  // count must fit: 4 + 4 - 3 - 1 = 4 in each direction.
  m(1) = m(2) = 4;
  return new Geom_BSplineSurface(poles, k, k, m, m, 3, 3);
}

// The sheet covers x from 0 to 100 and y from 0 to 50, so the target lies under its middle and the
// eye stands outside it, beyond the y = 0 edge.
const double kEye[3] = {50, -60, 40};
const double kTarget[3] = {50, 25, 0};

// The store with the 50 panels in one group.
struct Scene {
  Scene() {
    // Set before KGS_Init so that start-up already finds it; the last argument replaces a value
    // the environment may hold.
    setenv("KORVEL_RT", KORVEL_SOURCE_DIR "/runtime", 1);
    KGS_Init();
    gm = GEOMETRY_MANAGER::Exemplar("korvel.jou");
    ID* g = gm->CreateObject(KORVEL_GROUP, "PANELS", 0);
    group = g->Identifier();
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 5; ++j) {
        ID* s =
            gm->CreateObject(new SPLINE(bs3_surface_of(Panel(i, j))), KORVEL_BSPLINE_SURFACE, true);
        gm->AddToGroup(group, s->Identifier());
      }
  }
  // Tears down in reverse: the objects, then the manager, then the library.
  ~Scene() {
    gm->DeleteAll();
    gm->Lose();
    KGS_End();
  }
  GEOMETRY_MANAGER* gm;
  unsigned long group;
};

void BM_CalcSilhouettes(benchmark::State& state) {
  Scene scene;
  int curves = 0;
  for (auto _ : state) {
    kvs_geometry_object* out = nullptr;
    int n = 0;
    KGSU_CalcSilhouettes(1, &scene.group, kEye[0], kEye[1], kEye[2], kTarget[0], kTarget[1],
                         kTarget[2], 0, 1, &n, &out);
    curves = n;
    // Each record's contents go first, then the array that holds the records; both are part of the
    // measured time.
    for (int i = 0; i < n; ++i) DestroyGeoObjCont(&out[i]);
    MemFreeF2(&out, "bench", __LINE__);
  }
  state.counters["curves"] = curves;
}
BENCHMARK(BM_CalcSilhouettes)->Unit(benchmark::kMillisecond);

// The hidden-line stage alone: sheet bodies through the layer's component.
void BM_HiddenLines(benchmark::State& state) {
  std::vector<BODY*> bodies;
  ENTITY_LIST list;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 5; ++j) {
      auto* s = new SPLINE(bs3_surface_of(Panel(i, j)));
      BODY* b = nullptr;
      api_make_spline(s, b);
      // The body is already built here, so this reference to the spline is given up.
      s->lose();
      bodies.push_back(b);
      list.add(b);
    }
  std::size_t edges = 0;
  for (auto _ : state) {
    std::vector<phlv5_edge*> out;
    api_phlv5_compute(list, 0, SPAposition(kEye[0], kEye[1], kEye[2]),
                      SPAposition(kTarget[0], kTarget[1], kTarget[2]), 0, out);
    edges = out.size();
    // Every pass gets a fresh vector of edges, so they are deleted here or they would pile up over
    // the iterations.
    api_del_phlv5_edges(out);
  }
  state.counters["edges"] = static_cast<double>(edges);
  for (BODY* b : bodies) api_del_entity(b);
}
BENCHMARK(BM_HiddenLines)->Unit(benchmark::kMillisecond);

// The peer: Open CASCADE's hidden-line algorithm on the same faces.
void BM_OcctHiddenLines(benchmark::State& state) {
  std::vector<TopoDS_Face> faces;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 5; ++j) faces.push_back(BRepBuilderAPI_MakeFace(Panel(i, j), 1e-7));
  // Points from the target to the eye: (0, -85, 40), length about 93.9, which serves below as the
  // projector's focal distance.
  const gp_Vec toEye(kEye[0] - kTarget[0], kEye[1] - kTarget[1], kEye[2] - kTarget[2]);
  for (auto _ : state) {
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    for (const TopoDS_Face& f : faces) algo->Add(f);
    algo->Projector(HLRAlgo_Projector(gp_Ax2(gp::Origin(), gp_Dir(toEye)), toEye.Magnitude()));
    // Update prepares the projected data that Hide works on, so it has to follow Add and
    // Projector.
    algo->Update();
    algo->Hide();
    benchmark::DoNotOptimize(algo);
  }
}
BENCHMARK(BM_OcctHiddenLines)->Unit(benchmark::kMillisecond);

void BM_SurfaceFromGrid(benchmark::State& state) {
  const int n = 50;
  std::vector<std::vector<double>> rows(n);
  std::vector<std::vector<int>> valid(n, std::vector<int>(n, 1));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = 4.0 * j, y = 4.0 * i;
      // Each row is a flat run of x, y, z triples, 150 doubles in all; row 2, column 3 starts at
      // index 9 with x = 12, y = 8.
      rows[i].insert(rows[i].end(), {x, y, Height(x, y)});
    }
  std::vector<int> count(n, n);
  std::vector<double*> rowPtr;
  std::vector<int*> validPtr;
  // The pointers are taken only once the rows are full, since insert may move a row's storage.
  for (int i = 0; i < n; ++i) {
    rowPtr.push_back(rows[i].data());
    validPtr.push_back(valid[i].data());
  }
  const int method = static_cast<int>(state.range(0));
  for (auto _ : state) {
    kvs_geometry_object rec{};
    const int rc = CreateSurfaceFromGridPoints(n, count.data(), rowPtr.data(), validPtr.data(),
                                               &rec, 0.1, method);
    // SkipWithError does not leave the loop body, so the record is still released in this pass.
    if (rc != 0) state.SkipWithError("no surface");
    DestroyGeoObjCont(&rec);
  }
}
// DenseRange includes both ends: methods 0, 1, 2 and 3.
BENCHMARK(BM_SurfaceFromGrid)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
