// The ISO 5006 kernel on a generated machine: 50,000 triangles in 20 parts
// (tessellated panels round the cab), two mirrors of 2,000 triangles and one
// camera.  Each phase separately (the run's own timing lines), the segment
// test against FCL's distance query on the same meshes and segments, and
// the two occlusion methods (the older one last: it switches the process
// over for good).  Run with KORVEL_ROOT set.
#include <benchmark/benchmark.h>

#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/math/bv/OBBRSS.h>
#include <fcl/narrowphase/distance.h>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "misc/iso5006/Iso5006Kern.h"
#include "misc/sight/camera.h"
#include "misc/tests/iso5006_client.h"
#include "testsupport/scoped_env.h"

namespace {

using namespace iso5006_client;

// A vertical panel of nu × nv cells (two triangles each) from a to b,
// from height z0 to z1, bulged by `bulge` in its middle.
t3DTriangleList Panel(t3DPoint a, t3DPoint b, double z0, double z1, int nu, int nv, double bulge) {
  std::vector<t3DPoint> p;
  const double nx = -(b.y - a.y), ny = b.x - a.x, nl = std::hypot(nx, ny);
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j) {
      const double u = double(i) / nu, v = double(j) / nv;
      const double bump = bulge * std::sin(M_PI * u) * std::sin(M_PI * v);
      p.push_back({a.x + u * (b.x - a.x) + bump * nx / nl, a.y + u * (b.y - a.y) + bump * ny / nl,
                   z0 + v * (z1 - z0)});
    }
  std::vector<int> c;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const int k = i * (nv + 1) + j;
      c.insert(c.end(), {k, k + nv + 1, k + 1, k + 1, k + nv + 1, k + nv + 2});
    }
  return MakeList(p, c);
}

struct Machine {
  korvel_test::TempDir dir;
  Iso5006SimulParams input;
  Iso5006ConfigParam config;
  std::unique_ptr<Camera> camera;
  Machine(bool mirrors, bool cameras, bool direct) : config(Config(dir.path())) {
    StandardInput(input, 20,
                  {ISO_5006::SECTOR_A, ISO_5006::SECTOR_B, ISO_5006::SECTOR_C, ISO_5006::SECTOR_D,
                   ISO_5006::SECTOR_E, ISO_5006::SECTOR_F},
                  true);
    input.accuracyRB = 20;
    input.ignoreDirectView = !direct;
    std::mt19937 rng(5006);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), dist(1500, 3500), width(300, 800);
    for (int i = 0; i < 20; ++i) {
      const double a = angle(rng), d = dist(rng), w = width(rng);
      const t3DPoint c = {d * std::cos(a), 20 + d * std::sin(a), 0};
      const t3DPoint t = {-std::sin(a) * w / 2, std::cos(a) * w / 2, 0};
      input.parts["part" + std::to_string(100 + i)].push_back(
          Panel({c.x - t.x, c.y - t.y, 0}, {c.x + t.x, c.y + t.y, 0}, 0, 2200, 25, 50, 40));
    }
    if (mirrors) {
      for (int m = 0; m < 2; ++m) {
        const double side = m == 0 ? 1 : -1;
        Iso5006SimulParams::TSpiegel mirror;
        mirror.name = "M" + std::to_string(m + 1);
        // 20 × 50 cells of a flat mirror beside the cab, turned so that it
        // reflects the lamp centre's ray to the ground behind the machine.
        mirror.triangles =
            Panel({side * 1400, 800, 0}, {side * 1250, 1100, 0}, 1100, 1500, 20, 50, 0);
        const t3DPoint c = {side * 1325, 950, 1300}, f = {0, 20, 680}, t = {side * 3000, -9000, 0};
        t3DVector d = {c.x - f.x, c.y - f.y, c.z - f.z}, r = {t.x - c.x, t.y - c.y, t.z - c.z};
        const double dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const double rl = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        t3DVector n = {d.x / dl - r.x / rl, d.y / dl - r.y / rl, d.z / dl - r.z / rl};
        const double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        for (int k = 0; k < mirror.triangles.numOfNormals; ++k)
          mirror.triangles.listOfNormals[k] = {n.x / nl, n.y / nl, n.z / nl};
        input.mirrors.push_back(std::move(mirror));
      }
    }
    if (cameras) {
      camera.reset(
          new Camera("C1", {0, -2000, 2500}, {0, -1, -0.6}, {0, 0, 1}, {0, 0, 0}, 40, 60, ""));
      input.cameras.push_back({"C1", "", Iso5006SimulParams::ACTIVE, camera.get()});
    }
  }
};

// The seconds of each phase from the run's timing lines.
void PhaseCounters(benchmark::State& state, const std::string& protocol) {
  static const char* names[] = {"init", "direct", "mirror", "camera", "evaluate"};
  const std::regex line(
      "([1-5])\\. ISO 5006 Kernel Calculation: [A-Za-z ]+: +[0-9]+\\. Average "
      "time: +([0-9.]+) s");
  for (std::sregex_iterator it(protocol.begin(), protocol.end(), line), end; it != end; ++it)
    state.counters[names[std::stoi((*it)[1]) - 1]] = std::stod((*it)[2]);
}

void BM_Phases(benchmark::State& state) {
  Machine m(true, true, true);
  Iso5006Kern kernel;
  std::string protocol;
  Iso5006Kern::tResult result;
  for (auto _ : state) {
    std::ostringstream out;
    out.precision(3);
    result = kernel.startCalculation(m.input, m.config, 0, nullptr, nullptr, &out);
    protocol = out.str();
  }
  PhaseCounters(state, protocol);
  std::size_t seen = 0;
  for (const auto& mirror : result.mirrorRangesVTC)
    for (const auto& sector : mirror.second) seen += sector.second.size();
  state.counters["mirror_ranges"] = static_cast<double>(seen);
}
BENCHMARK(BM_Phases)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DirectViewOnly(benchmark::State& state) {
  Machine m(false, false, true);
  Iso5006Kern kernel;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        kernel.startCalculation(m.input, m.config, 0, nullptr, nullptr, nullptr));
}
BENCHMARK(BM_DirectViewOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CameraViewOnly(benchmark::State& state) {
  Machine m(false, true, false);
  Iso5006Kern kernel;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        kernel.startCalculation(m.input, m.config, 0, nullptr, nullptr, nullptr));
}
BENCHMARK(BM_CameraViewOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

// Segments from the two lamps of sector A to points of the ground round the
// machine.
std::vector<std::pair<t3DPoint, t3DPoint>> Segments(int n) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI), r(1000, 12000);
  std::vector<std::pair<t3DPoint, t3DPoint>> out;
  for (int i = 0; i < n; ++i) {
    const double a = angle(rng), d = r(rng);
    const t3DPoint lamp = {i % 2 ? 202.5 : -202.5, 20, 680};
    out.push_back({lamp, {d * std::cos(a), 20 + d * std::sin(a), 0}});
  }
  return out;
}

void BM_SegmentTest(benchmark::State& state) {
  Machine m(false, false, true);
  Iso5006Kern kernel;
  kernel.buildPartBoxes(m.input.parts);
  const auto segments = Segments(20000);
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const auto& s : segments)
      hits += kernel.rayIntersectsTriangleMeshes(s.first, s.second, m.input.parts);
  }
  state.counters["hits"] = hits;
  state.counters["new_method"] = Iso5006Kern::usesNewIntersectionMethod();
}
BENCHMARK(BM_SegmentTest)->Unit(benchmark::kMillisecond);

// FCL's peer: one OBBRSS hierarchy over every part's triangles, and each
// segment as a degenerate triangle; a hit is a distance of zero.
void BM_SegmentTestFcl(benchmark::State& state) {
  Machine m(false, false, true);
  auto model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
  model->beginModel();
  for (const auto& part : m.input.parts)
    for (const t3DTriangleList& l : part.second)
      for (int i = 0; i < l.numOfTriangles; ++i) {
        const t3DTriangle& t = l.listOfTriangles[i];
        auto v = [&](int k) {
          return fcl::Vector3d(t.vertices[k]->x, t.vertices[k]->y, t.vertices[k]->z);
        };
        model->addTriangle(v(0), v(1), v(2));
      }
  model->endModel();
  fcl::CollisionObjectd parts(model, fcl::Transform3d::Identity());
  const auto segments = Segments(20000);
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const auto& s : segments) {
      // The segment shortened by a ten-thousandth at both ends, as the
      // kernel counts hits.
      const fcl::Vector3d a(s.first.x, s.first.y, s.first.z), b(s.second.x, s.second.y, s.second.z);
      const fcl::Vector3d p = a + 1e-4 * (b - a), q = a + 0.9999 * (b - a);
      auto seg = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
      seg->beginModel();
      seg->addTriangle(p, q, q + fcl::Vector3d(1e-9, 0, 0));
      seg->endModel();
      fcl::CollisionObjectd so(seg, fcl::Transform3d::Identity());
      fcl::DistanceRequestd request;
      fcl::DistanceResultd result;
      if (fcl::distance(&parts, &so, request, result) <= 0.0) ++hits;
    }
  }
  state.counters["hits"] = hits;
}
BENCHMARK(BM_SegmentTestFcl)->Unit(benchmark::kMillisecond);

// Mirror view with each occlusion method (the older one switches the
// process over: it runs last).
void BM_MirrorViewNewMethod(benchmark::State& state) {
  Machine m(true, false, false);
  Iso5006Kern kernel;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        kernel.startCalculation(m.input, m.config, 0, nullptr, nullptr, nullptr));
  state.counters["new_method"] = Iso5006Kern::usesNewIntersectionMethod();
}
BENCHMARK(BM_MirrorViewNewMethod)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MirrorViewOldMethod(benchmark::State& state) {
  korvel_test::ScopedEnv old("KORVEL_ISO5006_USE_OLD_RAY_INTERSECTION_METHOD", std::string("1"));
  Machine m(true, false, false);
  Iso5006Kern kernel;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        kernel.startCalculation(m.input, m.config, 0, nullptr, nullptr, nullptr));
  state.counters["new_method"] = Iso5006Kern::usesNewIntersectionMethod();
}
BENCHMARK(BM_MirrorViewOldMethod)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SegmentTestOldMethod(benchmark::State& state) { BM_SegmentTest(state); }
BENCHMARK(BM_SegmentTestOldMethod)->Unit(benchmark::kMillisecond);

}  // namespace
