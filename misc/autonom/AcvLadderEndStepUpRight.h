// The last step up a ladder with the right foot, back into standing: motion
// from the walking end key-frame files, the other foot's ball joint held in
// place. Interpolated linearly.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPUPRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPUPRIGHT_H

#include "misc/autonom/ActivityKeyFrame.h"

class CAcvLadderEndStepUpRight : public CActivityKeyFrame {
 public:
  explicit CAcvLadderEndStepUpRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERENDSTEPUPRIGHT_H
