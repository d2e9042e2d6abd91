/* Curves on surfaces from store curves, and the boundary loops of the parts
 * a curve cuts a surface into.  A plain C header (C11 or C++). */
#ifndef KORVEL_GEOM_FACEBOUNDARIES_H
#define KORVEL_GEOM_FACEBOUNDARIES_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The B-spline curve projected onto the surface (a B-spline surface, a face
 * (its underlying surface) or a plane (a B-spline patch 1.3 times the
 * curve's extent along the plane's axes is made for it)) as a GT_CONS
 * record without a name and with a zero surface reference: the 2D B-spline
 * in the surface's parameters, weights 1 when it has none.  surface (may be
 * null) receives the record of the surface used, without a name.  The
 * records' arrays are tracked allocations and the caller's
 * (DestroyGeoObjCont).  No object stays in the store.  0; 10 the curve is
 * no B-spline curve; 11 the surface is no B-spline surface, face or plane;
 * 14 no parameter-space curve; 15 the patch for a plane failed; the store's
 * codes as they come. */
int KGSU_CreateSingleCons(unsigned long curve, unsigned long surface, kvs_geometry_object* cons,
                          kvs_geometry_object* surfaceRecord);

/* Without split: the curve on the surface as a one-record outer loop.  With
 * split: the loops of the part on one side of the curve, closed along the
 * border of the surface's parameter rectangle: side 1 the short way
 * (through no corner, the shared corner, or along v = vmin / u = umin),
 * side 0 the other way round; the larger part, or with smaller set the
 * smaller one (side 1 on a tie).  A curve that closes on itself (or whose
 * ends lie inside) bounds side 1 alone; side 0 is then the rectangle with
 * the curve as a hole (the inner loop).  Each loop is an array of GT_CONS
 * records (count, records) whose surface reference names the surface; the
 * first record is the curve's own, the others straight segments.  The
 * arrays and records are the caller's (DestroyGeoObjCont on each record,
 * MemFreeF2 on the array).  The outputs are cleared first and set only on
 * success.  0; 15 the patch for a plane failed; 20 both parts have zero
 * area; the codes of KGSU_CreateSingleCons and of the store. */
int KGSU_CreateFaceBoundaries(unsigned long curve, unsigned long surface, int split, int smaller,
                              kvs_geometry_object* surfaceRecord, int* outerCount,
                              kvs_geometry_object** outer, int* innerCount,
                              kvs_geometry_object** inner);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GEOM_FACEBOUNDARIES_H */
