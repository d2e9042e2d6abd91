// The sphere as a rational B-spline surface of order 3 both ways: five rows
// of nine points on squares around the z axis (the nine-point circle's
// order), u in [0, π] from the south pole, v in [0, 2π].  The poles are
// small circles of radius 0.01 r, not points.  Writes the B-spline surface
// payload only (the caller sets the type); its arrays are new MemAllocF2
// blocks and it is overwritten without being released.
#ifndef KORVEL_GEOMKVS_CREATESPHERE_H
#define KORVEL_GEOMKVS_CREATESPHERE_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// A direction turns (-1, 0, 0) onto it before the centre is added.  0, or
// -1 for a radius not greater than 0 or a direction of length at most 1e-7
// (nothing written).
int KGSU_CreateSphere(const t3DPoint* centre, double radius, const t3DVector* direction,
                      tBSplineSurface* surface);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_CREATESPHERE_H
