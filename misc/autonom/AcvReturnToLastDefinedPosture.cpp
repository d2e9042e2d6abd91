/*
 * Puts the manikin into a stored posture by building two key frames and sampling the interpolator
 * at its end on each tick. The target posture and anchor come from the animation manager, either
 * in the constructor or, when no manager was available there, in init. Later, initialize writes
 * the anchor back to the manager and pushes the opening frame, after which getKeyFrames appends
 * the target and asks for the current posture.
 */
#include "misc/autonom/AcvReturnToLastDefinedPosture.h"

#include "misc/autonom/EnvObject.h"
#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"

CAcvReturnToLastDefinedPosture::CAcvReturnToLastDefinedPosture(CAction* owner)
    : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_RETURN_TO_LAST_DEFINED_POSTURE;
  ani_type_ = ASE_RETURN_TO_LAST_DEFINED_POSTURE;
  reporting_ = true;
  interpolation_type_ = 1;
  std_duration_.set(5, 0, 0, 0);
  CObjectAnimationManager* ani = owner != nullptr ? owner->getObjAniManager() : nullptr;
  if (ani != nullptr) {
    end_posture_ = ani->getLastDefinedPosture();
    anchor_link_ = ani->getLastDefinedAnchor();
  } else {
    from_manager_ = true;
  }
}

ErrorData CAcvReturnToLastDefinedPosture::init(CObjectAnimationManager* animation,
                                               CObjectTimeManager* time) {
  const ErrorData result = CActivityKeyFrame::init(animation, time);
  // The manager is read only after the base init has succeeded, and only if the constructor found
  // none, so values taken at construction are not replaced.
  if (result == ED_TRUE && from_manager_) {
    end_posture_ = animation->getLastDefinedPosture();
    anchor_link_ = animation->getLastDefinedAnchor();
  }
  return result;
}

ErrorData CAcvReturnToLastDefinedPosture::initialize(const CVHTime&) {
  freeKeyFrames(key_frames_);
  key_frames_ = new std::vector<CKeyFrame*>;
  if (ani_ != nullptr) ani_->setLastDefinedAnchor(anchor_link_);
  key_frames_->push_back(new CKeyFrame);
  if (getKeyFrames() != ED_TRUE) return ED_FALSE;
  delete interpolator_;
  interpolator_ = new CInterpolationIOKeyFrame;
  return interpolator_->init(interpolation_type_, *key_frames_, this);
}

ErrorData CAcvReturnToLastDefinedPosture::getKeyFrames() {
  if (getKeyFrame01() != ED_TRUE) return ED_FALSE;
  return getCurrentPosture();
}

ErrorData CAcvReturnToLastDefinedPosture::getKeyFrame01() {
  if (ani_ == nullptr || key_frames_ == nullptr) return ED_FALSE;
  const CPosture* chosen = nullptr;
  // There is no break, so a later match overwrites an earlier one: of three usable postures of
  // this type the third is chosen, whereas CAcvSetPosture takes the first.
  for (const CPosture* p : ani_->getPostureVec())
    if (p != nullptr && p->getPostureType() == end_posture_ && !p->getKeyFrameVec().empty())
      chosen = p;
  if (chosen == nullptr) return ED_FALSE;
  auto* target = new CKeyFrame;
  target->setAnchorLinkID(anchor_link_);
  target->setTimeIndex(1.0);
  // The records stay the stored posture's.
  target->setJointDataVec(chosen->getKeyFrameVec().front()->getJointDataVec());
  // Marks the records as borrowed, since the stored posture still owns them.
  markShared(target);
  key_frames_->push_back(target);
  return ED_TRUE;
}

ErrorData CAcvReturnToLastDefinedPosture::getMovement(const CVHTime&,
                                                      std::vector<CMovement*>& movements, bool) {
  if (interpolator_ == nullptr || ani_ == nullptr) return ED_FALSE;
  std::vector<CKeyFrameJointData*> joints;
  // The position is fixed at 1.0 and the time argument is ignored, so the first tick already
  // yields the target angles.
  interpolator_->getValueAt(1.0, joints);
  appendMovements(joints, true, movements);
  // The sampled records belong to this method and are freed once they have been turned into
  // movements.
  for (CKeyFrameJointData* j : joints) delete j;
  return ED_TRUE;
}
