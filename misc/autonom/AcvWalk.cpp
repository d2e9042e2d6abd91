/*
 * Plans one walking step when it starts and then plays it back by interpolation. initialize
 * measures the standing foot, derives the step angle from the target's length and the turn angle
 * from the two headings, and has getKeyFrames build the postures; getMovement samples them on each
 * tick. The posture generators read both angles from fields, so these are computed first, and the
 * target foot step has to be set before initialize runs. A failed pelvis or leg solution makes
 * initialize return ED_FALSE.
 */
#include "misc/autonom/AcvWalk.h"

#include <algorithm>
#include <cmath>

#include "misc/autonom/Action.h"
#include "misc/autonom/ActionWalk.h"
#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/RoundingFunctions.h"

namespace {

constexpr double kDegrees = 57.29577951308232;

double Rounded(double v) {
  gRoundToDecimals(v, 2);
  return v;
}

// Rounding can push a cosine slightly past 1, for which std::acos would return NaN.
double Acos(double c) { return std::acos(std::max(-1.0, std::min(1.0, c))); }

}  // namespace

CAcvWalk::CAcvWalk(CAction* owner, bool left_moves) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_WALK;
  reporting_ = true;
  interpolation_type_ = 2;
  step_flag_ = true;
  side_ = 2;
  step_setting_ = 4;
  std_duration_.set(500, 0, 0, 0);
  // The anchor is the foot that stands, so it is on the side opposite the moving one: left_moves
  // gives "GFBR" as the anchor link.
  const char anchor = left_moves ? 'R' : 'L', free = left_moves ? 'L' : 'R';
  auto names = [](char s, std::string& shoulder, std::string& hip, std::string& knee,
                  std::string& ankle, std::string& ball) {
    shoulder = std::string("GS") + s;
    hip = std::string("GHU") + s;
    knee = std::string("GKN") + s;
    ankle = std::string("GSP") + s;
    ball = std::string("GFB") + s;
  };
  names(anchor, anchor_shoulder_, anchor_hip_, anchor_knee_, anchor_ankle_, anchor_ball_);
  names(free, free_shoulder_, free_hip_, free_knee_, free_ankle_, free_ball_);
  anchor_link_ = anchor_ball_;
}

void CAcvWalk::setTargetFootStep(CFootStep step) {
  target_ = step;
  // An owner of another type, or none, is skipped, and the step is stored just the same.
  if (auto* walk = dynamic_cast<CActionWalk*>(owner_)) walk->setOldStartFootStep(step);
}

// A length of 400 gives acos(0.5) = 60 and so a step angle of 30 degrees; a length of 0 gives 0.
double CAcvWalk::StepAngle(double length) { return 90.0 - Acos(length / 800.0) * kDegrees; }

// Takes the standing foot from the manikin's actual heel and ball points, replacing those given to
// setAnchorFootStep; the heading is the unit vector from heel to ball.
void CAcvWalk::measureAnchor() {
  const bool left = anchor_hip_ == "GHUL";
  CVector3D heel, ball;
  ani_->getKorvelRefPointPos(left ? "AUTONOM_RP_LEFT_HEEL" : "AUTONOM_RP_RIGHT_HEEL", heel);
  ani_->getKorvelRefPointPos(left ? "AUTONOM_RP_LEFT_BOF" : "AUTONOM_RP_RIGHT_BOF", ball);
  anchor_.ball = ball;
  anchor_.heel = heel;
  CVector3D d = ball - heel;
  d.normalize();
  anchor_.heading = d;
}

ErrorData CAcvWalk::initialize(const CVHTime&) {
  if (ani_ == nullptr) return ED_FALSE;
  ani_->setLastDefinedAnchor(anchor_link_);
  freeKeyFrames(key_frames_);
  key_frames_ = new std::vector<CKeyFrame*>;
  // This first frame is added before the computed ones, which appendFrame puts behind it in order
  // of time.
  key_frames_->push_back(new CKeyFrame);
  step_angle_ = StepAngle(target_.length);
  measureAnchor();
  const CVector3D a = anchor_.heading;
  const CVector3D t = target_.heading;
  double c = a * t;
  // Headings less than about 0.26 degrees apart count as parallel, so rounding noise does not
  // become a small turn.
  if (c > 0.99999 && c < 1.00001) c = 1.0;
  turn_angle_ = Acos(c) * kDegrees;
  // The cross product of the up axis with the heading points left; a target more than 90 degrees
  // from that lies to the right and makes the turn negative. Heading (1,0,0) with target (0,-1,0)
  // gives -90.
  if (Acos((CVector3D(0, 0, 1) | a) * t) > M_PI / 2) turn_angle_ = -turn_angle_;
  if (std::fabs(turn_angle_) >= 70.0) {
    // Half the turn now, about the standing ball of the foot.
    CAngle3D r = ani_->getKorvelRotation();
    r.x += 0.5 * turn_angle_;
    const bool left = anchor_hip_ == "GHUL";
    const char* ball_point = left ? "AUTONOM_RP_LEFT_BOF" : "AUTONOM_RP_RIGHT_BOF";
    CVector3D before, after;
    ani_->getKorvelRefPointPos(ball_point, before);
    ani_->setKorvelRotation(r);
    ani_->getKorvelRefPointPos(ball_point, after);
    // Rotating the manikin carries the standing foot along, so the root is moved back by the
    // distance its ball shifted. The foot's heading has still changed, which is why it is measured
    // again before the postures are solved.
    ani_->moveKorvelJointRel("GHZ", before - after);
    measureAnchor();
  }
  if (getKeyFrames() != ED_TRUE) return ED_FALSE;
  delete interpolator_;
  // The interpolator is built last because init takes the finished key frames.
  interpolator_ = new CInterpolationIOKeyFrame;
  return interpolator_->init(interpolation_type_, *key_frames_, this);
}

ErrorData CAcvWalk::getKeyFrames() {
  // A step out of standing has no posture at 0.2 and runs straight to the one at 0.6.
  if (start_posture_.getValue() != ASV_STANDING && generateKeyFrame01() != ED_TRUE) return ED_FALSE;
  if (generateKeyFrame02() != ED_TRUE || generateEndKeyFrame() != ED_TRUE) return ED_FALSE;
  return getCurrentPosture();
}

void CAcvWalk::side(std::vector<CKeyFrameJointData*>& joints, bool anchor_side,
                    const CAngle3D& shoulder, const CAngle3D& hip, const CAngle3D& knee,
                    const CAngle3D& ankle, const CAngle3D& ball) const {
  auto add = [&](const std::string& name, const CAngle3D& angles) {
    auto* j = new CKeyFrameJointData;
    j->name = name;
    j->angles = angles;
    j->priority = static_cast<EPriority>(2);
    joints.push_back(j);
  };
  add("GLK", CAngle3D());
  add("GLL", CAngle3D());
  const std::string& s = anchor_side ? anchor_shoulder_ : free_shoulder_;
  // The right shoulder's values; the left one mirrors the first two.
  add(s, s == "GSL" ? CAngle3D(-shoulder.x, -shoulder.y, shoulder.z) : shoulder);
  add(anchor_side ? anchor_hip_ : free_hip_, hip);
  add(anchor_side ? anchor_knee_ : free_knee_, knee);
  add(anchor_side ? anchor_ankle_ : free_ankle_, ankle);
  add(anchor_side ? anchor_ball_ : free_ball_, ball);
}

ErrorData CAcvWalk::appendFrame(double time) {
  std::vector<CKeyFrameJointData*> joints;
  ErrorData ok = ED_FALSE;
  // The time selects the posture by exact comparison, so callers must pass these same literals;
  // any other value yields the end posture. The anchor leg comes first in each pair, and the end
  // posture depends on that order.
  if (time == 0.2)
    ok = generateKey01AnchorLegPosture(joints) == ED_TRUE &&
                 generateKey01FreeLegPosture(joints) == ED_TRUE
             ? ED_TRUE
             : ED_FALSE;
  else if (time == 0.6)
    ok = generateKey02AnchorLegPosture(joints) == ED_TRUE &&
                 generateKey02FreeLegPosture(joints) == ED_TRUE
             ? ED_TRUE
             : ED_FALSE;
  else
    ok = generateEndKeyAnchorLegPosture(joints) == ED_TRUE &&
                 generateEndKeyFreeLegPosture(joints) == ED_TRUE
             ? ED_TRUE
             : ED_FALSE;
  if (ok != ED_TRUE) {
    // A generator may have added entries before failing, and no frame owns them yet.
    for (CKeyFrameJointData* j : joints) delete j;
    return ED_FALSE;
  }
  auto* frame = new CKeyFrame;
  frame->setAnchorLinkID(anchor_link_);
  frame->setTimeIndex(time);
  frame->setJointDataVec(joints);
  key_frames_->push_back(frame);
  return ED_TRUE;
}

ErrorData CAcvWalk::generateKeyFrame01() { return appendFrame(0.2); }
ErrorData CAcvWalk::generateKeyFrame02() { return appendFrame(0.6); }
ErrorData CAcvWalk::generateEndKeyFrame() { return appendFrame(1.0); }

ErrorData CAcvWalk::generateKey01AnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  // The ankle tables are relative to the manikin's own ankle offset, which is added in each
  // posture.
  const double a = ani_->getKorvelAnkleOffset();
  side(j, true, CAngle3D(0, 75, 19.1), CAngle3D(0, 0, 22.7), CAngle3D(0, 29.54, 0),
       CAngle3D(0, 0, a + 12.4), CAngle3D(0, 0, 0.24));
  return ED_TRUE;
}

ErrorData CAcvWalk::generateKey01FreeLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset();
  side(j, false, CAngle3D(0, 75, -11.2), CAngle3D(0, 0, 17.24), CAngle3D(0, 70, 0),
       CAngle3D(0, 0, a + 36.61), CAngle3D(0, 0, 3.03));
  return ED_TRUE;
}

// The angles scale with the step angle: at 30 degrees the standing hip gets -2.13 and the ankle
// 5.29 above its offset.
ErrorData CAcvWalk::generateKey02AnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset(), s = step_angle_;
  side(j, true, CAngle3D(57, 66, 32.4), CAngle3D(0, 0, Rounded(-0.071 * s)), CAngle3D(),
       CAngle3D(0, 0, a + Rounded(0.1764 * s)), CAngle3D());
  return ED_TRUE;
}

// At a step angle of 30 degrees the moving hip swings to 30.44, about as far as the step angle
// itself.
ErrorData CAcvWalk::generateKey02FreeLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset(), s = step_angle_;
  side(j, false, CAngle3D(0, 75, -39.6), CAngle3D(0, 0, Rounded(1.0148 * s)),
       CAngle3D(0, Rounded(1.4915 * s), 0), CAngle3D(0, 0, a + Rounded(0.2409 * s)),
       CAngle3D(0, 0, 0.1165 * s));
  return ED_TRUE;
}

ErrorData CAcvWalk::generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  const double a = ani_->getKorvelAnkleOffset(), s = step_angle_;
  // The first step after a redirected walk uses the continuation values.
  const bool k = owner_ != nullptr && owner_->getContinuationFlag();
  const double sign = turn_angle_ >= 0.0 ? -1.0 : anchor_hip_ == "GHUR" ? -1.0 : 1.0;
  side(j, true, CAngle3D(57, 57.4, 61),
       CAngle3D(sign * 0.2 * turn_angle_, 0, Rounded(s * (k ? -0.0609 : -0.3651))),
       CAngle3D(0, Rounded(s * (k ? 0.4783 : 0.2869)), 0),
       CAngle3D(0, 0, a + Rounded(s * (k ? 0.7977 : 0.7386))), CAngle3D(0, 0, Rounded(0.0068 * s)));
  // The flag is used up here, so the owner's following steps take the regular factors again.
  if (owner_ != nullptr) owner_->setContinuationFlag(false);
  return ED_TRUE;
}

ErrorData CAcvWalk::generateEndKeyFreeLegPosture(std::vector<CKeyFrameJointData*>& j) {
  // The pelvis of the anchor side's end posture, then the moving leg onto
  // the target step.  Without a pelvis transformation there is nothing to
  // solve from.
  CAngle3D rotation;
  CVector3D shift;
  // The pelvis is solved from the entries already in j, so the anchor leg's end posture must have
  // been added before this call.
  if (calcPelvisTransformationUsingAnchor(anchor_link_, &j, rotation, shift) != ED_TRUE)
    return ED_FALSE;
  CAngle3D hip, knee, ankle;
  if (ani_->calcKorvelLegValues(target_.left, CVector3D(target_.ball), CVector3D(target_.heel),
                                rotation, shift, hip, knee, ankle, true, false, false) != ED_TRUE) {
    // The owner is told separately, because the ED_FALSE alone would not distinguish an
    // unreachable target from a missing pelvis solution.
    if (owner_ != nullptr) owner_->setInverseKinematicsFailed(true);
    return ED_FALSE;
  }
  side(j, false, CAngle3D(-25.2, 67.5, -43), hip, knee, ankle, CAngle3D());
  return ED_TRUE;
}

ErrorData CAcvWalk::getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool) {
  // There is no interpolator until initialize has built one, so a tick before that fails without
  // adding movements.
  if (interpolator_ == nullptr || ani_ == nullptr) return ED_FALSE;
  std::vector<CKeyFrameJointData*> joints;
  interpolator_->getValueAt(fraction(now), joints);
  appendMovements(joints, true, movements, false);
  // The interpolated entries belong to this call and are freed once the movements have been made
  // from them.
  for (CKeyFrameJointData* j : joints) delete j;
  return ED_TRUE;
}
