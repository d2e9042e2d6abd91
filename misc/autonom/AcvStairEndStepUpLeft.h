// The last step up a staircase with the left foot, back into standing: motion
// from the walking end key-frame files, the other foot's ball joint held in
// place.
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPUPLEFT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPUPLEFT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvStairEndStepUpLeft : public CActivityKeyFrame {
 public:
  explicit CAcvStairEndStepUpLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPUPLEFT_H
