/*
 * Turns one approximation into a triangle mesh by sweeping a profile line around its axis. Each
 * meridian runs over the start cap, along the side and over the end cap, and neighbouring
 * meridians are joined by strips of triangles. The points are written meridian by meridian, and
 * the triangle indices rely on that order.
 */
#include "ngkernel/common_code/collision/cd_approx_factory.h"

#include <cmath>

#include "ngkernel/common_code/collision/collision_detect_approximation.h"

namespace NSCommonCode {

using NSModelFoundation::TriangleMesh;

TriangleMesh* CDApproxFactory::createTriangleMesh(const CollisionDetectApproximation& a,
                                                  int resolution) {
  auto* mesh = new TriangleMesh;
  // Rounded down to whole quarter turns: resolution 10 gives q = 2, hence 8 meridians of 6 points
  // each.
  const int q = resolution / 4;
  if (q < 1) return mesh;
  const int m = 4 * q;
  const int per_meridian = 2 * q + 2;
  const double step = M_PI / (2 * q);
  const Point3d& start = a.getStart();
  const Point3d& end = a.getEnd();
  // Caps bulge away from the axis: the start cap towards lower x when the
  // axis runs towards higher x, and the other way round.
  const double sigma = end.x() < start.x() ? -1.0 : 1.0;
  mesh->points.reserve(m * per_meridian);
  mesh->normals.reserve(m * per_meridian);
  for (int i = 0; i < m; ++i) {
    const double phi = i * step;
    const double c = std::cos(phi), s = std::sin(phi);
    // The start cap runs from its pole (n = q) to its rim (n = 0) and the end cap the other way,
    // so that consecutive points form one line.
    for (int n = q; n >= 0; --n) {
      const double theta = n * step;
      const Vector3d o(-sigma * std::sin(theta) * a.getStartRadius(0),
                       std::cos(theta) * c * a.getStartRadius(1),
                       std::cos(theta) * s * a.getStartRadius(2));
      mesh->points.push_back(start + o);
      mesh->normals.push_back(o);
    }
    for (int n = 0; n <= q; ++n) {
      const double theta = n * step;
      const Vector3d o(sigma * std::sin(theta) * a.getEndRadius(0),
                       std::cos(theta) * c * a.getEndRadius(1),
                       std::cos(theta) * s * a.getEndRadius(2));
      mesh->points.push_back(end + o);
      mesh->normals.push_back(o);
    }
  }
  mesh->triangles.reserve(m * 2 * (2 * q + 1));
  auto add = [mesh](int v1, int v2, int v3) {
    TriangleMesh::TriangleInfo info;
    info.vertex1 = v1;
    info.vertex2 = v2;
    info.vertex3 = v3;
    mesh->triangles.push_back(info);
  };
  for (int i = 0; i < m; ++i) {
    const int b = per_meridian * i;
    // c points one past the first point of the next meridian, so c + k - 1 lies opposite b + k.
    // With q = 1 and i = 0, b is 0 and c is 5, and k = 0 gives (0, 4, 5) and (0, 5, 1). The modulo
    // joins the last meridian to the first.
    const int c = per_meridian * ((i + 1) % m) + 1;
    for (int k = 0; k <= 2 * q; ++k) {
      // A reversed axis mirrors the shape in x, which would turn the triangles inside out;
      // swapping two vertices keeps them facing outwards.
      if (sigma > 0) {
        add(b + k, c + k - 1, c + k);
        add(b + k, c + k, b + k + 1);
      } else {
        add(b + k, c + k, c + k - 1);
        add(b + k, b + k + 1, c + k);
      }
    }
  }
  return mesh;
}

}  // namespace NSCommonCode
