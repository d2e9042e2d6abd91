// Target face: a B-spline surface trimmed by closed loops of boundary
// segments in its parameter plane.  The first loop is the outer boundary,
// the others are holes.  A segment runs over a curve on the surface from
// one curve parameter to another.
//
// calcInside(u, v) is the vector from the nearest point of the relevant
// boundary loop to the surface point S(u, v), or zero when (u, v) lies on
// the face; calcInsideDer gives its derivatives with the boundary point
// held fixed.  The last (u, v) and its answer are cached: calcInsideDer
// reads the state of the last calcInside for the same (u, v).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_FACE_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_FACE_H

#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/curve_on_surface.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

// Whether two plane points are at most 5e-5 apart (squared 2.5e-9).
bool samePoint2d(const Point2d& a, const Point2d& b);
// Whether two points in space are at most 1e-3 apart (squared 1e-6).
bool samePoint3d(const Point3d& a, const Point3d& b);

class Face : public ParametrizedGeometryObject {
 public:
  // A boundary segment: the curve from lowerLimit to upperLimit.
  struct _dummy {  // NOLINT: the segment record's name in the object interface
    const CurveOnSurface* cons = nullptr;
    double lowerLimit = 0.0;
    double upperLimit = 0.0;
  };
  using Loop = std::vector<_dummy>;

  // PosturePredictionException 17 when there is no loop, a loop without
  // segments, a segment without curve or with a curve on another surface,
  // or a loop that is not closed (samePoint2d between the end of each
  // segment and the start of the next, cyclically).
  Face(const std::string& name, const BSplineSurface* surface, const std::vector<Loop>& boundaries);

  ValueVector dispatchValues(const GeomDepRestriction& restriction) const override;
  DerivativeMap dispatchDerivatives(const GeomDepRestriction& restriction,
                                    const DOFSet& dofs) const override;
  // S at the middle of the parameter ranges, moved onto the face.
  Point3d getMidPoint() const override;
  int getDimension() const override { return 2; }
  // The surface, then the curve of every segment in loop order.
  std::vector<GeometryObject*> getSubObjects() const override;
  // Writes its not-implemented line and returns the surface's box.
  void computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max, double& z_min,
                          double& z_max) const override;

  int getParamDimension() const override { return 2; }
  // The surface's operations; their errors carry the surface's name, those
  // of evalDer2At the face's.
  void getParamLimits(int index, double& lower, double& upper) const override;
  Point3d evalAt(const std::vector<double>& params) const override;
  Vector3d evalDerAt(const std::vector<double>& params, int index) const override;
  Vector3d evalDer2At(const std::vector<double>& params, int i, int j) const override;

  // Cached.
  Vector3d calcInside(double u, double v) const;
  // Uncached; off the face (u_out, v_out) receive the plane point of the
  // nearest boundary point, on the face they are not written.
  Vector3d calcInside(double u, double v, double& u_out, double& v_out) const;
  std::pair<Point3d, Point3d> calcInsideDer(double u, double v) const;
  bool isInside(double u, double v) const;
  // Whether (u, v) lies on the face by the loops' winding tests alone: no
  // boundary search runs, so it may be asked inside another search.
  bool isOnFace(double u, double v) const;

  const BSplineSurface* getSurface() const { return surface_; }
  const std::vector<Loop>& getBoundaries() const { return boundaries_; }

 private:
  // Winding test of one loop.
  bool isInside(const Loop& loop, double u, double v) const;
  // The vector from the nearest point of `loop` to S(u, v).
  Vector3d calcBoundaryVector(const Loop& loop, double u, double v, double& u_out,
                              double& v_out) const;
  std::pair<Point3d, Point3d> surfaceDerivatives(double u, double v) const;

  const BSplineSurface* surface_;
  std::vector<Loop> boundaries_;
  mutable double last_u_;
  mutable double last_v_;
  mutable Vector3d last_inside_;
  mutable bool inside_flag_ = false;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_FACE_H
