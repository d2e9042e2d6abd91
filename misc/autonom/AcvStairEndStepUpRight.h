// The last step up a staircase with the right foot, back into standing:
// motion from the walking end key-frame files, the other foot's ball joint
// held in place.
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPUPRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPUPRIGHT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvStairEndStepUpRight : public CActivityKeyFrame {
 public:
  explicit CAcvStairEndStepUpRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPUPRIGHT_H
