// A rational B-spline curve over control points of T (Point3d for curves in
// space, Point2d for curves in the parameter plane of a surface).
//
// The constructor refuses, with ModelBaseException 43: an order below 1,
// fewer control points than the order (no whole span to evaluate), a knot
// count other than control points + order, knots that are not finite, that
// decrease, that repeat more than `order` times or that are not clamped
// (first and last `order` knots equal), a weight count other than the
// control point count, and a weight that is not positive and finite (mixed
// signs would let the rational denominator vanish inside the range).  An
// empty weight vector means weight 1 for every control point.
//
// Evaluation pulls a parameter up to 1e-7 outside the range in by 1e-7;
// further outside (or NaN): ModelBaseException 44.  A result that is not
// finite (sums that overflow for extreme data) throws 44 as well.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_CURVE_BASE_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_CURVE_BASE_H

#include <cmath>
#include <vector>

#include "base/vector.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_basis.h"
#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_base.h"

namespace NSModelFoundation {

namespace bspline_detail {

[[noreturn]] void throwCurve(int line, int error);
inline bool finitePoint(const Point3d& p) {
  return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z());
}
inline bool finitePoint(const Point2d& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

}  // namespace bspline_detail

template <class T>
class BSplineCurveBase {
 public:
  using Knots = std::vector<double>;

  BSplineCurveBase(int order, const Knots& knots, const std::vector<T>& control_points,
                   const std::vector<double>& weights)
      : order_(order), knots_(knots), control_points_(control_points), weights_(weights) {
    using bspline_detail::throwCurve;
    const long count = static_cast<long>(control_points_.size());
    if (order_ < 1 || count < order_) throwCurve(__LINE__, 43);
    if (static_cast<long>(knots_.size()) != count + order_) throwCurve(__LINE__, 43);
    if (!bspline_detail::knotsValid(knots_, order_, static_cast<int>(count)))
      throwCurve(__LINE__, 43);
    if (weights_.empty()) weights_.assign(control_points_.size(), 1.0);
    if (weights_.size() != control_points_.size()) throwCurve(__LINE__, 43);
    for (double w : weights_) {
      if (!(w > 0.0) || !std::isfinite(w)) throwCurve(__LINE__, 43);
    }
    for (const T& p : control_points_) {
      if (!bspline_detail::finitePoint(p)) throwCurve(__LINE__, 43);
    }
  }

  int getOrder() const { return order_; }
  const Knots& getKnots() const { return knots_; }
  const std::vector<T>& getControlPoints() const { return control_points_; }
  const std::vector<double>& getWeights() const { return weights_; }
  // The parameter range: first and last knot.
  double getLowerLimit() const { return knots_.front(); }
  double getUpperLimit() const { return knots_.back(); }

  T getPoint(double t) const {
    T a{};
    double w = 0.0;
    sums(t, 0, &a, &w);
    return finite(a / w);
  }

  // The first derivative, as a T-typed vector.
  T getDerivative(double t) const {
    T a[2]{};
    double w[2] = {0.0, 0.0};
    sums(t, 1, a, w);
    return finite((a[1] * w[0] + a[0] * (-w[1])) / (w[0] * w[0]));
  }

  // The second derivative.
  T getSecondDerivative(double t) const {
    T a[3]{};
    double w[3] = {0.0, 0.0, 0.0};
    sums(t, 2, a, w);
    // C = A / W: C'' = (A'' - 2 W' C' - W'' C) / W.
    const T c = a[0] / w[0];
    const T d1 = (a[1] + c * (-w[1])) / w[0];
    return finite((a[2] + d1 * (-2.0 * w[1]) + c * (-w[2])) / w[0]);
  }

 private:
  static T finite(const T& value) {
    if (!bspline_detail::finitePoint(value)) bspline_detail::throwCurve(__LINE__, 44);
    return value;
  }
  // a[k], w[k] for k = 0 .. count: the weighted sums of the control points
  // and of the weights with the k-th basis derivatives.
  void sums(double t, int count, T* a, double* w) const {
    if (t < knots_.front()) t += 1e-7;
    if (t > knots_.back()) t -= 1e-7;
    if (!(t >= knots_.front() && t <= knots_.back())) bspline_detail::throwCurve(__LINE__, 44);
    const int span = findKnotSpan(t, knots_, order_);
    bspline_detail::Scratch scratch(static_cast<std::size_t>((count + 2) * order_));
    double* values = scratch.data();
    double* derivatives = values + order_;
    computeBasisDerivatives(span, t, knots_, order_, values, derivatives, count);
    const double* rows = count >= 1 ? derivatives : values;
    for (int i = 0; i < order_; ++i) {
      const int r = span - order_ + 1 + i;
      const double wr = weights_[static_cast<std::size_t>(r)];
      const T pw = control_points_[static_cast<std::size_t>(r)] * wr;
      for (int k = 0; k <= count; ++k) {
        const double n = rows[k * order_ + i];
        a[k] += pw * n;
        w[k] += wr * n;
      }
    }
  }

  int order_;
  Knots knots_;
  std::vector<T> control_points_;
  std::vector<double> weights_;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_MATH_BSPLINE_CURVE_BASE_H
