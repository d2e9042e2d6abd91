// An auxiliary restriction that the posture prediction builds for one
// computation for each upper arm: the humerus (shoulder joint to elbow
// joint) keeps out of a cone of directions fixed in the thorax, the
// directions that carry the arm through the trunk or behind the back
// further than a person's shoulder goes.  The shoulder's own angles cannot
// hold this: they count in the clavicle's frame, which the girdle turns,
// and its adduction past the hanging arm is one bound that depends on the
// direction (extension, adduction across the body, horizontal adduction).
//
// The thorax's frame comes from four points fixed in it: up from the
// mid-thoracic joint to the cervicothoracic joint, left from the right
// sternoclavicular joint to the left one (made square to up), forward =
// left x up.  The cone's axis is given in that frame, its lateral
// component towards the arm's own side, so one cone serves both arms.
//
// One value, the angle (radians) by which the humerus's direction lies
// outside the cone: its angle from the axis less the half-angle, bounded
// below by 0.  As an angle rather than its cosine it changes at one rate
// however far the arm is from the cone, so that the solver's linear model
// of it does not close the cone over a long step that the arm never takes.
// The cone enters a computation only once the arm comes near it: until a
// check of the task (isFulfilled, between the solver's stages) finds the
// humerus within kEngageMargin of the cone, the value is a constant clear
// of it without derivatives, so that the trial steps of a solve that never
// ends near the cone (two hands on a wheel's rim) do not steer it onto
// another path.  From then on, for the rest of the computation, it holds.
// Fulfilled within 1e-3 radians.
// Neither saved, restored nor copied (PosturePredictionException 2).
#ifndef KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_ARM_CONE_RESTRICTION_H
#define KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_ARM_CONE_RESTRICTION_H

#include <optional>
#include <string>
#include <vector>

#include "ngkernel/common_code/posture_prediction/restrictions/memory_only_restriction.h"
#include "ngkernel/model_foundation/inner_model/body_point.h"

namespace NSModelFoundation {
class BasicManikin;
}

namespace NSCommonCode {
namespace NSPosturePrediction {

class ArmConeRestriction : public MemoryOnlyRestriction {
 public:
  // The excluded cone in the thorax's frame: a unit axis (lateral towards
  // the arm's side, forward, up) and the half-angle (radians, in (0, pi)).
  struct Cone {
    double lateral = 0.0;
    double forward = 0.0;
    double up = 0.0;
    double halfAngle = 0.0;
  };

  // The cone of the definition file `path` ("BArmCone" with AxisLateral,
  // AxisForward, AxisUp and HalfAngleDegrees; the axis is normalised).
  // Nothing when there is no such file; PosturePredictionException 6 for an
  // axis of length 0 or a half-angle outside (0, 180) degrees, not finite
  // or missing; the model file's own exceptions for a file that does not
  // parse.
  static std::optional<Cone> read(const std::string& path);
  // The cone of the manikin's gender, "<gender>_armcone.def" in the model
  // definition folder, read once per file (shared by the threads); nothing
  // for a manikin without a gender, a gender that names another folder, or
  // a gender without the file.
  static std::optional<Cone> ofManikin(const NSModelFoundation::BasicManikin& manikin);

  // The points must outlive the restriction; side is 'R' or 'L'.
  ArmConeRestriction(const NSModelFoundation::BodyPoint& shoulder,
                     const NSModelFoundation::BodyPoint& elbow,
                     const NSModelFoundation::BodyPoint& lowerThorax,
                     const NSModelFoundation::BodyPoint& upperThorax,
                     const NSModelFoundation::BodyPoint& rightClavicle,
                     const NSModelFoundation::BodyPoint& leftClavicle, char side, const Cone& cone);

  std::string getClassNameForObject() const override { return "ArmConeRestriction"; }

  ValueVector getValues() const override;
  DerivativeMap getDerivatives(const DOFSet& dofs) const override;
  // The same numbers straight into the dense block, without maps.
  void addDenseDerivatives(const std::vector<DegreeOfFreedom>& dofs, const DOFSet& set,
                           double divisor, double* out, std::size_t ld) const override;
  // The shortfall's square: 0 while the arm lies outside the cone.
  double getSqrError() const override;
  GradientMap getSqrErrorDer(const DOFSet& dofs) const override;
  BoundVector getBounds() const override;
  int getNumOfValues() const override { return 1; }
  DOFSet getInfluencingDOFs() const override;
  // The shoulder's and elbow's names, then creation order.
  bool lessThan(const Restriction& other) const override;
  bool isRelevantForLowerHalf() const override { return false; }
  // Engages the cone when the arm lies within kEngageMargin of it.
  bool isFulfilled() const override;
  bool isEngaged() const { return engaged_; }
  // Engages the cone before a solve that is to hold it from its start, or
  // releases it again for a solve from the same start without it.
  void setEngaged(bool engaged) { engaged_ = engaged; }
  // The angle (radians) by which the direction from the shoulder joint to
  // `place` lies outside the cone at the current posture (negative inside
  // it): where the arm would point, stretched towards that place.  Pi for
  // the shoulder joint's own place or a degenerate thorax.
  double shortfallTowards(const Point3d& place) const;
  // 'R' or 'L'.
  char getSide() const { return lateralSign_ < 0.0 ? 'R' : 'L'; }

  // How near the cone (radians) the arm comes before it holds.
  static constexpr double kEngageMargin = 10.0 * 3.14159265358979323846 / 180.0;

 private:
  const NSModelFoundation::BodyPoint& shoulder_;
  const NSModelFoundation::BodyPoint& elbow_;
  const NSModelFoundation::BodyPoint& lowerThorax_;
  const NSModelFoundation::BodyPoint& upperThorax_;
  const NSModelFoundation::BodyPoint& rightClavicle_;
  const NSModelFoundation::BodyPoint& leftClavicle_;
  double lateralSign_;
  Cone cone_;
  mutable bool engaged_ = false;
  // The angle outside the cone, engaged or not.
  double shortfall() const;
  // Scratch of addDenseDerivatives (the six points' derivatives), kept to
  // spare an allocation per call.
  mutable std::vector<Point3d> dense_;
};

}  // namespace NSPosturePrediction
}  // namespace NSCommonCode

#endif  // KORVEL_NGKERNEL_COMMON_CODE_POSTURE_PREDICTION_RESTRICTIONS_ARM_CONE_RESTRICTION_H
