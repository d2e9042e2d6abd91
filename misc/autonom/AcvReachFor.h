// Reaching with an arm so that the hand's reference point lands on a
// target point, the arm's angles from the animation manager's reach.
#ifndef KORVEL_MISC_AUTONOM_ACVREACHFOR_H
#define KORVEL_MISC_AUTONOM_ACVREACHFOR_H

#include <vector>

#include "misc/autonom/ActionHand.h"
#include "misc/autonom/ActivityKeyFrame.h"

struct CKeyFrameJointData;

// 2: the hand reaches with its reference point (the only one handled).
enum tVHHandContact { HAND_CONTACT_UNDEFINED = 0, HAND_CONTACT_GRASP = 1, HAND_CONTACT_POINT = 2 };

class CAcvReachFor : public CActivityKeyFrame {
 public:
  explicit CAcvReachFor(CAction* owner);
  void setTargetPoint(const CVector3D& p) { target_ = p; }
  void setHandContact(tVHHandContact c) { contact_ = c; }
  void setHandType(tVHHandType h) { hand_ = h; }

 protected:
  // The arm's joints for the target ("GSBL" to "PZSL" or "GSBR" to
  // "PZSR"); a new list, null when the reach fails.
  std::vector<CKeyFrameJointData*>* getManikinMovement();
  ErrorData initialize(const CVHTime& now) override;

 private:
  CVector3D target_;
  tVHHandContact contact_ = HAND_CONTACT_UNDEFINED;
  tVHHandType hand_ = UNDEFINED_HAND;
};

#endif  // KORVEL_MISC_AUTONOM_ACVREACHFOR_H
