// Simple topology made from positions: a point, a wire body through
// points, and a rectangular planar face.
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

#endif  // KORVEL_PLATFORM_MODELLER_PRIMITIVES_H
