#include "misc/autonom/AcvHandPos.h"

#include "misc/autonom/Action.h"
#include "misc/autonom/AutonomObjectManager.h"
#include "misc/autonom/InterpolationInterface.h"
#include "misc/autonom/KeyFrame.h"
#include "misc/autonom/ObjectAnimationManager.h"

namespace {
constexpr int kHandActivity = 14;
}  // namespace

CAcvHandPos::CAcvHandPos() : CAcvHandPos(nullptr) {}

CAcvHandPos::CAcvHandPos(CAction* owner) : CActivityKeyFrame(owner) {
  type_ = static_cast<EActivityType>(kHandActivity);
  interpolation_type_ = 1;
  computed_key_frames_ = true;
  reporting_ = true;
  std_duration_ = CVHTime();
  CObjectAnimationManager* ani = owner != nullptr ? owner->getObjAniManager() : nullptr;
  if (ani != nullptr) {
    start_posture_ = ani->getLastDefinedPosture();
    end_posture_ = ASV_AFTER_HAND_POSITION;
  }
}

ErrorData CAcvHandPos::initialize(const CVHTime&) { return ED_TRUE; }

std::vector<CKeyFrameJointData*>* CAcvHandPos::loadHandBaseFrame(const std::string& path,
                                                                 tVHHandType) {
  CKeyFrame frame;
  if (frame.loadKeyFrame(path) != ED_TRUE) {
    for (CKeyFrameJointData* j : frame.getJointDataVec()) delete j;
    return nullptr;
  }
  // The records read are the reader's: they go to the list.
  return new std::vector<CKeyFrameJointData*>(frame.getJointDataVec());
}

ErrorData CAcvHandPos::loadHand(tVHHandType hand, const char* master) {
  if (ani_ == nullptr || ani_->getObjManager() == nullptr) return ED_FALSE;
  const char* side = hand == LEFT_HAND ? "Left" : hand == RIGHT_HAND ? "Right" : "Both";
  const std::string dir =
      ani_->getObjManager()->getKeyFramePathName() + "/HandPos/" + side + "/";
  freeKeyFrames(key_frames_);
  if (getKeyFramesFromFile(dir + master, dir) != ED_TRUE) return ED_FALSE;
  delete interpolator_;
  interpolator_ = new CInterpolationIOKeyFrame;
  return interpolator_->init(interpolation_type_, *key_frames_, this);
}
