// The object factory of the object interface: the one place where callers
// create kernel objects that nothing else owns (manikins, target geometry of
// the geometry archive, render triangles, user-defined posture models and
// seats) and get facades over them.  Stateless; every operation is const and
// converts kernel exceptions into InterfaceException.
#ifndef KORVEL_NGKERNEL_INTERFACE_KORVEL_FACTORY_H
#define KORVEL_NGKERNEL_INTERFACE_KORVEL_FACTORY_H

#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/interface/geometry_values.h"
#include "ngkernel/interface/manikin.h"
#include "ngkernel/interface/target_geometry.h"

namespace NSKorvel {
namespace NSInterface {

class IProbabilityBasedPostureModel;
class IUserDefinedPostureModel;
class IUserDefinedSeat;

class KorvelFactory {
 public:
  // The one instance, alive for the whole process.
  static const KorvelFactory* getInstance();

  KorvelFactory(const KorvelFactory&) = delete;
  KorvelFactory& operator=(const KorvelFactory&) = delete;

  // Manikins (non-owning facades; the manikin administration owns them).
  Manikin createManikin(const std::string& name, const std::string& gender) const;
  Manikin createMemoryManikin(const std::string& fileName, const std::string& name) const;
  // The same from the text of a model file held in memory.
  Manikin createManikinFromText(const std::string& text, const std::string& name) const;

  // Target geometry: the kernel object is made first (its constructor checks
  // its arguments), then archived, replacing an object of the same name,
  // then wrapped in a non-owning facade.
  ITargetPoint createTargetPoint(const std::string& name, const Point3d& point) const;
  ITargetUnboundedLine createTargetUnboundedLine(const std::string& name, const Vector3d& direction,
                                                 const Point3d& point) const;
  ITargetBoundedLine createTargetBoundedLine(const std::string& name, const Vector3d& direction,
                                             const Point3d& point) const;
  ITargetLineSegment createTargetLineSegment(const std::string& name, const Point3d& start,
                                             const Point3d& end) const;
  ITargetArc createTargetArc(const std::string& name, const Point3d& centre, double radius,
                             const Vector3d& firstDirection, const Vector3d& secondDirection,
                             double startAngle, double endAngle) const;
  ITargetUnboundedPlane createTargetUnboundedPlane(const std::string& name, const Vector3d& normal,
                                                   double distance) const;
  ITargetPolygon createTargetPolygon(const std::string& name,
                                     const std::vector<Point3d>& corners) const;
  ITargetBSplineCurve createTargetBSplineCurve(const std::string& name, int order,
                                               const std::vector<double>& knots,
                                               const std::vector<Point3d>& controlPoints,
                                               const std::vector<double>& weights) const;
  ITargetBSplineSurface createTargetBSplineSurface(
      const std::string& name, int orderU, int orderV, const std::vector<double>& knotsU,
      const std::vector<double>& knotsV, const std::vector<std::vector<Point3d>>& controlPoints,
      const std::vector<std::vector<double>>& weights) const;
  ITargetCurveOnSurface createTargetCurveOnSurface(const std::string& name,
                                                   const ITargetBSplineSurface& surface, int order,
                                                   const std::vector<double>& knots,
                                                   const std::vector<Point2d>& controlPoints,
                                                   const std::vector<double>& weights) const;
  ITargetGroup createTargetGroup(const std::string& name,
                                 const std::vector<std::string>& memberNames) const;
  // closed is set to true when the boundaries had to be closed with
  // connecting curves named <face>_TmpCons_NNN.
  ITargetFace createTargetFace(const std::string& name, const ITargetBSplineSurface& surface,
                               const std::vector<ITargetFaceBoundary>& boundaries,
                               bool& closed) const;
  // 90038 when the archive holds no object of that name.
  ITargetObject findTargetObject(const std::string& name) const;
  void removeAllTargetObjects() const;

  // A new triangle owned by the returned facade.
  ITriangle3d createRenderTriangle(const Point3d& a, const Point3d& b, const Point3d& c) const;

  // User-defined posture models (korvel_factory_posture_models.cpp).
  IUserDefinedPostureModel createUserDefinedPostureModel(
      const std::string& name, const IProbabilityBasedPostureModel& templateModel) const;
  void removeUserDefinedPostureModel(const std::string& name) const;

  // User-defined seats (korvel_factory_seats.cpp).
  IUserDefinedSeat createUserDefinedSeat(const std::string& name) const;
  void removeUserDefinedSeat(const std::string& name) const;

 private:
  KorvelFactory() = default;
};

}  // namespace NSInterface
}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_INTERFACE_KORVEL_FACTORY_H
