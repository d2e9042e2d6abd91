/* Facetting of the store's geometry: surfaces, faces and spheres as triangle
 * lists, B-spline curves, curves on surfaces and surface isolines as
 * polylines.  A plain C header (C11 or C++); the vector form of the
 * triangles is C++ only.
 *
 * Surface facetting is bracketed by GeoFacet_Init and GeoFacet_End; the
 * refinement made by GeoFacet_Init reads the quality and the maximum edge
 * length, so set them first.  Outside the bracket the modeller's own
 * defaults apply.
 *
 * Triangle lists handed out are the caller's: every part is a tracked
 * allocation, released with GeoFacet_DeleteTriangleList.  Vertices are not
 * shared between triangles.  Polyline arrays are tracked allocations the
 * caller frees with MemFreeF2.
 *
 * One thread: the settings are process-wide and not guarded. */
#ifndef KORVEL_GEOM_GEOFACET_H
#define KORVEL_GEOM_GEOFACET_H

#include "base/baseutils.h"
#include "base/geomtypes.h"

#ifdef __cplusplus
#include <vector>

#include "base/vector.h"
extern "C" {
#endif

/* Limits of a polyline: the chord's distance from the curve, its length,
 * the tangent's turn between neighbouring points (radians) and the number
 * of points; 0 (or less) leaves a limit out. */
typedef struct tCurveFacetOptions {
  double tolerance;
  double maxLength;
  double maxAngle;
  long maxPoints;
} tCurveFacetOptions;

/* The quality, clamped to 0..10 (starts at 0).  0. */
long GeoFacet_SetTriangulationQuality(long quality);
long GeoFacet_GetTriangulationQuality(long* quality);
/* The maximum edge length handed to the refinement (starts at 0).  0. */
long GeoFacet_SetMaxEdgeLength(double length);
long GeoFacet_GetMaxEdgeLength(double* length);

/* Makes and installs the refinement of the current quality: normal deviation
 * 40 - 3.5 q degrees, surface tolerance 10 - 0.95 q.  0, or 3 when the
 * modeller refused it.  A second call replaces the first one's. */
long GeoFacet_Init(void);
/* Uninstalls and deletes the refinement.  0. */
long GeoFacet_End(void);

/* Facets a B-spline surface, a face or a sphere into a new list: 0; 1 no
 * object with that identifier; 2 another kind; 3 the modeller failed; 4 out
 * of memory.  The list is handed out before the facets are read, so a
 * non-null *list is the caller's to delete also after a failure. */
long GeoFacet_GetTriangles(unsigned long id, tGeoTriangleList** list);
/* Frees the list's vertices, triangles and record and nulls *list; a null
 * list (or pointer) is 0 and nothing. */
long GeoFacet_DeleteTriangleList(tGeoTriangleList** list);
/* A surface or face, or every B-spline surface and then every face of the
 * group at all depths, at the quality given (below 0: the current one, which
 * is restored afterwards) into the caller's record (a tracked allocation, as
 * GeoFacet_DeleteTriangleList frees it).  Objects that fail are left out;
 * other kinds give an empty list.  0. */
long ExtGeoFacet_GetTriangles(unsigned long id, long quality, tGeoTriangleList* list);

/* The polyline of a B-spline curve (over its whole range) or a curve on a
 * surface (over its "curveOnSurfaceLower"/"curveOnSurfaceUpper" bounds,
 * else its range): 0; 1 no object; 2 another kind (count untouched for 1
 * and 2); 4 the modeller failed (count 0).  points and parameters may be
 * null; what is not receives a new array of count entries.  A null options
 * pointer sets no limits; a null count gives 3000. */
long GeoFacet_GetDiscretizedCurve(unsigned long id, const tCurveFacetOptions* options, long* count,
                                  t3DPoint** points, double** parameters);
/* The polyline of the isoline u = value (direction 1) or v = value
 * (direction 0) of a B-spline surface; another direction is taken as 1
 * without the range check.  count is 0 first: 0; 1 no object; 2 no B-spline
 * surface; 3 value outside the range; 4 no isoline or the modeller failed. */
long GeoFacet_GetDiscretizedSurfaceIsoline(unsigned long id, long direction, double value,
                                           const tCurveFacetOptions* options, long* count,
                                           t3DPoint** points, double** parameters);

#ifdef __cplusplus
}

/* The triangles of GeoFacet_GetTriangles as corner positions and normals,
 * three per triangle; both vectors are cleared first.  Same results. */
long GeoFacet_GetGeoTriangleList(long id, std::vector<Point3d>& points,
                                 std::vector<Vector3d>& normals);
#endif

#endif /* KORVEL_GEOM_GEOFACET_H */
