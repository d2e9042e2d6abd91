#include "misc/autonom/AcvHandPushButton.h"

#include "misc/autonom/ObjectAnimationManager.h"

CAcvHandPushButton::CAcvHandPushButton(CAction* owner) : CAcvHandPos(owner) {
  hand_activity_ = HAND_PUSH_BUTTON;
  CObjectAnimationManager* ani = owner != nullptr ? owner->getObjAniManager() : nullptr;
  if (ani != nullptr) start_posture_ = end_posture_ = ani->getLastDefinedPosture();
}

ErrorData CAcvHandPushButton::initialize(const CVHTime&) {
  const auto* owner = dynamic_cast<const CActionHand*>(owner_);
  const tVHHandType hand = owner != nullptr ? owner->getHandType() : UNDEFINED_HAND;
  if (hand != LEFT_HAND && hand != RIGHT_HAND) return ED_FALSE;
  return loadHand(hand, "MasterPushButtonFile.vhs");
}
