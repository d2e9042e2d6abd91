// A middle step down a staircase with the left foot (computed,
// CAcvWalkStairsDown).
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRSTEPDOWNLEFT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRSTEPDOWNLEFT_H

#include "misc/autonom/AcvWalkStairsDown.h"

class CAcvStairStepDownLeft : public CAcvWalkStairsDown {
 public:
  explicit CAcvStairStepDownLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRSTEPDOWNLEFT_H
