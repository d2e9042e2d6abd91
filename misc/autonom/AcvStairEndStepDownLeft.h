// The last step down a staircase with the left foot, back into standing:
// motion from the walking end key-frame files, the other foot's ball joint
// held in place.
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPDOWNLEFT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPDOWNLEFT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvStairEndStepDownLeft : public CActivityKeyFrame {
 public:
  explicit CAcvStairEndStepDownLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPDOWNLEFT_H
