// The first step down a ladder with the left foot (computed,
// CAcvWalkLadderDown). The left hand holds its grip.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPDOWNLEFT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPDOWNLEFT_H

#include "misc/autonom/AcvWalkLadderDown.h"

class CAcvLadderStartStepDownLeft : public CAcvWalkLadderDown {
 public:
  explicit CAcvLadderStartStepDownLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPDOWNLEFT_H
