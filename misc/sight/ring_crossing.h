// The crossing-number test of a point against point rings, shared by the
// face computation and the region outlines.
#ifndef KORVEL_MISC_SIGHT_RING_CROSSING_H
#define KORVEL_MISC_SIGHT_RING_CROSSING_H

#include <vector>

#include "base/geomtypes.h"

namespace sight_detail {

// Whether the ray from q along `direction` crosses the edges between
// consecutive points of the rings an odd number of times.  An edge counts
// when its ends lie on different sides of the plane through the ray that
// holds `normal` (an end on that plane counts with the negative side, so a
// ray through a corner is counted once where the ring crosses it and not at
// all where it only touches), the ray meets it ahead of q, and the meeting
// point lies at least 0.1 from q.  A zero normal finds nothing inside.
bool insideRings(const t3DPoint& q, const std::vector<const std::vector<t3DPoint>*>& rings,
                 const t3DVector& direction, const t3DVector& normal);

// The vector area normal of a ring (sum of the cross products of
// consecutive points, the closing pair included), made a unit vector.
t3DVector ringNormal(const std::vector<t3DPoint>& ring);

}  // namespace sight_detail

#endif  // KORVEL_MISC_SIGHT_RING_CROSSING_H
