// A force coupled to a body point: a constant force (direction times value)
// or a variable one whose components are variables of the posture
// prediction, directed along the world axes, along the tangents and normal
// of the target geometry, or along a given direction.  The restriction adds
// no values of its own: it keeps the body point on its geometry through an
// embedded target restriction, offered as its sub-restriction, and computes
// the force and its derivatives for the force balance.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_FORCE_COUPLING_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_FORCE_COUPLING_RESTRICTION_H

#include <array>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/target_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class ForceCouplingDefinition {
 public:
  // Constant force: type 0, force direction type 0.
  ForceCouplingDefinition(const Vector3d& direction, double value);
  // Variable force (type 1 normal, 2 adhesion) along the world axes (force
  // direction type 1), the target geometry (2, with the invert flag) or
  // `direction` (3).  Another type throws PosturePredictionException 65.
  explicit ForceCouplingDefinition(int type);
  ForceCouplingDefinition(int type, bool invert);
  ForceCouplingDefinition(int type, const Vector3d& direction);

  int getForceCouplingType() const { return type_; }
  const Vector3d& getConstForceDirection() const { return const_direction_; }
  double getConstForceValue() const { return const_value_; }
  const Vector3d& getVarForceDirection() const { return var_direction_; }
  bool getInvertDirection() const { return invert_; }
  int getForceDirectionType() const { return direction_type_; }
  std::string getForceCouplingTypeName() const;

 private:
  friend class ForceCouplingRestriction;
  ForceCouplingDefinition() = default;

  int type_ = 0;
  Vector3d const_direction_;
  double const_value_ = 0.0;
  Vector3d var_direction_;
  bool invert_ = false;
  int direction_type_ = 0;
};

class ForceCouplingRestriction : public Restriction {
 public:
  // `geom_object` empty: no geometry (the target restriction is inactive).
  ForceCouplingRestriction(const std::string& body_point, const std::string& geom_object,
                           const ForceCouplingDefinition& definition);
  // From the "ForceCouplingRestriction" element `node`.
  ForceCouplingRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  ForceCouplingRestriction(const ForceCouplingRestriction&) = delete;
  ForceCouplingRestriction& operator=(const ForceCouplingRestriction&) = delete;
  ~ForceCouplingRestriction() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "ForceCouplingRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // PosturePredictionException 2 for a coupling or direction type out of
  // range (nothing changed).
  void restore(const NSModelFoundation::IModelNode& node) override;

  ValueVector getValues() const override { return {}; }
  DerivativeMap getDerivatives(const DOFSet&) const override { return {}; }
  BoundVector getBounds() const override { return {}; }
  int getNumOfValues() const override { return 0; }
  // The set force variables and geometry parameters.
  DOFSet getInfluencingDOFs() const override;
  // Not provided: writes the not-implemented line and returns null.
  ForceCouplingRestriction* clone() const override;
  bool lessThan(const Restriction& other) const override;
  std::list<Restriction*> getSubRestrictions() override;
  void updateManRef(NSModelFoundation::BasicManikin* manikin) override;
  void updateGeomRef() override;
  bool isFulfilled() const override;
  bool isRelevantForLowerHalf() const override { return false; }
  void setActive(bool active) override;

  const std::string& getBodyPointName() const { return target_->getBodyObjectName(); }
  NSModelFoundation::BodyPoint* getBodyPoint() const { return target_->getBodyObject(); }
  Point3d getBodyPointPosition() const;
  std::string getGeomObjName() const { return has_geometry_ ? target_->getGeomObjName() : ""; }
  const ForceCouplingDefinition& getDefinition() const { return definition_; }
  bool getTangentialRestriction() const;
  void setTangentialRestriction(bool tangential);

  // The normal variable only (the tangential ones are emptied), or first
  // tangential, second tangential and normal.
  void setForceDOFs(const DegreeOfFreedom& normal);
  void setForceDOFs(const DegreeOfFreedom& first, const DegreeOfFreedom& second,
                    const DegreeOfFreedom& normal);
  // Keeps the current values of the set variables (0 for unset ones) and
  // empties the three references.
  void storeForceValues();
  void resetForceValues() { stored_ = {0.0, 0.0, 0.0}; }
  const std::array<double, 3>& getForceValues() const { return stored_; }

  Vector3d getForce() const;
  Vector3d getConstantForce() const;
  Vector3d calcVariableForce() const;
  // PosturePredictionException 2 for a force direction type out of 0 .. 3
  // or a geometry without two parameters.
  Vector3d calcForceDerivative(const DegreeOfFreedom& dof) const;
  // Central difference over 1e-7 of the range; zero for a degree of
  // freedom whose limits coincide.
  Vector3d calcForceDerivativeNumerically(const DegreeOfFreedom& dof) const;

  // The tangents t1, t2 of a normal n (t2 = n x t1, both normalised).
  static void tangentDirections(const Vector3d& n, Vector3d& t1, Vector3d& t2);

 private:
  // t1, t2, n of the variable force.
  void directions(Vector3d& t1, Vector3d& t2, Vector3d& n) const;
  const ParametrizedGeometryObject* surface() const;
  std::vector<double> surfaceParams() const;

  // Owned; replaced as a whole when the coupling is restored.
  std::unique_ptr<TargetRestriction> target_;
  bool has_geometry_ = false;
  ForceCouplingDefinition definition_;
  std::optional<DegreeOfFreedom> force_[3];     // first, second tangential, normal
  std::optional<DegreeOfFreedom> geometry_[2];  // surface parameters
  std::array<double, 3> stored_{0.0, 0.0, 0.0};
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_FORCE_COUPLING_RESTRICTION_H
