// Operations of the layer built on the bridge to Open CASCADE: boxes and
// distances of entities, conversion to splines, copies of single entities,
// edges on B-spline curves, parameter-space curves of coedges, joining,
// moving and measuring B-spline curves; and small line and plane helpers.
//
// The functions (operations): `api_get_entity_box` (not tight; unbounded lines
// and planes give infinite ranges), `enlarge_box`;
// `api_entity_entity_distance`, `api_entity_point_distance`
// (`BRepExtrema_DistShapeShape`; an unbounded line or plane is cut down to
// what can hold the closest point to the bounded other);
// `api_convert_to_spline` (`BRepBuilderAPI_NurbsConvert`; the attributes of
// the topology and of the face surfaces follow); `api_copy_entity_contents`
// (no chain neighbours), `api_edge`, `api_mk_ed_bs3_curve`,
// `sg_add_pcurve_to_coedge` (`GeomProjLib`); `bs3_curve_copy`,
// `bs3_curve_connect` (ends within 1e-4, the second turned as needed),
// `bs3_curve_modify` (`MovePointAndTangent`, knots added when the curve has
// too few poles), `bs3_curve_length` (`GCPnts_AbscissaPoint`),
// `bs3_curve_deriv`, `bs3_surface_planar` (`GeomLib_IsPlanarSurface`);
// `closest_points`, `is_on_line`, `intersect_line_plane`,
// `intersect_plane_plane`, `get_plane_from_points`, `same_vector`,
// `curve_subsetted` (unbounded, below, above, finite).
#ifndef KORVEL_PLATFORM_MODELLER_OPERATIONS_H
#define KORVEL_PLATFORM_MODELLER_OPERATIONS_H

#include "platform/modeller/boxes.h"
#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// ---------------------------------------------------------------- boxes and distances

// The box of any entity the bridge carries, or of a curve or surface; not
// tight.  An unbounded curve or surface gives infinite ranges.
outcome api_get_entity_box(const ENTITY* entity, SPAbox& box);
// The box grown by `by` on every side (an empty box stays empty).
SPAbox enlarge_box(const SPAbox& box, double by);

// The shortest distance between two entities and the closest point on each
// (first found of equal ones).  Topology, points, bounded curves and
// surfaces are measured as they are; an unbounded straight or plane is
// measured against a bounded other (two unbounded ones: BAD_GEOMETRY).
outcome api_entity_entity_distance(const ENTITY* a, const ENTITY* b, SPAposition& on_a,
                                   SPAposition& on_b, double& distance);
// The shortest distance between an entity and a point.
outcome api_entity_point_distance(const ENTITY* entity, const SPAposition& point,
                                  SPAposition& closest, double& distance);

// ---------------------------------------------------------------- conversions and copies

// A new entity of the same kind whose faces lie on B-spline surfaces and
// whose edges on B-spline curves (lines stay lines), with parameter-space
// curves on every coedge and the attributes of the source's topology and
// face surfaces; the source is left as it was.
outcome api_convert_to_spline(const ENTITY* entity, ENTITY*& result);
// A copy of the entity with what it contains but not its neighbours in
// their chains (a face without the faces after it, a coedge without its
// ring, an edge without its coedges).
outcome api_copy_entity_contents(const ENTITY* entity, ENTITY*& copy);
// A free copy of an edge (its vertices and curve copied, no coedge).
outcome api_edge(const EDGE* edge, EDGE*& copy);
// An edge on a copy of the B-spline curve over its whole range.
outcome api_mk_ed_bs3_curve(bs3_curve curve, EDGE*& edge);
// Gives the coedge a parameter-space curve on its face's B-spline surface,
// projected from its edge's curve (a curve it had is replaced).
outcome sg_add_pcurve_to_coedge(COEDGE* coedge);

// ---------------------------------------------------------------- B-spline curves

// A copy of the curve (null for null).
bs3_curve bs3_curve_copy(bs3_curve curve);
// The two curves joined into a new one when an end of the first meets an
// end of the second within 1e-4 (the second is turned as needed; with
// `first_leads` the first curve's direction is kept).  Null otherwise; the
// inputs are not changed.
bs3_curve bs3_curve_connect(bs3_curve first, bs3_curve second, bool first_leads = true,
                            bool smooth = false);
// Moves the curve so that at the parameter it passes through the point with
// the tangent's direction (the tangent's length is kept when it is not
// zero).  False when the curve cannot be moved so; the curve is then as it
// was.
bool bs3_curve_modify(bs3_curve curve, const SPAposition& point, const SPAvector& tangent,
                      double param);
// The arc length over the range (negative when it runs backwards).
double bs3_curve_length(bs3_curve curve, const SPAinterval& range);
// The tangent (first derivative) at the parameter.
SPAvector bs3_curve_deriv(bs3_curve curve, double param);

// Whether the B-spline surface is planar within 1e-7, with a point and the
// normal of its plane.
bool bs3_surface_planar(bs3_surface surface, SPAposition& root, SPAunit_vector& normal);

// ---------------------------------------------------------------- lines and planes

// Closest points of two unbounded lines (root, direction): the points and
// their parameters along each direction.  False for parallel lines (the
// first root and its foot on the second line are given then).
bool closest_points(const SPAposition& root1, const SPAvector& dir1, const SPAposition& root2,
                    const SPAvector& dir2, SPAposition& p1, double& t1, SPAposition& p2,
                    double& t2);
// Whether the point lies on the unbounded line within SPAresabs.
bool is_on_line(const SPAposition& point, const SPAposition& root, const SPAvector& dir);
// The crossing of a line with a plane: its parameter along dir and point;
// false when they are parallel.
bool intersect_line_plane(const SPAposition& root, const SPAvector& dir,
                          const SPAposition& plane_root, const SPAvector& normal, double& param,
                          SPAposition& point);
// A point and the direction of two planes' common line; false when parallel.
bool intersect_plane_plane(const SPAposition& root1, const SPAvector& normal1,
                           const SPAposition& root2, const SPAvector& normal2, SPAposition& point,
                           SPAvector& direction);
// The plane through three points (root at the first); false when they lie
// on one line.
bool get_plane_from_points(const SPAposition& p1, const SPAposition& p2, const SPAposition& p3,
                           SPAposition& root, SPAunit_vector& normal);
// (same_point is in spa_math.h.)
// Equal or opposite unit directions within the tolerance.
bool same_vector(const SPAvector& a, const SPAvector& b, double tol = SPAresabs);

// How a curve is bounded.
enum class subset_kind { unbounded, below, above, finite };
subset_kind curve_subsetted(const CURVE* curve);

#endif  // KORVEL_PLATFORM_MODELLER_OPERATIONS_H
