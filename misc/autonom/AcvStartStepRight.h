// The first step out of standing, with the right foot (computed key postures, CAcvWalk).
#ifndef KORVEL_MISC_AUTONOM_ACVSTARTSTEPRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVSTARTSTEPRIGHT_H

#include "misc/autonom/AcvWalk.h"

class CAcvStartStepRight : public CAcvWalk {
 public:
  explicit CAcvStartStepRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTARTSTEPRIGHT_H
