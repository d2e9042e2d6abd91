// The plain geometry values that render ids compute from the current world
// coordinates of body points: a line, a triangle and a triangle mesh.
#ifndef KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_RENDER_GEOMETRY_H
#define KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_RENDER_GEOMETRY_H

#include <vector>

#include "base/vector.h"

namespace NSModelFoundation {

struct Line3d {
  Line3d() = default;
  Line3d(const Point3d& first, const Point3d& second) : p1(first), p2(second) {}
  Point3d p1;
  Point3d p2;
};

struct Triangle3d {
  Triangle3d() = default;
  Triangle3d(const Point3d& a, const Point3d& b, const Point3d& c) : p1(a), p2(b), p3(c) {}
  // (p2 − p1) × (p3 − p1), not normalised.
  Vector3d getNormal() const { return (p2 - p1) ^ (p3 - p1); }
  Point3d p1;
  Point3d p2;
  Point3d p3;
};

struct TriangleMesh {
  // Corner indices into the points, texture indices into the texture
  // coordinates (-1: none).
  struct TriangleInfo {
    int vertex1 = 0, vertex2 = 0, vertex3 = 0;
    int texture1 = -1, texture2 = -1, texture3 = -1;
  };
  std::vector<TriangleInfo> triangles;
  std::vector<Point3d> points;
  // One per point, unit length or zero.
  std::vector<Vector3d> normals;
  std::vector<Point2d> textureCoordinates;
};

}  // namespace NSModelFoundation

#endif  // KORVEL_NGKERNEL_MODEL_FOUNDATION_BASE_MECHANISMS_RENDER_RENDER_GEOMETRY_H
