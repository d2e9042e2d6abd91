/*
 * Plays the two halves of a turn on the spot. CAcvTurn computes two hip key frames from the angle
 * given to setAngle, which must be set before the frames are built, and on each tick derives the
 * pelvis rotation that keeps the anchor in place. CAcvEndTurn leaves the motion to the base class
 * and then puts the root back where it was.
 */
#include "misc/autonom/AcvTurn.h"

#include <cmath>

#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/RoundingFunctions.h"

CAcvTurn::CAcvTurn(CAction* owner, int edge, int end, const char* anchor, double first,
                   const char* first_anchor, const char* second_anchor)
    : CActivityKeyFrame(owner),
      first_(first),
      first_anchor_(first_anchor),
      second_anchor_(second_anchor) {
  type_ = ACTIVITY_TURN;
  ani_type_ = edge;
  start_posture_ = ASV_STANDING;
  end_posture_ = end;
  anchor_link_ = anchor;
  interpolation_type_ = 1;
  computed_key_frames_ = true;
  reporting_ = true;
  std_duration_.set(500, 0, 0, 0);
}

// The hips get opposite angles, and the returned frame passes to the caller.
CKeyFrame* CAcvTurn::frame(double time, const char* anchor, double half) const {
  std::vector<CKeyFrameJointData*> joints{newJointEntry("GHUR", CAngle3D(half, 0, 0)),
                                          newJointEntry("GHUL", CAngle3D(-half, 0, 0))};
  auto* f = new CKeyFrame;
  f->setAnchorLinkID(anchor);
  f->setTimeIndex(time);
  f->setJointDataVec(joints);
  return f;
}

ErrorData CAcvTurn::getPostureKeys(std::vector<CKeyFrame*>& frames, double) {
  frames.push_back(frame(first_, first_anchor_.c_str(), 0.0));
  // The sign of the turn is dropped: 30 and -30 degrees both give "GHUR" 15 and "GHUL" -15.
  frames.push_back(frame(1.0, second_anchor_.c_str(), 0.5 * std::fabs(turn_.getGz())));
  return ED_TRUE;
}

ErrorData CAcvTurn::initialize(const CVHTime& now) {
  // The anchor is saved around the base call, so whatever that call leaves in anchor_link_ does
  // not replace the one chosen in the constructor.
  const std::string own = anchor_link_;
  const ErrorData result = CActivityKeyFrame::initialize(now);
  anchor_link_ = own;
  return result;
}

ErrorData CAcvTurn::getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool) {
  if (interpolator_ == nullptr || ani_ == nullptr) return ED_FALSE;
  std::vector<CKeyFrameJointData*> joints;
  interpolator_->getValueAt(fraction(now), joints);
  appendMovements(joints, false, movements, false);
  CAngle3D rotation;
  CVector3D shift;
  // The rotation is solved from the joints of this same tick; without a solution only the joint
  // movements go out.
  if (calcPelvisTransformationUsingAnchor(anchor_link_, &joints, rotation, shift) == ED_TRUE) {
    if (!(gCirca(shift.x, 0.0, 1e-7) && gCirca(shift.y, 0.0, 1e-7) && gCirca(shift.z, 0.0, 1e-7))) {
      auto* t = new CMovement;  // the pelvis stays: a move by nothing
      t->link = "GHZ";
      t->translation_valid = true;
      t->relative = true;
      movements.push_back(t);
    }
    auto* r = new CMovement;
    r->link = "GHZ";
    r->rotation = true;
    r->angles = rotation;
    movements.push_back(r);
  }
  for (CKeyFrameJointData* j : joints) delete j;
  return ED_TRUE;
}

CAcvEndTurn::CAcvEndTurn(CAction* owner, int edge, int start, int duration_ms, const char* anchor)
    : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_TURN;
  ani_type_ = edge;
  start_posture_ = start;
  end_posture_ = ASV_STANDING;
  anchor_link_ = anchor;
  interpolation_type_ = 1;
  reporting_ = true;
  std_duration_.set(duration_ms, 0, 0, 0);
}

ErrorData CAcvEndTurn::getMovement(const CVHTime& now, std::vector<CMovement*>& movements,
                                   bool flag) {
  if (ani_ == nullptr) return ED_FALSE;
  // The position is read before the base class produces its movements and is appended after them
  // as an absolute translation, so it has the last word on the root. It is appended even when the
  // base call fails, and that result is still returned.
  const CVector3D position = ani_->getPosition();
  const ErrorData result = CActivityKeyFrame::getMovement(now, movements, flag);
  auto* back = new CMovement;
  back->link = "GHZ";
  back->translation_valid = true;
  back->relative = false;
  back->translation = position;
  movements.push_back(back);
  return result;
}
