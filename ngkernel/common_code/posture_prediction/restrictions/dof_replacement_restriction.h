// Takes a group of degrees of freedom out of posture optimisation and puts
// one new degree of freedom, the replacement, in their place.  The values
// of the replaced degrees of freedom follow from the replacement's value x
// through a mapping that a subclass defines (calcReplacedDOFValues) with
// its derivative by x (calcReplacedDOFDerivatives).
//
// The restriction is a Restriction with no values of its own (always
// fulfilled) and a Modifiable that owns exactly the replacement (index 0).
// Setting the replacement's value clamps it to the replacement's limits and
// then sets every replaced degree of freedom to its mapped value, so that
// posture and replacement always agree.
//
// Only the base part is saved: a restored restriction has no replaced
// degrees of freedom until its subclass binds it again (setReplacementInfo).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_DOF_REPLACEMENT_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_DOF_REPLACEMENT_RESTRICTION_H

#include <string>
#include <utility>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"
#include "ngkernel/model_foundation/base_mechanisms/math/modifiable.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class DOFReplacementRestriction : public Restriction, public NSModelFoundation::Modifiable {
 public:
  ~DOFReplacementRestriction() override;

  static std::string getClassName() { return "DOFReplacementRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Element "DOFReplacementRestriction" (save type `type`) holding only the
  // "Restriction" part; also the Modifiable's save.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Reads the element back and forgets the replaced degrees of freedom.
  void restore(const NSModelFoundation::IModelNode& node) override;

  ValueVector getValues() const override { return {}; }
  DerivativeMap getDerivatives(const DOFSet&) const override { return {}; }
  BoundVector getBounds() const override { return {}; }
  int getNumOfValues() const override { return 0; }
  // The replacement only.
  DOFSet getInfluencingDOFs() const override;
  // The replaced degrees of freedom.
  DOFSet getFixedDOFs() const override;
  // Sets the replacement to 0 (clamped to its limits) through setCurrentValue.
  void applyFixedDOFs() override;
  // Not available: writes its notice to standard output and returns null.
  Restriction* clone() const override;
  // Name of the replacement, then creation serial.
  bool lessThan(const Restriction& other) const override;
  bool isFulfilled() const override { return true; }
  bool isRelevantForLowerHalf() const override { return false; }

  // The values of the replaced degrees of freedom, in the order of the
  // replaced list, for the replacement value x.
  virtual std::vector<double> calcReplacedDOFValues(double x) const = 0;
  // Their derivatives by x.
  virtual std::vector<double> calcReplacedDOFDerivatives(double x) const = 0;

  // The value operation: x clamped to the replacement's limits, mapped, the
  // replaced degrees of freedom set (each clamps to its own limits), then
  // the replacement set.  A mapping that returns a number of values other
  // than the number of replaced degrees of freedom throws
  // PosturePredictionException 2 and changes nothing.
  void setCurrentValue(int index, double x) override;

  const DegreeOfFreedom& getReplacementDOF() const { return getDOF(0); }
  DOFSet getReplacedDOFs() const;
  const std::vector<DegreeOfFreedom>& getReplacedDOFList() const { return replaced_dofs_; }
  // Each replaced degree of freedom with the derivative of its value by the
  // replacement at the replacement's current value (the factors of the
  // chain rule); a count mismatch throws PosturePredictionException 2.  The
  // map is keyed like every map of degrees of freedom; a sum that must not
  // depend on where the owners lie runs over getReplacedDOFList instead.
  GradientMap getReplacedDOFDerivatives() const;

 protected:
  // No replaced degrees of freedom, limits (0, 0), tolerance and scale 1.
  DOFReplacementRestriction();
  // From the class's own element `node`.
  explicit DOFReplacementRestriction(const NSModelFoundation::IModelNode& node);
  DOFReplacementRestriction(const DOFReplacementRestriction& other);

  // Stores the replaced list and the limits; names the replacement
  // "DOFReplacement" + "-" + each replaced name, makes it a posture degree
  // of freedom and gives it the limits (a current value outside moves to
  // the nearer limit through the value operation).
  void setReplacementInfo(const std::vector<DegreeOfFreedom>& replaced_dofs,
                          const std::pair<double, double>& limits);

 private:
  DOFReplacementRestriction& operator=(const DOFReplacementRestriction&) = delete;
  // The mapped values for x, checked against the replaced list.
  std::vector<double> checkedValues(double x) const;

  std::vector<DegreeOfFreedom> replaced_dofs_;
  std::pair<double, double> replacement_limits_{0.0, 0.0};
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_DOF_REPLACEMENT_RESTRICTION_H
