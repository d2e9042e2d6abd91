// Construction of B-spline geometry from control points.
#ifndef KORVEL_PLATFORM_MODELLER_CONSTRUCT_H
#define KORVEL_PLATFORM_MODELLER_CONSTRUCT_H

#include <vector>

#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// Forms of a B-spline direction.
enum { BS_OPEN = 0, BS_CLOSED = 1, BS_PERIODIC = 2 };

// A B-spline surface from u-major control points (index u * num_v + v),
// weights (read only when rational, in either direction) and full knot
// vectors (each knot repeated by its multiplicity; num_u + degree_u + 1
// knots in u, likewise in v).  Knots closer than knot_tol count as one.
// Only open forms are built.  Null when the data do not make a surface
// (counts, knot vector, weights at or below 0, or a non-open form).
bs3_surface bs3_surface_from_ctrlpts(int degree_u, bool rational_u, int form_u, int num_u,
                                     int degree_v, bool rational_v, int form_v, int num_v,
                                     const SPAposition* ctrlpts, const double* weights,
                                     double point_tol, int num_knots_u, const double* knots_u,
                                     int num_knots_v, const double* knots_v, double knot_tol);

// The data of a B-spline curve: degree, rational flag, control points,
// weights (one per point; all 1 when not rational) and the full knot
// vector.  False for a null curve.
bool bs3_curve_to_array(bs3_curve c, int& degree, bool& rational, std::vector<SPAposition>& ctrlpts,
                        std::vector<double>& weights, std::vector<double>& knots);
// The data of a B-spline surface, control points u-major.
bool bs3_surface_to_array(bs3_surface s, int& degree_u, int& degree_v, bool& rational, int& num_u,
                          int& num_v, std::vector<SPAposition>& ctrlpts,
                          std::vector<double>& weights, std::vector<double>& knots_u,
                          std::vector<double>& knots_v);
// A new edge on a B-spline curve from its data (open, not periodic), with
// vertices at its ends.  BAD_GEOMETRY when the data make no curve.
outcome api_mk_ed_int_ctrlpts(int degree, bool rational, bool closed, bool periodic, int num_pts,
                              const SPAposition* ctrlpts, const double* weights, double point_tol,
                              int num_knots, const double* knots, double knot_tol, EDGE*& edge);

#endif  // KORVEL_PLATFORM_MODELLER_CONSTRUCT_H
