// The last step up a ladder with the left foot, back into standing: motion
// from the walking end key-frame files, the other foot's ball joint held in
// place. Interpolated linearly.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPUPLEFT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPUPLEFT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvLadderEndStepUpLeft : public CActivityKeyFrame {
 public:
  explicit CAcvLadderEndStepUpLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPUPLEFT_H
