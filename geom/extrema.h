/* The extreme points of store geometry along a direction.  A plain C header
 * (C11 or C++). */
#ifndef KORVEL_GEOM_EXTREMA_H
#define KORVEL_GEOM_EXTREMA_H

#ifdef __cplusplus
extern "C" {
#endif

/* The lowest and highest points along the direction of the surfaces and
 * faces of the object or group (every kind but lines, planes, groups and
 * spheres is collected; curves contribute nothing).  0; -1 nothing to
 * measure (before any modeller work); -2 the modeller's search failed
 * (highest may already be written then).  The points are written only on
 * success. */
int KGSU_FindExtremaInDir(unsigned long id, const double direction[3], double lowest[3],
                          double highest[3]);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GEOM_EXTREMA_H */
