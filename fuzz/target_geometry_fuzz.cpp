// Arbitrary bytes as target geometry from a CAD file: orders, knots,
// weights, control points and nets into the B-spline curve and surface
// constructors, plane curves on the surface, faces whose loops are built of
// those curves, and arcs.  Each constructor throws a kernel exception or
// builds; a built object is then evaluated (points, first and second
// derivatives, inside vectors) at fuzzed parameters: kernel exceptions
// only, and no NaN from an object that was built.
#include <fuzzer/FuzzedDataProvider.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/arc.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_curve.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/curve_on_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/face.h"
#include "ngkernel/model_foundation/base_mechanisms/io/base_exception.h"

#include "fuzz/fuzz_floor.h"
#include "fuzz/fuzz_temp_dir.h"

namespace {

using namespace NSCommonCode::NSPosturePrediction;
using NSModelFoundation::BaseException;

// The repository root: the source's folder above fuzz/ (relative names are
// relative to the build folder, the parent of the program's folder).
std::string SourceRoot() {
  std::string source = __FILE__;
  source = source.substr(0, source.rfind("/fuzz/"));
  if (!source.empty() && source[0] == '/') return source;
  char exe[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string build = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string(".");
  for (int i = 0; i < 2; ++i) build = build.substr(0, build.rfind('/'));
  char resolved[PATH_MAX] = {};
  const std::string joined = build + "/" + source;
  return realpath(joined.c_str(), resolved) ? std::string(resolved) : joined;
}

void Check(const Vector3d& v) {
  if (!std::isfinite(v.x()) || !std::isfinite(v.y()) || !std::isfinite(v.z())) abort();
}
void Check(const Point3d& p) { Check(p - Point3d()); }

// Coordinates of CAD size; now and then a raw double (NaN, huge), which
// the constructors must refuse or survive.
double Coordinate(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange<int>(0, 15) == 0) return in.ConsumeFloatingPoint<double>();
  return in.ConsumeFloatingPointInRange<double>(-1000.0, 1000.0);
}
double Weight(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange<int>(0, 15) == 0) return in.ConsumeFloatingPoint<double>();
  return in.ConsumeFloatingPointInRange<double>(1e-3, 1e3);
}
// A knot vector: clamped and increasing most of the time, else anything.
std::vector<double> Knots(FuzzedDataProvider& in, int order, int count) {
  std::vector<double> knots;
  const int size = in.ConsumeBool() ? order + count : in.ConsumeIntegralInRange<int>(0, 24);
  double t = 0.0;
  for (int i = 0; i < size; ++i) {
    const bool end = i < order || i >= size - order;
    if (!end || i == size - order) t += in.ConsumeFloatingPointInRange<double>(0.0, 1.0);
    knots.push_back(in.ConsumeIntegralInRange<int>(0, 31) == 0 ? Coordinate(in) : t);
  }
  return knots;
}

template <class F>
void Quietly(F f) {
  try {
    f();
  } catch (const BaseException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KORVEL_ROOT", SourceRoot().c_str(), 1);
  unsetenv("KORVELNG_INI_FILE");
  // The private directory, removed when the run ends.
  setenv("TEMP", fuzz_support::TempDir("target-geometry-fuzz").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const double s = in.ConsumeFloatingPointInRange<double>(-0.5, 1.5);
  const double t = in.ConsumeFloatingPointInRange<double>(-0.5, 1.5);

  // A curve in space.
  {
    const int order = in.ConsumeIntegralInRange<int>(-1, 8);
    const int count = in.ConsumeIntegralInRange<int>(0, 12);
    std::vector<Point3d> points;
    std::vector<double> weights;
    for (int i = 0; i < count; ++i) {
      points.emplace_back(Coordinate(in), Coordinate(in), Coordinate(in));
      if (in.ConsumeBool()) weights.push_back(Weight(in));
    }
    const std::vector<double> knots = Knots(in, order, count);
    std::unique_ptr<BSplineCurve> curve;
    Quietly([&] { curve = std::make_unique<BSplineCurve>("c", order, knots, points, weights); });
    if (curve) {
      fuzz_floor::Reached();
      double lo = 0, hi = 0;
      curve->getParamLimits(0, lo, hi);
      const double x = lo + s * (hi - lo);
      Quietly([&] { Check(curve->evalAt({x})); });
      Quietly([&] { Check(curve->evalDerAt({x}, 0)); });
      Quietly([&] { Check(curve->getMidPoint()); });
    }
  }

  // A surface, plane curves on it and a face of them.
  const int u_order = in.ConsumeIntegralInRange<int>(0, 5);
  const int v_order = in.ConsumeIntegralInRange<int>(0, 5);
  const int rows = in.ConsumeIntegralInRange<int>(0, 7);
  const int columns = in.ConsumeIntegralInRange<int>(0, 7);
  BSplineSurface::ControlNet net(static_cast<std::size_t>(rows));
  BSplineSurface::WeightNet weights;
  const bool weighted = in.ConsumeBool();
  for (int i = 0; i < rows; ++i) {
    const int length = in.ConsumeIntegralInRange<int>(0, 15) == 0 ? columns - 1 : columns;
    if (weighted) weights.emplace_back();
    for (int j = 0; j < length; ++j) {
      net[i].emplace_back(Coordinate(in), Coordinate(in), Coordinate(in));
      if (weighted) weights.back().push_back(Weight(in));
    }
  }
  const std::vector<double> u_knots = Knots(in, u_order, rows);
  const std::vector<double> v_knots = Knots(in, v_order, columns);
  std::unique_ptr<BSplineSurface> surface;
  Quietly([&] {
    surface =
        std::make_unique<BSplineSurface>("s", u_order, v_order, u_knots, v_knots, net, weights);
  });
  if (!surface) return 0;
  double u0, u1, v0, v1;
  surface->getLimits(u0, u1, v0, v1);
  const std::vector<double> uv{u0 + s * (u1 - u0), v0 + t * (v1 - v0)};
  Quietly([&] { Check(surface->evalAt(uv)); });
  for (int i = 0; i < 2; ++i) {
    Quietly([&] { Check(surface->evalDerAt(uv, i)); });
    for (int j = 0; j < 2; ++j) Quietly([&] { Check(surface->evalDer2At(uv, i, j)); });
  }
  Quietly([&] { Check(surface->getMidPoint()); });

  std::vector<std::unique_ptr<CurveOnSurface>> curves;
  std::vector<Face::Loop> loops;
  const int loop_count = in.ConsumeIntegralInRange<int>(0, 3);
  for (int l = 0; l < loop_count; ++l) {
    Face::Loop loop;
    const int segments = in.ConsumeIntegralInRange<int>(0, 5);
    for (int k = 0; k < segments; ++k) {
      const int order = in.ConsumeIntegralInRange<int>(1, 4);
      const int count = in.ConsumeIntegralInRange<int>(order, order + 3);
      std::vector<Point2d> plane;
      for (int i = 0; i < count; ++i) {
        plane.emplace_back(u0 + in.ConsumeFloatingPointInRange<double>(0, 1) * (u1 - u0),
                           v0 + in.ConsumeFloatingPointInRange<double>(0, 1) * (v1 - v0));
      }
      // Join each segment to the previous one, mostly.
      if (!loop.empty() && in.ConsumeBool()) {
        plane.front() = loop.back().cons->getPoint(loop.back().upperLimit);
      }
      std::unique_ptr<CurveOnSurface> curve;
      const std::vector<double> knots = Knots(in, order, count);
      Quietly([&] {
        curve = std::make_unique<CurveOnSurface>("e", surface.get(), order, knots, plane,
                                                 std::vector<double>{});
      });
      if (!curve) continue;
      double lo = 0, hi = 0;
      curve->getParamLimits(0, lo, hi);
      Quietly([&] { Check(curve->evalAt({lo + s * (hi - lo)})); });
      Quietly([&] { Check(curve->evalDerAt({lo + s * (hi - lo)}, 0)); });
      loop.push_back({curve.get(), lo, hi});
      curves.push_back(std::move(curve));
    }
    if (!loop.empty() && in.ConsumeBool()) {  // close it
      Point2d start = loop.front().cons->getPoint(loop.front().lowerLimit);
      Point2d end = loop.back().cons->getPoint(loop.back().upperLimit);
      curves.push_back(std::make_unique<CurveOnSurface>(
          "close", surface.get(), 2, std::vector<double>{0, 0, 1, 1},
          std::vector<Point2d>{end, start}, std::vector<double>{}));
      loop.push_back({curves.back().get(), 0.0, 1.0});
    }
    loops.push_back(loop);
  }
  std::unique_ptr<Face> face;
  Quietly([&] { face = std::make_unique<Face>("f", surface.get(), loops); });
  if (face) {
    Quietly([&] { Check(face->calcInside(uv[0], uv[1])); });
    Quietly([&] {
      const auto d = face->calcInsideDer(uv[0], uv[1]);
      Check(d.first);
      Check(d.second);
    });
  }

  // An arc.
  const Vector3d d1(Coordinate(in), Coordinate(in), Coordinate(in));
  const Vector3d d2(Coordinate(in), Coordinate(in), Coordinate(in));
  std::unique_ptr<Arc> arc;
  Quietly([&] {
    arc = std::make_unique<Arc>("a", Point3d(), in.ConsumeFloatingPointInRange<double>(-1, 100), d1,
                                d2, s * 7, t * 7);
  });
  if (arc) Quietly([&] { Check(arc->getMidPoint()); });
  return 0;
}
