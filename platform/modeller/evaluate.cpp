/*
 * Measures B-spline curves and surfaces through Open CASCADE: the parameter at an arc length, a
 * normal, and the parameters nearest to a point. The three functions share no state, and each
 * first refuses a null record or an empty handle. A Standard_Failure from the library stops here
 * and becomes false, a zero vector or (0, 0).
 */
#include "platform/modeller/evaluate.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomLProp_SLProps.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Standard_Failure.hxx>

#include <cmath>

#include "platform/modeller/occt_geometry.h"

bool bs3_curve_length_param(bs3_curve curve, double t0, double length, double& t) {
  if (curve == nullptr || curve->curve.IsNull()) return false;
  try {
    const Handle(Geom_BSplineCurve)& c = curve->curve;
    const double lo = c->FirstParameter(), hi = c->LastParameter();
    if (t0 < lo || t0 > hi) return false;
    if (length == 0.0) {
      t = t0;
      return true;
    }
    GeomAdaptor_Curve a(c);
    const double tol = 1e-10;
    // available carries the sign of length, so both directions share the tests below. On a
    // unit-speed curve over 0 to 10 with t0 = 4, a length of -4 gives available = -4 and ends at
    // lo, while -5 is refused.
    const double available = length > 0 ? GCPnts_AbscissaPoint::Length(a, t0, hi, tol)
                                        : -GCPnts_AbscissaPoint::Length(a, lo, t0, tol);
    // The whole rest of the curve, within the tolerance of its length, ends
    // at its end.
    const double slack = tol * std::max(1.0, std::fabs(available));
    if (std::fabs(length) > std::fabs(available) + slack) return false;
    if (std::fabs(length - available) <= slack) {
      t = length > 0 ? hi : lo;
      return true;
    }
    GCPnts_AbscissaPoint point(tol, a, length, t0);
    if (!point.IsDone()) return false;
    // Rounding in the solver may land just outside the range; clamping keeps t usable for
    // evaluating the curve.
    t = std::min(hi, std::max(lo, point.Parameter()));
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

SPAvector bs3_surface_normal(bs3_surface surface, const SPApar_pos& uv) {
  if (surface == nullptr || surface->surface.IsNull()) return SPAvector(0, 0, 0);
  try {
    GeomLProp_SLProps props(surface->surface, uv.u, uv.v, 2, 1e-12);
    if (!props.IsNormalDefined()) return SPAvector(0, 0, 0);
    const gp_Dir n = props.Normal();
    return SPAvector(n.X(), n.Y(), n.Z());
  } catch (const Standard_Failure&) {
    return SPAvector(0, 0, 0);
  }
}

SPApar_pos bs3_surface_estimate_param(bs3_surface surface, const SPAposition& position) {
  if (surface == nullptr || surface->surface.IsNull()) return SPApar_pos(0, 0);
  try {
    ShapeAnalysis_Surface analysis(surface->surface);
    const gp_Pnt2d uv = analysis.ValueOfUV(gp_Pnt(position.x(), position.y(), position.z()), 1e-9);
    return SPApar_pos(uv.X(), uv.Y());
  } catch (const Standard_Failure&) {
    return SPApar_pos(0, 0);
  }
}
