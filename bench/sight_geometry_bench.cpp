// The sight geometry: hull polygons of triangle soups by the edge method and
// by the Clipper union (the peer: Clipper's one-shot union of all triangles),
// the camera's pyramid test per triangle, and the motion silhouette per
// frame.  Run with KORVEL_ROOT set.
//
// The soups are random triangles of edge about 2 in a 10 × 10 square (the
// same seed for every method).  The edge method compares every edge with
// every other edge, so it is quadratic by design.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "misc/sight/camera.h"
#include "misc/sight/hull_polygons.h"
#include "misc/sight/sight_geometry.h"
#include "ngkernel/common_code/misc/korvel_manikin.h"
#include "ngkernel/interface/korvel_factory.h"
#include "ngkernel/interface/manikin.h"
#include "testsupport/scoped_env.h"
#include "testsupport/standard_body_installation.h"
#include "testsupport/standard_man_task.h"

namespace {

using Ring = std::vector<t3DPoint>;

std::vector<Ring> Soup(int n) {
  std::mt19937 random(1);
  std::uniform_real_distribution<double> where(0, 10), offset(-1, 1);
  std::vector<Ring> rings;
  for (int i = 0; i < n; ++i) {
    const t3DPoint a{where(random), where(random), 0};
    const t3DPoint b{a.x + offset(random), a.y + offset(random), 0};
    const t3DPoint c{a.x + offset(random), a.y + offset(random), 0};
    rings.push_back({a, b, c, a});
  }
  return rings;
}

void HullPolygonsMethod(benchmark::State& state, int algorithm) {
  const auto rings = Soup(static_cast<int>(state.range(0)));
  const t3DVector z{0, 0, 1};
  for (auto _ : state) {
    HullPolygons hull;
    std::istringstream in("algorithm = " + std::to_string(algorithm) +
                          "\nepsIdenticalPoints = 0.001\nepsCollectEdges = 1e-12");
    hull.readParameter(in);
    hull.addPolygons(rings, &z);
    benchmark::DoNotOptimize(hull.polygons().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HullEdgeMethod(benchmark::State& state) { HullPolygonsMethod(state, 0); }
void BM_HullClipperMethod(benchmark::State& state) { HullPolygonsMethod(state, 1); }

// Peer: Clipper's union of all triangles in one call.
void BM_ClipperOneShotUnion(benchmark::State& state) {
  const auto rings = Soup(static_cast<int>(state.range(0)));
  ClipperLib::Paths paths;
  for (const Ring& r : rings) {
    ClipperLib::Path p;
    for (int i = 0; i < 3; ++i)
      p.emplace_back(std::llround(r[i].x * 1e6), std::llround(r[i].y * 1e6));
    if (!ClipperLib::Orientation(p)) ClipperLib::ReversePath(p);
    paths.push_back(p);
  }
  for (auto _ : state) {
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    benchmark::DoNotOptimize(out.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_HullEdgeMethod)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HullClipperMethod)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipperOneShotUnion)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// One million triangles against the pyramid, no allocation.
void BM_TriangleOutsideViewFrustum(benchmark::State& state) {
  const Camera camera("c", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 40, 60, "");
  std::mt19937 random(2);
  std::uniform_real_distribution<double> where(-100, 100);
  std::vector<t3DPoint> corners(3 * 1000000);
  for (t3DPoint& p : corners) p = {where(random), where(random), where(random)};
  for (auto _ : state) {
    int outside = 0;
    for (std::size_t i = 0; i < corners.size(); i += 3)
      outside += camera.triangleOutsideViewFrustum(corners[i], corners[i + 1], corners[i + 2]);
    benchmark::DoNotOptimize(outside);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_TriangleOutsideViewFrustum)->Unit(benchmark::kMillisecond);

// ---- The motion silhouette: CalcIntersectionPolygons per frame
//
// The standard Man's skin (every triangle and triangle mesh of his
// renderables) as triangle lists laid out as the kernel lays them out (the
// meshes' points one after another, the triangles pointing into them), in
// kFrames postures of a motion: the right hip flexes from 0 to 60 degrees
// and the right knee from 0 to 90.  The plane is level at 45 % of the body's
// height, just below the crotch: the right thigh sweeps through it (parts
// that do not move sweep nothing and add no cut).  One iteration is one
// frame (the previous and the current posture); the first frame of each
// pass over the motion resets the outline.
//   Rings     merge 0: the frame's cuts as rings.
//   Merged    merge 1, the shipped parameters (edge method).
//   MergedClipper  merge 1, the Clipper method (a parameter file in
//             LOCAL_DIR with algorithm = 1).
// Peer: Clipper's union of the frame's rings and the outline so far, in one
// call, on the same integer grid (the lower bound of the Clipper method).

constexpr int kFrames = 16;

class SkinMotion {
 public:
  SkinMotion() {
    auto man = NSKorvel::NSInterface::KorvelFactory::getInstance()->createManikin("Adam", "Man");
    if (!man.isValid()) std::abort();
    auto& inner = man.getObject()->getInnerModel();
    auto& hip = inner.findRef<NSModelFoundation::DegreeOfFreedom>("GHUR-z");
    auto& knee = inner.findRef<NSModelFoundation::DegreeOfFreedom>("GKNR-y");
    for (int f = 0; f < kFrames; ++f) {
      const double s = double(f) / (kFrames - 1);
      hip.setCurrentValue(60 * s * korvel_test::kManDeg);
      knee.setCurrentValue(90 * s * korvel_test::kManDeg);
      capture(man, f == 0);
    }
    man.destroy();
    for (auto& points : points_) {
      lists_.emplace_back();
      tTriangleList& list = lists_.back();
      list.numOfPoints = static_cast<long>(points.size());
      list.points = points.data();
      list.numOfTriangles = static_cast<long>(corners_.size());
      triangles_.emplace_back(corners_.size());
      for (std::size_t t = 0; t < corners_.size(); ++t) {
        triangles_.back()[t] = tSkinTriangle{};
        for (int k = 0; k < 3; ++k) triangles_.back()[t].vertices[k] = &points[corners_[t][k]];
      }
      list.triangles = triangles_.back().data();
    }
  }
  const tTriangleList& frame(int f) const { return lists_[f]; }
  std::size_t triangles() const { return corners_.size(); }
  tPlane plane() const { return plane_; }

 private:
  void capture(NSKorvel::NSInterface::Manikin& man, bool first) {
    std::vector<NSKorvel::NSInterface::IRenderable> renderables;
    man.getListOfRenderables(renderables);
    points_.emplace_back();
    auto& points = points_.back();
    auto add = [&](const Point3d& p) { points.push_back({p.x(), p.y(), p.z(), 0, 0, 0}); };
    for (const auto& r : renderables) {
      std::vector<NSKorvel::NSInterface::ITriangleMesh> meshes;
      r.getTriangleMeshes(meshes);
      for (const auto& mesh : meshes) {
        const int base = static_cast<int>(points.size());
        for (const Point3d& p : mesh.getPoints()) add(p);
        if (first)
          for (const auto& t : mesh.getTriangles())
            corners_.push_back({base + t.vertex1, base + t.vertex2, base + t.vertex3});
      }
      std::vector<NSKorvel::NSInterface::ITriangle3d> loose;
      r.getTriangles(loose);
      for (const auto& t : loose) {
        const int base = static_cast<int>(points.size());
        add(t.getPoint1());
        add(t.getPoint2());
        add(t.getPoint3());
        if (first) corners_.push_back({base, base + 1, base + 2});
      }
    }
    if (first) {
      double low = 1e300, high = -1e300;
      for (const auto& p : points) low = std::min(low, p.z), high = std::max(high, p.z);
      plane_ = {0, 0, 1, low + 0.45 * (high - low)};
    }
  }

  std::vector<std::array<int, 3>> corners_;
  std::deque<std::vector<tShadingPointWithNormale>> points_;
  std::deque<std::vector<tSkinTriangle>> triangles_;
  std::deque<tTriangleList> lists_;
  tPlane plane_{0, 0, 1, 0};
};

const SkinMotion& Motion() {
  static const korvel_test::StandardBodyInstallation installation;
  static const SkinMotion motion;
  return motion;
}

int RunFrames(benchmark::State& state, int merge, int* polygons) {
  const SkinMotion& motion = Motion();
  const tPlane plane = motion.plane();
  int frame = 1, cut = 0;
  long calls = 0;
  for (auto _ : state) {
    int count = 0;
    t3DPolygon* out = nullptr;
    if (CalcIntersectionPolygons(&motion.frame(frame - 1), &motion.frame(frame), &plane, frame == 1,
                                 merge, &count, &out) != 0)
      std::abort();
    *polygons = count;
    cut += count;
    ++calls;
    DeletePolygons(count, out);
    frame = frame + 1 < kFrames ? frame + 1 : 1;
  }
  state.counters["triangles"] = static_cast<double>(motion.triangles());
  return calls ? cut / static_cast<int>(calls) : 0;
}

void BM_SilhouetteFrameRings(benchmark::State& state) {
  int last = 0;
  state.counters["rings per frame"] = RunFrames(state, 0, &last);
}

void BM_SilhouetteFrameMerged(benchmark::State& state) {
  int last = 0;
  RunFrames(state, 1, &last);
  state.counters["outline polygons"] = last;
}

void BM_SilhouetteFrameMergedClipper(benchmark::State& state) {
  korvel_test::TempDir dir;
  {
    std::ofstream out(dir.path() + "/HullPolygonsParameter.txt");
    out << "algorithm = 1\nepsIdenticalPoints = 0.001\n";
  }
  const korvel_test::ScopedEnv local("LOCAL_DIR", dir.path());
  int last = 0;
  RunFrames(state, 1, &last);
  state.counters["outline polygons"] = last;
}

// Peer: the frame's rings united with the outline so far by one Clipper
// call in the plane's own coordinates (the plane is level here).
void BM_SilhouetteFrameClipperPeer(benchmark::State& state) {
  const SkinMotion& motion = Motion();
  const tPlane plane = motion.plane();
  std::vector<ClipperLib::Paths> frames(kFrames);
  for (int f = 1; f < kFrames; ++f) {
    int count = 0;
    t3DPolygon* out = nullptr;
    CalcIntersectionPolygons(&motion.frame(f - 1), &motion.frame(f), &plane, 1, 0, &count, &out);
    for (int i = 0; i < count; ++i) {
      ClipperLib::Path path;
      for (int k = 0; k + 1 < out[i].numOfPoints; ++k)
        path.emplace_back(std::llround(out[i].points[k].x * 1e6),
                          std::llround(out[i].points[k].y * 1e6));
      if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
      frames[f].push_back(path);
    }
    DeletePolygons(count, out);
  }
  ClipperLib::Paths outline;
  int frame = 1;
  for (auto _ : state) {
    if (frame == 1) outline.clear();
    ClipperLib::Clipper c;
    c.AddPaths(outline, ClipperLib::ptSubject, true);
    c.AddPaths(frames[frame], ClipperLib::ptSubject, true);
    ClipperLib::Paths merged;
    c.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    outline.swap(merged);
    benchmark::DoNotOptimize(outline.size());
    frame = frame + 1 < kFrames ? frame + 1 : 1;
  }
  state.counters["outline polygons"] = static_cast<double>(outline.size());
}

BENCHMARK(BM_SilhouetteFrameRings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilhouetteFrameMerged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilhouetteFrameMergedClipper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilhouetteFrameClipperPeer)->Unit(benchmark::kMillisecond);

}  // namespace
