// The sliced skin under posture changes, on the fixture skin of 120 slices
// (6 body parts × 20 stations) × 16 points, with effect records at hips and
// knees.
//
//   DisplayPull: one joint angle changes, then every point's world position
//   is read (what drawing a frame asks).
//   SolverIteration: one joint angle changes, then every point's
//   derivatives by all posture degrees of freedom (what one iteration of
//   posture prediction asks).
//
// Peer, the lower bound: the same points through precomputed matrices with
// Eigen, one 3×4 frame (or one 3×4 derivative per degree of freedom) per
// slice applied to the slice's scaled local points as a Matrix3Xd product;
// nothing is recomputed after the change.  The positions are checked to
// agree before timing.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/skin_bench_support.h"
#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/inner_model/joint.h"

namespace {

using namespace NSCommonCode::NSSkin;
using namespace NSCommonCode::NSSkin::skin_testing;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;

using Bench = bench_support::SkinBench;

void BM_SkinDisplayPull(benchmark::State& state) {
  Bench b;
  if (b.fixture.skin->getSkinPoints().size() != 1920) std::abort();
  for (auto _ : state) {
    b.change();
    double sum = 0;
    for (const SkinSlicePoint* point : b.fixture.skin->getSkinPoints()) {
      sum += point->getWorldCoordinates().x();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SkinDisplayPull)->Unit(benchmark::kMicrosecond);

void BM_SkinSolverIteration(benchmark::State& state) {
  Bench b;
  state.counters["dofs"] = static_cast<double>(b.posture.size());
  for (auto _ : state) {
    b.change();
    double sum = 0;
    for (const SkinSlicePoint* point : b.fixture.skin->getSkinPoints()) {
      for (const auto& entry : point->getDerivatives(b.posture)) sum += entry.second.x();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SkinSolverIteration)->Unit(benchmark::kMicrosecond);

// Per slice: the frame T (3×4) and the scaled local points (a∘s∘p, the
// blend points blended), and per posture degree of freedom the frame's
// derivative.
struct Precomputed {
  std::vector<Eigen::Matrix<double, 3, 4>> frames;
  std::vector<Eigen::Matrix3Xd> points;
  std::vector<std::vector<Eigen::Matrix<double, 3, 4>>> derivatives;
};

Precomputed Precompute(Bench& b) {
  Precomputed pre;
  for (const SkinSlice* slice : b.fixture.skin->getSlices()) {
    const auto& points = slice->getPoints();
    Eigen::Matrix3Xd local(3, points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      Point3d p = points[i]->getLocalCoordinates();
      if (const auto* blend = dynamic_cast<const BlendSkinSlicePoint*>(points[i])) {
        const double f = slice->getBlendFactor();
        p = blend->getP1() * (1 - f) + blend->getP2() * f;
      }
      double s[3], a[3];
      slice->getScaleFactors(p, s[0], s[1], s[2]);
      slice->getEffectScaleFactors(p, a[0], a[1], a[2]);
      local.col(i) << a[0] * s[0] * p.x(), a[1] * s[1] * p.y(), a[2] * s[2] * p.z();
    }
    pre.points.push_back(local);
    // The frame from three mapped unit points and the origin.
    Eigen::Matrix<double, 3, 4> frame;
    const Point3d o = slice->localToWorld(Point3d(0, 0, 0));
    double s[3], a[3];
    slice->getScaleFactors(Point3d(1, 1, 1), s[0], s[1], s[2]);
    slice->getEffectScaleFactors(Point3d(1, 1, 1), a[0], a[1], a[2]);
    for (int k = 0; k < 3; ++k) {
      const Point3d unit(k == 0, k == 1, k == 2);
      const Vector3d axis = (slice->localToWorld(unit) - o) / (a[k] * s[k]);
      frame.col(k) << axis.x(), axis.y(), axis.z();
    }
    frame.col(3) << o.x(), o.y(), o.z();
    pre.frames.push_back(frame);
    std::vector<Eigen::Matrix<double, 3, 4>> derivatives;
    for (const DegreeOfFreedom& dof : b.posture) {
      const Matrix4d m = slice->getFrameDerivative(dof, b.posture);
      Eigen::Matrix<double, 3, 4> d;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) d(r, c) = m.getElem(r, c);
      }
      derivatives.push_back(d);
    }
    pre.derivatives.push_back(derivatives);
  }
  return pre;
}

void BM_EigenDisplayPull(benchmark::State& state) {
  Bench b;
  const Precomputed pre = Precompute(b);
  // The peer must give the kernel's positions.
  std::size_t n = 0;
  for (std::size_t s = 0; s < pre.frames.size(); ++s) {
    const Eigen::Matrix3Xd world =
        (pre.frames[s].leftCols<3>() * pre.points[s]).colwise() + pre.frames[s].col(3);
    for (Eigen::Index i = 0; i < world.cols(); ++i, ++n) {
      const Point3d w = b.fixture.skin->getSkinPoints()[n]->getWorldCoordinates();
      if ((world.col(i) - Eigen::Vector3d(w.x(), w.y(), w.z())).norm() > 1e-9) {
        std::fprintf(stderr, "peer differs at %zu\n", n);
        std::abort();
      }
    }
  }
  Eigen::Matrix3Xd world;
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t s = 0; s < pre.frames.size(); ++s) {
      world.noalias() = pre.frames[s].leftCols<3>() * pre.points[s];
      world.colwise() += pre.frames[s].col(3);
      sum += world(0, 0);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_EigenDisplayPull)->Unit(benchmark::kMicrosecond);

void BM_EigenSolverIteration(benchmark::State& state) {
  Bench b;
  const Precomputed pre = Precompute(b);
  Eigen::Matrix3Xd derivative;
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t s = 0; s < pre.frames.size(); ++s) {
      for (const auto& d : pre.derivatives[s]) {
        derivative.noalias() = d.leftCols<3>() * pre.points[s];
        derivative.colwise() += d.col(3);
        sum += derivative(0, 0);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_EigenSolverIteration)->Unit(benchmark::kMicrosecond);

}  // namespace
