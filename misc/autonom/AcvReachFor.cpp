/*
 * Builds a reach from two key frames: an opening one for the current posture and one at time 1.0
 * with the arm's solved joints. The initialize method gets the joints from getManikinMovement,
 * calls getCurrentPosture and hands the frames to a new interpolator. Target point, contact and
 * hand must be set before that, because the default contact and hand make it fail.
 */
#include "misc/autonom/AcvReachFor.h"

#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/KeyFrame.h"
#include "misc/autonom/ObjectAnimationManager.h"

namespace {
constexpr int kReachActivity = 16;
}  // namespace

CAcvReachFor::CAcvReachFor(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = static_cast<EActivityType>(kReachActivity);
  interpolation_type_ = 1;
  computed_key_frames_ = true;
  reporting_ = true;
  std_duration_ = CVHTime();
  CObjectAnimationManager* ani = owner != nullptr ? owner->getObjAniManager() : nullptr;
  if (ani != nullptr) start_posture_ = ani->getLastDefinedPosture();
  end_posture_ = ASV_AFTER_REACH;
}

std::vector<CKeyFrameJointData*>* CAcvReachFor::getManikinMovement() {
  if (ani_ == nullptr || contact_ != HAND_CONTACT_POINT) return nullptr;
  if (hand_ != LEFT_HAND && hand_ != RIGHT_HAND) return nullptr;
  const bool left = hand_ == LEFT_HAND;
  auto* joints = new std::vector<CKeyFrameJointData*>;
  if (ani_->calcReachForJointData(left ? "GSBL" : "GSBR", left ? "PZSL" : "PZSR", target_,
                                  joints) != ED_TRUE) {
    // A failed reach may already have put records into the list, so they are freed along with it.
    for (CKeyFrameJointData* j : *joints) delete j;
    delete joints;
    return nullptr;
  }
  return joints;
}

ErrorData CAcvReachFor::initialize(const CVHTime&) {
  if (hand_ == UNDEFINED_HAND || ani_ == nullptr) return ED_FALSE;
  freeKeyFrames(key_frames_);
  key_frames_ = new std::vector<CKeyFrame*>;
  key_frames_->push_back(new CKeyFrame);
  std::vector<CKeyFrameJointData*>* joints = getManikinMovement();
  if (joints == nullptr) {
    freeKeyFrames(key_frames_);
    return ED_FALSE;
  }
  auto* frame = new CKeyFrame;
  frame->setTimeIndex(1.0);
  frame->setJointDataVec(*joints);
  // Only the list is deleted here; its records now belong to the frame.
  delete joints;
  key_frames_->push_back(frame);
  if (getCurrentPosture() != ED_TRUE) {
    freeKeyFrames(key_frames_);
    return ED_FALSE;
  }
  delete interpolator_;
  interpolator_ = new CInterpolationIOKeyFrame;
  if (interpolator_->init(interpolation_type_, *key_frames_, this) != ED_TRUE) {
    freeKeyFrames(key_frames_);
    return ED_FALSE;
  }
  return ED_TRUE;
}
