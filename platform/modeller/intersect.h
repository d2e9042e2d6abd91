// Offsets and intersections of faces and bodies, and B-spline curve pieces
// and shape tests, on Open CASCADE's offset and section algorithms.
//
// The functions (offsets and sections): `api_offset_face`
// (`BRepOffsetAPI_MakeOffsetShape::PerformBySimple`, the result on a B-spline
// surface); `api_planar_slice`, `api_fafa_int` (`BRepAlgoAPI_Section` with
// approximated curves, as wire bodies; null when nothing meets);
// `api_initialize_booleans`/`api_terminate_booleans` (no state);
// `bs3_curve_subset`; `bs3_curve_planar` (-1 straight, 1 planar with its
// normal, 0 neither, from the poles).
#ifndef KORVEL_PLATFORM_MODELLER_INTERSECT_H
#define KORVEL_PLATFORM_MODELLER_INTERSECT_H

#include "platform/modeller/kinds.h"
#include "platform/modeller/spa_math.h"

// ---------------------------------------------------------------- offsets

// A new free face at the distance from the face along its outward normal
// (the side its sense points to), on a B-spline surface, bounded by the
// offsets of its boundary.  A distance of 0 gives a copy on a B-spline
// surface.  Errors: NULL_ENTITY, BAD_GEOMETRY when no offset can be made.
outcome api_offset_face(const FACE* face, double distance, FACE*& offset);

// ---------------------------------------------------------------- intersections

// The Boolean operations need no start or stop here; the calls keep the
// usual bracket and always succeed.
outcome api_initialize_booleans();
outcome api_terminate_booleans();

// The section of the body with the unbounded plane, as a new wire body of
// free edges; null (and success) when the plane misses the body.
outcome api_planar_slice(const BODY* body, const SPAposition& root, const SPAunit_vector& normal,
                         BODY*& slice);
// The intersection curves of two faces, as a new wire body of free edges;
// null (and success) when they do not meet.
outcome api_fafa_int(const FACE* a, const FACE* b, BODY*& intersection);

// ---------------------------------------------------------------- B-spline curves

// A new curve that is the piece of the curve over the interval (cut to the
// curve's range); null when the interval holds no piece of it.  fit, when
// given, receives 0 (the piece is exact).
bs3_curve bs3_curve_subset(bs3_curve curve, const SPAinterval& range, double* fit = nullptr);
// Whether the curve lies in a plane within the tolerance: -1 when it is
// straight (every plane through its line holds it; normal untouched), 1
// when it lies in one plane (its normal), 0 when it does not.
int bs3_curve_planar(bs3_curve curve, SPAunit_vector& normal, double tol);

#endif  // KORVEL_PLATFORM_MODELLER_INTERSECT_H
