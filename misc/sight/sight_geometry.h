/* The plain C functions of the sight geometry.  Out-parameters are set to 0
   and null first; arrays handed out come from the tracked allocator and are
   released with the matching function below.  Results: 0 success, 3 null
   argument, other codes as documented per function. */
#ifndef KORVEL_MISC_SIGHT_SIGHT_GEOMETRY_H
#define KORVEL_MISC_SIGHT_SIGHT_GEOMETRY_H

#include "base/geomtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The outline of the visual field given by the four angular ranges (radians,
   around the line of sight from eye to target) on the plane: 181 points.
   2 for a minimum above its maximum, 10/11 for a sight ray parallel to / in
   the plane, 20 when the array cannot be allocated. */
int DOVA_ComputeOptVisualField(const t3DPoint* eye, const t3DPoint* target, const t3DVector* up,
                               const t3DPoint* planePoint, const t3DVector* planeNormal,
                               double hmin, double hmax, double vmin, double vmax, int* count,
                               t3DPoint** points);
/* The same; the caller passes the maximal ranges. */
int DOVA_ComputeMaxVisualField(const t3DPoint* eye, const t3DPoint* target, const t3DVector* up,
                               const t3DPoint* planePoint, const t3DVector* planeNormal,
                               double hmin, double hmax, double vmin, double vmax, int* count,
                               t3DPoint** points);
/* Frees *points (when not null) and sets it to null; 3 for a null address. */
int DOVA_DestroyPoints(t3DPoint** points);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_SIGHT_SIGHT_GEOMETRY_H */
