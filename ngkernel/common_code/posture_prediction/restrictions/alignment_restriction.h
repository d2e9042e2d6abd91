// Aligns the line through two body points with a direction: the vector from
// the first point to the second is to point along the direction.  One value,
// 1000 * (1 - d.v / |v|), with the bounds (0, 0): 0 when aligned, 1000 at a
// right angle and 2000 when opposite for a unit direction d.  The direction
// is kept as given (not normalised).
//
// The torso angle restriction builds one as its sub-restriction; an
// alignment restriction lives in memory only and can be neither saved,
// restored nor cloned (PosturePredictionException 2; construction from a
// model node throws 63).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_ALIGNMENT_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_ALIGNMENT_RESTRICTION_H

#include <string>
#include <vector>

#include "base/vector.h"
#include "ngkernel/common_code/posture_prediction/restrictions/point_pair_restriction.h"

namespace NSCommonCode {
namespace NSPosturePrediction {

class AlignmentRestriction : public PointPairRestriction {
 public:
  // Unbound until updateManRef finds both points.
  AlignmentRestriction(const std::string& first_point_name, const std::string& second_point_name,
                       const Vector3d& direction);
  // Reads the "Restriction" part of `node`, then throws
  // PosturePredictionException 63: a stored alignment cannot be restored.
  AlignmentRestriction(const NSModelFoundation::IModelNode& node, const std::string& name);
  ~AlignmentRestriction() override;

  static NSModelFoundation::Storable* create(const NSModelFoundation::IModelNode& node,
                                             const std::string& name);
  static std::string getClassName() { return "AlignmentRestriction"; }
  std::string getClassNameForObject() const override { return getClassName(); }

  // The one value; PosturePredictionException 1 while a point is unbound.
  // Two coinciding points give 1000, the value of a right angle.
  ValueVector getValues() const override;
  // Coinciding points give zero derivatives.
  DerivativeMap getDerivatives(const DOFSet& dofs) const override;
  // The same numbers from both points' dense derivatives, without maps.
  void addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                           double divisor, double* out, std::size_t ld) const override;
  BoundVector getBounds() const override { return BoundVector(1, {0.0, 0.0}); }
  int getNumOfValues() const override { return 1; }
  // Whether either point lies in the lower half; code 2 while unbound.
  bool isRelevantForLowerHalf() const override;

  const Vector3d& getDirection() const { return direction_; }

 private:
  AlignmentRestriction(const AlignmentRestriction&) = default;
  Vector3d direction_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_ALIGNMENT_RESTRICTION_H
