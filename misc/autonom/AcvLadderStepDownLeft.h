// A middle step down a ladder with the left foot (computed,
// CAcvWalkLadderDown). The left hand holds its grip.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERSTEPDOWNLEFT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERSTEPDOWNLEFT_H

#include "misc/autonom/AcvWalkLadderDown.h"

class CAcvLadderStepDownLeft : public CAcvWalkLadderDown {
 public:
  explicit CAcvLadderStepDownLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERSTEPDOWNLEFT_H
