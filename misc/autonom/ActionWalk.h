// Walking along way points: a smooth path at floor level through them, every
// foot step planned beforehand, then one step activity per decision (start,
// regular and end steps, alternating feet); a turn on the spot where the
// path bends sharply, both feet together at the end.  A running walk can be
// redirected by the behaviour manager and re-plans from the step it is
// taking.
#ifndef KORVEL_MISC_AUTONOM_ACTIONWALK_H
#define KORVEL_MISC_AUTONOM_ACTIONWALK_H

#include <string>
#include <vector>

#include "misc/autonom/Action.h"
#include "misc/autonom/AniState.h"
#include "misc/autonom/AniStateEdgeType.h"
#include "misc/autonom/EnvObject.h"
#include "misc/autonom/Vector3D.h"

class CHermiteSpline;

class CActionWalk : public CAction {
 public:
  explicit CActionWalk(CObjectBehaviourManager* manager);
  // Frees the foot steps and the path.
  ~CActionWalk() override;

  std::vector<CVector3D>& getWayPointVec() { return way_points_; }
  // Appends a way point; replaces them; puts one first.
  void setTargetPositionVec(const CVector3D& position) { way_points_.push_back(position); }
  void setTargetPosVec(const std::vector<CVector3D>& points) { way_points_ = points; }
  void setTargetPositionAtBeginningVec(const CVector3D& position);
  // The last way point (the walk's destination), zero without one.
  CVector3D getTargetPositionVec() const;
  // Empties the way points and the plan.
  void resetWayPointVecs();
  // Path and plan out of date, whatever the argument.
  void setWayPointFlags(bool) { foot_steps_valid_ = path_valid_ = false; }
  // A redirection: the walk continues from the step it is taking, without
  // a posture check.
  void setRedirected(bool redirected);
  bool getRedirected() const { return redirected_; }
  // The latest target step handed to a step activity.
  void setOldStartFootStep(const CFootStep& step) { old_start_ = step; }
  const CFootStep& getOldStartFootStep() const { return old_start_; }
  // The total walking time (milliseconds -1: each step keeps its own).
  void setTimeFactorValue(const CVHTime& total) { time_factor_ = total; }
  ErrorData setEndPostureType(CAniStateVertexType posture) {
    end_posture_type_ = posture;
    return ED_TRUE;
  }
  // The nominal step length as a fraction of the right leg length (0.5).
  void setStepRangeFactor(double factor) { step_range_factor_ = factor; }
  // The standing position in front of an environment object, appended as
  // a way point: ladders and stairs one rank below their lowest, seats
  // where the thigh reaches the seat, steps their own position.  False for
  // none, a failed measure, a seat out of reach, and another kind (which
  // also terminates the action).
  bool getObjectPosition(const char* name, int id);
  CVHTime getApproxDuration() const override;  // 2000 ms

  // The plan: every step (owned), those to reach (next first), those stood
  // on (newest first).
  const std::vector<CFootStep*>& getFootStepVec() const { return foot_steps_; }
  const std::vector<CFootStep*>& getTargetFootStepVec() const { return targets_; }
  const std::vector<CFootStep*>& getAnchorFootStepVec() const { return anchors_; }
  const CHermiteSpline* getPathSpline() const { return spline_; }
  int getStepCount() const { return step_count_; }
  bool getTargetReached() const { return target_reached_; }
  const std::string& getTargetName() const { return target_name_; }
  const CVHTime& getTimeFactorValue() const { return time_factor_; }

 protected:
  // One decision (see the file's comment); ED_FALSE when the path or the
  // plan cannot be made or no step fits the posture.
  ErrorData act(const CVHTime& now) override;
  bool checkPosture();
  ErrorData updatePath();
  ErrorData generateWayPointList(std::vector<double>& points, std::vector<double>& tangents);
  // The plan from the path; ED_FALSE (nothing planned) when a body measure
  // fails or the step length is not positive.
  ErrorData updateFootSteps();
  CFootStep* createFootStep(double distance, double step_length, CVector3D& centre);
  ErrorData doStep();
  ErrorData generateAcv(CAniStateEdgeType edge);
  // The fall-back to the last defined posture; ends the walk.
  ErrorData fallBack(const CVHTime& now);
  ErrorData initData(const CAction& other) override;
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override;
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override;
  void writeOwn(FILE* file) const override;
  ErrorData readOwn(FILE* file) override;

  // A step at a bend of 50 degrees or more after `q`: the turn steps
  // inserted (true), or nothing (false).
  bool bend(CFootStep* s, const CVector3D& centre, const CFootStep* q);
  void makeTurnStep(CFootStep* s, const CFootStep* q, const CVector3D& tangent) const;

  std::vector<CVector3D> way_points_;
  // The plan's foot measures.
  double heel_ = 0.0, ball_ = 0.0, hip_ = 0.0;

 private:
  void clearPlan();
  void append(CFootStep* step);
  // The foot's place beside the path point: hip offset to the foot's side
  // of the direction.
  CVector3D beside(const CVector3D& point, const CVector3D& direction, bool left) const;

  bool foot_steps_valid_ = false;
  bool path_valid_ = false;
  bool next_left_ = true;
  bool path_from_current_ = false;
  CVHTime act_time_;
  double step_range_factor_ = 0.5;
  CVector3D target_position_;
  CVector3D target_rotation_;
  CVector3D first_way_point_;
  std::vector<CFootStep*> foot_steps_;
  std::vector<CFootStep*> anchors_;
  std::vector<CFootStep*> targets_;
  CFootStep* standing_ = nullptr;  // the plan's standing foot (an anchor only)
  bool heading_checked_ = false;
  bool resume_ = false;
  int step_count_ = 0;
  CFootStep old_start_;
  CHermiteSpline* spline_ = nullptr;
  CVHTime time_factor_;
  int behaviour_value_ = 0;
  CAniStateVertexType end_posture_type_;
  bool target_reached_ = false;
  std::string target_name_;
  bool turn_step_reached_ = false;
  bool turn_pending_ = false;
  bool end_step_started_ = false;
  bool skip_posture_check_ = false;
  bool redirected_ = false;
};

// A behaviour record's way points: a copy of `points` the record owns
// (*out and *count; a null pointer and 0 for none).  ED_FALSE when the
// memory cannot be had, the record then holding none.
ErrorData WayPointsToRecord(const std::vector<CVector3D>& points, double (**out)[3],
                            int32_t* count);

#endif  // KORVEL_MISC_AUTONOM_ACTIONWALK_H
