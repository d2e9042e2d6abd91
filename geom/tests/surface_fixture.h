// Test geometry: a wavy bicubic B-spline surface over [0, 1]² and straight
// parameter-space curves, built with Open CASCADE.
#ifndef KORVEL_GEOM_TESTS_SURFACE_FIXTURE_H
#define KORVEL_GEOM_TESTS_SURFACE_FIXTURE_H

#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <cmath>

#include "platform/modeller/occt_geometry.h"

namespace korvel_test {

// n × n control points over [0, 10]², heights a sine wave, lifted by `lift`.
inline Handle(Geom_BSplineSurface) WavySurface(double lift, int n = 6) {
  TColgp_Array2OfPnt poles(1, n, 1, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      poles.SetValue(i, j,
                     gp_Pnt(10.0 * (i - 1) / (n - 1), 10.0 * (j - 1) / (n - 1),
                            lift + std::sin(i * 1.3) * std::cos(j * 0.7)));
  const int inner = n - 4;  // degree 3
  TColStd_Array1OfReal knots(1, inner + 2);
  TColStd_Array1OfInteger mults(1, inner + 2);
  for (int k = 1; k <= inner + 2; ++k) {
    knots.SetValue(k, static_cast<double>(k - 1) / (inner + 1));
    mults.SetValue(k, k == 1 || k == inner + 2 ? 4 : 1);
  }
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

// The straight line from (u0, v0) to (u1, v1), parameters 0 to 1.
inline Handle(Geom2d_BSplineCurve) Line2d(double u0, double v0, double u1, double v1) {
  TColgp_Array1OfPnt2d poles(1, 2);
  poles.SetValue(1, gp_Pnt2d(u0, v0));
  poles.SetValue(2, gp_Pnt2d(u1, v1));
  TColStd_Array1OfReal knots(1, 2);
  knots.SetValue(1, 0.0);
  knots.SetValue(2, 1.0);
  TColStd_Array1OfInteger mults(1, 2);
  mults.SetValue(1, 2);
  mults.SetValue(2, 2);
  return new Geom2d_BSplineCurve(poles, knots, mults, 1);
}

inline SPAposition SurfacePoint(const Handle(Geom_BSplineSurface) & s, double u, double v) {
  const gp_Pnt p = s->Value(u, v);
  return SPAposition(p.X(), p.Y(), p.Z());
}

inline bool Near(const SPAposition& a, const SPAposition& b, double tol) {
  return std::fabs(a.x() - b.x()) <= tol && std::fabs(a.y() - b.y()) <= tol &&
         std::fabs(a.z() - b.z()) <= tol;
}

}  // namespace korvel_test

#endif  // KORVEL_GEOM_TESTS_SURFACE_FIXTURE_H
