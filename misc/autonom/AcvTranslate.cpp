/*
 * Moves the root by running its position through the key-frame interpolation that otherwise
 * carries joint angles. Frame 0 gets the root's present position, the frame at 1.0 gets the
 * target, and getMovement turns the interpolated triple back into an absolute translation.
 */
#include "misc/autonom/AcvTranslate.h"

#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"

CAcvTranslate::CAcvTranslate(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_TRANSLATE;
  CObjectAnimationManager* ani = owner != nullptr ? owner->getObjAniManager() : nullptr;
  // Without an owner or its manager both postures keep the values the base class gave them.
  if (ani != nullptr) start_posture_ = end_posture_ = ani->getCurrentPosture();
  anchor_link_ = "GHZ";
  interpolation_type_ = 1;
  computed_key_frames_ = true;
  reporting_ = true;
  std_duration_.set(1000, 0, 0, 0);
  (void)reserved_;
}

ErrorData CAcvTranslate::getKeyFrame01(std::vector<CKeyFrameJointData*>* joints) {
  if (joints == nullptr) return ED_FALSE;
  // The angle fields carry x, y and z of a position here, not a rotation.
  joints->push_back(newJointEntry("GHZ", CAngle3D(target_.x, target_.y, target_.z)));
  return ED_TRUE;
}

ErrorData CAcvTranslate::getPostureKeys(std::vector<CKeyFrame*>& frames, double) {
  std::vector<CKeyFrameJointData*> joints;
  getKeyFrame01(&joints);
  auto* frame = new CKeyFrame;
  frame->setAnchorLinkID("GHZ");
  frame->setTimeIndex(1.0);
  frame->setJointDataVec(joints);
  frames.push_back(frame);
  return ED_TRUE;
}

ErrorData CAcvTranslate::getCurrentPosture(CKeyFrame* target, const CKeyFrame* source) {
  if (CActivityKeyFrame::getCurrentPosture(target, source) != ED_TRUE) return ED_FALSE;
  // Only the root's entry is overwritten; the others stay as the base class filled them.
  for (CKeyFrameJointData* j : target->getJointDataVec())
    if (j->name == "GHZ") {
      const CVector3D p = ani_->getKorvelAbsJointPosition("GHZ");
      j->angles = CAngle3D(p.x, p.y, p.z);
    }
  return ED_TRUE;
}

ErrorData CAcvTranslate::getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool) {
  if (interpolator_ == nullptr) return ED_FALSE;
  const double d = duration_.getDouble();
  // 250 ms into a 1000 ms move gives 0.25; the test for 0 also avoids a division by zero.
  const double f = d == 0.0 || beam_ ? 1.0 : (now - activation_time_).getDouble() / d;
  std::vector<CKeyFrameJointData*> joints;
  interpolator_->getValueAt(f, joints);
  for (CKeyFrameJointData* j : joints) {
    auto* m = new CMovement;
    m->link = "GHZ";
    m->translation_valid = true;
    m->relative = false;
    m->translation = CVector3D(j->angles.x, j->angles.y, j->angles.z);
    movements.push_back(m);
    delete j;
  }
  return ED_TRUE;
}
