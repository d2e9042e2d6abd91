// The first step up a ladder with the right foot (computed,
// CAcvWalkLadderUp). The left hand holds its grip.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPUPRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPUPRIGHT_H

#include "misc/autonom/AcvWalkLadderUp.h"

class CAcvLadderStartStepUpRight : public CAcvWalkLadderUp {
 public:
  explicit CAcvLadderStartStepUpRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPUPRIGHT_H
