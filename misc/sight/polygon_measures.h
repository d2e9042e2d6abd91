// Two measures of a planar region bounded by closed point rings (the first
// ring the outer boundary, every further ring a hole; each ring repeats its
// first point at the end): its area, and its minimal width, the shortest
// admissible perpendicular from a boundary corner to a boundary edge.
#ifndef KORVEL_MISC_SIGHT_POLYGON_MEASURES_H
#define KORVEL_MISC_SIGHT_POLYGON_MEASURES_H

#include <vector>

#include "base/geomtypes.h"

// The area of one planar ring: half the length of its vector area (the sum
// of the cross products of consecutive points taken from the ring's mean
// point).  Exact for every simple planar ring; 0 below three points.
double calculateArea(const std::vector<t3DPoint>& ring);

// The outer ring's area minus the areas of all further rings; 0 for an empty
// region.
double calculateArea(const std::vector<std::vector<t3DPoint>>& region);

// The minimal width of the region: the shortest perpendicular from a corner
// of any ring to an edge of any ring that runs inside the region, along no
// edge and across no edge.  `total` counts every admissible perpendicular,
// `narrow` those shorter than `threshold`, whose segments (corner to foot)
// are appended to `sections` when it is given.  Both counts start at 0; the
// result is the largest double when no perpendicular is admissible.  Cubic
// in the number of corners.
double calculateMinimalWidth(const std::vector<std::vector<t3DPoint>>& region, double threshold,
                             int& total, int& narrow, std::vector<t3DLineSection>* sections);

#endif  // KORVEL_MISC_SIGHT_POLYGON_MEASURES_H
