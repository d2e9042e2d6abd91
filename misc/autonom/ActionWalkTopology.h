// What climbing a ladder or a staircase, up or down, shares: the object
// and its ranks, the path over them, and every foot step and hand grip of
// the climb planned before its first step.  The direction classes drive
// the climb.
#ifndef KORVEL_MISC_AUTONOM_ACTIONWALKTOPOLOGY_H
#define KORVEL_MISC_AUTONOM_ACTIONWALKTOPOLOGY_H

#include <memory>
#include <string>
#include <vector>

#include "misc/autonom/Action.h"
#include "misc/autonom/EnvObject.h"

class CActivityKeyFrame;

class CActionWalkTopology : public CAction {
 public:
  CActionWalkTopology(CActionType type, CObjectBehaviourManager* manager);
  ~CActionWalkTopology() override;

  // At most 511 characters are kept; "UNDEFINED_NAME" looks the object up
  // by its id only.
  void setTargetName(const char* name);
  const std::string& getTargetName() const { return target_name_; }
  void setTargetID(int id) { target_id_ = id; }
  int getTargetID() const { return target_id_; }
  void setRanksCount(int count) { ranks_count_ = count; }
  int getRanksCount() const { return ranks_count_; }
  void setStepsToGo(int count) { steps_to_go_ = count; }
  int getStepsToGo() const { return steps_to_go_; }
  // The object (null for "UNDEFINED_NAME").
  CEnvObject* getTopoObject() const;
  bool isCurrentStepLeft() const { return current_step_left_; }
  CVHTime getApproxDuration() const override;  // 2000 ms

  // The climb's plan (in this order: the path first).
  ErrorData updatePath(bool unused = false);
  ErrorData checkPosition();
  ErrorData checkObjectAreaPosition();
  ErrorData updateFootSteps();
  ErrorData updateHandPoints();
  // Upwards: the lowest rank; downwards: the highest (the manikin's z).
  virtual CVector3D getStartPosition();
  // The far end of the climb, at the height of the reference position.
  virtual CVector3D getEndPosition();

  bool isUpwards() const;
  bool isStairs() const;
  const CVector3D& getPathStart() const { return path_start_; }
  const CVector3D& getPathEnd() const { return path_end_; }
  const CVector3D& getStartPositionPlanned() const { return start_position_; }
  const CVector3D& getApproachPosition() const { return approach_position_; }
  const CVector3D& getFacingDirection() const { return facing_; }
  const CVector3D& getCourseVector() const { return course_; }
  double getRankSpacing() const { return rank_spacing_; }
  double getLadderAngle() const { return ladder_angle_; }
  double getStartFloorLevel() const { return start_floor_level_; }
  int getCurrentRankNr() const { return current_rank_; }
  int getTotalRanksCount() const { return total_ranks_; }
  bool getLevelCorrection() const { return level_correction_; }
  bool getOnObject() const { return on_object_; }
  bool getPositionChecked() const { return position_checked_; }
  // Every planned foot step in order; the anchor (stood on, newest first)
  // and the target lists hold the same steps.
  std::vector<const CFootStep*> getFootSteps() const;
  const std::vector<CFootStep*>& getAnchorFootSteps() const { return anchor_steps_; }
  const std::vector<CFootStep*>& getTargetFootSteps() const { return target_steps_; }
  const std::vector<CHandPoint>& getTargetHandPoints() const { return hand_points_; }

 protected:
  // One decision of the climb: preparing (path, position, posture, place,
  // heading), then one step activity per call.
  ErrorData act(const CVHTime& now) override;
  // The step for the posture and the next target foot step.
  virtual ErrorData doStep();
  // True in the class's postures; else standing up is started (false).
  virtual bool checkPosture();
  // True when standing; else standing up is started (false).
  bool checkPostureS();
  // The step activity of one of the class's edges (0 start left, 1 start
  // right, 2 middle left, 3 middle right, 4 end left, 5 end right), its
  // foot steps (and on ladders its grips) set, started and awaited.
  ErrorData generateAcv(int edge);
  // A new activity of the edge; null for an edge without one.
  virtual CActivityKeyFrame* makeStepActivity(int edge) = 0;
  // Standing up, a turn along the facing, a placing at a point: started
  // and awaited.
  void standUp();
  void turnToFacing();
  void placeAt(const CVector3D& target, bool wait = true);

  // The postures of a step ended with the right and with the left foot.
  int right_posture_ = 0;
  int left_posture_ = 0;
  ErrorData initData(const CAction& other) override;
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override;
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override;
  void writeOwn(FILE* file) const override;
  ErrorData readOwn(FILE* file) override;

  // The rank the manikin stands on, counted from the path start.
  ErrorData getCurrentRanksNr(int& rank);
  // The point of rank i from the path start (where the manikin stands on
  // it), on stairs down moved back by the foot's overhang.
  CVector3D rankPoint(int i, double foot) const;
  // The object's rank k counted from the start floor as the object gives
  // it: its lowest rank is 1, the point on the start floor one rank step
  // below it 0.  On a ladder a rung's centre, on stairs a step's.
  CVector3D rankCentre(int k) const;
  // How far behind a rank point the manikin's position stands
  // (stance_back_): on a ladder his balls on the rung; up stairs his shoes
  // on the tread, clear of the next riser.
  ErrorData updateStance();
  // The point moved along the facing to where the manikin stands on rank k.
  CVector3D onRank(const CVector3D& at, int k) const;
  // m: the steps still to plan.
  void applyStepsToPlan();
  void clearFootSteps();

  std::string target_name_ = "UNDEFINED_NAME";
  int target_id_ = 0;
  int current_rank_ = 0;
  int ranks_count_ = -1;
  int total_ranks_ = 0;
  CVector3D start_position_;
  CVector3D approach_position_;
  CVector3D path_start_;
  CVector3D facing_;
  CVector3D course_;
  double start_floor_level_ = 0.0;
  double step_length_ = 0.0;
  double rank_spacing_ = 0.0;
  int steps_to_go_ = 0;
  double ladder_angle_ = 0.0;
  CVHTime act_time_;
  CBaseStepBasedObj* step_object_ = nullptr;
  CBaseRanks* lowest_rank_ = nullptr;
  std::vector<std::unique_ptr<CFootStep>> foot_steps_;
  std::vector<CFootStep*> anchor_steps_;
  std::vector<CFootStep*> target_steps_;
  std::vector<CHandPoint> hand_points_;
  bool foot_steps_valid_ = false;
  bool hand_points_valid_ = false;
  bool path_valid_ = false;
  bool current_step_left_ = false;
  bool next_hand_left_ = false;
  bool position_checked_ = false;
  bool return_started_ = false;
  bool level_correction_ = false;
  bool on_object_ = false;
  int behaviour_value_ = 0;
  double step_depth_ = 0.0;
  double stance_back_ = 0.0;
  CVector3D path_end_;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONWALKTOPOLOGY_H
