// The first step up a staircase with the left foot (computed,
// CAcvWalkStairsUp).
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRSTARTSTEPUPLEFT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRSTARTSTEPUPLEFT_H

#include "misc/autonom/AcvWalkStairsUp.h"

class CAcvStairStartStepUpLeft : public CAcvWalkStairsUp {
 public:
  explicit CAcvStairStartStepUpLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRSTARTSTEPUPLEFT_H
