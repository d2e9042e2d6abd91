// Holds one body object of the manikin at a fixed point in space: three
// equality constraints, the bound point's position minus the fixed point.
// The body object may be a body point or a simple body part with an end
// point (through the body-point binding of its base).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_FIXED_POINT_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_FIXED_POINT_RESTRICTION_H

#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/body_object_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class FixedPointRestriction : public BodyObjectDepRestriction<NSModelFoundation::BodyPoint> {
 public:
  // Unbound until its restriction set binds it.
  FixedPointRestriction(const std::string& body_object_name, const Point3d& fixed_point);
  // From the "FixedPointRestriction" element `node`.
  FixedPointRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  FixedPointRestriction(const FixedPointRestriction& other);
  FixedPointRestriction& operator=(const FixedPointRestriction&) = delete;
  ~FixedPointRestriction() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "FixedPointRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Element "FixedPointRestriction" with "X", "Y", "Z", "toBeUpdated" (only
  // when set) and the body-object part as base-class child.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Reads the element back (unbinding the restriction), then sends
  // kRestrictionModified.
  void restore(const NSModelFoundation::IModelNode& node) override;

  // Bound position minus fixed point; PosturePredictionException 1 while
  // unbound.
  ValueVector getValues() const override;
  // The squares of getValues summed in order, without the vector.
  double getSqrError() const override;
  DerivativeMap getDerivatives(const DOFSet& dofs) const override;
  // The bound point's dense derivatives, without a map.
  void addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                           double divisor, double* out, std::size_t ld) const override;
  bool getDenseSqrErrorDer(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                           double* out) const override;
  // Three (0, 0) intervals.
  BoundVector getBounds() const override;
  int getNumOfValues() const override { return 3; }
  FixedPointRestriction* clone() const override;
  // Body object name, then X, Y, Z, then creation serial.
  bool lessThan(const Restriction& other) const override;
  bool isRelevantForLowerHalf() const override { return lowerHalf("FixedPointRestriction"); }

  // Replaces the fixed point and sends kRestrictionModified.
  void updateSpacePoint(const Point3d& point);
  const Point3d& getFixedPoint() const { return fixed_point_; }
  bool toBeUpdated() const { return to_be_updated_; }
  void setToBeUpdated(bool value) { to_be_updated_ = value; }
  // The bound point's position and the point it is drawn to.
  std::pair<Point3d, Point3d> getPointAndTarget() const;

 private:
  const NSModelFoundation::BodyPoint& boundPoint(int line) const;
  // getValues into `out`.
  void difference(double (&out)[3]) const;
  // Scratch rows of addDenseDerivatives, kept to spare an allocation per
  // call.
  mutable std::vector<Point3d> dense_;

  Point3d fixed_point_;
  bool to_be_updated_ = false;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_FIXED_POINT_RESTRICTION_H
