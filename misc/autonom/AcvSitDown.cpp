#include "misc/autonom/AcvSitDown.h"

#include "misc/autonom/Action.h"
#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"

namespace {

CKeyFrameJointData* SitDownEntry(const std::string& name, const CAngle3D& angles) {
  auto* j = new CKeyFrameJointData;
  j->name = name;
  j->angles = angles;
  j->priority = static_cast<EPriority>(2);
  return j;
}

}  // namespace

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

ErrorData CAcvSitDown::initialize(const CVHTime&) {
  if (ani_ == nullptr) return ED_FALSE;
  freeKeyFrames(key_frames_);
  key_frames_ = new std::vector<CKeyFrame*>;
  key_frames_->push_back(new CKeyFrame);
  if (getKeyFrames() != ED_TRUE) return ED_FALSE;
  delete interpolator_;
  interpolator_ = new CInterpolationIOKeyFrame;
  return interpolator_->init(interpolation_type_, *key_frames_, this);
}

ErrorData CAcvSitDown::getKeyFrames() {
  if (generateKeyFrame01() != ED_TRUE || generateEndKeyFrame() != ED_TRUE) return ED_FALSE;
  return getCurrentPosture();
}

void CAcvSitDown::appendKeyFrame(double time, std::vector<CKeyFrameJointData*>& joints) {
  auto* frame = new CKeyFrame;
  frame->setTimeIndex(time);
  frame->setAnchorLinkID(anchor_link_);
  frame->setJointDataVec(joints);
  key_frames_->push_back(frame);
}

ErrorData CAcvSitDown::generateKeyFrame01() {
  std::vector<CKeyFrameJointData*> joints;
  if (generateKeyFrameAnchorLegPosture01(joints) != ED_TRUE) return ED_FALSE;
  appendKeyFrame(0.5, joints);
  return ED_TRUE;
}

ErrorData CAcvSitDown::generateKeyFrameAnchorLegPosture01(std::vector<CKeyFrameJointData*>& j) {
  const double k = ani_->getKorvelAnkleOffset();
  j = {SitDownEntry(shoulder_left_, CAngle3D(0, -75, 0)),
       SitDownEntry(elbow_left_, CAngle3D(0, -20, 0)),
       SitDownEntry(hip_left_, CAngle3D(0, 0, 65)),
       SitDownEntry(knee_left_, CAngle3D(0, 60, 0)),
       SitDownEntry(ankle_left_, CAngle3D(0, 0, k - 6.4)),
       SitDownEntry("GFBL", CAngle3D()),
       SitDownEntry(shoulder_right_, CAngle3D(0, 75, 0)),
       SitDownEntry(elbow_right_, CAngle3D(0, -20, 0)),
       SitDownEntry(hip_right_, CAngle3D(0, 0, 65)),
       SitDownEntry(knee_right_, CAngle3D(0, 60, 0)),
       SitDownEntry(ankle_right_, CAngle3D(0, 0, k - 6.4)),
       SitDownEntry("GFBR", CAngle3D())};
  return ED_TRUE;
}

ErrorData CAcvSitDown::solveLegs(const CVector3D& pelvis, bool use_hpoint, CAngle3D& hip,
                                 CAngle3D& knee, CAngle3D& ankle) {
  CVector3D ball, heel;
  ball = target_.ball;
  heel = target_.heel;
  if (ani_->calcKorvelLegValues(target_.left, ball, heel, ani_->getRotation(), pelvis, hip, knee,
                                ankle, true, true, use_hpoint) != ED_TRUE) {
    if (owner_ != nullptr) owner_->setInverseKinematicsFailed(true);
    return ED_FALSE;
  }
  return ED_TRUE;
}

ErrorData CAcvSitDown::generateEndKeyAnchorLegPosture(std::vector<CKeyFrameJointData*>& j) {
  CAngle3D hip, knee, ankle;
  if (solveLegs(pelvis_position_, use_hpoint_, hip, knee, ankle) != ED_TRUE) return ED_FALSE;
  // Both legs take the solved leg's angles.
  j = {SitDownEntry(shoulder_left_, CAngle3D(0, -75, 0)),
       SitDownEntry(elbow_left_, CAngle3D(0, -60, 0)),
       SitDownEntry(hip_left_, hip),
       SitDownEntry(knee_left_, knee),
       SitDownEntry(ankle_left_, ankle),
       SitDownEntry("GFBL", CAngle3D()),
       SitDownEntry(shoulder_right_, CAngle3D(0, 75, 0)),
       SitDownEntry(elbow_right_, CAngle3D(0, -60, 0)),
       SitDownEntry(hip_right_, hip),
       SitDownEntry(knee_right_, knee),
       SitDownEntry(ankle_right_, ankle),
       SitDownEntry("GFBR", CAngle3D())};
  return ED_TRUE;
}

void CAcvSitDown::updateStoredSitting(const std::vector<CKeyFrameJointData*>& joints) {
  for (CPosture* p : ani_->getPostureVec())
    if (p != nullptr && p->getPostureType() == ASV_SITTING) p->replaceFirstKeyFrameJoints(joints);
}

ErrorData CAcvSitDown::generateEndKeyFrame() {
  std::vector<CKeyFrameJointData*> joints;
  if (generateEndKeyAnchorLegPosture(joints) != ED_TRUE) return ED_FALSE;
  updateStoredSitting(joints);
  appendKeyFrame(1.0, joints);
  return ED_TRUE;
}

ErrorData CAcvSitDown::getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool) {
  if (interpolator_ == nullptr || ani_ == nullptr) return ED_FALSE;
  std::vector<CKeyFrameJointData*> joints;
  interpolator_->getValueAt(fraction(now), joints);
  appendMovements(joints, true, movements, false);
  for (CKeyFrameJointData* j : joints) delete j;
  return ED_TRUE;
}
