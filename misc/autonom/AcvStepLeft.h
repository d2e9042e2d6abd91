// A regular walking step with the left foot (computed key postures, CAcvWalk).
#ifndef KORVEL_MISC_AUTONOM_ACVSTEPLEFT_H
#define KORVEL_MISC_AUTONOM_ACVSTEPLEFT_H

#include "misc/autonom/AcvWalk.h"

class CAcvStepLeft : public CAcvWalk {
 public:
  explicit CAcvStepLeft(CAction* owner);
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTEPLEFT_H
