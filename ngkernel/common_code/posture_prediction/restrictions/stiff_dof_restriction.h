// Holds one degree of freedom of the manikin, named, at a value during a
// posture prediction.  No values of its own: it names the degree of freedom
// (getFixedDOFs) and sets it before the computation (applyFixedDOFs, which
// clamps to the degree of freedom's limits).  Always fulfilled.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_STIFF_DOF_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_STIFF_DOF_RESTRICTION_H

#include <string>

#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class StiffDOFRestriction : public Restriction {
 public:
  // Unbound until its restriction set binds it.
  StiffDOFRestriction(const std::string& dof_name, double value);
  // From the "StiffDOFRestriction" element `node`.
  StiffDOFRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  StiffDOFRestriction(const StiffDOFRestriction& other) = default;
  StiffDOFRestriction& operator=(const StiffDOFRestriction&) = delete;
  ~StiffDOFRestriction() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "StiffDOFRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Element "StiffDOFRestriction" with "Value", "Name" and the
  // "Restriction" part.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Reads the element back; unbound afterwards.
  void restore(const NSModelFoundation::IModelNode& node) override;

  ValueVector getValues() const override { return {}; }
  DerivativeMap getDerivatives(const DOFSet&) const override { return {}; }
  BoundVector getBounds() const override { return {}; }
  int getNumOfValues() const override { return 0; }
  DOFSet getInfluencingDOFs() const override { return {}; }
  // The bound degree of freedom; PosturePredictionException 1 while unbound.
  DOFSet getFixedDOFs() const override;
  // Sets the degree of freedom to the value; code 1 while unbound.
  void applyFixedDOFs() override;
  StiffDOFRestriction* clone() const override { return new StiffDOFRestriction(*this); }
  // Name, value, then creation serial.
  bool lessThan(const Restriction& other) const override;
  // Finds the degree of freedom by name (null unbinds).
  void updateManRef(NSModelFoundation::BasicManikin* manikin) override;
  bool isFulfilled() const override { return true; }
  bool isRelevantForLowerHalf() const override { return true; }

  const std::string& getDOFName() const { return dof_name_; }
  double getValue() const { return value_; }

 private:
  const DegreeOfFreedom& boundDOF(int line) const;

  double value_ = 0.0;
  std::string dof_name_;
  DegreeOfFreedom dof_;
  bool bound_ = false;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_STIFF_DOF_RESTRICTION_H
