// Routines of the geometry library that serve its neighbours: the numbering
// callbacks of the VDA-FS import, and the small steps of the distance
// computations on modeller entities.  None keeps state.
#ifndef KORVEL_GEOM_KGSUTILFUNC_H
#define KORVEL_GEOM_KGSUTILFUNC_H

#include <cstdint>

#include "geom/vda/vfs_element.h"
#include "platform/modeller/kinds.h"

// The number of the element's transformed copies (0 for none).
int32_t CountCopies(VfsElement* element);
// Writes the group's number into the group identifier of its members (the
// first member-count entries placed in its list, null entries passed over)
// and answers the number of the group's transformed copies.
int32_t GrpMarkMembers(VfsElement* group);

// Deletes every entity of the list (a failure is ignored) and empties it.
void deleteEntityList(ENTITY_LIST& list);
// `from` := the point's position, `foot` := the point of the curve nearest
// to it.  The entities are not checked.
void pointFootOnCurve(const APOINT* point, const CURVE* curve, SPAposition& from,
                      SPAposition& foot);
// `from` := the point's position, `foot` := its orthogonal projection onto
// the unbounded plane.  The entities are not checked.
void projectPointOnPlane(const APOINT* point, const PLANE* plane, SPAposition& from,
                         SPAposition& foot);

#endif  // KORVEL_GEOM_KGSUTILFUNC_H
