// Keeps two body points at one height: one value, the second point's height
// minus the first's, with the bounds (0, 0).  The posture prediction gives
// one to a foot that the task holds by its heel and its ball on a level
// floor: the two points across the ball's sole (its outer and inner edge)
// stay level, so that the foot cannot roll about the line from heel to ball
// and put one edge of its sole through the floor.
//
// A sole level restriction lives in memory only and can be neither saved,
// restored nor cloned (PosturePredictionException 2; construction from a
// model node throws 63).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_SOLE_LEVEL_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_SOLE_LEVEL_RESTRICTION_H

#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/point_pair_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class SoleLevelRestriction : public PointPairRestriction {
 public:
  // Unbound until updateManRef finds both points.
  SoleLevelRestriction(const std::string& first_point_name, const std::string& second_point_name);
  // Reads the "Restriction" part of `node`, then throws
  // PosturePredictionException 63: a sole level is never stored.
  SoleLevelRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  ~SoleLevelRestriction() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "SoleLevelRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // z2 - z1 in mm; PosturePredictionException 1 while a point is unbound.
  ValueVector getValues() const override;
  DerivativeMap getDerivatives(const DOFSet& dofs) const override;
  void addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                           double divisor, double* out, std::size_t ld) const override;
  BoundVector getBounds() const override { return BoundVector(1, {0.0, 0.0}); }
  int getNumOfValues() const override { return 1; }
  bool isRelevantForLowerHalf() const override { return true; }
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_SOLE_LEVEL_RESTRICTION_H
