/*
 * Computes volume and centroid of tetrahedra from the world positions their body points have at
 * the moment of the call. Both classes hold plain pointers to these points, which must be non-null
 * and outlive the simplex. They differ in how corners arise and in cloning: one looks its points
 * up again by name, the other shares them with its copy.
 */
#include "ngkernel/common_code/mass/simplex3.h"

#include <cmath>
#include <new>
#include <stdexcept>

#include "ngkernel/common_code/mass/mass_calculation_exception.h"
#include "ngkernel/common_code/skin/sliced_skin_exception.h"
#include "ngkernel/model_foundation/base_mechanisms/io/save_restore_registry.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSCommonCode {

using NSModelFoundation::BodyPoint;

double TetrahedronVolume(const Point3d& w0, const Point3d& w1, const Point3d& w2,
                         const Point3d& w3) {
  const Vector3d u = w1 - w0, v = w2 - w0, t = w3 - w0;
  // The determinant of the three edges from w0 is six times the signed volume; its sign depends on
  // the corner order, so fabs removes it. Edges of 1, 2 and 3 along the axes give 6 and thus the
  // volume 1.
  const double det = u.x() * (v.y() * t.z() - v.z() * t.y()) -
                     u.y() * (v.x() * t.z() - v.z() * t.x()) +
                     u.z() * (v.x() * t.y() - v.y() * t.x());
  return std::fabs(det) / 6.0;
}

// ---------------------------------------------------------------- Simplex3

Simplex3::Simplex3(BodyPoint* c0, BodyPoint* c1, BodyPoint* c2, BodyPoint* c3)
    : corners_{c0, c1, c2, c3} {}

double Simplex3::getVolume() const {
  return TetrahedronVolume(corners_[0]->getWorldCoordinates(), corners_[1]->getWorldCoordinates(),
                           corners_[2]->getWorldCoordinates(), corners_[3]->getWorldCoordinates());
}

// The plain mean needs no division by the volume, so flat tetrahedra have a centroid too.
Point3d Simplex3::getCenterOfGravity() const {
  return (corners_[0]->getWorldCoordinates() + corners_[1]->getWorldCoordinates() +
          corners_[2]->getWorldCoordinates() + corners_[3]->getWorldCoordinates()) *
         0.25;
}

Simplex3* Simplex3::clone() const {
  const NSModelFoundation::SaveRestoreRegistry& registry =
      NSModelFoundation::SaveRestoreRegistry::getInstance();
  // All four points are found before anything is allocated, so a missing name leaves nothing to
  // release.
  BodyPoint* found[4];
  for (int i = 0; i < 4; ++i) {
    found[i] = registry.findEntity<BodyPoint>(corners_[i]->getName());
    if (!found[i]) {
      throw NSSkin::SlicedSkinException(
          "Simplex", __LINE__, NSSkin::SlicedSkinException::INCONSISTENT, corners_[i]->getName());
    }
  }
  try {
    return new Simplex3(found[0], found[1], found[2], found[3]);
  } catch (const std::bad_alloc&) {
    throw MassCalculationException("Simplex", __LINE__, 6, "");
  }
}

// ---------------------------------------------------- InterpolatedSimplex3

InterpolatedSimplex3::InterpolatedSimplex3(const std::vector<IPointInfo>& interpolated,
                                           const std::vector<BodyPoint*>& plain)
    : interpolated_(interpolated), plain_(plain) {
  // Keeps corners() within its bounds: more than four interpolated corners would overrun the
  // output array, fewer than four in total would read past plain_. Two interpolated corners need
  // at least two plain ones.
  if (interpolated_.size() > 4 || interpolated_.size() + plain_.size() < 4) {
    throw std::invalid_argument("InterpolatedSimplex3: corners missing or too many");
  }
}

void InterpolatedSimplex3::corners(Point3d* w) const {
  std::size_t k = 0;
  for (; k < interpolated_.size(); ++k) {
    const IPointInfo& info = interpolated_[k];
    // The weight belongs to the first point: 0.25 between x = 0 and x = 8 gives x = 6. It is not
    // clamped, so values outside 0 to 1 lie beyond the two points.
    w[k] = info.first->getWorldCoordinates() * info.weight +
           info.second->getWorldCoordinates() * (1.0 - info.weight);
  }
  // k carries on after the interpolated corners while j starts at 0, so one interpolated corner is
  // followed by plain_[0] to plain_[2].
  for (std::size_t j = 0; k < 4; ++k, ++j) w[k] = plain_[j]->getWorldCoordinates();
}

double InterpolatedSimplex3::getVolume() const {
  Point3d w[4];
  corners(w);
  return TetrahedronVolume(w[0], w[1], w[2], w[3]);
}

Point3d InterpolatedSimplex3::getCenterOfGravity() const {
  Point3d w[4];
  corners(w);
  return (w[0] + w[1] + w[2] + w[3]) * 0.25;
}

InterpolatedSimplex3* InterpolatedSimplex3::clone() const {
  try {
    // Copying the two vectors can also run out of memory, which the same handler covers.
    return new InterpolatedSimplex3(*this);
  } catch (const std::bad_alloc&) {
    throw MassCalculationException("Simplex", __LINE__, 6, "");
  }
}

}  // namespace NSCommonCode
