// A middle step up a ladder with the left foot (computed, CAcvWalkLadderUp).
// The left hand holds its grip.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERSTEPUPLEFT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERSTEPUPLEFT_H

#include "misc/autonom/AcvWalkLadderUp.h"

class CAcvLadderStepUpLeft : public CAcvWalkLadderUp {
 public:
  explicit CAcvLadderStepUpLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERSTEPUPLEFT_H
