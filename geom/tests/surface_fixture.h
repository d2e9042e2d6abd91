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
#include <string>

#include "geom/cad_services.h"
#include "geom/geom_manager.h"
#include "platform/modeller/occt_geometry.h"
#include "platform/modeller/queries.h"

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

// On the surface object: a face "F" bounded by four curves "b0" to "b3"
// (the square from 0.2 to 0.8 in parameter space, closed on shared
// vertices) and two free curves "free0" and "free1", from (0.1, 0.1 + 0.5 i)
// to (0.9, 0.3 + 0.5 i).  False when an edge could not be built.
inline bool FaceWithCurves(GEOMETRY_MANAGER* gm, ID* surface, ID*& face, ID* bound[4],
                           ID* free[2]) {
  auto* spline = dynamic_cast<SPLINE*>(surface->Entity());
  face = gm->CreateObject(KORVEL_FACE, "F", 0);
  const double corner[5][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
  COEDGE* ring[4];
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    bound[i] = gm->CreateObject(KORVEL_CONS, "b" + std::to_string(i), 0);
    ring[i] = dynamic_cast<COEDGE*>(bound[i]->Entity());
    ring[i]->set_geometry(new PCURVE(
        bs2_curve_of(Line2d(corner[i][0], corner[i][1], corner[i + 1][0], corner[i + 1][1])),
        bs3_surface_copy(spline->def())));
    ok = ok && insertEdge(ring[i], 0.0, 1.0, i > 0 ? ring[i - 1]->end() : nullptr,
                          i == 3 ? ring[0]->start() : nullptr) == 0;
  }
  auto* loop = new LOOP(ring[0], nullptr);
  for (int i = 0; i < 4; ++i) {
    ring[i]->set_next(ring[(i + 1) % 4]);
    ring[i]->set_previous(ring[(i + 3) % 4]);
    ring[i]->set_owner(loop);
  }
  auto* f = dynamic_cast<FACE*>(face->Entity());
  loop->set_face(f);
  f->set_loop(loop);
  f->set_geometry(spline);
  for (int i = 0; i < 2; ++i) {
    free[i] = gm->CreateObject(KORVEL_CONS, "free" + std::to_string(i), 0);
    auto* c = dynamic_cast<COEDGE*>(free[i]->Entity());
    c->set_geometry(new PCURVE(bs2_curve_of(Line2d(0.1, 0.1 + 0.5 * i, 0.9, 0.3 + 0.5 * i)),
                               bs3_surface_copy(spline->def())));
    ok = ok && insertEdge(c, 0.0, 1.0, nullptr, nullptr) == 0;
    c->set_owner(spline);
  }
  return ok;
}

}  // namespace korvel_test

#endif  // KORVEL_GEOM_TESTS_SURFACE_FIXTURE_H
