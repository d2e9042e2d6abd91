// A rational B-spline surface over a control net of T: T = Point3d for fixed
// geometry, T = DerivablePoint* for surfaces whose control points move with
// the manikin (every evaluation reads their current world positions).
//
// setDefinition checks the definition and refuses, with ModelBaseException:
//   48  u knots: count != u degree + rows + 1, not finite, decreasing, a
//       value more than `order` times, or (with at least `order` rows) not
//       clamped (first and last `order` knots equal);
//   49  the same for v with the columns;
//   50  an empty net, ragged rows of the control or weight net, a weight net
//       of another shape, a weight that is not positive and finite.
// A net with fewer rows (columns) than the order is accepted: its control
// points are there, but it cannot be evaluated (45 / 46).
//
// Evaluation pulls a parameter up to 1e-7 outside the range in by 1e-7;
// further outside, NaN, or not evaluable: ModelBaseException 45 (u), 46 (v).
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_SURFACE_BASE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_SURFACE_BASE_H

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/io/model_base_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_basis.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_if.h"
#include "ngkernel/model_foundation/inner_model/derivable_point.h"

namespace NSModelFoundation {

namespace bspline_detail {

inline const Point3d& position(const Point3d& point) { return point; }
inline Point3d position(const DerivablePoint* point) { return point->getWorldCoordinates(); }

// Scratch space for the basis values of one evaluation: on the stack for
// the orders met in practice, on the heap beyond.
class Scratch {
 public:
  explicit Scratch(std::size_t size) {
    if (size > fixed_.size()) heap_.resize(size);
    data_ = size > fixed_.size() ? heap_.data() : fixed_.data();
  }
  double* data() { return data_; }

 private:
  std::array<double, 64> fixed_;
  std::vector<double> heap_;
  double* data_;
};

// Whether `knots` is acceptable for `count` control points of `order`.
bool knotsValid(const std::vector<double>& knots, int order, int count);

[[noreturn]] void throwDefinition(int line, int error);
[[noreturn]] void throwOutside(int line, int error);

}  // namespace bspline_detail

template <class T>
class BSplineSurfaceBase : public BSplineSurfaceIf {
 public:
  using ControlNet = std::vector<std::vector<T>>;
  using WeightNet = std::vector<std::vector<double>>;
  using Derivatives = std::pair<Vector3d, Vector3d>;

  BSplineSurfaceBase(const ControlNet& control_net, const WeightNet& weight_net,
                     const Knots& u_knots, const Knots& v_knots, int u_order, int v_order) {
    setDefinition(control_net, weight_net, u_knots, v_knots, u_order, v_order);
  }

  // Stores the definition after checking it (errors above).  On failure the
  // surface keeps its previous definition.
  void setDefinition(const ControlNet& control_net, const WeightNet& weight_net,
                     const Knots& u_knots, const Knots& v_knots, int u_order, int v_order) {
    using bspline_detail::throwDefinition;
    if (control_net.empty() || control_net.front().empty()) throwDefinition(__LINE__, 50);
    const int rows = static_cast<int>(control_net.size());
    const int columns = static_cast<int>(control_net.front().size());
    if (u_order < 1 || static_cast<long>(u_knots.size()) != static_cast<long>(u_order) + rows)
      throwDefinition(__LINE__, 48);
    if (v_order < 1 || static_cast<long>(v_knots.size()) != static_cast<long>(v_order) + columns)
      throwDefinition(__LINE__, 49);
    for (const auto& row : control_net) {
      if (static_cast<int>(row.size()) != columns) throwDefinition(__LINE__, 50);
    }
    WeightNet weights = weight_net;
    if (weights.empty()) weights.assign(rows, std::vector<double>(columns, 1.0));
    if (static_cast<int>(weights.size()) != rows) throwDefinition(__LINE__, 50);
    for (const auto& row : weights) {
      if (static_cast<int>(row.size()) != columns) throwDefinition(__LINE__, 50);
      for (double w : row) {
        if (!(w > 0.0) || !std::isfinite(w)) throwDefinition(__LINE__, 50);
      }
    }
    if (!bspline_detail::knotsValid(u_knots, u_order, rows)) throwDefinition(__LINE__, 48);
    if (!bspline_detail::knotsValid(v_knots, v_order, columns)) throwDefinition(__LINE__, 49);
    control_net_ = control_net;
    weight_net_ = std::move(weights);
    u_knots_ = u_knots;
    v_knots_ = v_knots;
    u_degree_ = u_order - 1;
    v_degree_ = v_order - 1;
    u_count_ = rows;
    v_count_ = columns;
  }

  void getLimits(double& u_min, double& u_max, double& v_min, double& v_max) const override {
    u_min = u_knots_.front();
    u_max = u_knots_.back();
    v_min = v_knots_.front();
    v_max = v_knots_.back();
  }
  const Knots& getUKnots() const override { return u_knots_; }
  const Knots& getVKnots() const override { return v_knots_; }
  int getUOrder() const override { return u_degree_ + 1; }
  int getVOrder() const override { return v_degree_ + 1; }

  Point3d eval(double u, double v) const override {
    return evalWith(u, v, [this](int r, int c) { return position(r, c); });
  }

  // The partial derivatives (d/du, d/dv) at (u, v); errors as eval.
  Derivatives getFirstDerivatives(double u, double v) const {
    return firstDerivativesWith(u, v, [this](int r, int c) { return position(r, c); });
  }

  // eval and getFirstDerivatives with the control points' positions given
  // by `at(row, column)`, for owners that know a cheaper way to them.
  template <class At>
  Point3d evalWith(double u, double v, const At& at) const {
    const int p = u_degree_ + 1, q = v_degree_ + 1;
    bspline_detail::Scratch scratch(p + q);
    double* nu = scratch.data();
    double* nv = nu + p;
    int su = 0, sv = 0;
    prepare(u, v, su, sv);
    computeBasisDerivatives(su, u, u_knots_, p, nu, nullptr, 0);
    computeBasisDerivatives(sv, v, v_knots_, q, nv, nullptr, 0);
    double ax = 0, ay = 0, az = 0, w = 0;
    for (int i = 0; i < p; ++i) {
      const int r = su - u_degree_ + i;
      const auto& weights = weight_net_[r];
      for (int j = 0; j < q; ++j) {
        const int c = sv - v_degree_ + j;
        const double f = nu[i] * nv[j] * weights[c];
        const Point3d x = at(r, c);
        ax += f * x.x();
        ay += f * x.y();
        az += f * x.z();
        w += f;
      }
    }
    return Point3d(ax / w, ay / w, az / w);
  }

  template <class At>
  Derivatives firstDerivativesWith(double u, double v, const At& at) const {
    const int p = u_degree_ + 1, q = v_degree_ + 1;
    bspline_detail::Scratch scratch(3 * (p + q));
    double* du = scratch.data();  // two rows: values, first derivatives
    double* dv = du + 2 * p;
    double* values = dv + 2 * q;  // not read: row 0 holds them again
    int su = 0, sv = 0;
    prepare(u, v, su, sv);
    computeBasisDerivatives(su, u, u_knots_, p, values, du, 1);
    computeBasisDerivatives(sv, v, v_knots_, q, values, dv, 1);
    double a[3] = {0, 0, 0}, au[3] = {0, 0, 0}, av[3] = {0, 0, 0};
    double w = 0, wu = 0, wv = 0;
    for (int i = 0; i < p; ++i) {
      const int r = su - u_degree_ + i;
      const auto& weights = weight_net_[r];
      for (int j = 0; j < q; ++j) {
        const int c = sv - v_degree_ + j;
        const double wt = weights[c];
        const double f = du[i] * dv[j] * wt;
        const double fu = du[p + i] * dv[j] * wt;
        const double fv = du[i] * dv[q + j] * wt;
        const Point3d x = at(r, c);
        const double xs[3] = {x.x(), x.y(), x.z()};
        for (int k = 0; k < 3; ++k) {
          a[k] += f * xs[k];
          au[k] += fu * xs[k];
          av[k] += fv * xs[k];
        }
        w += f;
        wu += fu;
        wv += fv;
      }
    }
    const double w2 = w * w;
    return {Vector3d((w * au[0] - wu * a[0]) / w2, (w * au[1] - wu * a[1]) / w2,
                     (w * au[2] - wu * a[2]) / w2),
            Vector3d((w * av[0] - wv * a[0]) / w2, (w * av[1] - wv * a[1]) / w2,
                     (w * av[2] - wv * a[2]) / w2)};
  }

  // The second partial derivatives at (u, v): d2/du2, d2/dudv, d2/dvdu
  // (the same) and d2/dv2; errors as eval.
  std::array<Vector3d, 4> getSecondDerivatives(double u, double v) const {
    const int p = u_degree_ + 1, q = v_degree_ + 1;
    bspline_detail::Scratch scratch(4 * (p + q));
    double* du = scratch.data();  // three rows: values, first, second
    double* dv = du + 3 * p;
    double* values = dv + 3 * q;
    int su = 0, sv = 0;
    prepare(u, v, su, sv);
    computeBasisDerivatives(su, u, u_knots_, p, values, du, 2);
    computeBasisDerivatives(sv, v, v_knots_, q, values, dv, 2);
    // Sums over the span of basis products with control points (a) and
    // weights (w), for (u order, v order) = 00, 10, 01, 20, 11, 02.
    static const int kU[6] = {0, 1, 0, 2, 1, 0};
    static const int kV[6] = {0, 0, 1, 0, 1, 2};
    Vector3d a[6];
    double w[6] = {0, 0, 0, 0, 0, 0};
    for (int i = 0; i < p; ++i) {
      const auto& row = control_net_[su - u_degree_ + i];
      const auto& weights = weight_net_[su - u_degree_ + i];
      for (int j = 0; j < q; ++j) {
        const int c = sv - v_degree_ + j;
        const double wt = weights[c];
        const Point3d x = bspline_detail::position(row[c]);
        const Vector3d xv(x.x(), x.y(), x.z());
        for (int k = 0; k < 6; ++k) {
          const double f = du[kU[k] * p + i] * dv[kV[k] * q + j] * wt;
          a[k] += f * xv;
          w[k] += f;
        }
      }
    }
    // S = A / W; S_u = (A_u - W_u S) / W, and differentiating once more
    // S_uv = (A_uv - W_uv S - W_u S_v - W_v S_u) / W.
    const Vector3d s = a[0] / w[0];
    const Vector3d su_ = (a[1] - w[1] * s) / w[0];
    const Vector3d sv_ = (a[2] - w[2] * s) / w[0];
    const Vector3d suu = (a[3] - w[3] * s - 2.0 * w[1] * su_) / w[0];
    const Vector3d suv = (a[4] - w[4] * s - w[1] * sv_ - w[2] * su_) / w[0];
    const Vector3d svv = (a[5] - w[5] * s - 2.0 * w[2] * sv_) / w[0];
    return {suu, suv, suv, svv};
  }

  PointNet getCtrlPoints() const override {
    PointNet net(control_net_.size());
    for (std::size_t i = 0; i < control_net_.size(); ++i) {
      net[i].reserve(control_net_[i].size());
      for (const T& point : control_net_[i]) net[i].push_back(bspline_detail::position(point));
    }
    return net;
  }

  const ControlNet& getControlNet() const { return control_net_; }
  const WeightNet& getWeightNet() const { return weight_net_; }
  // Whether eval can answer: at least `order` rows and columns.
  bool isEvaluable() const { return u_count_ > u_degree_ && v_count_ > v_degree_; }

 private:
  Point3d position(int row, int column) const {
    return bspline_detail::position(control_net_[row][column]);
  }
  // Pulls u and v in and finds their spans; 45 / 46 when outside.
  void prepare(double& u, double& v, int& su, int& sv) const {
    pullIn(u, u_knots_, u_count_ > u_degree_, 45);
    pullIn(v, v_knots_, v_count_ > v_degree_, 46);
    su = findKnotSpan(u, u_knots_, u_degree_ + 1);
    sv = findKnotSpan(v, v_knots_, v_degree_ + 1);
  }
  static void pullIn(double& t, const Knots& knots, bool evaluable, int error) {
    const double lo = knots.front(), hi = knots.back();
    if (t < lo) t += 1e-7;
    if (t > hi) t -= 1e-7;
    if (!evaluable || !(t >= lo && t <= hi)) bspline_detail::throwOutside(__LINE__, error);
  }

  ControlNet control_net_;
  WeightNet weight_net_;
  Knots u_knots_;
  Knots v_knots_;
  int u_degree_ = 0;
  int v_degree_ = 0;
  int u_count_ = 0;
  int v_count_ = 0;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_SURFACE_BASE_H
