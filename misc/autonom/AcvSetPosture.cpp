/*
 * Moves to a stored posture through two key frames, the current posture and the target at time
 * 1.0. The lookup in initialize runs before the old key frames are freed, so when no posture
 * matches they stay as they were, although the anchor has already been passed to the manager.
 */
#include "misc/autonom/AcvSetPosture.h"

#include "misc/autonom/EnvObject.h"
#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/ObjectAnimationManager.h"

CAcvSetPosture::CAcvSetPosture(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = ACTIVITY_SET_POSTURE;
  ani_type_ = ASE_SET_POSTURE;
  end_posture_ = posture_type_;
  reporting_ = true;
  interpolation_type_ = 1;
  std_duration_.set(1000, 0, 0, 0);
}

ErrorData CAcvSetPosture::initialize(const CVHTime&) {
  if (ani_ == nullptr) return ED_FALSE;
  ani_->setLastDefinedAnchor(anchor_link_);
  const CPosture* found = nullptr;
  // Postures without key frames are skipped because front() below needs at least one.
  for (const CPosture* p : ani_->getPostureVec())
    if (p != nullptr && p->getPostureType() == posture_type_ && !p->getKeyFrameVec().empty()) {
      found = p;
      break;
    }
  if (found == nullptr) return ED_FALSE;
  freeKeyFrames(key_frames_);
  key_frames_ = new std::vector<CKeyFrame*>;
  key_frames_->push_back(new CKeyFrame);
  auto* target = new CKeyFrame;
  target->setTimeIndex(1.0);
  // The records stay the stored posture's.
  target->setJointDataVec(found->getKeyFrameVec().front()->getJointDataVec());
  // The frame only borrows these records, so it must not be treated as their owner.
  markShared(target);
  key_frames_->push_back(target);
  if (getCurrentPosture() != ED_TRUE) return ED_FALSE;
  delete interpolator_;
  interpolator_ = new CInterpolationIOKeyFrame;
  return interpolator_->init(interpolation_type_, *key_frames_, this);
}
