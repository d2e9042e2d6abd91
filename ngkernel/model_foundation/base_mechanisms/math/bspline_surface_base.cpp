#include "ngkernel/model_foundation/base_mechanisms/math/bspline_surface_base.h"

namespace NSModelFoundation {
namespace bspline_detail {

bool knotsValid(const std::vector<double>& knots, int order, int count) {
  int run = 0;
  for (std::size_t i = 0; i < knots.size(); ++i) {
    if (!std::isfinite(knots[i])) return false;
    if (i > 0 && knots[i] < knots[i - 1]) return false;
    run = (i > 0 && knots[i] == knots[i - 1]) ? run + 1 : 1;
    if (run > order) return false;
  }
  if (count < order) return true;  // cannot be clamped; not evaluable
  const std::size_t k = static_cast<std::size_t>(order);
  for (std::size_t i = 1; i < k; ++i) {
    if (knots[i] != knots[0] || knots[knots.size() - 1 - i] != knots.back()) return false;
  }
  return true;
}

void throwDefinition(int line, int error) {
  throw ModelBaseException("BSplineSurfaceBase", line, error, "");
}

void throwOutside(int line, int error) {
  throw ModelBaseException("BSplineSurfaceBase", line, error, "");
}

}  // namespace bspline_detail
}  // namespace NSModelFoundation

namespace NSModelFoundation {
namespace bspline_detail {

void throwCurve(int line, int error) {
  throw ModelBaseException("BSplineCurveBase", line, error, "");
}

}  // namespace bspline_detail
}  // namespace NSModelFoundation
