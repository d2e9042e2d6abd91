/*
 * Seats the manikin in stages spread over several acts: resolve the seat, stand up, correct the
 * position, walk, turn, plan the right foot, sit down and, on request, shift the H-point onto the
 * seat. An act starts at most one activity or sub-action, makes this action depend on it and
 * returns; member flags record finished stages, so the next act goes on from there. checkPosition
 * and updateFootSteps compute the targets for these stages, both through approachDistance. Copies,
 * records and the file carry the seat and its options but not the progress.
 */
#include "misc/autonom/ActionSitOn.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/str.h"
#include "misc/anthro/kaeutils.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/ActionTurn.h"
#include "misc/autonom/ActionWalk.h"
#include "misc/autonom/AcvSitDown.h"
#include "misc/autonom/AcvTranslate.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/RoundingFunctions.h"

namespace {
const char kUndefinedName[] = "UNDEFINED_NAME";

// Null becomes an empty string, and of a longer text the first 511 characters are kept, which also
// bounds the read.
std::string Clipped(const char* text) {
  return text != nullptr ? std::string(text, strnlen(text, 511)) : std::string();
}
}  // namespace

CActionSitOn::CActionSitOn(CObjectBehaviourManager* manager) : CAction(ACTION_SIT_ON, manager) {}

CVHTime CActionSitOn::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

void CActionSitOn::setTargetName(const char* name) { target_name_ = Clipped(name); }

CEnvObject* CActionSitOn::getTopoObject() const {
  if (target_name_ == kUndefinedName) return getTopologyObject(nullptr, target_id_);
  return getTopologyObject(target_name_.c_str(), target_id_);
}

ErrorData CActionSitOn::getObjectData(CEnvObject* object) {
  if (object == nullptr) return ED_FALSE;
  if (object->getType() != EOT_SEAT) {
    // Another kind of object ends the action but still returns ED_TRUE, so the caller has to look
    // at state_ as well as at the result.
    state_ = AA_TERMINATED;
    return ED_TRUE;
  }
  const auto* seat = static_cast<CBaseSeat*>(object);
  object_position_ = seat->getTranslation();
  orientation_ = seat->getNormalizedSitOnOrientation();
  const CBaseFloor* floor = seat->getBaseFloor();
  start_floor_level_ = floor != nullptr ? floor->getFloorLevel() : 0.0;
  extern_init_ = false;
  return ED_TRUE;
}

// Tells how far in front of the seat the foot belongs, with the thigh as hypotenuse over the
// height difference d. Thigh 500, lower leg 400, foot 80, seat height 780, floor 0 and o.z = 0
// give d = 300, r = 160000 and a root of 400; with o.x = 20, f is 420. If d exceeds the thigh
// there is no solution, and ED_FALSE is returned before the root is taken.
ErrorData CActionSitOn::approachDistance(const CVector3D& seat, double floor, double& f) {
  double thigh = 0.0, lower = 0.0, foot = 0.0;
  CVector3D o;
  if (ani_->getKorvelLeftThighLength(thigh) != ED_OK ||
      ani_->getKorvelLeftLowerLegLength(lower) != ED_OK ||
      ani_->getKorvelLeftFootHeight(foot) != ED_OK || ani_->getKorvelHPointGHZOffset(o) != ED_OK)
    return ED_FALSE;
  // The vertical distance between the knee and the H-point.
  const double d = std::fabs(seat.z - (foot + lower) - floor) + o.z;
  const double r = thigh * thigh - d * d;
  if (r < 0.0) return ED_FALSE;
  f = std::sqrt(r) + o.x;
  return ED_TRUE;
}

ErrorData CActionSitOn::checkPosition() {
  if (ani_ == nullptr) return ED_FALSE;
  double leg = 0.0;
  if (ani_->getKorvelLeftLegLength(leg) != ED_OK) return ED_FALSE;
  pelvis_target_ = object_position_;
  // Seat data set from outside may name no object: nothing is changed.
  CEnvObject* object = getTopoObject();
  if (object == nullptr || object->getType() != EOT_SEAT) return ED_FALSE;
  // The seat's floor is set first, because the floor level read below should belong to it.
  ani_->setFloor(static_cast<CBaseSeat*>(object)->getBaseFloor());
  double f = 0.0;
  if (approachDistance(object_position_, ani_->getFloorLevel(), f) != ED_TRUE) return ED_FALSE;
  approach_ = object_position_ + orientation_ * f;
  // Heights are zeroed on both sides, so the comparison below is horizontal, with a tolerance of
  // 10 per axis.
  approach_.z = 0.0;
  CVector3D p = ani_->getPosition();
  p.z = 0.0;
  if (gCirca(p.x, approach_.x, 10.0) && gCirca(p.y, approach_.y, 10.0) &&
      gCirca(p.z, approach_.z, 10.0)) {
    check_position_ = false;
    return ED_TRUE;
  }
  lift_target_ = ani_->getPosition();
  // x and y stay; with a floor level of 100 and a start level of 0 the target lies 100 lower.
  lift_target_.z -= ani_->getFloorLevel() - start_floor_level_;
  // The flag doubles as the answer: true asks act to start the translation, false means the
  // position already fits.
  check_position_ = true;
  return ED_TRUE;
}

ErrorData CActionSitOn::updateFootSteps() {
  if (ani_ == nullptr) return ED_FALSE;
  double heel = 0.0, ball = 0.0, hip = 0.0;
  if (ani_->getKorvelFootInfos(heel, ball, hip) != ED_OK) return ED_FALSE;
  foot_steps_.clear();
  pelvis_target_ = object_position_;
  const double floor = ani_->getFloorLevel();
  double f = 0.0;
  if (approachDistance(pelvis_target_, floor, f) != ED_TRUE) return ED_FALSE;
  CVector3D p = pelvis_target_ + orientation_ * f;
  p.z = floor;
  // Up crossed with the sitting direction points to the left, so subtracting hip gives the right
  // foot. For direction (1, 0, 0) side is (0, 1, 0), and a hip of 90 puts q 90 towards negative y.
  CVector3D side = CVector3D(0, 0, 1) | orientation_;
  side.normalize();
  const CVector3D q = p - side * hip;
  CFootStep step;
  step.ball = q + orientation_ * ball;
  step.heel = q - orientation_ * heel;
  step.up = CVector3D(0, 0, 1);
  step.heading = orientation_;
  step.left = false;
  step.length = 0.0;
  foot_steps_.push_back(step);
  foot_steps_placed_ = true;
  return ED_TRUE;
}

// init gets this action as father, and the id from addAction makes it wait for the sub-action.
void CActionSitOn::queue(CAction* sub, const CVHTime& now) {
  sub->setSpeed(speed_);
  sub->init(now, time_, this);
  setDependencyOnAction(manager_->addAction(sub, true, true, false));
}

ErrorData CActionSitOn::act(const CVHTime& now) {
  if (ani_ == nullptr || manager_ == nullptr) return ED_FALSE;
  if (!seat_resolved_) {
    if (!extern_init_) {
      CEnvObject* object = getTopoObject();
      if (object == nullptr) {
        state_ = AA_TERMINATED;
        return ED_TRUE;
      }
      if (getObjectData(object) != ED_TRUE) return ED_FALSE;
      if (state_ == AA_TERMINATED) return ED_TRUE;
    }
    // Set before the move is queued, so the act after standing up goes on with the approach.
    seat_resolved_ = true;
    if (ani_->getCurrentPosture().getValue() != ASV_STANDING) {
      QueueMoveIntoPosture(*this, now, ASV_STANDING, speed_);
      return ED_TRUE;
    }
  }
  if (!approach_done_) {
    if (check_position_) {
      // checkPosition also computes approach_ and pelvis_target_, which the walk and the turn use.
      if (checkPosition() != ED_TRUE) return ED_FALSE;
      if (check_position_) {
        auto* lift = new CAcvTranslate(this);
        lift->setTargetPosition(lift_target_);
        lift->setBeamFactor(true);
        initAcv(lift, now);
        setDependencyOnActivity(addActivity(lift));
        // Cleared so that the translation is done once and the next act moves on to the walk.
        check_position_ = false;
        return ED_TRUE;
      }
    }
    if (!walk_started_) {
      current_position_ = ani_->getPosition();
      ani_->resetFloorLevelUpToDate();
      const double floor = ani_->getFloorLevel();
      // Equal heights make the length below a horizontal distance.
      current_position_.z = approach_.z = floor;
      // Set whether or not a walk follows, so the distance is measured a single time; 5.0 or less
      // needs no walk.
      walk_started_ = true;
      if ((current_position_ - approach_).length() > 5.0) {
        auto* walk = new CActionWalk(manager_);
        walk->setTargetPositionVec(approach_);
        queue(walk, now);
        return ED_TRUE;
      }
    }
    // This stage has no flag of its own: the heading is tested again after a turn, and one that
    // falls short is followed by another.
    if (!manager_->headingFor(orientation_)) {
      auto* turn = new CActionTurn(manager_);
      turn->setTargetPosition(pelvis_target_);
      turn->setTargetHeading(orientation_);
      turn->setHeadingFlag(true);
      queue(turn, now);
      return ED_TRUE;
    }
    if (!foot_steps_placed_ && updateFootSteps() != ED_TRUE) return ED_FALSE;
    approach_done_ = true;
  }
  if (ani_->getCurrentPosture().getValue() != ASV_SITTING) {
    CAngle3D r = ani_->getRotation();
    if (r.getGy() != 0.0) ani_->setKorvelRotation(CAngle3D(r.getGx(), 0.0, r.getGz()));
    CAcvSitDown* sit = new CAcvSitDown(this);
    if (!foot_steps_.empty()) {
      const CFootStep& step = foot_steps_.front();
      CVector3D heel;
      ani_->getKorvelRefPointPos("AUTONOM_RP_RIGHT_HEEL", heel);
      const CVector3D target = step.heel;
      // The right heel is put on the planned step before the sitting activity is initialized.
      if (!(heel == target))
        ani_->moveKorvelJoint("AUTONOM_RP_RIGHT_HEEL", target);
      sit->setTargetFootStep(step);
    }
    sit->setPelvisPos(pelvis_target_);
    sit->setPelvisOrientation(CAngle3D(orientation_.x, orientation_.y, orientation_.z));
    sit->setSpeed(speed_);
    sit->useHPointPosition(use_hpoint_);
    initAcv(sit, now);
    setDependencyOnActivity(addActivity(sit));
    return ED_TRUE;
  }
  if (!use_hpoint_) {
    state_ = AA_TERMINATED;
    return ED_TRUE;
  }
  CAngle3D r = ani_->getRotation();
  if (r.getGy() != 0.0) ani_->setKorvelRotation(CAngle3D(r.getGx(), 0.0, r.getGz()));
  CVector3D h;
  ani_->getKorvelHPointPos(h);
  // The error is measured at the H-point but corrected at the position. An H-point at (10, 0, 520)
  // over a seat at (0, 0, 500) deviates by (10, 0, 20), about 22.4, so a position of (0, 0, 900)
  // gets the target (-10, 0, 880). The next act measures again, and shifts repeat until 5.0 or
  // less remains.
  const CVector3D deviation = h - object_position_;
  if (deviation.length() > 5.0) {
    pelvis_target_ = ani_->getPosition() - deviation;
    auto* shift = new CAcvTranslate(this);
    shift->setTargetPosition(pelvis_target_);
    shift->setBeamFactor(true);
    initAcv(shift, now);
    setDependencyOnActivity(addActivity(shift));
    return ED_TRUE;
  }
  state_ = AA_TERMINATED;
  return ED_TRUE;
}

// The progress flags and foot steps are left out, so a new copy goes through the stages itself.
ErrorData CActionSitOn::initData(const CAction& other) {
  const auto& o = static_cast<const CActionSitOn&>(other);
  target_name_ = o.target_name_;
  target_id_ = o.target_id_;
  object_position_ = o.object_position_;
  orientation_ = o.orientation_;
  extern_init_ = o.extern_init_;
  start_floor_level_ = o.start_floor_level_;
  use_hpoint_ = o.use_hpoint_;
  return ED_TRUE;
}

ErrorData CActionSitOn::getCIDataOwn(tAutonomBehaviour* record) const {
  tAutonomSitOnData& d = record->data.sit_on;
  d.use_h_point = use_hpoint_ ? 1 : 0;
  d.seat_name = StrNewF2(target_name_.c_str(), __FILE__, __LINE__);
  return d.seat_name != nullptr ? ED_TRUE : ED_FALSE;
}

ErrorData CActionSitOn::setVHBOwn(const tAutonomBehaviour* record) {
  const tAutonomSitOnData& d = record->data.sit_on;
  use_hpoint_ = d.use_h_point == 1;
  // A null name keeps the target set before.
  if (d.seat_name != nullptr) setTargetName(d.seat_name);
  return ED_TRUE;
}

void CActionSitOn::writeOwn(FILE* file) const {
  std::fprintf(file, "UseHPoint\t%s\n", use_hpoint_ ? "TRUE" : "FALSE");
  std::fprintf(file, "TargetName\t%s\n", autonom_keyword::WrittenName(target_name_));
}

ErrorData CActionSitOn::readOwn(FILE* file) {
  using autonom_keyword::ReadTokenOrEnd;
  std::string token = ReadTokenOrEnd(file);
  if (token == "UseHPoint") {
    const std::string value = ReadTokenOrEnd(file);
    if (value == "true" || value == "TRUE")
      use_hpoint_ = true;
    else if (value == "false" || value == "FALSE")
      use_hpoint_ = false;
    else
      return ED_FALSE;
    token = ReadTokenOrEnd(file);
  } else {
    // The key is optional; without it the token already read is taken as the target key.
    use_hpoint_ = false;
  }
  if (token == "TargetName") {
    const std::string name = ReadTokenOrEnd(file);
    if (name.empty()) return ED_FALSE;
    setTargetName(autonom_keyword::NameRead(name).c_str());
  } else if (token == "TargetID") {
    const std::string number = ReadTokenOrEnd(file);
    char* end = nullptr;
    const long id = std::strtol(number.c_str(), &end, 10);
    if (number.empty() || *end != '\0' || id < INT_MIN || id > INT_MAX) return ED_FALSE;
    target_id_ = static_cast<int>(id);
    target_name_ = kUndefinedName;
  } else {
    return ED_FALSE;
  }
  // Makes act look the seat up by the target just read, even if seat data had been set from
  // outside.
  extern_init_ = false;
  return ED_TRUE;
}
