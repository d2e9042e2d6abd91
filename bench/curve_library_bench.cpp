// The curve library beside its peers: B-spline evaluation (converted to
// polynomial form anew on every call) beside Open CASCADE's D0 on a rational
// cubic of 50 control points; conversion of a 20 x 20 bicubic surface into
// polynomial patches beside Open CASCADE's split into Bezier patches; and
// Ramer-Douglas-Peucker on 100,000 points beside Boost.Geometry's simplify.
#include <benchmark/benchmark.h>
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "base/baseutils.h"
#include "base/memory.h"
#include "geomkvs/CreateConeFromPolygons.h"
#include "geomkvs/SimplifyPolygon.h"
#include "geomkvs/konvGOD.h"

namespace {

// Takes memory from the library's own allocator, since DestroyGeoObjCont and MemFreeF2 release
// these arrays later; memory from new or std::vector must not be put in their place. n counts
// elements, not bytes.
template <class T>
T* Arr(long long n) {
  return static_cast<T*>(MemAlloc0F2(n * sizeof(T), __FILE__, __LINE__));
}

// Uniform clamped knots of n control points of order k over [0, n - k + 1].
std::vector<double> Knots(int n, int k) {
  std::vector<double> t;
  // The first k knots are 0, the last k are n - k + 1, and those between rise by 1. For n = 50 and
  // k = 4 that makes 54 knots: 0 four times, 1 to 46 once each, 47 four times.
  for (int i = 0; i < n + k; ++i) t.push_back(i < k ? 0.0 : i >= n ? n - k + 1.0 : i - k + 1.0);
  return t;
}

// Run-length encodes a flat knot vector into the distinct knots and multiplicities that Open
// CASCADE expects. Equal knots must be adjacent. The 54 knots of the 50-point curve become 48
// knots with multiplicities 4, 1, ..., 1, 4, whose sum is again 54.
void Distinct(const std::vector<double>& flat, TColStd_Array1OfReal& knots,
              TColStd_Array1OfInteger& mults) {
  std::vector<double> k;
  std::vector<int> m;
  for (double t : flat) {
    // Exact comparison is enough here, because Knots yields whole numbers that a double holds
    // without rounding.
    if (!k.empty() && k.back() == t) {
      ++m.back();
    } else {
      k.push_back(t);
      m.push_back(1);
    }
  }
  // Resizes to bounds 1..size and, with false, drops the old contents, so callers can pass arrays
  // of one element as placeholders.
  knots.Resize(1, static_cast<int>(k.size()), false);
  mults.Resize(1, static_cast<int>(k.size()), false);
  for (std::size_t i = 0; i < k.size(); ++i) {
    knots.SetValue(static_cast<int>(i) + 1, k[i]);
    mults.SetValue(static_cast<int>(i) + 1, m[i]);
  }
}

// Holds one curve in both representations, filled from the same numbers so that the two evaluators
// do equal work. The fixed seed gives every instance the same curve. The destructor frees the
// arrays hung into obj, while the handle releases occ by itself.
struct RationalCubic {
  static constexpr int kPoints = 50;
  kvs_geometry_object obj{};
  Handle(Geom_BSplineCurve) occ;
  RationalCubic() {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> d(-5, 5), w(0.5, 2);
    const std::vector<double> knots = Knots(kPoints, 4);
    obj.type = GT_BSPLINE_CURVE;
    tBSplineCurve& c = obj.data.bsplineCurve;
    c.bspType = BT_RATIONAL;
    c.order = 4;
    c.numOfKnots = static_cast<int>(knots.size());
    c.knots = Arr<double>(c.numOfKnots);
    std::copy(knots.begin(), knots.end(), c.knots);
    c.numOfControlPts = kPoints;
    c.controlPts = Arr<t3DPoint>(kPoints);
    c.weights = Arr<double>(kPoints);
    TColgp_Array1OfPnt poles(1, kPoints);
    TColStd_Array1OfReal weights(1, kPoints);
    for (int i = 0; i < kPoints; ++i) {
      // Braced initialisers are evaluated left to right, so x, y and z are drawn in that order,
      // followed by the weight. Changing the order of the draws changes the curve being measured.
      c.controlPts[i] = {d(rng), d(rng), d(rng)};
      c.weights[i] = w(rng);
      poles.SetValue(i + 1, gp_Pnt(c.controlPts[i].x, c.controlPts[i].y, c.controlPts[i].z));
      weights.SetValue(i + 1, c.weights[i]);
    }
    c.tmin = 0.0;
    c.tmax = knots.back();
    TColStd_Array1OfReal k(1, 1);
    TColStd_Array1OfInteger m(1, 1);
    Distinct(knots, k, m);
    // Open CASCADE takes the degree, 3, where the library takes the order, 4. The multiplicities
    // must add up to poles + degree + 1, here 50 + 3 + 1 = 54.
    occ = new Geom_BSplineCurve(poles, weights, k, m, 3);
  }
  ~RationalCubic() { DestroyGeoObjCont(&obj); }
};

void BM_EvalBSplineCurve(benchmark::State& state) {
  RationalCubic curve;
  const double tmax = curve.obj.data.bsplineCurve.tmax;
  int i = 0;
  for (auto _ : state) {
    t3DPoint p;
    // Sweeps 1000 parameters evenly over the whole range, both ends included: i = 0 gives 0 and i
    // = 999 gives tmax = 47. The product with tmax is a double, so the division does not truncate.
    // The Open CASCADE benchmark steps through the same sequence.
    EvalBSplineCurve(&curve.obj, tmax * (i++ % 1000) / 999.0, &p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_EvalBSplineCurve);

void BM_OcctBSplineCurveD0(benchmark::State& state) {
  RationalCubic curve;
  const double tmax = curve.obj.data.bsplineCurve.tmax;
  int i = 0;
  for (auto _ : state) {
    gp_Pnt p;
    curve.occ->D0(tmax * (i++ % 1000) / 999.0, p);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_OcctBSplineCurveD0);

// A bicubic surface of 20 x 20 patches (23 x 23 control points).
struct BicubicSurface {
  static constexpr int kPoints = 23;
  kvs_geometry_object obj{};
  Handle(Geom_BSplineSurface) occ;
  // Builds the surface twice from the same data, as a height field: the control points sit on the
  // integer grid (i, j) and only z is random.
  BicubicSurface() {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> d(-5, 5);
    const std::vector<double> knots = Knots(kPoints, 4);
    obj.type = GT_BSPLINE_SURFACE;
    tBSplineSurface& s = obj.data.bsplineSurface;
    s.bspType = BT_POLYNOMIAL;
    s.ordU = s.ordV = 4;
    s.numOfKnotsU = s.numOfKnotsV = static_cast<int>(knots.size());
    s.knotsU = Arr<double>(s.numOfKnotsU);
    s.knotsV = Arr<double>(s.numOfKnotsV);
    std::copy(knots.begin(), knots.end(), s.knotsU);
    std::copy(knots.begin(), knots.end(), s.knotsV);
    s.numOfControlPtsU = s.numOfControlPtsV = kPoints;
    // The control points and weights are arrays of row pointers, each row being a separate
    // allocation that belongs to obj.
    s.controlPts = Arr<t3DPoint*>(kPoints);
    s.weights = Arr<double*>(kPoints);
    TColgp_Array2OfPnt poles(1, kPoints, 1, kPoints);
    for (int i = 0; i < kPoints; ++i) {
      s.controlPts[i] = Arr<t3DPoint>(kPoints);
      s.weights[i] = Arr<double>(kPoints);
      for (int j = 0; j < kPoints; ++j) {
        s.controlPts[i][j] = {double(i), double(j), d(rng)};
        s.weights[i][j] = 1.0;
        poles.SetValue(i + 1, j + 1, gp_Pnt(i, j, s.controlPts[i][j].z));
      }
    }
    // With 23 control points of order 4 the last knot is 20, one unit span per patch. Only the
    // upper ends are set, as the knots start at 0 and obj{} has zeroed the rest.
    s.umax = s.vmax = knots.back();
    TColStd_Array1OfReal k(1, 1);
    TColStd_Array1OfInteger m(1, 1);
    Distinct(knots, k, m);
    occ = new Geom_BSplineSurface(poles, k, k, m, m, 3, 3);
  }
  ~BicubicSurface() { DestroyGeoObjCont(&obj); }
};

void BM_KonvGeoObjDataSurface(benchmark::State& state) {
  BicubicSurface surface;
  for (auto _ : state) {
    kvs_geometry_object poly{};
    konvGeoObjDataC(&surface.obj, GT_POLYNOMIAL_SURFACE, &poly);
    benchmark::DoNotOptimize(poly.data.polySurface.segments);
    // The result is freed in each pass, so the measured time covers releasing the patches as well
    // as building them.
    DestroyGeoObjCont(&poly);
  }
}
BENCHMARK(BM_KonvGeoObjDataSurface)->Unit(benchmark::kMicrosecond);

void BM_OcctSurfaceToBezierPatches(benchmark::State& state) {
  BicubicSurface surface;
  for (auto _ : state) {
    GeomConvert_BSplineSurfaceToBezierSurface convert(surface.occ);
    // Patch indices start at 1, so this fetches the last of the 400 patches; the others are
    // converted but not fetched.
    benchmark::DoNotOptimize(convert.Patch(20, 20));
  }
}
BENCHMARK(BM_OcctSurfaceToBezierPatches)->Unit(benchmark::kMicrosecond);

// A random walk of 100,000 points in the plane.
std::vector<t3DPoint> Walk() {
  std::mt19937 rng(3);
  std::normal_distribution<double> step(0.0, 1.0);
  std::vector<t3DPoint> p(100000);
  double x = 0, y = 0;
  for (auto& q : p) {
    // x grows by at least 1 per step, so the walk never turns back or crosses itself, while y
    // moves freely up and down.
    x += 1.0 + std::fabs(step(rng));
    y += 2.0 * step(rng);
    q = {x, y, 0.0};
  }
  return p;
}

constexpr double kEpsilon = 1.0;

void BM_RamerDouglasPeucker(benchmark::State& state) {
  const std::vector<t3DPoint> walk = Walk();
  for (auto _ : state) {
    // The simplifier works on the polygon it is handed, so every pass needs a fresh copy of the
    // walk. Allocation, copy and release are part of the measured time.
    t3DPolygon poly{static_cast<int>(walk.size()), Arr<t3DPoint>(walk.size())};
    std::memcpy(poly.points, walk.data(), walk.size() * sizeof(t3DPoint));
    KVSU_SimplifyPolygonRamerDouglasPeucker(&poly, kEpsilon);
    benchmark::DoNotOptimize(poly.numOfPoints);
    MemFreeF2(&poly.points, __FILE__, __LINE__);
  }
}
BENCHMARK(BM_RamerDouglasPeucker)->Unit(benchmark::kMillisecond);

void BM_BoostGeometrySimplify(benchmark::State& state) {
  namespace bg = boost::geometry;
  using Pt = bg::model::d2::point_xy<double>;
  const std::vector<t3DPoint> walk = Walk();
  for (auto _ : state) {
    // Refilled in every pass to match the copy in the benchmark above. Dropping z loses nothing,
    // as it is 0 throughout the walk.
    bg::model::linestring<Pt> line, simple;
    line.reserve(walk.size());
    for (const auto& q : walk) line.push_back(Pt(q.x, q.y));
    bg::simplify(line, simple, kEpsilon);
    benchmark::DoNotOptimize(simple.size());
  }
}
BENCHMARK(BM_BoostGeometrySimplify)->Unit(benchmark::kMillisecond);

}  // namespace
