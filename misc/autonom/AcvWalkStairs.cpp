#include "misc/autonom/AcvWalkStairs.h"

#include <algorithm>
#include <cmath>

#include "misc/autonom/Action.h"
#include "misc/autonom/AcvWalk.h"
#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/RoundingFunctions.h"

namespace {

constexpr double kDegrees = 57.29577951308232;

// The most the standing knee bends to let the moving foot down onto its
// step: about the knee's peak flexion in stair descent (some 90 degrees in
// gait measurements of healthy adults).
constexpr double kMostStandingKneeBend = 90.0;

double Acos(double c) { return std::acos(std::max(-1.0, std::min(1.0, c))); }

void Names(char s, std::string& shoulder, std::string& hip, std::string& knee, std::string& ankle,
           std::string& ball) {
  shoulder = std::string("GS") + s;
  hip = std::string("GHU") + s;
  knee = std::string("GKN") + s;
  ankle = std::string("GSP") + s;
  ball = std::string("GFB") + s;
}

}  // namespace

double StepTurnAngle(const CVector3D& anchor, const CVector3D& target) {
  double d = anchor * target;
  if (d > 0.99999 && d < 1.00001) d = 1.0;
  const double angle = Acos(d) * kDegrees;
  // Clockwise when the target leans towards the anchor's right.
  return Acos((anchor | CVector3D(0, 0, 1)) * target) < M_PI / 2 ? -angle : angle;
}

CAcvWalkStairs::CAcvWalkStairs(CAction* owner, bool left_moves) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK_STAIRS;
  reporting_ = true;
  interpolation_type_ = 2;
  side_ = 2;
  step_setting_ = 4;
  std_duration_.set(500, 0, 0, 0);
  Names(left_moves ? 'R' : 'L', anchor_shoulder_, anchor_hip_, anchor_knee_, anchor_ankle_,
        anchor_ball_);
  Names(left_moves ? 'L' : 'R', free_shoulder_, free_hip_, free_knee_, free_ankle_, free_ball_);
  anchor_link_ = anchor_ball_;
}

double CAcvWalkStairs::Rounded(double v) {
  gRoundToDecimals(v, 2);
  return v;
}

ErrorData CAcvWalkStairs::initialize(const CVHTime&) {
  if (ani_ == nullptr) return ED_FALSE;
  ani_->setLastDefinedAnchor(anchor_link_);
  // Step lengths beyond 800 give 90 degrees (no NaN reaches the joints).
  step_angle_ = CAcvWalk::StepAngle(target_.length);
  turn_angle_ = StepTurnAngle(CVector3D(anchor_.heading), CVector3D(target_.heading));
  return initializeComputedKeyFrames();
}

ErrorData CAcvWalkStairs::getKeyFrames() {
  if (start_posture_.getValue() != ASV_STANDING && generateKeyFrame01() != ED_TRUE) return ED_FALSE;
  if (generateKeyFrame02() != ED_TRUE || generateEndKeyFrame() != ED_TRUE) return ED_FALSE;
  return getCurrentPosture();
}

ErrorData CAcvWalkStairs::appendFrame(double time, Part anchor_part, Part free_part) {
  std::vector<CKeyFrameJointData*> joints;
  if ((this->*anchor_part)(joints) != ED_TRUE || (this->*free_part)(joints) != ED_TRUE) {
    for (CKeyFrameJointData* j : joints) delete j;
    return ED_FALSE;
  }
  appendComputedKeyFrame(time, joints);
  return ED_TRUE;
}

ErrorData CAcvWalkStairs::generateKeyFrame01() {
  return appendFrame(0.2, &CAcvWalkStairs::generateKey01AnchorLegPosture,
                     &CAcvWalkStairs::generateKey01FreeLegPosture);
}

ErrorData CAcvWalkStairs::generateKeyFrame02() {
  return appendFrame(0.6, &CAcvWalkStairs::generateKey02AnchorLegPosture,
                     &CAcvWalkStairs::generateKey02FreeLegPosture);
}

ErrorData CAcvWalkStairs::generateEndKeyFrame() {
  if (bendsStandingKnee() && !setsFootFlat(0.0)) {
    if (setsFootFlat(kMostStandingKneeBend)) {
      // The least bend by bisection: the foot is set flat at `high`, not
      // at `low`.
      double low = 0.0, high = kMostStandingKneeBend;
      while (high - low > 0.01) {
        const double mid = 0.5 * (low + high);
        (setsFootFlat(mid) ? high : low) = mid;
      }
      end_knee_bend_ = std::ceil(high * 100.0) / 100.0;
    } else {
      end_knee_bend_ = 0.0;  // out of reach: the table's leg, and the solution fails
    }
  } else {
    end_knee_bend_ = 0.0;
  }
  return appendFrame(1.0, &CAcvWalkStairs::generateEndKeyAnchorLegPosture,
                     &CAcvWalkStairs::generateEndKeyFreeLegPosture);
}

bool CAcvWalkStairs::setsFootFlat(double bend) {
  end_knee_bend_ = bend;
  std::vector<CKeyFrameJointData*> joints;
  bool flat = false;
  CAngle3D rotation, hip, knee, ankle;
  CVector3D shift;
  const bool solved =
      generateEndKeyAnchorLegPosture(joints) == ED_TRUE &&
      calcPelvisTransformationUsingAnchor(anchor_link_, &joints, rotation, shift) == ED_TRUE &&
      ani_->calcKorvelLegValues(target_.left, CVector3D(target_.ball), CVector3D(target_.heel),
                                rotation, shift, hip, knee, ankle, true, false, false, nullptr,
                                &flat) == ED_TRUE;
  for (CKeyFrameJointData* j : joints) delete j;
  return solved && flat;
}

void CAcvWalkStairs::side(std::vector<CKeyFrameJointData*>& joints, bool anchor_side,
                          const CAngle3D& shoulder, const CAngle3D& hip, const CAngle3D& knee,
                          const CAngle3D& ankle, const CAngle3D& ball) const {
  joints.push_back(newJointEntry("GLK", CAngle3D()));
  joints.push_back(newJointEntry("GLL", CAngle3D()));
  const std::string& s = anchor_side ? anchor_shoulder_ : free_shoulder_;
  joints.push_back(
      newJointEntry(s, s == "GSL" ? CAngle3D(-shoulder.x, -shoulder.y, shoulder.z) : shoulder));
  joints.push_back(newJointEntry(anchor_side ? anchor_hip_ : free_hip_, hip));
  joints.push_back(newJointEntry(anchor_side ? anchor_knee_ : free_knee_, knee));
  joints.push_back(newJointEntry(anchor_side ? anchor_ankle_ : free_ankle_, ankle));
  joints.push_back(newJointEntry(anchor_side ? anchor_ball_ : free_ball_, ball));
}

ErrorData CAcvWalkStairs::generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset(), s = step_angle_, h = std::fabs(turn_angle_);
  const double k = end_knee_bend_;
  side(j, true, CAngle3D(57, 57.4, 61), CAngle3D(0, -0.25 * h, Rounded(-0.071 * s) + 0.5 * k),
       CAngle3D(0, k, 0), CAngle3D(0.15 * h, 0, a + Rounded(0.1761 * s) + 0.5 * k), CAngle3D());
  return ED_TRUE;
}

ErrorData CAcvWalkStairs::generateEndKeyFreeLegPosture(std::vector<CKeyFrameJointData*>& j) {
  // Without a pelvis for the standing side's end posture there is nothing
  // to solve from (a zero rotation would face the manikin along x).
  CAngle3D rotation;
  CVector3D shift;
  if (calcPelvisTransformationUsingAnchor(anchor_link_, &j, rotation, shift) != ED_TRUE)
    return ED_FALSE;
  CAngle3D hip, knee, ankle;
  if (ani_->calcKorvelLegValues(target_.left, CVector3D(target_.ball), CVector3D(target_.heel),
                                rotation, shift, hip, knee, ankle, true, false, false) != ED_TRUE) {
    if (owner_ != nullptr) owner_->setInverseKinematicsFailed(true);
    return ED_FALSE;
  }
  side(j, false, CAngle3D(-25.2, 67.5, -43), hip, knee, ankle, CAngle3D());
  return ED_TRUE;
}

ErrorData CAcvWalkStairs::getMovement(const CVHTime& now, std::vector<CMovement*>& movements,
                                      bool) {
  if (interpolator_ == nullptr || ani_ == nullptr) return ED_FALSE;
  std::vector<CKeyFrameJointData*> joints;
  interpolator_->getValueAt(fraction(now), joints);
  appendMovements(joints, true, movements, false);
  for (CKeyFrameJointData* j : joints) delete j;
  return ED_TRUE;
}
