// The tetrahedra of body-part volumes whose corners follow the manikin.  A
// simplex stores no coordinates: its corners are body points, or points
// between two body points, and its volume and centroid are computed from
// their current world positions on every call (the body points cache
// those), so volumes follow posture and anthropometry without an update.
//
//   volume   = |(w1 − w0) · ((w2 − w0) × (w3 − w0))| / 6
//   centroid = (w0 + w1 + w2 + w3) / 4
//
// Degenerate corners (coplanar, coincident) give the volume 0.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_MASS_SIMPLEX3_H
#define KORVEL_NGKERNEL_COMMON_CODE_MASS_SIMPLEX3_H

#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/mass/i_simplex3.h"

namespace NSModelFoundation {
class BodyPoint;
}

namespace NSCommonCode {

// |det| / 6 and the mean of four world positions.
double TetrahedronVolume(const Point3d& w0, const Point3d& w1, const Point3d& w2,
                         const Point3d& w3);

// A tetrahedron of four body points (not owned).
class Simplex3 : public ISimplex3 {
 public:
  using BodyPoint = NSModelFoundation::BodyPoint;

  // Corners 0 to 3 in the given order.
  Simplex3(BodyPoint* c0, BodyPoint* c1, BodyPoint* c2, BodyPoint* c3);

  double getVolume() const override;
  Point3d getCenterOfGravity() const override;
  // A simplex on the body points that carry the corners' names in the
  // registry's scopes (current, context, global: a copied manikin's
  // points while that manikin is being copied).  SlicedSkinException 2
  // (the name) when a name is found nowhere; MassCalculationException 6
  // when memory runs out.
  Simplex3* clone() const override;

  BodyPoint* getCorner(int index) const { return corners_[index]; }

 private:
  BodyPoint* corners_[4];
};

// A tetrahedron some of whose corners lie between two body points.
//
// Corner order: the interpolated corners in their order, then as many
// plain corners as make four, in their order; further plain corners are
// not used.  At most four interpolated corners; with k of them at least
// 4 − k plain corners.
class InterpolatedSimplex3 : public ISimplex3 {
 public:
  using BodyPoint = NSModelFoundation::BodyPoint;

  // The corner weight · (first point) + (1 − weight) · (second point), in
  // world coordinates.
  struct IPointInfo {
    BodyPoint* first = nullptr;
    BodyPoint* second = nullptr;
    double weight = 0.0;
  };

  // Both arrays are copied.  std::invalid_argument when they break the
  // rule on the corner counts above (a caller's error, not outside input).
  InterpolatedSimplex3(const std::vector<IPointInfo>& interpolated,
                       const std::vector<BodyPoint*>& plain);

  double getVolume() const override;
  Point3d getCenterOfGravity() const override;
  // A copy on the same body points (no look-up by name);
  // MassCalculationException 6 when memory runs out.
  InterpolatedSimplex3* clone() const override;

  const std::vector<IPointInfo>& getInterpolatedCorners() const { return interpolated_; }
  const std::vector<BodyPoint*>& getPlainCorners() const { return plain_; }

 private:
  InterpolatedSimplex3(const InterpolatedSimplex3& other) = default;
  InterpolatedSimplex3& operator=(const InterpolatedSimplex3&) = delete;
  void corners(Point3d* w) const;

  std::vector<IPointInfo> interpolated_;
  std::vector<BodyPoint*> plain_;
};

}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_MASS_SIMPLEX3_H
