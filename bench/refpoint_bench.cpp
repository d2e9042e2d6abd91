// Skin reference points on the benchmark skin of 120 slices (6 body parts
// × 20 stations) × 16 points in a seeded posture.
//
//   Create/<class>: SlicedSkin::createReferencePoint for world points that
//   the selection binds to that implementation (interpolated triangle,
//   edge, full slice, stiff slice); time per point.
//   SolverIteration/RefPoints: one joint angle changes, then the world
//   position and the derivatives by all posture degrees of freedom of 100
//   skin reference points (what one posture-prediction iteration asks).
//   SolverIteration/BarePoints: the same for 100 bare skin points, the
//   lower bound the reference points build on.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "bench/skin_bench_support.h"
#include "ngkernel/common_code/ref_point/ref_point.h"
#include "ngkernel/common_code/skin/ref_point_edge_impl.h"
#include "ngkernel/common_code/skin/ref_point_slice_impl.h"
#include "ngkernel/common_code/skin/ref_point_triangle_impl.h"
#include "ngkernel/common_code/skin/sliced_skin_ref_point.h"
#include "ngkernel/common_code/skin/tests/skin_test_support.h"
#include "ngkernel/model_foundation/base_mechanisms/render/bp_based_triangle_render_id.h"
#include "ngkernel/model_foundation/inner_model/joint.h"

namespace {

using namespace NSCommonCode::NSSkin;
using namespace NSCommonCode::NSSkin::skin_testing;
using NSCommonCode::NSRefPoint::RefPoint;
using NSModelFoundation::BodyPoint;
using NSModelFoundation::DegreeOfFreedom;
using NSModelFoundation::DOFSet;

Vector3d Unit(Vector3d v) { return v.normalize(); }

const char* const kKinds[] = {"RefPointTriangleIntImpl", "RefPointEdgeImpl",
                              "RefPointSliceImpl (full)", "RefPointSliceImpl (stiff)"};

struct Bench : bench_support::SkinBench {
  Bench() {
    if (fixture.skin->getSkinPoints().size() != 1920) std::abort();
    SlicedSkinRefPoint::resetFixedRefPointsSwitch();
  }

  // Up to `count` world points that the selection binds to `kind` (an
  // index into kKinds; the stiff kind takes the triangle points).
  std::vector<Point3d> placesFor(int kind, std::size_t count) const {
    std::vector<Point3d> out;
    const SlicedSkin& skin = *fixture.skin;
    for (std::size_t i = 0; i < skin.getTriangles().size() && out.size() < count; i += 3) {
      const auto& t = *skin.getTriangles()[i];
      const BodyPoint* v[3] = {&t.getBodyPoint1(), &t.getBodyPoint2(), &t.getBodyPoint3()};
      Point3d candidate;
      if (kind == 2) {
        candidate = v[0]->getWorldCoordinates() + Vector3d(0, 0, 600 + i);
      } else if (kind == 1) {
        const Point3d a = v[0]->getWorldCoordinates(), b = v[1]->getWorldCoordinates();
        candidate = a + 1.4 * (b - a);
      } else {
        Vector3d base, normal;
        for (const BodyPoint* p : v) {
          base += (p->getWorldCoordinates() - Point3d()) / 3;
          normal += Unit(p->getNormal()) / 3;
        }
        candidate = Point3d() + base + 0.5 * Unit(normal);
      }
      std::unique_ptr<RefPoint> point(fixture.skin->createReferencePoint(
          candidate, "Probe", kind == 3 ? "Stiff" : "", nullptr, ""));
      const RefPointImpl* impl = dynamic_cast<SlicedSkinRefPoint&>(*point).getImpl();
      const bool fits = kind == 0   ? typeid(*impl) == typeid(RefPointTriangleIntImpl)
                        : kind == 1 ? typeid(*impl) == typeid(RefPointEdgeImpl)
                                    : typeid(*impl) == typeid(RefPointSliceImpl);
      if (fits) out.push_back(candidate);
    }
    return out;
  }
};

void BM_Create(benchmark::State& state) {
  Bench b;
  const int kind = static_cast<int>(state.range(0));
  const std::vector<Point3d> places = b.placesFor(kind, 40);
  if (places.empty()) {
    state.SkipWithError("no world point binds to this implementation");
    return;
  }
  state.SetLabel(kKinds[kind]);
  std::size_t i = 0;
  for (auto _ : state) {
    std::unique_ptr<RefPoint> point(b.fixture.skin->createReferencePoint(
        places[i++ % places.size()], "P", kind == 3 ? "Stiff" : "", nullptr, ""));
    benchmark::DoNotOptimize(point.get());
  }
  state.counters["places"] = static_cast<double>(places.size());
}
BENCHMARK(BM_Create)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_SolverIterationRefPoints(benchmark::State& state) {
  Bench b;
  // 100 points as the selection binds them near the skin: over triangles
  // and, where no triangle takes them, along edges or on slices.
  std::vector<std::unique_ptr<RefPoint>> points;
  const SlicedSkin& skin = *b.fixture.skin;
  for (std::size_t i = 0; points.size() < 100; i += 7) {
    const BodyPoint& p = *skin.getSkinPoints()[i % skin.getSkinPoints().size()];
    points.emplace_back(b.fixture.skin->createReferencePoint(
        p.getWorldCoordinates() + 0.3 * Unit(p.getNormal()), "P", "", nullptr, ""));
  }
  int counts[3] = {0, 0, 0};
  for (const auto& point : points) {
    const RefPointImpl& impl = *dynamic_cast<SlicedSkinRefPoint&>(*point).getImpl();
    ++counts[typeid(impl) == typeid(RefPointTriangleIntImpl) ? 0
             : typeid(impl) == typeid(RefPointEdgeImpl)      ? 1
                                                             : 2];
  }
  state.counters["triangle"] = counts[0];
  state.counters["edge"] = counts[1];
  state.counters["slice"] = counts[2];
  state.counters["dofs"] = static_cast<double>(b.posture.size());
  for (auto _ : state) {
    b.change();
    double sum = 0;
    for (const auto& point : points) {
      sum += point->getWorldCoordinates().x();
      for (const auto& entry : point->getDerivatives(b.posture)) sum += entry.second.x();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SolverIterationRefPoints)->Unit(benchmark::kMicrosecond);

void BM_SolverIterationBarePoints(benchmark::State& state) {
  Bench b;
  std::vector<const BodyPoint*> points;
  const SlicedSkin& skin = *b.fixture.skin;
  for (std::size_t i = 0; points.size() < 100; i += 7) {
    points.push_back(skin.getSkinPoints()[i % skin.getSkinPoints().size()]);
  }
  for (auto _ : state) {
    b.change();
    double sum = 0;
    for (const BodyPoint* point : points) {
      sum += point->getWorldCoordinates().x();
      for (const auto& entry : point->getDerivatives(b.posture)) sum += entry.second.x();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SolverIterationBarePoints)->Unit(benchmark::kMicrosecond);

}  // namespace
