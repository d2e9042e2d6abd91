// Starting a turn step to the right: STANDING to START_TURN_RIGHT, 500 ms,
// anchored at "PFSL".
#ifndef KORVEL_MISC_AUTONOM_ACVSTARTTURNRIGHT_H
#define KORVEL_MISC_AUTONOM_ACVSTARTTURNRIGHT_H

#include "misc/autonom/AcvTurnRight.h"

class CAcvStartTurnRight : public CAcvTurnRight {
 public:
  explicit CAcvStartTurnRight(CAction* owner) : CAcvTurnRight(owner) {}
};

#endif  // KORVEL_MISC_AUTONOM_ACVSTARTTURNRIGHT_H
