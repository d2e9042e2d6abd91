// The last step of a walk (and of a turn, a stair or a ladder climb) with
// the right foot, into standing: motion from the walking end key-frame
// files, the other foot's ball joint held in place.
#ifndef KORVEL_MISC_AUTONOM_ACVENDSTEPRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVENDSTEPRIGHT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvEndStepRight : public CActivityKeyFrame {
 public:
  explicit CAcvEndStepRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVENDSTEPRIGHT_H
