// Holds a chosen set of lumbar-spine degrees of freedom, named, at values
// during a posture prediction.  No values of its own: it names the bound
// degrees of freedom (getFixedDOFs) and sets them before the computation
// (applyFixedDOFs).  Always fulfilled.  getRelevantDOFNames offers the
// names it may hold: those the total lumbar curvature of the manikin moves.
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_STIFF_LUMBAR_SPINE_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_STIFF_LUMBAR_SPINE_RESTRICTION_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/restriction.h"

namespace NSKorvel {

class StiffLumbarSpineRestriction : public NSCommonCode::NSPosturePrediction::Restriction {
 public:
  using Restriction = NSCommonCode::NSPosturePrediction::Restriction;

  // Names and values in the map's key order; unbound.
  explicit StiffLumbarSpineRestriction(const std::map<std::string, double>& fixed_dofs);
  // From the "StiffLumbarSpineRestriction" element `node`.
  StiffLumbarSpineRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  StiffLumbarSpineRestriction(const StiffLumbarSpineRestriction& other) = default;
  StiffLumbarSpineRestriction& operator=(const StiffLumbarSpineRestriction&) = delete;
  ~StiffLumbarSpineRestriction() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "StiffLumbarSpineRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // Element "StiffLumbarSpineRestriction": the "Restriction" part and one
  // member "FixedDOFs" ("Name", "Value") per degree of freedom in order.
  void save(NSModelFoundation::OModelNode& node, NSModelFoundation::OModelNode::SaveType type,
            bool qualified) const override;
  // Reads the element back; unbound afterwards.
  void restore(const NSModelFoundation::IModelNode& node) override;

  NSCommonCode::NSPosturePrediction::ValueVector getValues() const override { return {}; }
  NSCommonCode::NSPosturePrediction::DerivativeMap getDerivatives(
      const NSModelFoundation::DOFSet&) const override {
    return {};
  }
  NSCommonCode::NSPosturePrediction::BoundVector getBounds() const override { return {}; }
  int getNumOfValues() const override { return 0; }
  // Empty; PosturePredictionException 1 when no degree of freedom is bound.
  NSModelFoundation::DOFSet getInfluencingDOFs() const override;
  // The bound degrees of freedom; code 1 when none is bound.
  NSModelFoundation::DOFSet getFixedDOFs() const override;
  // Sets each degree of freedom to its value (clamped to its limits); code
  // 1 unless every name is bound.
  void applyFixedDOFs() override;
  StiffLumbarSpineRestriction* clone() const override {
    return new StiffLumbarSpineRestriction(*this);
  }
  // Fewer names first; then name and value index by index; then creation
  // serial.
  bool lessThan(const Restriction& other) const override;
  // Looks the names up in order; the first one missing ends the binding
  // with the restriction inconsistent.
  void updateManRef(NSModelFoundation::BasicManikin* manikin) override;
  bool isFulfilled() const override { return true; }
  bool isRelevantForLowerHalf() const override { return true; }

  // The degree-of-freedom names that the total lumbar curvature of the
  // manikin moves.
  static std::set<std::string> getRelevantDOFNames(NSModelFoundation::BasicManikin& manikin);

  const std::vector<std::string>& getNames() const { return names_; }
  const std::vector<double>& getFixedValues() const { return values_; }

 private:
  std::vector<std::string> names_;
  std::vector<double> values_;
  std::vector<NSModelFoundation::DegreeOfFreedom> dofs_;
};

}  // namespace NSKorvel

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_STIFF_LUMBAR_SPINE_RESTRICTION_H
