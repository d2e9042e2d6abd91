// A middle step up a staircase with the left foot (computed,
// CAcvWalkStairsUp).
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRSTEPUPLEFT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRSTEPUPLEFT_H

#include "misc/autonom/AcvWalkStairsUp.h"

class CAcvStairStepUpLeft : public CAcvWalkStairsUp {
 public:
  explicit CAcvStairStepUpLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRSTEPUPLEFT_H
