// The B-spline data of the modeller's curves and surfaces: Open CASCADE
// objects.  Include this only where Open CASCADE is linked (the modeller
// itself, its tests and benchmarks).
#ifndef KORVEL_PLATFORM_MODELLER_OCCT_GEOMETRY_H
#define KORVEL_PLATFORM_MODELLER_OCCT_GEOMETRY_H

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include "platform/modeller/kinds.h"

struct bs3_curve_def {
  Handle(Geom_BSplineCurve) curve;
};
struct bs3_surface_def {
  Handle(Geom_BSplineSurface) surface;
};
struct bs2_curve_def {
  Handle(Geom2d_BSplineCurve) curve;
};

// New definitions around the given geometry (shared, not copied).
bs3_curve bs3_curve_of(const Handle(Geom_BSplineCurve) & c);
bs3_surface bs3_surface_of(const Handle(Geom_BSplineSurface) & s);
bs2_curve bs2_curve_of(const Handle(Geom2d_BSplineCurve) & c);

// The Open CASCADE curve of a B-spline curve, a line or an ellipse (shared,
// not copied; parameters as the entity's own).  Raises BAD_GEOMETRY for
// other curves and for curves without a shape.
Handle(Geom_Curve) occt_curve_of(const CURVE* curve);

#endif  // KORVEL_PLATFORM_MODELLER_OCCT_GEOMETRY_H
