// Fitting a skin slice to the triangle mesh of its sliced skin.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "base/distance.h"
#include "ngkernel/common_code/skin/skin_slice.h"
#include "ngkernel/common_code/skin/skin_slice_point.h"
#include "ngkernel/common_code/skin/sliced_skin.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_geometry.h"
#include "ngkernel/model_foundation/base_mechanisms/render/render_info.h"

namespace NSCommonCode {
namespace NSSkin {

namespace {

t3DPoint raw(const Point3d& p) { return t3DPoint{p.x(), p.y(), p.z()}; }

// Whether every scale value times `factor` stays within its limits.
bool scalesFit(const SkinSlice& slice, double factor) {
  for (int i = 0; i < 6; ++i) {
    double lower, upper;
    slice.getLimits(i, lower, upper);
    const double value = slice.getCurrentValue(i) * factor;
    // Both limits are inclusive. With limits 0.5 to 20, a value of 4 fails at factor 0.1, since
    // 0.4 is below 0.5, but passes at factor 5.
    if (value < lower || value > upper) return false;
  }
  return true;
}

}  // namespace

bool SkinSlice::divideScalesByTen() {
  // All six values are checked before the first one is written, so a refusal leaves the slice
  // unchanged.
  if (!scalesFit(*this, 0.1)) return false;
  for (int i = 0; i < 6; ++i) setCurrentValue(i, getCurrentValue(i) / 10);
  return true;
}

void SkinSlice::adaptToMesh(std::map<std::string, Point2d>& texture) {
  if (!trafo_valid_) updateTransformation();
  if (!sliced_skin_) throw SlicedSkinException("SkinSlice", __LINE__, 2, "");
  const auto* meshes = sliced_skin_->findRenderInfo<NSModelFoundation::TriangleMesh>();
  const std::size_t count = meshes ? meshes->getRenderIds().size() : 0;
  // More than one mesh is reported but tolerated, and the first is used; having none throws.
  if (count != 1) std::cout << " ERROR: " << count << " triangle meshes found" << std::endl;
  if (count == 0) throw SlicedSkinException("SkinSlice", __LINE__, 2, "");
  const NSModelFoundation::TriangleMesh mesh = meshes->getRenderIds().front()->get();
  const int num_points = static_cast<int>(mesh.points.size());
  const Point3d centre = center_->getWorldCoordinates();

  for (SkinSlicePoint* point : points_) {
    const Point3d w = point->getWorldCoordinates();
    Vector3d dir = w - centre;
    Point2d t;
    const double length = dir.length();
    if (length == 0) {
      // A point at the centre has no ray: it stays where it is.
      texture[point->getName()] = t;
      continue;
    }
    dir = dir / length;
    double best_distance = 1e20, best_centre = 1e20;
    // If no triangle is accepted, hit stays the point's own position and t the default texture
    // coordinate. The local coordinates are still rewritten from hit below.
    Point3d hit = w;
    const t3DPoint origin = raw(w);
    const t3DVector direction{dir.x(), dir.y(), dir.z()};
    for (const auto& triangle : mesh.triangles) {
      const int v[3] = {triangle.vertex1, triangle.vertex2, triangle.vertex3};
      if (*std::min_element(v, v + 3) < 0 || *std::max_element(v, v + 3) >= num_points) continue;
      // ref stores the addresses of the corners, so they need named variables that outlive the
      // call.
      const t3DPoint c0 = raw(mesh.points[v[0]]), c1 = raw(mesh.points[v[1]]),
                     c2 = raw(mesh.points[v[2]]);
      tTriangleRef ref{&c0, &c1, &c2, {0, 0, 0}};
      double s = 0, u = 0, b = 0;
      const double d = DistanceLineTriangle(origin, direction, ref, &s, &u, &b);
      // A negative s lies on the centre's side of the point, so an accepted hit is never nearer
      // the centre than the point was. The negated comparison also drops a NaN distance.
      if (!(d <= 0.05) || s < 0) continue;
      const Point3d h = w + dir * s;
      const double l = (h - centre).length();
      // The lowest 100 * d + l wins. A triangle the ray crosses (d = 0) at 12 from the centre
      // scores 12 and beats one passed at 0.05 and 8 from the centre, which scores 13. On a tie
      // the earlier triangle stays.
      if (100 * best_distance + best_centre > 100 * d + l) {
        best_distance = d;
        best_centre = l;
        hit = h;
        const int tex[3] = {triangle.texture1, triangle.texture2, triangle.texture3};
        const int n = static_cast<int>(mesh.textureCoordinates.size());
        if (n > 0 && *std::min_element(tex, tex + 3) >= 0 && *std::max_element(tex, tex + 3) < n) {
          // u and b weight the second and third corners, and the first gets the rest: 0.5 when
          // both are 0.25.
          t = mesh.textureCoordinates[tex[0]] * (1 - u - b) + mesh.textureCoordinates[tex[1]] * u +
              mesh.textureCoordinates[tex[2]] * b;
        } else {
          // Without this reset, a hit lacking usable texture indices would keep the coordinate of
          // an earlier, worse candidate.
          t = Point2d();
        }
      }
    }
    texture[point->getName()] = t;
    const Point3d q = worldToLocal(hit, false);
    if (auto* blend = dynamic_cast<BlendSkinSlicePoint*>(point)) {
      const double f = blend_factor_;
      const Point3d p = blend->getP1() * (1 - f) + blend->getP2() * f;
      // Shifting both positions by delta puts their blend exactly on q while their spread grows
      // tenfold, the counterpart of divideScalesByTen. With f = 0.25, y values 0 and 1 and q.y =
      // 3, delta.y is 3 - 2.5 = 0.5; the new values 0.5 and 10.5 blend to 3.
      const Vector3d delta = q - p * 10;
      std::cout << "moving blend point " << point->getName() << " blend factor=" << f
                << ", by=" << delta.x() << ", " << delta.y() << ", " << delta.z() << std::endl;
      blend->setBlendPoints(blend->getP1() * 10 + delta, blend->getP2() * 10 + delta);
    } else {
      point->setLocalCoords(q);
    }
  }
}

bool SkinSlice::normalizePoints() {
  if (!trafo_valid_) updateTransformation();
  double m = 0;
  for (const SkinSlicePoint* point : points_) {
    if (dynamic_cast<const BlendSkinSlicePoint*>(point)) {
      // The size of a blend point is not measured; it only raises m to at least 10, the factor
      // adaptToMesh applied to its spread. If the largest simple coordinate is 4, m is 10 with a
      // blend point in the slice and 4 without.
      m = std::max(m, 10.0);
    } else {
      const Point3d& p = point->getLocalCoordinates();
      m = std::max({m, std::fabs(p.x()), std::fabs(p.y()), std::fabs(p.z())});
    }
  }
  // With no points, or all of them at the origin, this avoids dividing by zero and leaves
  // everything as it was.
  if (m == 0) m = 1;
  // Moving the size into the scales must not be cut by their limits, or
  // the slice would change its size.
  if (!scalesFit(*this, m)) return false;
  for (SkinSlicePoint* point : points_) {
    if (auto* blend = dynamic_cast<BlendSkinSlicePoint*>(point)) {
      blend->setBlendPoints(blend->getP1() * (1 / m), blend->getP2() * (1 / m));
    } else {
      point->setLocalCoords(point->getLocalCoordinates() * (1 / m));
    }
  }
  for (int i = 0; i < 6; ++i) setCurrentValue(i, getCurrentValue(i) * m);
  return true;
}

}  // namespace NSSkin
}  // namespace NSCommonCode
