// The animation manager binds one autonomous manikin to one manikin of the
// kernel: it runs the elementary activities, applies the movements they
// produce, and offers the actions the manikin's joints, points, position,
// rotation, heading, floor level and posture state by name, its body
// measures and the joint angles that put a foot, a hand or a chain end on a
// target.  The kernel owns the manikin; this manager keeps its identifier
// and names, and reaches it through the flat interface only.
//
// Every measurement and placement stores the posture, works on it and puts
// it back, so that the visible manikin ends exactly as it was, failures
// included.
#ifndef KORVEL_MISC_AUTONOM_OBJECTANIMATIONMANAGER_H
#define KORVEL_MISC_AUTONOM_OBJECTANIMATIONMANAGER_H

#include <string>
#include <vector>

#include "misc/autonom/Action.h"
#include "misc/autonom/Activity.h"
#include "misc/autonom/AniState.h"
#include "misc/autonom/AniStateEdgeType.h"
#include "misc/autonom/KeyFrame.h"
#include "misc/autonom/Matrix4D.h"

class CAutonomObjectManager;
class CBaseFloor;
class CPosture;

// A joint and its angles, as the last defined postures keep them.
struct CLastDefinedPostureAngles {
  std::string name;
  CAngle3D angles;
};

class CObjectAnimationManager {
 public:
  CObjectAnimationManager();
  // Frees the stored postures, removes the manikin's reference points and
  // tells the object manager's callback (nothing escapes it).
  virtual ~CObjectAnimationManager();
  CObjectAnimationManager(const CObjectAnimationManager&) = delete;
  CObjectAnimationManager& operator=(const CObjectAnimationManager&) = delete;

  // ---- set-up
  // Stores the files; STANDING and WAITING.  ED_TRUE.
  ErrorData init(CAutonomObjectManager* manager, const std::string& last_postures_file,
                 const std::string& null_posture_file, const std::string& hypermobility_file);
  // Binds the kernel manikin (resetting a manikin bound before): its link
  // list, the last defined postures, the posture limits and the reference
  // points.  ED_OK; ED_FAILED, ED_POSTURE_NOT_LOADED (the limits) or
  // ED_REFPOINTS_NOT_LOADED.
  ErrorData initManikin(long manikin, const std::string& refpoints_file);
  // Reads the last-defined-postures file: "MasterPostureFiles"
  // "PostureStart", then entries "Posture" keyword key-frame file (in the
  // key-frame directory); a SITTING posture with one empty key frame ends
  // the list.  ED_FALSE for a file that cannot be read, a missing opening
  // or a bad entry (the postures before it stay).
  ErrorData initLastPostures(const std::string& file);
  ErrorData deleteVec();
  ErrorData resetActivities();
  // Takes the activity, numbers it; returns its number.
  int addActivity(CActivity* activity);
  CActivity* getActivity(int number) const;
  // Ended activities put themselves here; they are destroyed after the
  // update.
  void addToDeleteList(CActivity* activity) { delete_list_.push_back(activity); }
  // One animation step: every activity updated, its movements applied in
  // order; ended activities destroyed; the callback told when something
  // moved.  ED_TRUE.
  ErrorData update(const CVHTime& now, bool sense);

  // ---- posture state
  CAniStateVertexType getLastDefinedPosture() const { return last_posture_; }
  void setLastDefinedPosture(CAniStateVertexType posture) { last_posture_ = posture; }
  const std::string& getLastDefinedAnchor() const { return last_anchor_; }
  void setLastDefinedAnchor(const std::string& anchor) { last_anchor_ = anchor; }
  CAniStateVertexType getCurrentPosture() const { return current_posture_; }
  void setCurrentPosture(CAniStateVertexType posture) { current_posture_ = posture; }
  CAA_State getActionState() const { return action_state_; }
  void setActionState(CAA_State state) { action_state_ = state; }
  CAutonomObjectManager* getObjManager() const { return manager_; }
  long getStickFigure() const { return manikin_; }
  bool getInitialPostureSwitch() const { return initial_posture_switch_; }
  void setInitialPostureSwitch(bool on) { initial_posture_switch_ = on; }
  const std::vector<CPosture*>& getPostureVec() const { return postures_; }
  const std::vector<CActivity*>& getActivityVec() const { return activities_; }
  const std::vector<CLastDefinedPostureAngles>& getLastDefinedPostureAngles() const {
    return last_angles_;
  }
  const std::vector<CLastDefinedPostureAngles>& getLastDefinedStandingPostureAngles() const {
    return last_standing_angles_;
  }
  const CVector3D& getLastDefinedPosition() const { return last_position_; }
  // The animation type of the running activity (0 when none runs).
  CAniStateEdgeType getCurrentAniType() const { return current_ani_type_; }
  void setCurrentAniType(CAniStateEdgeType type) { current_ani_type_ = type; }
  // Set when an activity of the standing transition has ended, cleared
  // while any activity runs.
  bool getStandingMarker() const { return standing_marker_; }
  void setStandingMarker(bool on) { standing_marker_ = on; }
  // Limb placement failed during a step (read and cleared by the actions).
  bool getInverseKinematicsFailed() const { return ik_failed_; }
  void setInverseKinematicsFailed(bool on) { ik_failed_ = on; }
  bool getTargetReached() const { return target_reached_; }
  void setTargetReached(bool on) { target_reached_ = on; }

  ErrorData saveLastDefinedPosture();
  ErrorData saveLastDefinedStandingPosture();
  // Keeps the joint angles, sight and position (a posture stored already is
  // kept); ED_OK or ED_FAILED.
  ErrorData storePosture();
  // Puts the stored posture back and forgets it; ED_OK when nothing is
  // stored.
  ErrorData restorePosture();
  bool hasStoredPosture() const;
  // The zero posture (loaded once, then cached); ED_OK or ED_FAILED.
  ErrorData setNullPosture();
  // The joints (generic names) whose zero posture their limits clip: every
  // angle of the zero posture is 0 except where a joint cannot reach 0 (the
  // ankles' third angle).  Known once setNullPosture has loaded it.
  const std::vector<std::string>& getNullPostureClipped() const { return null_clipped_; }
  ErrorData setPosture(const std::vector<CKeyFrameJointData*>& joints, const CVector3D& position,
                       const CAngle3D& rotation);

  // ---- joints, points, position and rotation by kernel name
  CVector3D getKorvelAbsJointPosition(const std::string& joint) const;
  CAngle3D getKorvelJointAngles(const std::string& joint) const;
  ErrorData setKorvelJointAngles(const std::string& joint, const CAngle3D& angles);
  ErrorData setKorvelJointAnglesRel(const std::string& joint, const CAngle3D& change);
  CAngle3D getKorvelRotation() const { return getKorvelJointAngles("GHZ"); }
  ErrorData setKorvelRotation(const CAngle3D& angles) {
    return setKorvelJointAngles("GHZ", angles);
  }
  CAngle3D getRotation() const { return getKorvelRotation(); }
  CMatrix4D getRotationM() const;
  CVector3D getKorvelPosition() const;
  CVector3D getPosition() const;
  ErrorData setKorvelPosition(const CVector3D& position) {
    return moveKorvelJoint("GHZ", position);
  }
  ErrorData moveKorvelJoint(const std::string& point, const CVector3D& position);
  ErrorData moveKorvelJointRel(const std::string& joint, const CVector3D& offset);
  ErrorData getKorvelRefPointPos(const std::string& point, CVector3D& position) const;
  ErrorData getKorvelHPointPos(CVector3D& position) const {
    return getKorvelRefPointPos("PHPT", position);
  }
  std::string getFatherOf(const std::string& name) const;
  ErrorData setLinkAngle(const std::string& link, const CAngle3D& angles);
  bool moveLink(const std::string& link, const CMovement& movement);
  ErrorData lockLink(const std::string&) { return ED_TRUE; }
  ErrorData freeLink(const std::string&) { return ED_TRUE; }
  // The generic names of the manikin's joints in the kernel's order.
  const std::vector<std::string>& getLinkIDVec();
  ErrorData getKorvelLinkIDs();

  // ---- heading and floor
  CVector3D getHeading(bool use_head);
  CVector3D getPelvisHeading(const std::string& link);
  void setHeadingUpToDate(bool up_to_date) { heading_up_to_date_ = up_to_date; }
  bool isHeadingUpToDate() const { return heading_up_to_date_; }
  ErrorData updateHeading();
  ErrorData updateHeadHeading();
  ErrorData updatePelvisHeading(const std::string& link);
  CBaseFloor* getFloor() const { return floor_; }
  void setFloor(CBaseFloor* floor);
  double getFloorLevel();
  void resetFloorLevelUpToDate();
  void setFloorLevelByFoot(bool left);

  // ---- body measures (out value 0 first; ED_OK or ED_FAILED)
  ErrorData getKorvelLeftFootLength(double& value) { return footLength(true, value); }
  ErrorData getKorvelRightFootLength(double& value) { return footLength(false, value); }
  ErrorData getKorvelLeftArmLength(double& value) { return zeroMeasure(true, kArm, value); }
  ErrorData getKorvelRightArmLength(double& value) { return zeroMeasure(false, kArm, value); }
  ErrorData getKorvelLeftLegLength(double& value) { return zeroMeasure(true, kLeg, value); }
  ErrorData getKorvelRightLegLength(double& value) { return zeroMeasure(false, kLeg, value); }
  ErrorData getKorvelLeftThighLength(double& value) { return zeroMeasure(true, kThigh, value); }
  ErrorData getKorvelRightThighLength(double& value) { return zeroMeasure(false, kThigh, value); }
  ErrorData getKorvelLeftLowerLegLength(double& value) {
    return zeroMeasure(true, kLowerLeg, value);
  }
  ErrorData getKorvelRightLowerLegLength(double& value) {
    return zeroMeasure(false, kLowerLeg, value);
  }
  ErrorData getKorvelLeftFootHeight(double& value) { return zeroMeasure(true, kFootHeight, value); }
  ErrorData getKorvelRightFootHeight(double& value) {
    return zeroMeasure(false, kFootHeight, value);
  }
  ErrorData getKorvelFootInfos(double& heel, double& ball, double& hip);
  ErrorData getKorvelHPointGHZOffset(CVector3D& offset);
  // The third angle of a standing ankle: added to the ankles of loaded key
  // frames and computed postures, which count from standing.
  double getKorvelAnkleOffset() const { return ankle_offset_; }
  // The kernel's ankle angle (about z) of a barefoot foot standing flat.
  static constexpr double kStandingAnkle = 90.0;

  // ---- limb placement
  ErrorData calcReachForJointData(const std::string& start_joint, const std::string& end_point,
                                  const CVector3D& target,
                                  std::vector<CKeyFrameJointData*>* joints);
  // ED_TRUE with the foot flat on its targets, or with its ball on the ball
  // target and the heel lifted where the foot cannot be set flat.  A ball
  // target out of reach gives ED_FALSE; the angles are then those of the
  // foot stretched towards it.  `ball_miss`, when given, receives the
  // larger distance of the ball's two outside points from their targets;
  // `flat`, when given, whether the heel is on its target too.
  ErrorData calcKorvelLegValues(bool left, const CVector3D& ball, const CVector3D& heel,
                                const CAngle3D& pelvis_rotation, const CVector3D& pelvis_position,
                                CAngle3D& hip, CAngle3D& knee, CAngle3D& ankle, bool bend_first,
                                bool absolute, bool use_hpoint, double* ball_miss = nullptr,
                                bool* flat = nullptr);
  // The chain runs from the shoulder joint, so that the shoulder, elbow and
  // wrist angles handed back carry the whole solution.  ED_OK with the
  // metacarpal point on the hand target; a target out of reach gives
  // ED_FALSE, the angles then those of the arm stretched towards it.
  // `hand_miss`, when given, receives the metacarpal point's distance from
  // the target (0 when nothing was solved).  The solution starts from the
  // posture's elbow where the posture names it (an arm followed tick by
  // tick keeps its elbow's side), else from the elbow bent by 70 degrees.
  // A `hand_direction` of zero length leaves the hand's turn free.
  ErrorData calcKorvelArmValues(bool left, const CVector3D& hand, const CVector3D& unused,
                                const CVector3D& hand_direction, const CAngle3D& pelvis_rotation,
                                const CVector3D& pelvis_offset,
                                const std::vector<CKeyFrameJointData*>& posture, CAngle3D& shoulder,
                                CAngle3D& elbow, CAngle3D& wrist, double* hand_miss = nullptr,
                                const std::vector<CKeyFrameJointData*>* reference = nullptr);
  bool getKorvelAnchorInfos(const std::string& from_joint, const std::string& to_point,
                            const std::vector<CKeyFrameJointData*>& target, CMatrix4D& now_matrix,
                            CVector3D& now_position, CMatrix4D& target_matrix,
                            CVector3D& target_position);
  // Where the joint lies with the root shifted by `pelvis_offset`, turned
  // to `pelvis_rotation` and the posture's joints set; the manikin is left
  // as it was.
  CVector3D getKorvelAbsJointPositionWith(const std::string& joint, const CAngle3D& pelvis_rotation,
                                          const CVector3D& pelvis_offset,
                                          const std::vector<CKeyFrameJointData*>& posture);
  ErrorData getKorvelAnchorPosByPelvis(const CAngle3D& rotation, const CVector3D& v,
                                       CVector3D& out);

  // The outside ball targets of calcKorvelLegValues: the ball target moved
  // by dL and -dR across the foot direction from the heel to the ball.
  static void outsideBallTargets(const CVector3D& ball, const CVector3D& heel, double dL, double dR,
                                 CVector3D& left, CVector3D& right);

 private:
  enum Measure { kArm, kLeg, kThigh, kLowerLeg, kFootHeight };
  struct StoredPosture;

  ErrorData footLength(bool left, double& value);
  ErrorData zeroMeasure(bool left, Measure measure, double& value);
  // Restores and gives `result` when the restore succeeded, `failed` else.
  ErrorData restoreWith(ErrorData result, ErrorData failed);
  long jointId(const std::string& name) const;
  long pointId(const std::string& name) const;
  void resetState();
  void freeStored();
  void freeNull();
  void clearPostures();
  void notify() const;

  CAA_State action_state_;
  CAniStateVertexType current_posture_;
  std::vector<CActivity*> activities_;
  std::vector<CActivity*> delete_list_;
  std::vector<CPosture*> postures_;
  CBaseFloor* floor_ = nullptr;
  double floor_level_ = 0.0;
  bool floor_level_up_to_date_ = false;
  CAutonomObjectManager* manager_ = nullptr;
  CAniStateVertexType last_posture_ = CAniStateVertexType(ASV_STANDING);
  std::string last_anchor_;
  CVector3D heading_;
  bool heading_up_to_date_ = false;
  int activity_counter_ = 0;
  std::vector<CLastDefinedPostureAngles> last_angles_;
  std::vector<CLastDefinedPostureAngles> last_standing_angles_;
  long manikin_ = -1;
  bool initial_posture_switch_ = false;
  std::vector<std::string> links_;
  CVector3D last_position_;
  CMatrix4D matrix_ = CMatrix4D::identity();
  StoredPosture* stored_;
  std::string null_posture_file_;
  std::string hypermobility_file_;
  std::string last_postures_file_;
  StoredPosture* null_posture_;
  std::vector<std::string> null_clipped_;
  double ankle_offset_ = 0.0;
  CAniStateEdgeType current_ani_type_;
  bool standing_marker_ = false;
  bool ik_failed_ = false;
  bool target_reached_ = false;
};

#endif  // KORVEL_MISC_AUTONOM_OBJECTANIMATIONMANAGER_H
