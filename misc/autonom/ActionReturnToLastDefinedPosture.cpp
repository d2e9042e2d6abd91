/*
 * Brings the manikin back in up to two stages, with standard_posture_ telling act which comes
 * next: first the shared fall-back with an awaited return activity, then a queued move to
 * STANDING. The test for matching postures comes before both, so the second stage runs just when
 * they differ again after the first.
 */
#include "misc/autonom/ActionReturnToLastDefinedPosture.h"

#include "misc/autonom/ActionMoveIntoPosture.h"
#include "misc/autonom/AcvReturnToLastDefinedPosture.h"
#include "misc/autonom/ObjectAnimationManager.h"
#include "misc/autonom/ObjectBehaviourManager.h"

CActionReturnToLastDefinedPosture::CActionReturnToLastDefinedPosture(
    CObjectBehaviourManager* manager)
    : CAction(ACTION_RETURN_TO_LAST_DEFINED_POSTURE, manager) {}

CVHTime CActionReturnToLastDefinedPosture::getApproxDuration() const {
  CVHTime d;
  d.set(2000, 0, 0, 0);
  return d;
}

ErrorData CActionReturnToLastDefinedPosture::act(const CVHTime& now) {
  if (ani_ == nullptr) return ED_FALSE;
  const CAniStateVertexType current = ani_->getCurrentPosture();
  if (ani_->getLastDefinedPosture() == current || current.getValue() == ASV_STANDING) {
    state_ = AA_TERMINATED;
    return ED_TRUE;
  }
  if (!standard_posture_) {
    ReturnToLastDefinedPosture(*this, now, speed_, true);
    standard_posture_ = true;
    return ED_TRUE;
  }
  ani_->setActionState(AA_WAITING);
  ani_->setLastDefinedPosture(getLastPosture());
  ani_->setCurrentPosture(ani_->getLastDefinedPosture());
  if (manager_ != nullptr) {
    auto* move = new CActionMoveIntoPosture(manager_);
    move->setTargetPosture(ASV_STANDING);
    move->setPelvisAnchor(true);
    move->setSpeed(speed_);
    move->init(now, time_, this);
    // The returned id is not used: the action ends here and does not wait for the move.
    manager_->addAction(move, true, true, false);
  }
  state_ = AA_TERMINATED;
  return ED_TRUE;
}
