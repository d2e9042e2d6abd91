// A 50 × 50 rational B-spline surface and a 100,000-triangle mesh written
// and read back through the geometry interface, beside building the same
// surface directly in Open CASCADE.
#include <benchmark/benchmark.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/memory.h"
#include "base/str.h"
#include "geom/kgs.h"

namespace {

constexpr int kN = 50;

struct SurfaceData {
  std::vector<double> knotsU, knotsV;
  std::vector<std::vector<t3DPoint>> rows;
  std::vector<std::vector<double>> wrows;
  std::vector<t3DPoint*> rowPtr;
  std::vector<double*> wPtr;
  kvs_geometry_object record{};
  SurfaceData() {
    for (int i = 0; i < kN + 4; ++i) knotsU.push_back(std::min(std::max(i - 3, 0), kN - 3));
    knotsV = knotsU;
    rows.assign(kN, std::vector<t3DPoint>(kN));
    wrows.assign(kN, std::vector<double>(kN));
    for (int i = 0; i < kN; ++i) {
      for (int j = 0; j < kN; ++j) {
        rows[i][j] = t3DPoint{1.0 * i, 1.0 * j, std::sin(0.3 * i) * std::cos(0.2 * j)};
        wrows[i][j] = 1.0 + 0.1 * std::sin(i + j);
      }
      rowPtr.push_back(rows[i].data());
      wPtr.push_back(wrows[i].data());
    }
    record.type = GT_BSPLINE_SURFACE;
    tBSplineSurface& s = record.data.bsplineSurface;
    s.bspType = BT_RATIONAL;
    s.ordU = s.ordV = 4;
    s.numOfKnotsU = s.numOfKnotsV = kN + 4;
    s.knotsU = knotsU.data();
    s.knotsV = knotsV.data();
    s.numOfControlPtsU = s.numOfControlPtsV = kN;
    s.controlPts = rowPtr.data();
    s.weights = wPtr.data();
  }
};

unsigned long Make(long type) {
  long changed;
  unsigned long local, global;
  char* unique = nullptr;
  KGS_Create(type, 0, nullptr, &changed, &local, &global, &unique);
  StrFreeF2(&unique, nullptr, 0);
  return global;
}

void BM_KgsSurfaceSetGet(benchmark::State& state) {
  KGS_Init();
  SurfaceData d;
  const unsigned long id = Make(GT_BSPLINE_SURFACE);
  for (auto _ : state) {
    if (KGS_SetData(id, &d.record) != 0) state.SkipWithError("set");
    kvs_geometry_object out;
    std::memset(&out, 0, sizeof out);
    if (KGS_GetData(GT_BSPLINE_SURFACE, id, &out) != 0) state.SkipWithError("get");
    DestroyGeoObjCont(&out);
  }
  KGS_End();
}
BENCHMARK(BM_KgsSurfaceSetGet)->Unit(benchmark::kMicrosecond);

void BM_OcctSurfaceDirect(benchmark::State& state) {
  SurfaceData d;
  for (auto _ : state) {
    TColgp_Array2OfPnt poles(1, kN, 1, kN);
    TColStd_Array2OfReal w(1, kN, 1, kN);
    for (int i = 0; i < kN; ++i)
      for (int j = 0; j < kN; ++j) {
        const t3DPoint& p = d.rows[i][j];
        poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
        w.SetValue(i + 1, j + 1, d.wrows[i][j]);
      }
    const int nk = kN - 2;
    TColStd_Array1OfReal k(1, nk);
    TColStd_Array1OfInteger m(1, nk);
    for (int i = 0; i < nk; ++i) {
      k.SetValue(i + 1, i);
      m.SetValue(i + 1, i == 0 || i == nk - 1 ? 4 : 1);
    }
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, w, k, k, m, m, 3, 3);
    benchmark::DoNotOptimize(s.get());
  }
}
BENCHMARK(BM_OcctSurfaceDirect)->Unit(benchmark::kMicrosecond);

void BM_KgsMeshSetGet(benchmark::State& state) {
  KGS_Init();
  const int side = 224;  // 2 · 223² ≈ 100,000 triangles
  std::vector<t3DPoint> pts;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) pts.push_back(t3DPoint{1.0 * i, 1.0 * j, 0.0});
  std::vector<t3DTriangle> tri;
  for (int i = 0; i + 1 < side; ++i)
    for (int j = 0; j + 1 < side; ++j) {
      t3DTriangle a{}, b{};
      a.vertices[0] = &pts[i * side + j];
      a.vertices[1] = &pts[(i + 1) * side + j];
      a.vertices[2] = &pts[i * side + j + 1];
      b.vertices[0] = &pts[(i + 1) * side + j];
      b.vertices[1] = &pts[(i + 1) * side + j + 1];
      b.vertices[2] = &pts[i * side + j + 1];
      tri.push_back(a);
      tri.push_back(b);
    }
  tTriangleListData mesh{static_cast<int>(tri.size()),
                         tri.data(),
                         static_cast<int>(pts.size()),
                         pts.data(),
                         0,
                         nullptr,
                         0,
                         nullptr,
                         nullptr};
  const unsigned long id = Make(GT_TRIANGLE_LIST);
  state.counters["triangles"] = static_cast<double>(tri.size());
  for (auto _ : state) {
    if (set_TriangleMesh(id, &mesh) != 0) state.SkipWithError("set");
    kvs_geometry_object out;
    std::memset(&out, 0, sizeof out);
    if (KGS_GetData(GT_TRIANGLE_LIST, id, &out) != 0) state.SkipWithError("get");
    DestroyGeoObjCont(&out);
  }
  KGS_End();
}
BENCHMARK(BM_KgsMeshSetGet)->Unit(benchmark::kMicrosecond);

}  // namespace
