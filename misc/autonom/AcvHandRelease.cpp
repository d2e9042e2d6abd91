#include "misc/autonom/AcvHandRelease.h"

#include "misc/autonom/ObjectAnimationManager.h"

CAcvHandRelease::CAcvHandRelease(CAction* owner) : CAcvHandPos(owner) {
  hand_activity_ = HAND_RELEASE;
  CObjectAnimationManager* ani = owner != nullptr ? owner->getObjAniManager() : nullptr;
  if (ani != nullptr) start_posture_ = end_posture_ = ani->getLastDefinedPosture();
}

ErrorData CAcvHandRelease::initialize(const CVHTime&) {
  const auto* owner = dynamic_cast<const CActionHand*>(owner_);
  const tVHHandType hand = owner != nullptr ? owner->getHandType() : UNDEFINED_HAND;
  if (hand != LEFT_HAND && hand != RIGHT_HAND && hand != BOTH_HANDS) return ED_FALSE;
  return loadHand(hand, "MasterReleaseFile.vhs");
}
