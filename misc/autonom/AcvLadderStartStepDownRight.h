// The first step down a ladder with the right foot (computed,
// CAcvWalkLadderDown). The left hand holds its grip.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPDOWNRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPDOWNRIGHT_H

#include "misc/autonom/AcvWalkLadderDown.h"

class CAcvLadderStartStepDownRight : public CAcvWalkLadderDown {
 public:
  explicit CAcvLadderStartStepDownRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERSTARTSTEPDOWNRIGHT_H
