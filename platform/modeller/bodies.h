// Bodies made from lower topology and geometry: sheet bodies from faces,
// wire bodies from edges, edges on free curves, and the walks over coedges
// and wires.
//
// The functions (bodies): `api_body_to_2d` (every face two-sided, nothing
// inside), `api_make_edge_from_curve` (an edge on a copy of a curve over its
// bounds, else the full turn of an ellipse or the range of a B-spline; an
// unbounded straight gives `BAD_GEOMETRY`), `api_make_ewire` (a wire body of
// free edges, one coedge each), `api_mk_by_faces` (free faces appended to the
// first shell of a body, or a new body), `api_get_coedges`, `api_get_wires`.
#ifndef KORVEL_PLATFORM_MODELLER_BODIES_H
#define KORVEL_PLATFORM_MODELLER_BODIES_H

#include "platform/modeller/entity.h"
#include "platform/modeller/kinds.h"

// Makes every face of the body double-sided with no material inside (a
// two-sided sheet).
outcome api_body_to_2d(BODY* body);

// An edge on a copy of the curve over its bounds, with vertices at both ends
// (one vertex when the curve closes).  An unbounded straight has no edge
// (BAD_GEOMETRY); an unbounded ellipse gives the full turn, an interpolated
// curve its B-spline's range.
outcome api_make_edge_from_curve(const CURVE* curve, EDGE*& edge);

// A wire body of the edges, one coedge each, chained in order.  The edges
// must not belong to other topology yet (WRONG_TYPE).
outcome api_make_ewire(int count, EDGE* edges[], BODY*& body);

// Adds the faces to the first shell of the body's first lump; a null body
// makes a new body with one lump and one shell.  Faces that belong to a
// shell already are refused (WRONG_TYPE) and nothing is added.
outcome api_mk_by_faces(BODY* body, int count, FACE* faces[], BODY*& result);

// The coedges of the entity's loops and wires (bodies, lumps, shells, faces,
// loops, wires, coedges), each once, in walk order.
outcome api_get_coedges(ENTITY* entity, ENTITY_LIST& coedges);
// The wires of a body or shell, each once.
outcome api_get_wires(ENTITY* entity, ENTITY_LIST& wires);

#endif  // KORVEL_PLATFORM_MODELLER_BODIES_H
