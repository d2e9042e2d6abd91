/* The plain C functions of the sight geometry.  Out-parameters are set to 0
   and null first; arrays handed out come from the tracked allocator and are
   released with the matching function below.  Results: 0 success, 3 null
   argument, other codes as documented per function. */
#ifndef KORVEL_MISC_SIGHT_SIGHT_GEOMETRY_H
#define KORVEL_MISC_SIGHT_SIGHT_GEOMETRY_H

#include "base/baseutils.h"
#include "base/geomtypes.h"
#include "ngkernel/flat_interface/kvs_records.h"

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

/* ---- Intersection geometry: triangle meshes cut by a plane ----

   Triangle lists are read only: the counts, the triangles' three corner
   pointers (their x, y, z) and the number of points.  Two lists describe
   one mesh at two moments when triangle i of both is the same triangle.
   The plane (n, d) is used with its normal made a unit vector (d scaled
   with it), so any length of normal describes the same plane.  Triangles
   with a null corner pointer are passed over.  The cut functions return 3
   for a null list, plane or out-parameter, or a list whose triangle array is
   null while its count is positive; 1 for a plane whose normal is zero or
   has a value (or d) that is not finite; 8 when memory runs out.  On any
   result but 0 the out-parameters stay 0 and null.  Not thread-safe: the two
   polygon functions keep process-wide outlines. */

/* The cross-sections of the solids the triangles sweep between list a and
   list b: per triangle a triangle, a quadrangle, or both, as bilinear
   B-spline surfaces (triangles first, then quadrangles).  *objects is one
   tracked block of *count records; each record owns its data blocks: the
   caller releases every record with DestroyGeoObjCont and then the block
   with MemFreeF2.  1 when the lists differ in their numbers of triangles
   or of points. */
int CalcIntersectionGeometry(const tTriangleList* a, const tTriangleList* b, const tPlane* plane,
                             int* count, kvs_geometry_object** objects);
/* The triangles of the list projected onto the plane, one surface each;
   ownership as above. */
int CalcIntersectionGeometryForSingleTL(const tTriangleList* list, const tPlane* plane, int* count,
                                        kvs_geometry_object** objects);
/* The same cuts as closed rings of 4 or 5 points (merge 0) or, with merge
   non-zero, the outline of every cut merged since the outline was last reset
   (reset non-zero empties it first, before this call's cuts; it also
   rereads the outline's parameter file).  A merge-0 call leaves the outline
   alone.  *polygons is one tracked block of *count records whose point
   arrays belong to the caller: release them with DeletePolygons.  1 when
   the lists differ as above. */
int CalcIntersectionPolygons(const tTriangleList* a, const tTriangleList* b, const tPlane* plane,
                             int reset, int merge, int* count, t3DPolygon** polygons);
/* The projected triangles as rings or merged, as above.  Its outline is its
   own, apart from that of CalcIntersectionPolygons. */
int CalcIntersectionPolygonsForSingleTL(const tTriangleList* list, const tPlane* plane, int reset,
                                        int merge, int* count, t3DPolygon** polygons);
/* The faces of planar rings (each polygon as it is, a repeated end point
   included): *numFaces faces, (*numBoundaries)[f] boundaries of face f,
   outer first, each (*faces)[f][b] a tracked t3DPolygon with its own point
   array.  Release them with DeleteFaceBoundaries.  Results: 0; 1 for no
   polygon at all and 2 when the rings have too few points for a plane (the
   face computation's codes); 3 as above, also for a polygon with points but
   a null array. */
int CalcFaceBoundaries(int numPolygons, const t3DPolygon* polygons, int* numFaces,
                       int** numBoundaries, t3DPolygon**** faces);
/* Frees every polygon's point array, then the array.  Null is allowed.
   Returns 0. */
int DeletePolygons(int count, t3DPolygon* polygons);
/* Frees, for every face and boundary, the point array and the polygon
   record, then each face's array, the faces array and the counts array.
   Null arrays are allowed.  Returns 0. */
int DeleteFaceBoundaries(int numFaces, int* numBoundaries, t3DPolygon*** faces);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_SIGHT_SIGHT_GEOMETRY_H */
