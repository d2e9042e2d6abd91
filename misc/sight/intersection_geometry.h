// Triangle meshes cut by a plane.  The main use is the motion silhouette:
// one mesh taken at two moments of a motion, each triangle treated as the
// solid it sweeps between them, and the plane's cross-sections of these
// solids collected; merged over the frames of a motion into outline polygons
// (HullPolygons) they show where the body passed through the plane.  A
// second mode projects a single mesh onto the plane.
//
// The cuts are kept as triangles and quadrangles; they are handed out as
// bilinear B-spline surfaces or as closed rings.  The plain C functions over
// this class are declared in misc/sight/sight_geometry.h.
#ifndef KORVEL_MISC_SIGHT_INTERSECTION_GEOMETRY_H
#define KORVEL_MISC_SIGHT_INTERSECTION_GEOMETRY_H

#include <vector>

#include "base/baseutils.h"
#include "base/geomtypes.h"
#include "misc/sight/hull_polygons.h"
#include "ngkernel/flat_interface/kvs_records.h"

class IntersectionGeometry {
 public:
  struct tTriangle {
    t3DPoint corners[3];
  };
  // Corners in order around the quadrangle.
  struct tQuadrangle {
    t3DPoint corners[4];
  };

  // Empty lists; the outline accumulator reads its parameter file.
  IntersectionGeometry() = default;
  IntersectionGeometry(const IntersectionGeometry&) = delete;
  IntersectionGeometry& operator=(const IntersectionGeometry&) = delete;

  void addTriangle(const tTriangle& triangle) { triangles_.push_back(triangle); }
  void addQuadrangle(const tQuadrangle& quadrangle) { quadrangles_.push_back(quadrangle); }

  // Triangles plus quadrangles.
  int count() const { return countTriangles() + countQuadrangles(); }
  int countTriangles() const { return static_cast<int>(triangles_.size()); }
  int countQuadrangles() const { return static_cast<int>(quadrangles_.size()); }
  // Copies in insertion order.
  std::vector<tTriangle> getTriangles() const { return triangles_; }
  std::vector<tQuadrangle> getQuadrangles() const { return quadrangles_; }

  // Removes the triangles and quadrangles; the outline stays.
  void clearGeometries();
  // Empties the outline accumulator (which rereads its parameters).
  void clearPolygons() { hull_.clearPolygons(); }

  // One surface per triangle, then one per quadrangle, each in list order.
  // Each record owns its data blocks (tracked); the caller releases them
  // with DestroyGeoObjCont.
  std::vector<kvs_geometry_object> createKGSGeometry() const;
  // The surface of one element: a triangle (t0, t1, t2) is the patch through
  // t0, t0, t1, t2 (one edge collapsed), a quadrangle the patch through its
  // corners in order.
  kvs_geometry_object createTriangle(const tTriangle& triangle) const;
  kvs_geometry_object createQuadrangle(const tQuadrangle& quadrangle) const;
  // The bilinear patch through four points in circular order, parameters
  // 0 to 1 both ways.
  kvs_geometry_object calcBSplineSurfaceFromPoints(const t3DPoint& p1, const t3DPoint& p2,
                                                   const t3DPoint& p3, const t3DPoint& p4) const;

  // The elements as closed rings (t0, t1, t2, t0) and (q0, q1, q2, q3, q0),
  // triangles first.  Without `merge` one record per ring; with `merge` the
  // rings join the outline accumulator (in the plane of `normal`) and its
  // outline polygons are returned: everything merged since it was last
  // cleared.  Every point array is a tracked block the caller frees.
  std::vector<t3DPolygon> createPolygons(bool merge, const t3DVector& normal);

  const HullPolygons& hullPolygons() const { return hull_; }

 private:
  std::vector<tTriangle> triangles_;
  std::vector<tQuadrangle> quadrangles_;
  HullPolygons hull_;
};

// Projects every triangle of the list onto the plane (each corner moved by
// -(n·p - d) along the unit normal) and adds the projected triangles to the
// geometry.  Always 0.
long CalcIntersectionGeometry(const tTriangleList& list, const tPlane& plane,
                              IntersectionGeometry& geometry);

// The plane's cross-sections of the solids swept by the triangles of one mesh
// between two moments (triangle i of `a` and of `b` are the same triangle):
// per triangle the cut points of its nine edges (three of each moment, three
// joining corner to corner), their convex hull in the plane, and of it a
// triangle, a quadrangle, or a quadrangle and a triangle sharing the hull's
// corners 0 and 3.  1 (nothing added) when the lists differ in their numbers
// of triangles or points, else 0.  Neither function clears the geometry.
long CalcIntersectionGeometry(const tTriangleList& a, const tTriangleList& b, const tPlane& plane,
                              IntersectionGeometry& geometry);

#endif  // KORVEL_MISC_SIGHT_INTERSECTION_GEOMETRY_H
