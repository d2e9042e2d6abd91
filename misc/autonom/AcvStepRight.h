// A regular walking step with the right foot (computed key postures, CAcvWalk).
#ifndef KORVEL_MISC_AUTONOM_ACVSTEPRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVSTEPRIGHT_H

#include "misc/autonom/AcvWalk.h"

class CAcvStepRight : public CAcvWalk {
 public:
  explicit CAcvStepRight(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTEPRIGHT_H
