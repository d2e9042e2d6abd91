// A behaviour: a trigger and the template of the action it starts.  When the
// clock reaches the trigger's start time, a fresh copy of the template joins
// the behaviour manager's action queue.
#ifndef KORVEL_MISC_AUTONOM_BEHAVIOUR_H
#define KORVEL_MISC_AUTONOM_BEHAVIOUR_H

#include <cstdio>

#include "misc/autonom/Trigger.h"

class CAction;
class CObjectBehaviourManager;
class CObjectTimeManager;
struct tAutonomBehaviour;

class CBehaviour {
 public:
  CBehaviour(CObjectBehaviourManager* manager, CObjectTimeManager* time)
      : manager_(manager), time_(time) {}
  ~CBehaviour();
  CBehaviour(const CBehaviour&) = delete;
  CBehaviour& operator=(const CBehaviour&) = delete;

  // Clears the fired flag and registers a time-index start time; ED_TRUE.
  ErrorData init();
  // ED_OK with the start time of a time-index trigger, else ED_FAILED and
  // the time untouched.
  ErrorData getStartTime(CVHTime& time) const;
  ErrorData setTimeOffset(const CVHTime& offset) {
    offset_ = offset;
    return ED_OK;
  }
  CVHTime getApproxDuration() const;
  // A new action of the type, or null.
  CAction* generateAction(int type) const;

  ErrorData setVHB(const tAutonomBehaviour* record);  // ED_TRUE or ED_FALSE
  ErrorData readVHB(FILE* file);                      // ED_TRUE or ED_FALSE
  ErrorData writeData(FILE* file) const;              // ED_OK
  ErrorData getCIData(tAutonomBehaviour* record) const;
  // Starts a copy of the action when the trigger is active at `now`;
  // ED_FALSE when no action could be made, else ED_TRUE.
  ErrorData update(const CVHTime& now, int position);

  CTrigger& getTrigger() { return trigger_; }
  const CTrigger& getTrigger() const { return trigger_; }
  CAction* getAction() const { return action_; }
  CObjectBehaviourManager* getManager() const { return manager_; }
  bool getFired() const { return fired_; }
  void setFired(bool fired) { fired_ = fired; }
  bool getRegistered() const { return registered_; }
  void setRegistered(bool registered) { registered_ = registered; }

 private:
  void takeAction(CAction* action);

  CTrigger trigger_;
  CObjectBehaviourManager* manager_ = nullptr;
  CObjectTimeManager* time_ = nullptr;
  CAction* action_ = nullptr;
  bool fired_ = false;
  bool registered_ = false;
  CVHTime offset_;
};

#endif  // KORVEL_MISC_AUTONOM_BEHAVIOUR_H
