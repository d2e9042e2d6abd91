/*
 * Turns the manikin on the spot by chaining activities, with the current posture as the state:
 * from STANDING a start-turn is begun, and from a start-turn posture the matching end-turn. Each
 * act call starts at most one activity or posture move and then waits for it. calcTargetData works
 * out the angle, the heading and the side, and step_prepared_ tells whether that result still
 * holds. The action ends once the manager reports that the manikin has the wanted heading. Targets
 * may be points or environment objects, which are resolved when they are read.
 */
#include "misc/autonom/ActionTurn.h"

#include <cstring>

#include "base/str.h"
#include "misc/anthro/kaeutils.h"
#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/AcvEndTurnLeft.h"
#include "misc/autonom/AcvEndTurnRight.h"
#include "misc/autonom/AcvStartTurnLeft.h"
#include "misc/autonom/AcvStartTurnRight.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/RoundingFunctions.h"

namespace {
constexpr int kStartTurnLeft = 43, kStartTurnRight = 44;
}  // namespace

CActionTurn::CActionTurn(CObjectBehaviourManager* manager) : CAction(ACTION_TURN, manager) {}

CVHTime CActionTurn::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

void CActionTurn::setObjectName(const char* name) {
  // Null gives an empty name. strnlen stops at 511, so a longer name is cut and never scanned to
  // its end.
  object_name_ = name != nullptr ? std::string(name, strnlen(name, 511)) : std::string();
}

ErrorData CActionTurn::getObjectPosition(const char* name, int id) {
  CEnvObject* object = getTopologyObject(name, id);
  if (object == nullptr || ani_ == nullptr) return ED_FALSE;
  CVector3D heading;
  switch (object->getType()) {
    case EOT_LADDER:
    case EOT_STAIRS: {
      const auto* ranks = static_cast<CBaseStepBasedObj*>(object);
      // The course vector serves twice: it is the heading to take, and stepping back along it by
      // one rank distance gives the point to turn at.
      heading = ranks->getNormalizedCourseVector();
      target_position_ =
          CVector3D(object->getTranslation()) - heading * ranks->getRanksTranslationFactor();
      break;
    }
    case EOT_SEAT:
      target_position_ = object->getTranslation();
      heading = static_cast<CBaseSeat*>(object)->getNormalizedSitOnOrientation();
      break;
    case EOT_STEP:
      target_position_ = object->getTranslation();
      heading = static_cast<CBaseRanks*>(object)->getDownCourse();
      break;
    default:
      // Target and heading are still untouched here, so a refused object leaves the earlier ones
      // in place.
      state_ = AA_TERMINATED;
      return ED_FALSE;
  }
  // The target is lifted or lowered to the height of the GHZ joint, whichever kind of object it
  // came from.
  target_position_.z = ani_->getKorvelAbsJointPosition("GHZ").z;
  target_heading_ = heading;
  return ED_TRUE;
}

ErrorData CActionTurn::act(const CVHTime& now) {
  act_time_ = now;
  if (ani_ == nullptr || manager_ == nullptr) return ED_FALSE;
  if (checkInverseKinematic(ik_failed_) != ED_TRUE) return ED_FALSE;
  if (!step_prepared_) {
    const CVector3D p = ani_->getPosition();
    // With the target under the manikin there is no direction to turn to, so the action ends. A
    // target at x 1000 and a manikin at x 1000.05 count as the same place in x. A set
    // heading_flag_ skips this test, as the heading is then not taken from the point alone.
    if (gCirca(p.x, target_position_.x, 0.1) && gCirca(p.y, target_position_.y, 0.1) &&
        !heading_flag_) {
      state_ = AA_TERMINATED;
      return ED_TRUE;
    }
    if (calcTargetData() != ED_TRUE) return ED_FALSE;
    // A move into STANDING was queued: wait for it (a second one would
    // only be queued behind it).
    if (state_ == AA_WAITING) return ED_TRUE;
  }
  if (!checkPosture()) return ED_TRUE;
  return doStep();
}

ErrorData CActionTurn::checkInverseKinematic(bool flag) {
  if (!flag) return ED_TRUE;
  ReturnToLastDefinedPosture(*this, act_time_, 1.0, false);
  // Cleared so that one failure causes one return to the last posture.
  ik_failed_ = false;
  state_ = AA_TERMINATED;
  return ED_FALSE;
}

ErrorData CActionTurn::calcTargetData() {
  if (heading_values_)
    calcHeadingValues(target_position_, turn_angle_, target_heading_, side_);
  else
    calcHeadingValues(target_position_, turn_angle_, target_heading_, heading_flag_, false);
  // A turn started on its own adopts the heading just computed. One with a father keeps the
  // heading it was given, because doStep restores target_heading_ from this field before each new
  // start-turn.
  if (father_ == nullptr) requested_heading_ = target_heading_;
  if (manager_->headingFor(target_heading_)) {
    state_ = AA_TERMINATED;
    // ED_FALSE makes act stop here, although the action has simply reached its goal; the state
    // tells the two apart.
    return ED_FALSE;
  }
  if (ani_->getCurrentPosture().getValue() == ASV_STANDING) {
    // The sign of the angle picks the side: 30 degrees turns left, -30 right, and exactly 0 counts
    // as left.
    turn_left_ = turn_angle_.getGz() >= 0.0;
    step_prepared_ = true;
  } else {
    QueueMoveIntoPosture(*this, act_time_, ASV_STANDING, speed_, special_posture_);
    step_prepared_ = false;
  }
  return ED_TRUE;
}

bool CActionTurn::checkPosture() {
  const int p = ani_->getCurrentPosture().getValue();
  if (p == ASV_STANDING || p == kStartTurnLeft || p == kStartTurnRight) return true;
  // position_change_ is set by a walk that is being continued; such a turn goes back to the last
  // defined posture instead of queuing a move into STANDING.
  if (position_change_)
    ReturnToLastDefinedPosture(*this, act_time_, speed_, true);
  else
    QueueMoveIntoPosture(*this, act_time_, ASV_STANDING, speed_, special_posture_);
  return false;
}

ErrorData CActionTurn::doStep() {
  switch (ani_->getCurrentPosture().getValue()) {
    case kStartTurnLeft:
      return generateAcv(ASE_END_TURN_LEFT);
    case kStartTurnRight:
      return generateAcv(ASE_END_TURN_RIGHT);
    case ASV_STANDING:
      // calcHeadingValues overwrites target_heading_ with the heading of a single step, so the
      // full request is put back before the next step is worked out.
      target_heading_ = requested_heading_;
      if (father_ != nullptr)
        calcHeadingValues(target_position_, turn_angle_, target_heading_, heading_flag_, false);
      else
        step_prepared_ = false;
      if (manager_->headingFor(target_heading_)) {
        state_ = AA_TERMINATED;
        step_prepared_ = false;
        return ED_TRUE;
      }
      return generateAcv(turn_left_ ? 28 : 29);
    default:
      return ED_FALSE;
  }
}

ErrorData CActionTurn::generateAcv(CAniStateEdgeType edge) {
  CActivityKeyFrame* activity = nullptr;
  switch (edge.getValue()) {
    case 28:
    case 29: {
      CAcvTurn* start = edge.getValue() == 28 ? static_cast<CAcvTurn*>(new CAcvStartTurnLeft(this))
                                              : new CAcvStartTurnRight(this);
      // Angle and heading go to the start-turn only; the end-turn activities are given neither.
      start->setAngle(turn_angle_);
      start->setTargetHeading(target_heading_);
      activity = start;
      break;
    }
    case ASE_END_TURN_LEFT:
      activity = new CAcvEndTurnLeft(this);
      break;
    case ASE_END_TURN_RIGHT:
      activity = new CAcvEndTurnRight(this);
      break;
    default:
      return ED_FALSE;
  }
  activity->setSpeed(speed_);
  activity->setSpecialPosture(special_posture_);
  initAcv(activity, act_time_);
  setDependencyOnActivity(addActivity(activity));
  return ED_TRUE;
}

ErrorData CActionTurn::initData(const CAction& other) {
  const auto& o = static_cast<const CActionTurn&>(other);
  target_position_ = o.target_position_;
  target_heading_ = o.target_heading_;
  requested_heading_ = o.target_heading_;
  geom_move_ = o.geom_move_;
  position_change_ = o.position_change_;
  heading_values_ = o.heading_values_;
  special_posture_ = o.special_posture_;
  return ED_TRUE;
}

ErrorData CActionTurn::getCIDataOwn(tAutonomBehaviour* record) const {
  tAutonomTurnData& d = record->data.turn;
  d.option = record_value_;
  // The test is on object_name_text_ because object_name_ starts out as "UNDEFINED_NAME" and so is
  // not empty when no object was named.
  if (object_name_text_.empty()) {
    d.target_position[0] = target_position_.x;
    d.target_position[1] = target_position_.y;
    d.target_position[2] = target_position_.z;
    d.target_name = nullptr;
    return ED_TRUE;
  }
  d.target_position[0] = d.target_position[1] = d.target_position[2] = 0.0;
  d.target_name = StrNewF2(object_name_text_.c_str(), __FILE__, __LINE__);
  return d.target_name != nullptr ? ED_TRUE : ED_FALSE;
}

ErrorData CActionTurn::setVHBOwn(const tAutonomBehaviour* record) {
  const tAutonomTurnData& d = record->data.turn;
  record_value_ = d.option;
  if (d.target_name != nullptr) {
    // Looked up before the name is stored: if it fails, the earlier name and geom_move_ stay,
    // though the option has already been taken over.
    if (getObjectPosition(d.target_name, 0) != ED_TRUE) return ED_FALSE;
    object_name_text_ = d.target_name;
    geom_move_ = true;
    return ED_TRUE;
  }
  target_position_ = CVector3D(d.target_position[0], d.target_position[1], d.target_position[2]);
  object_name_text_.clear();
  geom_move_ = false;
  return ED_TRUE;
}

void CActionTurn::writeOwn(FILE* file) const {
  // A target that was read by id has no name text, so it is written as the point it resolved to,
  // with one decimal: 12.34 becomes 12.3.
  if (object_name_text_.empty())
    std::fprintf(file, "TargetPosition\t%.1f %.1f %.1f\n", target_position_.x, target_position_.y,
                 target_position_.z);
  else
    std::fprintf(file, "TargetName\t%s\n", object_name_text_.c_str());
}

ErrorData CActionTurn::readOwn(FILE* file) {
  using autonom_keyword::ReadTokenOrEnd;
  const std::string token = ReadTokenOrEnd(file);
  if (token == "TargetPosition") {
    CVector3D p;
    if (!autonom_keyword::ReadNumber(file, p.x) || !autonom_keyword::ReadNumber(file, p.y) ||
        !autonom_keyword::ReadNumber(file, p.z))
      return ED_FALSE;
    target_position_ = p;
    object_name_text_.clear();
    geom_move_ = false;
  } else if (token == "TargetName") {
    const std::string name = ReadTokenOrEnd(file);
    if (name.empty() || getObjectPosition(name.c_str(), 0) != ED_TRUE) return ED_FALSE;
    setObjectName(name.c_str());
    object_name_text_ = object_name_;
    geom_move_ = true;
  } else if (token == "TargetID") {
    const int id = gReadINT(file);
    if (getObjectPosition(nullptr, id) != ED_TRUE) return ED_FALSE;
    target_id_ = id;
    object_name_text_.clear();
    geom_move_ = true;
  } else {
    return ED_FALSE;
  }
  // One token beyond the target is consumed, and the end of the file in its place is an error. If
  // it is the closing mark of the entry, the manager has to be told, since the mark is gone from
  // the stream; other tokens are dropped.
  const std::string next = ReadTokenOrEnd(file);
  if (next.empty()) return ED_FALSE;
  if (next == "]Behaviour" && manager_ != nullptr) manager_->setEndOfBehaviour(true);
  return ED_TRUE;
}
