// The object-interface facades of target geometry: read access to the named
// points, lines, arcs, planes, polygons, curves, surfaces, faces and groups
// of the geometry archive, and the value types that describe a face's
// boundary loops.  None of these facades owns its object (the archive does).
#ifndef KORVEL_NGKERNEL_INTERFACE_TARGET_GEOMETRY_H
#define KORVEL_NGKERNEL_INTERFACE_TARGET_GEOMETRY_H

#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/posture_prediction/restrictions/arc.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bounded_line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_curve.h"
#include "ngkernel/common_code/posture_prediction/restrictions/bspline_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/curve_on_surface.h"
#include "ngkernel/common_code/posture_prediction/restrictions/face.h"
#include "ngkernel/common_code/posture_prediction/restrictions/geometry_object.h"
#include "ngkernel/common_code/posture_prediction/restrictions/group.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line.h"
#include "ngkernel/common_code/posture_prediction/restrictions/line_segment.h"
#include "ngkernel/common_code/posture_prediction/restrictions/plane.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point.h"
#include "ngkernel/common_code/posture_prediction/restrictions/polygon.h"
#include "ngkernel/interface/facade.h"
#include "ngkernel/interface/surfaces.h"

namespace NSKorvel {
namespace NSInterface {

// Facade of any target object of the archive.
class ITargetObject {
 public:
  ITargetObject(NSCommonCode::NSPosturePrediction::GeometryObject* object, bool undestroyable)
      : object_(object, undestroyable) {}
  ITargetObject(const ITargetObject&) = default;
  ITargetObject& operator=(const ITargetObject&) = default;
  virtual ~ITargetObject() = default;

  NSCommonCode::NSPosturePrediction::GeometryObject* getObject() const { return object_.get(); }
  bool isValid() const { return object_.get() != nullptr; }

  // The object's name (a reference into the object).
  const std::string& getName() const;
  // Deletes the archived object of this object's name with every archived
  // object built on it, and clears this facade.  Other facades of those
  // objects are dead afterwards.
  void destroy();

 private:
  FacadeRef<NSCommonCode::NSPosturePrediction::GeometryObject> object_;
};

// The level that every target facade of one kernel kind K adds to
// ITargetObject: the typed object and the caller's flag.
template <class K>
class ITargetKind : public ITargetObject {
 public:
  ITargetKind(K* object, bool undestroyable)
      : ITargetObject(object, false), kind_(object, undestroyable) {}
  // Narrowing: the source's ITargetObject level is copied (20003 for an
  // undestroyable source), the own level holds the source's object when it
  // is a K, null otherwise (isValid then reports false).
  explicit ITargetKind(const ITargetObject& object)
      : ITargetObject(object), kind_(dynamic_cast<K*>(object.getObject()), false) {}
  ITargetKind(const ITargetKind&) = default;
  ITargetKind& operator=(const ITargetKind&) = default;
  ~ITargetKind() override = default;

  // Null once `destroy` has deleted the object: the own level would
  // otherwise still point at the deleted object.
  K* getObject() const { return ITargetObject::getObject() ? kind_.get() : nullptr; }
  bool isValid() const { return getObject() != nullptr; }

 private:
  FacadeRef<K> kind_;
};

class ITargetPoint : public ITargetKind<NSCommonCode::NSPosturePrediction::Point> {
 public:
  using ITargetKind::ITargetKind;
  const Point3d& getCoords() const;
};

class ITargetUnboundedLine : public ITargetKind<NSCommonCode::NSPosturePrediction::Line> {
 public:
  using ITargetKind::ITargetKind;
  const Vector3d& getDir() const;
  const Point3d& getPoint() const;
};

class ITargetBoundedLine : public ITargetKind<NSCommonCode::NSPosturePrediction::BoundedLine> {
 public:
  using ITargetKind::ITargetKind;
  const Vector3d& getDir() const;
  const Point3d& getPoint() const;
};

class ITargetLineSegment : public ITargetKind<NSCommonCode::NSPosturePrediction::LineSegment> {
 public:
  using ITargetKind::ITargetKind;
  // End point minus start point.
  const Vector3d& getDir() const;
  const Point3d& getStartPoint() const;
  const Point3d& getEndPoint() const;
};

class ITargetArc : public ITargetKind<NSCommonCode::NSPosturePrediction::Arc> {
 public:
  using ITargetKind::ITargetKind;
  const Point3d& getCenter() const;
  // By value: the kernel arc keeps no radius to refer to.
  double getRadius() const;
  void getAngles(double& start, double& end) const;
  // The first direction vector crossed with the second.
  Vector3d getNormalVec();
};

class ITargetUnboundedPlane : public ITargetKind<NSCommonCode::NSPosturePrediction::Plane> {
 public:
  using ITargetKind::ITargetKind;
  const Vector3d& getNormal() const;
  double getDist() const;
};

// Edges are numbered 0 .. getSegmentCount() - 1; another index fails with
// 50009.
class ITargetPolygon : public ITargetKind<NSCommonCode::NSPosturePrediction::Polygon> {
 public:
  using ITargetKind::ITargetKind;
  // Corner points minus one.
  int getSegmentCount() const;
  // The next corner minus this one.
  Vector3d getDir(int edge);
  const Point3d& getStartPoint(int edge) const;
  const Point3d& getEndPoint(int edge) const;
};

class ITargetBSplineCurve : public ITargetKind<NSCommonCode::NSPosturePrediction::BSplineCurve> {
 public:
  using ITargetKind::ITargetKind;
  int getParamDimension() const;
  void getParamLimits(int index, double& lower, double& upper) const;
};

class ITargetBSplineSurface;

class ITargetCurveOnSurface
    : public ITargetKind<NSCommonCode::NSPosturePrediction::CurveOnSurface> {
 public:
  using ITargetKind::ITargetKind;
  int getParamDimension() const;
  void getParamLimits(int index, double& lower, double& upper) const;
  // The surface the curve lies on.
  ITargetBSplineSurface getBaseSurface() const;
};

class ITargetFace : public ITargetKind<NSCommonCode::NSPosturePrediction::Face> {
 public:
  using ITargetKind::ITargetKind;
  int getParamDimension() const;
  void getParamLimits(int index, double& lower, double& upper) const;
  // The surface the face trims.
  ITargetBSplineSurface getBaseSurface() const;
};

class ITargetGroup : public ITargetKind<NSCommonCode::NSPosturePrediction::Group> {
 public:
  using ITargetKind::ITargetKind;
};

// A target surface in three parts: the surface as a parametrised surface,
// the surface as a target object, and its own typed level.  The surface
// getters are those of IBSplineSurface.
class ITargetBSplineSurface : public IBSplineSurface, public ITargetObject {
 public:
  ITargetBSplineSurface(NSCommonCode::NSPosturePrediction::BSplineSurface* surface,
                        bool undestroyable);
  // Narrowing: the ITargetObject level is copied (20003 for an
  // undestroyable source); the surface level and the own level hold the
  // source's object when it is a B-spline surface, null otherwise.
  explicit ITargetBSplineSurface(const ITargetObject& object);
  ITargetBSplineSurface(const ITargetBSplineSurface&) = default;
  ITargetBSplineSurface& operator=(const ITargetBSplineSurface&) = default;
  ~ITargetBSplineSurface() override = default;

  NSCommonCode::NSPosturePrediction::BSplineSurface* getObject() const {
    return ITargetObject::getObject() ? surface_.get() : nullptr;
  }
  bool isValid() const { return getObject() != nullptr; }
  // As ITargetObject::destroy; the surface level is cleared as well.
  void destroy();

 private:
  FacadeRef<NSCommonCode::NSPosturePrediction::BSplineSurface> surface_;
};

// One segment of a face boundary: a curve on the face's surface between two
// of its parameters.
class ITargetFaceBoundarySegment {
 public:
  ITargetFaceBoundarySegment(const ITargetCurveOnSurface& curve, double lower_limit,
                             double upper_limit)
      : curve_(curve), lower_limit_(lower_limit), upper_limit_(upper_limit) {}

  ITargetCurveOnSurface getCons() const { return curve_; }
  double getLowerLimit() const { return lower_limit_; }
  double getUpperLimit() const { return upper_limit_; }

 private:
  ITargetCurveOnSurface curve_;
  double lower_limit_;
  double upper_limit_;
};

// One closed boundary loop of a face, its segments in loop order.
class ITargetFaceBoundary {
 public:
  explicit ITargetFaceBoundary(const std::vector<ITargetFaceBoundarySegment>& segments)
      : segments_(segments) {}

  std::vector<ITargetFaceBoundarySegment> getList() const { return segments_; }

 private:
  std::vector<ITargetFaceBoundarySegment> segments_;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_TARGET_GEOMETRY_H
