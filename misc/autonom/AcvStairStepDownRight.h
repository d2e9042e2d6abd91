// A middle step down a staircase with the right foot (computed,
// CAcvWalkStairsDown).
#ifndef KORVEL_MISC_AUTONOM_ACVSTAIRSTEPDOWNRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVSTAIRSTEPDOWNRIGHT_H

#include "misc/autonom/AcvWalkStairsDown.h"

class CAcvStairStepDownRight : public CAcvWalkStairsDown {
 public:
  explicit CAcvStairStepDownRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTAIRSTEPDOWNRIGHT_H
