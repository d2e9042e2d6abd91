// The first step up a staircase with the right foot (computed,
// CAcvWalkStairsUp).
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRSTARTSTEPUPRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRSTARTSTEPUPRIGHT_H

#include "misc/autonom/AcvWalkStairsUp.h"

class CAcvStairStartStepUpRight : public CAcvWalkStairsUp {
 public:
  explicit CAcvStairStartStepUpRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRSTARTSTEPUPRIGHT_H
