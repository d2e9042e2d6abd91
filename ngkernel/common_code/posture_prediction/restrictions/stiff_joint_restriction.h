// Holds every degree of freedom of one joint at given values during a
// posture prediction: value i for the joint's degree of freedom i.  No
// values of its own: it names the joint's degrees of freedom
// (getFixedDOFs), sets them before the computation (applyFixedDOFs) and is
// fulfilled while each lies within the tolerance of its value.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_STIFF_JOINT_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_STIFF_JOINT_RESTRICTION_H

#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/body_object_dep_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class StiffJointRestriction : public BodyObjectDepRestriction<NSModelFoundation::Joint> {
 public:
  // Unbound until its restriction set binds it.
  StiffJointRestriction(const std::string& joint, const std::vector<double>& values);
  // From the "StiffJointRestriction" element `node`.
  StiffJointRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  StiffJointRestriction(const StiffJointRestriction& other) = default;
  StiffJointRestriction& operator=(const StiffJointRestriction&) = delete;
  ~StiffJointRestriction() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "StiffJointRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Element "StiffJointRestriction": the body-object part, the member
  // "JointValues" with "ValueCount" and "V0", "V1", ..., and "toBeUpdated"
  // (only when set).
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Reads the element back (unbinding the restriction).
  void restore(const NSModelFoundation::IModelNode& node) override;

  ValueVector getValues() const override { return {}; }
  DerivativeMap getDerivatives(const DOFSet&) const override { return {}; }
  BoundVector getBounds() const override { return {}; }
  int getNumOfValues() const override { return 0; }
  DOFSet getInfluencingDOFs() const override { return {}; }
  // Every degree of freedom of the joint; PosturePredictionException 1
  // while unbound.
  DOFSet getFixedDOFs() const override;
  // Sets degree of freedom i to value i (clamped to its limits); code 1
  // while unbound, 5 when the number of values is not the joint's.
  void applyFixedDOFs() override;
  // Each degree of freedom within the tolerance of its value; codes as
  // applyFixedDOFs.
  bool isFulfilled() const override;
  StiffJointRestriction* clone() const override { return new StiffJointRestriction(*this); }
  // Joint name, the values index by index over the common length, the
  // shorter list, then creation serial.
  bool lessThan(const Restriction& other) const override;

  // Replaces the values and sends kRestrictionModified.
  void updateJointValues(const std::vector<double>& values);
  const std::vector<double>& getJointValues() const { return values_; }
  bool toBeUpdated() const { return to_be_updated_; }
  void setToBeUpdated(bool value) { to_be_updated_ = value; }

 private:
  // The bound joint with as many degrees of freedom as values.
  const NSModelFoundation::Joint& checkedJoint(int line) const;

  std::vector<double> values_;
  bool to_be_updated_ = false;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_STIFF_JOINT_RESTRICTION_H
