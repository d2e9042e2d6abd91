/* A B-spline surface through rows of measured points.  A plain C header
 * (C11 or C++). */
#ifndef KORVEL_GEOM_GRIDSURFACE_H
#define KORVEL_GEOM_GRIDSURFACE_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* rowCount rows; row i holds pointsPerRow[i] points, three doubles each, at
 * rows[i]; valid[i][j] non-zero for a measured point (read by method 1
 * only; valid may be null otherwise).  Methods for rows of equal length:
 * 0 interpolation, 1 approximation within the tolerance with missing points
 * filled along their row (written into the rows in place), 2 least-squares
 * fit within the tolerance, 3 a net of row and column curves.  Rows of
 * different lengths are skinned whatever the method.  The record becomes a
 * GT_BSPLINE_SURFACE without a name (polynomial flag 1 and weights 1 when
 * the surface is not rational); its arrays are tracked allocations and the
 * caller's (DestroyGeoObjCont).  0; 2 method 1 with a row whose first or
 * last point is missing; 6 skinning could not start; 8 skinning failed (also
 * fewer than two rows or a null argument); 9 a row curve could not be
 * deleted; 10 the modeller's surface failed (any method); 11 unknown method
 * (nothing touched).  The record is filled only on success. */
int CreateSurfaceFromGridPoints(int rowCount, const int* pointsPerRow, double** rows, int** valid,
                                kvs_geometry_object* surface, double tolerance, int method);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GEOM_GRIDSURFACE_H */
