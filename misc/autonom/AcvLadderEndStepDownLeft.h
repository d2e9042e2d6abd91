// The last step down a ladder with the left foot, back into standing: motion
// from the walking end key-frame files, the other foot's ball joint held in
// place.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPDOWNLEFT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPDOWNLEFT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvLadderEndStepDownLeft : public CActivityKeyFrame {
 public:
  explicit CAcvLadderEndStepDownLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPDOWNLEFT_H
