// One computed walking step: from the target foot step's length a step
// angle, key postures at 0.2 (regular steps only), 0.6 and 1.0 of the step,
// the last placing the moving foot on the target by a leg solution, the
// standing foot's ball joint held in place throughout.
#ifndef KORVEL_MISC_AUTONOM_ACVWALK_H
#define KORVEL_MISC_AUTONOM_ACVWALK_H

#include <string>
#include <vector>

#include "misc/autonom/ActivityKeyFrame.h"
#include "misc/autonom/EnvObject.h"

class CAcvWalk : public CActivityKeyFrame {
 public:
  // Left: the left foot moves, the right one stands.
  CAcvWalk(CAction* owner, bool left_moves);

  // The step the moving foot shall reach; a walking owner keeps it as the
  // start of a redirected walk.
  void setTargetFootStep(CFootStep step);
  void setAnchorFootStep(CFootStep step) { anchor_ = step; }
  CFootStep getTargetFootStep() const { return target_; }
  CFootStep getAnchorFootStep() const { return anchor_; }
  double getTurnAngle() const { return turn_angle_; }
  double getStepAngle() const { return step_angle_; }

  // 90 - acos(length / 800) in degrees; lengths beyond 800 give 90 (the
  // ratio is kept within [-1, 1], so that no NaN reaches the joints).
  static double StepAngle(double length);

 protected:
  ErrorData initialize(const CVHTime& now) override;
  ErrorData getKeyFrames() override;
  ErrorData getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool flag) override;

  virtual ErrorData generateKeyFrame01();
  virtual ErrorData generateKeyFrame02();
  virtual ErrorData generateEndKeyFrame();
  virtual ErrorData generateKey01AnchorLegPosture(std::vector<CKeyFrameJointData*>& joints);
  virtual ErrorData generateKey01FreeLegPosture(std::vector<CKeyFrameJointData*>& joints);
  virtual ErrorData generateKey02AnchorLegPosture(std::vector<CKeyFrameJointData*>& joints);
  virtual ErrorData generateKey02FreeLegPosture(std::vector<CKeyFrameJointData*>& joints);
  virtual ErrorData generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& joints);
  virtual ErrorData generateEndKeyFreeLegPosture(std::vector<CKeyFrameJointData*>& joints);

  CFootStep anchor_;
  CFootStep target_;
  std::string anchor_shoulder_, anchor_hip_, anchor_knee_, anchor_ankle_, anchor_ball_;
  std::string free_shoulder_, free_hip_, free_knee_, free_ankle_, free_ball_;
  double turn_angle_ = 0.0;
  double step_angle_ = 0.0;

 private:
  // "GLK" and "GLL" at zero, then the side's five joints; the tables give
  // the right shoulder, the left one takes the first two angles negated.
  void side(std::vector<CKeyFrameJointData*>& joints, bool anchor_side, const CAngle3D& shoulder,
            const CAngle3D& hip, const CAngle3D& knee, const CAngle3D& ankle,
            const CAngle3D& ball) const;
  ErrorData appendFrame(double time);
  void measureAnchor();
};

#endif  // KORVEL_MISC_AUTONOM_ACVWALK_H
