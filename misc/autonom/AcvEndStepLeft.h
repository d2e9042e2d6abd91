// The last step of a walk (and of a turn, a stair or a ladder climb) with
// the left foot, into standing: motion from the walking end key-frame
// files, the other foot's ball joint held in place.
#ifndef KORVEL_MISC_AUTONOM_ACVENDSTEPLEFT_H
#define KORVEL_MISC_AUTONOM_ACVENDSTEPLEFT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvEndStepLeft : public CActivityKeyFrame {
 public:
  explicit CAcvEndStepLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVENDSTEPLEFT_H
