// An elementary activity of the autonomous manikin, as the animation
// manager runs it, and the movement record that activities hand it.
#ifndef KORVEL_MISC_AUTONOM_ACTIVITY_H
#define KORVEL_MISC_AUTONOM_ACTIVITY_H

#include <string>
#include <vector>

#include "misc/autonom/Action.h"
#include "misc/autonom/ActivityType.h"
#include "misc/autonom/Angle3D.h"
#include "misc/autonom/AniState.h"
#include "misc/autonom/AniStateEdgeType.h"
#include "misc/autonom/KeyFrame.h"
#include "misc/autonom/Matrix4D.h"
#include "misc/autonom/VHTime.h"
#include "misc/autonom/Vector3D.h"

// One movement of a link: a rotation of the joint (absolute or relative),
// or a translation that puts the named point at (or moves it by) a vector.
struct CMovement {
  std::string link;
  bool relative = false;
  bool rotation = false;
  CAngle3D angles;
  CMatrix4D matrix = CMatrix4D::identity();
  bool translation_valid = false;
  CVector3D translation;
  int count = 1;
};

class CObjectAnimationManager;
class CObjectTimeManager;

// An elementary, timed motion.  The action that makes it sets its start
// and speed and calls `init`; the animation manager numbers it, updates it
// on every tick and destroys it after the tick on which it ended.
class CActivity {
 public:
  CActivity() = default;
  explicit CActivity(CAction* owner) : owner_(owner) {}
  virtual ~CActivity();
  CActivity(const CActivity&) = delete;
  CActivity& operator=(const CActivity&) = delete;

  // Stores both managers and registers the start with the clock; ED_FALSE
  // (nothing stored) when either is null.
  virtual ErrorData init(CObjectAnimationManager* animation, CObjectTimeManager* time);
  // One tick: NEW becomes RUNNING (the end registered, the start
  // reported); between start and end `activate` runs; the tick at the end
  // terminates, a tick before the start aborts; an ended activity goes to
  // the animation manager's delete list.  What `activate` returned, false
  // when it did not run.
  virtual bool update(const CVHTime& now, std::vector<CMovement*>& movements);

  int getID() const { return id_; }
  void setID(int id) { id_ = id; }
  CAA_State getState() const { return state_; }
  // Stores the state without reporting it.
  void setState(CAA_State state) { state_ = state; }
  CActivityType getType() const { return type_; }
  CAniStateEdgeType getAniType() const { return ani_type_; }
  CAniStateVertexType getStartAniState() const { return start_posture_; }
  CAniStateVertexType getEndAniState() const { return end_posture_; }
  CVHTime getStdDuration() const { return std_duration_; }
  void setStdDuration(const CVHTime& d) { std_duration_ = d; }
  void setTimeFactor(const CVHTime& d) { std_duration_ = d; }
  CVHTime getDuration() const { return duration_; }
  CVHTime getStartIndex() const { return start_index_; }
  void setStartIndex(const CVHTime& t) { start_index_ = t; }
  CVHTime getEndIndex() const { return end_index_; }
  double getSpeed() const { return speed_; }
  void setSpeed(double speed) { speed_ = speed; }
  void setPostureType(CAniStateVertexType p) { posture_type_ = p; }
  CAniStateVertexType getPostureType() const { return posture_type_; }
  void setPelvisAnchor(bool on) { pelvis_anchor_ = on; }
  void setAchnorID(const std::string& anchor) { anchor_id_ = anchor; }
  std::string getTargetAnchor() const { return anchor_id_; }
  CObjectTimeManager* getObjTimeManager() const { return time_; }
  CObjectAnimationManager* getObjAniManager() const { return ani_; }
  CAction* getAction() const { return owner_; }
  void setAction(CAction* owner) { owner_ = owner; }
  bool getReporting() const { return reporting_; }

 protected:
  // Nothing to do by default: true.
  virtual bool activate(const CVHTime& now, std::vector<CMovement*>& movements);
  // The end: 1 ms after the start for an instant owner, else the start
  // plus the standard duration times the speed.
  virtual ErrorData calcTimeRange();
  virtual ErrorData calcStdDuration() { return ED_TRUE; }

  // The floor after a standing end, by the owner's kind of action.
  void updateFloor();
  // Stores the state and, with the reporting flag, tells the animation
  // manager (status, animation type, posture; the floor after standing).
  ErrorData changeState(const CAA_State& state);
  // The global pelvis rotation and shift that keep the anchor in place
  // when the joints take the given angles.  ED_FALSE for an empty anchor or
  // one whose chain does not reach the root.
  ErrorData calcPelvisTransformationUsingAnchor(const std::string& anchor,
                                                const std::vector<CKeyFrameJointData*>* joints,
                                                CAngle3D& rotation, CVector3D& shift);
  CMatrix4D getRelLO(const std::string& link, const std::vector<CKeyFrameJointData*>* joints) const;

  CAction* owner_ = nullptr;
  int id_ = 0;
  CVHTime start_index_;
  CVHTime end_index_;
  CActivityType type_;
  CAniStateEdgeType ani_type_;
  CAniStateVertexType start_posture_;
  CAniStateVertexType end_posture_;
  CAniStateVertexType posture_type_;
  bool reporting_ = false;
  CObjectAnimationManager* ani_ = nullptr;
  CObjectTimeManager* time_ = nullptr;
  CVHTime std_duration_;
  CVHTime duration_;
  double speed_ = 1.0;
  bool pelvis_anchor_ = false;
  std::string anchor_id_;
  CAA_State state_ = AA_NEW;
};

#endif  // KORVEL_MISC_AUTONOM_ACTIVITY_H
