// Curves through polygons, curve evaluation, and ruled surfaces between two
// polygons or two compatible B-spline curves.
//
// The builders overwrite every field of their output and allocate its arrays
// with MemAllocF2; pass a zeroed payload and release the record with
// DestroyGeoObjCont.  Pointer arguments are not checked unless said.  The
// evaluators and the cubic builders use the polynomial/B-spline conversion
// (konvGOD.h) and share its static work areas: not reentrant.
#ifndef KORVEL_GEOMKVS_CREATECONEFROMPOLYGONS_H
#define KORVEL_GEOMKVS_CREATECONEFROMPOLYGONS_H

#include "base/baseutils.h"

#ifdef __cplusplus
extern "C" {
#endif

// The polygon as a B-spline of order 2 through its points: point k at
// parameter k, linear between (knots 0, 0, 1, ..., n - 1, n - 1, weights 1,
// bspType BT_RATIONAL).  0, or 1 for fewer than 2 points (nothing written).
int KGSU_CreateBSplineCurveFromPolygonOrd2(const t3DPolygon* polygon, tBSplineCurve* curve);

// The interpolating cubic through the points: point k at parameter k, the
// tangent at an inner point half the difference of its neighbours, at an
// open end the neighbouring chord; a Hermite segment between two points
// (order 2 and standing still where two points coincide next to a vanishing
// tangent).  The result is a polynomial B-spline (bspType 1, weights 1) of
// order 4 with 3(n - 1) + 1 control points, inner knots threefold, range
// [0, n - 1].  0; 1 for fewer than 2 points; 2 when an allocation fails;
// otherwise the conversion's code.
int KGSU_CreateBSplineCurveFromPolygonOrd4(const t3DPolygon* polygon, tBSplineCurve* curve);
// The same; with closeSmoothly non-zero and the last point within 1e-10 of
// the first, both ends get one tangent (a smooth seam).
int KGSU_CreateBSplineCurveFromPolygonOrd4Special(const t3DPolygon* polygon, tBSplineCurve* curve,
                                                  int closeSmoothly);

// Point of a GT_BSPLINE_CURVE object at t (converted to polynomial form
// anew on every call).  0, or the code of the conversion or of
// EvalPolyCurve.
int EvalBSplineCurve(const kvs_geometry_object* object, double t, t3DPoint* point);
// Point of a GT_POLYNOMIAL_CURVE object at t in [limits[0], limits[n]]; a
// parameter on an inner limit belongs to the segment that ends there.
// 0, or 3002 for another type or t outside the range.
int EvalPolyCurve(const kvs_geometry_object* object, double t, t3DPoint* point);

// Ruled surface between two polygons of equal count (rows 0 and 1, order 2
// both ways, weights 1, bspType 0, name set to null).  0; 1 when the counts
// differ or a polygon has fewer than 2 points; 2 when their order-2 curves
// differ in shape.
int KGSU_CreateConeFromPolygons(const t3DPolygon* polygonA, const t3DPolygon* polygonB,
                                kvs_geometry_object* surface);
// Ruled surface between two curves of equal bspType, order, knot and control
// point counts and range (compared exactly; the knots of A are used).  Row 0
// is curve A with its weights, row 1 curve B with its weights; name set to
// null, bspType 0.  0; -1 for a null curve or surface; 23 for curves that
// differ.
int KGSU_CreateConeFromPolygonsByCurves(const tBSplineCurve* curveA, const tBSplineCurve* curveB,
                                        kvs_geometry_object* surface);
// Releases the output record (DestroyGeoObjCont: it must hold a valid or
// zeroed object), builds the curves of both polygons (order 2 with smooth 0,
// else the cubic with closeSmoothly) and the ruled surface between them.
// 0; -1 for a null polygon; 23 for different counts (before anything is
// released); else the code of the curve builder or of the surface builder.
int KGSU_CreateConeFromPolygonsSpecial(const t3DPolygon* polygonA, const t3DPolygon* polygonB,
                                       kvs_geometry_object* surface, int smooth, int closeSmoothly);

#ifdef __cplusplus
}
#endif

#endif  // KORVEL_GEOMKVS_CREATECONEFROMPOLYGONS_H
