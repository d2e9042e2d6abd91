#include "ngkernel/interface/target_geometry.h"

#include "ngkernel/common_code/posture_prediction/restrictions/geometry_archive.h"

namespace NSKorvel {
namespace NSInterface {

using NSCommonCode::NSPosturePrediction::BSplineSurface;

const std::string& ITargetObject::getName() const {
  return guarded([&]() -> const std::string& { return object_.get()->getName(); });
}

const Point3d& ITargetPoint::getCoords() const {
  return guarded([&]() -> const Point3d& { return getObject()->getCoords(); });
}

const Vector3d& ITargetUnboundedLine::getDir() const {
  return guarded([&]() -> const Vector3d& { return getObject()->getDirection(); });
}

const Point3d& ITargetUnboundedLine::getPoint() const {
  return guarded([&]() -> const Point3d& { return getObject()->getPoint(); });
}

const Vector3d& ITargetBoundedLine::getDir() const {
  return guarded([&]() -> const Vector3d& { return getObject()->getDir(); });
}

const Point3d& ITargetBoundedLine::getPoint() const {
  return guarded([&]() -> const Point3d& { return getObject()->getPoint(); });
}

const Vector3d& ITargetLineSegment::getDir() const {
  return guarded([&]() -> const Vector3d& { return getObject()->getDirection(); });
}

const Point3d& ITargetLineSegment::getStartPoint() const {
  return guarded([&]() -> const Point3d& { return getObject()->getStartPoint(); });
}

const Point3d& ITargetLineSegment::getEndPoint() const {
  return guarded([&]() -> const Point3d& { return getObject()->getEndPoint(); });
}

const Point3d& ITargetArc::getCenter() const {
  return guarded([&]() -> const Point3d& { return getObject()->getCenter(); });
}

double ITargetArc::getRadius() const {
  return guarded([&] { return getObject()->getRadius(); });
}

void ITargetArc::getAngles(double& start, double& end) const {
  guarded([&] { getObject()->getAngles(start, end); });
}

Vector3d ITargetArc::getNormalVec() {
  return guarded([&] { return getObject()->getNormalVec(); });
}

const Vector3d& ITargetUnboundedPlane::getNormal() const {
  return guarded([&]() -> const Vector3d& { return getObject()->getNormal(); });
}

double ITargetUnboundedPlane::getDist() const {
  return guarded([&] { return getObject()->getDistance(); });
}

int ITargetPolygon::getSegmentCount() const {
  return guarded([&] { return getObject()->getNumSegments(); });
}

Vector3d ITargetPolygon::getDir(int edge) {
  return guarded([&] { return getObject()->getDir(edge); });
}

const Point3d& ITargetPolygon::getStartPoint(int edge) const {
  return guarded([&]() -> const Point3d& { return getObject()->getStartPoint(edge); });
}

const Point3d& ITargetPolygon::getEndPoint(int edge) const {
  return guarded([&]() -> const Point3d& { return getObject()->getEndPoint(edge); });
}

int ITargetBSplineCurve::getParamDimension() const {
  return guarded([&] { return getObject()->getParamDimension(); });
}

void ITargetBSplineCurve::getParamLimits(int index, double& lower, double& upper) const {
  guarded([&] { getObject()->getParamLimits(index, lower, upper); });
}

void ITargetObject::destroy() {
  guarded([&] {
    if (object_.get()) {
      const std::string name = object_.get()->getName();
      NSCommonCode::NSPosturePrediction::GeometryArchive::getInstance().deleteGeometryObject(name);
    }
  });
  object_.set(nullptr);
}

void ITargetBSplineSurface::destroy() {
  ITargetObject::destroy();
  forget();
}

ITargetBSplineSurface ITargetCurveOnSurface::getBaseSurface() const {
  return guarded([&] {
    return ITargetBSplineSurface(const_cast<BSplineSurface*>(getObject()->getSurface()), false);
  });
}

ITargetBSplineSurface ITargetFace::getBaseSurface() const {
  return guarded([&] {
    return ITargetBSplineSurface(const_cast<BSplineSurface*>(getObject()->getSurface()), false);
  });
}

int ITargetCurveOnSurface::getParamDimension() const {
  return guarded([&] { return getObject()->getParamDimension(); });
}

void ITargetCurveOnSurface::getParamLimits(int index, double& lower, double& upper) const {
  guarded([&] { getObject()->getParamLimits(index, lower, upper); });
}

int ITargetFace::getParamDimension() const {
  return guarded([&] { return getObject()->getParamDimension(); });
}

void ITargetFace::getParamLimits(int index, double& lower, double& upper) const {
  guarded([&] { getObject()->getParamLimits(index, lower, upper); });
}

ITargetBSplineSurface::ITargetBSplineSurface(BSplineSurface* surface, bool undestroyable)
    : IBSplineSurface(surface, false),
      ITargetObject(surface, false),
      surface_(surface, undestroyable) {}

ITargetBSplineSurface::ITargetBSplineSurface(const ITargetObject& object)
    : IBSplineSurface(dynamic_cast<BSplineSurface*>(object.getObject()), false),
      ITargetObject(object),
      surface_(dynamic_cast<BSplineSurface*>(object.getObject()), false) {}

}  // namespace NSInterface
}  // namespace NSKorvel
