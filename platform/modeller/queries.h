// Queries on B-spline geometry: evaluation, parameter ranges, copies,
// projections, and the 3D curve of a parameter-space curve.
//
// The functions (queries): `bs2_curve_copy`, `bs3_surface_copy`,
// `bs2_curve_range`, `bs3_curve_range`, `param_range` of a parameter-space
// curve, `bs3_curve_eval`, `bs2_curve_eval`, `bs3_surface_eval`;
// `PCURVE::offset_u`/`offset_v`; `par_int_interp` (the 3D curve of a
// parameter-space curve, interpolated with the curve's own parameters: exact
// at both ends); `closest_point` (`GeomAPI_ProjectPointOnCurve`), `point_perp`
// (`GeomAPI_ProjectPointOnSurf`, normal from `GeomLProp_SLProps`);
// `proj_pt_to_plane` (orthogonal projection onto an unbounded plane).
#ifndef KORVEL_PLATFORM_MODELLER_QUERIES_H
#define KORVEL_PLATFORM_MODELLER_QUERIES_H

#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// Independent copies (null for null).
bs2_curve bs2_curve_copy(bs2_curve c);
bs3_surface bs3_surface_copy(bs3_surface s);
// Frees a definition no entity has taken over, and nulls it.
void bs3_curve_delete(bs3_curve& c);
void bs2_curve_delete(bs2_curve& c);
void bs3_surface_delete(bs3_surface& s);
// Parameter ranges; an empty interval (0, 0) for null.
SPAinterval bs2_curve_range(bs2_curve c);
SPAinterval bs3_curve_range(bs3_curve c);
SPAposition bs3_curve_eval(bs3_curve c, double t);
SPAposition bs3_surface_eval(bs3_surface s, const SPApar_pos& uv);
// The parameter-space point of the curve at t (BAD_GEOMETRY without a shape).
SPApar_pos bs2_curve_eval(bs2_curve c, double t);
// The same evaluations under the names the decomposition code uses:
// positions on curves and surfaces at a parameter.
inline SPAposition bs3_curve_position(bs3_curve c, double t) { return bs3_curve_eval(c, t); }
inline SPApar_pos bs2_curve_position(bs2_curve c, double t) { return bs2_curve_eval(c, t); }
inline SPAposition bs3_surface_position(bs3_surface s, const SPApar_pos& uv) {
  return bs3_surface_eval(s, uv);
}
// The first derivative of a parameter-space curve at t as (du, dv, 0)
// (BAD_GEOMETRY without a shape).
SPAvector bs2_curve_deriv(bs2_curve c, double t);
// The first derivative of a surface along u at a parameter point
// (BAD_GEOMETRY without a shape).
SPAvector bs3_surface_deriv_u(bs3_surface s, const SPApar_pos& uv);
// Control point counts: of a curve, of a surface along u and along v
// (0 for null).
int bs3_curve_num_ctlpts(bs3_curve c);
int bs3_surface_ncu(bs3_surface s);
int bs3_surface_ncv(bs3_surface s);
// Both parameter ranges of a surface; empty intervals for null.
void bs3_surface_range(bs3_surface s, SPAinterval& u, SPAinterval& v);
// Changes the parameter affinely so that it runs over [start, end]: the
// shape stays, the knots move.  False for null or an empty new range.
bool bs3_curve_reparam(bs3_curve c, double start, double end);
bool bs2_curve_reparam(bs2_curve c, double start, double end);
bool bs3_surface_reparam_u(bs3_surface s, double start, double end);
bool bs3_surface_reparam_v(bs3_surface s, double start, double end);
// The parameter range of a parameter-space curve entity; (0, 0) without one.
SPAinterval param_range(const PCURVE* p);

// The 3D curve of the parameter-space curve on the surface: interpolated
// through `points` (at least 2) surface points at parameters spread evenly
// over the curve's range, with the curve's own parameters, so that the
// result passes exactly through the surface points at both ends.  Raises
// BAD_GEOMETRY (sys_error) when no curve can be made.
bs3_curve par_int_interp(bs2_curve curve, bs3_surface surface, int points, double tol);

// The foot of the perpendicular from the point onto the curve and its
// parameter (the nearest of the feet).
outcome closest_point(bs3_curve curve, const SPAposition& point, SPAposition& foot, double& param);
// The point of the curve entity nearest to the point: B-spline curves within
// their range, lines unbounded, ellipses on the whole ellipse.
outcome closest_point(const CURVE* curve, const SPAposition& point, SPAposition& foot);
// The foot on the surface, the unit normal there and its parameters.
outcome point_perp(bs3_surface surface, const SPAposition& point, SPAposition& foot,
                   SPAunit_vector& normal, SPApar_pos& uv);

// The orthogonal projection of the point onto the unbounded plane through
// `root` with the unit normal `normal`: point - ((point - root) . normal) normal.
SPAposition proj_pt_to_plane(const SPAposition& point, const SPAposition& root,
                             const SPAunit_vector& normal);

#endif  // KORVEL_PLATFORM_MODELLER_QUERIES_H
