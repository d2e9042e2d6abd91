/*
 * Carries the manikin toward a target posture by asking the behaviour manager for a shortest path
 * anew for each edge and starting just the activity of the first one. The action then depends on
 * that activity, so a later act searches again from wherever it led. Two free functions serve
 * other actions as well: one drops a running action back to its last posture, the other queues
 * such a move for a father action. The remaining methods carry the target through copies, records
 * and the behaviour file.
 */
#include "misc/autonom/ActionMoveIntoPosture.h"

#include <cstring>

#include "base/str.h"
#include "misc/anthro/kaeutils.h"
#include "misc/autonom/AcvReturnToLastDefinedPosture.h"
#include "misc/autonom/AniStateEdge.h"
#include "misc/autonom/AniStatePath.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"

void ReturnToLastDefinedPosture(CAction& action, const CVHTime& now, double speed, bool wait) {
  CObjectAnimationManager* ani = action.getObjAniManager();
  if (ani == nullptr) return;
  ani->setActionState(AA_WAITING);  // the animation status 2, "finished"
  ani->setLastDefinedPosture(action.getLastPosture());
  // The current posture is read back from the last defined one, so the line above has to come
  // first; afterwards both hold the action's last posture.
  ani->setCurrentPosture(ani->getLastDefinedPosture());
  auto* back = new CAcvReturnToLastDefinedPosture(&action);
  back->setSpeed(speed);
  action.initAcv(back, now);
  const int id = action.addActivity(back);
  if (wait) action.setDependencyOnActivity(id);
}

void QueueMoveIntoPosture(CAction& father, const CVHTime& now, CAniStateVertexType posture,
                          double speed, CAniStateVertexType posture_type) {
  CObjectBehaviourManager* manager = father.getObjBehManager();
  if (manager == nullptr) return;
  auto* move = new CActionMoveIntoPosture(manager);
  move->setTargetPosture(posture);
  // Type 0 stands for no posture type and leaves the move's own default in place.
  if (posture_type.getValue() != 0) move->setPostureType(posture_type);
  move->setSpeed(speed);
  move->init(now, father.getObjTimeManager(), &father);
  father.setDependencyOnAction(manager->addAction(move, true, true, false));
}

CActionMoveIntoPosture::CActionMoveIntoPosture(CObjectBehaviourManager* manager)
    : CAction(ACTION_MOVE_INTO_POSTURE, manager) {}

CVHTime CActionMoveIntoPosture::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

ErrorData CActionMoveIntoPosture::act(const CVHTime& now) {
  if (manager_ == nullptr || ani_ == nullptr) return ED_FALSE;
  if (manager_->getStopCollisionFlag() != 0) {
    // The flag is cleared before falling back, so unless it is set again the next act takes up the
    // path search. The return activity is started without a dependency on it.
    manager_->setStopCollisionFlag(0);
    ReturnToLastDefinedPosture(*this, now, speed_, false);
    ik_failed_ = false;
    ani_->setInverseKinematicsFailed(false);
    return ED_TRUE;
  }
  CAniStatePath* path = nullptr;
  if (manager_->getShortestPathTo(target_posture_, path) != ED_TRUE || path == nullptr) {
    state_ = AA_ABORTED;
    return ED_FALSE;
  }
  if (path->edgeList.empty()) {
    state_ = AA_TERMINATED;
    return ED_TRUE;
  }
  CActivity* activity = path->edgeList.front()->getActivity();
  if (activity == nullptr) {
    state_ = AA_TERMINATED;
    return ED_FALSE;
  }
  // The activity comes from the graph edge and is not created here, so everything specific to this
  // move is set on it before initAcv and addActivity.
  activity->setAction(this);
  activity->setSpeed(speed_);
  activity->setPelvisAnchor(pelvis_anchor_);
  activity->setAchnorID(target_anchor_);
  if (posture_type_flag_) activity->setPostureType(posture_type_);
  initAcv(activity, now);
  setDependencyOnActivity(addActivity(activity));
  return ED_TRUE;
}

ErrorData CActionMoveIntoPosture::initData(const CAction& other) {
  const auto& o = static_cast<const CActionMoveIntoPosture&>(other);
  target_posture_ = o.target_posture_;
  posture_type_ = o.posture_type_;
  posture_type_flag_ = o.posture_type_flag_;
  special_posture_ = o.special_posture_;
  return ED_TRUE;
}

ErrorData CActionMoveIntoPosture::getCIDataOwn(tAutonomBehaviour* record) const {
  tAutonomMoveIntoPostureData& d = record->data.move_into_posture;
  // An empty name goes into the record as null, and setVHBOwn turns null back into an empty name.
  d.text = target_name_.empty() ? nullptr : StrNewF2(target_name_.c_str(), __FILE__, __LINE__);
  d.target_posture = target_posture_.getValue();
  d.posture_type = posture_type_.getValue();
  return ED_TRUE;
}

ErrorData CActionMoveIntoPosture::setVHBOwn(const tAutonomBehaviour* record) {
  const tAutonomMoveIntoPostureData& d = record->data.move_into_posture;
  // A target the behaviour file cannot name would make a saved list
  // unreadable: only 0 and the postures with a keyword are taken.
  if (d.target_posture != 0 && CAniStateVertexType::keyword(d.target_posture) == nullptr)
    return ED_FALSE;
  target_posture_ = d.target_posture;
  // strnlen bounds the read: of a text with 600 characters the first 511 are kept.
  target_name_ = d.text != nullptr ? std::string(d.text, strnlen(d.text, 511)) : std::string();
  posture_type_ = d.posture_type;
  return ED_TRUE;
}

void CActionMoveIntoPosture::writeOwn(FILE* file) const {
  std::fprintf(file, "TargetPosture\t");
  target_posture_.writeData(file);
}

// One token is read ahead: after an optional name pair, token holds the next word, which may be
// the posture key or already the end of the entry.
ErrorData CActionMoveIntoPosture::readOwn(FILE* file) {
  std::string token = autonom_keyword::ReadTokenOrEnd(file);
  if (token.empty()) return ED_FALSE;
  if (token == "TargetName") {
    target_name_ = autonom_keyword::ReadTokenOrEnd(file);
    token = autonom_keyword::ReadTokenOrEnd(file);
    if (target_name_.empty() || token.empty()) return ED_FALSE;
  }
  if (token == "TargetPosture") {
    target_posture_.read(file);
  } else if (token == "]Behaviour" && manager_ != nullptr) {
    // The entry's end was read already: the behaviour reader must not
    // look for it again.
    manager_->setEndOfBehaviour(true);
  }
  return ED_TRUE;
}
