/*
 * Fills a trigger and an action template from a record or a text file, and on update turns the
 * template into a running action. setVHB and readVHB follow the same path: the trigger first, then
 * the time offset, then a new action of the given type that takes its own data. A time-index start
 * is also entered in the time manager. update builds another action from the template and hands
 * that to the behaviour manager, so the template stays with the behaviour.
 */
#include "misc/autonom/Behaviour.h"

#include "misc/autonom/Action.h"
#include "misc/autonom/AutonomCInterface.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/KeywordValues.h"
#include "misc/autonom/ObjectBehaviourManager.h"
#include "misc/autonom/ObjectTimeManager.h"

CBehaviour::~CBehaviour() { delete action_; }

void CBehaviour::takeAction(CAction* action) {
  // Handing back the held action must not delete it; another pointer passes into this object's
  // ownership and replaces the old one.
  if (action == action_) return;
  delete action_;
  action_ = action;
}

ErrorData CBehaviour::init() {
  fired_ = false;
  if (trigger_.isTimeIndex() && time_ != nullptr) time_->addTimeIndex(trigger_.getStartTime());
  return ED_TRUE;
}

ErrorData CBehaviour::getStartTime(CVHTime& time) const {
  if (!trigger_.isTimeIndex()) return ED_FAILED;
  time = trigger_.getStartTime();
  return ED_OK;
}

CVHTime CBehaviour::getApproxDuration() const {
  return action_ != nullptr ? action_->getApproxDuration() : CVHTime();
}

CAction* CBehaviour::generateAction(int type) const { return MakeAction(type, manager_); }

ErrorData CBehaviour::setVHB(const tAutonomBehaviour* record) {
  if (record == nullptr) return ED_FALSE;
  trigger_.setVHB(record);
  // The offset is added once, while the data is taken in, so setTimeOffset has to come before: a
  // start of 2 s with an offset of 10 s is stored as 12 s.
  trigger_.setStartTime(trigger_.getStartTime() + offset_);
  CAction* action = generateAction(record->action_type);
  if (action == nullptr) return ED_FALSE;
  // The previous template is destroyed here, so an ED_FALSE from the next step leaves the new
  // action in place, not the old one.
  takeAction(action);
  if (action_->setVHB(record) != ED_TRUE) return ED_FALSE;
  if (manager_ != nullptr) manager_->setEndOfBehaviour(false);
  fired_ = false;
  if (trigger_.isTimeIndex() && time_ != nullptr) time_->addTimeIndex(trigger_.getStartTime());
  return ED_TRUE;
}

ErrorData CBehaviour::readVHB(FILE* file) {
  if (trigger_.readVHB(file) != ED_TRUE) return ED_FALSE;
  trigger_.setStartTime(trigger_.getStartTime() + offset_);
  CActionType type;
  if (type.readP(file) != ED_TRUE) return ED_FALSE;
  CAction* action = generateAction(type.getValue());
  if (action == nullptr) return ED_FALSE;
  takeAction(action);
  // Action lines that do not read make no behaviour, even when the entry's
  // end follows them.
  if (action_->readVHB(file) != ED_TRUE) return ED_FALSE;
  // The action's reader may already have met the closing keyword, which the manager's flag tells;
  // reading it again would swallow a token of the next entry. The flag is cleared afterwards so
  // that it does not count for a later behaviour.
  const bool consumed = manager_ != nullptr && manager_->getEndOfBehaviour();
  if (!consumed && autonom_keyword::ReadTokenOrEnd(file) != "]Behaviour") return ED_FALSE;
  if (manager_ != nullptr) manager_->setEndOfBehaviour(false);
  fired_ = false;
  if (trigger_.isTimeIndex() && time_ != nullptr) time_->addTimeIndex(trigger_.getStartTime());
  return ED_TRUE;
}

ErrorData CBehaviour::writeData(FILE* file) const {
  trigger_.writeData(file);
  if (action_ != nullptr) action_->writeData(file);
  return ED_OK;
}

ErrorData CBehaviour::getCIData(tAutonomBehaviour* record) const {
  if (record == nullptr) return ED_FALSE;
  record->handle = const_cast<CBehaviour*>(this);
  trigger_.getCIData(record);
  if (action_ != nullptr) action_->getCIData(record);
  record->append = 0;
  return ED_TRUE;
}

ErrorData CBehaviour::update(const CVHTime& now, int) {
  if (!trigger_.isActive(now)) return ED_TRUE;
  if (action_ == nullptr) return ED_FALSE;
  CAction* action = generateAction(action_->getType().getValue());
  if (action == nullptr) return ED_FALSE;
  action->init(*action_);
  action->init(now, time_, nullptr);
  // The queue takes the copy with its pointer; without a manager there is nobody to hold it, so it
  // is deleted.
  if (manager_ != nullptr) {
    manager_->addAction(action, false, true, registered_);
  } else {
    delete action;
  }
  fired_ = true;
  if (manager_ != nullptr)
    if (CAutonomObjectManager* objects = manager_->getObjManager())
      objects->notify(MODE_TRIGGER_ACTIVATED);
  return ED_TRUE;
}
