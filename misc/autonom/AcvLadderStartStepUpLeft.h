// The first step up a ladder with the left foot (computed, CAcvWalkLadderUp).
// The left hand holds its grip.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPUPLEFT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPUPLEFT_H

#include "misc/autonom/AcvWalkLadderUp.h"

class CAcvLadderStartStepUpLeft : public CAcvWalkLadderUp {
 public:
  explicit CAcvLadderStartStepUpLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPUPLEFT_H
