// Turning on the spot towards a point, along a heading, or into the
// orientation of an environment object, in steps: each a start-turn and an
// end-turn activity (steps of at most 90 degrees unless the heading is
// taken at a hip).
#ifndef KORVEL_MISC_AUTONOM_ACTIONTURN_H
#define KORVEL_MISC_AUTONOM_ACTIONTURN_H

#include <string>

#include "misc/autonom/Action.h"
#include "misc/autonom/Angle3D.h"
#include "misc/autonom/AniStateEdgeType.h"

class CActionTurn : public CAction {
 public:
  explicit CActionTurn(CObjectBehaviourManager* manager);

  void setTargetPosition(const CVector3D& p) { target_position_ = p; }
  const CVector3D& getTargetPosition() const { return target_position_; }
  // The heading of the step and the one asked for.
  void setTargetHeading(const CVector3D& h) { target_heading_ = requested_heading_ = h; }
  const CVector3D& getTargetHeading() const { return target_heading_; }
  void setObjectName(const char* name);
  void setTargetID(int id) { target_id_ = id; }
  void setGeomMoveFlag(bool on) { geom_move_ = on; }
  void setHeadingFlag(bool on) { heading_flag_ = on; }
  void setPositionChangeFlag(bool on) { position_change_ = on; }
  void setHeadingValuesFlag(bool on) { heading_values_ = on; }
  void setSideType(int side) { side_ = side; }
  // The target and heading of an environment object: ladders and stairs
  // one rank before their lowest, seats their sitting orientation, steps
  // their facing; the z of the pelvis.  ED_FALSE for none, and for another
  // kind (which also terminates the action).
  ErrorData getObjectPosition(const char* name, int id);
  CVHTime getApproxDuration() const override;  // 2000 ms

 protected:
  ErrorData act(const CVHTime& now) override;
  // ED_TRUE with a clear flag; with it set the manikin returns to its last
  // defined posture, the action terminates, ED_FALSE.
  ErrorData checkInverseKinematic(bool flag);
  // The step's turn and heading; TERMINATED (ED_FALSE) when the manikin
  // heads that way already; a move into STANDING first when not standing.
  ErrorData calcTargetData();
  // True in STANDING and the start-turn postures; else a move into
  // STANDING (or the return to the last defined posture) is started.
  bool checkPosture();
  ErrorData doStep();
  // The turn activity of the transition (28 to 31), started and awaited.
  ErrorData generateAcv(CAniStateEdgeType edge);
  ErrorData initData(const CAction& other) override;
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override;
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override;
  void writeOwn(FILE* file) const override;
  ErrorData readOwn(FILE* file) override;

 private:
  CVHTime act_time_;
  CVector3D target_position_;
  CVector3D target_heading_;
  CVector3D requested_heading_;
  int side_ = 0;
  std::string object_name_ = "UNDEFINED_NAME";
  int target_id_ = 0;
  bool geom_move_ = false;
  bool step_prepared_ = false;
  bool turn_left_ = false;
  bool position_change_ = false;
  CAngle3D turn_angle_;
  bool heading_flag_ = false;
  bool heading_values_ = false;
  int record_value_ = 0;
  std::string object_name_text_;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONTURN_H
