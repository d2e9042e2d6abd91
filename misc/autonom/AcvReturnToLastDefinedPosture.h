// Jumps the manikin into the last stored posture of the posture it last
// reached and held (the joints straight to their stored angles on every
// tick), keeping the last anchor in place.
#ifndef KORVEL_MISC_AUTONOM_ACVRETURNTOLASTDEFINEDPOSTURE_H
#define KORVEL_MISC_AUTONOM_ACVRETURNTOLASTDEFINEDPOSTURE_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvReturnToLastDefinedPosture : public CActivityKeyFrame {
 public:
  // The end posture and anchor are the owner's animation manager's last
  // defined ones; made without owner, it takes them in `init`.
  explicit CAcvReturnToLastDefinedPosture(CAction* owner);
  ErrorData init(CObjectAnimationManager* animation, CObjectTimeManager* time) override;
  // Appends key frame 1: the last stored posture of the end posture.
  ErrorData getKeyFrame01();

 protected:
  ErrorData getKeyFrames() override;
  ErrorData initialize(const CVHTime& now) override;
  ErrorData getMovement(const CVHTime& now, std::vector<CMovement*>& movements, bool flag) override;

 private:
  bool from_manager_ = false;
};

#endif  // KORVEL_MISC_AUTONOM_ACVRETURNTOLASTDEFINEDPOSTURE_H
