// Evaluation of B-spline curves and surfaces beyond points: arc-length
// parameters, surface normals and the parameters of a point near a surface.
//
// The functions (evaluation): `bs3_curve_length_param` (the parameter after a
// signed arc length, `GCPnts_AbscissaPoint`; the whole rest of the curve ends
// at its end), `bs3_surface_normal` (unit du × dv, `GeomLProp_SLProps`),
// `bs3_surface_estimate_param` (nearest surface point's parameters,
// `ShapeAnalysis_Surface::ValueOfUV`); `PCURVE::set_offset`.
#ifndef KORVEL_PLATFORM_MODELLER_EVALUATE_H
#define KORVEL_PLATFORM_MODELLER_EVALUATE_H

#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// The parameter reached from t0 after the signed arc length along the curve
// (backwards for a negative length), to within 1e-10 of the length; t0 for
// a length of 0.  False when the curve has no shape or the length leads
// beyond the curve's range (t is then not written).
bool bs3_curve_length_param(bs3_curve curve, double t0, double length, double& t);

// The unit normal du × dv of the B-spline surface at (u, v), as its own
// parameters orient it.  At a point where the derivatives do not span a
// plane (a pole), the normal of the limit there; the zero vector when there
// is none.
SPAvector bs3_surface_normal(bs3_surface surface, const SPApar_pos& uv);

// The parameters of the surface point nearest to the position, searched
// over the whole surface (the nearest end of the range for points beyond
// it).  (0, 0) for a surface without a shape.
SPApar_pos bs3_surface_estimate_param(bs3_surface surface, const SPAposition& position);

#endif  // KORVEL_PLATFORM_MODELLER_EVALUATE_H
