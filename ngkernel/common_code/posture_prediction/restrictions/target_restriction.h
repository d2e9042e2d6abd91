// Puts a body point onto a target object: three values, the vector p - q
// from the nearest target point q to the body point p, all bounded to 0.
// For each target class the nearest point and the derivatives of p - q by
// the posture's degrees of freedom and, for curves and surfaces, by the
// target parameters that the restriction holds as degrees of freedom of its
// own.  A group target takes its nearest member.  With "tangential" the
// body point is also to lie tangentially on a surface or plane target, and
// on a trimmed face the target parameters are kept inside the face: both
// by auxiliary restrictions built for one computation
// (getSubRestrictions).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TARGET_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TARGET_RESTRICTION_H

#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/geom_dep_restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/math/quasi_newton_wrapper.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class ParametrizedGeometryObject;

class TargetRestriction : public GeomDepRestriction {
 public:
  // The squared distance from a point to a parametrized target, for the
  // group search; on a face plus |c|^2 for the face's inside vector c, with
  // the gradient 2 c * (S_u, S_v) that the face gives for it (the group
  // search itself measures a face on its surface and boundary instead: the
  // inside vector runs a search of its own, which cannot run inside
  // another).
  class DistCalculator : public NSModelFoundation::QuasiNewtonWrapper::QuasiNewtonUser {
   public:
    DistCalculator(const ParametrizedGeometryObject* target, const Point3d& point);
    double computeFunc(const std::vector<double>& x) const override;
    std::vector<double> computeDerivative(const std::vector<double>& x) const override;
    void getLimits(int index, double& lower, double& upper) const override;

   private:
    const ParametrizedGeometryObject* target_;
    const Face* face_;
    Point3d point_;
  };

  TargetRestriction(const std::string& body_point_name, const std::string& target_name,
                    bool tangential);
  // From the "TargetRestriction" element `node`.
  TargetRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  TargetRestriction(const TargetRestriction&) = delete;
  TargetRestriction& operator=(const TargetRestriction&) = delete;
  // Deletes sub-restrictions still owned.
  ~TargetRestriction() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "TargetRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Element "TargetRestriction" with "Tangential" = "YES" when set and the
  // "GeomDepRestriction" part.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Tangential from the presence of "Tangential"; then kRestrictionModified.
  void restore(const NSModelFoundation::IModelNode& node) override;

  BoundVector getBounds() const override { return BoundVector(3, {0.0, 0.0}); }
  int getNumOfValues() const override { return 3; }
  // The body point's posture degrees of freedom and the target parameters;
  // PosturePredictionException 1 while the target is unresolved.
  DOFSet getInfluencingDOFs() const override;
  // Not provided: writes the not-implemented line and returns null.
  TargetRestriction* clone() const override;
  // Body point and target names, tangential first, then creation order.
  bool lessThan(const Restriction& other) const override;
  // A face restriction for a face target, a tangentiality restriction for a
  // tangential surface, face or plane target (when the body point has a
  // normal).  The list is a copy; the restriction owns the objects until
  // deleteSubRestrictions.
  std::list<Restriction*> getSubRestrictions() override;
  void deleteSubRestrictions() override;

  std::pair<Point3d, Point3d> getDistPoints() const override;
  // Face target: moves (u, v) to the nearest parameters inside the face.
  void correctTargetParams() override;

  void setTangentialRestriction(bool tangential);
  bool getTangentialRestriction() const { return tangential_; }

  ValueVector getValuesForGroup(const Group& target) const override;
  ValueVector getValuesForFace(const Face& target) const override;
  ValueVector getValuesForCurveOnSurface(const CurveOnSurface& target) const override;
  ValueVector getValuesForBSplineSurface(const BSplineSurface& target) const override;
  ValueVector getValuesForBSplineCurve(const BSplineCurve& target) const override;
  ValueVector getValuesForPlane(const Plane& target) const override;
  ValueVector getValuesForArc(const Arc& target) const override;
  ValueVector getValuesForPolygon(const Polygon& target) const override;
  ValueVector getValuesForLineSegment(const LineSegment& target) const override;
  ValueVector getValuesForBoundedLine(const BoundedLine& target) const override;
  ValueVector getValuesForLine(const Line& target) const override;
  ValueVector getValuesForPoint(const Point& target) const override;
  DerivativeMap getDerivativesForGroup(const Group& target, const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForFace(const Face& target, const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForCurveOnSurface(const CurveOnSurface& target,
                                                const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForBSplineSurface(const BSplineSurface& target,
                                                const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForBSplineCurve(const BSplineCurve& target,
                                              const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForPlane(const Plane& target, const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForArc(const Arc& target, const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForPolygon(const Polygon& target, const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForLineSegment(const LineSegment& target,
                                             const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForBoundedLine(const BoundedLine& target,
                                             const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForLine(const Line& target, const DOFSet& dofs) const override;
  DerivativeMap getDerivativesForPoint(const Point& target, const DOFSet& dofs) const override;

 private:
  using DerivativeRule = std::function<Vector3d(const DegreeOfFreedom&, const Vector3d&)>;

  Point3d bodyPosition(int line) const;
  // One entry per degree of freedom of `dofs`: rule(dof, dp).  Inside
  // addDenseDerivatives the same numbers go into its block instead, from
  // the body point's dense derivatives, and the map stays empty.
  DerivativeMap derive(const DOFSet& dofs, int line, const DerivativeRule& rule) const;
  ValueVector parametrizedValues() const;
  DerivativeMap parametrizedDerivatives(const DOFSet& dofs) const;
  // The value vector of a parametrized group member: the nearest point of a
  // parameter grid (on a face: of its grid points on the face and of its
  // boundary curves), refined by a quasi-Newton search within a grid step.
  // PosturePredictionException 2 when a search fails.
  Vector3d searchMember(const ParametrizedGeometryObject& member, const Point3d& p) const;
  // The arc angle of the nearest arc point and whether it is an end that
  // replaced the projection's angle.
  double arcAngle(const Arc& target, const Point3d& p, bool& replaced) const;

  bool tangential_ = false;
  std::list<Restriction*> sub_restrictions_;
  // Scratch of the dense rows, kept to spare an allocation per call.
  mutable std::vector<Point3d> dense_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_TARGET_RESTRICTION_H
