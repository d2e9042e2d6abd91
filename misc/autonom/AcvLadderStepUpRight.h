// A middle step up a ladder with the right foot (computed, CAcvWalkLadderUp).
// The right hand holds its grip.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERSTEPUPRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERSTEPUPRIGHT_H

#include "misc/autonom/AcvWalkLadderUp.h"

class CAcvLadderStepUpRight : public CAcvWalkLadderUp {
 public:
  explicit CAcvLadderStepUpRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERSTEPUPRIGHT_H
