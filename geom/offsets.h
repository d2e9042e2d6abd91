/* New geometry from store objects: offset surfaces, intersection curves of
 * planes, surfaces and faces, the trimming of a B-spline curve and the test
 * whether a curve is straight. */
#ifndef KORVEL_GEOM_OFFSETS_H
#define KORVEL_GEOM_OFFSETS_H

#include "geom/kgs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The offset of a B-spline surface or face by the distance, stored as new
 * objects named "<source>_OFFSET_<distance, one decimal>".  newId: the new
 * face (else the first new object); created: every new object (filled only
 * on success; it must come in empty).  errorText: null, or on an offset
 * failure a new string (StrNewF2) with the modeller's message.  0; 1 lookup
 * failure, 2 wrong type, 3 no sheet body, 4 the offset failed. */
int KGSU_CalcOffsetSurface(unsigned long id, double distance, unsigned long* newId,
                           tGeoIDList* created, char** errorText);

/* The intersection curves of the planes, B-spline surfaces and faces of a
 * and b (objects or groups; every member of a with every member of b):
 * GT_BSPLINE_CURVE records first (curves meeting within 0.1 joined), then
 * GT_LINE records of crossing planes (point, direction).  The array is the
 * caller's (DestroyGeoObjCont on each record, then MemFreeF2); count 0 and
 * a null array when nothing meets.  Always 0. */
int KGSU_IntersectObjects(unsigned long a, unsigned long b, int* count,
                          kvs_geometry_object** records);

/* Cuts the stored B-spline curve down to [start, end] (within its range).
 * 0, or 3002 for no such curve or no piece in the interval (unchanged). */
int TrimBSplineCurve(unsigned long id, double start, double end);

/* flag 1 when the B-spline curve or curve on surface is straight within
 * the tolerance, else 0.  0; -1 another type; a type lookup's failure. */
int KGS_CheckIfCurveIsStraight(unsigned long id, int* flag, double tolerance);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GEOM_OFFSETS_H */
