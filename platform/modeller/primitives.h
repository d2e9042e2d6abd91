// Simple topology made from positions: a point, a wire body through
// points, and a rectangular planar face.
//
// The functions (primitives): `api_create_point`; `api_make_wire` (a wire body
// of straight edges through points, closed on the first vertex when the last
// point returns to it); `api_face_plane` (a free rectangular face on a new
// plane, its first axis `ortho_of` the normal); `api_mk_fa_spl_ctrlpts` (a
// free face on a new B-spline surface from control points);
// `bs3_curve_to_bs2_curve` (a planar curve's x and y as u and v);
// `bs2_curve_subset` (`Geom2d_BSplineCurve::Segment`).
#ifndef KORVEL_PLATFORM_MODELLER_PRIMITIVES_H
#define KORVEL_PLATFORM_MODELLER_PRIMITIVES_H

#include "platform/modeller/entity.h"
#include "platform/modeller/kinds.h"

// A new point at the position.
outcome api_create_point(const SPAposition& position, APOINT*& point);

// A wire body of straight edges through the points in order (at least 2);
// consecutive edges share their vertex, and a last point on the first one
// closes the wire on the first vertex.  Points that coincide with their
// predecessor (within SPAresabs) give BAD_GEOMETRY and nothing.  The body
// given in is not used (the new wire is always a body of its own).
outcome api_make_wire(BODY* in_body, int count, const SPAposition points[], BODY*& body);

// A free, single-sided rectangular face on a new plane: the corner, then
// `width` along the plane's first axis u and `height` along v = normal x u,
// with u the unit vector orthogonal to the normal of ortho_of (its loop
// runs counter-clockwise about the normal).  A null normal is (0, 0, 1);
// non-positive sizes or a zero normal give BAD_GEOMETRY.
outcome api_face_plane(const SPAposition& corner, double width, double height,
                       const SPAvector* normal, FACE*& face);

// A unit vector orthogonal to v: v x (the axis in which v has its smallest
// component), normalised.
SPAunit_vector ortho_of(const SPAvector& v);

// A free face without loops on a new B-spline surface from control points
// (u-major), weights and full knot vectors, as bs3_surface_from_ctrlpts
// takes them (closed flags give the closed form).  BAD_GEOMETRY when the
// data make no surface.
outcome api_mk_fa_spl_ctrlpts(int degree_u, bool rational_u, bool closed_u, bool periodic_u,
                              int num_u, int degree_v, bool rational_v, bool closed_v,
                              bool periodic_v, int num_v, const SPAposition* ctrlpts,
                              const double* weights, double point_tol, int num_knots_u,
                              const double* knots_u, int num_knots_v, const double* knots_v,
                              double knot_tol, FACE*& face);

// The parameter-space curve of a planar B-spline curve: its x and y as u
// and v, same degree, weights and knots.  Null for null.
bs2_curve bs3_curve_to_bs2_curve(bs3_curve curve);

// A copy of the parameter-space curve cut to the range (the whole curve
// when the range holds it).  Null for null or a range outside the curve.
bs2_curve bs2_curve_subset(bs2_curve curve, const SPAinterval& range);

#endif  // KORVEL_PLATFORM_MODELLER_PRIMITIVES_H
