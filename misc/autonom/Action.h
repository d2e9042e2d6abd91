// The autonomous manikin's actions as the core runs them: their states and
// types as keyword values, the common part of every action (its type,
// number, speed, delay and start time, the record and file lines every
// action shares) and the walk's redirection.  The kinds of action fill in
// their own data; behaviours make them through the factory table.
#ifndef KORVEL_MISC_AUTONOM_ACTION_H
#define KORVEL_MISC_AUTONOM_ACTION_H

#include <cstdio>
#include <string>

#include <vector>

#include "misc/autonom/ErrorData.h"
#include "misc/autonom/VHTime.h"
#include "misc/autonom/Vector3D.h"

class CObjectBehaviourManager;
class CObjectTimeManager;
struct tAutonomBehaviour;

// A fixed underlying type: a state made from any int is a valid value, so
// the range checks below (t2s) are well defined for values out of range.
enum EAA_State : int {
  AA_UNDEFINED = 0,
  AA_NEW = 1,
  AA_WAITING = 2,
  AA_RUNNING = 3,
  AA_ABORTED = 4,
  AA_TERMINATED = 5
};

class CAA_State {
 public:
  CAA_State() = default;
  CAA_State(EAA_State value) : value_(value) {}
  CAA_State& operator=(EAA_State value) {
    value_ = value;
    return *this;
  }
  // "NEW", "WAITING", "RUNNING", "ABORTED", "TERMINATED" (after an
  // optional prefix "AA_STATE_"); anything else is 0.
  CAA_State& operator=(const char* text);
  CAA_State& operator=(const std::string& text) { return *this = text.c_str(); }
  // "New", "Waiting", "Running", "Aborted", "Terminated" or "Undefined"
  // (at most 11 bytes with the NUL).
  void t2s(char* buffer) const;
  ErrorData read(FILE* file);  // ED_TRUE when the value is not 0
  ErrorData readP(FILE* file) { return readP(file, "AA_State"); }
  ErrorData readP(FILE* file, const char* name);
  EAA_State getValue() const { return value_; }
  bool operator==(const CAA_State& o) const { return value_ == o.value_; }
  bool operator!=(const CAA_State& o) const { return value_ != o.value_; }

 private:
  EAA_State value_ = AA_UNDEFINED;
};

enum EActionType {
  ACTION_UNDEFINED = 0,
  ACTION_BEAM = 1,
  ACTION_MOVE_INTO_POSTURE = 2,
  ACTION_MOVE_TO_POSITION = 3,
  ACTION_SIT_ON = 4,
  ACTION_TRANSLATE = 5,
  ACTION_RETURN_TO_LAST_DEFINED_POSTURE = 6,
  ACTION_TURN = 7,
  ACTION_WALK = 8,
  ACTION_LADDER_CLIMB_UP = 10,
  ACTION_LADDER_CLIMB_DOWN = 11,
  ACTION_STAIR_CASE_UP = 12,
  ACTION_STAIR_CASE_DOWN = 13,
  ACTION_PUSH_BUTTON = 14,
  ACTION_RE_INIT_POSTURE = 15
};

class CActionType {
 public:
  CActionType() = default;
  CActionType(EActionType value) : value_(value) {}
  CActionType& operator=(EActionType value) {
    value_ = value;
    return *this;
  }
  // The keyword after an optional prefix "ACTION_"; anything else is 0.
  CActionType& operator=(const char* text);
  CActionType& operator=(const std::string& text) { return *this = text.c_str(); }
  // The keyword ("" for 0 and unknown values).
  std::string t2s() const;
  ErrorData read(FILE* file);  // ED_TRUE when the value is not 0
  ErrorData readP(FILE* file) { return readP(file, "ActionType"); }
  ErrorData readP(FILE* file, const char* name);
  // "ActionType", a tab, the keyword; ED_OK.
  ErrorData writeData(FILE* file) const;
  EActionType getValue() const { return value_; }
  // The type of a record's number (0 for numbers that are no type).
  static CActionType fromInt(int value);
  bool operator==(const CActionType& o) const { return value_ == o.value_; }
  bool operator!=(const CActionType& o) const { return value_ != o.value_; }

 private:
  EActionType value_ = ACTION_UNDEFINED;
};

// The common part of every action.  An action belongs to the behaviour
// manager's queue once queued; a behaviour keeps one as its template.
class CAction {
 public:
  CAction(CActionType type, CObjectBehaviourManager* manager) : type_(type), manager_(manager) {}
  virtual ~CAction() = default;
  CAction(const CAction&) = delete;
  CAction& operator=(const CAction&) = delete;

  CActionType getType() const { return type_; }
  int getID() const { return id_; }
  void setID(int id) { id_ = id; }
  double getSpeed() const { return speed_; }
  void setSpeed(double speed) { speed_ = speed; }
  const CVHTime& getDelay() const { return delay_; }
  void setDelay(const CVHTime& delay) { delay_ = delay; }
  const CVHTime& getStartTime() const { return start_time_; }
  CAA_State getState() const { return state_; }
  CObjectBehaviourManager* getObjBehManager() const { return manager_; }

  // Copies the template: its delay, times and own data; the template's
  // speed factor becomes the behaviour manager's latest template speed and
  // this action's speed.  ED_FALSE without a behaviour manager.
  ErrorData init(const CAction& other);
  // Starts at `now` plus the delay, registered with the time manager.
  // ED_FALSE without a time manager, else ED_TRUE.
  virtual ErrorData init(const CVHTime& now, CObjectTimeManager* time, CAction* father);
  // Advances the action's state at `now`.
  virtual ErrorData update(const CVHTime& now) = 0;
  virtual CVHTime getApproxDuration() const = 0;

  // Type, delay, speed factor and the action's own data into the record.
  ErrorData getCIData(tAutonomBehaviour* record) const;
  // Delay, speed factor and the action's own data from the record; ED_TRUE,
  // ED_FALSE when the own data are refused.
  ErrorData setVHB(const tAutonomBehaviour* record);
  // "ActionType", "Delay", "SpeedFactor" and the action's own lines; ED_OK.
  ErrorData writeData(FILE* file) const;
  // "Delay", "SpeedFactor" and the action's own lines (after "ActionType");
  // ED_TRUE or ED_FALSE.
  ErrorData readVHB(FILE* file);

 protected:
  virtual ErrorData initData(const CAction& other) = 0;
  virtual ErrorData getCIDataOwn(tAutonomBehaviour* record) const = 0;
  virtual ErrorData setVHBOwn(const tAutonomBehaviour* record) = 0;
  virtual void writeOwn(FILE* file) const = 0;
  virtual ErrorData readOwn(FILE* file) = 0;
  // Ends the action: into the behaviour manager's delete list, the acting
  // walk cleared, the callback told (MODE_ACTION_TERMINATED).
  void finish(CAA_State state);
  void setState(CAA_State state) { state_ = state; }

  CActionType type_;
  CObjectBehaviourManager* manager_ = nullptr;
  int id_ = 0;
  double speed_ = 1.0;
  CVHTime delay_;
  CVHTime start_time_;
  CAA_State state_ = AA_NEW;
};

// A walk, as far as the behaviour manager redirects a queued one.
class CActionWalk : public CAction {
 public:
  explicit CActionWalk(CObjectBehaviourManager* manager) : CAction(ACTION_WALK, manager) {}
  std::vector<CVector3D>& getWayPointVec() { return way_points_; }
  void resetWayPointVecs() { way_points_.clear(); }
  void setWayPointFlags(bool flag) { way_point_flags_ = flag; }
  void setTargetPositionVec(const CVector3D& position) { target_ = position; }
  void setRedirected(bool redirected) { redirected_ = redirected; }
  bool getRedirected() const { return redirected_; }
  const CVector3D& getTargetPositionVec() const { return target_; }

 protected:
  std::vector<CVector3D> way_points_;
  bool way_point_flags_ = false;
  bool redirected_ = false;
  CVector3D target_;
};

// The kinds of action register how they are made; a type without an entry
// makes no action.
typedef CAction* (*tActionFactory)(CObjectBehaviourManager* manager);
// Sets (or with null clears) the entry of a type; false for a number that
// is no action type.
bool RegisterActionFactory(int type, tActionFactory factory);
// A new action of the type, or null.
CAction* MakeAction(int type, CObjectBehaviourManager* manager);

#endif  // KORVEL_MISC_AUTONOM_ACTION_H
