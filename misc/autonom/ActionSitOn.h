// Sitting down on a seat: the manikin stands up if needed, walks to the
// approach point in front of the seat (found from its own leg measures),
// turns its back to the seat, plants its right foot and sits down; on
// request its H-point is then shifted onto the seat's reference point.
#ifndef KORVEL_MISC_AUTONOM_ACTIONSITON_H
#define KORVEL_MISC_AUTONOM_ACTIONSITON_H

#include <string>
#include <vector>

#include "misc/autonom/Action.h"
#include "misc/autonom/EnvObject.h"

class CActionSitOn : public CAction {
 public:
  explicit CActionSitOn(CObjectBehaviourManager* manager);

  // At most 511 characters are kept.
  void setTargetName(const char* name);
  const std::string& getTargetName() const { return target_name_; }
  void setTargetID(int id) { target_id_ = id; }
  int getTargetID() const { return target_id_; }
  void setObjectPosition(const CVector3D& p) { object_position_ = p; }
  const CVector3D& getObjectPosition() const { return object_position_; }
  void setObjectSitOnOrientation(const CVector3D& o) { orientation_ = o; }
  const CVector3D& getObjectSitOnOrientation() const { return orientation_; }
  void setStartFloorLevel(double level) { start_floor_level_ = level; }
  void setExternInit(bool on) { extern_init_ = on; }
  void setSitOnSRPValue(bool on) { use_hpoint_ = on; }
  bool getSitOnSRPValue() const { return use_hpoint_; }
  const CVector3D& getApproachPoint() const { return approach_; }
  const std::vector<CFootStep>& getFootSteps() const { return foot_steps_; }

  // The seat: by id when the name is "UNDEFINED_NAME", else by name.
  CEnvObject* getTopoObject() const;
  // The seat's position, orientation and base floor level.  ED_FALSE for
  // null; another kind terminates the action (ED_TRUE).
  ErrorData getObjectData(CEnvObject* object);
  // The approach point; whether the manikin is off it (and the lift
  // target then).  ED_FALSE when a measure fails, the seat names no object
  // or the seat is out of the legs' reach.
  ErrorData checkPosition();
  // The one right foot step before sitting down.
  ErrorData updateFootSteps();
  CVHTime getApproxDuration() const override;  // 2000 ms

 protected:
  ErrorData act(const CVHTime& now) override;
  ErrorData initData(const CAction& other) override;
  ErrorData getCIDataOwn(tAutonomBehaviour* record) const override;
  ErrorData setVHBOwn(const tAutonomBehaviour* record) override;
  void writeOwn(FILE* file) const override;
  ErrorData readOwn(FILE* file) override;

  // f = sqrt(T^2 - d^2) + O.x for a seat at `seat` over the floor level.
  ErrorData approachDistance(const CVector3D& seat, double floor, double& f);
  // Queues the sub-action at the front, started now, and waits for it.
  void queue(CAction* sub, const CVHTime& now);

 private:
  std::string target_name_ = "UNDEFINED_NAME";
  int target_id_ = 0;
  CVector3D object_position_;
  CVector3D current_position_;
  CVector3D orientation_;
  CVector3D approach_;
  std::vector<CFootStep> foot_steps_;
  bool foot_steps_placed_ = false;
  bool extern_init_ = false;
  CVector3D pelvis_target_;
  CVector3D lift_target_;
  bool check_position_ = true;
  bool approach_done_ = false;
  double start_floor_level_ = 0.0;
  bool use_hpoint_ = false;
  bool seat_resolved_ = false;
  bool walk_started_ = false;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIONSITON_H
