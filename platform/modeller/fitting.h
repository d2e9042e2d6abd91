// Curves and surfaces through points, skinning and curve nets, the
// parameter-space curve of a 3D curve on a surface, ray tests of single
// edges and bodies, splitting edges, and the extreme point of an entity in
// a direction; on Open CASCADE's interpolation, approximation, lofting,
// projection and distance algorithms.
//
// The functions (fitting): `raytest_edge` (hits where the edge passes within
// the ray's radius), `raytest_body`, with a wanted number of hits;
// `api_split_curve` (the edge keeps the part up to the point, a new edge on
// the same curve the rest; each piece its own vertices); `bs3_curve_interp`
// (`GeomAPI_Interpolate`, end directions; with a fit tolerance
// `GeomAPI_PointsToBSpline`), `bs3_curve_estimate_param`
// (`GeomAPI_ProjectPointOnCurve`); `bs3_surface_intp`, `bs3_surface_fit`,
// `splgrid` with `api_face_spl_apprx` (`GeomAPI_PointsToBSplineSurface`);
// `api_initialize_skinning`/`api_terminate_skinning` (no state),
// `api_skin_wires` (`BRepOffsetAPI_ThruSections`, smooth, not ruled),
// `api_net_wires` (the surface interpolating the crossings of the net,
// `GeomAPI_ExtremaCurveCurve`; curves that do not cross within twice the
// tolerance fail); `pcurve` (`GeomProjLib::Curve2d` with the fit tolerance; a
// surface shrunk to a point gives none); `api_entity_extrema` in one direction
// (faces by a parameter grid inside the face refined by a pattern search,
// edges and vertices likewise).
#ifndef KORVEL_PLATFORM_MODELLER_FITTING_H
#define KORVEL_PLATFORM_MODELLER_FITTING_H

#include <vector>

#include "platform/modeller/construct.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/measure.h"
#include "platform/modeller/spa_math.h"

// ---------------------------------------------------------------- rays and splitting

// The hits of the ray on the edge (where the edge passes within the ray's
// radius), nearest first, at most max_hits of them (0: all).
outcome raytest_edge(const ray& r, const EDGE* edge, std::vector<ray_hit>& hits, int max_hits = 0);
// The hits of the ray on the body's faces (and wires), nearest first, at
// most max_hits (0: all).
outcome raytest_body(const ray& r, const BODY* body, std::vector<ray_hit>& hits, int max_hits = 0);

// Splits the edge at its point nearest to `at`: the edge keeps the part up
// to that point, a new edge on the same curve holds the rest and is
// appended to `pieces`.  `second` (may be null) splits the rest once more.
// BAD_GEOMETRY when the point lies at an end of the edge (within
// SPAresabs) or the edge has no curve; nothing changes then.
outcome api_split_curve(EDGE* edge, const SPAposition* at, const SPAposition* second,
                        ENTITY_LIST& pieces);

// ---------------------------------------------------------------- curves

// A cubic B-spline through the points (chord-length parameters); with
// start and end directions (may be null) it leaves and arrives along them.
// fit_tol above 0 approximates the points within it instead of passing
// through them exactly.  actual_fit (may be null) receives the largest
// distance of a point from the curve.  Null for fewer than 2 points or
// coincident neighbours.
bs3_curve bs3_curve_interp(int count, const SPAposition* points, const SPAunit_vector* start_dir,
                           const SPAunit_vector* end_dir, double fit_tol,
                           double* actual_fit = nullptr);
// The same for a parameter-space curve through parameter-space positions,
// with end directions (du, dv, 0), made unit vectors; null as above.
bs2_curve bs2_curve_interp(int count, const SPApar_pos* points, const SPAvector* start_dir,
                           const SPAvector* end_dir, double fit_tol);
// The parameter of the curve point nearest to the position.
double bs3_curve_estimate_param(bs3_curve curve, const SPAposition& position);

// ---------------------------------------------------------------- surfaces

// The bicubic B-spline surface through a grid of num_u × num_v points, held
// u-major (point (i, j) at i * num_v + j); derivatives at the boundary are
// not given.  Null when the grid makes no surface.
bs3_surface bs3_surface_intp(int num_u, int num_v, const SPAposition* grid);
// The same grid approximated within the tolerance.
bs3_surface bs3_surface_fit(double tol, int num_u, int num_v, const SPAposition* grid);

// A bicubic surface through rows of points: `num_rows` rows follow each
// other along v, each of `row_len` points along u (row-major), leaving and
// arriving along each row's unit start and end u-directions.  It passes
// through every point, so the tolerance of approximation bounds nothing
// here.  Null when the rows make no surface (fewer than 2 rows or points,
// neighbours that coincide on every row or column).
bs3_surface bs3_surface_fit(double tol, int num_rows, int row_len, const SPAposition* rows,
                            const SPAunit_vector* start_dirs, const SPAunit_vector* end_dirs);
// A grid of points for approximation (u-major, as above).
class splgrid {
 public:
  void set_gridpts_array(int num_u, int num_v, const SPAposition* grid);
  int num_u() const { return nu_; }
  int num_v() const { return nv_; }
  const std::vector<SPAposition>& points() const { return pts_; }

 private:
  int nu_ = 0;
  int nv_ = 0;
  std::vector<SPAposition> pts_;
};
// A new free face (no loops) on a B-spline surface that approximates the
// grid within the tolerance.  BAD_GEOMETRY when none can be made.
outcome api_face_spl_apprx(const splgrid& grid, double tol, FACE*& face);

// Lofting starts and stops with no state; the calls keep the bracket.
outcome api_initialize_skinning();
outcome api_terminate_skinning();
// A sheet body through the wire bodies in order (a smooth loft, one face on
// a B-spline surface).  BAD_GEOMETRY when the wires make no loft.
outcome api_skin_wires(int count, BODY* wires[], BODY*& sheet);
// A sheet body of one face on a B-spline surface through the net of wire
// bodies: the first set crosses the second; the surface passes through the
// crossings of the net within the tolerance.  BAD_GEOMETRY when the sets
// hold fewer than 2 wires each or a pair of them does not cross.
outcome api_net_wires(int count_first, BODY* first[], int count_second, BODY* second[],
                      BODY*& sheet, double tol);

// The parameter-space curve of a 3D curve on a B-spline surface: the class
// pcurve (platform/modeller/construct.h), its projecting constructor.

// ---------------------------------------------------------------- extrema

// The point of the entity (a body, face, edge ...) farthest along the
// direction: over every face (a parameter grid inside the face refined by a
// pattern search), edge and vertex.  NULL_ENTITY, BAD_GEOMETRY for a zero
// direction or an entity without extent.
outcome api_entity_extrema(const ENTITY* entity, const SPAvector& direction, SPAposition& point);

#endif  // KORVEL_PLATFORM_MODELLER_FITTING_H
