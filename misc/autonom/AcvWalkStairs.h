// One step up or down a staircase: the moving foot goes from its stair
// step to the target step while the standing foot's ball joint stays in
// place.  Key postures at 0.2 (left out for a step from standing), 0.6 and
// 1.0 of the step: tables of angles, some scaled by the step angle of the
// staircase's step length, and a leg solution that puts the moving foot on
// its target step.  The upward and the downward step differ only in the
// angles of the two intermediate postures.
#ifndef KORVEL_MISC_AUTONOM_ACVWALKSTAIRS_H
#define KORVEL_MISC_AUTONOM_ACVWALKSTAIRS_H

#include <string>
#include <vector>

#include "misc/autonom/ActivityKeyFrame.h"
#include "misc/autonom/EnvObject.h"

class CAcvWalkStairs : public CActivityKeyFrame {
 public:
  // Left: the left foot moves, the right one stands.
  CAcvWalkStairs(CAction* owner, bool left_moves);

  void setTargetFootStep(CFootStep step) { target_ = step; }
  void setAnchorFootStep(CFootStep step) { anchor_ = step; }
  CFootStep getTargetFootStep() const { return target_; }
  CFootStep getAnchorFootStep() const { return anchor_; }
  double getTurnAngle() const { return turn_angle_; }
  double getStepAngle() const { return step_angle_; }
  const std::string& getFreeShoulder() const { return free_shoulder_; }
  const std::string& getFreeHip() const { return free_hip_; }

  // Key frame 0 at the current angles, the computed postures and the
  // interpolator; the step angle and the signed turn from the anchor foot
  // step's direction to the target's (counter-clockwise positive).
  ErrorData initialize(const CVHTime& now) override;

 protected:
  ErrorData getKeyFrames() override;
  // The interpolated joints; the root turned and shifted so that the
  // standing ball stays (no root movement on a tick without a pelvis
  // transformation).
  ErrorData getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool flag) override;

  ErrorData generateKeyFrame01();
  ErrorData generateKeyFrame02();
  // Where the moving foot cannot be set flat on its step from the table's
  // standing leg and the class bends that knee, the least bend (to 0.01
  // degrees) that lets it.
  ErrorData generateEndKeyFrame();
  // Going down the standing knee bends as far as the step asks.
  virtual bool bendsStandingKnee() const { return false; }
  // The intermediate postures: each class's own tables.
  virtual ErrorData generateKey01AnchorLegPosture(std::vector<CKeyFrameJointData*>& joints) = 0;
  virtual ErrorData generateKey01FreeLegPosture(std::vector<CKeyFrameJointData*>& joints) = 0;
  virtual ErrorData generateKey02AnchorLegPosture(std::vector<CKeyFrameJointData*>& joints) = 0;
  virtual ErrorData generateKey02FreeLegPosture(std::vector<CKeyFrameJointData*>& joints) = 0;
  // The table's standing leg, its knee bent by `end_knee_bend_` and the hip
  // and ankle by half of it each, which keeps the pelvis's tilt.
  virtual ErrorData generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& joints);
  // The moving leg by a leg solution from the pelvis of the standing side's
  // end posture; a solution that fails sets the owner's flag.
  virtual ErrorData generateEndKeyFreeLegPosture(std::vector<CKeyFrameJointData*>& joints);

  // "GLK" and "GLL" at zero, then the side's shoulder, hip, knee, ankle and
  // ball.  The shoulder is given as the right one's: the left shoulder
  // ("GSL") takes its first two angles negated.
  void side(std::vector<CKeyFrameJointData*>& joints, bool anchor_side, const CAngle3D& shoulder,
            const CAngle3D& hip, const CAngle3D& knee, const CAngle3D& ankle,
            const CAngle3D& ball) const;
  static double Rounded(double v);

  CFootStep anchor_;
  CFootStep target_;
  std::string anchor_shoulder_, anchor_hip_, anchor_knee_, anchor_ankle_, anchor_ball_;
  std::string free_shoulder_, free_hip_, free_knee_, free_ankle_, free_ball_;
  double turn_angle_ = 0.0;
  double step_angle_ = 0.0;
  double end_knee_bend_ = 0.0;  // degrees, added to the end's standing knee

 private:
  // Whether the moving foot is set flat on its step from the end's standing
  // leg with the knee bent by `bend`; the owner's flag is left alone.
  bool setsFootFlat(double bend);
  using Part = ErrorData (CAcvWalkStairs::*)(std::vector<CKeyFrameJointData*>&);
  ErrorData appendFrame(double time, Part anchor_part, Part free_part);
};

// The signed angle in degrees from the anchor direction to the target
// direction about the vertical, counter-clockwise positive; a dot product
// within 1e-5 of 1 counts as no turn.
double StepTurnAngle(const CVector3D& anchor, const CVector3D& target);

#endif  // KORVEL_MISC_AUTONOM_ACVWALKSTAIRS_H
