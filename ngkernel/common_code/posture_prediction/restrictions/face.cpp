#include "ngkernel/common_code/posture_prediction/restrictions/face.h"

#include <cmath>
#include <limits>

#include "ngkernel/common_code/posture_prediction/posture_prediction_exception.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

namespace {
const char* const kSource = "Face";
constexpr double kHuge = std::numeric_limits<double>::max();
}  // namespace

bool samePoint2d(const Point2d& a, const Point2d& b) {
  const Point2d d = a - b;
  return d * d <= 2.5e-9;
}

bool samePoint3d(const Point3d& a, const Point3d& b) { return sqrDist(a, b) <= 1e-6; }

Face::Face(const std::string& name, const BSplineSurface* surface,
           const std::vector<Loop>& boundaries)
    : ParametrizedGeometryObject(name),
      surface_(surface),
      boundaries_(boundaries),
      last_u_(kHuge),
      last_v_(kHuge) {
  // Without an outer loop, or with an empty loop, the inside test has
  // nothing to wind around.
  if (!surface_ || boundaries_.empty())
    throw PosturePredictionException(kSource, __LINE__, 17, name);
  for (const Loop& loop : boundaries_) {
    if (loop.empty()) throw PosturePredictionException(kSource, __LINE__, 17, name);
    for (const _dummy& segment : loop) {
      if (!segment.cons || segment.cons->getSurface() != surface_)
        throw PosturePredictionException(kSource, __LINE__, 17, name);
    }
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const _dummy& previous = loop[(i + loop.size() - 1) % loop.size()];
      const _dummy& segment = loop[i];
      if (!samePoint2d(previous.cons->getPoint(previous.upperLimit),
                       segment.cons->getPoint(segment.lowerLimit)))
        throw PosturePredictionException(kSource, __LINE__, 17, name);
    }
  }
}

ValueVector Face::dispatchValues(const GeomDepRestriction& restriction) const {
  return restriction.getValuesForFace(*this);
}

DerivativeMap Face::dispatchDerivatives(const GeomDepRestriction& restriction,
                                        const DOFSet& dofs) const {
  return restriction.getDerivativesForFace(*this, dofs);
}

Point3d Face::getMidPoint() const {
  double u0, u1, v0, v1;
  surface_->getLimits(u0, u1, v0, v1);
  const double um = (u0 + u1) / 2.0, vm = (v0 + v1) / 2.0;
  return surface_->evalAt({um, vm}) - calcInside(um, vm);
}

std::vector<GeometryObject*> Face::getSubObjects() const {
  std::vector<GeometryObject*> objects{const_cast<ParametrizedGeometryObject*>(
      static_cast<const ParametrizedGeometryObject*>(surface_))};
  for (const Loop& loop : boundaries_) {
    for (const _dummy& segment : loop) {
      objects.push_back(const_cast<CurveOnSurface*>(segment.cons));
    }
  }
  return objects;
}

void Face::computeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max,
                              double& z_min, double& z_max) const {
  notImplemented("Face", "computeBoundingBox", "Face", 328);
  surface_->getBoundingBox().get(x_min, x_max, y_min, y_max, z_min, z_max);
}

void Face::getParamLimits(int index, double& lower, double& upper) const {
  surface_->getParamLimits(index, lower, upper);
}
Point3d Face::evalAt(const std::vector<double>& params) const { return surface_->evalAt(params); }
Vector3d Face::evalDerAt(const std::vector<double>& params, int index) const {
  return surface_->evalDerAt(params, index);
}
Vector3d Face::evalDer2At(const std::vector<double>& params, int i, int j) const {
  return surface_->evalDer2At(params, i, j, getName());
}

bool Face::isInside(const Loop& loop, double u, double v) const {
  const Point2d p(u, v);
  const Point2d first = loop.front().cons->getPoint(loop.front().lowerLimit) - p;
  double previous = std::atan2(first.y(), first.x());
  double sum = 0.0;
  for (const _dummy& segment : loop) {
    const double l = segment.lowerLimit, h = segment.upperLimit;
    for (int i = 1; i <= 10; ++i) {
      const Point2d q = segment.cons->getPoint(l + (i / 10.0) * (h - l)) - p;
      const double angle = std::atan2(q.y(), q.x());
      double difference = angle - previous;
      if (difference > M_PI) difference -= 2.0 * M_PI;
      if (difference < -M_PI) difference += 2.0 * M_PI;
      sum += difference;
      previous = angle;
    }
  }
  return std::fabs(sum) >= 0.01;
}

Vector3d Face::calcBoundaryVector(const Loop& loop, double u, double v, double& u_out,
                                  double& v_out) const {
  const Point3d s = surface_->evalAt({u, v});
  double best = kHuge;
  Point3d q;
  Point2d plane;
  for (const _dummy& segment : loop) {
    if (!(segment.cons->getBoundingBox().distance(s) < best)) continue;
    const double lo = std::min(segment.lowerLimit, segment.upperLimit);
    const double hi = std::max(segment.lowerLimit, segment.upperLimit);
    const double t = segment.cons->getClosestParam(s, lo, hi);
    const Point3d c = segment.cons->pointAt(t);
    const double d = dist(c, s);
    if (d < best) {
      best = d;
      q = c;
      plane = segment.cons->getPoint(t);
    }
  }
  u_out = plane.x();
  v_out = plane.y();
  return s - q;
}

Vector3d Face::calcInside(double u, double v, double& u_out, double& v_out) const {
  if (!isInside(boundaries_.front(), u, v))
    return calcBoundaryVector(boundaries_.front(), u, v, u_out, v_out);
  for (std::size_t i = 1; i < boundaries_.size(); ++i) {
    if (isInside(boundaries_[i], u, v))
      return calcBoundaryVector(boundaries_[i], u, v, u_out, v_out);
  }
  return Vector3d();
}

Vector3d Face::calcInside(double u, double v) const {
  if (u == last_u_ && v == last_v_) return last_inside_;
  last_u_ = u;
  last_v_ = v;
  inside_flag_ = false;
  double u_out = 0.0, v_out = 0.0;
  // A failed search leaves no cached pair behind.
  try {
    last_inside_ = calcInside(u, v, u_out, v_out);
  } catch (...) {
    last_u_ = last_v_ = kHuge;
    last_inside_ = Vector3d();
    throw;
  }
  if (last_inside_ == Vector3d()) inside_flag_ = true;
  return last_inside_;
}

std::pair<Point3d, Point3d> Face::surfaceDerivatives(double u, double v) const {
  const std::vector<double> uv{u, v};
  return {Point3d() + surface_->evalDerAt(uv, 0), Point3d() + surface_->evalDerAt(uv, 1)};
}

std::pair<Point3d, Point3d> Face::calcInsideDer(double u, double v) const {
  const bool cached = u == last_u_ && v == last_v_;
  if (!cached && !isInside(boundaries_.front(), u, v)) return surfaceDerivatives(u, v);
  if (!inside_flag_) return surfaceDerivatives(u, v);
  for (std::size_t i = 1; i < boundaries_.size(); ++i) {
    if (!cached && isInside(boundaries_[i], u, v)) return surfaceDerivatives(u, v);
  }
  return {Point3d(), Point3d()};
}

bool Face::isInside(double u, double v) const { return calcInside(u, v) == Vector3d(); }

bool Face::isOnFace(double u, double v) const {
  if (!isInside(boundaries_.front(), u, v)) return false;
  for (std::size_t i = 1; i < boundaries_.size(); ++i) {
    if (isInside(boundaries_[i], u, v)) return false;
  }
  return true;
}

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode
