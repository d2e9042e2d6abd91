// Moving the geometry of one geometry object (store form) by a 4 × 4
// homogeneous matrix in place.
#ifndef KORVEL_GEOMKVS_MANIPGODATA_H
#define KORVEL_GEOMKVS_MANIPGODATA_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// matrix: sixteen doubles, row-major, applied to column vectors; the fourth
// row's result is dropped (no division).  Points (w = 1): the point, a
// line's point, a segment's ends, polyline points, an arc's centre, a
// plane's root point (point-vector form), the constant coefficient of every
// polynomial segment (coefficient (0, 0) of a patch), B-spline control
// points, triangle-list points.  Directions (w = 0, not normalised): a
// line's direction, an arc's axes, a plane's three vectors, every further
// polynomial coefficient.  Weights, knots, limits, denominators, radii,
// angles, normals and texture coordinates of triangle lists stay.
// 0 (also for curves on surfaces and faces, which are left unchanged);
// 3001 when a scratch array cannot be allocated (polynomial segments before
// the failure stay transformed); 3003 for any other type (GT_GROUP,
// GT_SPHERE ...), unchanged.
int manipulateGeoObjData(kvs_geometry_object* object, const double* matrix);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_MANIPGODATA_H
