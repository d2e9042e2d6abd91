// A middle step down a ladder with the right foot (computed,
// CAcvWalkLadderDown). The right hand holds its grip.
#ifndef KORVEL_MISC_AUTONOM_ACVLADDERSTEPDOWNRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVLADDERSTEPDOWNRIGHT_H

#include "misc/autonom/AcvWalkLadderDown.h"

class CAcvLadderStepDownRight : public CAcvWalkLadderDown {
 public:
  explicit CAcvLadderStepDownRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVLADDERSTEPDOWNRIGHT_H
