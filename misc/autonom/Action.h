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

class CActivity;
class CAngle3D;
class CEnvObject;
class CObjectAnimationManager;

// The common part of every action.  An action belongs to the behaviour
// manager's queue once queued; a behaviour keeps one as its template.
//
// Each tick the behaviour manager updates the first queued action: a NEW
// action starts running at its start time, a WAITING one waits for the
// action or activity it depends on, a RUNNING one acts; going back before
// its start (rewinding the clock) aborts it.  An action that ends puts
// itself on the manager's delete list.
class CAction {
 public:
  CAction(CActionType type, CObjectBehaviourManager* manager);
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
  // The earliest time the action acts (its initialisation plus the delay).
  const CVHTime& getStartTime() const { return start_time_; }
  void setTiStart(const CVHTime& time) { start_time_ = time; }
  const CVHTime& getTiInit() const { return ti_init_; }
  void setTiInit(const CVHTime& time) { ti_init_ = time; }
  CAA_State getState() const { return state_; }
  void setState(CAA_State state) { state_ = state; }
  CObjectBehaviourManager* getObjBehManager() const { return manager_; }
  CObjectAnimationManager* getObjAniManager() const { return ani_; }
  CObjectTimeManager* getObjTimeManager() const { return time_; }
  CAction* getFatherAction() const { return father_; }
  void setPelvisAnchor(bool on) { pelvis_anchor_ = on; }
  bool getPelvisAnchor() const { return pelvis_anchor_; }
  // Every activity of the action lasts 1 ms.
  bool getImmediate() const { return immediate_; }
  void setImmediate(bool on) { immediate_ = on; }
  bool getContinuationFlag() const { return continuation_; }
  void setContinuationFlag(bool on) { continuation_ = on; }
  bool getInverseKinematicsFailed() const { return ik_failed_; }
  void setInverseKinematicsFailed(bool on) { ik_failed_ = on; }
  bool getPostureTypeFlag() const { return posture_type_flag_; }
  void setPostureTypeFlag(bool on) { posture_type_flag_ = on; }
  int getSpecialPosture() const { return special_posture_; }
  void setSpecialPosture(int posture) { special_posture_ = posture; }
  int getSideType() const { return side_type_; }
  int getDependencyKind() const { return dependency_kind_; }
  int getDependencyId() const { return dependency_id_; }
  // The numbers of the activities the action started, in order.
  const std::vector<int>& getAcvList() const { return acv_list_; }

  // Copies the template: its delay, times, dependency, continuation and
  // own data; the template's speed factor becomes the behaviour manager's
  // latest template speed and this action's speed (the global speed when
  // that is switched on).  ED_FALSE without a behaviour manager (after the
  // times), else the own data's result.
  ErrorData init(const CAction& other);
  // Starts at `now` plus the delay, registered with the time manager; a
  // sub-action takes its father's instant flag.  ED_FALSE without a time
  // manager (nothing changed), else ED_TRUE.
  virtual ErrorData init(const CVHTime& now, CObjectTimeManager* time, CAction* father);
  // One tick: the state machine above; the result of `act` when the action
  // acted, else ED_TRUE.
  virtual ErrorData update(const CVHTime& now);
  virtual CVHTime getApproxDuration() const = 0;

  // True while the awaited action or activity exists and has not ended;
  // else the dependency is dropped.
  bool checkDependency();
  ErrorData setDependencyOnAction(int action_id);
  ErrorData setDependencyOnActivity(int activity_id);
  // Registers the activity with the animation manager; its number.
  int addActivity(CActivity* activity);
  // The activity's start and speed (the global or the latest template
  // speed), then its init with the managers.
  ErrorData initAcv(CActivity* activity, const CVHTime& start);
  // Aborts the activities the animation manager still holds; ED_TRUE.
  ErrorData clearAcvList();

  // Heading towards a target: the turn (degrees about z, positive to the
  // left) from the body heading to the horizontal direction, at most a
  // quarter turn (then the direction is the side).  ED_TRUE.
  virtual ErrorData calcHeadingValues(CVector3D target, CAngle3D& angle, CVector3D& direction,
                                      bool direction_given, bool reserved);
  // Heading as seen at a hip (1 left "GHUL", 2 right "GHUR", 3 the smaller
  // turn); the side chosen is kept.  ED_FALSE for another side.
  virtual ErrorData calcHeadingValues(CVector3D& target, CAngle3D& angle, CVector3D& direction,
                                      int side);
  // v x (0, 0, 1) for the hips, zero for any other name.
  static CVector3D getOrientationV(const std::string& name, const CVector3D& v);
  // The last defined posture; STANDING for an undefined or a walking,
  // ladder or stair posture.
  int getLastPosture() const;
  // The environment object of the name (null name: by number, never found).
  CEnvObject* getTopologyObject(const char* name, int number) const;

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
  // One decision step while RUNNING.
  virtual ErrorData act(const CVHTime& now) = 0;
  virtual ErrorData initData(const CAction& other) = 0;
  virtual ErrorData getCIDataOwn(tAutonomBehaviour* record) const = 0;
  virtual ErrorData setVHBOwn(const tAutonomBehaviour* record) = 0;
  virtual void writeOwn(FILE* file) const = 0;
  virtual ErrorData readOwn(FILE* file) = 0;
  // Ends the action: into the behaviour manager's delete list, the acting
  // walk cleared, the callback told (MODE_ACTION_TERMINATED).
  void finish(CAA_State state);

  int reserved_ = 0;
  bool ik_failed_ = false;
  bool continuation_ = false;
  bool immediate_ = false;
  bool posture_type_flag_ = false;
  int special_posture_ = 0;
  int dependency_kind_ = 0;  // 0 none, 1 an action, 2 an activity
  CActionType type_;
  CObjectBehaviourManager* manager_ = nullptr;
  CObjectAnimationManager* ani_ = nullptr;
  CObjectTimeManager* time_ = nullptr;
  CAction* father_ = nullptr;
  int id_ = 0;
  int dependency_id_ = 0;
  double speed_ = 1.0;
  bool pelvis_anchor_ = false;
  CVHTime delay_;
  CVHTime ti_init_;
  CVHTime start_time_;
  CAA_State state_ = AA_NEW;
  std::vector<int> acv_list_;
  int side_type_ = 0;
};

// The walk (declared in ActionWalk.h): the behaviour manager redirects a
// running one.
class CActionWalk;

// The kinds of action register how they are made; a type without an entry
// makes no action.
typedef CAction* (*tActionFactory)(CObjectBehaviourManager* manager);
// Sets (or with null clears) the entry of a type; false for a number that
// is no action type.
bool RegisterActionFactory(int type, tActionFactory factory);
// The entry of a type (null for none or a number that is no action type).
tActionFactory GetActionFactory(int type);
// A new action of the type, or null.
CAction* MakeAction(int type, CObjectBehaviourManager* manager);

// The entries the library registers from the start.
namespace autonom_actions {
CAction* NewBeam(CObjectBehaviourManager* manager);
CAction* NewMoveIntoPosture(CObjectBehaviourManager* manager);
CAction* NewMoveToPosition(CObjectBehaviourManager* manager);
CAction* NewTranslate(CObjectBehaviourManager* manager);
CAction* NewReturnToLastDefinedPosture(CObjectBehaviourManager* manager);
CAction* NewSitOn(CObjectBehaviourManager* manager);
CAction* NewPushButton(CObjectBehaviourManager* manager);
CAction* NewLadderClimbUp(CObjectBehaviourManager* manager);
CAction* NewLadderClimbDown(CObjectBehaviourManager* manager);
CAction* NewStairCaseUp(CObjectBehaviourManager* manager);
CAction* NewStairCaseDown(CObjectBehaviourManager* manager);
CAction* NewTurn(CObjectBehaviourManager* manager);
CAction* NewWalk(CObjectBehaviourManager* manager);
CAction* NewReInitPosture(CObjectBehaviourManager* manager);
}  // namespace autonom_actions

#endif  // KORVEL_MISC_AUTONOM_ACTION_H
