// Starting a turn step to the left: STANDING to START_TURN_LEFT, 500 ms,
// anchored at "PFSR".
#ifndef KORVEL_MISC_AUTONOM_ACVSTARTTURNLEFT_H
#define KORVEL_MISC_AUTONOM_ACVSTARTTURNLEFT_H

#include "misc/autonom/AcvTurnLeft.h"

class CAcvStartTurnLeft : public CAcvTurnLeft {
 public:
  explicit CAcvStartTurnLeft(CAction* owner) : CAcvTurnLeft(owner) {}
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTARTTURNLEFT_H
