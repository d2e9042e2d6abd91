// Construction of B-spline geometry from control points.
//
// The functions (construction): `bs3_surface_from_ctrlpts` (open and closed
// B-spline surfaces from u-major control points, weights and full knot
// vectors; null for data that make no surface and for periodic forms),
// `api_mk_ed_int_ctrlpts` (an edge on a B-spline curve from its data),
// `bs3_curve_to_array`, `bs3_surface_to_array`; straight edges
// `api_mk_ed_line`, `api_modify_line`; arcs `bounded_arc` and `make_edge`,
// `api_get_ellipse_parameters`, `api_modify_ellipse` (a new ellipse under an
// edge, its vertices moved to the new ends); parameter-space curves
// `bs2_curve_from_ctrlpts`, `bs2_curve_to_array` (also read backwards);
// `bs3_curve_make_cur` (the spline of an intcurve cut to a range, of a
// straight or an ellipse over a finite range); `api_check_face_loops`
// (orientation of a face's loops in parameter space: `FACE_LOOP_CLOCKWISE` 22,
// `FACE_OUTER_LOOP_CLOCKWISE` 23, `FACE_NO_OUTER_LOOP` 28,
// `FACE_NO_INNER_LOOP` 29 are mended by reversing the face; `FACE_LOOP_OPEN`
// 30).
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
// Open and closed forms are built (a closed direction is one whose first
// and last rows the caller found to coincide); periodic ones are not.  Null when the data do not
// make a surface (counts, knot vector, weights at or below 0, or a periodic form).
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

// ---------------------------------------------------------------- straight edges

// A new edge from start to end on a new straight (root at start, unit
// direction towards end, parameters 0 to the length) with new vertices.
// BAD_GEOMETRY when the points lie within SPAresabs of each other.
outcome api_mk_ed_line(const SPAposition& start, const SPAposition& end, EDGE*& edge);
// Moves an edge on a straight to the new ends: its curve and vertices change
// in place.  NULL_ENTITY, WRONG_TYPE (no straight under it) and BAD_GEOMETRY
// (coincident points) leave the edge as it was.
outcome api_modify_line(EDGE* edge, const SPAposition& start, const SPAposition& end);

// ---------------------------------------------------------------- arcs

// An elliptic arc: centre, unit normal, major axis (its length the major
// radius), radius ratio, and the angles of its ends measured from the major
// axis about the normal (end above start; at most one full turn further).
class bounded_arc {
 public:
  bounded_arc(const SPAposition& centre, const SPAunit_vector& normal, const SPAvector& major,
              double start_angle, double end_angle, double radius_ratio);
  // The arc of an edge on an ellipse; raises WRONG_TYPE for any other edge.
  explicit bounded_arc(const EDGE* edge);
  const SPAposition& centre() const { return centre_; }
  const SPAunit_vector& normal() const { return normal_; }
  const SPAvector& major_axis() const { return major_; }
  double radius_ratio() const { return ratio_; }
  double start_angle() const { return start_; }
  double end_angle() const { return end_; }
  double subtended_angle() const { return end_ - start_; }
  SPAposition start_point() const;
  SPAposition end_point() const;

 private:
  SPAposition centre_;
  SPAunit_vector normal_;
  SPAvector major_;
  double start_;
  double end_;
  double ratio_;
};
// A new edge along the arc on a new ellipse, with vertices at its ends (one
// shared vertex for a full turn).  Raises BAD_GEOMETRY for a zero normal or
// major axis, a ratio outside (0, 1], or an empty or over-long range.
EDGE* make_edge(const bounded_arc& arc);
// The ellipse of an edge: centre, unit normal, major axis, radius ratio and
// the edge's start and end angles.  WRONG_TYPE for an edge on another curve.
outcome api_get_ellipse_parameters(const EDGE* edge, SPAposition& centre, SPAunit_vector& normal,
                                   SPAvector& major_axis, double& radius_ratio, double& start_angle,
                                   double& end_angle);
// Puts the edge on a new ellipse over the angles; its vertices move to the
// new ends.  WRONG_TYPE for an edge on another curve, BAD_GEOMETRY as
// `make_edge` refuses.
outcome api_modify_ellipse(EDGE* edge, const SPAposition& centre, const SPAunit_vector& normal,
                           const SPAvector& major_axis, double radius_ratio, double start_angle,
                           double end_angle);

// ---------------------------------------------------------------- B-splines

// A parameter-space B-spline curve from control positions (u, v taken from
// x, y), weights (read only when rational) and the full knot vector.  A
// closed curve is accepted when its first and last positions coincide
// within point_tol; periodic curves are not built.  Null when the data make
// no curve.
bs2_curve bs2_curve_from_ctrlpts(int degree, bool rational, bool closed, bool periodic, int num_pts,
                                 const SPAposition* ctrlpts, const double* weights,
                                 double point_tol, int num_knots, const double* knots,
                                 double knot_tol);
// The data of a parameter-space curve (control positions as u, v); with
// `reverse` those of the curve run backwards (knots mirrored).  False for
// null.
bool bs2_curve_to_array(bs2_curve c, bool reverse, int& degree, bool& rational,
                        std::vector<SPApar_pos>& ctrlpts, std::vector<double>& weights,
                        std::vector<double>& knots);
// The B-spline of a curve entity over a range: a copy of an intcurve's own
// spline cut down to the part of the range inside it (the whole spline for
// a range that holds it), a straight as a spline of degree 1 and an ellipse
// as a rational spline over a finite range.  Null for other curves, a curve
// without data or an infinite range of a straight or ellipse.
bs3_curve bs3_curve_make_cur(const CURVE* curve, const SPAinterval& range, double tol);

// Whether a B-spline has weights, and its weights (empty when it has none;
// a surface's net u-major).  False and empty for null.
bool bs3_curve_rational(bs3_curve c);
bool bs2_curve_rational(bs2_curve c);
bool bs3_surface_rational_u(bs3_surface s);
bool bs3_surface_rational_v(bs3_surface s);
std::vector<double> bs3_curve_weights(bs3_curve c);
std::vector<double> bs2_curve_weights(bs2_curve c);
std::vector<double> bs3_surface_weights(bs3_surface s);
// The parameter-space curve with its parameter negated: the same points,
// run backwards over [-end, -start].  Null for null.
bs2_curve bs2_curve_negate(bs2_curve c);

// A parameter-space curve on a surface, as a coedge's geometry takes it.
class pcurve {
 public:
  // Takes the curve over and copies nothing else; the further arguments
  // (fit tolerance, the four derivative-discontinuity kinds, sense and
  // offset) are accepted for the record: the layer's curves on surfaces are
  // exact.
  pcurve(bs2_curve curve, double fit_tol, bs3_surface surface, int d1 = -1, int d2 = -1,
         int d3 = -1, int d4 = -1, int sense = 1, double offset = -1.0);
  // Projects the 3D curve over its range onto the surface with the fit
  // tolerance; cur() is null when no curve can be made (platform/modeller
  // fitting.cpp).
  pcurve(bs3_curve curve, bs3_surface surface, double fit_tol);
  ~pcurve();
  pcurve(const pcurve&) = delete;
  pcurve& operator=(const pcurve&) = delete;
  // The 2D B-spline (owned by this object; copy it to keep it).
  bs2_curve cur() const { return curve_; }
  // A new PCURVE entity with copies of the curve and the surface; null when
  // either is missing.
  PCURVE* make_entity() const;

 private:
  bs2_curve curve_ = nullptr;
  bs3_surface surface_ = nullptr;
};

// ---------------------------------------------------------------- faces

// The type of a loop from its orientation in its surface's parameter space:
// 1 outer (counter-clockwise), 2 hole (clockwise), 0 when the loop does not
// close, lacks parameter-space curves or encloses no area.
outcome api_loop_type(const LOOP* loop, int& type);

// Checks the orientation of the face's loops in its surface's parameter
// space, taking the face's sense into account: outer loops must run
// counter-clockwise and holes clockwise.  The error numbers
// FACE_LOOP_CLOCKWISE, FACE_OUTER_LOOP_CLOCKWISE, FACE_NO_OUTER_LOOP and
// FACE_NO_INNER_LOOP are each mended by reversing the face; FACE_LOOP_OPEN
// for a loop that does not close or has coedges without parameter-space
// curves; NULL_ENTITY for a face without loops.
outcome api_check_face_loops(const FACE* face);

#endif  // KORVEL_PLATFORM_MODELLER_CONSTRUCT_H
