// A middle step up a staircase with the right foot (computed,
// CAcvWalkStairsUp).
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRSTEPUPRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRSTEPUPRIGHT_H

#include "misc/autonom/AcvWalkStairsUp.h"

class CAcvStairStepUpRight : public CAcvWalkStairsUp {
 public:
  explicit CAcvStairStepUpRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRSTEPUPRIGHT_H
