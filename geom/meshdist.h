// Distances between triangle meshes and other measuring entities: points,
// segments, bounded and unbounded lines, planes, other meshes and any
// curve, surface or face of the modeller, triangle by triangle.
#ifndef KORVEL_GEOM_MESHDIST_H
#define KORVEL_GEOM_MESHDIST_H

#include "platform/modeller/entity.h"
#include "platform/modeller/kinds.h"

// Status of a measurement that kept no triangle (an empty mesh, or one
// whose every triangle failed).
constexpr int kMeshDistanceFailed = -100;

// Measures the pair when one of the entities is a triangle mesh (the first
// one when both are) and returns true; false otherwise (nothing is set).
// PA is the closest point on the first entity, PB on the second.  status is
// 0 when a triangle was kept, kMeshDistanceFailed when none was (PA and PB
// are then left as they were).  stopAtContact 1 ends the scan at the first
// triangle within the modeller's absolute resolution.
bool meshDistance(const ENTITY* first, const ENTITY* second, SPAposition& pa, SPAposition& pb,
                  int stopAtContact, int& status);

// The distance between an entity and one triangle (corners in order), with
// the closest point on each.  False when the measurement fails (a triangle
// with two equal corners, a failed modeller call).
bool triangleEntityDistance(const ENTITY* entity, const SPAposition corners[3],
                            SPAposition& trianglePoint, SPAposition& entityPoint, double& distance);

// The segment–plane measurement shared with the archive distances: the
// closest point on the plane and on the segment.
void segmentPlaneDistance(const SPAposition& start, const SPAposition& end, const SPAposition& root,
                          const SPAvector& normal, SPAposition& onPlane, SPAposition& onSegment);

#endif  // KORVEL_GEOM_MESHDIST_H
