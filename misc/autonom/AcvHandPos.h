// The base of the activities that shape a hand from key frames: taken on
// the first tick, ending in no defined posture.
#ifndef KORVEL_MISC_AUTONOM_ACVHANDPOS_H
#define KORVEL_MISC_AUTONOM_ACVHANDPOS_H

#include <string>
#include <vector>

#include "misc/autonom/ActionHand.h"
#include "misc/autonom/ActivityKeyFrame.h"

struct CKeyFrameJointData;

enum tVHHandActivityType { HAND_PUSH_BUTTON = 0, HAND_RELEASE = 1, HAND_POSITION = 2 };

class CAcvHandPos : public CActivityKeyFrame {
 public:
  CAcvHandPos();
  explicit CAcvHandPos(CAction* owner);
  tVHHandActivityType getHandActivityType() const { return hand_activity_; }

 protected:
  ErrorData initialize(const CVHTime& now) override;
  // The joint entries of one key-frame file, new; null when the file
  // cannot be read.
  static std::vector<CKeyFrameJointData*>* loadHandBaseFrame(const std::string& path,
                                                             tVHHandType hand);
  // The key frames of the master file in the hand's directory under the
  // key-frame root ("HandPos/Left/", "Right/", "Both/"), then the
  // interpolator.
  ErrorData loadHand(tVHHandType hand, const char* master);

  tVHHandActivityType hand_activity_ = HAND_POSITION;
};

#endif  // KORVEL_MISC_AUTONOM_ACVHANDPOS_H
