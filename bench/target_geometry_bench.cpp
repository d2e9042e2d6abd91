// Target geometry in the solver's callbacks, beside Open CASCADE on the same
// data: point and first derivatives of a rational bicubic 20 x 20 surface
// and of a rational degree-5 curve (ns_per_eval: one parameter), the
// closest-point search of a curve on a surface beside Extrema_ExtPC
// (us_per_search, and dt: the mean |difference| of the two parameters),
// and getValues + getDerivatives of a target restriction on a surface
// target of the fixture manikin (ns_per_call).
#include "korvel_source_dir.h"
#include <benchmark/benchmark.h>
#include <Adaptor3d_CurveOnSurface.hxx>
#include <Extrema_ExtPC.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/bspline_curve.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/curve_on_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"
#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"
#include "ngkernel/common_code/posture_prediction/restrictions/tests/target_geometry_support.h"
#include "ngkernel/model_foundation/manikin/tests/manikin_test_support.h"

namespace {

using namespace NSCommonCode::NSPosturePrediction;
using namespace target_geometry_testing;

// The parameters are drawn before timing starts, and the loops cycle through them: pass 4096 uses
// params[0] again.
constexpr int kSamples = 4096;

// The last argument 0 tells setenv not to overwrite, so a KORVEL_ROOT already in the environment
// wins over the source directory.
void UseSourceInstallation() { setenv("KORVEL_ROOT", KORVEL_SOURCE_DIR, 0); }

// Kernel surface and Open CASCADE surface are built from the same net, weights and knots, so their
// times compare like with like. Each benchmark holds its own instance, and the fixed seed starts
// each from the same generator state.
struct SurfaceFixture {
  SurfaceData data;
  std::unique_ptr<BSplineSurface> surface;
  Handle(Geom_BSplineSurface) occt;
  std::vector<std::pair<double, double>> params;
  SurfaceFixture() {
    std::mt19937 random(31);
    // The two 4s are orders, that is degree 3 in each direction.
    data = RandomSurface(random, 4, 4, 20, 20, true);
    surface = std::make_unique<BSplineSurface>("s", 4, 4, data.u_knots, data.v_knots, data.net,
                                               data.weights);
    occt = korvel_test::MakeOcctSurface(data.net, data.weights, data.u_knots, data.v_knots, 4, 4);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < kSamples; ++i) params.emplace_back(unit(random), unit(random));
  }
};

// The order is 6 for degree 5. Parameters are drawn between the first and last knot of the data,
// so they follow whatever range the knot vector has.
struct CurveFixture {
  CurveData data;
  std::unique_ptr<BSplineCurve> curve;
  Handle(Geom_BSplineCurve) occt;
  std::vector<double> params;
  CurveFixture() {
    std::mt19937 random(32);
    data = RandomCurve(random, 6, 20, true);
    curve = std::make_unique<BSplineCurve>("c", 6, data.knots, data.points, data.weights);
    occt = MakeOcctCurve(data, 6);
    std::uniform_real_distribution<double> t(data.knots.front(), data.knots.back());
    for (int i = 0; i < kSamples; ++i) params.push_back(t(random));
  }
};

// Time per iteration in units of `unit` seconds (1e-9: ns, 1e-6: us).
void Report(benchmark::State& state, const char* name, double unit = 1e-9) {
  // kIsRate divides the value by the measured seconds and kInvert takes the reciprocal, which
  // leaves seconds / (iterations * unit). 1000 iterations in 0.002 s with unit 1e-9 give 0.002 /
  // 1e-6 = 2000 ns. Call it after the timing loop, since iterations() is 0 before the loop has
  // started.
  state.counters[name] =
      benchmark::Counter(static_cast<double>(state.iterations()) * unit,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SurfacePointAndDerivatives(benchmark::State& state) {
  // The library may call this function several times while it settles the iteration count. Being
  // static, the fixture is built on the first call only, and outside the timed loop.
  static const SurfaceFixture f;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [u, v] = f.params[i++ % f.params.size()];
    benchmark::DoNotOptimize(f.surface->eval(u, v));
    benchmark::DoNotOptimize(f.surface->getFirstDerivatives(u, v));
  }
  Report(state, "ns_per_eval");
}
BENCHMARK(BM_SurfacePointAndDerivatives);

void BM_SurfaceTargetInterface(benchmark::State& state) {
  static const SurfaceFixture f;
  std::size_t i = 0;
  // Allocated once and refilled on each pass, so the loop does not time the creation of the
  // argument vector.
  std::vector<double> x(2);
  for (auto _ : state) {
    const auto& [u, v] = f.params[i++ % f.params.size()];
    x[0] = u;
    x[1] = v;
    benchmark::DoNotOptimize(f.surface->evalAt(x));
    benchmark::DoNotOptimize(f.surface->evalDerAt(x, 0));
    benchmark::DoNotOptimize(f.surface->evalDerAt(x, 1));
  }
  Report(state, "ns_per_eval");
}
BENCHMARK(BM_SurfaceTargetInterface);

void BM_SurfaceOcctD1(benchmark::State& state) {
  static const SurfaceFixture f;
  std::size_t i = 0;
  gp_Pnt p;
  gp_Vec du, dv;
  for (auto _ : state) {
    const auto& [u, v] = f.params[i++ % f.params.size()];
    // One D1 call yields the point and both first derivatives, where the kernel's side makes
    // separate calls for them.
    f.occt->D1(u, v, p, du, dv);
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(du);
  }
  Report(state, "ns_per_eval");
}
BENCHMARK(BM_SurfaceOcctD1);

void BM_CurvePointAndDerivative(benchmark::State& state) {
  static const CurveFixture f;
  std::size_t i = 0;
  for (auto _ : state) {
    const double t = f.params[i++ % f.params.size()];
    benchmark::DoNotOptimize(f.curve->getPoint(t));
    benchmark::DoNotOptimize(f.curve->getDerivative(t));
  }
  Report(state, "ns_per_eval");
}
BENCHMARK(BM_CurvePointAndDerivative);

void BM_CurveOcctD1(benchmark::State& state) {
  static const CurveFixture f;
  std::size_t i = 0;
  gp_Pnt p;
  gp_Vec d;
  for (auto _ : state) {
    f.occt->D1(f.params[i++ % f.params.size()], p, d);
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(d);
  }
  Report(state, "ns_per_eval");
}
BENCHMARK(BM_CurveOcctD1);

// The kernel curve is given a raw pointer to the surface inside s. As s is declared first, it is
// destroyed after the curve; keep that order.
struct SearchFixture {
  SurfaceFixture s;
  // Four control points with the clamped knots below make a single cubic segment over 0 to 1. The
  // curve stays in the convex hull of these points, hence inside the unit parameter square.
  std::vector<Point2d> plane{{0.1, 0.2}, {0.4, 0.3}, {0.6, 0.7}, {0.9, 0.8}};
  std::vector<double> knots{0, 0, 0, 0, 1, 1, 1, 1};
  std::unique_ptr<CurveOnSurface> curve;
  std::unique_ptr<Adaptor3d_CurveOnSurface> occt;
  std::vector<Point3d> points;
  SearchFixture() {
    UseSourceInstallation();
    curve = std::make_unique<CurveOnSurface>("cos", s.surface.get(), 4, knots, plane,
                                             std::vector<double>{});
    // The adaptors made with new pass into Open CASCADE's reference-counted handles, which delete
    // them.
    occt = std::make_unique<Adaptor3d_CurveOnSurface>(
        new Geom2dAdaptor_Curve(MakeOcctCurve2d(plane, {}, knots, 4)),
        new GeomAdaptor_Surface(s.occt));
    std::mt19937 random(33);
    std::uniform_real_distribution<double> t(0, 1), offset(-1, 1);
    for (int i = 0; i < 256; ++i) {
      // Each query point is a curve point shifted by at most 1 along each axis, so it lies no
      // farther than about 1.73 (the root of 3) from the curve.
      points.push_back(curve->evalAt({t(random)}) +
                       Vector3d(offset(random), offset(random), offset(random)));
    }
  }
};

// The extrema found can include local minima and maxima, so the one with the smallest squared
// distance is taken; squaring does not change the order. If the search fails or finds none, the
// result is 0.
double OcctClosest(const Adaptor3d_CurveOnSurface& curve, const Point3d& p) {
  Extrema_ExtPC extrema(gp_Pnt(p.x(), p.y(), p.z()), curve, 0.0, 1.0);
  double best = HUGE_VAL, best_t = 0;
  // Extrema are numbered from 1. IsDone() has to be tested first, because NbExt() throws when the
  // search did not succeed.
  for (int k = 1; extrema.IsDone() && k <= extrema.NbExt(); ++k) {
    if (extrema.SquareDistance(k) < best) {
      best = extrema.SquareDistance(k);
      best_t = extrema.Point(k).Parameter();
    }
  }
  return best_t;
}

void BM_ClosestParam(benchmark::State& state) {
  static const SearchFixture f;
  std::size_t i = 0;
  double dt = 0;
  int n = 0;
  for (auto _ : state) {
    const Point3d& p = f.points[i++ % f.points.size()];
    const double t = f.curve->getClosestParam(p, 0, 1);
    benchmark::DoNotOptimize(t);
    // The reference search runs with the clock stopped, so it does not count towards
    // us_per_search.
    state.PauseTiming();
    // This compares parameters, not distances: if the two searches settle on different minima, say
    // at 0.2 and 0.8, the pass adds 0.6 even when both are almost equally near.
    dt += std::fabs(t - OcctClosest(*f.occt, p));
    ++n;
    state.ResumeTiming();
  }
  // The maximum with 1 avoids dividing by zero when the loop made no pass.
  state.counters["dt"] = dt / std::max(n, 1);
  Report(state, "us_per_search", 1e-6);
}
BENCHMARK(BM_ClosestParam);

void BM_OcctExtremaPC(benchmark::State& state) {
  static const SearchFixture f;
  std::size_t i = 0;
  for (auto _ : state) {
    // The time covers building the extrema object and picking the nearest result, not just the
    // library's search.
    benchmark::DoNotOptimize(OcctClosest(*f.occt, f.points[i++ % f.points.size()]));
  }
  Report(state, "us_per_search", 1e-6);
}
BENCHMARK(BM_OcctExtremaPC);

void BM_TargetRestrictionOnSurface(benchmark::State& state) {
  UseSourceInstallation();
  static const SurfaceFixture f;
  auto manikin = NSModelFoundation::manikin_testing::MakeManikin();
  auto& archive = GeometryArchive::getInstance();
  // The surface is registered under the name the restriction is given, and before updateGeomRef()
  // is called.
  archive.addGeometryObject(new BSplineSurface("target", 4, 4, f.data.u_knots, f.data.v_knots,
                                               f.data.net, f.data.weights));
  TargetRestriction r("Head", "target", false);
  r.updateManRef(manikin.get());
  r.updateGeomRef();
  // Fetched once ahead of the loop, so ns_per_call covers only setting the two parameters and
  // reading values and derivatives.
  const DOFSet dofs = r.getInfluencingDOFs();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [u, v] = f.params[i++ % f.params.size()];
    r.setCurrentValue(0, u);
    r.setCurrentValue(1, v);
    benchmark::DoNotOptimize(r.getValues());
    benchmark::DoNotOptimize(r.getDerivatives(dofs));
  }
  state.counters["dofs"] = static_cast<double>(dofs.size());
  Report(state, "ns_per_call");
  // The archive is a singleton that outlives this function, so it is emptied before another run
  // adds "target" again.
  archive.clear();
}
BENCHMARK(BM_TargetRestrictionOnSurface);

}  // namespace
