// Evaluation of a skin surface over body points: eval + evalDer of a
// DPBasedSurfDescr on a 30 x 30 grid of body points at 10^5 seeded (u, v),
// beside Open CASCADE's D1 on the same knots and net, and the same
// B-spline code on the control points' positions taken once (the
// difference is the share spent reading control points).  The surface
// reads each grid point under the 16 control points once per evaluation;
// BM_InterpolatedPointReads shows what reading the 2 x 16 control points
// through their interpolated points would cost instead (each recomputes
// from its up to seven grid points on every read).  The grid points are skeleton points, which keep
// their world position until the posture changes, or (the "Tamber" runs) Tamber points, which
// compute it on every request.  The counter ns_per_eval is the time of one (u, v).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "ngkernel/model_foundation/base_mechanisms/math/bspline_basis.h"
#include "ngkernel/model_foundation/inner_model/skeleton_point.h"
#include "ngkernel/model_foundation/manikin/dp_based_surf_descr.h"
#include "ngkernel/model_foundation/manikin/tests/surface_test_support.h"
#include "testsupport/occt_bspline.h"

namespace {

using NSModelFoundation::BasicManikin;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::BSplineSurfaceBase;
using NSModelFoundation::DerivablePoint;
using NSModelFoundation::DPBasedSurfDescr;
using namespace NSModelFoundation::manikin_testing;

constexpr int kGrid = 30;
constexpr int kSamples = 100000;

struct Fixture {
  std::unique_ptr<BasicManikin> manikin = MakeManikin();
  SurfaceBag* bag = new SurfaceBag("Bag", *manikin);
  std::unique_ptr<DPBasedSurfDescr> surface;
  std::vector<std::pair<double, double>> params;

  explicit Fixture(bool tamber) {
    AddGrid(*bag, kGrid, kGrid);
    DPBasedSurfDescr::Grid grid(kGrid);
    auto& trunk = *manikin->getInnerModel().find<NSModelFoundation::SimpleBodyPart>("Trunk");
    for (int i = 0; i < kGrid; ++i) {
      for (int j = 0; j < kGrid; ++j) {
        BodyPoint* point = bag->find<BodyPoint>(GridName(i, j));
        if (!tamber) {
          auto* skeleton = new NSModelFoundation::SkeletonPoint(trunk, "S" + GridName(i, j));
          skeleton->setLocalCoordinates(
              dynamic_cast<NSKorvel::TamberPoint*>(point)->getLocalCoordinates());
          point = skeleton;
        }
        grid[i].push_back(point);
      }
    }
    surface = std::make_unique<DPBasedSurfDescr>("Skin", nullptr, grid, DPBasedSurfDescr::Points(),
                                                 false, false);
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int n = 0; n < kSamples; ++n) params.emplace_back(unit(rng), unit(rng));
  }
};

Fixture& TheFixture(const benchmark::State& state) {
  static Fixture skeleton(false), tamber(true);
  return state.range(0) ? tamber : skeleton;
}

void PerEval(benchmark::State& state) {
  state.counters["ns_per_eval"] = benchmark::Counter(
      kSamples * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DPBasedEvalAndDer(benchmark::State& state) {
  Fixture& f = TheFixture(state);
  for (auto _ : state) {
    for (const auto& [u, v] : f.params) {
      benchmark::DoNotOptimize(f.surface->eval(u, v));
      benchmark::DoNotOptimize(f.surface->evalDer(u, v));
    }
  }
  PerEval(state);
}
BENCHMARK(BM_DPBasedEvalAndDer)->ArgName("Tamber")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OcctD1(benchmark::State& state) {
  Fixture& f = TheFixture(state);
  Handle(Geom_BSplineSurface) occt = korvel_test::MakeOcctSurface(
      f.surface->getCtrlPoints(), {}, f.surface->getUKnots(), f.surface->getVKnots(), 4, 4);
  for (auto _ : state) {
    for (const auto& [u, v] : f.params) {
      gp_Pnt p;
      gp_Vec du, dv;
      occt->D1(u, v, p, du, dv);
      benchmark::DoNotOptimize(p);
      benchmark::DoNotOptimize(du);
      benchmark::DoNotOptimize(dv);
    }
  }
  PerEval(state);
}
BENCHMARK(BM_OcctD1)->ArgName("Tamber")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same B-spline code on the control points' positions taken once.
void BM_FixedNetEvalAndDer(benchmark::State& state) {
  Fixture& f = TheFixture(state);
  BSplineSurfaceBase<Point3d> fixed(f.surface->getCtrlPoints(), {}, f.surface->getUKnots(),
                                    f.surface->getVKnots(), 4, 4);
  for (auto _ : state) {
    for (const auto& [u, v] : f.params) {
      benchmark::DoNotOptimize(fixed.eval(u, v));
      benchmark::DoNotOptimize(fixed.getFirstDerivatives(u, v));
    }
  }
  PerEval(state);
}
BENCHMARK(BM_FixedNetEvalAndDer)->ArgName("Tamber")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading the 2 x 16 control points of eval and evalDer through their
// interpolated points.
void BM_InterpolatedPointReads(benchmark::State& state) {
  Fixture& f = TheFixture(state);
  const auto& surface = *f.surface->getSurface();
  const auto& net = surface.getControlNet();
  for (auto _ : state) {
    for (const auto& [u, v] : f.params) {
      const int su = NSModelFoundation::findKnotSpan(u, surface.getUKnots(), 4);
      const int sv = NSModelFoundation::findKnotSpan(v, surface.getVKnots(), 4);
      for (int twice = 0; twice < 2; ++twice) {
        for (int i = su - 3; i <= su; ++i) {
          for (int j = sv - 3; j <= sv; ++j)
            benchmark::DoNotOptimize(net[i][j]->getWorldCoordinates());
        }
      }
    }
  }
  PerEval(state);
}
BENCHMARK(BM_InterpolatedPointReads)
    ->ArgName("Tamber")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
