// The first step down a staircase with the left foot (computed,
// CAcvWalkStairsDown).
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRSTARTSTEPDOWNLEFT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRSTARTSTEPDOWNLEFT_H

#include "misc/autonom/AcvWalkStairsDown.h"

class CAcvStairStartStepDownLeft : public CAcvWalkStairsDown {
 public:
  explicit CAcvStairStartStepDownLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRSTARTSTEPDOWNLEFT_H
