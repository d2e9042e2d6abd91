/*
 * Computes the sitting motion from two generated frames: a fixed intermediate pose at 0.5 and an
 * end pose at 1.0 whose leg angles come from inverse kinematics. The frames are built in time
 * order by getKeyFrames, which then asks for the current posture. The foot step and pelvis
 * position must be set before that, because solveLegs reads them. On each tick getMovement samples
 * the interpolator and turns the result into movements.
 */
#include "misc/autonom/AcvSitDown.h"

#include "misc/autonom/Action.h"
#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"

CAcvSitDown::CAcvSitDown(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_MOVE_INTO_POSTURE;
  ani_type_ = ASE_SIT_DOWN;
  start_posture_ = ASV_STANDING;
  end_posture_ = ASV_SITTING;
  reporting_ = true;
  anchor_link_ = "GFBR";
  interpolation_type_ = 2;
  std_duration_.set(2000, 0, 0, 0);
}

ErrorData CAcvSitDown::initialize(const CVHTime&) { return initializeComputedKeyFrames(); }

ErrorData CAcvSitDown::getKeyFrames() {
  if (generateKeyFrame01() != ED_TRUE || generateEndKeyFrame() != ED_TRUE) return ED_FALSE;
  return getCurrentPosture();
}

ErrorData CAcvSitDown::generateKeyFrame01() {
  std::vector<CKeyFrameJointData*> joints;
  if (generateKeyFrameAnchorLegPosture01(joints) != ED_TRUE) return ED_FALSE;
  appendComputedKeyFrame(0.5, joints);
  return ED_TRUE;
}

ErrorData CAcvSitDown::generateKeyFrameAnchorLegPosture01(std::vector<CKeyFrameJointData*>& j) {
  // Both ankles are set relative to the manager's offset: an offset of 10 would give 10 - 6.4 =
  // 3.6.
  const double k = ani_->getKorvelAnkleOffset();
  // Apart from the ankle offset this pose is constant; neither the foot step nor the pelvis
  // position affects it.
  j = {newJointEntry(shoulder_left_, CAngle3D(0, -75, 0)),
       newJointEntry(elbow_left_, CAngle3D(0, -20, 0)),
       newJointEntry(hip_left_, CAngle3D(0, 0, 65)),
       newJointEntry(knee_left_, CAngle3D(0, 60, 0)),
       newJointEntry(ankle_left_, CAngle3D(0, 0, k - 6.4)),
       newJointEntry("GFBL", CAngle3D()),
       newJointEntry(shoulder_right_, CAngle3D(0, 75, 0)),
       newJointEntry(elbow_right_, CAngle3D(0, -20, 0)),
       newJointEntry(hip_right_, CAngle3D(0, 0, 65)),
       newJointEntry(knee_right_, CAngle3D(0, 60, 0)),
       newJointEntry(ankle_right_, CAngle3D(0, 0, k - 6.4)),
       newJointEntry("GFBR", CAngle3D())};
  return ED_TRUE;
}

ErrorData CAcvSitDown::solveLegs(const CVector3D& pelvis, bool use_hpoint, CAngle3D& hip,
                                 CAngle3D& knee, CAngle3D& ankle) {
  CVector3D ball, heel;
  ball = target_.ball;
  heel = target_.heel;
  if (ani_->calcKorvelLegValues(target_.left, ball, heel, ani_->getRotation(), pelvis, hip, knee,
                                ankle, true, true, use_hpoint) != ED_TRUE) {
    // Tells the owning action that the leg solution was the cause; without an owner, ED_FALSE is
    // the only sign.
    if (owner_ != nullptr) owner_->setInverseKinematicsFailed(true);
    return ED_FALSE;
  }
  return ED_TRUE;
}

ErrorData CAcvSitDown::generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  CAngle3D hip, knee, ankle;
  // The legs are solved before any record is created, so a failed solve leaves nothing to free.
  if (solveLegs(pelvis_position_, use_hpoint_, hip, knee, ankle) != ED_TRUE) return ED_FALSE;
  // Both legs take the solved leg's angles.
  j = {newJointEntry(shoulder_left_, CAngle3D(0, -75, 0)),
       newJointEntry(elbow_left_, CAngle3D(0, -60, 0)),
       newJointEntry(hip_left_, hip),
       newJointEntry(knee_left_, knee),
       newJointEntry(ankle_left_, ankle),
       newJointEntry("GFBL", CAngle3D()),
       newJointEntry(shoulder_right_, CAngle3D(0, 75, 0)),
       newJointEntry(elbow_right_, CAngle3D(0, -60, 0)),
       newJointEntry(hip_right_, hip),
       newJointEntry(knee_right_, knee),
       newJointEntry(ankle_right_, ankle),
       newJointEntry("GFBR", CAngle3D())};
  return ED_TRUE;
}

void CAcvSitDown::updateStoredSitting(const std::vector<CKeyFrameJointData*>& joints) {
  // All stored sitting postures are updated, not just the first, so a later lookup by type, such
  // as the one in CAcvReturnToLastDefinedPosture, finds the pose computed here.
  for (CPosture* p : ani_->getPostureVec())
    if (p != nullptr && p->getPostureType() == ASV_SITTING) p->replaceFirstKeyFrameJoints(joints);
}

ErrorData CAcvSitDown::generateEndKeyFrame() {
  std::vector<CKeyFrameJointData*> joints;
  if (generateEndKeyAnchorLegPosture(joints) != ED_TRUE) return ED_FALSE;
  // This runs only after a successful solve, so an unreachable pelvis position leaves the stored
  // postures unchanged.
  updateStoredSitting(joints);
  appendComputedKeyFrame(1.0, joints);
  return ED_TRUE;
}

ErrorData CAcvSitDown::getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool) {
  if (interpolator_ == nullptr || ani_ == nullptr) return ED_FALSE;
  std::vector<CKeyFrameJointData*> joints;
  // The position uses the same scale as the frame times, so a fraction of 0.5 falls on the
  // intermediate pose.
  interpolator_->getValueAt(fraction(now), joints);
  appendMovements(joints, true, movements, false);
  for (CKeyFrameJointData* j : joints) delete j;
  return ED_TRUE;
}
