// Test helper: the same B-spline surface built in Open CASCADE, as an
// independent evaluator for the kernel's B-spline code.  Header only; the
// targets that include it link korvel::occt.
#ifndef KORVEL_TESTSUPPORT_OCCT_BSPLINE_H
#define KORVEL_TESTSUPPORT_OCCT_BSPLINE_H

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <utility>
#include <vector>

#include "base/vector.h"

namespace korvel_test {

// Distinct knot values and their multiplicities of a flat knot vector.
inline std::pair<std::vector<double>, std::vector<int>> KnotsAndMults(
    const std::vector<double>& flat) {
  std::vector<double> knots;
  std::vector<int> mults;
  for (double t : flat) {
    if (!knots.empty() && knots.back() == t) {
      ++mults.back();
    } else {
      knots.push_back(t);
      mults.push_back(1);
    }
  }
  return {knots, mults};
}

// A Geom_BSplineSurface over the net (rows along u), weights (empty: all
// 1), flat knot vectors and orders.
inline Handle(Geom_BSplineSurface)
    MakeOcctSurface(const std::vector<std::vector<Point3d>>& net,
                    const std::vector<std::vector<double>>& weights,
                    const std::vector<double>& u_flat, const std::vector<double>& v_flat,
                    int u_order, int v_order) {
  const int rows = static_cast<int>(net.size());
  const int columns = static_cast<int>(net.front().size());
  TColgp_Array2OfPnt poles(1, rows, 1, columns);
  TColStd_Array2OfReal w(1, rows, 1, columns);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      poles.SetValue(i + 1, j + 1, gp_Pnt(net[i][j].x(), net[i][j].y(), net[i][j].z()));
      w.SetValue(i + 1, j + 1, weights.empty() ? 1.0 : weights[i][j]);
    }
  }
  auto to_arrays = [](const std::vector<double>& flat, TColStd_Array1OfReal& knots,
                      TColStd_Array1OfInteger& mults) {
    auto [k, m] = KnotsAndMults(flat);
    knots.Resize(1, static_cast<int>(k.size()), false);
    mults.Resize(1, static_cast<int>(m.size()), false);
    for (std::size_t i = 0; i < k.size(); ++i) {
      knots.SetValue(static_cast<int>(i) + 1, k[i]);
      mults.SetValue(static_cast<int>(i) + 1, m[i]);
    }
  };
  TColStd_Array1OfReal uk(1, 1), vk(1, 1);
  TColStd_Array1OfInteger um(1, 1), vm(1, 1);
  to_arrays(u_flat, uk, um);
  to_arrays(v_flat, vk, vm);
  if (weights.empty())
    return new Geom_BSplineSurface(poles, uk, vk, um, vm, u_order - 1, v_order - 1);
  return new Geom_BSplineSurface(poles, w, uk, vk, um, vm, u_order - 1, v_order - 1);
}

inline Point3d ToPoint(const gp_Pnt& p) { return Point3d(p.X(), p.Y(), p.Z()); }
inline Vector3d ToVector(const gp_Vec& v) { return Vector3d(v.X(), v.Y(), v.Z()); }

}  // namespace korvel_test

#endif  // KORVEL_TESTSUPPORT_OCCT_BSPLINE_H
