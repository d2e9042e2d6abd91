// The first step out of standing, with the left foot (computed key postures, CAcvWalk).
#ifndef KORVEL_MISC_AUTONOM_ACVSTARTSTEPLEFT_H
#define KORVEL_MISC_AUTONOM_ACVSTARTSTEPLEFT_H

#include "misc/autonom/AcvWalk.h"

class CAcvStartStepLeft : public CAcvWalk {
 public:
  explicit CAcvStartStepLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTARTSTEPLEFT_H
