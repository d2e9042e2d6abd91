// The last step down a staircase with the right foot, back into standing:
// motion from the walking end key-frame files, the other foot's ball joint
// held in place.
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPDOWNRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPDOWNRIGHT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvStairEndStepDownRight : public CActivityKeyFrame {
 public:
  explicit CAcvStairEndStepDownRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRENDSTEPDOWNRIGHT_H
