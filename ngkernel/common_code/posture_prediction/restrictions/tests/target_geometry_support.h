// Test helpers of the target geometry tests and benchmarks: seeded random
// B-spline data, the same curves in Open CASCADE, a plane surface, and the
// plane tools of the independent inside test (loops sampled densely, an
// even-odd crossing test).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TESTS_TARGET_GEOMETRY_SUPPORT_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TESTS_TARGET_GEOMETRY_SUPPORT_H

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/face.h"
#include "ngkernel/model_foundation/base_mechanisms/io/numerical_param_file.h"
#include "testsupport/kernel_installation.h"
#include "testsupport/occt_bspline.h"
#include "testsupport/scoped_env.h"

namespace target_geometry_testing {

using NSCommonCode::NSPosturePrediction::BSplineSurface;
using NSCommonCode::NSPosturePrediction::Face;

// A clamped knot vector on [lo, hi] for `count` control points of `order`
// with random interior knots, one of them doubled when there is room.
inline std::vector<double> RandomKnots(std::mt19937& random, int order, int count, double lo,
                                       double hi) {
  std::uniform_real_distribution<double> inner(lo, hi);
  std::vector<double> interior;
  const int n = count - order;
  for (int i = 0; i < n; ++i) interior.push_back(inner(random));
  std::sort(interior.begin(), interior.end());
  if (n >= 3 && order > 2) interior[1] = interior[2];
  std::vector<double> knots(static_cast<std::size_t>(order), lo);
  knots.insert(knots.end(), interior.begin(), interior.end());
  knots.insert(knots.end(), static_cast<std::size_t>(order), hi);
  return knots;
}

struct CurveData {
  std::vector<double> knots;
  std::vector<Point3d> points;
  std::vector<double> weights;  // empty: polynomial
};

inline CurveData RandomCurve(std::mt19937& random, int order, int count, bool rational) {
  std::uniform_real_distribution<double> coord(-10, 10), weight(0.3, 3);
  CurveData data;
  data.knots = RandomKnots(random, order, count, -1.0, 2.0);
  for (int i = 0; i < count; ++i) {
    data.points.emplace_back(coord(random), coord(random), coord(random));
    if (rational) data.weights.push_back(weight(random));
  }
  return data;
}

struct SurfaceData {
  std::vector<double> u_knots, v_knots;
  BSplineSurface::ControlNet net;
  BSplineSurface::WeightNet weights;  // empty: polynomial
};

// Knots on [0, 1] in both directions; a wavy sheet over the unit square
// scaled by 10, so that the parameter plane and space look alike.
inline SurfaceData RandomSurface(std::mt19937& random, int u_order, int v_order, int rows,
                                 int columns, bool rational) {
  std::uniform_real_distribution<double> jitter(-1, 1), weight(0.5, 2);
  SurfaceData data;
  data.u_knots = RandomKnots(random, u_order, rows, 0.0, 1.0);
  data.v_knots = RandomKnots(random, v_order, columns, 0.0, 1.0);
  for (int i = 0; i < rows; ++i) {
    data.net.emplace_back();
    if (rational) data.weights.emplace_back();
    for (int j = 0; j < columns; ++j) {
      data.net.back().emplace_back(10.0 * i / (rows - 1) + 0.5 * jitter(random),
                                   10.0 * j / (columns - 1) + 0.5 * jitter(random),
                                   2.0 * jitter(random));
      if (rational) data.weights.back().push_back(weight(random));
    }
  }
  return data;
}

inline std::pair<TColStd_Array1OfReal, TColStd_Array1OfInteger> OcctKnots(
    const std::vector<double>& flat) {
  const auto [k, m] = korvel_test::KnotsAndMults(flat);
  TColStd_Array1OfReal knots(1, static_cast<int>(k.size()));
  TColStd_Array1OfInteger mults(1, static_cast<int>(m.size()));
  for (std::size_t i = 0; i < k.size(); ++i) {
    knots.SetValue(static_cast<int>(i) + 1, k[i]);
    mults.SetValue(static_cast<int>(i) + 1, m[i]);
  }
  return {knots, mults};
}

inline Handle(Geom_BSplineCurve) MakeOcctCurve(const CurveData& data, int order) {
  TColgp_Array1OfPnt poles(1, static_cast<int>(data.points.size()));
  TColStd_Array1OfReal w(1, static_cast<int>(data.points.size()));
  for (std::size_t i = 0; i < data.points.size(); ++i) {
    const Point3d& p = data.points[i];
    poles.SetValue(static_cast<int>(i) + 1, gp_Pnt(p.x(), p.y(), p.z()));
    w.SetValue(static_cast<int>(i) + 1, data.weights.empty() ? 1.0 : data.weights[i]);
  }
  const auto [knots, mults] = OcctKnots(data.knots);
  if (data.weights.empty()) return new Geom_BSplineCurve(poles, knots, mults, order - 1);
  return new Geom_BSplineCurve(poles, w, knots, mults, order - 1);
}

inline Handle(Geom2d_BSplineCurve)
    MakeOcctCurve2d(const std::vector<Point2d>& points, const std::vector<double>& weights,
                    const std::vector<double>& flat, int order) {
  TColgp_Array1OfPnt2d poles(1, static_cast<int>(points.size()));
  TColStd_Array1OfReal w(1, static_cast<int>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) {
    poles.SetValue(static_cast<int>(i) + 1, gp_Pnt2d(points[i].x(), points[i].y()));
    w.SetValue(static_cast<int>(i) + 1, weights.empty() ? 1.0 : weights[i]);
  }
  const auto [knots, mults] = OcctKnots(flat);
  if (weights.empty()) return new Geom2d_BSplineCurve(poles, knots, mults, order - 1);
  return new Geom2d_BSplineCurve(poles, w, knots, mults, order - 1);
}

// The bilinear plane (u, v) -> (u, v, 0) over [u0, u1] x [v0, v1].
inline std::unique_ptr<BSplineSurface> MakePlaneSurface(const std::string& name, double u0,
                                                        double u1, double v0, double v1) {
  return std::make_unique<BSplineSurface>(
      name, 2, 2, std::vector<double>{u0, u0, u1, u1}, std::vector<double>{v0, v0, v1, v1},
      BSplineSurface::ControlNet{{{u0, v0, 0}, {u0, v1, 0}}, {{u1, v0, 0}, {u1, v1, 0}}},
      BSplineSurface::WeightNet{});
}

// Whether f, sampled at n + 1 points of [lo, hi], falls and then rises
// (or only falls or only rises): one minimum.
inline bool Unimodal(const std::function<double(double)>& f, double lo, double hi, int n) {
  bool rising = false;
  double previous = f(lo);
  for (int i = 1; i <= n; ++i) {
    const double value = f(lo + (hi - lo) * i / n);
    if (value > previous) rising = true;
    if (rising && value < previous) return false;
    previous = value;
  }
  return true;
}

// The plane points of a loop, `per_segment` per segment.
inline std::vector<Point2d> SampleLoop(const Face::Loop& loop, int per_segment) {
  std::vector<Point2d> points;
  for (const Face::_dummy& segment : loop) {
    for (int i = 0; i < per_segment; ++i) {
      points.push_back(segment.cons->getPoint(
          segment.lowerLimit + (segment.upperLimit - segment.lowerLimit) * i / per_segment));
    }
  }
  return points;
}

// A closed outline of sampled points with the look-ups of the independent
// inside test.  Both answer as a scan of every point or edge would; they only
// pass over the points and edges that cannot count: the points sorted by u,
// the edges filed under the bands of v they span.
class PlaneOutline {
 public:
  explicit PlaneOutline(std::vector<Point2d> outline) : outline_(std::move(outline)) {
    by_u_ = outline_;
    std::sort(by_u_.begin(), by_u_.end(),
              [](const Point2d& a, const Point2d& b) { return a.x() < b.x(); });
    for (const Point2d& q : by_u_) u_.push_back(q.x());
    if (outline_.empty()) return;
    v_min_ = v_max_ = outline_[0].y();
    for (const Point2d& q : outline_) {
      v_min_ = std::min(v_min_, q.y());
      v_max_ = std::max(v_max_, q.y());
    }
    band_ = (v_max_ - v_min_) / kBands;
    for (std::size_t i = 0, j = outline_.size() - 1; i < outline_.size(); j = i++) {
      const double lo = std::min(outline_[i].y(), outline_[j].y());
      const double hi = std::max(outline_[i].y(), outline_[j].y());
      for (int b = Band(lo); b <= Band(hi); ++b) edges_[b].push_back(i);
    }
  }

  // Even-odd rule: a ray from p along +u crosses the closed outline an odd
  // number of times exactly when p lies inside.  An edge crosses only where
  // its ends lie on either side of p's v, so within the band of p's v.
  bool EvenOdd(const Point2d& p) const {
    bool inside = false;
    if (outline_.empty()) return inside;
    for (const std::size_t i : edges_[Band(p.y())]) {
      const std::size_t j = i == 0 ? outline_.size() - 1 : i - 1;
      const Point2d& a = outline_[i];
      const Point2d& b = outline_[j];
      if ((a.y() > p.y()) != (b.y() > p.y()) &&
          p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
        inside = !inside;
    }
    return inside;
  }

  // Whether a sample lies nearer p than distance.  Any such sample lies
  // less than distance from p in u: the scan covers twice that, clear of
  // rounding.
  bool Near(const Point2d& p, double distance) const {
    const auto first = std::lower_bound(u_.begin(), u_.end(), p.x() - 2 * distance);
    for (std::size_t k = static_cast<std::size_t>(first - u_.begin());
         k < u_.size() && u_[k] <= p.x() + 2 * distance; ++k) {
      const Point2d d = by_u_[k] - p;
      if (d * d < distance * distance) return true;
    }
    return false;
  }

 private:
  static constexpr int kBands = 256;
  // Monotone in v, so an edge from lo to hi is filed under every band of a
  // v between them; v outside the outline falls in an end band.
  int Band(double v) const {
    if (!(band_ > 0)) return 0;
    return std::clamp(static_cast<int>(std::floor((v - v_min_) / band_)), 0, kBands - 1);
  }
  std::vector<Point2d> outline_, by_u_;
  std::vector<double> u_;
  double v_min_ = 0, v_max_ = 0, band_ = 0;
  std::vector<std::size_t> edges_[kBands];
};

inline bool NearOutline(const std::vector<PlaneOutline>& outlines, const Point2d& p,
                        double distance) {
  for (const PlaneOutline& outline : outlines) {
    if (outline.Near(p, distance)) return true;
  }
  return false;
}

// The closest-point and group searches with tight settings: a parameter file of the
// test with a fine line search (the installed line-search epsilon 0.1 stops
// the search at the first golden-section points, about 1e-2 in the
// parameter), read after the parameter cache is reset.
class TightSearch {
 public:
  TightSearch() {
    const std::string runtime = korvel_test::SourceDir() + "/runtime";
    // The installed file with the searches' settings replaced (a later key
    // of the same name wins).
    dir_.write("bw.par", korvel_test::TempDir::read(runtime + "/numerical_params/bw.par") +
                             "\nCurveOnSurface.QuasiNewton_MaxIterations = 200\n"
                             "CurveOnSurface.QuasiNewton_Epsilon = 1e-15\n"
                             "CurveOnSurface.QuasiNewton_LineSearchEpsilon = 1e-10\n"
                             "CurveOnSurface.QuasiNewton_Tolerance = 1e-9\n"
                             "TargetRestriction.MaxIterForGroupDist = 200\n"
                             "TargetRestriction.EpsilonForGroupDist = 1e-15\n"
                             "TargetRestriction.LineSearchEpsForGroupDist = 1e-10\n"
                             "TargetRestriction.ToleranceForGroupDist = 1e-9\n");
    installation_ = std::make_unique<korvel_test::KernelInstallation>(dir_.write(
        "korvelng.ini", "ERR_MSG \"" + runtime + "/msg\"\nMODEL_DEFINITION \"" + runtime +
                            "/model_definition\"\nNUMERICAL_PARAMS \"" + dir_.path() + "\"\n"));
    NSModelFoundation::NumericalParamFile::resetCache();
  }
  ~TightSearch() { NSModelFoundation::NumericalParamFile::resetCache(); }

 private:
  korvel_test::TempDir dir_;
  std::unique_ptr<korvel_test::KernelInstallation> installation_;
};

}  // namespace target_geometry_testing

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TESTS_TARGET_GEOMETRY_SUPPORT_H
